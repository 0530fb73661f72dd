// Device pages of the tests' module (pagedev.dll) on an engine host: the
// module is bound through the engine's binding, its pages broadcast through
// the real engine's EXBROADCASTMSG, and the host reaches them only through
// the page entry points.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "binding/scannerds.h"
#include "devframe/devicedriver.h"
#include "devframe/devicepage.h"
#include "devframe/pages_res.h"
#include "devframe/slider.h"
#include "devtest_fixture.h"
#include "gtest/gtest.h"
#include "pagedev_res.h"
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

typedef const char*(WINAPI* JOURNALPROC)();
typedef void(WINAPI* CLEARPROC)();

// The engine's stand-in for one device page: every page operation goes to
// the device module through the binding's page entry points.
class DeviceProxy : public CTABPage {
 public:
  DeviceProxy(ScannerDS* binding, CObject* devicePage, CTabPageDialog* host)
      : CTABPage(9u, host), m_pBinding(binding), m_pDevicePage(devicePage) {
    PageKind = kPageKindProxy;
  }

  BOOL CreateAtPlaceholder(UINT id, CTabPageDialog* host) override {
    m_bNotCreated = false;
    if (host) m_pHost = host;
    HWND area = m_pHost ? GetDlgItem(m_pHost->m_hWnd, static_cast<int>(id)) : nullptr;
    if (!area) return FALSE;
    RECT r;
    GetWindowRect(area, &r);
    POINT corner = {r.left, r.top};
    ScreenToClient(m_pHost->m_hWnd, &corner);
    return m_pBinding->CreateControls(m_pDevicePage, corner.x, corner.y, host);
  }
  WORD DestroyControls() override { return m_pBinding->DestroyControls(m_pDevicePage); }
  void DoDataExchange(CDataExchange* pDX) override { m_pBinding->SettingsDoData(m_pDevicePage, pDX); }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    return m_pBinding->OnCommandMsg(m_pDevicePage, id, code, extra, info);
  }
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (m_bNotCreated) return -1;
    return m_pBinding->ProcessExtraMsg(m_pDevicePage, message, wParam, lParam);
  }
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override {
    m_pBinding->ProcessNotification(m_pDevicePage, code, wParam, lParam);
  }
  void ReceiveNotify(WORD code, WORD wParam, DWORD lParam) override {
    // The device page's sending flag, read in place.
    m_bSending = static_cast<CTABPage*>(static_cast<void*>(m_pDevicePage))->m_bSending;
    CTABPage::ReceiveNotify(code, wParam, lParam);
  }

  ScannerDS* m_pBinding;
  CObject* m_pDevicePage;
  bool m_bNotCreated = true;
};

// An engine page that shows sub-pages in its own page area: its controls
// first, then each sub-page's at the same corner.
class CompositePage : public JournalPage {
 public:
  CompositePage(CTabPageDialog* host, Journal* journal) : JournalPage("C", IDD_PAGE_C, host, journal) {
    PageKind = kPageKindComposite;
  }
  ~CompositePage() override {
    for (CTABPage* p : m_subPages) delete p;
  }
  BOOL CreateAtPlaceholder(UINT id, CTabPageDialog* host) override {
    if (!JournalPage::CreateAtPlaceholder(id, host)) return FALSE;
    for (CTABPage* p : m_subPages)
      if (!p->CreateAtPlaceholder(id, host)) return FALSE;
    return TRUE;
  }
  WORD DestroyControls() override {
    if (!JournalPage::DestroyControls()) return 0;
    for (CTABPage* p : m_subPages)
      if (!p->DestroyControls()) return 0;
    return 1;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    JournalPage::DoDataExchange(pDX);
    for (CTABPage* p : m_subPages) p->DoDataExchange(pDX);
  }
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = JournalPage::ProcessExtraMsg(message, wParam, lParam) ? -1 : 0;
    for (CTABPage* p : m_subPages)
      if (p->ProcessExtraMsg(message, wParam, lParam) == 0) result = 0;
    return result;
  }
  void ReceiveNotify(WORD code, WORD wParam, DWORD lParam) override {
    JournalPage::ReceiveNotify(code, wParam, lParam);
    for (CTABPage* p : m_subPages) p->ReceiveNotify(code, wParam, lParam);
  }
  void Adopt(CTABPage* page) {
    m_subPages.push_back(page);
    PageKind |= kPageKindHasSubPages;
  }

  std::vector<CTABPage*> m_subPages;
};

