// The engine's page host with engine pages: controls built from templates on
// the host and destroyed again, the calling order, validation on leaving a
// page, notifications, the page frame, F1 and the contract's layout.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "afx/catchall.h"
#include "afx/cmdtarget.h"
#include "devframe/devicepage.h"
#include "gtest/gtest.h"
#include "pages/tabpage.h"
#include "pages_fixture.h"
#include "pages_test_res.h"

namespace {

using pagetest::ChildRect;
using pagetest::Item;
using pagetest::Journal;
using pagetest::JournalPage;
using pagetest::Notice;
using pagetest::Pump;
using pagetest::TestHost;
using pagetest::TextOf;

std::vector<std::string>* g_locks = nullptr;

BOOL RecordLock(HWND window) {
  if (g_locks) g_locks->push_back(window ? "lock" : "unlock");
  return TRUE;
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    pagetest::RegisterCustomClass();
    g_locks = &locks;
    pages::SetLockUpdateHook(RecordLock);
  }
  void TearDown() override {
    if (host) pagetest::ScreenshotIfFailed(host->m_hWnd, "host");
    pages::SetLockUpdateHook(nullptr);
    g_locks = nullptr;
    host.reset();
  }

  // A host with pages A, B and C ("Layout", "Scan", "Custom"), opened and
  // with page `first` selected.
  void Open(bool pagesLock, UINT templateId = IDD_TEST_HOST, int first = 0) {
    host.reset(new TestHost(&journal, templateId));
    host->m_bPagesLockUpdate = pagesLock ? 1 : 0;
    host->m_bBoxedPageArea = templateId == IDD_TEST_HOST_BOXED ? 1 : 0;
    host->m_bOwnsPages = 1;
    ASSERT_TRUE(host->Open());
    a = new JournalPage("A", IDD_PAGE_A, host.get(), &journal);
    b = new JournalPage("B", IDD_PAGE_B, host.get(), &journal);
    c = new JournalPage("C", IDD_PAGE_C, host.get(), &journal);
    host->AddPage("Layout", a);
    host->AddPage("Scan", b);
    host->AddPage("Custom", c);
    journal.Clear();
    if (first >= 0) host->SelectPage(first);
    Pump();
  }

  // The user chooses tab i.
  void Choose(int i) {
    host->GetTabList().Select(i);
    Pump();
  }

  HWND Area() { return Item(*host, IDC_TEST_AREA); }
  RECT AreaRect() { return ChildRect(Area()); }
  // A template rectangle in the host's pixels, at the page area.
  RECT Expected(int x, int y, int cx, int cy) {
    RECT r = {x, y, cx, cy};
    MapDialogRect(host->m_hWnd, &r);
    const RECT area = AreaRect();
    RECT out = {area.left + r.left, area.top + r.top, area.left + r.left + r.right, area.top + r.top + r.bottom};
    return out;
  }
  static bool Same(const RECT& x, const RECT& y) {
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
  }

  Journal journal;
  std::vector<std::string> locks;
  std::unique_ptr<TestHost> host;
  JournalPage* a = nullptr;
  JournalPage* b = nullptr;
  JournalPage* c = nullptr;
};

std::vector<std::string> Lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST_F(Host, TheFirstPageIsBuiltInTheCallingOrder) {
  Open(false);
  EXPECT_EQ(journal.lines, Lines({"A placeholder 4644", "A create", "A before", "A prepare 301", "host prepare 301",
                                  "A prepare 302", "host prepare 302", "A prepare 303", "host prepare 303",
                                  "A prepare 304", "host prepare 304", "A init", "A created 1"}))
      << "the first page gets no data exchange";
  EXPECT_EQ(host->GetCurrentPage(), a);
  EXPECT_EQ(host->GetTabList().GetCurSel(), 0);
  EXPECT_TRUE(a->HasControls());
  EXPECT_EQ(a->m_nControls, 4);
  EXPECT_EQ(a->GetControls().size(), 4u);
}

