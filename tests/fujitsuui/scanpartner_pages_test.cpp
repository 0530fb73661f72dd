// The ScanPartner pages in the main dialog: devpaxi behind the stub and the
// engine, a simulated ScanPartner 10C at 0:2:0 of this program's bus; the
// Balancing page's sliders are what the next colour scan's planes carry.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "acquire_fixture.h"
#include "dialog_helpers.h"
#include "screenshot.h"
#include "sim.h"

namespace {

using mainuitest::Pump;

constexpr int kTabList = 4642;
constexpr int kScan = 4416;
constexpr int kRedEdit = 7014, kRed = 7012;
constexpr int kThresholdEdit = 7027;
constexpr int kRescan = 7024;

class ScanPartnerPages : public ::testing::Test {
 protected:
  void SetUpScanner(const char* settings) {
    fwscsi::TheSim().SimReset();
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 2, 0, "ScanPartner", settings));
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", s.folder().Path("boxes.txt").c_str());
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "250");
    s.folder().Copy(devtest::BinDir() + "devpaxi.dll", acqtest::Source::kDevice);
    s.Final("FINALPixelType", std::to_string(TWPT_RGB));
    s.Final("FINALXResolution", "100");
    s.Final("FINALYResolution", "100");
    s.Final("FINALXOrigin", "1200");
    s.Final("FINALYOrigin", "1200");
    s.Final("FINALImageWidth", "1200");
    s.Final("FINALImageHeight", "600");
  }
  ~ScanPartnerPages() override {
    Pump();
    s.Close();
    for (const char* name : {"ZB_MSGBOX_LOG", "ZB_VIRTUAL_CLOCK"}) SetEnvironmentVariableA(name, nullptr);
  }
  HWND Open() {
    if (!s.Open()) return nullptr;
    return mainuitest::EnableWithDialog(s);
  }
  bool ShowPageWith(HWND dialog, int id) {
    for (int i = 0; i < 8 && !GetDlgItem(dialog, id); ++i) {
      SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
      Pump();
    }
    return GetDlgItem(dialog, id) != nullptr;
  }
  DWORD Byte(int n) { return fwscsi::TheSim().Value(0, 2, 0, ("list." + std::to_string(n)).c_str()); }

  acqtest::Source s;
};

TEST_F(ScanPartnerPages, TheBalancingSlidersReachEachPlanesWindow) {
  SetUpScanner("Model=10C;");
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << s.folder().ReadFile("boxes.txt");
  ASSERT_TRUE(ShowPageWith(dialog, kRedEdit));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "scanpartner_page_balancing.bmp"));
  SetDlgItemTextA(dialog, kRedEdit, "90");
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kRed)));
  Pump();
  mainuitest::Click(dialog, kScan);
  ASSERT_TRUE(mainuitest::WaitXferReady(s)) << s.Log();
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, s.Native(&got));
  s.EndXfer();
  Pump();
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

TEST_F(ScanPartnerPages, AMonochromeModelHasTheAdjustPageAndItsRescanButton) {
  SetUpScanner("Model=10;");
  s.Final("FINALPixelType", std::to_string(TWPT_BW));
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
  mainuitest::Click(dialog, kScan);
  ASSERT_TRUE(mainuitest::WaitXferReady(s)) << s.Log();
  EXPECT_EQ(255u, Byte(31));
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, s.Native(&got));
  s.EndXfer();
  Pump();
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