class DevicePages : public ::testing::Test {
 protected:
  void SetUp() override {
    pagetest::RegisterCustomClass();
    // The engine from the scratch folder, so that its profile is made there;
    // the module's load of "DSCORE.DLL" then finds this one.
    const std::string enginePath = scratch.Copy(devtest::BinDir() + "dscore.dll", "dscore.dll");
    ASSERT_FALSE(enginePath.empty());
    engine = LoadLibraryA(enginePath.c_str());
    ASSERT_NE(engine, nullptr) << "the engine library";
    ScannerDS::SetEngineModule(engine);
    modulePath = scratch.Copy(devtest::BinDir() + "pagedev\\pagedev.dll", "pagedev.dll");
    ASSERT_FALSE(modulePath.empty());
    binding.reset(new ScannerDS);
    ASSERT_EQ(binding->InitLibrary(modulePath.c_str()), 1);
    device = binding->GetDevice();
    ASSERT_NE(device, nullptr);
    device->m_pLog = &log;
    device->m_pfnLogString = devtest::RecordLogLine;
    HMODULE module = GetModuleHandleA(modulePath.c_str());
    journalProc = reinterpret_cast<JOURNALPROC>(GetProcAddress(module, "PagedevJournal"));
    clearProc = reinterpret_cast<CLEARPROC>(GetProcAddress(module, "PagedevClearJournal"));
    ASSERT_TRUE(journalProc && clearProc);
    ASSERT_NE(device->m_pfnBroadcast, nullptr) << "bound to the engine's EXBROADCASTMSG";
    ASSERT_EQ(reinterpret_cast<FARPROC>(device->m_pfnBroadcast), GetProcAddress(engine, "EXBROADCASTMSG"))
        << "the module bound the engine the test loaded";

    host.reset(new TestHost(&journal));
    host->m_bPagesLockUpdate = 1;  // as the main dialog has it
    ASSERT_TRUE(host->Open());
    layout = new JournalPage("A", IDD_PAGE_A, host.get(), &journal);
    custom = new CompositePage(host.get(), &journal);
    host->AddPage("Layout", layout);
    host->AddPage("Custom", custom);
    AddDevicePages();
    about = new JournalPage("B", IDD_PAGE_B, host.get(), &journal);
    host->AddPage("About", about);
    host->SelectPage(0);
    Pump();
    journal.Clear();
  }

  void TearDown() override {
    if (host) pagetest::ScreenshotIfFailed(host->m_hWnd, "device");
    // The window first (its current page's controls go), then the pages,
    // then the module; the engine last.
    if (host) host->DestroyWindow();
    // The host deletes every page it lists (the own-tab proxies among them).
    if (host) host->DeleteAllPages();
    ownTab.clear();
    host.reset();
    binding.reset();
    ScannerDS::SetEngineModule(nullptr);
    if (engine) FreeLibrary(engine);
  }

  // The device's pages: kind 2 joins the engine page of its tab's name,
  // every other kind gets a tab of its own.
  void AddDevicePages() {
    binding->CreatePages(host.get());
    const WORD n = binding->GetTabPageCount();
    names.assign(n, nullptr);
    pages.assign(n, nullptr);
    binding->GetPageNames(names.data());
    binding->GetTabPages(pages.data());
    for (WORD i = 0; i < n; ++i) {
      const WORD kind = Kind(pages[i]);
      DeviceProxy* proxy = new DeviceProxy(binding.get(), pages[i], host.get());
      if (kind == kPageKindJoin) {
        CTABPage* engine = host->FindPageByName(names[i]);
        if (engine == custom) {
          custom->Adopt(proxy);
          continue;
        }
        delete proxy;
        continue;
      }
      host->AddPage(names[i], proxy);
      ownTab.push_back(proxy);
    }
  }

