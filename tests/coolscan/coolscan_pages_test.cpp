// The CoolScan's tab pages as real windows on a page host, with a scanner
// object against the simulated CoolScan: the page list, what each page shows
// of the scanner's fields, how typing, dragging and the buttons change them,
// and that the next scan sends what the pages set. A screenshot of each page
// goes to the dialog tests' screenshot folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "coolscan_ids.h"
#include "devframe/slider.h"
#include "devtest_fixture.h"
#include "fixture.h"
#include "nikonpages.h"
#include "nikonscanner.h"
#include "pages_fixture.h"
#include "pages_test_res.h"

namespace coolscan {
namespace {

using fwscsi::TheSim;

constexpr WORD kTarget = 1;

class CoolScanPages : public fwscsi::BusTest {
 protected:
  void SetUp() override {
    WritePrivateProfileStringA("Adjust", nullptr, nullptr, fwscsi::ProfilePath().c_str());
    ASSERT_EQ(1, TheSim().SimAddTarget(0, kTarget, 0, "CoolScan", "Measured=77")) << TheSim().LastError();
    OpenScanner();
    host.reset(new pagetest::TestHost);
    ASSERT_TRUE(host->Open());
    ASSERT_EQ(1, scanner->CreatePages(host.get()));
    for (CPageListNode* n = scanner->m_pPageList; n && n->m_pPage; n = n->m_pNext) {
      names.push_back(n->m_pszName);
      pages.push_back(static_cast<CDevicePage*>(n->m_pPage));
    }
  }
  void TearDown() override {
    if (host) {
      pagetest::ScreenshotIfFailed(host->m_hWnd, "coolscan");
      Leave();
      host->m_pages.clear();
    }
    host.reset();
    scanner.reset();
  }
  void OpenScanner() {
    scanner.reset();  // the last one writes its profile first
    scanner.reset(new CNikonScanner(fwscsi::HostPath().c_str()));
    ASSERT_EQ(0u, scanner->m_dwError);
    scanner->m_pLog = &log;
    scanner->m_pfnLogString = devtest::RecordLogLine;
  }
  // The page's controls in the host's page area, the page current.
  CDevicePage* Show(size_t index) {
    Leave();
    CDevicePage* page = pages.at(index);
    EXPECT_TRUE(page->CreateAtPlaceholder(IDC_TEST_AREA, host.get()));
    host->m_pCurrentPage = page;
    pagetest::Pump();
    return page;
  }
  void Leave() {
    if (host && host->m_pCurrentPage) {
      host->m_pCurrentPage->DestroyControls();
      host->m_pCurrentPage = nullptr;
    }
  }
  void Screenshot(const char* name) {
    pagetest::Pump();
    EXPECT_TRUE(pagetest::WriteWindowBmp(host->m_hWnd, pagetest::ScreenshotPath(name)));
  }
  HWND Item(int id) { return GetDlgItem(host->m_hWnd, id); }
  std::string Text(int id) { return pagetest::TextOf(Item(id)); }
  void Click(int id) {
    SendMessageA(host->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
  }
  void Type(int id, const char* text) { SetWindowTextA(Item(id), text); }
  void Scroll(UINT message, int slider, int code) {
    SendMessageA(host->m_hWnd, message, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(Item(slider)));
  }
  void ExpectSlider(int id, short low, short high, short pos) {
    short a = 0, b = 0;
    SliderGetRange(Item(id), &a, &b);
    EXPECT_EQ(low, a) << id;
    EXPECT_EQ(high, b) << id;
    EXPECT_EQ(pos, SliderGetPos(Item(id))) << id;
  }

  devtest::LogRecorder log;
  std::unique_ptr<CNikonScanner> scanner;
  std::unique_ptr<pagetest::TestHost> host;
  std::vector<std::string> names;
  std::vector<CDevicePage*> pages;
};

TEST_F(CoolScanPages, FivePagesAndAFreshListForEachDialog) {
  EXPECT_EQ((std::vector<std::string>{"Custom", "Tools", "Color", "Film", "Gray"}), names);
  EXPECT_EQ(5, scanner->m_pPageList->m_nCount);
  EXPECT_EQ("Film", pages[2]->GetPageName());
  EXPECT_EQ("Film", pages[3]->GetPageName());
  EXPECT_EQ("Gray", pages[4]->GetPageName());
  EXPECT_EQ("", pages[1]->GetPageName());
  for (CDevicePage* p : pages) EXPECT_EQ(scanner.get(), p->GetDriver());
  // The next dialog: the same five, not ten.
  pages.clear();
  pagetest::TestHost second;
  ASSERT_TRUE(second.Open());
  ASSERT_EQ(1, scanner->CreatePages(&second));
  EXPECT_EQ(5, scanner->m_pPageList->m_nCount);
  for (CPageListNode* n = scanner->m_pPageList; n && n->m_pPage; n = n->m_pNext)
    pages.push_back(static_cast<CDevicePage*>(n->m_pPage));
  EXPECT_EQ(&second, pages[1]->GetHost());
  pages.clear();
}

struct SliderCase {
  size_t page;
  const char* shot;
  std::vector<std::vector<int>> rows;  // slider, edit, low, high
};

TEST_F(CoolScanPages, EachSliderShowsItsFieldInItsRange) {
  scanner->m_nRed = 2;
  scanner->m_wContrast[2] = 9;
  scanner->m_wBalance[1] = 70;
  scanner->m_wShift[0] = 3;
  scanner->m_wGrayBright = 8;
  scanner->m_wExposureTime = 64;
  const SliderCase cases[] = {
      {1, "coolscan_tools", {{IDC_NK_EXPOSURE, IDC_NK_EXPOSURE_EDIT, 25, 100, 64}}},
      {2,
       "coolscan_color",
       {{IDC_NK_RED_BRIGHT, IDC_NK_RED_BRIGHT_EDIT, 0, 10, 2},
        {IDC_NK_GREEN_BRIGHT, IDC_NK_GREEN_BRIGHT_EDIT, 0, 10, 5},
        {IDC_NK_BLUE_CONTRAST, IDC_NK_BLUE_CONTRAST_EDIT, 0, 10, 9}}},
      {3,
       "coolscan_film",
       {{IDC_NK_GREEN_BALANCE, IDC_NK_GREEN_BALANCE_EDIT, 25, 100, 70},
        {IDC_NK_RED_SHIFT, IDC_NK_RED_SHIFT_EDIT, 0, 30, 3}}},
      {4,
       "coolscan_gray",
       {{IDC_NK_GRAY_BALANCE, IDC_NK_GRAY_BALANCE_EDIT, 25, 100, 50},
        {IDC_NK_GRAY_SHIFT, IDC_NK_GRAY_SHIFT_EDIT, 0, 30, 15},
        {IDC_NK_GRAY_BRIGHT, IDC_NK_GRAY_BRIGHT_EDIT, 0, 10, 8},
        {IDC_NK_GRAY_CONTRAST, IDC_NK_GRAY_CONTRAST_EDIT, 0, 10, 5}}},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.shot);
    CDevicePage* page = Show(c.page);
    EXPECT_EQ(kPageGood, page->m_dwPageError);
    for (const std::vector<int>& r : c.rows) {
      ExpectSlider(r[0], short(r[2]), short(r[3]), short(r[4]));
      EXPECT_EQ(std::to_string(r[4]), Text(r[1]));
      EXPECT_EQ(std::string(SLIDER_CLASS), pagetest::ClassOf(Item(r[0])));
    }
    Screenshot(c.shot);
  }
  Show(0);
  Screenshot("coolscan_custom");
}

TEST_F(CoolScanPages, TypedValuesReachTheScannerWhenThePageIsLeftAndTheProfileLater) {
  Show(3);
  Type(IDC_NK_RED_BALANCE_EDIT, "150");
  Leave();
  EXPECT_EQ(150, scanner->m_wBalance[0]);
  // The next construction reads it back clamped.
  OpenScanner();
  EXPECT_EQ(100, scanner->m_wBalance[0]);
  host->m_pages.clear();
  pages.clear();
}

TEST_F(CoolScanPages, TheEndOfADragSavesAndATrackMovesTheBuddy) {
  Show(2);
  HWND slider = Item(IDC_NK_GREEN_BRIGHT);
  // The value under a dragged thumb.
  SetWindowWord(slider, SLIDER_EXTRA_TRACK, 7);
  Scroll(WM_VSCROLL, IDC_NK_GREEN_BRIGHT, SB_THUMBTRACK);
  EXPECT_EQ(7, SliderGetPos(slider));
  EXPECT_EQ("7", Text(IDC_NK_GREEN_BRIGHT_EDIT));
  // The end of a drag hands every edit to the scanner.
  Type(IDC_NK_RED_CONTRAST_EDIT, "9");
  Scroll(WM_VSCROLL, IDC_NK_GREEN_BRIGHT, SB_ENDSCROLL);
  EXPECT_EQ(7, scanner->m_nGreen);
  EXPECT_EQ(9, scanner->m_wContrast[0]);
  // The gray page's sliders are horizontal.
  Show(4);
  Type(IDC_NK_GRAY_SHIFT_EDIT, "21");
  Scroll(WM_VSCROLL, IDC_NK_GRAY_SHIFT, SB_ENDSCROLL);
  EXPECT_EQ(15, scanner->m_wShift[3]);
  Scroll(WM_HSCROLL, IDC_NK_GRAY_SHIFT, SB_ENDSCROLL);
  EXPECT_EQ(21, scanner->m_wShift[3]);
}

TEST_F(CoolScanPages, OnlyTheSliderPagesLogTheirCreationAndDestruction) {
  log.lines.clear();
  Show(1);
  Show(4);
  Leave();
  EXPECT_EQ(1, devtest::Count(log.lines, "Gray: Creation OK."));
  EXPECT_EQ(1, devtest::Count(log.lines, "Gray: Destruction OK."));
  // The Tools page has no log name and logs nothing on success.
  for (const std::string& l : log.lines) EXPECT_EQ(0u, l.find("Gray: ")) << l;
}

TEST_F(CoolScanPages, DefaultsAndRestore) {
  Show(4);
  scanner->m_wBalance[3] = 90;
  scanner->m_wGrayBright = 9;
  Click(IDC_NK_DEFAULTS);
  EXPECT_EQ(50, scanner->m_wBalance[3]);
  EXPECT_EQ(15, scanner->m_wShift[3]);
  EXPECT_EQ(5, scanner->m_wGrayBright);
  EXPECT_EQ(5, scanner->m_wGrayContrast);
  EXPECT_EQ(50, SliderGetPos(Item(IDC_NK_GRAY_BALANCE)));
  EXPECT_EQ("5", Text(IDC_NK_GRAY_BRIGHT_EDIT));
  // Restore: the profile's values as they stand; the gray brightness and
  // contrast keys are none this module writes.
  const std::string profile = fwscsi::ProfilePath();
  WritePrivateProfileStringA("Adjust", "GrayBalance", "10", profile.c_str());
  scanner->m_wGrayBright = 9;
  Click(IDC_NK_RESTORE);
  EXPECT_EQ(10, scanner->m_wBalance[3]);
  EXPECT_EQ(5, scanner->m_wGrayBright);
  WritePrivateProfileStringA("Adjust", "GrayBright", "8", profile.c_str());
  Click(IDC_NK_RESTORE);
  EXPECT_EQ(8, scanner->m_wGrayBright);
  EXPECT_EQ(8, SliderGetPos(Item(IDC_NK_GRAY_BRIGHT)));
  // The colour page's own.
  Show(2);
  scanner->m_wContrast[1] = 1;
  Click(IDC_NK_DEFAULTS);
  EXPECT_EQ(5, scanner->m_wContrast[1]);
  WritePrivateProfileStringA("Adjust", "Red", "3", profile.c_str());
  Click(IDC_NK_RESTORE);
  EXPECT_EQ(3, scanner->m_nRed);
}

TEST_F(CoolScanPages, ToolsChangeWhatTheNextScanSends) {
  Show(1);
  HWND list = Item(IDC_NK_FILM_TYPES);
  ASSERT_EQ(2, SendMessageA(list, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageA(list, CB_GETCURSEL, 0, 0));
  SendMessageA(list, CB_SETCURSEL, 1, 0);
  SendMessageA(host->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_NK_FILM_TYPES, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(1, scanner->m_wFilmTypeIndex);
  // Two clicks on Averaging leave it; one sets it.
  Click(IDC_NK_AVERAGING);
  Click(IDC_NK_AVERAGING);
  EXPECT_EQ(0, scanner->m_wAverageOn);
  Click(IDC_NK_AVERAGING);
  EXPECT_EQ(1, scanner->m_wAverageOn);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(host->m_hWnd, IDC_NK_AVERAGING));
  Click(IDC_NK_ANALOG_GAMMA);
  EXPECT_EQ(1, scanner->m_wGammaTypeIndex);
  // Measure Film: the scanner's exposure, and the slider with it.
  Click(IDC_NK_MEASURE);
  EXPECT_EQ(77, scanner->m_wExposureTime);
  EXPECT_EQ(77, SliderGetPos(Item(IDC_NK_EXPOSURE)));
  EXPECT_EQ("77", Text(IDC_NK_EXPOSURE_EDIT));
  Click(IDC_NK_EJECT);
  EXPECT_EQ(1u, TheSim().Value(0, kTarget, 0, "ejects"));
  Click(IDC_NK_RESET);
  EXPECT_EQ(1u, TheSim().Value(0, kTarget, 0, "resets"));
  Screenshot("coolscan_tools_set");
  Leave();

  // The next colour scan: negative film, averaging, the measured exposure.
  m_trace->Clear();
  scanner->m_wColorMode = 2;
  scanner->m_dwColorBits = 16777216;
  scanner->m_dwResolution = MAKELONG(300, 300);
  scanner->m_window = {0, 0, 100, 100};
  try {
    scanner->StartScan();
  } catch (CException* e) {
    e->Delete();
  }
  ASSERT_EQ(0u, scanner->m_dwError);
  EXPECT_EQ(1u, TheSim().Value(0, kTarget, 0, "film.negative"));
  EXPECT_EQ(1u, TheSim().Value(0, kTarget, 0, "film.colour"));
  EXPECT_EQ(1u, TheSim().Value(0, kTarget, 0, "average"));
  EXPECT_EQ(77u, TheSim().Value(0, kTarget, 0, "exposure"));
  EXPECT_EQ(0u, TheSim().Value(0, kTarget, 0, "balance.film")) << "CB0 for negative film";
  bool cn = false;
  for (const fwscsi::TraceLine& l : m_trace->Of(0x2A))
    if (l.text.find("DATA=43 4E 0D 0A") != std::string::npos) cn = true;
  EXPECT_TRUE(cn) << "the text CN";
  scanner->StopScan();
}

}  // namespace
}  // namespace coolscan
