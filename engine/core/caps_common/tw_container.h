// Wrappers of the container of a TW_CAPABILITY: a global memory block laid
// out as TW_ONEVALUE, TW_ARRAY, TW_ENUMERATION or TW_RANGE. A wrapper either
// attaches to the block the application passed in (MSG_SET) or creates a new
// block for the reply and stores its handle and container type in the
// application's TW_CAPABILITY. While the wrapper lives the block is locked;
// the wrapper reads and writes items by type and unlocks the block when it
// goes. It never frees a block: a reply passes to the application with the
// reply, an attached block stays the application's.
//
// Built into the engine and into every device module (one source).
//
// What an application sends is read defensively: an attached block is
// measured (GlobalSize), and its header, its item type and its item count are
// checked against that size before any item is read. Items beyond the block
// are treated as absent, an unknown item type has no items. A wrong item
// type, a full container or an index out of range makes an operation do
// nothing (out values stay as they were); each operation answers whether it
// acted, which callers may ignore.
//
// Reply blocks are movable and zero-filled, never discardable: the
// application owns them after the call and must find their contents there.
#pragma once

#include <windows.h>

#include <cstdint>

#include "afx/object.h"
#include "twain.h"

// Container items of the four kinds start at these offsets.
constexpr DWORD kTwOneValueHeader = 2;      // ItemType
constexpr DWORD kTwArrayHeader = 6;         // ItemType, NumItems
constexpr DWORD kTwEnumerationHeader = 14;  // ItemType, NumItems, CurrentIndex, DefaultIndex
constexpr DWORD kTwRangeSize = 22;

// The item type that makes a reply maker attach to the application's
// container instead of creating one.
constexpr WORD kTwAttach = 0xFFFF;

// Width in bytes of one item of an array or enumeration: 1, 2, 4, 16 (frame),
// 34, 66, 130 or 256 (strings); 0 for a type that TWAIN 1.x does not know.
WORD TwainItemSize(WORD itemType);
inline bool IsKnownItemType(WORD itemType) { return TwainItemSize(itemType) != 0; }

// v = (x * 65536 + 0.5) truncated toward zero in double precision; Whole is
// its high half (sign kept), Frac its low half.
void FloatToFix32(float value, TW_FIX32* out);
// Whole (signed) + Frac / 65536, as single precision.
float Fix32ToFloat(const TW_FIX32& value);
// A whole number as TW_FIX32, exactly (Frac 0).
inline TW_FIX32 WholeFix32(int16_t value) {
  TW_FIX32 fix;
  fix.Whole = value;
  fix.Frac = 0;
  return fix;
}

// A rectangle of four signed 16-bit values (left, top, right, bottom).
struct TwRect {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

// True when the capability's container is a well-formed container of the
// kind its ConType names: a block that can be measured and locked, large
// enough for its header, a known item type, and (arrays and enumerations)
// room for every item NumItems announces. Nothing is changed.
bool IsWellFormedContainer(const TW_CAPABILITY& capability);

class CTwContainer : public CObject {
  DECLARE_DYNAMIC(CTwContainer)

 public:
  // Unlocks the block this wrapper locked.
  ~CTwContainer() override;
  CTwContainer(const CTwContainer&) = delete;
  CTwContainer& operator=(const CTwContainer&) = delete;

  pTW_CAPABILITY GetCapability() const { return m_pCapability; }
  // The block this wrapper locked (null when the attach found none), and
  // whether it was created here as a reply.
  HGLOBAL GetHandle() const { return m_hBlock; }
  bool IsCreated() const { return m_bCreated; }
  // The block's real size (0 without a block).
  DWORD GetBlockSize() const { return m_dwBlockSize; }

 protected:
  explicit CTwContainer(pTW_CAPABILITY capability) : m_pCapability(capability) {}
  // Locks the capability's hContainer; null when there is no block to lock.
  BYTE* Attach();
  // A new block of `size` bytes, locked, stored with conType in the
  // capability. Out of memory throws the library's memory exception, and the
  // capability is left as it was.
  BYTE* Create(DWORD size, WORD conType);

  pTW_CAPABILITY m_pCapability;
  HGLOBAL m_hBlock = nullptr;
  DWORD m_dwBlockSize = 0;
  bool m_bCreated = false;
};

class CTwOneValue : public CTwContainer {
  DECLARE_DYNAMIC(CTwOneValue)

 public:
  // Attaches to the application's TW_ONEVALUE.
  explicit CTwOneValue(pTW_CAPABILITY capability);
  // A new TW_ONEVALUE of the item type (6 bytes; 18 for TWTY_FRAME).
  CTwOneValue(pTW_CAPABILITY capability, WORD itemType);

  // The item type; 0xFFFF without a readable container.
  WORD GetItemType() const;