  // What the engine reads of a device page, in place.
  static WORD Kind(CObject* page) { return static_cast<CTABPage*>(static_cast<void*>(page))->PageKind; }
  static WORD Sending(CObject* page) { return static_cast<CTABPage*>(static_cast<void*>(page))->m_bSending; }

  std::vector<std::string> DeviceJournal() {
    std::vector<std::string> out;
    std::istringstream in(journalProc());
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }
  std::vector<std::string> DeviceJournalOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : DeviceJournal())
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }

  int TabOf(const char* name) { return host->GetTabList().FindTab(name); }
  void Choose(const char* name) {
    ASSERT_GE(TabOf(name), 0) << name;
    host->GetTabList().Select(TabOf(name));
    Pump();
  }
  CObject* DevicePage(const char* name) {
    for (size_t i = 0; i < pages.size(); ++i)
      if (std::string(names[i]) == name) return pages[i];
    return nullptr;
  }
  CObject* ImagePage() { return DevicePage("Image"); }
  RECT Expected(int x, int y, int cx, int cy) {
    RECT r = {x, y, cx, cy};
    MapDialogRect(host->m_hWnd, &r);
    const RECT area = ChildRect(Item(*host, IDC_TEST_AREA));
    return {area.left + r.left, area.top + r.top, area.left + r.left + r.right, area.top + r.top + r.bottom};
  }
  static bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }

  devtest::ScratchFolder scratch{"pages"};
  std::string modulePath;
  HMODULE engine = nullptr;
  std::unique_ptr<ScannerDS> binding;
  CDeviceDriver* device = nullptr;
  devtest::LogRecorder log;
  JOURNALPROC journalProc = nullptr;
  CLEARPROC clearProc = nullptr;
  Journal journal;
  std::unique_ptr<TestHost> host;
  JournalPage* layout = nullptr;
  CompositePage* custom = nullptr;
  JournalPage* about = nullptr;
  std::vector<char*> names;
  std::vector<CObject*> pages;
  std::vector<DeviceProxy*> ownTab;
};

std::vector<std::string> Lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST_F(DevicePages, TheModulesPagesAreAdoptedByTheirKind) {
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_STREQ(names[0], "Image");
  EXPECT_STREQ(names[1], "Custom");
  EXPECT_STREQ(names[2], "Custom");
  EXPECT_EQ(Kind(pages[0]), kPageKindPlain);
  EXPECT_EQ(Kind(pages[1]), kPageKindJoin) << "a CDevicePageEx";
  EXPECT_EQ(Kind(pages[2]), kPageKindJoin) << "the logo page";
  for (CObject* p : pages) EXPECT_EQ(Sending(p), 0);
  const CTabList& tabs = host->GetTabList();
  ASSERT_EQ(tabs.GetCount(), 4);
  EXPECT_STREQ(tabs.GetTabName(0), "Layout");
  EXPECT_STREQ(tabs.GetTabName(1), "Custom");
  EXPECT_STREQ(tabs.GetTabName(2), "Image");
  EXPECT_STREQ(tabs.GetTabName(3), "About");
  EXPECT_EQ(custom->m_subPages.size(), 2u);
  EXPECT_EQ(custom->PageKind, kPageKindComposite | kPageKindHasSubPages);
}

