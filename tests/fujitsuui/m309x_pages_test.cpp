// The M309x pages in the main dialog: devsuda behind the stub and the
// engine (in place of the stub's own module), a simulated M3096GXi at 0:6:0
// of this program's bus. The pages are reached through the dialog's tab
// strip and driven by their controls' messages; what they set is what the
// next scan's window carries.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fujitsu_dialog.h"
#include "screenshot.h"

namespace {

using mainuitest::Pump;

using fujitsuui::kScan;
// What tells the pages apart on the host.
constexpr int kFollower = 7035;   // Image
constexpr int kContrast = 105;    // Image, with the contrast slider
constexpr int kRescan = 7026;     // Custom: the bus page
constexpr int kSimpleDtc = 7040;  // IPC
constexpr int kDtcEnable = 7039;  // DTC

class M309xPages : public fujitsuui::FujitsuDialog {
 protected:
  M309xPages() : FujitsuDialog("devsuda.dll", "M309x", 6, "Model=M3096GXi;", TWPT_BW, 200) {}
  void PressButton(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    Pump();
  }
  // A number typed into an edit, then the end of its slider's scroll.
  void TypeAndRelease(HWND dialog, int edit, int slider, const char* text) {
    SetDlgItemTextA(dialog, edit, text);
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, slider)));
    Pump();
  }
};

TEST_F(M309xPages, EachPageHasItsTabBetweenCustomAndAbout) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << Boxes();
  struct Shown {
    int id;
    const char* shot;
  } pages[] = {{kRescan, "m309x_page_custom.bmp"},
               {kFollower, "m309x_page_image.bmp"},
               {kSimpleDtc, "m309x_page_ipc.bmp"},
               {kDtcEnable, "m309x_page_dtc.bmp"}};
  int previous = -1;
  for (const Shown& p : pages) {
    SCOPED_TRACE(p.shot);
    ASSERT_TRUE(ShowPageWith(dialog, p.id));
    if (previous >= 0) {
      EXPECT_EQ(nullptr, GetDlgItem(dialog, previous));
    }
    EXPECT_TRUE(mainuitest::Screenshot(dialog, p.shot));
    previous = p.id;
  }
  // An M3096GX's Image page has the contrast slider; the DTC tab is the
  // last before "About".
  Tab(dialog, -2);
  EXPECT_NE(nullptr, GetDlgItem(dialog, kContrast));
  EXPECT_EQ("", Boxes());
}

TEST_F(M309xPages, WhatThePagesSetIsWhatTheNextScanSends) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << Boxes();
  ASSERT_TRUE(ShowPageWith(dialog, kFollower));
  TypeAndRelease(dialog, 7030, 7029, "77");
  PressButton(dialog, kFollower);
  SendMessageA(GetDlgItem(dialog, 7008), CB_SETCURSEL, 2, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(7008, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 7008)));
  Pump();
  ASSERT_TRUE(ShowPageWith(dialog, kSimpleDtc));
  PressButton(dialog, 7032);  // automatic separation
  SendMessageA(GetDlgItem(dialog, 7034), CB_SETCURSEL, 3, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(7034, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 7034)));
  Pump();
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  EXPECT_EQ(77u, Byte(31));
  EXPECT_EQ(0x80u, Byte(58));
  EXPECT_EQ(3u, Byte(49));
  EXPECT_EQ(0x80u, Byte(52));
  EXPECT_EQ(0x50u, Byte(51));

  // Outline on: separation and emphasis go as 0.
  ASSERT_TRUE(ShowPageWith(dialog, kSimpleDtc));
  PressButton(dialog, 7029);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 7034)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 7032)));
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  EXPECT_EQ(0x80u, Byte(50));
  EXPECT_EQ(0u, Byte(51));
  EXPECT_EQ(0u, Byte(52));
  EXPECT_EQ("", Boxes());
  s.Close();
  // The settings go to the module profile with the scanner object.
  EXPECT_EQ("77", ModuleProfile("COLOR", "Threshold"));
  EXPECT_EQ("128", ModuleProfile("IPC", "Outline"));
  EXPECT_EQ("3", ModuleProfile("IPC", "GPattern"));
}

