// The device module's pages in the main dialog: the tests' page module
// (pagedev.dll, behind the Microtek stub as devbanu.DLL) with an "Image"
// page of its own tab and two pages that join the engine's "Custom" page;
// the dialog opened by MSG_ENABLEDS and driven by its messages and by an
// application's DAT_EVENT loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "devtest_fixture.h"
#include "dialog_helpers.h"
#include "screenshot.h"
#include "twain.h"

namespace {

constexpr int kTabList = 4642;
// What tells the pages apart on the host.
constexpr int kImageBrightness = 7110;  // "Image": brightness edit
constexpr int kImageSlider = 7113;
constexpr int kImageFeeder = 7111;
constexpr int kImageNotify = 7112;
constexpr int kOptionsFast = 7121;  // joins "Custom"
constexpr int kLogoButton = 7023;   // the logo page, joins "Custom"

typedef const char*(WINAPI* JOURNALPROC)();
typedef void(WINAPI* CLEARPROC)();

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The group boxes of the engine pages' templates name the pages.
BOOL CALLBACK CollectTexts(HWND child, LPARAM param) {
  if (IsWindowVisible(child)) reinterpret_cast<std::vector<std::string>*>(param)->push_back(TextOf(child));
  return TRUE;
}

bool Shows(HWND dialog, const std::string& text) {
  std::vector<std::string> texts;
  EnumChildWindows(dialog, CollectTexts, reinterpret_cast<LPARAM>(&texts));
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// Which page is shown, by what exists on the host.
std::string ShownPage(HWND dialog) {
  const bool image = GetDlgItem(dialog, kImageBrightness) != nullptr;
  const bool options = GetDlgItem(dialog, kOptionsFast) != nullptr;
  const bool logo = GetDlgItem(dialog, kLogoButton) != nullptr;
  std::string page;
  if (Shows(dialog, "Location")) page += "Layout";
  if (Shows(dialog, "Preview Window")) page += "Custom";
  if (options) page += "+Options";
  if (logo) page += "+Logo";
  if (image) page += "Image";
  if (Shows(dialog, "System Resources")) page += "About";
  return page;
}

class DevicePages : public ::testing::Test {
 protected:
  DevicePages() : m_folder("mainui_devpages") {
    m_folder.Copy(devtest::BinDir() + "dsbanu.ds", "dsbanu.ds");
    m_folder.Copy(devtest::BinDir() + "dscore.dll", "dscore.DLL");
    m_folder.WriteFile("dscore.INI", "[Error Logging]\r\nLogFileName=" + m_folder.Path("zembrads.log") +
                                         "\r\nLOGMODE=1\r\nDebug=On\r\n");
    m_folder.Copy(devtest::BinDir() + "pagedev\\pagedev.dll", kDevice);
    SetEnvironmentVariableA("ZB_WINHELP_LOG", m_folder.Path("help.log").c_str());
  }
  ~DevicePages() override {
    mainuitest::Pump();
    if (m_caller.Loaded()) {
      Disable();
      m_caller.Close();
    }
    SetEnvironmentVariableA("ZB_WINHELP_LOG", nullptr);
  }

  WORD Disable() {
    TW_USERINTERFACE ui = {};
    return m_caller.Control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  HWND Enable() {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = 1;
    if (m_caller.Control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return nullptr;
    mainuitest::Pump();
    return mainuitest::FindMainDialog();
  }
  HWND OpenDialog() {
    if (m_caller.Open(21) != TWRC_SUCCESS) return nullptr;
    return Enable();
  }
  HWND Reenable() {
    if (Disable() != TWRC_SUCCESS) return nullptr;
    mainuitest::Pump();
    return Enable();
  }
  // The tab strip's next tab, as the user's right-arrow key gives it.
  static void NextTab(HWND dialog) {
    SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
    mainuitest::Pump();
  }
  std::string Journal() {
    HMODULE module = GetModuleHandleA(m_folder.Path(kDevice).c_str());
    auto journal = module ? reinterpret_cast<JOURNALPROC>(GetProcAddress(module, "PagedevJournal")) : nullptr;
    return journal ? journal() : std::string();
  }
  void ClearJournal() {
    HMODULE module = GetModuleHandleA(m_folder.Path(kDevice).c_str());
    if (auto clear = module ? reinterpret_cast<CLEARPROC>(GetProcAddress(module, "PagedevClearJournal")) : nullptr)
      clear();
  }
  std::string Profile(const std::string& key) {
    char text[512] = {};
    GetPrivateProfileStringA(m_folder.Path(kDevice).c_str(), key.c_str(), "", text, sizeof text,
                             m_folder.Path("dscore.INI").c_str());
    return text;
  }
  void SetProfile(const std::string& key, const std::string& value) {
    WritePrivateProfileStringA(m_folder.Path(kDevice).c_str(), key.c_str(), value.c_str(),
                               m_folder.Path("dscore.INI").c_str());
  }
  static int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++n;
    return n;
  }

  static constexpr const char* kDevice = "devbanu.DLL";
  devtest::ScratchFolder m_folder;
  devtest::StubCaller m_caller{m_folder, 12, "Device Page Tests"};
};

TEST_F(DevicePages, TabsRunLayoutCustomTheDevicesOwnThenAbout) {
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  // The first tab at start; one step right after another, each page's
  // controls replace the previous page's.
  const char* expected[] = {"Layout", "Custom+Options+Logo", "Image", "About"};
  const char* shots[] = {"mainui_page_layout.bmp", "mainui_page_custom.bmp", "mainui_page_image.bmp",
                         "mainui_page_about.bmp"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i], ShownPage(dialog)) << "tab " << i;
    EXPECT_TRUE(mainuitest::Screenshot(dialog, shots[i]));
    NextTab(dialog);
  }
  // "About" is the last tab.
  EXPECT_EQ("About", ShownPage(dialog));
  // The pages that join "Custom" are placed at the page area's corner, as
  // the composite page's own template is.
  SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
  SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
  mainuitest::Pump();
  ASSERT_EQ("Custom+Options+Logo", ShownPage(dialog));
  RECT area, logo;
  GetWindowRect(GetDlgItem(dialog, 4644), &area);
  GetWindowRect(GetDlgItem(dialog, kLogoButton), &logo);
  RECT unit = {88, 9, 0, 0};
  MapDialogRect(dialog, &unit);
  EXPECT_EQ(area.left + unit.left, logo.left);
  EXPECT_EQ(area.top + unit.top, logo.top);
  // The module was asked once, for this dialog.
  EXPECT_EQ(1, Count(Journal(), "CreatePages\n")) << Journal();
}

TEST_F(DevicePages, ActivePageIsReadAtStartAndWrittenAtTheEnd) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"2", "Image"}, {"3", "About"}, {"-1", "Layout"}, {"4", "Layout"}, {"99", "Layout"}};
  ASSERT_EQ(TWRC_SUCCESS, m_caller.Open(21));
  for (const Case& c : cases) {
    SetProfile("ActivePage", c.stored);
    HWND dialog = Enable();
    ASSERT_NE(nullptr, dialog) << c.stored;
    EXPECT_EQ(c.shown, ShownPage(dialog)) << c.stored;
    ASSERT_EQ(TWRC_SUCCESS, Disable());
  }
  // The tab selected when the dialog goes is kept.
  SetProfile("ActivePage", "0");
  HWND dialog = Enable();
  ASSERT_NE(nullptr, dialog);
  NextTab(dialog);
  NextTab(dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  EXPECT_EQ("2", Profile("ActivePage"));
}