TEST_F(DevicePages, ADevicePageBuildsItsControlsOnTheHost) {
  Choose("Image");
  EXPECT_EQ(DeviceJournalOf("Image init").size(), 1u);
  HWND edit = Item(*host, IDC_PAGEDEV_BRIGHTNESS);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetParent(edit), host->m_hWnd);
  EXPECT_EQ(TextOf(Item(*host, IDC_PAGEDEV_LABEL)), "Brightness");
  EXPECT_EQ(TextOf(Item(*host, IDC_PAGEDEV_NOTIFY)), "Notify");
  EXPECT_EQ(TextOf(Item(*host, IDC_PAGEDEV_FEEDER)), "Feeder");
  EXPECT_EQ(pagetest::ClassOf(Item(*host, IDC_PAGEDEV_SLIDER)), "QZ2Slider");
  EXPECT_TRUE(Same(ChildRect(edit), Expected(60, 6, 30, 12)));
  EXPECT_TRUE(Same(ChildRect(Item(*host, IDC_PAGEDEV_SLIDER)), Expected(8, 24, 150, 16)));
  EXPECT_TRUE(IsWindowVisible(edit)) << "shown once prepared";
  // The module's own dialog-init data filled its combo box.
  EXPECT_EQ(SendMessageA(Item(*host, IDC_PAGEDEV_QUALITY), CB_GETCOUNT, 0, 0), 2);
  // The device's brightness in the edit, the slider at it.
  EXPECT_EQ(TextOf(edit), std::to_string(device->m_nBrightness));
  EXPECT_EQ(SendMessageA(Item(*host, IDC_PAGEDEV_FEEDER), BM_GETCHECK, 0, 0), device->m_wADFMode ? 1 : 0);
  // The page logged through the device log; the host prepared nothing of it.
  EXPECT_EQ(devtest::Count(log.lines, "Image: Creation OK."), 1);
  for (HWND h : host->m_prepared) EXPECT_NE(GetDlgCtrlID(h), IDC_PAGEDEV_BRIGHTNESS);
}

TEST_F(DevicePages, SwitchingBackAndForthTwiceLeavesNothingBehind) {
  const size_t layoutChildren = pagetest::Children(host->m_hWnd).size();
  std::vector<HWND> earlier;
  for (int round = 0; round < 2; ++round) {
    Choose("Image");
    HWND edit = Item(*host, IDC_PAGEDEV_BRIGHTNESS);
    ASSERT_NE(edit, nullptr) << "round " << round;
    for (HWND h : earlier) EXPECT_FALSE(IsWindow(h)) << "a control of an earlier round";
    for (HWND c : pagetest::Children(host->m_hWnd))
      if (GetDlgCtrlID(c) >= IDC_PAGEDEV_BRIGHTNESS && GetDlgCtrlID(c) <= IDC_PAGEDEV_QUALITY) earlier.push_back(c);
    EXPECT_EQ(earlier.size(), static_cast<size_t>(6 * (round + 1)));
    Choose("Layout");
    EXPECT_EQ(Item(*host, IDC_PAGEDEV_BRIGHTNESS), nullptr);
    EXPECT_EQ(pagetest::Children(host->m_hWnd).size(), layoutChildren) << "round " << round;
    CTABPage* image = static_cast<CTABPage*>(static_cast<void*>(ImagePage()));
    EXPECT_EQ(image->m_pControls, nullptr);
    EXPECT_EQ(image->m_hControls, nullptr);
  }
  for (HWND h : earlier) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(DeviceJournalOf("Image init").size(), 2u);
  EXPECT_EQ(DeviceJournalOf("Image destroy").size(), 2u);
  EXPECT_EQ(devtest::Count(log.lines, "Image: Destruction OK."), 2);
  // The same for the pages inside the engine's "Custom" page.
  for (int round = 0; round < 2; ++round) {
    Choose("Custom");
    EXPECT_NE(Item(*host, IDC_C_EDIT), nullptr);
    EXPECT_NE(Item(*host, IDC_PAGEDEV_FAST), nullptr);
    EXPECT_NE(Item(*host, IDC_LOGO_BUTTON), nullptr);
    Choose("Layout");
    EXPECT_EQ(Item(*host, IDC_PAGEDEV_FAST), nullptr);
    EXPECT_EQ(Item(*host, IDC_LOGO_BUTTON), nullptr);
    EXPECT_EQ(pagetest::Children(host->m_hWnd).size(), layoutChildren);
  }
  EXPECT_EQ(DeviceJournalOf("Options init").size(), 2u);
}

