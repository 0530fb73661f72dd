// The window block each setting gives, and the window fitted to the bed and
// to the resolutions the scanner takes.
#include <map>
#include <string>
#include <vector>

#include "m309x_fixture.h"

namespace m309xtest {
namespace {

// At 200 dpi one pixel is 1200/200 = 6 window units, so this is x 240, y 600, width 1920 and
// length 240, the four numbers WindowBytes expects. Its 320 pixels are 40 whole bytes of B/W and
// lie well inside the bed, so no width correction changes them.
const DeviceWindow kWindow = {40, 100, 40 + 320, 100 + 40};

struct Setting {
  const char* section;
  const char* key;
  const char* value;
};

// Only the bytes a case lists are compared, so a setting that also changes another byte goes
// unnoticed unless that byte is listed too.
struct WindowCase {
  const char* name;
  const char* model;
  int mode;                       // 0 B/W, 1 grey
  WORD halftone;                  // 0 none, 1..5
  std::vector<Setting> settings;  // the module profile before the load
  std::map<int, int> bytes;       // parameter-list byte -> value
};

// Defaults: colour settings 128, gamma 1, emphasis 1, page follower 0xC0,
// everything else 0.
const WindowCase kCases[] = {
    {"bw_defaults", "M3096GXi", 0, 0, {},
     {{30, 128}, {31, 128}, {32, 0}, {33, 0}, {34, 1}, {35, 0}, {36, 0}, {37, 0}, {49, 1}, {50, 0}, {51, 1},
      {52, 0}, {54, 0}, {55, 0}, {56, 0}, {58, 0xC0}, {61, 0}, {70, 0}}},
    {"colour_settings_bw", "M3096GXi", 0, 0,
     {{"COLOR", "Brightness", "100"}, {"COLOR", "Threshold", "70"}, {"COLOR", "Contrast", "90"}},
     {{30, 100}, {31, 70}, {32, 0}}},
    {"outline_clears_separation_and_emphasis", "M3096GXi", 0, 0,
     {{"IPC", "Outline", "128"}, {"IPC", "AutoSeparation", "128"}, {"IPC", "ImEmphasis", "80"},
      {"IPC", "DTCmode0", "1"}, {"IPC", "VarianceRate", "77"}},
     {{50, 0x80}, {51, 0}, {52, 0}, {54, 0}, {70, 0}, {31, 128}}},
    {"separation_and_emphasis", "M3096GXi", 0, 0,
     {{"IPC", "AutoSeparation", "128"}, {"IPC", "ImEmphasis", "48"}, {"IPC", "GPattern", "3"},
      {"IPC", "PageFollower", "128"}},
     {{52, 0x80}, {51, 0x30}, {49, 3}, {58, 0x80}}},
    {"simplified_dtc_wins", "M3096GXi", 0, 0,
     {{"IPC", "DTCmode0", "1"}, {"IPC", "DTCmode1", "1"}, {"IPC", "VarianceRate", "77"}},
     {{54, 77}, {70, 0x80}, {31, 0}}},
    {"threshold_curve", "M3093GXi", 0, 0,
     {{"IPC", "DTCmode1", "1"}, {"DTC", "DTCmode0", "37"}, {"DTC", "DTCmode1", "34"}},
     {{55, 37}, {56, 34}, {70, 0x40}, {31, 0}, {54, 0}}},
    {"a_halftone_turns_the_dtc_off", "M3097Gi", 0, 2, {{"IPC", "DTCmode1", "1"}, {"COLOR", "Brightness", "100"}},
     {{33, 1}, {35, 0}, {36, 1}, {70, 0}, {31, 128}, {30, 155}}},
    {"error_diffusion", "M3096GXi", 0, 5, {}, {{33, 1}, {35, 2}, {36, 0}, {30, 127}}},
    // A plain M3096: no contrast, no halftone brightness, no threshold curve.
    {"plain_m3096_halftone", "M3096Gi", 0, 1,
     {{"COLOR", "Brightness", "100"}, {"IPC", "GPattern", "2"}, {"DTC", "DTCmode0", "37"}, {"IPC", "DTCmode1", "1"}},
     {{30, 0}, {33, 1}, {35, 0}, {36, 0}, {49, 2}, {55, 0}, {70, 0}}},
    {"plain_m3096_without_option", "M3096G", 0, 0, {{"IPC", "GPattern", "3"}, {"IPC", "ImEmphasis", "80"}},
     {{49, 0}, {51, 0}}},
    {"grey", "M3096GXi", 1, 0,
     {{"COLOR", "Brightness", "100"}, {"COLOR", "Threshold", "70"}, {"COLOR", "Contrast", "90"}},
     {{30, 100}, {31, 70}, {32, 90}, {33, 2}, {34, 8}, {35, 0}, {36, 0}, {37, 0x80}, {49, 0}, {70, 0}}},
    {"grey_plain_m3096_has_no_contrast", "M3096Gi", 1, 0, {{"COLOR", "Contrast", "90"}}, {{32, 0}}},
};

class WindowBytes : public M309xTest, public ::testing::WithParamInterface<WindowCase> {};

// Each case writes its profile entries, loads the module, starts a scan and then looks at the
// parameter list the simulated scanner received. The entries must be written before Load() to
// count as the stored settings.
TEST_P(WindowBytes, EachSettingReachesItsByte) {
  const WindowCase& c = GetParam();
  AddM309x(c.model);
  for (const Setting& s : c.settings) Profile(s.section, s.key, s.value);
  ASSERT_EQ(1, Load());
  Setup(200, c.mode, kWindow);
  Ds().SetBWHalftone(c.halftone);
  // The outer check is on the code that came out of the call, the inner one on StartScan's own
  // return value; both have to be right.
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  // The fixed part of the list.
  EXPECT_NE(0xFFFFFFFFu, ListByte(71));
  // An index past the end reads as 0xFFFFFFFF. With byte 71 present and byte 72 absent the list is
  // exactly 72 bytes: an 8-byte header and the 64-byte descriptor announced in byte 7.
  EXPECT_EQ(0xFFFFFFFFu, ListByte(72));
  EXPECT_EQ(64u, ListByte(7));
  EXPECT_EQ(0u, ListByte(8));
  // The resolution is stored high byte first: 200 is 0x00 in byte 10 and 0xC8 in byte 11.
  EXPECT_EQ(200u, (ListByte(10) << 8) | ListByte(11));
  EXPECT_EQ(240u, Query("window.x"));
  EXPECT_EQ(600u, Query("window.y"));
  EXPECT_EQ(1920u, Query("window.width"));
  EXPECT_EQ(240u, Query("window.length"));
  for (const auto& b : c.bytes) EXPECT_EQ(DWORD(b.second), ListByte(b.first)) << "byte " << b.first;
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(M309x, WindowBytes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// The window is made once: what a grey scan does not set stays from the B/W
// scan before it.
TEST_F(M309xTest, AGreyScanKeepsTheGammaPatternOfTheBWScanBefore) {
  AddM309x("M3096GXi");
  Profile("IPC", "GPattern", "3");
  ASSERT_EQ(1, Load());
  Setup(200, 0, kWindow);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  Setup(200, 1, kWindow);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  // Byte 33 is 2 only for grey, which proves that this is the second scan's list. The 3 in byte 49
  // is therefore left over from the B/W scan; the "grey" case above, with no scan before it, has 0
  // there.
  EXPECT_EQ(2u, ListByte(33));
  EXPECT_EQ(3u, ListByte(49));
}

struct WidthCase {
  const char* name;
  int mode;
  int left, right;               // asked for, pixels at 200 dpi
  int wantLeft, wantRight;       // scanned
};

// The bed of an M3096 is 14031 units: 2338 pixels at 200 dpi.
const WidthCase kWidths[] = {
    {"bw_narrowed_and_centred", 0, 4, 2348, 15, 2327},
    {"bw_moved_left", 0, 20, 2348, 10, 2338},
    {"bw_far_past_the_bed", 0, 4, 2438, 18, 2322},
    {"grey_narrowed", 1, 0, 2340, 0, 2338},
    {"grey_moved_left", 1, 30, 2348, 20, 2338},
    {"inside_the_bed", 1, 30, 2000, 30, 2000},
};

class WidthCorrection : public M309xTest, public ::testing::WithParamInterface<WidthCase> {};

// A window that would fit is shifted left at its full width: 20..2348 becomes 10..2338, still 2328
// pixels. A wider one is cut. The B/W results are whole bytes a line (2312 pixels are 289 bytes),
// while grey may use all 2338.
TEST_P(WidthCorrection, TheWindowEndsOnTheBed) {
  const WidthCase& c = GetParam();
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  Setup(200, c.mode, {int16_t(c.left), 100, int16_t(c.right), 110});
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  const DeviceWindow w = Ds().GetWindow();
  EXPECT_EQ(c.wantLeft, w.left);
  EXPECT_EQ(c.wantRight, w.right);
  EXPECT_EQ(DWORD(c.wantLeft * 6), Query("window.x"));
  EXPECT_EQ(DWORD(c.wantRight - c.wantLeft), Query("window.pixels"));
  // The image is all there.
  std::vector<BYTE> got;
  ASSERT_EQ(0u, Code([&] { got = ReadAll(Query("remaining")); }));
  // The expected chart is built from the corrected window, not the one asked for, so the data must
  // match the place really scanned.
  EXPECT_TRUE(ChartBytes(200, w, c.mode) == got);
}

INSTANTIATE_TEST_SUITE_P(M309x, WidthCorrection, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<WidthCase>& i) { return std::string(i.param.name); });

TEST_F(M309xTest, GreyRunsAtTheNearestHardwareResolution) {
  // The window is rescaled with the resolution so that it covers the same area: from 350 to 300
  // dpi, left 350 becomes 350 * 300 / 350 = 300, and from 100 to 200 dpi every edge doubles.
  struct Case {
    unsigned asked, runs;
    DeviceWindow window, scanned;
  } cases[] = {
      // Equally far from 300 and 400: the first wins.
      {350, 300, {350, 700, 1050, 1050}, {300, 600, 900, 900}},
      {100, 200, {10, 20, 110, 70}, {20, 40, 220, 140}},
      {600, 400, {600, 600, 1200, 900}, {400, 400, 800, 600}},
      {240, 240, {10, 20, 110, 70}, {10, 20, 110, 70}},
  };
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    Setup(c.asked, 1, c.window);
    ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
    EXPECT_EQ(c.runs, Query("window.xres"));
    EXPECT_EQ(c.runs, Query("window.yres"));
    // After StartScan the window is in pixels of the resolution that runs, so a caller has to read
    // it back instead of keeping its own numbers.
    const DeviceWindow w = Ds().GetWindow();
    EXPECT_EQ(c.scanned.left, w.left);
    EXPECT_EQ(c.scanned.top, w.top);
    EXPECT_EQ(c.scanned.right, w.right);
    EXPECT_EQ(c.scanned.bottom, w.bottom);
    // The module stays loaded for all cases, so each scan is ended before the next Setup.
    ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  }
}

TEST_F(M309xTest, AWindowTooWideAbove400DpiIsCroppedOnlyWhenTheUserAgrees) {
  AddM309x("M3096Gi");
  ASSERT_EQ(1, Load());
  // 5000 pixels at 600 dpi are 10000 units, which the 14031-unit bed would hold. What is exceeded
  // here is the pixel limit of a line, not the bed.
  const DeviceWindow wide = {0, 0, 5000, 100};
  Answer(IDCANCEL);
  Setup(600, 0, wide);
  // 0x24 is SET WINDOW. The count is taken just before the start, so an equal count afterwards
  // shows that the refused scan sent no window.
  const DWORD windows = Query("count.24");
  EXPECT_EQ(11u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(windows, Query("count.24"));
  EXPECT_EQ(
      "Crop Error\tThe width you have selected is too large for this unit at this resolution.\nAdjust "
      "automatically?\n",
      Boxes());
  ClearBoxes();
  Answer(IDOK);
  Setup(600, 0, wide);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  // 4764 pixels, in whole bytes a line.
  EXPECT_EQ(4760u, Query("window.pixels"));
  EXPECT_EQ(4760, Ds().GetWindow().right);
}

}  // namespace
}  // namespace m309xtest
