// The main scanning dialog behind the Microtek stub and the real engine,
// with the tests' device module: opened by MSG_ENABLEDS with the user
// interface, driven by its messages, closed by MSG_DISABLEDS.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "devtest_fixture.h"
#include "dialog_helpers.h"
#include "screenshot.h"
#include "twain.h"
#include "zbtest/own_window.h"

namespace {

using mainuitest::kCaption;

struct Found {
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM param) {
  char text[64] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  if (std::string(text) == kCaption) reinterpret_cast<Found*>(param)->windows.push_back(hwnd);
  return TRUE;
}

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

class Dialog : public ::testing::Test {
 protected:
  Dialog() : m_folder("mainui") {
    m_folder.Copy(devtest::BinDir() + "dsbanu.ds", "dsbanu.ds");
    m_folder.Copy(devtest::BinDir() + "dscore.dll", "dscore.DLL");
    m_folder.WriteFile("dscore.INI", "[Error Logging]\r\nLogFileName=" + m_folder.Path("zembrads.log") +
                                         "\r\nLOGMODE=1\r\nDebug=On\r\n");
    m_folder.CopyModule(kDevice, "devtest.dll");
    m_folder.Script(kDevice, "BedSize", "10200,14040");
    SetEnvironmentVariableA("ZB_WINHELP_LOG", m_folder.Path("help.log").c_str());
  }
  ~Dialog() override {
    Pump();
    if (m_caller.Loaded()) {
      TW_USERINTERFACE ui = {};
      Control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
      Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    }
    SetEnvironmentVariableA("ZB_WINHELP_LOG", nullptr);
    SetEnvironmentVariableA("ZB_FREE_MEMORY", nullptr);
  }

