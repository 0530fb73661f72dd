// What the Fujitsu page tests share: a source folder whose device module is
// a Fujitsu module (behind the Microtek stub and the real engine), one
// simulated scanner on this program's bus, message boxes logged, busy waits
// on virtual time; the main dialog opened, its tabs stepped.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "acquire_fixture.h"
#include "dialog_helpers.h"
#include "sim.h"

namespace fujitsuui {

constexpr int kTabList = 4642;
constexpr int kScan = 4416;

class FujitsuDialog : public ::testing::Test {
 protected:
  // The module file, the simulator family, the scanner's target (host 0) and
  // settings; the FINAL set: the pixel type at `dpi`, one inch square from an
  // inch, half an inch tall.
  FujitsuDialog(const char* module, const char* family, WORD target, const char* settings, int pixelType,
                unsigned dpi)
      : m_target(target) {
    fwscsi::TheSim().SimReset();
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, target, 0, family, settings));
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", s.folder().Path("boxes.txt").c_str());
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "250");
    s.folder().Copy(devtest::BinDir() + module, acqtest::Source::kDevice);
    s.Final("FINALPixelType", std::to_string(pixelType));
    s.Final("FINALXResolution", std::to_string(dpi));
    s.Final("FINALYResolution", std::to_string(dpi));
    s.Final("FINALXOrigin", "1200");
    s.Final("FINALYOrigin", "1200");
    s.Final("FINALImageWidth", "1200");
    s.Final("FINALImageHeight", "600");
  }
  ~FujitsuDialog() override {
    mainuitest::Pump();
    s.Close();
    for (const char* name : {"ZB_MSGBOX_LOG", "ZB_VIRTUAL_CLOCK", "ZB_MSGBOX_ANSWER"})
      SetEnvironmentVariableA(name, nullptr);
  }
  HWND Open() {
    if (!s.Open()) return nullptr;
    return mainuitest::EnableWithDialog(s);
  }
  // The tab strip's next or previous tab, as the arrow keys give it.
  void Tab(HWND dialog, int steps) {
    for (; steps > 0; --steps) SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
    for (; steps < 0; ++steps) SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
    mainuitest::Pump();
  }
  // Steps right until the control is on the host (at most eight).
  bool ShowPageWith(HWND dialog, int id) {
    for (int i = 0; i < 8 && !GetDlgItem(dialog, id); ++i) Tab(dialog, 1);
    return GetDlgItem(dialog, id) != nullptr;
  }
  // Scan pressed, the image taken.
  bool ScanAndTake(HWND dialog) {
    mainuitest::Click(dialog, kScan);
    if (!mainuitest::WaitXferReady(s)) return false;
    acqtest::Image got;
    const bool ok = s.Native(&got) == TWRC_XFERDONE;
    s.EndXfer();
    mainuitest::Pump();
    return ok;
  }
  // Byte n of the window the scanner was sent last.
  DWORD Byte(int n) { return fwscsi::TheSim().Value(0, m_target, 0, ("list." + std::to_string(n)).c_str()); }
  std::string Boxes() { return s.folder().ReadFile("boxes.txt"); }
  std::string ModuleProfile(const char* section, const char* key) {
    return s.folder().ReadProfile(acqtest::Source::kDevice, section, key);
  }

  WORD m_target;
  acqtest::Source s;
};

}  // namespace fujitsuui
