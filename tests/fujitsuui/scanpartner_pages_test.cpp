// The ScanPartner pages in the main dialog: devpaxi behind the stub and the
// engine, a simulated ScanPartner 10C at 0:2:0 of this program's bus; the
// Balancing page's sliders are what the next colour scan's planes carry.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fujitsu_dialog.h"
#include "screenshot.h"

namespace {

using mainuitest::Pump;

using fujitsuui::kTabList;
constexpr int kRedEdit = 7014, kRed = 7012;
constexpr int kThresholdEdit = 7027;
constexpr int kRescan = 7024;

class ScanPartnerPages : public fujitsuui::FujitsuDialog {
 protected:
  ScanPartnerPages() : FujitsuDialog("devpaxi.dll", "ScanPartner", 2, "Model=10C;", TWPT_RGB, 100) {}
};

class MonochromeScanPartnerPages : public fujitsuui::FujitsuDialog {
 protected:
  MonochromeScanPartnerPages() : FujitsuDialog("devpaxi.dll", "ScanPartner", 2, "Model=10;", TWPT_BW, 100) {}
};

TEST_F(ScanPartnerPages, TheBalancingSlidersReachEachPlanesWindow) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << s.folder().ReadFile("boxes.txt");
  ASSERT_TRUE(ShowPageWith(dialog, kRedEdit));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "scanpartner_page_balancing.bmp"));
  SetDlgItemTextA(dialog, kRedEdit, "90");
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kRed)));
  Pump();
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  // The last pass is red's: plane code 1 with the red setting.
  EXPECT_EQ(0x48u, Byte(50));
  EXPECT_EQ(90u, Byte(30));
  // Defaults: 128 again, in the edit as well.
  ASSERT_TRUE(ShowPageWith(dialog, kRedEdit));
  mainuitest::Click(dialog, 7020);
  char text[16] = {};
  GetDlgItemTextA(dialog, kRedEdit, text, sizeof text);
  EXPECT_STREQ("128", text);
  EXPECT_EQ("", s.folder().ReadFile("boxes.txt"));
}

TEST_F(MonochromeScanPartnerPages, HaveTheAdjustPageAndTheRescanButton) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << s.folder().ReadFile("boxes.txt");
  ASSERT_TRUE(ShowPageWith(dialog, kThresholdEdit));
  EXPECT_EQ(nullptr, GetDlgItem(dialog, kRedEdit));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "scanpartner_page_adjust.bmp"));
  // A typed threshold beyond 255 is kept at 255 when the edit loses the focus.
  SetFocus(GetDlgItem(dialog, kThresholdEdit));
  SetDlgItemTextA(dialog, kThresholdEdit, "300");
  SetFocus(GetDlgItem(dialog, 7020));
  Pump();
  char text[16] = {};
  GetDlgItemTextA(dialog, kThresholdEdit, text, sizeof text);
  EXPECT_STREQ("255", text);
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  EXPECT_EQ(255u, Byte(31));
  // The bus page, inside "Custom": its button is this module's 7024.
  SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
  Pump();
  ASSERT_TRUE(ShowPageWith(dialog, kRescan));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "scanpartner_bus_page.bmp"));
  EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 5, 0, "ScanPartner", "Model=Jr;"));
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", "1");
  SendMessageA(GetDlgItem(dialog, kRescan), BM_CLICK, 0, 0);
  Pump();
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", nullptr);
  EXPECT_EQ("2 5", s.folder().ReadProfile(acqtest::Source::kDevice, "SCSI", "ValidDeviceIDs"));
}

}  // namespace