TEST_F(Host, SwitchingExchangesDestroysAndBuildsInTheCallingOrder) {
  Open(false);
  const std::vector<HWND> old = a->GetControls();
  journal.Clear();
  Choose(1);
  EXPECT_EQ(journal.Of("A "), Lines({"A update 1", "A exchange 1", "A destroy", "A destroying", "A after"}));
  std::vector<std::string> bLines = journal.Of("B ");
  ASSERT_GE(bLines.size(), 6u);
  EXPECT_EQ(bLines[0], "B placeholder 4644");
  EXPECT_EQ(bLines[1], "B create");
  EXPECT_EQ(bLines[2], "B before");
  EXPECT_EQ(bLines[bLines.size() - 4], "B init");
  EXPECT_EQ(bLines[bLines.size() - 3], "B created 1");
  EXPECT_EQ(bLines[bLines.size() - 2], "B update 0");
  EXPECT_EQ(bLines.back(), "B exchange 0");
  // All of A's lines come before B's.
  const auto firstB = std::find(journal.lines.begin(), journal.lines.end(), "B placeholder 4644");
  EXPECT_EQ(std::find(firstB, journal.lines.end(), "A after"), journal.lines.end());

  EXPECT_EQ(host->GetCurrentPage(), b);
  EXPECT_FALSE(a->HasControls());
  EXPECT_EQ(a->m_nControls, 4) << "the count stays";
  for (HWND h : old) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Item(*host, IDC_A_EDIT), nullptr);
  EXPECT_NE(Item(*host, IDC_B_SCROLL), nullptr);
  // Without the pages-lock flag the host locks around both halves.
  EXPECT_EQ(locks, Lines({"lock", "unlock", "lock", "unlock"}));
}

TEST_F(Host, ChoosingTheCurrentTabDoesNothing) {
  Open(false);
  journal.Clear();
  EXPECT_EQ(host->GetTabList().Select(0), -1);
  host->SwitchPage();
  Pump();
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_TRUE(a->HasControls());
}

TEST_F(Host, ControlsLandAtThePageAreaWithTheirTextsAndTheHostsFont) {
  Open(false);
  // The page area moved right under the strip, as wide as the strip.
  const RECT strip = ChildRect(Item(*host, IDC_TEST_TABS));
  const RECT area = AreaRect();
  EXPECT_EQ(area.top, strip.bottom);
  EXPECT_EQ(area.left, strip.left);
  EXPECT_EQ(area.right, strip.right);

  EXPECT_TRUE(Same(ChildRect(Item(*host, IDC_A_EDIT)), Expected(10, 10, 60, 12)));
  EXPECT_TRUE(Same(ChildRect(Item(*host, IDC_A_CHECK)), Expected(10, 28, 60, 10)));
  EXPECT_TRUE(Same(ChildRect(Item(*host, IDC_A_LABEL)), Expected(80, 12, 50, 10)));
  EXPECT_EQ(TextOf(Item(*host, IDC_A_CHECK)), "Check A");
  EXPECT_EQ(TextOf(Item(*host, IDC_A_LABEL)), "Label A");
  EXPECT_EQ(pagetest::ClassOf(Item(*host, IDC_A_EDIT)), "Edit");
  const LRESULT hostFont = SendMessageA(host->m_hWnd, WM_GETFONT, 0, 0);
  ASSERT_NE(hostFont, 0);
  EXPECT_EQ(SendMessageA(Item(*host, IDC_A_LABEL), WM_GETFONT, 0, 0), hostFont);
  // The dialog-init data filled the combo box.
  HWND combo = Item(*host, IDC_A_COMBO);
  ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  char text[32];
  SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Three");
  // Every control is a child of the host with its id.
  EXPECT_EQ(GetParent(Item(*host, IDC_A_EDIT)), host->m_hWnd);
}

