#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devframe/progressdlg.h"
#include "engine/progressdlg.h"
#include "test_windows.h"

namespace {

const UINT kPosted = WM_USER + 3;

// ------------------------------------------------------------- the arithmetic

TEST(ProgressPercentRule, Table) {
  struct {
    int32_t done, total, passes, pass;
    int32_t percent;
  } cases[] = {
      {50, 200, 1, 1, 25},
      {100, 100, 3, 2, 66},           // 100 / 3 + 100 / 3 = 33 + 33
      {100, 100, 3, 3, 99},
      {50, 100, 3, 2, 16 + 33},
      {50, 100, 2, 1, 25},            // two passes, pass 1, half done
      {0, 100, 4, 1, 0},
      {50, 100, 1, 0, 50 - 100},      // a report before the first NextPass
      {50, 100, 3, 0, 16 - 33},       // truncation toward zero
      {50, 200, 0, 1, 25},            // a pass count below 1 counts as 1
      {50, 200, -3, 1, 25},
      {30000000, 40000000, 1, 1, 75},  // done x 100 passes 32 bits
      {2000000000, 2000000000, 1, 1, 100},
      {25000000, 100000000, 4, 3, 6 + 50},
      {2000000000, 1000000000, 3, 2, 66 + 33},  // total x passes passes 32 bits too
      {-50, 200, 1, 1, -25},
  };
  for (const auto& c : cases) {
    int32_t percent = 12345;
    ASSERT_TRUE(ProgressPercent(c.done, c.total, c.passes, c.pass, &percent))
        << c.done << " of " << c.total << ", pass " << c.pass << " of " << c.passes;
    EXPECT_EQ(c.percent, percent) << c.done << " of " << c.total << ", pass " << c.pass << " of " << c.passes;
  }
  int32_t untouched = 7;
  EXPECT_FALSE(ProgressPercent(5, 0, 1, 1, &untouched));  // a total of 0 shows nothing
  EXPECT_EQ(7, untouched);
}

// ------------------------------------------------------ the engine's dialog

class EngineDialog : public ::testing::Test {
 protected:
  void SetUp() override { BindYieldFlag(nullptr); }
  void TearDown() override {
    BindYieldFlag(nullptr);
    DispatchPending();
    EXPECT_EQ(0, afx::UnregisterWindowClasses());
  }
};

std::string ClassOf(HWND h) {
  char name[64] = {};
  GetClassNameA(h, name, sizeof name);
  return name;
}

TEST_F(EngineDialog, IsCreatedHiddenAndInitialised) {
  CEngineProgressDlg dlg(nullptr, 1);
  ASSERT_NE(nullptr, dlg.m_hWnd);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ("Progress", dlg.GetWindowText());
  EXPECT_EQ(0, dlg.m_bAbort);
  EXPECT_EQ(100u, dlg.m_dwTotal);
  EXPECT_EQ(0, dlg.m_dwPos);
  EXPECT_EQ(1, dlg.m_dwPassCount);
  EXPECT_EQ(0, dlg.m_dwPass);
  ASSERT_NE(nullptr, dlg.m_pBar);
  HWND bar = GetDlgItem(dlg.m_hWnd, IDC_ENGINE_PROGRESS_BAR);
  EXPECT_EQ(bar, dlg.m_pBar->m_hWnd);
  EXPECT_EQ(PROGRESS_CLASS, ClassOf(bar));
  EXPECT_EQ(100u, dlg.m_pBar->GetTotal());
  EXPECT_EQ(GetDlgItem(dlg.m_hWnd, IDCANCEL), dlg.m_btnCancel.m_hWnd);
  EXPECT_TRUE(dlg.m_btnCancel.IsWindowEnabled());
  // The record a device reads: the abort word at byte 40 of the object the
  // pointer addresses, whichever way the pointer is taken.
  ProgressObjectRecord* record = &dlg;
  EXPECT_EQ(record, dlg.GetProgressObject());
  EXPECT_EQ(reinterpret_cast<char*>(record) + 40, reinterpret_cast<char*>(&dlg.m_bAbort));
  EXPECT_EQ(static_cast<uint32_t>(PROGRESS_SIGNATURE), record->dwSignature);
  EXPECT_EQ(&dlg, CProgressDlgBase::FromProgressObject(record));
  dlg.m_bAbort = 1;
  EXPECT_EQ(1, *reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(record) + 40));
}

