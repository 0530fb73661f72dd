// The tab strip "DLLClassTabList" as a window of a dialog, driven by
// messages.
#include <windows.h>

#include <string>
#include <vector>

#include "afx/dialog.h"
#include "gtest/gtest.h"
#include "pages/controlfont.h"
#include "pages/tablist.h"
#include "pages_fixture.h"
#include "pages_test_res.h"

namespace {

using pagetest::Pump;

// A dialog holding one strip (IDC_TEST_STRIP) that records the strip's
// notifications.
class StripDialog : public CDialog {
 public:
  StripDialog() : CDialog(IDD_TEST_STRIP, nullptr) {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back({wParam, lParam});
    return TRUE;
  }
  struct Command {
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Command> commands;
};

class TabStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(strip.SubclassDlgItem(IDC_TEST_STRIP, &dialog));
    ::ShowWindow(dialog.m_hWnd, SW_SHOWNA);
    Pump();
  }
  void TearDown() override {
    pagetest::ScreenshotIfFailed(dialog.m_hWnd, "strip");
    dialog.DestroyWindow();
  }

  // Resizes the strip to `width` pixels (its height stays).
  void Width(int width) {
    RECT r = pagetest::ChildRect(strip.m_hWnd);
    ::SetWindowPos(strip.m_hWnd, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }
  void Paint() {
    ::RedrawWindow(strip.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  COLORREF Pixel(int x, int y) {
    Paint();
    HDC dc = ::GetDC(strip.m_hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(strip.m_hWnd, dc);
    return c;
  }
  int TextWidth(const char* text) {
    HDC dc = ::GetDC(strip.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, strip.GetFont());
    SIZE s = {};
    ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &s);
    ::SelectObject(dc, old);
    ::ReleaseDC(strip.m_hWnd, dc);
    return s.cx;
  }
  RECT Client() {
    RECT r;
    ::GetClientRect(strip.m_hWnd, &r);
    return r;
  }
  void Add(std::initializer_list<const char*> names) {
    for (const char* n : names) strip.AddTab(n);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(strip.m_hWnd, message, wParam, lParam);
  }

  StripDialog dialog;
  CTabList strip;
};

TEST_F(TabStrip, ThreeShortTabsFitWithoutArrows) {
  Add({"Layout", "Custom", "About"});
  Send(WM_SIZE, SIZE_RESTORED, 0);
  Paint();
  EXPECT_FALSE(strip.ArrowsShown());
  EXPECT_EQ(strip.GetFirstVisible(), 0);
  EXPECT_EQ(strip.GetFirstHidden(), 3);
  EXPECT_EQ(strip.GetCount(), 3);
  EXPECT_EQ(strip.GetTabWidth(0), 16 + TextWidth("Layout"));
  EXPECT_EQ(strip.GetTabWidth(2), 16 + TextWidth("About"));
  // Tabs follow one another with one pixel between them.
  RECT a, b;
  strip.GetTabRect(0, &a);
  strip.GetTabRect(1, &b);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(b.left, a.right + 1);
  EXPECT_EQ(a.bottom, Client().bottom);
}

TEST_F(TabStrip, AnEmptyNameIsSixteenPixelsWide) {
  strip.AddTab("");
  strip.AddTab(nullptr);
  EXPECT_EQ(strip.GetTabWidth(0), 16);
  EXPECT_EQ(strip.GetTabWidth(1), 16);
}

TEST_F(TabStrip, ANarrowStripShowsArrowsAndScrolls) {
  Add({"First", "Second", "Third", "Fourth", "Fifth", "Sixth"});
  Width(strip.GetTabWidth(0) + strip.GetTabWidth(1) + 60);
  EXPECT_TRUE(strip.ArrowsShown());
  const RECT c = Client();
  // Tip pixels of the left and right arrow cells where they are drawn.
  auto leftArrow = [&] { return Pixel(c.right - 40 + 5, 5 + 7); };
  auto rightArrow = [&] { return Pixel(c.right - 24 + 10, 5 + 7); };
  const COLORREF arrow = ::GetSysColor(COLOR_BTNTEXT);
  EXPECT_NE(leftArrow(), arrow) << "no left arrow before scrolling";
  EXPECT_EQ(rightArrow(), arrow);
  EXPECT_LT(strip.GetFirstHidden(), strip.GetCount());

  EXPECT_TRUE(strip.ScrollRight());
  EXPECT_EQ(strip.GetFirstVisible(), 1);
  EXPECT_EQ(leftArrow(), arrow);
  while (strip.ScrollRight()) {
  }
  Paint();
  EXPECT_EQ(strip.GetFirstHidden(), strip.GetCount()) << "the last tab is drawn";
  EXPECT_NE(rightArrow(), arrow);
  EXPECT_FALSE(strip.ScrollRight());

  while (strip.ScrollLeft()) {
  }
  EXPECT_EQ(strip.GetFirstVisible(), 0);
  EXPECT_FALSE(strip.ScrollLeft());

  // Wide enough again: the arrows go and the strip starts at the first tab.
  EXPECT_TRUE(strip.ScrollRight());
  Width(600);
  EXPECT_FALSE(strip.ArrowsShown());
  EXPECT_EQ(strip.GetFirstVisible(), 0);
}

TEST_F(TabStrip, TheArrowsScrollOnlyWhenReleasedInside) {
  Add({"First", "Second", "Third", "Fourth", "Fifth", "Sixth"});
  Width(strip.GetTabWidth(0) + strip.GetTabWidth(1) + 60);
  ASSERT_TRUE(strip.ArrowsShown());
  const RECT c = Client();
  const LPARAM rightArrow = MAKELPARAM(c.right - 16, 10);
  const LPARAM leftArrow = MAKELPARAM(c.right - 32, 10);
  const LPARAM outside = MAKELPARAM(c.right - 2, 2);

  Send(WM_LBUTTONDOWN, MK_LBUTTON, rightArrow);
  EXPECT_EQ(strip.GetPressedArrow(), 2);
  Send(WM_LBUTTONUP, 0, rightArrow);
  EXPECT_EQ(strip.GetPressedArrow(), 0);
  EXPECT_EQ(strip.GetFirstVisible(), 1);

  Send(WM_LBUTTONDOWN, MK_LBUTTON, leftArrow);
  EXPECT_EQ(strip.GetPressedArrow(), 1);
  Send(WM_LBUTTONUP, 0, outside);
  EXPECT_EQ(strip.GetFirstVisible(), 1) << "released outside the arrow";
  EXPECT_EQ(::GetCapture(), nullptr);

  Send(WM_LBUTTONDOWN, MK_LBUTTON, leftArrow);
  Send(WM_LBUTTONUP, 0, leftArrow);
  EXPECT_EQ(strip.GetFirstVisible(), 0);
  EXPECT_TRUE(dialog.commands.empty()) << "scrolling selects nothing";
}

TEST_F(TabStrip, SelectingATabOffToTheRightScrollsAndNotifiesOnce) {
  Add({"First", "Second", "Third", "Fourth", "Fifth", "Sixth"});
  Width(strip.GetTabWidth(0) + strip.GetTabWidth(1) + 60);
  ASSERT_EQ(strip.Select(5), 5);
  EXPECT_EQ(strip.GetCurSel(), 5);
  EXPECT_EQ(strip.GetPrevSel(), -1);
  RECT r;
  strip.GetTabRect(5, &r);
  EXPECT_FALSE(::IsRectEmpty(&r)) << "the tab is drawn";
  EXPECT_GT(strip.GetFirstVisible(), 0);
  ASSERT_EQ(dialog.commands.size(), 1u);
  EXPECT_EQ(dialog.commands[0].wParam, MAKEWPARAM(IDC_TEST_STRIP, kTabListSelChange));
  EXPECT_EQ(dialog.commands[0].lParam, reinterpret_cast<LPARAM>(strip.m_hWnd));

  EXPECT_EQ(strip.Select(5), -1) << "already selected";
  EXPECT_EQ(strip.Select(6), -1);
  EXPECT_EQ(strip.Select(-1), -1);
  EXPECT_EQ(dialog.commands.size(), 1u);

  ASSERT_EQ(strip.Select(0), 0);
  EXPECT_EQ(strip.GetFirstVisible(), 0);
  EXPECT_EQ(strip.GetPrevSel(), 5);
  EXPECT_EQ(dialog.commands.size(), 2u);
}

TEST_F(TabStrip, SelectingATabThatCanNeverFitEnds) {
  Add({"A", "A tab whose name is far wider than the whole strip could ever be", "C"});
  Width(80);
  ASSERT_EQ(strip.Select(1), 1);
  EXPECT_EQ(strip.GetCurSel(), 1);
  EXPECT_EQ(strip.GetFirstVisible(), 1) << "scrolled as far as it goes";
  EXPECT_EQ(dialog.commands.size(), 1u);
  ASSERT_EQ(strip.Select(2), 2);
  ASSERT_EQ(strip.Select(0), 0);
  EXPECT_EQ(strip.GetFirstVisible(), 0);
}

TEST_F(TabStrip, KeysMoveTheSelectionAndScroll) {
  Add({"First", "Second", "Third", "Fourth", "Fifth", "Sixth"});
  Send(WM_KEYDOWN, VK_LEFT, 0);
  Send(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(strip.GetCurSel(), -1) << "no selection, nothing to move";
  EXPECT_TRUE(dialog.commands.empty());
  strip.Select(4);
  Send(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(strip.GetCurSel(), 5);
  Send(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(strip.GetCurSel(), 5) << "the last tab stays";
  Send(WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(strip.GetCurSel(), 4);
  EXPECT_EQ(dialog.commands.size(), 3u);

  Width(strip.GetTabWidth(0) + strip.GetTabWidth(1) + 60);
  const int first = strip.GetFirstVisible();
  Send(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(strip.GetFirstVisible(), first > 0 ? first - 1 : 0);
  const int now = strip.GetFirstVisible();
  Send(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(strip.GetFirstVisible(), now + 1);
}

TEST_F(TabStrip, AClickSelectsTheTabUnderIt) {
  Add({"Layout", "Custom", "About"});
  RECT r;
  strip.GetTabRect(1, &r);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 3, 5));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 3, 5));
  EXPECT_EQ(strip.GetCurSel(), 1);
  ASSERT_EQ(dialog.commands.size(), 1u);
  // The gap between two tabs belongs to neither.
  POINT gap = {r.right, 5};
  EXPECT_EQ(strip.HitTest(gap), -1);
  POINT past = {Client().right - 1, 5};
  EXPECT_EQ(strip.HitTest(past), -1);
}

TEST_F(TabStrip, FindsNamesExactly) {
  Add({"Layout", "Custom", "Custom"});
  EXPECT_EQ(strip.FindTab("Custom"), 1);
  EXPECT_EQ(strip.FindTab("custom"), -1);
  EXPECT_EQ(strip.FindTab("Layout "), -1);
  EXPECT_EQ(strip.FindTab(nullptr), -1);
  EXPECT_EQ(strip.InsertTab(0, "Zero"), 0);
  EXPECT_EQ(strip.InsertTab(99, "End"), 4);
  EXPECT_STREQ(strip.GetTabName(0), "Zero");
  EXPECT_STREQ(strip.GetTabName(4), "End");
  EXPECT_EQ(strip.FindTab("Layout"), 1);
}

// The strip's font is the controls' font: 8-point "MS Sans Serif" of normal
// weight at the screen's resolution, made for its owner (no stock object).
TEST_F(TabStrip, DrawsInTheControlsEightPointFont) {
  bool stock = true;
  HFONT made = pages::CreateControlFont(nullptr, &stock);
  ASSERT_NE(nullptr, made);
  EXPECT_FALSE(stock);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  for (HFONT font : {made, strip.GetFont()}) {
    LOGFONTA lf = {};
    ASSERT_EQ(static_cast<int>(sizeof lf), GetObjectA(font, sizeof lf, &lf));
    EXPECT_STREQ("MS Sans Serif", lf.lfFaceName);
    EXPECT_EQ(-MulDiv(8, dpi, 72), lf.lfHeight);
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    EXPECT_EQ(VARIABLE_PITCH | FF_SWISS, lf.lfPitchAndFamily);
  }
  EXPECT_NE(made, strip.GetFont()) << "each caller gets a font of its own";
  DeleteObject(made);
}

TEST_F(TabStrip, AnswersTheFrameworkMessages) {
  EXPECT_EQ(Send(kWmHelpHitTest), 0x50000 + IDC_TEST_STRIP);
  EXPECT_EQ(Send(WM_GETDLGCODE), DLGC_WANTARROWS);
  EXPECT_EQ(Send(WM_ERASEBKGND, 0, 0), 1);
  HFONT own = strip.GetFont();
  EXPECT_EQ(Send(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), 1), 0);
  EXPECT_EQ(strip.GetFont(), own) << "the strip keeps its own font";
  Send(WM_SETFOCUS);
  EXPECT_TRUE(strip.HasFocus());
  Send(WM_KILLFOCUS);
  EXPECT_FALSE(strip.HasFocus());
  Send(WM_SYSCOLORCHANGE);
  EXPECT_NE(strip.m_hArrows, nullptr) << "the arrows are loaded again";
}

TEST_F(TabStrip, DrawsTheSelectedTabOpenTowardsThePage) {
  Add({"Layout", "Custom", "About"});
  strip.Select(1);
  const RECT c = Client();
  RECT sel, other;
  strip.GetTabRect(1, &sel);
  strip.GetTabRect(0, &other);
  const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME);
  const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const int B = c.bottom;
  // Selected: frame from its top-left corner; no base line under it.
  EXPECT_EQ(Pixel(sel.left, 0), frame);
  EXPECT_EQ(Pixel(sel.left + 4, 0), frame);
  EXPECT_EQ(Pixel(sel.left + 1, 4), highlight);
  EXPECT_NE(Pixel(sel.left + 6, B - 3), frame);
  // Unselected: two pixels lower, with the three base lines under it.
  EXPECT_EQ(Pixel(other.left, 2), frame);
  EXPECT_NE(Pixel(other.left + 4, 0), frame);
  EXPECT_EQ(Pixel(other.left + 4, 2), frame);
  EXPECT_EQ(Pixel(other.left + 6, B - 3), frame);
  EXPECT_EQ(Pixel(other.left + 6, B - 2), highlight);
  EXPECT_EQ(Pixel(other.left + 6, B - 1), highlight);
  // The base lines run on to the strip's right edge.
  EXPECT_EQ(Pixel(c.right - 5, B - 3), frame);
}

TEST(TabStripClass, IsRegisteredOnceAndCounted) {
  const int before = CTabList::ClassUseCount();
  {
    CTabList one;
    EXPECT_EQ(CTabList::ClassUseCount(), before + 1);
    CTabList two;
    EXPECT_EQ(CTabList::ClassUseCount(), before + 2);
  }
  EXPECT_EQ(CTabList::ClassUseCount(), before);
  WNDCLASSA cls;
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), TABLIST_CLASS_NAME, &cls));
  HWND w = CreateWindowExA(0, TABLIST_CLASS_NAME, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetClassLongA(w, GCL_STYLE)), static_cast<DWORD>(CS_GLOBALCLASS | CS_VREDRAW));
  DestroyWindow(w);
}

}  // namespace