  WORD Control(WORD dat, WORD msg, void* data) { return m_caller.Control(dat, msg, data); }
  WORD Open() { return m_caller.Open(21); }
  WORD Enable(bool showUI) {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = showUI;
    return Control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  WORD Disable() {
    TW_USERINTERFACE ui = {};
    return Control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  std::vector<HWND> Dialogs() {
    Found found;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found.windows;
  }
  HWND TheDialog() {
    std::vector<HWND> all = Dialogs();
    return all.size() == 1 ? all[0] : nullptr;
  }
  static void Pump() { mainuitest::Pump(); }
  static void Click(HWND dialog, int id) { mainuitest::Click(dialog, id); }
  std::vector<std::string> HelpCalls() {
    std::vector<std::string> lines;
    std::string text = m_folder.ReadFile("help.log");
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  static constexpr const char* kDevice = "devbanu.DLL";
  devtest::ScratchFolder m_folder;
  devtest::StubCaller m_caller{m_folder, 11, "Dialog Tests"};
};

TEST_F(Dialog, EnablingWithTheInterfaceOpensTheDialogWithItsTexts) {
  SetEnvironmentVariableA("ZB_FREE_MEMORY", "5000000000");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_TRUE(Dialogs().empty());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  Pump();
  HWND dialog = TheDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ("ZEMBRA", ItemText(dialog, 4694));
  EXPECT_EQ("DevTest", ItemText(dialog, 4540));
  // Free memory above 4 GB (the seam's figure) shows whole.
  EXPECT_EQ("Available Memory:  5,000,000,000", ItemText(dialog, 4217));
  EXPECT_EQ(0u, ItemText(dialog, 4218).find("Available Disk Space:  ")) << ItemText(dialog, 4218);
  EXPECT_EQ(0u, ItemText(dialog, 4216).find("Image Size :  ")) << ItemText(dialog, 4216);
  struct {
    int id;
    const char* text;
  } buttons[] = {{4416, "&Scan"}, {4417, "&Prescan"}, {IDCANCEL, "&Cancel"}, {57669, "&Help"}};
  for (auto b : buttons) {
    HWND button = GetDlgItem(dialog, b.id);
    ASSERT_NE(nullptr, button) << b.id;
    EXPECT_EQ(b.text, ItemText(dialog, b.id));
    EXPECT_TRUE(IsWindowEnabled(button)) << b.id;
  }
  EXPECT_EQ("QZPreviewButton", ClassOf(GetDlgItem(dialog, 4636)));
  EXPECT_EQ("DLLClassTabList", ClassOf(GetDlgItem(dialog, 4642)));
  // A picture for a person to look at.
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "mainui_dialog.bmp"));
}

TEST_F(Dialog, DisablingClosesTheDialogAndEnablingAgainMakesOneNew) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  HWND first = TheDialog();
  ASSERT_NE(nullptr, first);
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  Pump();
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(Dialogs().empty());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  Pump();
  EXPECT_EQ(1u, Dialogs().size());
  HWND second = TheDialog();
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("ZEMBRA", ItemText(second, 4694));
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  EXPECT_TRUE(Dialogs().empty());
  // The dialog remembers its preview file in the engine's profile.
  std::string profile = m_folder.ReadFile("dscore.INI");
  EXPECT_NE(std::string::npos, profile.find("PreviewImage=" + m_folder.Path("devbanu.BMP"))) << profile;
}

TEST_F(Dialog, CancelEndsTheDialogUntilTheSourceIsDisabled) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  HWND dialog = TheDialog();
  ASSERT_NE(nullptr, dialog);
  Click(dialog, IDCANCEL);
  // The window stays until the instance disables the source.
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(IsWindowVisible(dialog));
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(Dialog, HelpOpensTheModulesIndexAndF1TheDialogsContext) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  HWND dialog = TheDialog();
  ASSERT_NE(nullptr, dialog);
  Click(dialog, 57669);
  // F1 with the focus on the Scan button: the dialog's own map 7.
  ASSERT_TRUE(mainuitest::FocusOn(GetDlgItem(dialog, 4416)));
  HELPINFO info = {sizeof info};
  SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  std::vector<std::string> calls = HelpCalls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(m_folder.Path("devbanu.hlp") + "\t" + std::to_string(HELP_INDEX) + "\t0", calls[0]);
  EXPECT_EQ(m_folder.Path("dscore.hlp") + "\t" + std::to_string(HELP_CONTEXT) + "\t40", calls[1]);
  // On the tab strip F1 uses the current page's map: the Layout page's own
  // context, then those of "Custom" and "About".
  HWND strip = GetDlgItem(dialog, 4642);
  for (const char* context : {"60", "80", "100"}) {
    const std::string wanted = m_folder.Path("dscore.hlp") + "\t" + std::to_string(HELP_CONTEXT) + "\t" + context;
    EXPECT_TRUE(mainuitest::WithFocus([&] {
      if (!mainuitest::FocusOn(strip)) return false;
      SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      calls = HelpCalls();
      return !calls.empty() && calls.back() == wanted;
    })) << context;
    SendMessageA(strip, WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
  }
}

TEST_F(Dialog, AScanThatCannotStartLeavesTheDialogIdle) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  HWND dialog = TheDialog();
  ASSERT_NE(nullptr, dialog);
  m_folder.Script(kDevice, "Fail.StartScan", "0x600,1");
  Click(dialog, 4416);
  for (int id : {4416, 4417, IDCANCEL}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 4636)));
  // No progress dialog is left behind.
  EXPECT_EQ(nullptr, zbtest::FindOwnWindow(nullptr, "Scan..."));
}

TEST_F(Dialog, TheApplicationCannotSetTheFrameWhileTheDialogIsOpen) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  TW_IMAGELAYOUT before = {};
  ASSERT_EQ(TWRC_SUCCESS, m_caller.Image(DAT_IMAGELAYOUT, MSG_GET, &before));
  TW_IMAGELAYOUT layout = before;
  layout.Frame.Left.Whole = 2;
  EXPECT_EQ(TWRC_FAILURE, m_caller.Image(DAT_IMAGELAYOUT, MSG_SET, &layout));
  TW_STATUS status = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_STATUS, MSG_GET, &status));
  EXPECT_EQ(TWCC_SEQERROR, status.ConditionCode);
  TW_CAPABILITY frames = {ICAP_FRAMES, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_CAPABILITY, MSG_SET, &frames));
  TW_IMAGELAYOUT after = {};
  ASSERT_EQ(TWRC_SUCCESS, m_caller.Image(DAT_IMAGELAYOUT, MSG_GET, &after));
  EXPECT_EQ(before.Frame.Left.Whole, after.Frame.Left.Whole);
}

}  // namespace