TEST_F(EngineDialog, IsOwnedByTheGivenParentElseTheActiveWindowAndCentred) {
  Recorder owner(true, 600, 400);
  CWnd ownerObject;
  ASSERT_TRUE(ownerObject.Attach(owner.hwnd));
  {
    CEngineProgressDlg dlg(&ownerObject, 1);
    EXPECT_EQ(owner.hwnd, GetWindow(dlg.m_hWnd, GW_OWNER));
    RECT o, d;
    GetWindowRect(owner.hwnd, &o);
    GetWindowRect(dlg.m_hWnd, &d);
    EXPECT_NEAR((o.left + o.right) / 2, (d.left + d.right) / 2, 1);
    EXPECT_NEAR((o.top + o.bottom) / 2, (d.top + d.bottom) / 2, 1);
  }
  ownerObject.Detach();
  HWND active = GetActiveWindow();
  CEngineProgressDlg dlg(nullptr, 1);
  EXPECT_EQ(active, GetWindow(dlg.m_hWnd, GW_OWNER));
}

TEST_F(EngineDialog, TheFirstReportShowsItAndCancelSetsTheAbortWordWithoutClosing) {
  CEngineProgressDlg dlg(nullptr, 1);
  dlg.NextPass();
  EXPECT_EQ(0, CHECKPROGRESSSTATUS(50, 200, &dlg));
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(25, dlg.m_dwPos);
  EXPECT_EQ(25u, dlg.m_pBar->GetPos());
  // A click while the operation runs waits in the queue until the next
  // report pumps it.
  HWND cancel = dlg.m_btnCancel.m_hWnd;
  PostMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  EXPECT_EQ(0, CHECKABORT(&dlg));
  CHECKPROGRESSSTATUS(100, 200, &dlg);
  EXPECT_EQ(1, dlg.m_bAbort);
  EXPECT_EQ(1, CHECKABORT(&dlg));
  EXPECT_TRUE(IsWindow(dlg.m_hWnd));
  EXPECT_TRUE(dlg.IsWindowVisible());
  // A real second press leaves it at 1.
  SendMessageA(cancel, BM_CLICK, 0, 0);
  EXPECT_EQ(1, dlg.m_bAbort);
  EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(EngineDialog, PressingTheButtonSetsTheAbortWord) {
  CEngineProgressDlg dlg(nullptr, 1);
  dlg.SetPercent(0);
  SendMessageA(dlg.m_btnCancel.m_hWnd, BM_CLICK, 0, 0);
  EXPECT_EQ(1, dlg.m_bAbort);
}

TEST_F(EngineDialog, ADisabledCancelNeverSetsTheAbortWord) {
  CEngineProgressDlg dlg(nullptr, 0);
  EXPECT_FALSE(dlg.m_btnCancel.IsWindowEnabled());
  dlg.SetPercent(10);
  SendMessageA(dlg.m_btnCancel.m_hWnd, BM_CLICK, 0, 0);
  // Escape or the close box still send IDCANCEL to the dialog.
  SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(dlg.m_btnCancel.m_hWnd));
  SendMessageA(dlg.m_hWnd, WM_CLOSE, 0, 0);
  DispatchPending();
  EXPECT_EQ(0, dlg.m_bAbort);
  EXPECT_TRUE(IsWindow(dlg.m_hWnd));
  dlg.EnableCancel(TRUE);
  SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(dlg.m_btnCancel.m_hWnd));
  EXPECT_EQ(1, dlg.m_bAbort);
}

TEST_F(EngineDialog, PassesDivideTheBar) {
  CEngineProgressDlg dlg(nullptr, 1);
  for (int32_t n : {0, -4, 1}) {
    dlg.SetPassCount(n);
    EXPECT_EQ(1, dlg.m_dwPassCount) << n;
  }
  dlg.SetPassCount(3);
  EXPECT_EQ(3, dlg.m_dwPassCount);
  EXPECT_EQ(0, dlg.m_dwPass);
  // Before the first NextPass a report comes out a pass too low; the bar
  // shows a negative figure as 0.
  CHECKPROGRESSSTATUS(100, 100, &dlg);
  EXPECT_EQ(33 - 33, dlg.m_dwPos);
  CHECKPROGRESSSTATUS(50, 100, &dlg);
  EXPECT_EQ(16 - 33, dlg.m_dwPos);
  EXPECT_EQ(0u, dlg.m_pBar->GetPos());
  const int32_t ends[] = {33, 66, 99};
  for (int pass = 1; pass <= 3; ++pass) {
    dlg.NextPass();
    EXPECT_EQ(pass, dlg.m_dwPass);
    EXPECT_EQ(3, dlg.m_dwPassCount);
    CHECKPROGRESSSTATUS(100, 100, &dlg);
    EXPECT_EQ(ends[pass - 1], dlg.m_dwPos);
    EXPECT_EQ(static_cast<uint32_t>(ends[pass - 1]), dlg.m_pBar->GetPos());
  }
}

