// The largest free gap of conventional memory (below 1 MB) between the
// blocks of the global heap that cannot move: the statistic the system page
// shows as free low memory.
//
// The figure is a pure function of the heap's block records, so that it can
// be tested; WalkGlobalHeap is the feed.
#pragma once

#include <windows.h>

#include <vector>

// One block of the global heap, as the heap walk describes it.
struct GlobalBlockRecord {
  DWORD dwAddress;   // linear address
  DWORD dwBlockSize;
  DWORD hBlock;      // handle; 0 = none; odd = fixed
  WORD wcLock;       // lock count
  WORD wcPageLock;   // page-lock count
  WORD wType;        // kGtFree, kGtSentinel, ... (the heap walk's block types)
};

namespace zb {

const WORD kGtFree = 7;
const WORD kGtSentinel = 9;
const DWORD kLowMemoryLimit = 0x100000;

struct LowMemoryFigure {
  DWORD dwNextFree;     // end of the last block that counts as an obstacle
  DWORD dwLargestFree;  // largest gap between such blocks below 1 MB
};

// Walks the blocks in heap order: blocks that do not count (free, without a
// handle, movable and unlocked) are skipped; the gap before each counting
// block is measured from the end of the previous one; at the first block at
// or above 1 MB a closing entry at the end of the last block walked ends the
// walk.
LowMemoryFigure ComputeLowMemory(const std::vector<GlobalBlockRecord>& blocks);

// The blocks of the system's global heap in heap order, from the Windows 3.1
// layer's GlobalFirst/GlobalNext (its model of the heap around the free
// memory the system reports). Built without that layer, the same picture
// comes from the free-memory figure directly: one fixed block, a free gap of
// that figure (at most 576 KB), the fixed upper memory area, the first block
// above 1 MB.
std::vector<GlobalBlockRecord> WalkGlobalHeap();

}  // namespace zb

class CLowDosMemoryInfo {
 public:
  // Takes the statistic at once from the system's heap walk.
  CLowDosMemoryInfo();
  // Takes it from the blocks given.
  explicit CLowDosMemoryInfo(const std::vector<GlobalBlockRecord>& blocks);

  DWORD GetLargestFree() const { return m_dwLargestFree; }

 private:
  DWORD m_dwNextFree;
  DWORD m_dwLargestFree;
};
