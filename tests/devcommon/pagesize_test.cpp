// The shared sheet-feeder page sizes on a real device object: the bed each
// index gives, the full bed coming back for any other index, and the names
// the engine is handed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "devcommon/pagesize.h"
#include "devframe/devicedriver.h"
#include "devframe/driverapp.h"
#include "devtest_fixture.h"

namespace {

class CPageDevice : public CDeviceDriver {
 public:
  CPageDevice() : CDeviceDriver((devtest::ModuleDir() + "devhost.dll").c_str()) {}
};

class PageSizeTest : public ::testing::Test {
 protected:
  PageSizeTest() : m_folder("pagesize") { DriverApp().SetProfileName(m_folder.Path("unit.dll").c_str()); }
  ~PageSizeTest() override { DriverApp().SetProfileName(m_folder.Path("gone.dll").c_str()); }
  devtest::ScratchFolder m_folder;
};

constexpr DWORD kFullBed = MAKELONG(1728, 1150);

TEST_F(PageSizeTest, EachIndexSetsItsPageAndAnyOtherRestoresTheFullBed) {
  struct Case {
    WORD index;
    WORD answer;
    WORD width;
    WORD length;
    WORD paperSize;  // m_nPaperSize afterwards (starts at 7)
  };
  const Case cases[] = {
      {0, 1, 10199, 16799, 0},  {1, 1, 10199, 13199, 1}, {2, 1, 9921, 14031, 2},
      {3, 1, 6599, 10199, 3},   {4, 0, 1150, 1728, 7},    {0xFFFF, 0, 1150, 1728, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CPageDevice d;
    ASSERT_EQ(0u, d.m_dwError);
    d.m_dwBedSize = 0x12345678;
    d.m_dwFullBedSize = kFullBed;
    d.m_nPaperSize = 7;
    EXPECT_EQ(c.answer, devcommon::SetPageSize(d, c.index));
    EXPECT_EQ(c.width, HIWORD(d.m_dwBedSize));
    EXPECT_EQ(c.length, LOWORD(d.m_dwBedSize));
    EXPECT_EQ(c.paperSize, d.m_nPaperSize);
    EXPECT_EQ(kFullBed, d.m_dwFullBedSize);
  }
}

TEST_F(PageSizeTest, PageThenNoPageGivesTheFullBedBackAndKeepsTheLastIndex) {
  CPageDevice d;
  d.m_dwFullBedSize = kFullBed;
  d.m_dwBedSize = kFullBed;
  EXPECT_EQ(1, devcommon::SetPageSize(d, 2));
  EXPECT_EQ(0, devcommon::SetPageSize(d, 0xFFFF));
  EXPECT_EQ(kFullBed, d.m_dwBedSize);
  EXPECT_EQ(2, d.m_nPaperSize);
  EXPECT_EQ(0u, devcommon::PageSize(4));
}

TEST_F(PageSizeTest, NamesArePublishedInIndexOrderAndMarkAFeeder) {
  CPageDevice d;
  ASSERT_EQ(0u, d.m_dwError);
  EXPECT_EQ(1, d.m_wScannerType);
  EXPECT_EQ(0, d.m_nPaperSizes);
  devcommon::LoadPageSizeNames(d);
  EXPECT_EQ(5, d.m_wScannerType);
  ASSERT_EQ(4, d.m_nPaperSizes);
  ASSERT_NE(nullptr, d.m_pPaperSizes);
  const char* expected[] = {"Legal", "Letter", "A4", "Invoice"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(expected[i], d.m_pPaperSizes[i]) << i;
}

}  // namespace