  BOOL SetValue(DWORD value);          // any item type
  BOOL SetFloat(float value);          // TWTY_FIX32
  BOOL SetFix32(const TW_FIX32& value);  // TWTY_FIX32
  BOOL SetFrame(const TW_FRAME& frame);  // TWTY_FRAME
  BOOL GetValue(DWORD* out) const;     // any: the 32-bit Item
  BOOL GetValueWord(WORD* out) const;  // any: its low 16 bits
  BOOL GetFloat(float* out) const;     // TWTY_FIX32
  BOOL GetFix32(TW_FIX32* out) const;  // TWTY_FIX32
  BOOL GetFrame(TW_FRAME* out) const;  // TWTY_FRAME
  // Where Item starts; null without a readable container.
  void* GetItemPointer() const;

 private:
  bool HasItem(DWORD bytes) const { return m_pOne && m_dwBlockSize >= kTwOneValueHeader + bytes; }
  bool Is(WORD itemType, DWORD bytes) const { return HasItem(bytes) && GetItemType() == itemType; }
  // The Item of `bytes` bytes written from / read into `item` when the
  // container is one of itemType.
  BOOL PutItem(WORD itemType, const void* item, DWORD bytes);
  BOOL TakeItem(WORD itemType, void* item, DWORD bytes) const;

  BYTE* m_pOne = nullptr;
};

// What arrays and enumerations share: a typed item list behind a header.
class CTwItemList : public CTwContainer {
  DECLARE_DYNAMIC(CTwItemList)

 public:
  // The item type (0xFFFF without a readable container), the item width,
  // and how many items can be read: NumItems, cut to what the block holds.
  WORD GetItemType() const;
  WORD GetItemSize() const { return m_wItemSize; }
  DWORD GetNumItems() const { return m_dwItems; }
  // How many items were appended through this wrapper.
  DWORD GetAppendIndex() const { return m_dwAppend; }

  BOOL AppendItem(DWORD value);            // TWTY_INT8 .. TWTY_BOOL
  // TWTY_STR32 .. TWTY_STR255: the text up to its terminator, at most one
  // character less than the item width, the rest of the item zero.
  BOOL AppendString(const char* text);
  BOOL AppendFloat(float value);           // TWTY_FIX32
  BOOL AppendFix32(const TW_FIX32& value);  // TWTY_FIX32
  BOOL AppendRect(const TwRect& rect);     // TWTY_FRAME, each edge as TW_FIX32
  BOOL AppendFrame(const TW_FRAME& frame);  // TWTY_FRAME

  // TWTY_INT8 .. TWTY_BOOL: the item zero-extended into *out.
  BOOL GetItem(WORD index, DWORD* out) const;
  // The same cut to 16 bits (the low half of a 4-byte item).
  BOOL GetItemWord(WORD index, WORD* out) const;
  // TWTY_STR32 .. TWTY_STR255: item-width bytes into out, which holds at
  // least that many: the text up to its terminator (always terminated
  // inside the item width), zeros behind it.
  BOOL GetString(WORD index, char* out) const;
  BOOL GetFloat(WORD index, float* out) const;      // TWTY_FIX32
  BOOL GetFix32(WORD index, TW_FIX32* out) const;   // TWTY_FIX32
  // TWTY_FRAME: each edge as float, truncated toward zero.
  BOOL GetRect(WORD index, TwRect* out) const;
  BOOL GetFrame(WORD index, TW_FRAME* out) const;   // TWTY_FRAME
  // Item 0; null without a readable container.
  BYTE* GetItemList() const { return m_pItems; }

 protected:
  CTwItemList(pTW_CAPABILITY capability, DWORD header) : CTwContainer(capability), m_dwHeader(header) {}
  // Takes the item list of a locked block: size and count as the block
  // allows.
  void TakeAttached(BYTE* block);
  // Writes ItemType and NumItems of a new block and takes its list.
  void TakeCreated(BYTE* block, WORD itemType, DWORD count);

  BYTE* m_pBlock = nullptr;

 private:
  bool TypeIn(WORD first, WORD last) const;
  BYTE* ReadSlot(WORD index) const;
  BYTE* AppendSlot() const;
  // One item of the list's width, when its type is in first .. last: the
  // next appended from `item`, or the one at `index` read into `out`.
  BOOL Append(const void* item, WORD first, WORD last);
  BOOL Read(WORD index, void* out, WORD first, WORD last) const;

  DWORD m_dwHeader;
  WORD m_wItemSize = 0;
  BYTE* m_pItems = nullptr;
  DWORD m_dwItems = 0;
  DWORD m_dwAppend = 0;
};

class CTwArray : public CTwItemList {
  DECLARE_DYNAMIC(CTwArray)

 public:
  explicit CTwArray(pTW_CAPABILITY capability);
  // NumItems x item size + 8 bytes.
  CTwArray(pTW_CAPABILITY capability, WORD itemType, DWORD count);
};

class CTwEnumeration : public CTwItemList {
  DECLARE_DYNAMIC(CTwEnumeration)

