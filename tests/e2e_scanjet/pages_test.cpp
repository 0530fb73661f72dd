// The ScanJet's Color page in the engine's main dialog: devtorn behind a
// stub, in this program with the engine and a simulated ScanJet on the bus
// of its ZQJASP16.DLL; the page's controls driven by their messages under
// Xvfb (pictures in the test-output folder), then Scan: what the page set is
// in the escape sequences of that scan and in its pixels, and in the module
// profile afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "hpchain.h"
#include "module_session.h"
#include "screenshot.h"
#include "sim.h"

namespace hpe2e {
namespace {

using mainuitest::Pump;

constexpr int kTabList = 4642;
constexpr int kScanButton = 4416;
constexpr int kInverse = 7028, kAutoBk = 7029, kFilter = 7008;
constexpr int kContrastSlider = 105, kIntensityEdit = 7017, kContrastEdit = 7018;
constexpr int kDefaults = 7020, kRestore = 7021;

std::string Text(HWND dialog, int id) {
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

class ColorPage : public acqtest::ModuleSession {
 protected:
  ColorPage() : ModuleSession("devtorn.dll") {
    fwscsi::TheSim().SimReset();
    fwscsi::TheSim().SimSetAdapters(2);
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(1, 1, 0, "ScanJet", "Model=IIcx;"));
    Final({TWPT_GRAY, 150, kFrame.left, kFrame.top, kFrame.width, kFrame.height});
  }
  ~ColorPage() override {
    Pump();
    s.Close();
    DeleteFileA(s.folder().Path("boxes.txt").c_str());
    DeleteFileA(Profile().c_str());
    fwscsi::TheSim().SimReset();
  }
  // The module profile beside the module.
  std::string Profile() { return s.folder().Path("devbanu.INI"); }
  std::string ProfileValue(const char* section, const char* key) {
    char text[64] = {};
    GetPrivateProfileStringA(section, key, "", text, sizeof text, Profile().c_str());
    return text;
  }
  // The Color tab, reached as the user's right-arrow key reaches it.
  bool ShowColorPage(HWND dialog) {
    for (int i = 0; i < 6 && !GetDlgItem(dialog, kInverse); ++i) {
      SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
      Pump();
    }
    return GetDlgItem(dialog, kInverse) != nullptr;
  }
  void Type(HWND dialog, int edit, const char* text) { mainuitest::TypeInto(dialog, edit, text); }

  // 0.48 inch: the frame of the end-to-end scans, in the profile's units.
  static constexpr Frame kFrame = e2e::kChartFrame;
};

TEST_F(ColorPage, ShowsTheScannersSettingsAndItsChangesGoIntoTheNextScan) {
  ASSERT_TRUE(s.Open()) << s.folder().ReadFile("boxes.txt");
  HWND dialog = mainuitest::EnableWithDialog(s);
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(ShowColorPage(dialog));
  {
    // The bus search's progress dialog went with the search.
    struct Find {
      static BOOL CALLBACK Each(HWND hwnd, LPARAM param) {
        char text[64] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        if (IsWindowVisible(hwnd) && std::string(text).rfind("Scanning Host", 0) == 0) ++*reinterpret_cast<int*>(param);
        return TRUE;
      }
    };
    int found = 0;
    EnumThreadWindows(GetCurrentThreadId(), Find::Each, reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(0, found);
  }
  // Whatever the search's dialog left on the screen is painted over.
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "scanjet_page_color.bmp"));
  // As the profile left them: nothing checked, the first filter, both
  // sliders in the middle.
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, kInverse));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, kAutoBk));
  HWND filter = GetDlgItem(dialog, kFilter);
  ASSERT_EQ(4, SendMessageA(filter, CB_GETCOUNT, 0, 0));
  char name[64] = {};
  SendMessageA(filter, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ("2 Pixel Averaging", name);
  EXPECT_EQ(0, SendMessageA(filter, CB_GETCURSEL, 0, 0));
  EXPECT_EQ("128", Text(dialog, kIntensityEdit));
  EXPECT_EQ("128", Text(dialog, kContrastEdit));

  // Defaults and Restore (no profile values yet) put both back to 128.
  Type(dialog, kIntensityEdit, "30");
  EXPECT_EQ("30", Text(dialog, kIntensityEdit));
  mainuitest::Click(dialog, kDefaults);
  EXPECT_EQ("128", Text(dialog, kIntensityEdit));
  Type(dialog, kContrastEdit, "300");  // limited to 255
  EXPECT_EQ("255", Text(dialog, kContrastEdit));
  mainuitest::Click(dialog, kRestore);
  EXPECT_EQ("128", Text(dialog, kContrastEdit));

  // The settings of the next scan.
  SendDlgItemMessageA(dialog, kInverse, BM_CLICK, 0, 0);
  SendDlgItemMessageA(dialog, kAutoBk, BM_CLICK, 0, 0);
  SendMessageA(filter, CB_SETCURSEL, 2, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFilter, CBN_SELCHANGE), reinterpret_cast<LPARAM>(filter));
  Type(dialog, kIntensityEdit, "60");
  // Dragging the contrast slider's thumb from the middle to the right: the
  // edit follows each step of the drag.
  HWND slider = GetDlgItem(dialog, kContrastSlider);
  RECT r;
  GetClientRect(slider, &r);
  const int y = r.bottom / 2;
  SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, y));
  SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right * 5 / 8, y));
  Pump();
  const int first = std::atoi(Text(dialog, kContrastEdit).c_str());
  EXPECT_GT(first, 128);
  SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right * 3 / 4, y));
  SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(r.right * 3 / 4, y));
  Pump();
  const int contrast = std::atoi(Text(dialog, kContrastEdit).c_str());
  EXPECT_GT(contrast, first);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, kInverse));
  EXPECT_EQ("60", Text(dialog, kIntensityEdit));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "scanjet_page_color_changed.bmp"));

  const std::string trace = s.folder().Path("bus.trc");
  fwscsi::Trace bus(trace);
  mainuitest::Click(dialog, kScanButton);
  ASSERT_TRUE(mainuitest::WaitXferReady(s)) << s.Log();
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, s.Native(&got)) << s.Log();
  s.EndXfer();
  Tone tone;
  tone.brightness = 60;
  tone.contrast = contrast;
  tone.inverse = 1;
  EXPECT_EQ("", acqtest::ComparePixels(got, HpImage(150, kFrame, TWPT_GRAY, tone)));
  std::vector<std::string> sends;
  for (const fwscsi::TraceLine& line : bus.Of(0x0A)) {
    const size_t at = line.text.find("DATA=");
    std::string text;
    for (size_t i = at + 5; at != std::string::npos && i + 1 < line.text.size() && line.text[i] != 'H'; i += 3) {
      const int b = std::stoi(line.text.substr(i, 2), nullptr, 16);
      text += b == 0x1B ? std::string("ESC") : std::string(1, char(b));
    }
    sends.push_back(text);
  }
  const std::string contrastSent = "ESC*a" + std::to_string(contrast - 127) + "K";
  for (const std::string& want : {std::string("ESC*a0I"), std::string("ESC*a1B"), std::string("ESC*a-67L"), contrastSent})
    EXPECT_NE(sends.end(), std::find(sends.begin(), sends.end(), want)) << want;

  // The module keeps them in its profile when the source closes.
  s.Close();
  EXPECT_EQ("1", ProfileValue("HPSpecial", "InverseState"));
  EXPECT_EQ("1", ProfileValue("HPSpecial", "AutoBkState"));
  EXPECT_EQ("2", ProfileValue("HPSpecial", "FilterIndex"));
  EXPECT_EQ("60", ProfileValue("Adjust", "Brightness"));
  EXPECT_EQ(std::to_string(contrast), ProfileValue("Adjust", "Contrast"));
  EXPECT_EQ("", s.folder().ReadFile("boxes.txt"));
}

}  // namespace
}  // namespace hpe2e