TEST_F(Host, APageOwnFontIsIgnoredAndItsClassesAreMade) {
  Open(false, IDD_TEST_HOST, 1);
  // Page B names Courier New 12 point: its controls still sit in the host's
  // dialog units and carry the host's font.
  EXPECT_TRUE(Same(ChildRect(Item(*host, IDC_B_SCROLL)), Expected(10, 10, 100, 10)));
  EXPECT_TRUE(Same(ChildRect(Item(*host, IDC_B_CUSTOM)), Expected(10, 30, 40, 14)));
  EXPECT_EQ(SendMessageA(Item(*host, IDC_B_LABEL), WM_GETFONT, 0, 0), SendMessageA(host->m_hWnd, WM_GETFONT, 0, 0));
  EXPECT_EQ(pagetest::ClassOf(Item(*host, IDC_B_SCROLL)), "ScrollBar");
  EXPECT_EQ(pagetest::ClassOf(Item(*host, IDC_B_CUSTOM)), TEST_CUSTOM_CLASS);
  EXPECT_EQ(TextOf(Item(*host, IDC_B_CUSTOM)), "Custom");
  EXPECT_EQ(pagetest::ClassOf(Item(*host, IDC_B_LIST)), "ListBox");
}

TEST_F(Host, APageThatRefusesItsValuesStays) {
  Open(false);
  pagetest::BoxLog boxes;
  a->m_bRefuseSave = true;
  HWND edit = Item(*host, IDC_A_EDIT);
  const std::vector<HWND> kept = a->GetControls();
  journal.Clear();
  Choose(1);
  EXPECT_EQ(host->GetCurrentPage(), a);
  EXPECT_EQ(host->GetTabList().GetCurSel(), 0) << "the strip shows the old tab again";
  EXPECT_EQ(a->GetControls(), kept);
  EXPECT_TRUE(IsWindow(edit));
  EXPECT_FALSE(b->HasControls());
  EXPECT_TRUE(journal.Of("B ").empty());
  EXPECT_EQ(boxes.Lines(), Lines({"\tValue refused."})) << "reported once, by the validation only";

  // An error that is not a validation failure is reported as such.
  a->m_bRefuseSave = false;
  a->m_bThrowOnSave = true;
  Choose(2);
  EXPECT_EQ(host->GetCurrentPage(), a);
  EXPECT_EQ(host->GetTabList().GetCurSel(), 0);
  ASSERT_EQ(boxes.Lines().size(), 2u);
  EXPECT_EQ(boxes.Lines()[1], "\tInternal Application Error");

  a->m_bThrowOnSave = false;
  Choose(2);
  EXPECT_EQ(host->GetCurrentPage(), c);
}

TEST_F(Host, WithThePagesLockControlsAppearOnlyOncePrepared) {
  Open(true);
  ASSERT_EQ(a->m_visibleAtPrepare.size(), 4u);
  for (bool visible : a->m_visibleAtPrepare) EXPECT_FALSE(visible);
  for (HWND h : a->GetControls()) EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
  // The page locks around its own build; the host does not lock.
  EXPECT_EQ(locks, Lines({"lock", "unlock"}));
  locks.clear();
  Choose(1);
  EXPECT_EQ(locks, Lines({"lock", "unlock"}));
  for (bool visible : b->m_visibleAtPrepare) EXPECT_FALSE(visible);
}

TEST_F(Host, WithoutThePagesLockControlsKeepTheirTemplateVisibility) {
  Open(false);
  ASSERT_EQ(a->m_visibleAtPrepare.size(), 4u);
  for (bool visible : a->m_visibleAtPrepare) EXPECT_TRUE(visible);
}

TEST_F(Host, SelectPageWhileAPageIsCurrentOnlyMovesTheStrip) {
  Open(false);
  journal.Clear();
  host->SelectPage(2);  // the strip's notification switches the page
  Pump();
  EXPECT_EQ(host->GetCurrentPage(), c);
  EXPECT_EQ(journal.Of("C ").front(), "C placeholder 4644");
  EXPECT_EQ(journal.Of("A ").front(), "A update 1");
  host->SelectPage(7);
  EXPECT_EQ(host->GetCurrentPage(), c);
}

