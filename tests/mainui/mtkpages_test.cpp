// The Microtek module's pages in the main dialog, against a simulated
// ScanMaker III or II on the SCSI bus: what a page sets is what the next
// scan's mode select carries (read from the bus trace and from the
// simulated scanner's own state), and what the module profile keeps when
// the device object goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "module_session.h"
#include "screenshot.h"
#include "sim.h"

namespace {

using mainuitest::Pump;

constexpr int kTabList = 4642;
// Balancing ("Color"): slider and edit of red, green, blue, brightness,
// contrast; Adjust: velocity, shadow, highlight, grain.
constexpr int kRed[2] = {7012, 7014}, kGreen[2] = {114, 7015}, kBlue[2] = {117, 7016};
constexpr int kBrightness[2] = {102, 7017}, kContrast[2] = {105, 7018};
constexpr int kVelocity[2] = {7025, 7022}, kShadow[2] = {7026, 7023}, kHighlight[2] = {7027, 7024},
              kGrain[2] = {7029, 7028};
constexpr int kDefaults = 7020, kRestore = 7021;
constexpr int kLogoButton = 7023;

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A slider's position, from its window extra bytes.
short SliderPos(HWND slider) { return static_cast<short>(GetWindowWord(slider, 4)); }

class MicrotekPages : public acqtest::ModuleSession {
 protected:
  MicrotekPages() : ModuleSession("devbanu.dll") {}
  void SetUpScanner(const std::string& settings) {
    fwscsi::TheSim().SimReset();
    ASSERT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 4, 0, "Microtek", settings.c_str()));
    SetEnvironmentVariableA("ZB_WINHELP_LOG", s.folder().Path("help.log").c_str());
    Final({TWPT_GRAY, 300, 1200, 1200, 600, 300});
    s.Final("ActivePage", "0");
  }
  ~MicrotekPages() override {
    Pump();
    s.Close();
    SetEnvironmentVariableA("ZB_WINHELP_LOG", nullptr);
  }
  HWND OpenDialog() {
    if (!s.Open()) return nullptr;
    m_dialog = mainuitest::EnableWithDialog(s);
    return m_dialog;
  }
  // The tab at that index, by the strip's arrow keys from the first.
  void ShowTab(int index) {
    HWND strip = GetDlgItem(m_dialog, kTabList);
    for (int i = 0; i < 6; ++i) SendMessageA(strip, WM_KEYDOWN, VK_LEFT, 0);
    for (int i = 0; i < index; ++i) SendMessageA(strip, WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
  }
  HWND Item(int id) { return GetDlgItem(m_dialog, id); }
  // A value typed into an edit, then the edit told it lost the focus, as
  // when a user moves on (without taking the display's activation from
  // other test programs).
  void Type(const int (&control)[2], const std::string& text) {
    HWND edit = Item(control[1]);
    SetWindowTextA(edit, text.c_str());
    SendMessageA(edit, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Item(kTabList)), 0);
    Pump();
  }
  std::string Shown(const int (&control)[2]) { return TextOf(Item(control[1])); }
  // Scan with the dialog, transfer the image, and give the mode selects.
  std::vector<fwscsi::TraceLine> Scan() {
    fwscsi::Trace trace(s.folder().Path("bus.trc"));
    mainuitest::Click(m_dialog, 4416);
    std::vector<fwscsi::TraceLine> out;
    if (!mainuitest::WaitXferReady(s)) {
      ADD_FAILURE() << "no transfer: " << s.folder().ReadFile("boxes.txt");
      return out;
    }
    acqtest::Image image;
    EXPECT_EQ(TWRC_XFERDONE, s.Native(&image));
    s.EndXfer();
    m_lastTrace = trace.Lines();
    return trace.Of(0x15);
  }
  uint32_t Query(const char* key) {
    uint32_t value = 0xFFFFFFFF;
    fwscsi::TheSim().SimQuery(0, 4, 0, key, &value);
    return value;
  }
  std::string ModuleProfile(const char* key) {
    char text[64] = {};
    GetPrivateProfileStringA("Adjust", key, "", text, sizeof text, s.folder().Path("devbanu.INI").c_str());
    return text;
  }
  int Count(int opcode) {
    int n = 0;
    for (const auto& l : m_lastTrace)
      if (!l.abort && !l.cdb.empty() && l.cdb[0] == opcode) ++n;
    return n;
  }

  HWND m_dialog = nullptr;
  std::vector<fwscsi::TraceLine> m_lastTrace;
};