TEST_F(DevicePages, ANotificationOfADevicePageReachesEveryPageButItsSender) {
  SetProfile("ActivePage", "2");
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  ClearJournal();
  mainuitest::Click(dialog, kImageNotify);
  const std::string journal = Journal();
  EXPECT_EQ(0, Count(journal, "Image notify")) << journal;
  // The Options page receives it inside "Custom", whose controls do not
  // exist right now.
  EXPECT_EQ(1, Count(journal, "Options notify 4129 7 305419896\n")) << journal;
  // The dialog's own announcements reach the device pages too.
  ClearJournal();
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  EXPECT_EQ(1, Count(Journal(), "Image destroy\n")) << Journal();
}

TEST_F(DevicePages, EnablingAgainMakesFreshPagesForTheNewDialog) {
  HWND first = OpenDialog();
  ASSERT_NE(nullptr, first);
  NextTab(first);
  NextTab(first);
  ASSERT_EQ("Image", ShownPage(first));
  for (int round = 0; round < 2; ++round) {
    ClearJournal();
    HWND dialog = Reenable();
    ASSERT_NE(nullptr, dialog) << round;
    const std::string journal = Journal();
    // The earlier dialog's pages went before this dialog's were made.
    EXPECT_EQ(1, Count(journal, "CreatePages\n")) << journal;
    EXPECT_EQ(1, Count(journal, "Image delete\n")) << journal;
    EXPECT_EQ(1, Count(journal, "Options delete\n")) << journal;
    // Four tabs, the device's pages on this dialog: "Image" is shown again
    // (ActivePage) and lives on the new window.
    EXPECT_EQ("Image", ShownPage(dialog)) << round;
    HWND edit = GetDlgItem(dialog, kImageBrightness);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(dialog, GetParent(edit));
    NextTab(dialog);
    EXPECT_EQ("About", ShownPage(dialog));
    NextTab(dialog);
    EXPECT_EQ("About", ShownPage(dialog)) << "no fifth tab";
    SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
    mainuitest::Pump();
    EXPECT_EQ("Image", ShownPage(dialog));
  }
}