TEST_F(Host, BackAndForthLeavesNoStaleControls) {
  Open(false);
  const size_t baseline = pagetest::Children(host->m_hWnd).size() - a->m_nControls;
  std::vector<HWND> seen;
  for (int round = 0; round < 2; ++round) {
    for (int tab : {1, 0}) {
      for (HWND h : host->GetCurrentPage()->GetControls()) seen.push_back(h);
      Choose(tab);
      CTABPage* page = host->GetCurrentPage();
      EXPECT_EQ(pagetest::Children(host->m_hWnd).size(), baseline + page->m_nControls);
    }
  }
  for (HWND h : seen) {
    bool current = false;
    for (HWND now : a->GetControls()) current = current || now == h;
    if (!current) {
      EXPECT_FALSE(IsWindow(h));
    }
  }
  EXPECT_FALSE(b->HasControls());
  EXPECT_EQ(b->m_hControls, nullptr);
}

TEST_F(Host, DestroyingAPageWithoutControlsRunsOnlyTheHooks) {
  Open(false);
  journal.Clear();
  EXPECT_EQ(b->DestroyControls(), 1);
  EXPECT_EQ(journal.lines, Lines({"B destroy", "B destroying", "B after"}));
}

TEST_F(Host, AMissingTemplateOrPlaceholderCreatesNothing) {
  Open(false);
  JournalPage missing("M", IDD_PAGE_MISSING, host.get(), &journal);
  journal.Clear();
  EXPECT_FALSE(missing.CreateControls(0, 0, nullptr));
  EXPECT_EQ(journal.lines, Lines({"M create", "M before", "M created 0"})) << "no OnInitPage";
  EXPECT_FALSE(missing.HasControls());
  JournalPage page("P", IDD_PAGE_C, host.get(), &journal);
  EXPECT_FALSE(page.CreateAtPlaceholder(0, nullptr));
  EXPECT_FALSE(page.CreateAtPlaceholder(9999, nullptr));
  EXPECT_FALSE(page.HasControls());
}

TEST_F(Host, BrokenDialogInitDataFailsAfterTheControlsAreBuilt) {
  Open(false);
  JournalPage page("X", IDD_PAGE_BADINIT, host.get(), &journal);
  journal.Clear();
  EXPECT_FALSE(page.CreateAtPlaceholder(IDC_TEST_AREA, nullptr));
  EXPECT_EQ(journal.Of("X init").size(), 0u);
  EXPECT_TRUE(page.HasControls()) << "they stay until DestroyControls";
  EXPECT_NE(Item(*host, IDC_BADINIT_LIST), nullptr);
  page.DestroyControls();
  EXPECT_EQ(Item(*host, IDC_BADINIT_LIST), nullptr);
}

TEST_F(Host, CreatingTwiceRebuildsInsteadOfLeakingTheFirstControls) {
  Open(false);
  const std::vector<HWND> first = a->GetControls();
  ASSERT_TRUE(a->CreateAtPlaceholder(IDC_TEST_AREA, nullptr));
  for (HWND h : first) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(pagetest::Children(host->m_hWnd).size(), 3u + a->m_nControls);
}

// Calls the page's UpdateData from the window procedure of a control while
// the control is destroyed, as a focus change during destruction would.
JournalPage* g_exchangingPage = nullptr;
WNDPROC g_editProc = nullptr;
BOOL g_resultDuringDestroy = TRUE;
LRESULT CALLBACK ExchangeOnDestroy(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY && g_exchangingPage) g_resultDuringDestroy = g_exchangingPage->UpdateData(TRUE);
  return CallWindowProcA(g_editProc, h, m, w, l);
}

TEST_F(Host, NoDataExchangeWhileTheControlsAreDestroyed) {
  Open(false);
  HWND edit = Item(*host, IDC_A_EDIT);
  g_exchangingPage = a;
  g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ExchangeOnDestroy)));
  journal.Clear();
  a->DestroyControls();
  g_exchangingPage = nullptr;
  EXPECT_FALSE(g_resultDuringDestroy);
  EXPECT_EQ(journal.Of("A exchange").size(), 0u);
  EXPECT_EQ(a->UpdateData(TRUE), TRUE) << "afterwards the exchange runs again";
}

