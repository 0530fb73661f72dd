#include "devcommon/pagesize.h"

#include "afx/module.h"

namespace devcommon {

namespace {

struct Page {
  WORD nameId;
  WORD width;
  WORD length;
};

// In index order, which is the order the names are published in.
constexpr Page kPages[kPageSizeCount] = {
    {IDS_PAGE_LEGAL, 10199, 16799},
    {IDS_PAGE_LETTER, 10199, 13199},
    {IDS_PAGE_A4, 9921, 14031},
    {IDS_PAGE_INVOICE, 6599, 10199},
};

// A flatbed (1) with a sheet feeder (4).
constexpr WORD kFlatbedWithFeeder = 5;

}  // namespace

DWORD PageSize(WORD index) {
  if (index >= kPageSizeCount) return 0;
  return MAKELONG(kPages[index].length, kPages[index].width);
}

WORD SetPageSize(CDeviceDriver& driver, WORD index) {
  if (index >= kPageSizeCount) {
    driver.m_dwBedSize = driver.m_dwFullBedSize;
    return 0;
  }
  driver.m_dwBedSize = PageSize(index);
  driver.m_nPaperSize = index;
  return 1;
}

void LoadPageSizeNames(CDeviceDriver& driver) {
  driver.m_wScannerType = kFlatbedWithFeeder;
  for (const Page& page : kPages) driver.AddADFPageSizeName(afx::LoadString(page.nameId).c_str());
  driver.PublishADFPageSizeNames();
}

}  // namespace devcommon