TEST_F(EngineDialog, PumpingDispatchesPendingMessagesAndTimers) {
  Recorder window;
  PostMessageA(window.hwnd, kPosted, 1, 0);
  CEngineProgressDlg dlg(nullptr, 1);  // the constructor pumps already
  ASSERT_EQ(1u, window.Of(kPosted).size());
  PostMessageA(window.hwnd, kPosted, 2, 0);
  dlg.SetPercent(10);
  ASSERT_EQ(2u, window.Of(kPosted).size());
  EXPECT_EQ(2u, window.Of(kPosted)[1].wParam);
  SetTimer(window.hwnd, 9, 1, nullptr);
  Sleep(30);
  dlg.SetPercent(20);
  KillTimer(window.hwnd, 9);
  ASSERT_FALSE(window.Of(WM_TIMER).empty());
  EXPECT_EQ(9u, window.Of(WM_TIMER)[0].wParam);
}

// A device reports after every piece it moves: a report of the position the
// bar already shows neither draws nor pumps; the next percentage does both.
TEST_F(EngineDialog, TheSamePositionAgainDoesNothing) {
  Recorder window;
  CEngineProgressDlg dlg(nullptr, 1);
  dlg.SetPercent(10);
  PostMessageA(window.hwnd, kPosted, 1, 0);
  dlg.SetPercent(10);
  EXPECT_TRUE(window.Of(kPosted).empty());
  dlg.SetPercent(11);
  EXPECT_EQ(1u, window.Of(kPosted).size());
  // A dialog hidden meanwhile is shown again by the same position.
  dlg.ShowWindow(SW_HIDE);
  dlg.SetPercent(11);
  EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
}

TEST_F(EngineDialog, WithPumpingOffMessagesWaitButTheFirstReportStillShows) {
  int16_t yield = 0;
  BindYieldFlag(&yield);
  EXPECT_EQ(0, GetYieldFlag());
  Recorder window;
  PostMessageA(window.hwnd, kPosted, 1, 0);
  CEngineProgressDlg dlg(nullptr, 1);
  dlg.SetPercent(30);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(30, dlg.m_dwPos);
  PostMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(dlg.m_btnCancel.m_hWnd));
  dlg.SetPercent(40);
  EXPECT_TRUE(window.Of(kPosted).empty());
  EXPECT_EQ(0, dlg.m_bAbort);  // Cancel waits for the caller's own loop
  yield = 1;
  dlg.SetPercent(50);
  EXPECT_EQ(1u, window.Of(kPosted).size());
  EXPECT_EQ(1, dlg.m_bAbort);
  // The device modules' dialog does not look at the engine's flag.
  yield = 0;
  CProgressDlg device(nullptr, TRUE);
  PostMessageA(window.hwnd, kPosted, 2, 0);
  device.SetPercent(5);
  EXPECT_EQ(2u, window.Of(kPosted).size());
}

