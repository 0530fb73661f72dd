#include "pages_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "afx/module.h"
#include "afx/seams.h"
#include "zbtest/bmp_file.h"

namespace pagetest {

namespace {

std::string Str(unsigned long v) { return std::to_string(v); }

std::string TempFile(const char* prefix) {
  char dir[MAX_PATH], file[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, prefix, 0, file);
  DeleteFileA(file);
  return file;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

}  // namespace

std::vector<std::string> Journal::Of(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

// --- JournalPage ----------------------------------------------------------------------

JournalPage::JournalPage(const char* name, UINT templateId, CTabPageDialog* host, Journal* journal)
    : CTABPage(templateId, host), m_name(name), m_pJournal(journal) {}

JournalPage::~JournalPage() {
  if (m_pJournal) m_pJournal->Add(m_name + " delete");
}

void JournalPage::PrepareControl(HWND control) {
  m_visibleAtPrepare.push_back((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0);
  m_pJournal->Add(m_name + " prepare " + Str(GetDlgCtrlID(control)));
  CTABPage::PrepareControl(control);
}

BOOL JournalPage::CreateAtPlaceholder(UINT id, CTabPageDialog* host) {
  m_pJournal->Add(m_name + " placeholder " + Str(id));
  return CTABPage::CreateAtPlaceholder(id, host);
}

BOOL JournalPage::CreateControls(int x, int y, CTabPageDialog* host) {
  m_pJournal->Add(m_name + " create");
  BOOL done = CTABPage::CreateControls(x, y, host);
  m_pJournal->Add(m_name + " created " + Str(done));
  return done;
}

BOOL JournalPage::UpdateData(BOOL save) {
  m_pJournal->Add(m_name + " update " + Str(save));
  return CTABPage::UpdateData(save);
}

WORD JournalPage::DestroyControls() {
  m_pJournal->Add(m_name + " destroy");
  return CTABPage::DestroyControls();
}

LRESULT JournalPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmHelp) {
    m_pJournal->Add(m_name + " help " + Str(wParam) + " " + Str(static_cast<unsigned long>(lParam)));
    if (wParam == VK_F1 && lParam == 0) return m_helpAnswer;
  }
  return CTABPage::ProcessExtraMsg(message, wParam, lParam);
}

void JournalPage::OnBeforeCreate() {
  m_pJournal->Add(m_name + " before");
  CTABPage::OnBeforeCreate();
}

void JournalPage::OnInitPage() {
  m_pJournal->Add(m_name + " init");
  // Like the system's pages, a page shows its values once its controls exist.
  if (HWND edit = m_pHost ? GetDlgItem(m_pHost->m_hWnd, IDC_A_EDIT) : nullptr)
    SetWindowTextA(edit, std::to_string(m_nValue).c_str());
  CTABPage::OnInitPage();
}

void JournalPage::OnDestroyPage() {
  m_pJournal->Add(m_name + " destroying");
  CTABPage::OnDestroyPage();
}

void JournalPage::OnAfterDestroy() {
  m_pJournal->Add(m_name + " after");
  CTABPage::OnAfterDestroy();
}

void JournalPage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  m_received.push_back({code, wParam, lParam});
  m_pJournal->Add(m_name + " notify " + Str(code));
  if (m_nEchoOn && code == m_nEchoOn) NotifyParent(m_nEchoCode, 0, 0);
}

void JournalPage::DoDataExchange(CDataExchange* pDX) {
  CTABPage::DoDataExchange(pDX);
  m_pJournal->Add(m_name + " exchange " + Str(pDX->m_bSaveAndValidate));
  DDX_Text(pDX, IDC_A_EDIT, m_nValue);
  if (pDX->m_bSaveAndValidate && m_bRefuseSave) {
    afx::MessageBox(nullptr, "Value refused.", nullptr, MB_OK);
    afx::FailExchange(pDX);
  }
  if (pDX->m_bSaveAndValidate && m_bThrowOnSave) throw 42;
}

// --- TestHost --------------------------------------------------------------------------

TestHost::TestHost(Journal* journal, UINT templateId) : CTabPageDialog(templateId, nullptr), m_pJournal(journal) {}

TestHost::~TestHost() {
  if (m_hWnd) DestroyWindow();
}

bool TestHost::Open() {
  if (!Create(m_nIDTemplate, nullptr)) return false;
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  ::UpdateWindow(m_hWnd);
  return true;
}

BOOL TestHost::OnInitDialog() {
  SetTabListId(IDC_TEST_TABS);
  SetPageAreaId(IDC_TEST_AREA);
  return CTabPageDialog::OnInitDialog();
}

void TestHost::OnPageNotify(WORD code, WORD wParam, DWORD lParam) {
  m_notices.push_back({code, wParam, lParam});
  if (m_pJournal) m_pJournal->Add("host notify " + Str(code));
}

void TestHost::PrepareControl(HWND control) {
  m_prepared.push_back(control);
  if (m_pJournal) m_pJournal->Add("host prepare " + Str(::GetDlgCtrlID(control)));
}

// --- helpers -----------------------------------------------------------------------------

void Pump() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

RECT ChildRect(HWND control) {
  RECT r = {};
  if (!control) return r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

HWND Item(const CWnd& host, int id) { return host.m_hWnd ? GetDlgItem(host.m_hWnd, id) : nullptr; }

std::string TextOf(HWND window) {
  char text[256] = "";
  if (window) GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[128] = "";
  if (window) GetClassNameA(window, name, sizeof name);
  return name;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

bool WriteWindowBmp(HWND window, const std::string& path) {
  if (!window || !IsWindow(window)) return false;
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // What the window and its children drew, from the window's own surface;
  // a hidden window can only be asked to print itself.
  bool copied = false;
  if (IsWindowVisible(window)) {
    HDC own = GetWindowDC(window);
    copied = own && BitBlt(mem, 0, 0, w, h, own, 0, 0, SRCCOPY);
    if (own) ReleaseDC(window, own);
  }
  if (!copied) PrintWindow(window, mem, 0);
  GdiFlush();
  const bool written = zbtest::WriteBmp24(path, w, h, bits);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  return written;
}

std::string ScreenshotPath(const std::string& name) {
  char dir[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("ZB_SCREENSHOT_DIR", dir, sizeof dir);
  std::string folder;
  if (n > 0 && n < sizeof dir) {
    folder = dir;
  } else {
    folder = afx::ModulePath();
    folder = folder.substr(0, folder.find_last_of("\\/") + 1) + "screenshots";
  }
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name + ".bmp";
}

void ScreenshotIfFailed(HWND window, const char* tag) {
  if (!::testing::Test::HasFailure() || !window) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info ? info->test_suite_name() : "pages") + "_" + (info ? info->name() : "test");
  if (tag && *tag) name += std::string("_") + tag;
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  const std::string path = ScreenshotPath(name);
  if (WriteWindowBmp(window, path)) std::printf("screenshot of the failing host: %s\n", path.c_str());
}

namespace {

std::string GetEnv(const char* name) {
  char value[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value) : std::string();
}

void SetEnv(const char* name, const std::string& value) {
  SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
}

// For the whole program: no message box and no help viewer is ever shown
// (a box nobody answers would stop the program); their texts go to scratch
// files that the program removes.
class QuietEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_boxes = TempFile("zbq");
    m_help = TempFile("zbq");
    SetEnv("ZB_MSGBOX_LOG", m_boxes);
    SetEnv("ZB_WINHELP_LOG", m_help);
  }
  void TearDown() override {
    SetEnv("ZB_MSGBOX_LOG", "");
    SetEnv("ZB_WINHELP_LOG", "");
    DeleteFileA(m_boxes.c_str());
    DeleteFileA(m_help.c_str());
  }

 private:
  std::string m_boxes, m_help;
};

::testing::Environment* const g_quiet = ::testing::AddGlobalTestEnvironment(new QuietEnvironment);

}  // namespace

HelpLog::HelpLog() : m_path(TempFile("zbh")), m_previous(GetEnv("ZB_WINHELP_LOG")) {
  SetEnv("ZB_WINHELP_LOG", m_path);
}

HelpLog::~HelpLog() {
  SetEnv("ZB_WINHELP_LOG", m_previous);
  DeleteFileA(m_path.c_str());
}

std::vector<std::string> HelpLog::Lines() const { return ReadLines(m_path); }

BoxLog::BoxLog() : m_path(TempFile("zbm")), m_previous(GetEnv("ZB_MSGBOX_LOG")) { SetEnv("ZB_MSGBOX_LOG", m_path); }

BoxLog::~BoxLog() {
  SetEnv("ZB_MSGBOX_LOG", m_previous);
  DeleteFileA(m_path.c_str());
}

std::vector<std::string> BoxLog::Lines() const { return ReadLines(m_path); }

void RegisterCustomClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSA cls = {};
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = TEST_CUSTOM_CLASS;
  done = RegisterClassA(&cls) != 0;
}

}  // namespace pagetest
