/*
 * Reads and writes the global memory blocks that carry TWAIN capability values, through wrappers
 * for a single value, a list and a range. A wrapper either attaches to the block in the capability
 * record or creates a new one and stores it there; either way the block stays locked until the
 * wrapper is destroyed. List access is bounded by the number of items that really fit in the
 * block, not by the number its header announces. A wrapper that could not attach can still be
 * called: its getters and setters report failure. Lists are filled by appending in order, and an
 * enumeration's indexes are set after the items they point to.
 */
#include "caps_common/tw_container.h"

#include <cstring>

#include "except/zexception.h"

IMPLEMENT_DYNAMIC(CTwContainer, CObject)
IMPLEMENT_DYNAMIC(CTwOneValue, CTwContainer)
IMPLEMENT_DYNAMIC(CTwItemList, CTwContainer)
IMPLEMENT_DYNAMIC(CTwArray, CTwItemList)
IMPLEMENT_DYNAMIC(CTwEnumeration, CTwItemList)
IMPLEMENT_DYNAMIC(CTwRange, CTwContainer)

namespace {

// What GetItemType answers without a usable block. TwainItemSize gives 0 for it, and it lies
// outside the type ranges that TypeIn is asked about.
constexpr WORD kNoItemType = 0xFFFF;
// Reply blocks: what the application receives must stay where it is until
// the application frees it.
constexpr UINT kReplyFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
// Offsets inside the headers.
constexpr DWORD kNumItemsOffset = 2;
// The fields are packed without padding: type in bytes 0-1, count in 2-5, current index in 6-9,
// default index in 10-13.
constexpr DWORD kCurrentIndexOffset = 6;
constexpr DWORD kDefaultIndexOffset = 10;

// Copied with memcpy because the 32-bit fields sit at offsets such as 2 and 6, which are not
// multiples of four.
DWORD ReadDword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WriteDword(BYTE* p, DWORD v) { std::memcpy(p, &v, sizeof v); }
WORD ReadWord(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WriteWord(BYTE* p, WORD v) { std::memcpy(p, &v, sizeof v); }

// The real size of a block; 0 for anything that is no global memory handle.
DWORD MeasureBlock(HGLOBAL block) {
  if (!block) return 0;
  // GlobalSize may report more than was asked for at allocation, since the system can round a
  // block up.
  SIZE_T size = GlobalSize(block);
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
}

// How many items of `itemSize` bytes a block of `blockSize` bytes holds
// behind `header`, and no more than `announced`.
DWORD ItemsThatFit(DWORD blockSize, DWORD header, WORD itemSize, DWORD announced) {
  // Both tests protect the line below: a zero item size would divide by zero, and a block shorter
  // than the header would wrap the unsigned subtraction. For 20 bytes, a header of 6, items of 4
  // and 5 announced, room is 14 / 4 = 3 and the answer is 3.
  if (!itemSize || blockSize < header) return 0;
  DWORD room = (blockSize - header) / itemSize;
  return announced < room ? announced : room;
}

// The string copy of both directions: up to the terminator, never more than
// width - 1 characters, zeros up to width.
void CopyText(char* to, const char* from, DWORD width) {
  // Written as n + 1 < width so that a width of 0 does not wrap. With width 34 the loop stops at
  // 33 characters at the latest, which leaves at least one zero for the fill below.
  DWORD n = 0;
  while (n + 1 < width && from[n]) ++n;
  std::memcpy(to, from, n);
  std::memset(to + n, 0, width - n);
}

// Whole numbers are exact in TW_FIX32 (the float rounding would move a
// negative edge toward zero).
void RectToFrame(const TwRect& rect, TW_FRAME* frame) {
  frame->Left = WholeFix32(rect.left);
  frame->Top = WholeFix32(rect.top);
  frame->Right = WholeFix32(rect.right);
  frame->Bottom = WholeFix32(rect.bottom);
}

// The cast drops the fraction toward zero: 3.75 becomes 3 and -2.25 becomes -2.
int16_t Truncated(const TW_FIX32& value) { return static_cast<int16_t>(Fix32ToFloat(value)); }

// The float items are TW_FIX32 items: written and read as such.
TW_FIX32 Fix32Of(float value) {
  TW_FIX32 fix;
  FloatToFix32(value, &fix);
  return fix;
}

// Callers do the read inside the argument list. The fix parameter is a reference, so its value is
// looked at in the body, after that read has filled it; passed by value, it could be copied too
// early. On a failed read the output stays untouched.
BOOL FloatOf(BOOL read, const TW_FIX32& fix, float* out) {
  if (!read) return FALSE;
  *out = Fix32ToFloat(fix);
  return TRUE;
}

}  // namespace

// ---- item sizes and fixed point -------------------------------------------------------

WORD TwainItemSize(WORD itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
      return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
      return 4;
    case TWTY_FRAME:
      return 16;
    // String items have a fixed width that includes the terminator, so every string in a list
    // takes the full width however short its text is.
    case TWTY_STR32:
      return 34;
    case TWTY_STR64:
      return 66;
    case TWTY_STR128:
      return 130;
    case TWTY_STR255:
      return 256;
    // Zero marks an unknown type. ItemsThatFit then yields no items, TypeIn refuses, and
    // IsWellFormedContainer rejects the container.
    default:
      return 0;
  }
}