TEST_F(EngineDialog, AQuitMessageMetWhilePumpingIsPostedAgain) {
  Recorder window;
  CEngineProgressDlg dlg(nullptr, 1);
  PostMessageA(window.hwnd, kPosted, 1, 0);
  PostQuitMessage(7);
  dlg.SetPercent(5);
  EXPECT_EQ(1u, window.Of(kPosted).size());
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(7u, msg.wParam);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The same for the pumping of the constructor.
  PostQuitMessage(3);
  CEngineProgressDlg second(nullptr, 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(3u, msg.wParam);
}

TEST_F(EngineDialog, ReportsOnBadObjectsOrTotalsChangeNothing) {
  EXPECT_EQ(0, CHECKPROGRESSSTATUS(1, 2, nullptr));
  EXPECT_EQ(0, CHECKABORT(nullptr));
  EXPECT_EQ(0, ProgressAbortWord(nullptr));
  // Unreadable memory, and a record whose last bytes are unreadable.
  auto* pages = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(nullptr, pages);
  DWORD old;
  ASSERT_TRUE(VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old));
  for (char* p : {pages + 4096, pages + 4096 - 50}) {
    auto* bad = reinterpret_cast<ProgressObjectRecord*>(p);
    EXPECT_EQ(0, CHECKPROGRESSSTATUS(50, 100, bad));
    EXPECT_EQ(0, CHECKABORT(bad));
    EXPECT_EQ(0, ProgressAbortWord(bad));
  }
  VirtualFree(pages, 0, MEM_RELEASE);
  CEngineProgressDlg dlg(nullptr, 1);
  dlg.NextPass();
  // Readable memory that is no dialog's record: zeroes, or a copy of one.
  ProgressObjectRecord zero = {};
  zero.m_bAbort = 1;
  EXPECT_EQ(0, CHECKPROGRESSSTATUS(50, 100, &zero));
  EXPECT_EQ(0, CHECKABORT(&zero));
  ProgressObjectRecord copy;
  std::memcpy(&copy, dlg.GetProgressObject(), sizeof copy);
  EXPECT_EQ(nullptr, CProgressDlgBase::FromProgressObject(&copy));
  CHECKPROGRESSSTATUS(50, 100, &copy);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(0, dlg.m_dwPos);
  // A total of 0 leaves the dialog as it was.
  EXPECT_EQ(0, CHECKPROGRESSSTATUS(5, 0, &dlg));
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(0, dlg.m_dwPos);
  // A pass count scribbled to 0 counts as one pass.
  dlg.m_dwPassCount = 0;
  CHECKPROGRESSSTATUS(50, 100, &dlg);
  EXPECT_EQ(50, dlg.m_dwPos);
  // Large byte counts neither wrap nor divide by zero.
  dlg.SetPassCount(1);
  CHECKPROGRESSSTATUS(30000000, 40000000, &dlg);
  EXPECT_EQ(75, dlg.m_dwPos);
  CHECKPROGRESSSTATUS(2000000000, 2000000000, &dlg);
  EXPECT_EQ(100, dlg.m_dwPos);
}

TEST_F(EngineDialog, ADeletedDialogsRecordIsNoLongerTakenForOne) {
  auto* dlg = new CEngineProgressDlg(nullptr, 1);
  ProgressObjectRecord* record = dlg->GetProgressObject();
  ASSERT_EQ(dlg, CProgressDlgBase::FromProgressObject(record));
  dlg->~CEngineProgressDlg();  // keep the memory to look at what is left
  EXPECT_EQ(nullptr, CProgressDlgBase::FromProgressObject(record));
  EXPECT_EQ(0, CHECKPROGRESSSTATUS(10, 100, record));
  ::operator delete(dlg);
}

TEST_F(EngineDialog, WithoutABarReportsOnlyShowTheDialog) {
  CEngineProgressDlg dlg(nullptr, 1);
  delete dlg.m_pBar;
  dlg.m_pBar = nullptr;
  EXPECT_EQ(0, dlg.SetRange(50));
  EXPECT_EQ(100u, dlg.m_dwTotal);
  dlg.NextPass();
  CHECKPROGRESSSTATUS(30, 100, &dlg);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(0, dlg.m_dwPos);
}

TEST_F(EngineDialog, RangeTitleHideAndRaise) {
  CEngineProgressDlg dlg(nullptr, 1);
  EXPECT_EQ(400, dlg.SetRange(400));
  EXPECT_EQ(400u, dlg.m_dwTotal);
  EXPECT_EQ(400u, dlg.m_pBar->GetTotal());
  dlg.SetPercent(100);
  EXPECT_EQ("25%", ProgressBar::PercentText(dlg.m_pBar->GetPos(), dlg.m_pBar->GetTotal()));
  dlg.SetWindowText("Scan...");
  EXPECT_EQ("Scan...", dlg.GetWindowText());
  dlg.ShowWindow(SW_HIDE);
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.SetPercent(1);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_TRUE(dlg.BringWindowToTop());
}

TEST_F(EngineDialog, DeletingTheDialogRemovesItsWindows) {
  HWND window, bar;
  {
    CEngineProgressDlg dlg(nullptr, 1);
    window = dlg.m_hWnd;
    bar = dlg.m_pBar->m_hWnd;
    dlg.SetPercent(3);
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(bar));
}

// ------------------------------------------------ the device modules' dialog

