#include <gtest/gtest.h>

#include <vector>

#include "afx/seams.h"
#include "win16/kernel.h"
#include "win16/toolhelp.h"

namespace {

uint64_t g_free = 0;
uint64_t SteeredFree() { return g_free; }

class SteeredMemory : public ::testing::Test {
 protected:
  void SetUp() override { afx::SetFreeMemoryHook(SteeredFree); }
  void TearDown() override {
    afx::SetFreeMemoryHook(nullptr);
    win16::SetGlobalHeapBlocks(nullptr, 0);
  }
};

std::vector<GLOBALENTRY> Walk(WORD flags = GLOBAL_ALL) {
  std::vector<GLOBALENTRY> blocks;
  GLOBALENTRY e = {};
  e.dwSize = sizeof e;
  for (BOOL ok = GlobalFirst(&e, flags); ok; ok = GlobalNext(&e, flags)) {
    blocks.push_back(e);
    if (blocks.size() > 1000) break;
  }
  return blocks;
}

// The largest gap between blocks that cannot move, below 1 MB: the
// statistic the system page shows, taken the way it takes it.
DWORD LargestLowGap() {
  DWORD largest = 0, nextFree = 0, previousEnd = 0;
  bool first = true;
  auto account = [&](DWORD address, DWORD size, WORD handle, WORD lock, WORD pageLock, WORD type) {
    if (type == GT_FREE || handle == 0) return;
    if (!(handle & 1) && lock == 0 && pageLock == 0) return;
    if (address > nextFree && address - nextFree > largest) largest = address - nextFree;
    nextFree = address + size;
  };
  for (const GLOBALENTRY& e : Walk()) {
    if (first) nextFree = e.dwAddress, first = false;
    if (e.dwAddress >= 0x100000) {
      account(previousEnd, 0, 1, 0, 0, GT_SENTINEL);
      break;
    }
    account(e.dwAddress, e.dwBlockSize, e.hBlock, e.wcLock, e.wcPageLock, e.wType);
    previousEnd = e.dwAddress + e.dwBlockSize;
  }
  return largest;
}

TEST_F(SteeredMemory, LowMemoryGapFollowsTheFreeFigure) {
  struct Case {
    uint64_t free;
    DWORD gap;
  } cases[] = {
      {0, 0},
      {15, 0},
      {100007, 100000},         // whole paragraphs
      {0x8E000, 0x8E000},       // all conventional memory above the system
      {0x8E010, 0x8E000},
      {8ull << 30, 0x8E000},    // gigabytes free: still at most 581,632 below 1 MB
  };
  for (const Case& c : cases) {
    g_free = c.free;
    EXPECT_EQ(c.gap, LargestLowGap()) << c.free;
  }
}

TEST_F(SteeredMemory, WalkIsOrderedAndEndsWithTheSentinel) {
  for (uint64_t free : {uint64_t(0), uint64_t(200000), uint64_t(3) << 30, uint64_t(1) << 40}) {
    g_free = free;
    std::vector<GLOBALENTRY> blocks = Walk();
    ASSERT_GE(blocks.size(), 3u);
    uint64_t freeSeen = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
      const GLOBALENTRY& b = blocks[i];
      EXPECT_EQ(sizeof(GLOBALENTRY), b.dwSize);
      if (i > 0) {
        EXPECT_EQ(blocks[i - 1].dwAddress + blocks[i - 1].dwBlockSize, b.dwAddress) << i;
      }
      if (b.wType == GT_FREE) {
        EXPECT_EQ(0, b.hBlock);
        EXPECT_EQ(0, b.hOwner);
        freeSeen += b.dwBlockSize;
      } else {
        EXPECT_EQ(1, b.hBlock & 1) << "fixed blocks have odd handles";
      }
    }
    EXPECT_EQ(0u, blocks.front().dwAddress);
    EXPECT_EQ(GT_SENTINEL, blocks.back().wType);
    EXPECT_EQ(0u, blocks.back().dwBlockSize);
    EXPECT_GE(blocks.back().dwAddress, 0x100000u);
    // The free blocks add up to the free figure (in paragraphs, within 4 GB).
    EXPECT_LE(freeSeen, free);
    EXPECT_GE(freeSeen + 32, std::min<uint64_t>(free, 0xFFEFFFFFull + 0x8E000));
  }
}