void FloatToFix32(float value, TW_FIX32* out) {
  // Adds half a unit and cuts toward zero: 1.5 gives 98304, that is Whole 1 and Frac 0x8000. For
  // -1.0 the sum is -65535.5, cut to -65535, or Whole -1 and Frac 1, which is why whole rectangle
  // edges take another path. The scaled value must fit in int32_t.
  int32_t v = static_cast<int32_t>(static_cast<double>(value) * 65536.0 + 0.5);
  out->Whole = static_cast<TW_INT16>(v >> 16);
  out->Frac = static_cast<TW_UINT16>(v & 0xFFFF);
}

float Fix32ToFloat(const TW_FIX32& value) {
  // Frac is unsigned and counts upward from Whole, also for negative numbers: -1.5 is Whole -2
  // with Frac 0x8000, and -2 + 0.5 gives it back.
  return static_cast<float>(static_cast<double>(value.Whole) + static_cast<double>(value.Frac) / 65536.0);
}

bool IsWellFormedContainer(const TW_CAPABILITY& capability) {
  DWORD size = MeasureBlock(capability.hContainer);
  // The item type is the first thing read, so the block must hold at least that.
  if (size < sizeof(TW_UINT16)) return false;
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(capability.hContainer));
  if (!block) return false;
  bool ok = false;
  WORD itemType = ReadWord(block);
  WORD itemSize = TwainItemSize(itemType);
  if (itemSize) {
    switch (capability.ConType) {
      case TWON_ONEVALUE:
        // A frame lies in the block in full; for any other known type the test asks for one 32-bit
        // item, even where the type is narrower.
        ok = size >= kTwOneValueHeader + (itemType == TWTY_FRAME ? sizeof(TW_FRAME) : sizeof(TW_UINT32));
        break;
      case TWON_RANGE:
        ok = size >= kTwRangeSize;
        break;
      case TWON_ARRAY:
      case TWON_ENUMERATION: {
        DWORD header = capability.ConType == TWON_ARRAY ? kTwArrayHeader : kTwEnumerationHeader;
        if (size >= header) {
          DWORD announced = ReadDword(block + kNumItemsOffset);
          // The two are equal only if everything announced fits. An array of 0 items passes; an
          // enumeration of 0 items fails below, because index 0 is not less than 0.
          ok = ItemsThatFit(size, header, itemSize, announced) == announced;
          // The current and the default item of an enumeration are items of it.
          if (ok && capability.ConType == TWON_ENUMERATION)
            ok = ReadDword(block + kCurrentIndexOffset) < announced && ReadDword(block + kDefaultIndexOffset) < announced;
        }
        break;
      }
      default:
        break;
    }
  }
  // The switch leaves by break and not by return, so every path that got the lock comes through
  // here and gives it back.
  GlobalUnlock(capability.hContainer);
  return ok;
}

// ---- CTwContainer ------------------------------------------------------------------------

CTwContainer::~CTwContainer() {
  // The block this wrapper locked, whatever the capability holds by now.
  if (m_hBlock) GlobalUnlock(m_hBlock);
}