TEST_F(MicrotekPages, TheLogoColorAndAdjustPagesAreTabsOfTheDialog) {
  SetUpScanner("Model=ScanMakerIII;");
  ASSERT_NE(nullptr, OpenDialog()) << s.folder().ReadFile("boxes.txt");
  // "Custom" holds the logo page's button beside the scan settings.
  ShowTab(1);
  EXPECT_NE(nullptr, Item(kLogoButton));
  EXPECT_TRUE(mainuitest::Screenshot(m_dialog, "mtk_page_custom.bmp"));
  ShowTab(2);
  for (const int* c : {kRed, kGreen, kBlue, kBrightness, kContrast}) {
    ASSERT_NE(nullptr, Item(c[0]));
    EXPECT_TRUE(IsWindowEnabled(Item(c[0])));
    EXPECT_EQ("128", TextOf(Item(c[1])));
  }
  EXPECT_EQ("&Defaults", TextOf(Item(kDefaults)));
  EXPECT_TRUE(mainuitest::Screenshot(m_dialog, "mtk_page_color.bmp"));
  ShowTab(3);
  ASSERT_NE(nullptr, Item(kVelocity[0]));
  EXPECT_EQ("7", Shown(kVelocity));
  EXPECT_EQ("0", Shown(kShadow));
  EXPECT_TRUE(mainuitest::Screenshot(m_dialog, "mtk_page_adjust.bmp"));
  ShowTab(4);
  EXPECT_EQ(nullptr, Item(kVelocity[0]));
}

// Page settings and the mode select they give, byte by byte.
struct ModeCase {
  const char* name;
  const char* scanner;
  int pixelType;
  // Typed on the pages: red, green, blue, brightness, contrast, velocity,
  // shadow, highlight, grain.
  int values[9];
  // Each mode select the scan sends, 10 or 11 bytes (paper length not
  // compared: bytes 8 and 9).
  std::vector<std::vector<int>> lists;
  int vendorSetups;  // commands 16 and 10 each
};

TEST_F(MicrotekPages, PageSettingsAreTheModeSelectOfTheNextScan) {
  const ModeCase cases[] = {
      {"III grey", "Model=ScanMakerIII;", TWPT_GRAY, {40, 100, 250, 200, 60, 3, 20, 30, 4},
       {{0x8B, 50, 11, 4, 4, 5, 20, 225, -1, -1, 0x80}}, 1},
      {"III colour, one pass", "Model=ScanMakerIII;", TWPT_RGB, {40, 100, 250, 200, 60, 6, 0, 10, 0},
       {{0xAB, 50, 3, 4, 0, 2, 0, 245, -1, -1, 0x80},
        {0xCB, 50, 6, 4, 0, 2, 0, 245, -1, -1, 0x80},
        {0xEB, 50, 14, 4, 0, 2, 0, 245, -1, -1, 0x80}},
       1},
      {"II grey", "Model=ScanMakerII;", TWPT_GRAY, {128, 128, 128, 19, 255, 1, 5, 0, 11},
       {{0x8B, 100, 2, 14, 11, 7, 5, 255, -1, -1}}, 0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpScanner(c.scanner);
    s.Final("FINALPixelType", std::to_string(c.pixelType));
    ASSERT_NE(nullptr, OpenDialog()) << s.folder().ReadFile("boxes.txt");
    ShowTab(2);
    const int* colour[5] = {kRed, kGreen, kBlue, kBrightness, kContrast};
    for (int i = 0; i < 5; ++i) Type(*reinterpret_cast<const int(*)[2]>(colour[i]), std::to_string(c.values[i]));
    ShowTab(3);
    const int* adjust[4] = {kVelocity, kShadow, kHighlight, kGrain};
    for (int i = 0; i < 4; ++i) Type(*reinterpret_cast<const int(*)[2]>(adjust[i]), std::to_string(c.values[5 + i]));
    std::vector<fwscsi::TraceLine> sent = Scan();
    ASSERT_EQ(c.lists.size(), sent.size());
    for (size_t k = 0; k < sent.size(); ++k) {
      const std::vector<int>& want = c.lists[k];
      ASSERT_EQ(static_cast<int>(want.size()), sent[k].cdb.size() > 4 ? sent[k].cdb[4] : -1) << "list " << k;
      ASSERT_EQ(want.size(), sent[k].data.size()) << sent[k].text;
      for (size_t b = 0; b < want.size(); ++b)
        if (want[b] >= 0) EXPECT_EQ(want[b], sent[k].data[b]) << "list " << k << " byte " << b << ": " << sent[k].text;
    }
    // The scanner kept the last list it accepted.
    const std::vector<int>& last = c.lists.back();
    for (size_t b : {size_t(2), size_t(3), size_t(4), size_t(5), size_t(6), size_t(7)})
      EXPECT_EQ(static_cast<uint32_t>(last[b]), Query(("mode." + std::to_string(b)).c_str())) << b;
    EXPECT_EQ(static_cast<uint32_t>(last.size()), Query("mode.length"));
    EXPECT_EQ(c.vendorSetups, Count(0x16));
    EXPECT_EQ(c.vendorSetups, Count(0x10));
    for (const auto& l : m_lastTrace) {
      if (l.abort || l.cdb.size() < 6) continue;
      if (l.cdb[0] == 0x16) {
        // Ten zero bytes.
        EXPECT_EQ(10, l.cdb[4]);
        EXPECT_EQ(std::vector<int>(10, 0), l.data) << l.text;
      }
      if (l.cdb[0] == 0x10) EXPECT_EQ((std::vector<int>{0x10, 0, 0, 0, 0xFA, 0}), l.cdb) << l.text;
    }
    // The device object goes with the source: the module profile keeps the
    // Adjust page's values.
    s.Close();
    EXPECT_EQ(std::to_string(c.values[5]), ModuleProfile("Velocity"));
    EXPECT_EQ(std::to_string(c.values[6]), ModuleProfile("Shadow"));
    EXPECT_EQ(std::to_string(c.values[7]), ModuleProfile("Highlight"));
    EXPECT_EQ(std::to_string(c.values[8]), ModuleProfile("Grain"));
    EXPECT_EQ(std::to_string(c.values[3]), ModuleProfile("Brightness"));
  }
}

TEST_F(MicrotekPages, ATypedValueOutOfRangeIsHeldToTheSlidersRange) {
  SetUpScanner("Model=ScanMakerIII;");
  ASSERT_NE(nullptr, OpenDialog());
  ShowTab(3);
  Type(kShadow, "300");
  EXPECT_EQ("255", Shown(kShadow));
  EXPECT_EQ(255, SliderPos(Item(kShadow[0])));
  Type(kShadow, "10");
  Type(kVelocity, "9");
  EXPECT_EQ("7", Shown(kVelocity));
  EXPECT_EQ(7, SliderPos(Item(kVelocity[0])));
  Type(kGrain, "40");
  EXPECT_EQ("11", Shown(kGrain));
  std::vector<fwscsi::TraceLine> sent = Scan();
  ASSERT_EQ(1u, sent.size());
  ASSERT_GE(sent[0].data.size(), 8u);
  EXPECT_EQ(1, sent[0].data[5]);   // 8 - 7
  EXPECT_EQ(10, sent[0].data[6]);  // shadow
  EXPECT_EQ(11, sent[0].data[4]);  // grain
}

TEST_F(MicrotekPages, TheVelocityThumbCanBeDraggedAndItsTrackPositionIsStored) {
  SetUpScanner("Model=ScanMakerIII;");
  ASSERT_NE(nullptr, OpenDialog());
  ShowTab(3);
  HWND slider = Item(kVelocity[0]);
  ASSERT_NE(nullptr, slider);
  // The slider under a dragged thumb: its track position, then its report.
  SetWindowWord(slider, 16, 2);
  SendMessageA(m_dialog, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2), reinterpret_cast<LPARAM>(slider));
  Pump();
  EXPECT_EQ(2, SliderPos(slider));
  EXPECT_EQ("2", Shown(kVelocity));
  std::vector<fwscsi::TraceLine> sent = Scan();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(6, sent[0].data[5]);  // 8 - 2
}

