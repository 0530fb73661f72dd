// Free-resource figures and the walk of the global heap, modelled from the
// free-memory figure.
#include <algorithm>
#include <vector>

#include "afx/catchall.h"
#include "afx/seams.h"
#include "lock.h"
#include "win16/kernel.h"
#include "win16/toolhelp.h"

namespace {

using win16::Lock;

constexpr DWORD kSystemEnd = 0x12000;        // DOS, drivers and the system
constexpr DWORD kConventionalEnd = 0xA0000;  // 640 KB
constexpr DWORD kExtendedStart = 0x100000;   // 1 MB
constexpr DWORD kMaxLowFree = kConventionalEnd - kSystemEnd;
constexpr WORD kSystemOwner = 1;

GLOBALENTRY Block(DWORD address, DWORD size, WORD handle, WORD owner, WORD type) {
  GLOBALENTRY e = {};
  e.dwSize = sizeof e;
  e.dwAddress = address;
  e.dwBlockSize = size;
  e.hBlock = handle;
  e.hOwner = owner;
  e.wType = type;
  return e;
}

std::vector<GLOBALENTRY> ModelHeap(uint64_t freeBytes) {
  DWORD low = static_cast<DWORD>(std::min<uint64_t>(freeBytes, kMaxLowFree)) & ~DWORD(15);
  uint64_t rest = freeBytes - low;
  DWORD extended = static_cast<DWORD>(std::min<uint64_t>(rest, 0xFFFFFFFFu - kExtendedStart)) & ~DWORD(15);
  std::vector<GLOBALENTRY> heap;
  WORD handle = 0x0107;  // fixed blocks have odd handles
  auto fixed = [&](DWORD address, DWORD size, WORD type) {
    heap.push_back(Block(address, size, handle, kSystemOwner, type));
    handle = static_cast<WORD>(handle + 8);
  };
  fixed(0, kSystemEnd, GT_INTERNAL);
  if (low > 0) heap.push_back(Block(kSystemEnd, low, 0, 0, GT_FREE));
  if (kSystemEnd + low < kConventionalEnd) fixed(kSystemEnd + low, kConventionalEnd - kSystemEnd - low, GT_DATA);
  fixed(kConventionalEnd, kExtendedStart - kConventionalEnd, GT_INTERNAL);
  if (extended > 0) heap.push_back(Block(kExtendedStart, extended, 0, 0, GT_FREE));
  fixed(kExtendedStart + extended, 0, GT_SENTINEL);
  return heap;
}

struct HeapState {
  HeapState() { InitializeCriticalSection(&lock); }
  ~HeapState() { DeleteCriticalSection(&lock); }
  HeapState(const HeapState&) = delete;
  HeapState& operator=(const HeapState&) = delete;

  CRITICAL_SECTION lock;
  bool custom = false;
  std::vector<GLOBALENTRY> customBlocks;
  std::vector<GLOBALENTRY> walk;  // the blocks of the latest GlobalFirst
  DWORD generation = 0;
};

HeapState& Heap() {
  static HeapState state;
  return state;
}

bool Matches(const GLOBALENTRY& e, WORD flags) {
  switch (flags) {
    case GLOBAL_ALL: return true;
    case GLOBAL_FREE: return e.wType == GT_FREE;
    default: return false;  // nothing here is discardable (GLOBAL_LRU)
  }
}

// Fills the record with the first block from index `from` that the filter
// takes.
BOOL WalkFrom(HeapState& h, GLOBALENTRY* out, DWORD from, WORD flags) {
  for (DWORD i = from; i < h.walk.size(); ++i) {
    if (!Matches(h.walk[i], flags)) continue;
    *out = h.walk[i];
    out->dwSize = sizeof *out;
    out->dwNext = i + 1;
    out->dwNextAlt = h.generation;
    return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL WINAPI GlobalFirst(GLOBALENTRY* lpGlobal, WORD wFlags) {
  if (!lpGlobal || lpGlobal->dwSize != sizeof(GLOBALENTRY)) return FALSE;
  return afx::CatchAll(FALSE, [&]() -> BOOL {
    HeapState& h = Heap();
    uint64_t freeBytes = h.custom ? 0 : afx::FreeMemory();
    Lock lock(h.lock);
    h.walk = h.custom ? h.customBlocks : ModelHeap(freeBytes);
    ++h.generation;
    return WalkFrom(h, lpGlobal, 0, wFlags);
  });
}

BOOL WINAPI GlobalNext(GLOBALENTRY* lpGlobal, WORD wFlags) {
  if (!lpGlobal || lpGlobal->dwSize != sizeof(GLOBALENTRY)) return FALSE;
  HeapState& h = Heap();
  Lock lock(h.lock);
  return WalkFrom(h, lpGlobal, lpGlobal->dwNext, wFlags);
}

BOOL WINAPI SystemHeapInfo(SYSHEAPINFO* lpSysHeap) {
  if (!lpSysHeap || lpSysHeap->dwSize != sizeof(SYSHEAPINFO)) return FALSE;
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return FALSE;
  uint64_t freeBytes = afx::FreeMemory();
  WORD percent = freeBytes >= status.ullTotalPhys
                     ? 100
                     : static_cast<WORD>(freeBytes * 100 / status.ullTotalPhys);
  lpSysHeap->wUserFreePercent = percent;
  lpSysHeap->wGDIFreePercent = percent;
  lpSysHeap->hUserSegment = 0;
  lpSysHeap->hGDISegment = 0;
  return TRUE;
}

DWORD WINAPI GetFreeSpace(UINT) {
  return static_cast<DWORD>(std::min<uint64_t>(afx::FreeMemory(), 0xFFFFFFFFu));
}

namespace win16 {

void SetGlobalHeapBlocks(const GLOBALENTRY* blocks, size_t count) {
  HeapState& h = Heap();
  Lock lock(h.lock);
  if (!blocks) {
    h.custom = false;
    h.customBlocks.clear();
    return;
  }
  h.customBlocks.assign(blocks, blocks + count);
  h.custom = true;
}

}  // namespace win16
