/*
 * Lays out TWAIN containers by hand and takes replies apart again, using item sizes and header
 * lengths of its own. A builder allocates a zero-filled block through AppCapability, locks it,
 * writes the fields and unlocks it before returning, so a test starts from a lock count of zero.
 * The list builders share List, which fixes where count and items lie. TakeReply goes the other
 * way and ends the life of the block it reads. FakeHost serves the capability object from public
 * members that a test can set beforehand and check afterwards.
 */
#include "caps_fixture.h"

#include <cstddef>
#include <cstring>

#include "afx/module.h"

namespace capstest {

namespace {

WORD ItemBytes(WORD itemType) {
  // Indexed by the TWTY_ code, so the order of the entries matters: 7 is TWTY_FIX32 with 4 bytes,
  // 8 is TWTY_FRAME with 16. Codes from 13 on give 0, which TakeReply uses to refuse a list.
  static const WORD sizes[] = {1, 2, 4, 1, 2, 4, 2, 4, 16, 34, 66, 130, 256};
  return itemType < 13 ? sizes[itemType] : 0;
}

// Windows is little-endian, so the first bytes of value are its low ones: 0x1234 put as a 1-byte
// item stores 0x34.
void PutItem(BYTE* at, WORD itemType, DWORD value) { std::memcpy(at, &value, ItemBytes(itemType)); }

AppCap List(WORD cap, WORD conType, WORD itemType, const std::vector<DWORD>& items) {
  // An array's items follow ItemType (2 bytes) and NumItems (4); an enumeration has two 4-byte
  // indexes in between. Three UINT16 items thus need 12 or 20 bytes. The indexes stay 0 here
  // because the block is allocated zero-filled.
  DWORD header = conType == TWON_ARRAY ? 6 : 14;
  AppCap c(new AppCapability(cap, conType, header + items.size() * ItemBytes(itemType)));
  BYTE* p = c->block.Lock();
  std::memcpy(p, &itemType, 2);
  DWORD n = static_cast<DWORD>(items.size());
  std::memcpy(p + 2, &n, 4);
  for (size_t i = 0; i < items.size(); ++i) PutItem(p + header + i * ItemBytes(itemType), itemType, items[i]);
  c->block.Unlock();
  return c;
}

}  // namespace

AppCapability::AppCapability(WORD cap, WORD conType, SIZE_T size) : block(size) {
  record.Cap = cap;
  record.ConType = conType;
  // The record only carries the handle; the block member stays its owner and frees it.
  record.hContainer = block.handle();
}

AppCap OneValue(WORD cap, WORD itemType, DWORD item) {
  AppCap c(new AppCapability(cap, TWON_ONEVALUE, sizeof(TW_ONEVALUE)));
  auto* one = reinterpret_cast<TW_ONEVALUE*>(c->block.Lock());
  one->ItemType = itemType;
  one->Item = item;
  c->block.Unlock();
  return c;
}

AppCap OneValueFix32(WORD cap, TW_FIX32 value) {
  DWORD item;
  // Keeps the memory layout, with Whole in the low half: 1.5 (Whole 1, Frac 0x8000) becomes
  // 0x80000001.
  std::memcpy(&item, &value, sizeof item);
  return OneValue(cap, TWTY_FIX32, item);
}

AppCap OneValueFrame(WORD cap, const TW_FRAME& frame) {
  // A frame is larger than the 4-byte Item, so this block is 2 + 16 = 18 bytes instead of
  // sizeof(TW_ONEVALUE).
  AppCap c(new AppCapability(cap, TWON_ONEVALUE, 2 + sizeof(TW_FRAME)));
  BYTE* p = c->block.Lock();
  WORD type = TWTY_FRAME;
  std::memcpy(p, &type, 2);
  std::memcpy(p + 2, &frame, sizeof frame);
  c->block.Unlock();
  return c;
}

AppCap Enumeration(WORD cap, WORD itemType, const std::vector<DWORD>& items) {
  return List(cap, TWON_ENUMERATION, itemType, items);
}

AppCap EnumerationAt(WORD cap, WORD itemType, const std::vector<DWORD>& items, DWORD current, DWORD def) {
  AppCap c = List(cap, TWON_ENUMERATION, itemType, items);
  BYTE* p = c->block.Lock();
  // The indexes are not compared with the number of items, so a test can also send one that points
  // past the list.
  std::memcpy(p + offsetof(TW_ENUMERATION, CurrentIndex), &current, 4);
  std::memcpy(p + offsetof(TW_ENUMERATION, DefaultIndex), &def, 4);
  c->block.Unlock();
  return c;
}

AppCap Array(WORD cap, WORD itemType, const std::vector<DWORD>& items) {
  return List(cap, TWON_ARRAY, itemType, items);
}

AppCap Fix32List(WORD cap, WORD conType, const std::vector<TW_FIX32>& items) {
  std::vector<DWORD> raw;
  for (const TW_FIX32& f : items) {
    DWORD v;
    std::memcpy(&v, &f, 4);
    raw.push_back(v);
  }
  return List(cap, conType, TWTY_FIX32, raw);
}

AppCap Range(WORD cap, TW_FIX32 min, TW_FIX32 max, TW_FIX32 step, TW_FIX32 def, TW_FIX32 current) {
  AppCap c(new AppCapability(cap, TWON_RANGE, sizeof(TW_RANGE)));
  BYTE* p = c->block.Lock();
  WORD type = TWTY_FIX32;
  std::memcpy(p, &type, 2);
  // The order is that of the fields in TW_RANGE, with default before current; they land at offsets
  // 2, 6, 10, 14 and 18.
  const TW_FIX32 values[5] = {min, max, step, def, current};
  for (int i = 0; i < 5; ++i) std::memcpy(p + 2 + 4 * i, &values[i], 4);
  c->block.Unlock();
  return c;
}

// Once there is a handle, every way out frees the block and clears hContainer, so the record's
// owner cannot free it a second time. ok turns true only after the size check of the container's
// kind has passed.
Reply TakeReply(TW_CAPABILITY* record) {
  Reply r;
  HGLOBAL h = record->hContainer;
  if (!h) {
    r.error = "no container";
    return r;
  }
  r.conType = record->ConType;
  r.blockSize = GlobalSize(h);
  r.discardable = (GlobalFlags(h) & GMEM_DISCARDABLE) != 0;
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
  if (!p) {
    r.error = "not lockable";
    GlobalFree(h);
    record->hContainer = nullptr;
    return r;
  }
  std::memcpy(&r.itemType, p, 2);
  WORD size = ItemBytes(r.itemType);
  auto readItem = [&](const BYTE* at) {
    DWORD v = 0;
    if (r.itemType == TWTY_FIX32) {
      TW_FIX32 f;
      std::memcpy(&f, at, 4);
      // A raw copy would have Whole in the low half. Packed turns it round, so 1.5 reads as
      // 0x00018000 and not 0x80000001.
      v = Packed(f);
    } else {
      std::memcpy(&v, at, size <= 4 ? size : 4);
    }
    return v;
  };
  switch (r.conType) {
    case TWON_ONEVALUE:
      if (r.itemType == TWTY_FRAME) {
        if (r.blockSize < 18) break;
        TW_FRAME f;
        std::memcpy(&f, p + 2, sizeof f);
        r.frames.push_back(f);
      } else {
        if (r.blockSize < 6) break;
        DWORD v;
        std::memcpy(&v, p + 2, 4);
        // An integer one-value keeps all 32 bits of Item whatever its type, so a test can see what
        // stands above a 16-bit value.
        r.items.push_back(r.itemType == TWTY_FIX32 ? readItem(p + 2) : v);
      }
      r.ok = true;
      break;
    case TWON_RANGE:
      if (r.blockSize < 22) break;
      for (int i = 0; i < 5; ++i) r.range[i] = readItem(p + 2 + 4 * i);
      r.ok = true;
      break;
    case TWON_ARRAY:
    case TWON_ENUMERATION: {
      DWORD header = r.conType == TWON_ARRAY ? 6 : 14;
      DWORD n;
      std::memcpy(&n, p + 2, 4);
      if (r.conType == TWON_ENUMERATION) {
        std::memcpy(&r.currentIndex, p + 6, 4);
        std::memcpy(&r.defaultIndex, p + 10, 4);
      }
      // An unknown item type has size 0, and without the first test any count would seem to fit.
      if (!size || r.blockSize < header + SIZE_T(n) * size) {
        r.error = "items beyond the block";
        break;
      }
      for (DWORD i = 0; i < n; ++i) {
        if (r.itemType == TWTY_FRAME) {
          TW_FRAME f;
          std::memcpy(&f, p + header + i * size, sizeof f);
          r.frames.push_back(f);
        } else {
          r.items.push_back(readItem(p + header + i * size));
        }
      }
      r.ok = true;
      break;
    }
    default:
      r.error = "unknown container type";
  }
  GlobalUnlock(h);
  GlobalFree(h);
  record->hContainer = nullptr;
  return r;
}

// ---- FakeHost -----------------------------------------------------------------------------------

FakeHost::FakeHost() : parameters(&device), geometry(static_cast<IGeometryOwner*>(this)) {
  lstrcpynA(app.ProductName, "Capability Tests", sizeof app.ProductName);
  parameters.SetDefaults();
}

FakeHost::~FakeHost() = default;

DWORD FakeHost::GetStdResList(const DWORD** list) {
  *list = device.standard.empty() ? nullptr : device.standard.data();
  // The pointer handed out leads into device.standard itself, so it is good only until that list
  // changes.
  return static_cast<DWORD>(device.standard.size());
}

DWORD FakeHost::GetCustomResList(const DWORD** list) {
  *list = device.custom.empty() ? nullptr : device.custom.data();
  return static_cast<DWORD>(device.custom.size());
}

void FakeHost::LogStringId(UINT id) { log.push_back(afx::LoadString(id)); }

FakeHost::Frame FakeHost::StoredFrame() {
  // Both settings are saved first and put back after reading, so looking at the frame in the
  // middle of a test does not alter what the engine sees next.
  WORD rotated = parameters.GetRotated(), pixels = parameters.GetPixelUnits();
  parameters.SetRotated(0);
  parameters.SetPixelUnits(0);
  Frame f{parameters.GetXOrigin(), parameters.GetYOrigin(), parameters.GetWidth(), parameters.GetHeight()};
  parameters.SetRotated(rotated);
  parameters.SetPixelUnits(pixels);
  return f;
}

}  // namespace capstest