 public:
  explicit CTwEnumeration(pTW_CAPABILITY capability);
  // NumItems x item size + 16 bytes; both indexes 0.
  CTwEnumeration(pTW_CAPABILITY capability, WORD itemType, DWORD count);

  // Written only when the index is below the append index (so an index set
  // before its item was appended is ignored).
  BOOL SetDefaultIndex(DWORD index);
  BOOL SetCurrentIndex(DWORD index);
  BOOL GetDefaultIndex(DWORD* out) const;
  BOOL GetCurrentIndex(DWORD* out) const;

 private:
  BOOL SetIndex(DWORD offset, DWORD index);
  BOOL GetIndex(DWORD offset, DWORD* out) const;
};

class CTwRange : public CTwContainer {
  DECLARE_DYNAMIC(CTwRange)

 public:
  explicit CTwRange(pTW_CAPABILITY capability);
  // A new 22-byte TW_RANGE.
  CTwRange(pTW_CAPABILITY capability, WORD itemType);

  WORD GetItemType() const;

  // The five values, with no check of the item type: raw 32-bit (the getter
  // also answers the value; 0 without a container), float and TW_FIX32.
  enum Field { kMin, kMax, kStep, kDefault, kCurrent };
  BOOL SetRaw(Field field, DWORD value);
  BOOL SetFloatValue(Field field, float value);
  BOOL SetFix32Value(Field field, const TW_FIX32& value);
  DWORD GetRaw(Field field, DWORD* out) const;
  BOOL GetFloatValue(Field field, float* out) const;
  BOOL GetFix32Value(Field field, TW_FIX32* out) const;

  BOOL SetMinValue(DWORD v) { return SetRaw(kMin, v); }
  BOOL SetMinValueFloat(float v) { return SetFloatValue(kMin, v); }
  BOOL SetMinValueFix32(const TW_FIX32& v) { return SetFix32Value(kMin, v); }
  DWORD GetMinValue(DWORD* out) const { return GetRaw(kMin, out); }
  BOOL GetMinValueFloat(float* out) const { return GetFloatValue(kMin, out); }
  BOOL GetMinValueFix32(TW_FIX32* out) const { return GetFix32Value(kMin, out); }

  BOOL SetMaxValue(DWORD v) { return SetRaw(kMax, v); }
  BOOL SetMaxValueFloat(float v) { return SetFloatValue(kMax, v); }
  BOOL SetMaxValueFix32(const TW_FIX32& v) { return SetFix32Value(kMax, v); }
  DWORD GetMaxValue(DWORD* out) const { return GetRaw(kMax, out); }
  BOOL GetMaxValueFloat(float* out) const { return GetFloatValue(kMax, out); }
  BOOL GetMaxValueFix32(TW_FIX32* out) const { return GetFix32Value(kMax, out); }

  BOOL SetStepSize(DWORD v) { return SetRaw(kStep, v); }
  BOOL SetStepSizeFloat(float v) { return SetFloatValue(kStep, v); }
  BOOL SetStepSizeFix32(const TW_FIX32& v) { return SetFix32Value(kStep, v); }
  DWORD GetStepSize(DWORD* out) const { return GetRaw(kStep, out); }
  BOOL GetStepSizeFloat(float* out) const { return GetFloatValue(kStep, out); }
  BOOL GetStepSizeFix32(TW_FIX32* out) const { return GetFix32Value(kStep, out); }

  BOOL SetDefaultValue(DWORD v) { return SetRaw(kDefault, v); }
  BOOL SetDefaultValueFloat(float v) { return SetFloatValue(kDefault, v); }
  BOOL SetDefaultValueFix32(const TW_FIX32& v) { return SetFix32Value(kDefault, v); }
  DWORD GetDefaultValue(DWORD* out) const { return GetRaw(kDefault, out); }
  BOOL GetDefaultValueFloat(float* out) const { return GetFloatValue(kDefault, out); }
  BOOL GetDefaultValueFix32(TW_FIX32* out) const { return GetFix32Value(kDefault, out); }

  BOOL SetCurrentValue(DWORD v) { return SetRaw(kCurrent, v); }
  BOOL SetCurrentValueFloat(float v) { return SetFloatValue(kCurrent, v); }
  BOOL SetCurrentValueFix32(const TW_FIX32& v) { return SetFix32Value(kCurrent, v); }
  DWORD GetCurrentValue(DWORD* out) const { return GetRaw(kCurrent, out); }
  BOOL GetCurrentValueFloat(float* out) const { return GetFloatValue(kCurrent, out); }
  BOOL GetCurrentValueFix32(TW_FIX32* out) const { return GetFix32Value(kCurrent, out); }

 private:
  BYTE* Slot(Field field) const;

  BYTE* m_pRange = nullptr;
};
