// The Ricoh module's Adjust page in the main dialog: devkelm behind a stub
// and the real engine (in this program, through our Source Manager), a
// simulated IS410 on the bus. The page is reached through the tab strip,
// driven by its controls' messages, and what it sets goes out in the next
// scan's window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dialog_helpers.h"
#include "module_session.h"
#include "screenshot.h"
#include "sim.h"

namespace {

constexpr int kTabList = 4642;
constexpr int kScan = 4416;
constexpr int kThresholdEdit = 7015, kBrightnessEdit = 7017, kContrastEdit = 7018;
constexpr int kGamma = 7012, kDefaults = 7020, kRestore = 7021;

std::string TextOf(HWND dialog, int id) {
  char text[64] = {};
  GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
  return text;
}

class AdjustPage : public acqtest::ModuleSession {
 protected:
  AdjustPage() : ModuleSession("devkelm.dll") {
    fwscsi::TheSim().SimReset();
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 2, 0, "Ricoh", "Model=IS410;"));
    Final({TWPT_GRAY, 150, 1200, 1200, 1200, 600});
  }
  ~AdjustPage() override { mainuitest::Pump(); }
  // Arrow keys on the tab strip until the Adjust page's controls are on the
  // host; false when no tab shows them.
  static bool ShowAdjust(HWND dialog) {
    for (WPARAM key : {VK_RIGHT, VK_LEFT})
      for (int i = 0; i < 8 && !GetDlgItem(dialog, kThresholdEdit); ++i) {
        SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, key, 0);
        mainuitest::Pump();
      }
    return GetDlgItem(dialog, kThresholdEdit) != nullptr;
  }
  static void Type(HWND dialog, int id, const char* text) { mainuitest::TypeInto(dialog, id, text); }
  DWORD Sent(const char* key) { return fwscsi::TheSim().Value(0, 2, 0, key); }
};

TEST_F(AdjustPage, ItsSettingsGoOutInTheNextScansWindow) {
  ASSERT_TRUE(s.Open()) << s.folder().ReadFile("boxes.txt");
  HWND dialog = mainuitest::EnableWithDialog(s);
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(ShowAdjust(dialog));
  mainuitest::Screenshot(dialog, "ricoh_adjust_page.bmp");
  HWND gamma = GetDlgItem(dialog, kGamma);
  EXPECT_EQ(5, SendMessageA(gamma, CB_GETCOUNT, 0, 0));
  for (int id : {kThresholdEdit, kBrightnessEdit, kContrastEdit}) EXPECT_EQ("128", TextOf(dialog, id)) << id;

  // Restore twice: the list keeps its five names.
  mainuitest::Click(dialog, kRestore);
  mainuitest::Click(dialog, kRestore);
  EXPECT_EQ(5, SendMessageA(gamma, CB_GETCOUNT, 0, 0));

  // Threshold 200 typed (the slider follows and the page keeps it), contrast
  // 300 limited to 255, gamma "Linear" chosen.
  Type(dialog, kThresholdEdit, "200");
  Type(dialog, kContrastEdit, "300");
  EXPECT_EQ("255", TextOf(dialog, kContrastEdit));
  SendMessageA(gamma, CB_SETCURSEL, 3, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kGamma, CBN_SELCHANGE), reinterpret_cast<LPARAM>(gamma));
  mainuitest::Pump();
  // "abc" in the brightness edit when the page is left counts as 0.
  SetWindowTextA(GetDlgItem(dialog, kBrightnessEdit), "abc");
  SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
  mainuitest::Pump();
  EXPECT_EQ(nullptr, GetDlgItem(dialog, kThresholdEdit));

  mainuitest::Click(dialog, kScan);
  ASSERT_TRUE(mainuitest::WaitXferReady(s)) << s.Log();
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, s.Native(&got)) << s.Log();
  EXPECT_EQ(0u, Sent("list.30"));     // brightness
  EXPECT_EQ(200u, Sent("list.31"));   // threshold
  EXPECT_EQ(255u, Sent("list.32"));   // contrast
  EXPECT_EQ(0x83u, Sent("list.52"));  // gamma 3, grey
  s.EndXfer();
  mainuitest::Pump();

  // Back on the page: Defaults shows 128 three times and "Normal".
  dialog = mainuitest::FindMainDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(ShowAdjust(dialog));
  EXPECT_EQ("200", TextOf(dialog, kThresholdEdit));
  EXPECT_EQ(3, SendMessageA(GetDlgItem(dialog, kGamma), CB_GETCURSEL, 0, 0));
  mainuitest::Click(dialog, kDefaults);
  for (int id : {kThresholdEdit, kBrightnessEdit, kContrastEdit}) EXPECT_EQ("128", TextOf(dialog, id)) << id;
  EXPECT_EQ(0, SendMessageA(GetDlgItem(dialog, kGamma), CB_GETCURSEL, 0, 0));
  mainuitest::Screenshot(dialog, "ricoh_adjust_defaults.bmp");

  // A new dialog gets the module's pages once: one Adjust tab among the tabs.
  ASSERT_EQ(TWRC_SUCCESS, s.Disable());
  mainuitest::Pump();
  dialog = mainuitest::EnableWithDialog(s);
  ASSERT_NE(nullptr, dialog);
  HWND tabs = GetDlgItem(dialog, kTabList);
  for (int i = 0; i < 8; ++i) SendMessageA(tabs, WM_KEYDOWN, VK_LEFT, 0);
  mainuitest::Pump();
  int adjustTabs = 0;
  for (int i = 0; i < 8; ++i) {
    if (GetDlgItem(dialog, kThresholdEdit)) ++adjustTabs;
    SendMessageA(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    mainuitest::Pump();
  }
  EXPECT_EQ(1, adjustTabs);

  // What the page shows when the source is closed goes into the module's
  // profile: after closing and opening again the page starts with it, and
  // Restore brings it back after Defaults.
  ASSERT_TRUE(ShowAdjust(dialog));
  Type(dialog, kThresholdEdit, "77");
  SendMessageA(GetDlgItem(dialog, kGamma), CB_SETCURSEL, 2, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kGamma, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kGamma)));
  mainuitest::Pump();
  s.Close();
  mainuitest::Pump();
  ASSERT_TRUE(s.Open());
  dialog = mainuitest::EnableWithDialog(s);
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(ShowAdjust(dialog));
  EXPECT_EQ("77", TextOf(dialog, kThresholdEdit));
  EXPECT_EQ(2, SendMessageA(GetDlgItem(dialog, kGamma), CB_GETCURSEL, 0, 0));
  mainuitest::Click(dialog, kDefaults);
  EXPECT_EQ("128", TextOf(dialog, kThresholdEdit));
  mainuitest::Click(dialog, kRestore);
  EXPECT_EQ("77", TextOf(dialog, kThresholdEdit));
  EXPECT_EQ(2, SendMessageA(GetDlgItem(dialog, kGamma), CB_GETCURSEL, 0, 0));
  EXPECT_EQ("", s.folder().ReadFile("boxes.txt"));
}

}  // namespace