TEST_F(Host, DataExchangeReadsAndWritesTheControls) {
  Open(false);
  a->m_nValue = 42;
  EXPECT_TRUE(a->UpdateData(FALSE));
  EXPECT_EQ(TextOf(Item(*host, IDC_A_EDIT)), "42");
  SetWindowTextA(Item(*host, IDC_A_EDIT), "314");
  EXPECT_TRUE(a->UpdateData(TRUE));
  EXPECT_EQ(a->m_nValue, 314);
  // Not a number: the user is told and the value stays.
  pagetest::BoxLog boxes;
  SetWindowTextA(Item(*host, IDC_A_EDIT), "3x4");
  EXPECT_FALSE(a->UpdateData(TRUE));
  EXPECT_EQ(a->m_nValue, 314);
  EXPECT_EQ(boxes.Lines(), Lines({"\tPlease enter an integer."}));
}

// --- notifications ----------------------------------------------------------------------

TEST_F(Host, APageNotificationReachesTheHostFirstThenEveryOtherPageLastFirst) {
  Open(false);
  journal.Clear();
  b->NotifyParent(4130, 3, 0x10002);
  EXPECT_EQ(journal.lines, Lines({"host notify 4130", "C notify 4130", "A notify 4130"}));
  EXPECT_EQ(host->m_notices, std::vector<Notice>({{4130, 3, 0x10002}}));
  EXPECT_TRUE(b->m_received.empty()) << "never back to the sender";
  EXPECT_EQ(b->m_bSending, 0);
  ASSERT_EQ(a->m_received.size(), 1u);
  EXPECT_EQ(a->m_received[0], (Notice{4130, 3, 0x10002}));
  EXPECT_FALSE(c->HasControls()) << "pages without controls receive it too";
}

TEST_F(Host, TheDialogsOwnNotificationReachesOnlyThePages) {
  Open(false);
  journal.Clear();
  host->SendNotify(4134, 0, 0);
  EXPECT_EQ(journal.lines, Lines({"C notify 4134", "B notify 4134", "A notify 4134"}));
  EXPECT_TRUE(host->m_notices.empty());
  EXPECT_EQ(host->m_bSending, 0);
  // Other engine code broadcasts with no flag set: host and every page.
  journal.Clear();
  host->Broadcast(4128, 0, 0);
  EXPECT_EQ(journal.lines, Lines({"host notify 4128", "C notify 4128", "B notify 4128", "A notify 4128"}));
}

TEST_F(Host, NotificationsSentByReceiversNestInsideTheBroadcast) {
  Open(false);
  b->m_nEchoOn = 4105;
  b->m_nEchoCode = 4114;
  journal.Clear();
  a->NotifyParent(4105, 0, 0);
  // B answers 4105 with 4114 inside the running broadcast; A is still the
  // sender of the outer one and does not receive the inner one.
  EXPECT_EQ(journal.lines, Lines({"host notify 4105", "C notify 4105", "B notify 4105", "host notify 4114",
                                  "C notify 4114"}));
  // Inside the dialog's own broadcast the inner one reaches only the pages.
  journal.Clear();
  host->SendNotify(4105, 0, 0);
  EXPECT_EQ(journal.lines, Lines({"C notify 4105", "B notify 4105", "C notify 4114", "A notify 4114",
                                  "A notify 4105"}));
}

// --- commands ------------------------------------------------------------------------

class CommandPage : public JournalPage {
  DECLARE_MESSAGE_MAP()
 public:
  using JournalPage::JournalPage;
  void OnCheck() { m_pJournal->Add(m_name + " command check"); }
  void OnEditChange() { m_pJournal->Add(m_name + " command edit"); }
};

BEGIN_MESSAGE_MAP(CommandPage, JournalPage)
  ON_BN_CLICKED(IDC_A_CHECK, CommandPage::OnCheck)
  ON_EN_CHANGE(IDC_A_EDIT, CommandPage::OnEditChange)
END_MESSAGE_MAP()