TEST_F(MicrotekPages, DefaultsAndRestore) {
  SetUpScanner("Model=ScanMakerIII;");
  ASSERT_NE(nullptr, OpenDialog());
  ShowTab(3);
  Type(kVelocity, "2");
  Type(kShadow, "50");
  mainuitest::Click(m_dialog, kDefaults);
  EXPECT_EQ("7", Shown(kVelocity));
  EXPECT_EQ("0", Shown(kShadow));
  EXPECT_EQ("0", Shown(kHighlight));
  EXPECT_EQ("0", Shown(kGrain));
  // Restore reads the module profile as it stands.
  const std::string ini = s.folder().Path("devbanu.INI");
  WritePrivateProfileStringA("Adjust", "Velocity", "4", ini.c_str());
  WritePrivateProfileStringA("Adjust", "Shadow", "12", ini.c_str());
  WritePrivateProfileStringA("Adjust", "Highlight", "34", ini.c_str());
  WritePrivateProfileStringA("Adjust", "Grain", "5", ini.c_str());
  WritePrivateProfileStringA("Adjust", "Contrast", "77", ini.c_str());
  mainuitest::Click(m_dialog, kRestore);
  EXPECT_EQ("4", Shown(kVelocity));
  EXPECT_EQ("12", Shown(kShadow));
  EXPECT_EQ("34", Shown(kHighlight));
  EXPECT_EQ("5", Shown(kGrain));
  ShowTab(2);
  mainuitest::Click(m_dialog, kRestore);
  EXPECT_EQ("77", Shown(kContrast));
  Type(kRed, "3");
  mainuitest::Click(m_dialog, kDefaults);
  for (const int* c : {kRed, kGreen, kBlue, kBrightness, kContrast}) EXPECT_EQ("128", TextOf(Item(c[1])));
}

