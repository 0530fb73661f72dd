// What the Fujitsu page tests share: a source folder whose device module is
// a Fujitsu module (behind the Microtek stub and the real engine), one
// simulated scanner on this program's bus, message boxes logged, busy waits
// on virtual time; the main dialog opened, its tabs stepped.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "module_session.h"
#include "sim.h"

namespace fujitsuui {

constexpr int kTabList = 4642;
constexpr int kScan = 4416;

class FujitsuDialog : public acqtest::ModuleSession {
 protected:
  // The module file, the simulator family, the scanner's target (host 0) and
  // settings; the FINAL set: the pixel type at `dpi`, one inch square from an
  // inch, half an inch tall.
  FujitsuDialog(const char* module, const char* family, WORD target, const char* settings, int pixelType,
                unsigned dpi)
      : ModuleSession(module), m_target(target) {
    // The bus from a profile of its own, so that its trace shows whole
    // windows.
    std::string devices = settings;
    for (char& ch : devices)
      if (ch == ';') ch = '\n';
    s.folder().WriteFile("bus.ini", "[ZQJASP16]\nAdapters=1\nTrace=On\nTraceData=72\nTraceFile=" +
                                        s.folder().Path("bus.trc") + "\n[Device 0:" + std::to_string(target) +
                                        ":0]\nFamily=" + family + "\n" + devices + "\n");
    EXPECT_EQ(1, fwscsi::TheSim().SimLoadProfile(s.folder().Path("bus.ini").c_str())) << fwscsi::TheSim().LastError();
    Final({pixelType, dpi, 1200, 1200, 1200, 600});
  }
  ~FujitsuDialog() override {
    mainuitest::Pump();
    s.Close();
    fwscsi::TheSim().SimReset();
    DeleteFileA(s.folder().Path("bus.trc").c_str());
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
  // Byte n of the last window in the bus trace (0xFFFFFFFF: none).
  DWORD Byte(int n) {
    std::istringstream trace(s.folder().ReadFile("bus.trc"));
    std::vector<DWORD> last;
    for (std::string line; std::getline(trace, line);) {
      const size_t data = line.find(" DATA=");
      if (line.find(" CDB=24 ") == std::string::npos || data == std::string::npos) continue;
      last.clear();
      std::istringstream bytes(line.substr(data + 6));
      for (std::string word; bytes >> word && word.find('=') == std::string::npos;)
        last.push_back(static_cast<DWORD>(std::stoul(word, nullptr, 16)));
    }
    return n < static_cast<int>(last.size()) ? last[n] : 0xFFFFFFFF;
  }
  std::string Boxes() { return s.folder().ReadFile("boxes.txt"); }
  std::string ModuleProfile(const char* section, const char* key) {
    return s.folder().ReadProfile(acqtest::Source::kDevice, section, key);
  }

  WORD m_target;
};

}  // namespace fujitsuui
