// The Panasonic module in the main scanning dialog: devwurl behind a stub
// and the real engine (in the place of the stub's module), the simulated
// FX-RS308C on the bus of the test program. Its "Adjust" page is a tab of
// its own; what the page sets is what the next window sends.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "module_session.h"
#include "panasonic_ids.h"
#include "screenshot.h"
#include "sim.h"

namespace {

using mainuitest::Pump;

constexpr int kTabList = 4642;
constexpr int kScan = 4416;

std::string TextOf(HWND window) {
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

class AdjustInTheDialog : public acqtest::ModuleSession {
 protected:
  AdjustInTheDialog() : ModuleSession("devwurl.dll") {
    // The bus with its trace showing whole window lists.
    s.folder().WriteFile("bus.ini", "[ZQJASP16]\r\nAdapters=2\r\nTrace=On\r\nTraceData=64\r\nTraceFile=" + Trace() +
                                        "\r\n[Device 1:4:0]\r\nFamily=Panasonic\r\nModel=FX-RS308C\r\n");
    EXPECT_EQ(1, fwscsi::TheSim().SimLoadProfile(s.folder().Path("bus.ini").c_str())) << fwscsi::TheSim().LastError();
    Final({TWPT_GRAY, 100, 1200, 1200, 1200, 600});
  }
  ~AdjustInTheDialog() override {
    Pump();
    s.Close();
    fwscsi::TheSim().SimReset();
    DeleteFileA(Trace().c_str());
    DeleteFileA(s.folder().Path("bus.ini").c_str());
    DeleteFileA(s.folder().Path("boxes.txt").c_str());
    DeleteFileA(ModuleProfile().c_str());
  }
  std::string Trace() { return s.folder().Path("bus.trc"); }
  std::string ModuleProfile() {
    std::string path = s.folder().Path(acqtest::Source::kDevice);
    return path.substr(0, path.size() - 3) + "INI";
  }
  // The dialog with its "Adjust" tab shown: the edge-emphasis edit is on it.
  HWND OpenAdjust() {
    HWND dialog = mainuitest::EnableWithDialog(s);
    if (!dialog) return nullptr;
    for (int tab = 0; tab < 8 && !GetDlgItem(dialog, IDC_PAN_EDGE_EDIT); ++tab) {
      SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
      Pump();
    }
    return GetDlgItem(dialog, IDC_PAN_EDGE_EDIT) ? dialog : nullptr;
  }
  static void Type(HWND dialog, int id, const char* text) { mainuitest::TypeInto(dialog, id, text); }
  static std::vector<std::string> Edits(HWND dialog) {
    std::vector<std::string> out;
    for (int id : {IDC_PAN_CONTRAST_EDIT, IDC_PAN_BRIGHTNESS_EDIT, IDC_PAN_THRESHOLD_EDIT, IDC_PAN_EDGE_EDIT})
      out.push_back(TextOf(GetDlgItem(dialog, id)));
    return out;
  }
  // A slider's position, from its window extra bytes.
  static int SliderPos(HWND dialog, int id) { return short(GetWindowWord(GetDlgItem(dialog, id), 4)); }
  // Scan from the dialog and take the image; the window list sent for it,
  // from the bus trace.
  std::vector<int> ScanAndWindow(HWND dialog) {
    mainuitest::Click(dialog, kScan);
    EXPECT_TRUE(mainuitest::WaitXferReady(s)) << s.Log();
    acqtest::Image got;
    EXPECT_EQ(TWRC_XFERDONE, s.Native(&got)) << s.Log();
    EXPECT_EQ(100u, got.width);
    s.EndXfer();
    std::string last;
    const std::string text = s.folder().ReadFile("bus.trc");
    for (size_t at = text.find("CDB=24"); at != std::string::npos; at = text.find("CDB=24", at + 1))
      last = text.substr(at, text.find('\n', at) - at);
    std::vector<int> bytes;
    const size_t data = last.find(" DATA=");
    if (data == std::string::npos) return bytes;
    for (size_t p = data + 6; p + 2 <= last.find(" HOST="); p += 3) bytes.push_back(std::stoi(last.substr(p, 2), nullptr, 16));
    // What the scanner kept is what was sent.
    for (size_t i = 0; i < bytes.size(); ++i)
      EXPECT_EQ(DWORD(bytes[i]), fwscsi::TheSim().Value(1, 4, 0, ("list." + std::to_string(i)).c_str())) << i;
    return bytes;
  }
};

TEST_F(AdjustInTheDialog, ThePageSetsWhatTheNextWindowSends) {
  ASSERT_TRUE(s.Open()) << s.folder().ReadFile("boxes.txt");
  HWND dialog = OpenAdjust();
  ASSERT_NE(nullptr, dialog) << s.Log();
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "panasonic_adjust.bmp"));
  EXPECT_EQ((std::vector<std::string>{"128", "128", "128", "0"}), Edits(dialog));

