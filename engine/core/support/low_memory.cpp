#include "support/low_memory.h"

#include "except/zexception.h"
#include "win16/toolhelp.h"

namespace zb {

namespace {

// Blocks that can be moved away or are free already are no obstacle.
bool Counts(const GlobalBlockRecord& b) {
  if (b.wType == kGtFree || b.hBlock == 0) return false;
  bool movable = (b.hBlock & 1) == 0;
  return !(movable && b.wcLock == 0 && b.wcPageLock == 0);
}

void Account(const GlobalBlockRecord& b, LowMemoryFigure* figure) {
  if (!Counts(b)) return;
  if (b.dwAddress > figure->dwNextFree) {
    DWORD gap = b.dwAddress - figure->dwNextFree;
    if (gap > figure->dwLargestFree) figure->dwLargestFree = gap;
  }
  figure->dwNextFree = b.dwAddress + b.dwBlockSize;
}

}  // namespace

LowMemoryFigure ComputeLowMemory(const std::vector<GlobalBlockRecord>& blocks) {
  LowMemoryFigure figure = {0, 0};
  if (blocks.empty()) return figure;
  figure.dwNextFree = blocks.front().dwAddress;
  DWORD previousEnd = 0;
  for (const GlobalBlockRecord& b : blocks) {
    if (b.dwAddress >= kLowMemoryLimit) {
      GlobalBlockRecord closing = {previousEnd, 0, 1, 0, 0, kGtSentinel};
      Account(closing, &figure);
      break;
    }
    Account(b, &figure);
    previousEnd = b.dwAddress + b.dwBlockSize;
  }
  return figure;
}

std::vector<GlobalBlockRecord> WalkGlobalHeap() {
  return GuardMemory([] {
    std::vector<GlobalBlockRecord> blocks;
    GLOBALENTRY e = {};
    e.dwSize = sizeof e;
    for (BOOL more = GlobalFirst(&e, GLOBAL_ALL); more; more = GlobalNext(&e, GLOBAL_ALL))
      blocks.push_back({e.dwAddress, e.dwBlockSize, e.hBlock, e.wcLock, e.wcPageLock, e.wType});
    return blocks;
  });
}

}  // namespace zb

CLowDosMemoryInfo::CLowDosMemoryInfo() : m_dwNextFree(0), m_dwLargestFree(0) {
  // A heap that cannot be walked leaves the figure at 0.
  try {
    *this = CLowDosMemoryInfo(zb::WalkGlobalHeap());
  } catch (CException* e) {
    e->Delete();
  }
}

CLowDosMemoryInfo::CLowDosMemoryInfo(const std::vector<GlobalBlockRecord>& blocks) {
  zb::LowMemoryFigure figure = zb::ComputeLowMemory(blocks);
  m_dwNextFree = figure.dwNextFree;
  m_dwLargestFree = figure.dwLargestFree;
}
