// The framework's device pages built into the test program, with a device
// object bound to the stand-in engine devhost.dll: the device look of their
// controls, the broadcast entry, F1, message reflection, temporary window
// objects and the logo page.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "afx/ddx.h"
#include "devframe/devicedriver.h"
#include "devframe/devicepage.h"
#include "devframe/logobutton.h"
#include "devframe/pages_res.h"
#include "devframe/sliderpage.h"
#include "devhost.h"
#include "devtest_fixture.h"
#include "gtest/gtest.h"
#include "pages_fixture.h"
#include "pages_test_res.h"

namespace {

using pagetest::Item;
using pagetest::TestHost;

// A device page on page A's template that records what reaches it.
class RecordingPage : public CDevicePage {
 public:
  RecordingPage(UINT templateId, CTabPageDialog* host) : CDevicePage(templateId, host) {}
  void ProcessNotification(WORD code, WORD, DWORD) override { received.push_back(code); }
  void DoDataExchange(CDataExchange* pDX) override {
    CDevicePage::DoDataExchange(pDX);
    lockedOut = afx::IsNotifyLockedOut(m_pHost->m_hWnd);
    exchanged = true;
  }
  std::vector<WORD> received;
  bool lockedOut = false;
  bool exchanged = false;
};

// A control object of the module that draws its control itself.
class SelfDrawn : public CWnd {
 public:
  BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    if (message != WM_DRAWITEM) return FALSE;
    ++draws;
    *result = 1;
    return TRUE;
  }
  int draws = 0;
};

class DevicePageUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    pagetest::RegisterCustomClass();
    hostLib = LoadLibraryA((devtest::ModuleDir() + "devhost.dll").c_str());
    ASSERT_NE(hostLib, nullptr);
    auto recordOf = reinterpret_cast<DEVHOSTRECORDPROC>(GetProcAddress(hostLib, "HostRecord"));
    ASSERT_NE(recordOf, nullptr);
    record = recordOf();
    *record = DevHostRecord{};
    device.reset(new CDeviceDriver((devtest::ModuleDir() + "devhost.dll").c_str()));
    ASSERT_EQ(device->m_dwError, 0u);
    device->m_pLog = &log;
    device->m_pfnLogString = devtest::RecordLogLine;
    host.reset(new TestHost);
    host->m_bPagesLockUpdate = 1;
    ASSERT_TRUE(host->Open());
    page.reset(new RecordingPage(IDD_PAGE_A, host.get()));
    page->SetDriver(device.get());
    page->SetBroadcast(device->m_pfnBroadcast);
    page->m_strPageName = "Unit";
  }
  void TearDown() override {
    if (host) pagetest::ScreenshotIfFailed(host->m_hWnd, "unit");
    page.reset();
    host.reset();
    device.reset();
    if (hostLib) FreeLibrary(hostLib);
  }

  // The page as the entry points see it.
  CPageEntryTarget& Entry() { return *page; }
  WORD Create() { return Entry().CreateControls(10, 20, host.get()); }

  HMODULE hostLib = nullptr;
  DevHostRecord* record = nullptr;
  devtest::LogRecorder log;
  std::unique_ptr<CDeviceDriver> device;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<RecordingPage> page;
};