TEST_F(DevicePages, DataGoesIntoTheDeviceObjectAndComesBack) {
  Choose("Image");
  SetWindowTextA(Item(*host, IDC_PAGEDEV_BRIGHTNESS), "77");
  SendMessageA(Item(*host, IDC_PAGEDEV_FEEDER), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(Item(*host, IDC_PAGEDEV_QUALITY), CB_SETCURSEL, 0, 0);
  Choose("Layout");
  EXPECT_EQ(device->m_nBrightness, 77);
  EXPECT_EQ(device->m_wADFMode, 1);
  EXPECT_EQ(DeviceJournalOf("Image exchange save").size(), 1u);
  device->m_nBrightness = 33;
  Choose("Image");
  EXPECT_EQ(TextOf(Item(*host, IDC_PAGEDEV_BRIGHTNESS)), "33");
  EXPECT_EQ(SendMessageA(Item(*host, IDC_PAGEDEV_FEEDER), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(Item(*host, IDC_PAGEDEV_QUALITY), CB_GETCURSEL, 0, 0), 0) << "the page's own field";
  // The slider's end-of-scroll reaches the page through the host and writes
  // the device at once.
  HWND slider = Item(*host, IDC_PAGEDEV_SLIDER);
  SliderSetPos(slider, 200, TRUE);
  SendMessageA(host->m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(slider));
  EXPECT_EQ(device->m_nBrightness, 200);
}

TEST_F(DevicePages, ADevicePagesNotificationReachesEveryoneButItself) {
  Choose("Image");
  clearProc();
  journal.Clear();
  HWND button = Item(*host, IDC_PAGEDEV_NOTIFY);
  ASSERT_NE(button, nullptr);
  SendMessageA(host->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PAGEDEV_NOTIFY, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(DeviceJournalOf("Image command notify").size(), 1u) << "the command reached the page's message map";
  const Notice sent = {PAGEDEV_NOTIFY_CODE, PAGEDEV_NOTIFY_WPARAM, PAGEDEV_NOTIFY_LPARAM};
  EXPECT_EQ(host->m_notices, std::vector<Notice>({sent})) << "through EXBROADCASTMSG to the host";
  EXPECT_EQ(journal.lines, Lines({"host notify 4129", "B notify 4129", "C notify 4129", "A notify 4129"}));
  EXPECT_TRUE(DeviceJournalOf("Image notify").empty()) << "never back to the sender";
  EXPECT_EQ(DeviceJournalOf("Options notify"), Lines({"Options notify 4129 7 305419896"}));
  EXPECT_EQ(Sending(ImagePage()), 0);

  // An engine page's notification reaches the device pages.
  clearProc();
  layout->NotifyParent(4105, 1, 2);
  EXPECT_EQ(DeviceJournalOf("Image notify"), Lines({"Image notify 4105 1 2"}));
  EXPECT_EQ(DeviceJournalOf("Options notify"), Lines({"Options notify 4105 1 2"}));
}

TEST_F(DevicePages, WithoutABroadcastEntryThePageOnlyLogs) {
  Choose("Image");
  auto* image = static_cast<CDevicePage*>(static_cast<CTABPage*>(static_cast<void*>(ImagePage())));
  image->SetBroadcast(nullptr);
  SendMessageA(host->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PAGEDEV_NOTIFY, BN_CLICKED),
               reinterpret_cast<LPARAM>(Item(*host, IDC_PAGEDEV_NOTIFY)));
  EXPECT_TRUE(host->m_notices.empty());
  EXPECT_EQ(devtest::Count(log.lines, "----- Driver Page Warning: no broadcast entry point."), 1);
  image->SetBroadcast(device->m_pfnBroadcast);
}

TEST_F(DevicePages, F1OnADevicePageOpensItsOwnContextInTheModulesHelpFile) {
  pagetest::HelpLog help;
  Choose("Image");
  SetFocus(Item(*host, IDC_PAGEDEV_BRIGHTNESS));
  HELPINFO info = {};
  info.cbSize = sizeof info;
  SendMessageA(host->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  std::string helpFile = modulePath.substr(0, modulePath.find_last_of('.')) + ".HLP";
  ASSERT_EQ(help.Lines().size(), 1u) << "one call: the system's request is not the page's";
  EXPECT_EQ(help.Lines()[0], helpFile + "\t1\t61");
  // The Options page inside "Custom" answers with its map; the logo page has none.
  Choose("Custom");
  SetFocus(Item(*host, IDC_PAGEDEV_FAST));
  SendMessageA(host->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_EQ(help.Lines().size(), 2u);
  EXPECT_EQ(help.Lines()[1], helpFile + "\t1\t71");
  // Straight through the entry point: a help request with a non-zero lParam
  // is not one, and a page without controls answers 0.
  EXPECT_EQ(binding->ProcessExtraMsg(DevicePage("Image"), kWmHelp, VK_F1, 0), 0);
  EXPECT_EQ(help.Lines().size(), 2u);
}

TEST_F(DevicePages, TheLogoPageDrawsItsButtonThroughTheHost) {
  Choose("Custom");
  HWND logo = Item(*host, IDC_LOGO_BUTTON);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(TextOf(logo), "Logo");
  EXPECT_EQ(GetWindowLongA(logo, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_TRUE(Same(ChildRect(logo), Expected(88, 9, 67, 89)));
  EXPECT_TRUE(Same(ChildRect(Item(*host, IDC_LOGO_FRAME)), Expected(83, 4, 79, 102)));
  RedrawWindow(logo, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(logo);
  const COLORREF corner = GetPixel(dc, 2, 2), other = GetPixel(dc, 12, 2);
  ReleaseDC(logo, dc);
  EXPECT_EQ(corner, RGB(40, 40, 200)) << "LOGOU, drawn by the module's logo button";
  EXPECT_EQ(other, RGB(240, 200, 40));
  // The engine's part of the page and the device's side by side.
  EXPECT_NE(Item(*host, IDC_C_EDIT), nullptr);
  EXPECT_NE(Item(*host, IDC_PAGEDEV_OPTIONS_LABEL), nullptr);
}

TEST_F(DevicePages, AScreenshotOfTheHostIsABmpOfTheWindow) {
  Choose("Custom");
  const std::string path = scratch.Path("host.bmp");
  ASSERT_TRUE(pagetest::WriteWindowBmp(host->m_hWnd, path));
  const std::string bytes = scratch.ReadFile("host.bmp");
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  BITMAPINFOHEADER header;
  memcpy(&header, bytes.data() + 14, sizeof header);
  RECT r;
  GetWindowRect(host->m_hWnd, &r);
  EXPECT_EQ(header.biWidth, r.right - r.left);
  EXPECT_EQ(header.biHeight, r.bottom - r.top);
  EXPECT_EQ(header.biBitCount, 24);
  // Not a blank picture: the logo's colours are in it.
  const size_t stride = (static_cast<size_t>(header.biWidth) * 3 + 3) & ~size_t(3);
  bool logoBlue = false;
  for (LONG y = 0; y < header.biHeight && !logoBlue; ++y)
    for (LONG x = 0; x < header.biWidth && !logoBlue; ++x) {
      const size_t at = 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      if (at + 2 >= bytes.size()) break;
      logoBlue = static_cast<BYTE>(bytes[at]) == 200 && static_cast<BYTE>(bytes[at + 1]) == 40 &&
                 static_cast<BYTE>(bytes[at + 2]) == 40;
    }
  EXPECT_TRUE(logoBlue);
  DeleteFileA(path.c_str());
}

}  // namespace