  // Typed values: edge emphasis is held to 0..4, the others to 0..255, in
  // the edit and on the slider.
  Type(dialog, IDC_PAN_EDGE_EDIT, "9");
  Type(dialog, IDC_PAN_CONTRAST_EDIT, "300");
  Type(dialog, IDC_PAN_BRIGHTNESS_EDIT, "90");
  Type(dialog, IDC_PAN_THRESHOLD_EDIT, "40");
  EXPECT_EQ((std::vector<std::string>{"255", "90", "40", "4"}), Edits(dialog));
  EXPECT_EQ(4, SliderPos(dialog, IDC_PAN_EDGE));
  EXPECT_EQ(255, SliderPos(dialog, IDC_PAN_CONTRAST));
  std::vector<int> window = ScanAndWindow(dialog);
  ASSERT_EQ(56u, window.size());
  EXPECT_EQ(90, window[30]);   // brightness
  EXPECT_EQ(40, window[31]);   // threshold
  EXPECT_EQ(255, window[32]);  // contrast
  EXPECT_EQ(4, window[49]);    // edge emphasis

  // Defaults, and the next window carries them.
  mainuitest::Click(dialog, IDC_PAN_DEFAULTS);
  EXPECT_EQ((std::vector<std::string>{"128", "128", "128", "0"}), Edits(dialog));
  EXPECT_EQ(0, SliderPos(dialog, IDC_PAN_EDGE));
  window = ScanAndWindow(dialog);
  ASSERT_EQ(56u, window.size());
  EXPECT_EQ((std::vector<int>{128, 128, 128}), std::vector<int>(window.begin() + 30, window.begin() + 33));
  EXPECT_EQ(0, window[49]);

  // Restore reads the module profile.
  WritePrivateProfileStringA("Adjust", "Contrast", "77", ModuleProfile().c_str());
  WritePrivateProfileStringA("Adjust", "Brightness", "66", ModuleProfile().c_str());
  WritePrivateProfileStringA("Adjust", "Threshold", "55", ModuleProfile().c_str());
  WritePrivateProfileStringA("Adjust", "EdEmp", "2", ModuleProfile().c_str());
  mainuitest::Click(dialog, IDC_PAN_RESTORE);
  EXPECT_EQ((std::vector<std::string>{"77", "66", "55", "2"}), Edits(dialog));
  EXPECT_EQ(2, SliderPos(dialog, IDC_PAN_EDGE));
  EXPECT_EQ("", s.folder().ReadFile("boxes.txt"));
}

// Each dialog gets pages of its own, showing what the scanner object holds.
TEST_F(AdjustInTheDialog, EnablingAgainMakesFreshPagesWithTheSettingsKept) {
  ASSERT_TRUE(s.Open());
  HWND dialog = OpenAdjust();
  ASSERT_NE(nullptr, dialog);
  Type(dialog, IDC_PAN_EDGE_EDIT, "3");
  Type(dialog, IDC_PAN_BRIGHTNESS_EDIT, "20");
  for (int round = 0; round < 2; ++round) {
    TW_USERINTERFACE ui = {};
    ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
    Pump();
    dialog = OpenAdjust();
    ASSERT_NE(nullptr, dialog) << round;
    EXPECT_EQ((std::vector<std::string>{"128", "20", "128", "3"}), Edits(dialog)) << round;
  }
  // The edge emphasis reaches the profile when the scanner object goes.
  s.Close();
  char text[16] = {};
  GetPrivateProfileStringA("Adjust", "EdEmp", "", text, sizeof text, ModuleProfile().c_str());
  EXPECT_STREQ("3", text);
}

}  // namespace