TEST_F(EngineDialog, DeviceDialogHasItsTemplateAndHelpMap) {
  CProgressDlg dlg(nullptr, TRUE);
  ASSERT_NE(nullptr, dlg.m_hWnd);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ("Progress", dlg.GetWindowText());
  HWND bar = GetDlgItem(dlg.m_hWnd, IDC_DEVICE_PROGRESS_BAR);
  EXPECT_EQ(PROGRESS_CLASS, ClassOf(bar));
  EXPECT_EQ(bar, dlg.m_pBar->m_hWnd);
  EXPECT_TRUE(dlg.m_btnCancel.IsWindowEnabled());
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_DEVICE_PROGRESS), MAKEINTRESOURCEA(RT_HELPMAP));
  ASSERT_NE(nullptr, found);
  ASSERT_EQ(8u * 4, SizeofResource(nullptr, found));
  auto* map = static_cast<const uint32_t*>(LockResource(LoadResource(nullptr, found)));
  const uint32_t expected[] = {112, 28, 4100, 29, 2, 30, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], map[i]) << i;
  CProgressDlg off(nullptr, FALSE);
  EXPECT_FALSE(off.m_btnCancel.IsWindowEnabled());
}

TEST_F(EngineDialog, DeviceDialogResetClearsTheAbortWord) {
  CProgressDlg dlg(nullptr, TRUE);
  EXPECT_EQ(700, dlg.SetRange(700));
  dlg.SetPercent(350);
  EXPECT_EQ(350, dlg.m_dwPos);
  EXPECT_EQ("50%", ProgressBar::PercentText(dlg.m_pBar->GetPos(), dlg.m_pBar->GetTotal()));
  for (int press = 0; press < 2; ++press) {
    SendMessageA(dlg.m_btnCancel.m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(1, dlg.m_bAbort);
  }
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.Reset();
  EXPECT_EQ(0, dlg.m_bAbort);
  EXPECT_EQ(100u, dlg.m_dwTotal);
  EXPECT_EQ(0, dlg.m_dwPos);
  EXPECT_EQ(100u, dlg.m_pBar->GetTotal());
  EXPECT_EQ(0u, dlg.m_pBar->GetPos());
}

TEST_F(EngineDialog, ADeviceModuleExportsTheProgressEntriesAtItsOrdinals) {
  HMODULE dll = LoadLibraryA("zbdevtest.dll");
  ASSERT_NE(nullptr, dll);
  auto check = reinterpret_cast<PFNCHECKPROGRESSSTATUS>(GetProcAddress(dll, "CHECKPROGRESSSTATUS"));
  auto abort = reinterpret_cast<int16_t(WINAPI*)(ProgressObjectRecord*)>(GetProcAddress(dll, "CHECKABORT"));
  ASSERT_NE(nullptr, check);
  ASSERT_NE(nullptr, abort);
  EXPECT_EQ(reinterpret_cast<FARPROC>(check), GetProcAddress(dll, MAKEINTRESOURCEA(1)));
  EXPECT_EQ(reinterpret_cast<FARPROC>(abort), GetProcAddress(dll, MAKEINTRESOURCEA(25)));
  auto make = reinterpret_cast<ProgressObjectRecord*(WINAPI*)(BOOL)>(GetProcAddress(dll, "ZBTEST_NEWPROGRESS"));
  auto drop = reinterpret_cast<BOOL(WINAPI*)(ProgressObjectRecord*)>(GetProcAddress(dll, "ZBTEST_DELETEPROGRESS"));
  auto window = reinterpret_cast<HWND(WINAPI*)(ProgressObjectRecord*)>(GetProcAddress(dll, "ZBTEST_PROGRESSWINDOW"));
  ASSERT_TRUE(make && drop && window);
  ProgressObjectRecord* progress = make(TRUE);
  ASSERT_NE(nullptr, progress);
  HWND h = window(progress);
  ASSERT_NE(nullptr, h);
  EXPECT_FALSE(IsWindowVisible(h));
  // What a device module's scan loop does with the record it holds.
  progress->m_dwPassCount = 2;
  progress->m_dwPass = 1;
  check(50, 100, progress);
  EXPECT_EQ(25, progress->m_dwPos);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(0, abort(progress));
  SendMessageA(GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_EQ(1, abort(progress));
  EXPECT_EQ(1, ProgressAbortWord(progress));
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(0, check(1, 0, progress));
  EXPECT_EQ(0, check(1, 1, nullptr));
  EXPECT_EQ(0, abort(nullptr));
  EXPECT_TRUE(drop(progress));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(FreeLibrary(dll));
}

}  // namespace