TEST_F(DevicePageUnit, ControlsGetTheDeviceLookNotTheHosts) {
  ASSERT_EQ(Create(), 1);
  ASSERT_EQ(page->m_nControls, 4);
  EXPECT_TRUE(host->m_prepared.empty()) << "the host's PrepareControl is not called";
  EXPECT_EQ(record->ctl3dCalls, 4) << "the engine's Ctl3dSubclassCtl, once per control";
  EXPECT_EQ(record->control, page->GetControls().back());
  HWND edit = Item(*host, IDC_A_EDIT);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_NE(reinterpret_cast<LRESULT>(font), SendMessageA(host->m_hWnd, WM_GETFONT, 0, 0));
  LOGFONTA lf = {};
  GetObjectA(font, sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  EXPECT_TRUE(IsWindowVisible(edit));
  // Placed at (x, y) in the host's dialog units.
  RECT r = {10, 10, 60, 12};
  MapDialogRect(host->m_hWnd, &r);
  const RECT at = pagetest::ChildRect(edit);
  EXPECT_EQ(at.left, 10 + r.left);
  EXPECT_EQ(at.top, 20 + r.top);
  // A null parent keeps the page's host.
  EXPECT_EQ(Entry().DestroyControls(), 1);
  EXPECT_EQ(Entry().CreateControls(0, 0, nullptr), 1);
  EXPECT_EQ(page->GetHost(), host.get());
}

TEST_F(DevicePageUnit, NotificationsGoThroughTheBroadcastEntry) {
  page->NotifyParent(4130, 5, 0xABCD);
  EXPECT_EQ(record->broadcasts, 1);
  EXPECT_EQ(record->host, host.get());
  EXPECT_EQ(record->code, 4130);
  EXPECT_EQ(record->wParam, 5);
  EXPECT_EQ(record->lParam, 0xABCDu);
  EXPECT_EQ(page->m_bSending, 0);
  EXPECT_TRUE(host->m_notices.empty()) << "not the host's Broadcast directly";
  page->SetBroadcast(nullptr);
  page->NotifyParent(4130, 0, 0);
  EXPECT_EQ(record->broadcasts, 1);
  EXPECT_EQ(devtest::Count(log.lines, "----- Driver Page Warning: no broadcast entry point."), 1);
  // Through the host's broadcast a page never hears itself.
  host->AddPage("Unit", page.get());
  page->ReceiveNotify(4105, 0, 0);
  page->m_bSending = 1;
  page->ReceiveNotify(4106, 0, 0);
  page->m_bSending = 0;
  EXPECT_EQ(page->received, std::vector<WORD>({4105}));
  host->m_pages.clear();
}

TEST_F(DevicePageUnit, LogsTwoLinesWithTheStatus) {
  page->m_dwPageError = kPageNoControl;
  page->Log("Failed to access visual item.");
  EXPECT_EQ(log.lines, std::vector<std::string>({"Unit: 3", "Unit: Failed to access visual item."}));
}

TEST_F(DevicePageUnit, F1AnswersWithTheHelpMapsOwnContext) {
  pagetest::HelpLog help;
  EXPECT_EQ(page->ProcessExtraMsg(kWmHelp, VK_F1, 0), 0) << "no controls yet";
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(page->ProcessExtraMsg(kWmHelp, VK_F1, 1), -1) << "a non-zero lParam is no help request";
  EXPECT_EQ(page->ProcessExtraMsg(kWmHelp, VK_F1, 0), 1);
  ASSERT_EQ(help.Lines().size(), 1u);
  EXPECT_EQ(help.Lines()[0], CDevicePage::HelpFilePath() + "\t1\t" + std::to_string(HIDD_PAGE_A));
  EXPECT_EQ(page->m_hHelpMap, nullptr) << "held only during the request";
  // A page whose template has no map does nothing.
  RecordingPage other(IDD_PAGE_C, host.get());
  other.SetDriver(device.get());
  ASSERT_EQ(other.CreateControls(0, 100, host.get()), 1);
  EXPECT_EQ(other.ProcessExtraMsg(kWmHelp, VK_F1, 0), 0);
  EXPECT_EQ(help.Lines().size(), 1u);
}

TEST_F(DevicePageUnit, HostMessagesReachTheModulesControlObjects) {
  ASSERT_EQ(Create(), 1);
  HWND check = Item(*host, IDC_A_CHECK);
  SelfDrawn drawn;
  ASSERT_TRUE(drawn.SubclassWindow(check));
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.CtlID = IDC_A_CHECK;
  item.hwndItem = check;
  EXPECT_EQ(page->ProcessExtraMsg(WM_DRAWITEM, IDC_A_CHECK, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(drawn.draws, 1);
  EXPECT_EQ(page->ProcessExtraMsg(WM_USER + 77, 0, 0), -1) << "nobody takes it";
  EXPECT_EQ(page->m_pMessageWnd->m_hWnd, nullptr) << "attached only during the call";
  drawn.UnsubclassWindow();
  // Without the host's window nothing is passed on.
  TestHost closed;
  RecordingPage orphan(IDD_PAGE_A, &closed);
  EXPECT_EQ(orphan.ProcessExtraMsg(WM_USER + 77, 0, 0), 0);
}

TEST_F(DevicePageUnit, TemporaryWindowObjectsGoWithTheControls) {
  ASSERT_EQ(Create(), 1);
  HWND label = Item(*host, IDC_A_LABEL);
  CWnd* first = page->WndFromHandle(label);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(TmpDllDlg)));
  EXPECT_EQ(page->WndFromHandle(label), first);
  EXPECT_EQ(first->m_hWnd, label);
  EXPECT_EQ(page->m_pHandleMap->size(), 1u);
  CWnd held;
  ASSERT_TRUE(held.SubclassWindow(Item(*host, IDC_A_EDIT)));
  EXPECT_EQ(page->WndFromHandle(held.m_hWnd), &held) << "the object the module holds";
  held.UnsubclassWindow();
  EXPECT_EQ(page->WndFromHandle(nullptr), nullptr);
  Entry().DestroyControls();
  EXPECT_TRUE(page->m_pHandleMap->empty());
  EXPECT_TRUE(IsWindow(host->m_hWnd)) << "a temporary object never destroys its window";
}

TEST_F(DevicePageUnit, DataExchangeRunsWithTheHostsNotificationsLockedOut) {
  ASSERT_EQ(Create(), 1);
  EXPECT_TRUE(page->UpdateData(TRUE));
  EXPECT_TRUE(page->exchanged);
  EXPECT_TRUE(page->lockedOut);
  EXPECT_FALSE(afx::IsNotifyLockedOut(host->m_hWnd)) << "restored afterwards";
  page->exchanged = false;
  page->m_bDestroying = 1;
  EXPECT_FALSE(page->UpdateData(TRUE));
  EXPECT_FALSE(page->exchanged);
  page->m_bDestroying = 0;
}

TEST_F(DevicePageUnit, KindsOfTheFrameworksPages) {
  EXPECT_EQ(page->PageKind, kPageKindPlain);
  CDevicePageEx a(IDD_PAGE_A, host.get());
  CDevicePageEx b(MAKEINTRESOURCEA(IDD_PAGE_A), host.get());
  CDevicePageEx c(IDD_PAGE_A, host.get(), GetModuleHandleA(nullptr));
  EXPECT_EQ(a.PageKind, kPageKindJoin);
  EXPECT_EQ(b.PageKind, kPageKindJoin);
  EXPECT_EQ(c.PageKind, kPageKindJoin);
  CLogoPage logo(host.get());
  EXPECT_EQ(logo.PageKind, kPageKindJoin);
  EXPECT_EQ(logo.GetTemplateName(), MAKEINTRESOURCEA(IDD_LOGO_PAGE));
  EXPECT_EQ(page->m_dwPageError, kPageGood);
  TmpDllDlg stand;
  EXPECT_EQ(AfxCallWndProc(&stand, host->m_hWnd, WM_USER + 1, 0, 0), -1);
}

TEST_F(DevicePageUnit, TheLogoPageTakesItsButtonEachTimeItIsShown) {
  std::unique_ptr<CObject> made(CreateLogoPage(host.get(), device.get(), device->m_pfnBroadcast));
  CLogoPage* logo = dynamic_cast<CLogoPage*>(made.get());
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->GetDriver(), device.get());
  EXPECT_EQ(logo->m_pfnBroadcast, device->m_pfnBroadcast);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(logo->CreateControls(0, 0, host.get()), 1);
    HWND button = Item(*host, IDC_LOGO_BUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(logo->m_pButton->m_hWnd, button) << "round " << round;
    EXPECT_EQ(logo->m_dwPageError, kPageGood);
    EXPECT_EQ(logo->DestroyControls(), 1);
    EXPECT_EQ(logo->m_pButton->m_hWnd, nullptr) << "the button let go of its control";
  }
}