// An application's loop: every queued message goes to the source first.
void RunEventLoop(devtest::StubCaller& source) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TW_EVENT event = {&msg, MSG_NULL};
    if (source.Control(DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PostKey(HWND target, WPARAM key) {
  PostMessageA(target, WM_KEYDOWN, key, 1);
  PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

TEST_F(DevicePages, TabAndArrowKeysMoveBetweenAPagesControlsThroughTheEventLoop) {
  SetProfile("ActivePage", "2");
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  HWND edit = GetDlgItem(dialog, kImageBrightness);
  SetFocus(edit);
  ASSERT_EQ(edit, GetFocus());
  PostKey(edit, VK_TAB);
  RunEventLoop(m_caller);
  EXPECT_EQ(GetDlgItem(dialog, kImageSlider), GetFocus());
  // Arrow keys move inside a group of buttons: from the check box to the
  // push button behind it.
  HWND feeder = GetDlgItem(dialog, kImageFeeder);
  SetFocus(feeder);
  PostKey(feeder, VK_DOWN);
  RunEventLoop(m_caller);
  EXPECT_EQ(GetDlgItem(dialog, kImageNotify), GetFocus());
  // Shift+Tab goes back.
  HWND button = GetFocus();
  PostMessageA(button, WM_KEYDOWN, VK_SHIFT, 1);
  PostKey(button, VK_TAB);
  PostMessageA(button, WM_KEYUP, VK_SHIFT, 0xC0000001);
  RunEventLoop(m_caller);
  EXPECT_NE(button, GetFocus());
}

TEST_F(DevicePages, F1OnADevicePageGivesThePagesOwnHelp) {
  SetProfile("ActivePage", "2");
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  SetFocus(GetDlgItem(dialog, kImageBrightness));
  // F1's key-up through the application's loop.
  PostMessageA(GetFocus(), WM_KEYUP, VK_F1, 0xC0000001);
  RunEventLoop(m_caller);
  const std::string help = m_folder.ReadFile("help.log");
  // The engine has no map for a proxy's template: the device page answers
  // with its own map's context on the module's help file.
  EXPECT_NE(std::string::npos, help.find(m_folder.Path("devbanu.HLP") + "\t" + std::to_string(HELP_CONTEXT) + "\t61"))
      << help;
}

}  // namespace