TEST_F(Host, CommandsReachTheCurrentPageButNotDuringItsOwnExchange) {
  host.reset(new TestHost(&journal));
  ASSERT_TRUE(host->Open());
  CommandPage* page = new CommandPage("K", IDD_PAGE_A, host.get(), &journal);
  host->m_bOwnsPages = 1;
  host->AddPage("K", page);
  host->SelectPage(0);
  journal.Clear();
  HWND check = Item(*host, IDC_A_CHECK);
  SendMessageA(host->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_A_CHECK, BN_CLICKED), reinterpret_cast<LPARAM>(check));
  EXPECT_EQ(journal.Of("K command"), Lines({"K command check"}));
  // The user's typing reaches the page; the page's own exchange does not.
  journal.Clear();
  SetWindowTextA(Item(*host, IDC_A_EDIT), "5");
  EXPECT_EQ(journal.Of("K command"), Lines({"K command edit"}));
  journal.Clear();
  page->m_nValue = 99;
  page->UpdateData(FALSE);
  EXPECT_EQ(TextOf(Item(*host, IDC_A_EDIT)), "99");
  EXPECT_TRUE(journal.Of("K command").empty());
  // A command nobody handles is not handled.
  AFX_CMDHANDLERINFO info = {};
  EXPECT_FALSE(host->OnCmdMsg(12345, 0, nullptr, &info));
  EXPECT_TRUE(host->OnCmdMsg(IDC_A_CHECK, BN_CLICKED, nullptr, &info));
  EXPECT_EQ(info.pTarget, page);
}

// --- the frame ---------------------------------------------------------------------------