// Answers null when there is no capability, no measurable block or no lock. The handle is stored
// only after the lock is held, so the destructor unlocks exactly what was locked.
BYTE* CTwContainer::Attach() {
  if (!m_pCapability) return nullptr;
  HGLOBAL block = m_pCapability->hContainer;
  DWORD size = MeasureBlock(block);
  if (!size) return nullptr;
  BYTE* p = static_cast<BYTE*>(GlobalLock(block));
  if (!p) return nullptr;
  m_hBlock = block;
  m_dwBlockSize = size;
  return p;
}

// The capability must not be null here. The record is changed only after allocation and lock have
// both succeeded, so an exception leaves it as it was. The handle it held before is overwritten,
// not freed.
BYTE* CTwContainer::Create(DWORD size, WORD conType) {
  HGLOBAL block = GlobalAlloc(kReplyFlags, size);
  if (!block) zb::ThrowMemoryException();
  BYTE* p = static_cast<BYTE*>(GlobalLock(block));
  if (!p) {
    // The handle is not yet in m_hBlock, so nobody else could free this block once the exception
    // is thrown.
    GlobalFree(block);
    zb::ThrowMemoryException();
  }
  m_hBlock = block;
  // The size asked for, not the one GlobalSize reports, so bytes gained by rounding up are not
  // counted as room for items.
  m_dwBlockSize = size;
  m_bCreated = true;
  m_pCapability->hContainer = block;
  m_pCapability->ConType = conType;
  return p;
}

// ---- CTwOneValue ---------------------------------------------------------------------------

CTwOneValue::CTwOneValue(pTW_CAPABILITY capability) : CTwContainer(capability) {
  m_pOne = Attach();
  // Clearing m_pOne makes the accessors fail, while m_hBlock keeps its handle and the block is
  // still unlocked at the end.
  if (m_pOne && m_dwBlockSize < sizeof(TW_UINT16)) m_pOne = nullptr;
}

CTwOneValue::CTwOneValue(pTW_CAPABILITY capability, WORD itemType) : CTwContainer(capability) {
  // Only a frame gets more than the standard structure; the other types share its single 32-bit
  // item, which reads as zero until a value is set.
  DWORD size = itemType == TWTY_FRAME ? kTwOneValueHeader + sizeof(TW_FRAME) : sizeof(TW_ONEVALUE);
  m_pOne = Create(size, TWON_ONEVALUE);
  WriteWord(m_pOne, itemType);
}

WORD CTwOneValue::GetItemType() const { return m_pOne ? ReadWord(m_pOne) : kNoItemType; }

// Looks at the room but not at the item type, and writes all 32 bits even for a narrower type. The
// typed setters go through PutItem, which also checks the type.
BOOL CTwOneValue::SetValue(DWORD value) {
  if (!HasItem(sizeof(DWORD))) return FALSE;
  WriteDword(m_pOne + kTwOneValueHeader, value);
  return TRUE;
}

BOOL CTwOneValue::SetFloat(float value) { return SetFix32(Fix32Of(value)); }

BOOL CTwOneValue::PutItem(WORD itemType, const void* item, DWORD bytes) {
  if (!Is(itemType, bytes)) return FALSE;
  std::memcpy(m_pOne + kTwOneValueHeader, item, bytes);
  return TRUE;
}

BOOL CTwOneValue::TakeItem(WORD itemType, void* item, DWORD bytes) const {
  if (!Is(itemType, bytes)) return FALSE;
  std::memcpy(item, m_pOne + kTwOneValueHeader, bytes);
  return TRUE;
}

BOOL CTwOneValue::SetFix32(const TW_FIX32& value) { return PutItem(TWTY_FIX32, &value, sizeof value); }

BOOL CTwOneValue::SetFrame(const TW_FRAME& frame) { return PutItem(TWTY_FRAME, &frame, sizeof frame); }

// Gives the raw bits of whatever type is stored, without conversion: a TWTY_FIX32 of 1.5 comes
// back as 0x80000001, with Whole in the low word and Frac in the high one.
BOOL CTwOneValue::GetValue(DWORD* out) const {
  if (!HasItem(sizeof(DWORD)) || !IsKnownItemType(GetItemType())) return FALSE;
  *out = ReadDword(m_pOne + kTwOneValueHeader);
  return TRUE;
}

// Keeps the low half without a range check, so 0x00012345 is answered as 0x2345.
BOOL CTwOneValue::GetValueWord(WORD* out) const {
  DWORD value;
  if (!GetValue(&value)) return FALSE;
  *out = LOWORD(value);
  return TRUE;
}