TEST_F(SteeredMemory, FilterAndRecordSize) {
  g_free = 1000000;  // conventional and extended memory free
  for (const GLOBALENTRY& b : Walk(GLOBAL_FREE)) EXPECT_EQ(GT_FREE, b.wType);
  EXPECT_EQ(2u, Walk(GLOBAL_FREE).size());
  EXPECT_TRUE(Walk(GLOBAL_LRU).empty());
  GLOBALENTRY e = {};
  e.dwSize = 32;
  EXPECT_FALSE(GlobalFirst(&e, GLOBAL_ALL));
  EXPECT_EQ(0u, e.dwAddress);
  EXPECT_FALSE(GlobalFirst(nullptr, GLOBAL_ALL));
  EXPECT_FALSE(GlobalNext(nullptr, GLOBAL_ALL));
}

TEST_F(SteeredMemory, ScriptedHeapIsWalkedAsGiven) {
  auto block = [](DWORD address, DWORD size, WORD handle, WORD lock, WORD type) {
    GLOBALENTRY e = {};
    e.dwAddress = address;
    e.dwBlockSize = size;
    e.hBlock = handle;
    e.wcLock = lock;
    e.wType = type;
    return e;
  };
  // Fixed and adjacent below 1 MB: no gap.
  std::vector<GLOBALENTRY> adjacent = {block(0x1000, 0x1000, 0x11, 0, GT_DATA), block(0x2000, 0x9E000, 0x19, 0, GT_CODE),
                                       block(0x100000, 0x1000, 0x21, 0, GT_DATA)};
  win16::SetGlobalHeapBlocks(adjacent.data(), adjacent.size());
  EXPECT_EQ(0u, LargestLowGap());
  EXPECT_EQ(3u, Walk().size());
  // A movable unlocked block does not close a gap; a locked one does.
  std::vector<GLOBALENTRY> movable = {block(0x0, 0x1000, 0x11, 0, GT_DATA), block(0x3000, 0x1000, 0x22, 0, GT_DATA),
                                      block(0x9000, 0x1000, 0x2A, 1, GT_DATA), block(0x100000, 0, 0x31, 0, GT_SENTINEL)};
  win16::SetGlobalHeapBlocks(movable.data(), movable.size());
  EXPECT_EQ(0x8000u, LargestLowGap());  // 0x1000 .. 0x9000
  win16::SetGlobalHeapBlocks(nullptr, 0);
  g_free = 4096;
  EXPECT_EQ(4096u, LargestLowGap());
}

TEST_F(SteeredMemory, ResourcePercentagesFollowTheFreeFigure) {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  struct Case {
    uint64_t free;
    WORD percent;
  } cases[] = {
      {0, 0},
      {status.ullTotalPhys / 4, 25},
      {status.ullTotalPhys / 100 * 51 + status.ullTotalPhys / 200, 51},
      {status.ullTotalPhys, 100},
      {status.ullTotalPhys * 3, 100},
  };
  for (const Case& c : cases) {
    g_free = c.free;
    SYSHEAPINFO info = {};
    info.dwSize = sizeof info;
    ASSERT_TRUE(SystemHeapInfo(&info));
    EXPECT_EQ(c.percent, info.wUserFreePercent) << c.free;
    EXPECT_EQ(c.percent, info.wGDIFreePercent) << c.free;
    EXPECT_EQ(0, info.hUserSegment);
    EXPECT_EQ(0, info.hGDISegment);
  }
  SYSHEAPINFO wrong = {};
  wrong.dwSize = 16;
  wrong.wUserFreePercent = 77;
  EXPECT_FALSE(SystemHeapInfo(&wrong));
  EXPECT_EQ(77, wrong.wUserFreePercent);
  EXPECT_FALSE(SystemHeapInfo(nullptr));
}

TEST_F(SteeredMemory, FreeSpaceIsThe32BitFreeFigure) {
  g_free = 123456;
  EXPECT_EQ(123456u, GetFreeSpace(0));
  g_free = 5ull << 30;
  EXPECT_EQ(0xFFFFFFFFu, GetFreeSpace(0));
}

TEST(RealMemory, FiguresArePlausibleWithoutSteering) {
  SYSHEAPINFO info = {};
  info.dwSize = sizeof info;
  ASSERT_TRUE(SystemHeapInfo(&info));
  EXPECT_LE(info.wUserFreePercent, 100);
  EXPECT_GT(info.wUserFreePercent, 0);
  EXPECT_GT(GetFreeSpace(0), 1000000u);
}

}  // namespace