// A slider page's showing stops with a status of its own: without a host
// window (2, "No parent.") and when its slider's edit is not on the host
// (3, "Failed to access visual item."); once it has a status a showing does
// nothing more.
TEST_F(DevicePageUnit, ASliderPageThatCannotShowSaysWhyOnce) {
  struct Case {
    bool hostOpen;
    DWORD status;
    const char* line;
  } const kCases[] = {
      {false, kPageNoParent, "Slider: No parent."},
      {true, kPageNoControl, "Slider: Failed to access visual item."},
  };
  for (const Case& c : kCases) {
    TestHost closed;
    CSliderPage slider(IDD_PAGE_A, c.hostOpen ? host.get() : &closed);
    slider.SetDriver(device.get());
    slider.m_strPageName = "Slider";
    slider.AddSlider({0x7F01, 0x7F02, 0, 10, 5, 0}, &CDeviceDriver::m_nBrightness);
    log.lines.clear();
    slider.OnInitPage();
    EXPECT_EQ(slider.m_dwPageError, c.status) << c.line;
    EXPECT_EQ(log.lines, std::vector<std::string>({"Slider: " + std::to_string(c.status), c.line}));
    log.lines.clear();
    slider.OnInitPage();
    EXPECT_TRUE(log.lines.empty()) << c.line;
  }
}

TEST_F(DevicePageUnit, TheLogoPageWithoutAHostWindowSaysSo) {
  TestHost closed;
  CLogoPage logo(&closed);
  logo.SetDriver(device.get());
  logo.m_strPageName = "Logo";
  logo.OnInitPage();
  EXPECT_EQ(logo.m_dwPageError, kPageNoParent);
  EXPECT_EQ(log.lines, std::vector<std::string>({"Logo: 2", "Logo: No parent."}));
  log.lines.clear();
  logo.OnInitPage();
  EXPECT_TRUE(log.lines.empty()) << "a page with a status does nothing more";
}

}  // namespace