BOOL CTwOneValue::GetFloat(float* out) const {
  TW_FIX32 fix;
  return FloatOf(GetFix32(&fix), fix, out);
}

BOOL CTwOneValue::GetFix32(TW_FIX32* out) const { return TakeItem(TWTY_FIX32, out, sizeof *out); }

BOOL CTwOneValue::GetFrame(TW_FRAME* out) const { return TakeItem(TWTY_FRAME, out, sizeof *out); }

// The pointer is good only while this wrapper lives, since its destructor unlocks the block. An
// attached block is required to hold just the item type, so a non-null pointer does not prove that
// an item follows.
void* CTwOneValue::GetItemPointer() const { return m_pOne ? m_pOne + kTwOneValueHeader : nullptr; }

// ---- CTwItemList ---------------------------------------------------------------------------

void CTwItemList::TakeAttached(BYTE* block) {
  // A block too short for its header leaves m_pBlock unset, and the reads and index calls then
  // fail.
  if (!block || m_dwBlockSize < m_dwHeader) return;
  m_pBlock = block;
  m_wItemSize = TwainItemSize(ReadWord(block));
  m_pItems = block + m_dwHeader;
  m_dwItems = ItemsThatFit(m_dwBlockSize, m_dwHeader, m_wItemSize, ReadDword(block + kNumItemsOffset));
}

void CTwItemList::TakeCreated(BYTE* block, WORD itemType, DWORD count) {
  m_pBlock = block;
  WriteWord(block, itemType);
  // The full count goes into the header before anything is appended, so a list left half filled
  // still announces all its items, the rest being zeros.
  WriteDword(block + kNumItemsOffset, count);
  m_wItemSize = TwainItemSize(itemType);
  m_pItems = block + m_dwHeader;
  m_dwItems = ItemsThatFit(m_dwBlockSize, m_dwHeader, m_wItemSize, count);
}

WORD CTwItemList::GetItemType() const { return m_pBlock ? ReadWord(m_pBlock) : kNoItemType; }

// Relies on the numeric order of the TWTY constants: INT8 to BOOL are the integers of at most 4
// bytes, then FIX32, FRAME and the four string types.
bool CTwItemList::TypeIn(WORD first, WORD last) const {
  WORD type = GetItemType();
  return m_wItemSize && type >= first && type <= last;
}

// Bounded by the slots in the block, not by what was appended, so an unfilled slot of a new list
// reads as zeros.
BYTE* CTwItemList::ReadSlot(WORD index) const {
  return index < m_dwItems ? m_pItems + DWORD(index) * m_wItemSize : nullptr;
}

// Does not move the position; callers advance m_dwAppend after the copy, so a refused append
// leaves the list unchanged.
BYTE* CTwItemList::AppendSlot() const {
  return m_dwAppend < m_dwItems ? m_pItems + m_dwAppend * m_wItemSize : nullptr;
}

// Copies a whole item from the source, which must therefore be as large as the widest type between
// first and last. AppendItem passes a 4-byte DWORD and a range whose types take 4 bytes or less.
BOOL CTwItemList::Append(const void* item, WORD first, WORD last) {
  if (!TypeIn(first, last)) return FALSE;
  BYTE* slot = AppendSlot();
  if (!slot) return FALSE;
  std::memcpy(slot, item, m_wItemSize);
  ++m_dwAppend;
  return TRUE;
}

// Writes a whole item to the output, so the buffer has to hold the widest type of the range.
BOOL CTwItemList::Read(WORD index, void* out, WORD first, WORD last) const {
  if (!TypeIn(first, last)) return FALSE;
  const BYTE* slot = ReadSlot(index);
  if (!slot) return FALSE;
  std::memcpy(out, slot, m_wItemSize);
  return TRUE;
}

BOOL CTwItemList::AppendItem(DWORD value) {
  // The low item-size bytes of the value (little-endian).
  return Append(&value, TWTY_INT8, TWTY_BOOL);
}

// Does not use Append, whose fixed-size copy would read past the end of a short text. Text too
// long for the item is cut: 33 characters at most for TWTY_STR32.
BOOL CTwItemList::AppendString(const char* text) {
  if (!text || !TypeIn(TWTY_STR32, TWTY_STR255)) return FALSE;
  BYTE* slot = AppendSlot();
  if (!slot) return FALSE;
  CopyText(reinterpret_cast<char*>(slot), text, m_wItemSize);
  ++m_dwAppend;
  return TRUE;
}

