// What the page tests share: a host dialog that records what reaches it,
// engine pages that journal every operation, message pumping, geometry and
// the screenshot written when a test fails.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "afx/ddx.h"
#include "gtest/gtest.h"
#include "pages/tabpage.h"
#include "pages_test_res.h"

namespace pagetest {

struct Notice {
  WORD code;
  WORD wParam;
  DWORD lParam;
  bool operator==(const Notice& o) const { return code == o.code && wParam == o.wParam && lParam == o.lParam; }
};

// One line per event, in the order they happened.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
  void Clear() { lines.clear(); }
  // The lines that begin with the prefix.
  std::vector<std::string> Of(const std::string& prefix) const;
};

// An engine page that journals every virtual operation as "<name> <op>".
// Page A's template has an edit whose text is exchanged with m_nValue.
class JournalPage : public CTABPage {
 public:
  JournalPage(const char* name, UINT templateId, CTabPageDialog* host, Journal* journal);
  ~JournalPage() override;

  void PrepareControl(HWND control) override;
  BOOL CreateAtPlaceholder(UINT id, CTabPageDialog* host) override;
  BOOL CreateControls(int x, int y, CTabPageDialog* host) override;
  BOOL UpdateData(BOOL save) override;
  WORD DestroyControls() override;
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnBeforeCreate() override;
  void OnInitPage() override;
  void OnDestroyPage() override;
  void OnAfterDestroy() override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;

  std::string m_name;
  Journal* m_pJournal;
  int m_nValue = 7;
  // A failed validation (reported, user exception) or an unexpected error
  // when saving.
  bool m_bRefuseSave = false;
  bool m_bThrowOnSave = false;
  // Answer to a help request (kWmHelp, VK_F1, 0); other messages answer -1.
  LRESULT m_helpAnswer = -1;
  // Sends this notification from ProcessNotification when it gets `m_nEchoOn`.
  WORD m_nEchoOn = 0;
  WORD m_nEchoCode = 0;
  std::vector<Notice> m_received;
  std::vector<bool> m_visibleAtPrepare;
};

// The host of the tests: template IDD_TEST_HOST (or the boxed one), tab
// strip IDC_TEST_TABS, page area IDC_TEST_AREA; records notifications and
// prepared controls.
class TestHost : public CTabPageDialog {
 public:
  explicit TestHost(Journal* journal = nullptr, UINT templateId = IDD_TEST_HOST);
  ~TestHost() override;

  // Creates the window and shows it without activating it.
  bool Open();
  BOOL OnInitDialog() override;
  void OnPageNotify(WORD code, WORD wParam, DWORD lParam) override;
  void PrepareControl(HWND control) override;

  Journal* m_pJournal;
  std::vector<Notice> m_notices;
  std::vector<HWND> m_prepared;
};

// Dispatches what is queued.
void Pump();

// A control's rectangle in its parent's client coordinates.
RECT ChildRect(HWND control);
// A child of the host by id (null when there is none).
HWND Item(const CWnd& host, int id);
std::string TextOf(HWND window);
std::string ClassOf(HWND window);
// The host's children, in order.
std::vector<HWND> Children(HWND parent);

// A 24-bit BMP of the window as it is drawn (a copy of the shown window,
// its children included; PrintWindow for a hidden one). False when nothing
// could be written.
bool WriteWindowBmp(HWND window, const std::string& path);
// Where failing tests leave their picture: ZB_SCREENSHOT_DIR or the
// "screenshots" folder beside the test program.
std::string ScreenshotPath(const std::string& name);
// Writes the screenshot of `window` when the running test has failed.
void ScreenshotIfFailed(HWND window, const char* tag);

// The help seam's log (ZB_WINHELP_LOG) in a scratch file for the test's
// duration; every module of the process, the device modules included,
// writes there. (For the whole program both seams write to scratch files of
// its own, so no box or help viewer ever waits for a user.)
class HelpLog {
 public:
  HelpLog();
  ~HelpLog();
  // "<file>\t<command>\t<data>" per call.
  std::vector<std::string> Lines() const;

 private:
  std::string m_path;
  std::string m_previous;
};

// Records message boxes (afx::MessageBox through ZB_MSGBOX_LOG) for the
// test's duration.
class BoxLog {
 public:
  BoxLog();
  ~BoxLog();
  std::vector<std::string> Lines() const;

 private:
  std::string m_path;
  std::string m_previous;
};

// Registers TEST_CUSTOM_CLASS once.
void RegisterCustomClass();

}  // namespace pagetest