COLORREF HostPixel(HWND h, int x, int y) {
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  HDC dc = GetDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

TEST_F(Host, ThePageFrameIsOpenAtTheTop) {
  Open(false, IDD_TEST_HOST, 2);
  const RECT r = AreaRect();
  const int y0 = r.top - 2, midY = (r.top + r.bottom) / 2, midX = (r.left + r.right) / 2;
  const COLORREF black = RGB(0, 0, 0);
  EXPECT_EQ(HostPixel(host->m_hWnd, r.left, midY), black);
  EXPECT_EQ(HostPixel(host->m_hWnd, midX, r.bottom), black);
  EXPECT_EQ(HostPixel(host->m_hWnd, r.right, midY), black);
  EXPECT_EQ(HostPixel(host->m_hWnd, r.left + 1, midY), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(HostPixel(host->m_hWnd, r.left + 2, midY), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(HostPixel(host->m_hWnd, r.right - 1, midY), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(HostPixel(host->m_hWnd, midX, r.bottom - 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_NE(HostPixel(host->m_hWnd, midX, y0), black) << "open towards the tab strip";
}

TEST_F(Host, ABoxedPageAreaKeepsItsPlaceAndIsClosed) {
  Open(false, IDD_TEST_HOST_BOXED, 2);
  const RECT r = AreaRect();
  RECT t = {10, 40, 200, 130};
  MapDialogRect(host->m_hWnd, &t);
  EXPECT_EQ(r.top, t.top) << "not moved under the strip";
  const RECT strip = ChildRect(Item(*host, IDC_TEST_TABS));
  EXPECT_EQ(r.left, strip.left);
  const int y0 = r.top - 2, midX = (r.left + r.right) / 2;
  EXPECT_EQ(HostPixel(host->m_hWnd, midX, y0), RGB(0, 0, 0));
  EXPECT_EQ(HostPixel(host->m_hWnd, midX, y0 + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// --- F1 --------------------------------------------------------------------------------

LRESULT HelpRequest(CWnd& host) {
  HELPINFO info = {};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  HWND focus = GetFocus();
  info.hItemHandle = focus;
  info.iCtrlId = focus ? GetDlgCtrlID(focus) : 0;
  return SendMessageA(host.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

TEST_F(Host, F1UsesThePagesMapInThePageAreaAndTheDialogsElsewhere) {
  pagetest::HelpLog help;
  Open(false);
  host->SetHelpFile("C:\\help\\engine.hlp");
  SetFocus(Item(*host, IDC_A_EDIT));
  ASSERT_EQ(GetFocus(), Item(*host, IDC_A_EDIT));
  EXPECT_EQ(HelpRequest(*host), TRUE);
  SetFocus(Item(*host, IDC_TEST_TABS));
  EXPECT_EQ(HelpRequest(*host), TRUE);
  SetFocus(Item(*host, IDC_TEST_SCAN));
  EXPECT_EQ(HelpRequest(*host), TRUE);
  EXPECT_EQ(help.Lines(), Lines({"C:\\help\\engine.hlp\t1\t51", "C:\\help\\engine.hlp\t1\t51",
                                 "C:\\help\\engine.hlp\t1\t40"}))
      << "the dialog's own context of each map";
  // The page saw each system request, but none as a help request of its own.
  EXPECT_EQ(journal.Of("A help 0").size(), 3u);
  EXPECT_TRUE(journal.Of("A help 112 0").empty());
}

TEST_F(Host, F1WithoutAMapAsksTheCurrentPage) {
  pagetest::HelpLog help;
  Open(false, IDD_TEST_HOST, 1);
  SetFocus(Item(*host, IDC_B_LIST));
  journal.Clear();
  b->m_helpAnswer = 0;
  EXPECT_FALSE(host->OnHelpKey()) << "not handled: the key gets its default processing";
  HelpRequest(*host);
  EXPECT_EQ(journal.Of("B help 112 0").size(), 2u);
  b->m_helpAnswer = 1;
  EXPECT_EQ(HelpRequest(*host), TRUE);
  EXPECT_TRUE(help.Lines().empty());
}

// --- pages and the list ----------------------------------------------------------------

TEST_F(Host, FindsPagesByTheirTabText) {
  Open(false, IDD_TEST_HOST, -1);
  EXPECT_EQ(host->FindPageByName("Custom"), c);
  EXPECT_EQ(host->FindPageByName("custom"), nullptr);
  EXPECT_EQ(host->GetPage(1), b);
  EXPECT_EQ(host->GetPage(3), nullptr);
  EXPECT_EQ(host->GetCurrentPage(), nullptr) << "nothing current before the first selection";
}

TEST_F(Host, DeletingPagesStopsAtANullPage) {
  Open(false);
  host->AddPage("Empty", nullptr);
  journal.Clear();
  EXPECT_FALSE(host->DeleteAllPages());
  EXPECT_TRUE(journal.lines.empty());
  host->m_pages.pop_back();
  EXPECT_TRUE(host->DeleteAllPages());
  EXPECT_EQ(journal.Of("").back(), "A delete");
  EXPECT_EQ(journal.Of("C delete").size(), 1u);
  EXPECT_EQ(host->GetCurrentPage(), nullptr);
  EXPECT_EQ(Item(*host, IDC_A_EDIT), nullptr) << "the current page's controls went with it";
}

TEST_F(Host, ClosingTheWindowTakesTheCurrentPagesControls) {
  Open(false);
  const std::vector<HWND> controls = a->GetControls();
  journal.Clear();
  host->DestroyWindow();
  EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "A destroy"), 1);
  EXPECT_FALSE(a->HasControls());
  for (HWND h : controls) EXPECT_FALSE(IsWindow(h));
  // The pages outlive the window; a new window starts with no page.
  EXPECT_EQ(host->GetPage(0), a);
  EXPECT_EQ(host->GetCurrentPage(), nullptr);
}

TEST_F(Host, DeletingTheHostClosesItsWindowBeforeItsPagesGo) {
  Open(false);
  const std::vector<HWND> controls = a->GetControls();
  journal.Clear();
  host.reset();
  // The current page was told while the host was whole, then every page
  // went, last first.
  ASSERT_GE(journal.lines.size(), 4u);
  EXPECT_EQ(journal.lines[0], "A destroy");
  EXPECT_EQ(journal.lines[journal.lines.size() - 3], "C delete");
  EXPECT_EQ(journal.lines.back(), "A delete");
  for (HWND h : controls) EXPECT_FALSE(IsWindow(h));
}

// --- the contract ---------------------------------------------------------------------

// The slot of a virtual member function in its class's table: the
// platform's pointers to virtual members hold 1 + the slot's byte offset.
template <class F>
long Slot(F f) {
  struct Raw {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof(F) == sizeof(Raw), "pointer to member");
  std::memcpy(&raw, &f, sizeof raw);
  return (raw.ptr & 1) ? static_cast<long>((raw.ptr - 1) / sizeof(void*)) : -1;
}

TEST(PageContract, VirtualOperationsKeepTheirSlots) {
  const long first = Slot(&CCmdTarget::GetMessageMap) + 1;
  EXPECT_EQ(Slot(&CCmdTarget::OnCmdMsg) + 1, Slot(&CCmdTarget::GetMessageMap));
  EXPECT_EQ(Slot(&CTABPage::PrepareControl), first + 0);
  EXPECT_EQ(Slot(&CTABPage::CreateAtPlaceholder), first + 1);
  EXPECT_EQ(Slot(&CTABPage::CreateControls), first + 2);
  EXPECT_EQ(Slot(&CTABPage::UpdateData), first + 3);
  EXPECT_EQ(Slot(&CTABPage::SettingsDoData), first + 4);
  EXPECT_EQ(Slot(&CTABPage::DestroyControls), first + 5);
  EXPECT_EQ(Slot(&CTABPage::ProcessExtraMsg), first + 6);
  EXPECT_EQ(Slot(&CTABPage::OnBeforeCreate), first + 7);
  EXPECT_EQ(Slot(&CTABPage::OnInitPage), first + 8);
  EXPECT_EQ(Slot(&CTABPage::OnDestroyPage), first + 9);
  EXPECT_EQ(Slot(&CTABPage::OnAfterDestroy), first + 10);
  EXPECT_EQ(Slot(&CTABPage::ProcessNotification), first + 11);
  EXPECT_EQ(Slot(&CTABPage::NotifyParent), first + 12);
  EXPECT_EQ(Slot(&CTABPage::ReceiveNotify), first + 13);
  EXPECT_EQ(Slot(&CTABPage::DoDataExchange), first + 14);
  // A device page overrides in place.
  EXPECT_EQ(Slot(&CDevicePage::PrepareControl), first + 0);
  EXPECT_EQ(Slot(&CDevicePage::ProcessExtraMsg), first + 6);
  EXPECT_EQ(Slot(&CDevicePage::NotifyParent), first + 12);

  // The dialog adds OnInitDialog, OnOK and OnCancel to the window's table.
  const long host = Slot(&CDialog::OnInitDialog) + 3;
  EXPECT_EQ(Slot(&CTabPageDialog::DrawPageFrame), host + 0);
  EXPECT_EQ(Slot(&CTabPageDialog::Broadcast), host + 1);
  EXPECT_EQ(Slot(&CTabPageDialog::OnPageNotify), host + 2);
  EXPECT_EQ(Slot(&CTabPageDialog::PrepareControl), host + 3);
}

TEST(PageContract, FieldsSitWhereTheOtherSideReadsThem) {
  CTABPage page(1u, nullptr);
  const char* base = reinterpret_cast<const char*>(&page);
  EXPECT_EQ(reinterpret_cast<const char*>(&page.m_bSending) - base, 22);
  EXPECT_EQ(reinterpret_cast<const char*>(&page.PageKind) - base, 28);
  EXPECT_EQ(page.PageKind, kPageKindPlain);
  EXPECT_EQ(page.m_hInstance, GetModuleHandleA(nullptr));
  CTABPage other(2u, nullptr, reinterpret_cast<HINSTANCE>(0x1230000));
  EXPECT_EQ(other.m_hInstance, reinterpret_cast<HINSTANCE>(0x1230000));
  EXPECT_EQ(other.GetTemplateName(), MAKEINTRESOURCEA(2));
  TestHost host;
  const char* h = reinterpret_cast<const char*>(&host);
  EXPECT_EQ(reinterpret_cast<const char*>(&host.m_hWnd) - h, 4);
  EXPECT_EQ(reinterpret_cast<const char*>(&host.m_bPagesLockUpdate) - h, 52);
  EXPECT_EQ(host.m_bPagesLockUpdate, 0);
  EXPECT_EQ(host.m_bOwnsPages, 0);
}

}  // namespace