// An application's loop: every queued message goes to the source first.
void RunEventLoop(acqtest::Source& source) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TW_EVENT event = {&msg, MSG_NULL};
    if (source.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

TEST_F(MicrotekPages, AMnemonicThroughTheEventLoopPressesThePagesButton) {
  SetUpScanner("Model=ScanMakerIII;");
  ASSERT_NE(nullptr, OpenDialog());
  ShowTab(3);
  HWND edit = Item(kShadow[1]);
  EXPECT_TRUE(mainuitest::WithFocus([&] {
    Type(kVelocity, "2");
    if (!mainuitest::FocusOn(edit)) return false;
    // Alt+D: "&Defaults".
    PostMessageA(edit, WM_SYSKEYDOWN, 'D', 0x20000001);
    PostMessageA(edit, WM_SYSCHAR, 'd', 0x20000001);
    PostMessageA(edit, WM_SYSKEYUP, 'D', 0xE0000001);
    RunEventLoop(s);
    return Shown(kVelocity) == "7";
  }));
}

TEST_F(MicrotekPages, AGreyOnlyScannerShowsTheColourControlsDisabledAndKeepsThem) {
  SetUpScanner("Model=ScanMakerIII;Inquiry71=0;");
  ASSERT_NE(nullptr, OpenDialog());
  ShowTab(2);
  for (const int* c : {kRed, kGreen, kBlue}) {
    EXPECT_FALSE(IsWindowEnabled(Item(c[0]))) << c[0];
    EXPECT_FALSE(IsWindowEnabled(Item(c[1]))) << c[1];
  }
  EXPECT_TRUE(IsWindowEnabled(Item(kBrightness[0])));
  // Defaults and Restore leave red, green and blue as they are.
  SetWindowTextA(Item(kRed[1]), "9");
  Type(kBrightness, "20");
  mainuitest::Click(m_dialog, kDefaults);
  EXPECT_EQ("128", Shown(kBrightness));
  EXPECT_EQ("9", Shown(kRed));
  WritePrivateProfileStringA("Adjust", "Red", "1", s.folder().Path("devbanu.INI").c_str());
  mainuitest::Click(m_dialog, kRestore);
  EXPECT_EQ("9", Shown(kRed));
  EXPECT_TRUE(mainuitest::Screenshot(m_dialog, "mtk_page_color_grey_only.bmp"));
  // No vendor set-up for this scanner.
  Scan();
  EXPECT_EQ(0, Count(0x16));
}

TEST_F(MicrotekPages, PagesSurviveTwoCreateAndDestroyCyclesAndANewDialog) {
  SetUpScanner("Model=ScanMakerIII;");
  ASSERT_NE(nullptr, OpenDialog());
  for (int round = 0; round < 2; ++round) {
    ShowTab(3);
    Type(kShadow, std::to_string(10 + round));
    ShowTab(2);
    Type(kContrast, std::to_string(90 + round));
    ShowTab(0);
    ShowTab(3);
    EXPECT_EQ(std::to_string(10 + round), Shown(kShadow)) << round;
    ShowTab(2);
    EXPECT_EQ(std::to_string(90 + round), Shown(kContrast)) << round;
  }
  // A second dialog of the same source gets pages of its own.
  ASSERT_EQ(TWRC_SUCCESS, s.Disable());
  m_dialog = mainuitest::EnableWithDialog(s);
  ASSERT_NE(nullptr, m_dialog);
  ShowTab(3);
  EXPECT_EQ("11", Shown(kShadow));
  EXPECT_EQ(m_dialog, GetParent(Item(kShadow[1])));
}

TEST_F(MicrotekPages, F1OnEachPageOpensItsContextInTheModulesHelp) {
  SetUpScanner("Model=ScanMakerIII;");
  ASSERT_NE(nullptr, OpenDialog());
  struct {
    int tab;
    int focus;
    DWORD context;
  } cases[] = {{2, kBrightness[1], 15}, {3, kVelocity[1], 1}};
  for (const auto& c : cases) {
    ShowTab(c.tab);
    const std::string wanted =
        s.folder().Path("devbanu.HLP") + "\t" + std::to_string(HELP_CONTEXT) + "\t" + std::to_string(c.context);
    EXPECT_TRUE(mainuitest::WithFocus([&] {
      if (!mainuitest::FocusOn(Item(c.focus))) return false;
      HELPINFO info = {sizeof info};
      SendMessageA(m_dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      const std::string help = s.folder().ReadFile("help.log");
      return help.size() >= wanted.size() + 1 && help.rfind(wanted) != std::string::npos &&
             help.rfind(wanted) + wanted.size() + 2 >= help.size();
    })) << s.folder().ReadFile("help.log");
  }
}

}  // namespace