TEST_F(M309xPages, TheThresholdCurveAndItsNoiseBits) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << Boxes();
  ASSERT_TRUE(ShowPageWith(dialog, kDtcEnable));
  PressButton(dialog, kDtcEnable);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1106)));
  // 2 x 2 on and off: "no noise removal" again; 3 x 3 on: not.
  mainuitest::Click(dialog, 1106);
  mainuitest::Click(dialog, 1106);
  mainuitest::Click(dialog, 1110);
  mainuitest::Click(dialog, 1101);  // high contrast
  mainuitest::Click(dialog, 1112);  // white
  // A curve typed past its three bits is kept at 7 when the page goes.
  SetDlgItemTextA(dialog, 7026, "9");
  Tab(dialog, -1);
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  EXPECT_EQ(0x40u, Byte(70));
  EXPECT_EQ(0x10u | 7u, Byte(55));
  EXPECT_EQ(0x04u | 0x01u, Byte(56));
  // Defaults with 3 x 3 still set: curve 0, ordinary, black, bit 5 set, the
  // noise box left as it is.
  ASSERT_TRUE(ShowPageWith(dialog, kDtcEnable));
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(dialog, 1110), BM_GETCHECK, 0, 0));
  mainuitest::Click(dialog, 7022);
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(dialog, 1100), BM_GETCHECK, 0, 0));
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(dialog, 1111), BM_GETCHECK, 0, 0));
  Tab(dialog, -1);
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  EXPECT_EQ(0u, Byte(55));
  EXPECT_EQ(0x04u | 0x20u, Byte(56));
  // The simplified DTC switched on turns the DTC off.
  ASSERT_TRUE(ShowPageWith(dialog, kSimpleDtc));
  PressButton(dialog, kSimpleDtc);
  ASSERT_TRUE(ShowPageWith(dialog, kDtcEnable));
  EXPECT_EQ(BST_UNCHECKED, SendMessageA(GetDlgItem(dialog, kDtcEnable), BM_GETCHECK, 0, 0));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1106)));
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  EXPECT_EQ(0x80u, Byte(70));
  EXPECT_EQ("", Boxes());
}

TEST_F(M309xPages, TheBusPageFindsTwoScannersAndRewritesTheProfileLists) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << Boxes();
  ASSERT_TRUE(ShowPageWith(dialog, kRescan));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "m309x_bus_page.bmp"));
  // One scanner: found, but no lists are written (what the module's start
  // wrote stays).
  s.folder().WriteProfile(acqtest::Source::kDevice, "SCSI", "ValidDeviceIDs", "5 ");
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", "1");
  PressButton(dialog, kRescan);
  EXPECT_EQ("Re-Scan\tCancel must be selected after\n re-scanning the SCSI Bus\n", Boxes());
  EXPECT_EQ("5", ModuleProfile("SCSI", "ValidDeviceIDs"));
  // Two (and one that is not ready, passed over): all three lists.
  EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 2, 0, "M309x", "Model=M3093GX;"));
  EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 4, 0, "M309x", "Model=M3097G;Faults=notready 3"));
  PressButton(dialog, kRescan);
  EXPECT_EQ("0 0", ModuleProfile("SCSI", "ValidHostIDs"));
  EXPECT_EQ("2 6", ModuleProfile("SCSI", "ValidDeviceIDs"));
  EXPECT_EQ("0 0", ModuleProfile("SCSI", "ValidLuns"));
  // The scanner driven keeps its address: the next scan goes to 0:6:0.
  const DWORD before = fwscsi::TheSim().Value(0, 6, 0, "count.24");
  ASSERT_TRUE(ScanAndTake(dialog)) << s.Log();
  EXPECT_EQ(before + 1, fwscsi::TheSim().Value(0, 6, 0, "count.24"));
  // None: the probe's box, then the page's.
  fwscsi::TheSim().SimRemoveTarget(0, 2, 0);
  fwscsi::TheSim().SimRemoveTarget(0, 4, 0);
  fwscsi::TheSim().SimRemoveTarget(0, 6, 0);
  DeleteFileA(s.folder().Path("boxes.txt").c_str());
  ASSERT_TRUE(ShowPageWith(dialog, kRescan));
  PressButton(dialog, kRescan);
  EXPECT_EQ(
      "Re-Scan\tCancel must be selected after\n re-scanning the SCSI Bus\n"
      "SCSI Error!\tNo Scanner!\n"
      "Find Scanners\tCould not find any\nSupported Scanners.\n",
      Boxes());
  EXPECT_EQ("2 6", ModuleProfile("SCSI", "ValidDeviceIDs"));
}

TEST_F(M309xPages, TheRescanButtonRestsWhileAScanRuns) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << Boxes();
  ASSERT_TRUE(ShowPageWith(dialog, kRescan));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kRescan)));
  mainuitest::Click(dialog, kScan);
  ASSERT_TRUE(mainuitest::WaitXferReady(s));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kRescan)));
  acqtest::Image got;
  EXPECT_EQ(TWRC_XFERDONE, s.Native(&got));
  s.EndXfer();
  Pump();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kRescan)));
}

}  // namespace