BOOL CTwItemList::AppendFloat(float value) { return AppendFix32(Fix32Of(value)); }

BOOL CTwItemList::AppendFix32(const TW_FIX32& value) { return Append(&value, TWTY_FIX32, TWTY_FIX32); }

BOOL CTwItemList::AppendRect(const TwRect& rect) {
  TW_FRAME frame;
  RectToFrame(rect, &frame);
  return AppendFrame(frame);
}

BOOL CTwItemList::AppendFrame(const TW_FRAME& frame) { return Append(&frame, TWTY_FRAME, TWTY_FRAME); }

BOOL CTwItemList::GetItem(WORD index, DWORD* out) const {
  // Zero-extended: the item is at most 4 bytes wide.
  DWORD value = 0;
  // Read fills just the item's own bytes, so the zero set above supplies the rest. A TWTY_INT16 of
  // -1 thus arrives as 0x0000FFFF, and the caller has to restore the sign.
  if (!Read(index, &value, TWTY_INT8, TWTY_BOOL)) return FALSE;
  *out = value;
  return TRUE;
}

BOOL CTwItemList::GetItemWord(WORD index, WORD* out) const {
  DWORD value;
  if (!GetItem(index, &value)) return FALSE;
  *out = LOWORD(value);
  return TRUE;
}

// The buffer must have room for the full item width, 34 to 256 bytes by type, because the copy
// pads with zeros up to that width.
BOOL CTwItemList::GetString(WORD index, char* out) const {
  if (!out || !TypeIn(TWTY_STR32, TWTY_STR255)) return FALSE;
  const BYTE* slot = ReadSlot(index);
  if (!slot) return FALSE;
  CopyText(out, reinterpret_cast<const char*>(slot), m_wItemSize);
  return TRUE;
}

BOOL CTwItemList::GetFloat(WORD index, float* out) const {
  TW_FIX32 fix;
  return FloatOf(GetFix32(index, &fix), fix, out);
}

BOOL CTwItemList::GetFix32(WORD index, TW_FIX32* out) const { return Read(index, out, TWTY_FIX32, TWTY_FIX32); }

// All four edges lose their fraction toward zero. The rectangle is written only after the whole
// frame has been read.
BOOL CTwItemList::GetRect(WORD index, TwRect* out) const {
  TW_FRAME frame;
  if (!GetFrame(index, &frame)) return FALSE;
  out->left = Truncated(frame.Left);
  out->top = Truncated(frame.Top);
  out->right = Truncated(frame.Right);
  out->bottom = Truncated(frame.Bottom);
  return TRUE;
}

BOOL CTwItemList::GetFrame(WORD index, TW_FRAME* out) const { return Read(index, out, TWTY_FRAME, TWTY_FRAME); }

// ---- CTwArray and CTwEnumeration --------------------------------------------------------------

namespace {

// The block of a new array or enumeration: NumItems x item size and the
// header's own two spare bytes. A count no block can hold is out of memory.
DWORD ListBlockSize(DWORD header, WORD itemType, DWORD count) {
  // Computed in 64 bits: 0x40000000 items of 4 bytes make 0x100000000, which would wrap to 0 in a
  // DWORD and yield a tiny block.
  uint64_t size = uint64_t(count) * TwainItemSize(itemType) + header + 2;
  if (size > 0x7FFFFFFFu) zb::ThrowMemoryException();
  return static_cast<DWORD>(size);
}

}  // namespace

CTwArray::CTwArray(pTW_CAPABILITY capability) : CTwItemList(capability, kTwArrayHeader) {
  TakeAttached(Attach());
}

CTwArray::CTwArray(pTW_CAPABILITY capability, WORD itemType, DWORD count)
    : CTwItemList(capability, kTwArrayHeader) {
  // The size is worked out first, so an impossible count throws before a block exists or the
  // record changes.
  TakeCreated(Create(ListBlockSize(kTwArrayHeader, itemType, count), TWON_ARRAY), itemType, count);
}

CTwEnumeration::CTwEnumeration(pTW_CAPABILITY capability) : CTwItemList(capability, kTwEnumerationHeader) {
  TakeAttached(Attach());
}

CTwEnumeration::CTwEnumeration(pTW_CAPABILITY capability, WORD itemType, DWORD count)
    : CTwItemList(capability, kTwEnumerationHeader) {
  BYTE* block = Create(ListBlockSize(kTwEnumerationHeader, itemType, count), TWON_ENUMERATION);
  TakeCreated(block, itemType, count);
  WriteDword(block + kCurrentIndexOffset, 0);
  WriteDword(block + kDefaultIndexOffset, 0);
}

BOOL CTwEnumeration::SetIndex(DWORD offset, DWORD index) {
  // Items must be appended before an index can point at them: after three appends 0 to 2 are
  // accepted and 3 is refused.
  if (!m_pBlock || index >= GetAppendIndex()) return FALSE;
  WriteDword(m_pBlock + offset, index);
  return TRUE;
}

// Hands out the stored index without comparing it with the item count; for an incoming container
// IsWellFormedContainer makes that comparison.
BOOL CTwEnumeration::GetIndex(DWORD offset, DWORD* out) const {
  if (!m_pBlock) return FALSE;
  *out = ReadDword(m_pBlock + offset);
  return TRUE;
}

BOOL CTwEnumeration::SetDefaultIndex(DWORD index) { return SetIndex(kDefaultIndexOffset, index); }
BOOL CTwEnumeration::SetCurrentIndex(DWORD index) { return SetIndex(kCurrentIndexOffset, index); }
BOOL CTwEnumeration::GetDefaultIndex(DWORD* out) const { return GetIndex(kDefaultIndexOffset, out); }
BOOL CTwEnumeration::GetCurrentIndex(DWORD* out) const { return GetIndex(kCurrentIndexOffset, out); }

// ---- CTwRange --------------------------------------------------------------------------------

CTwRange::CTwRange(pTW_CAPABILITY capability) : CTwContainer(capability) {
  m_pRange = Attach();
  // Unlike a list, a range has a fixed size, so one test here covers all its fields and the
  // accessors need to look only for null.
  if (m_pRange && m_dwBlockSize < kTwRangeSize) m_pRange = nullptr;
}

CTwRange::CTwRange(pTW_CAPABILITY capability, WORD itemType) : CTwContainer(capability) {
  m_pRange = Create(kTwRangeSize, TWON_RANGE);
  WriteWord(m_pRange, itemType);
}

WORD CTwRange::GetItemType() const { return m_pRange ? ReadWord(m_pRange) : kNoItemType; }

BYTE* CTwRange::Slot(Field field) const {
  // Field n starts at 2 + 4 * n: field 0 at byte 2, field 4 at byte 18. The field value itself is
  // not checked.
  return m_pRange ? m_pRange + sizeof(TW_UINT16) + sizeof(TW_UINT32) * static_cast<DWORD>(field) : nullptr;
}

BOOL CTwRange::SetRaw(Field field, DWORD value) {
  BYTE* slot = Slot(field);
  if (!slot) return FALSE;
  WriteDword(slot, value);
  return TRUE;
}

BOOL CTwRange::SetFloatValue(Field field, float value) { return SetFix32Value(field, Fix32Of(value)); }

// Stores the four bytes without comparing the range's item type, so the caller must have created
// the range with a matching one.
BOOL CTwRange::SetFix32Value(Field field, const TW_FIX32& value) {
  BYTE* slot = Slot(field);
  if (!slot) return FALSE;
  std::memcpy(slot, &value, sizeof value);
  return TRUE;
}

// The output pointer may be null. Without a block the answer is 0, the same as for a stored zero,
// but the output is then left untouched.
DWORD CTwRange::GetRaw(Field field, DWORD* out) const {
  const BYTE* slot = Slot(field);
  if (!slot) return 0;
  DWORD value = ReadDword(slot);
  if (out) *out = value;
  return value;
}

BOOL CTwRange::GetFloatValue(Field field, float* out) const {
  TW_FIX32 fix;
  return FloatOf(GetFix32Value(field, &fix), fix, out);
}

BOOL CTwRange::GetFix32Value(Field field, TW_FIX32* out) const {
  const BYTE* slot = Slot(field);
  if (!slot) return FALSE;
  std::memcpy(out, slot, sizeof *out);
  return TRUE;
}
