// The DG_IMAGE handlers by state, and what DAT_IMAGEINFO, DAT_IMAGELAYOUT,
// DAT_PALETTE8 and the colour DATs answer; one whole path through
// twacquire as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "twacquire_child.h"
#include "zbtest/child.h"

namespace {

using acqtest::Image;
using acqtest::Source;

double FromFix32(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

TW_FIX32 ToFix32(double v) {
  long n = static_cast<long>(v * 65536.0 + 0.5);
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(n >> 16);
  f.Frac = static_cast<TW_UINT16>(n & 0xFFFF);
  return f;
}

// Brings a source to state 4, 5, 6 or 7.
bool ToState(Source& s, int state) {
  if (!s.Open()) return false;
  if (state == 4) return true;
  if (state == 5) {
    // Enabled with the source's own dialog: state 5 until the user scans.
    TW_USERINTERFACE ui = {1, 0, nullptr};
    return s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
  }
  if (!s.Enable()) return false;
  return state == 6 || s.Native(nullptr) == TWRC_XFERDONE;
}

struct Row {
  TW_UINT16 dat, msg;
  int code[4];  // condition code in states 4, 5, 6, 7; -1 success, -2 not tried
};

const int S = -1, N = -2;

const Row kRows[] = {
    {DAT_IMAGEINFO, MSG_GET, {11, 11, S, 11}},
    {DAT_IMAGEINFO, MSG_SET, {11, 11, 5, 11}},
    {DAT_IMAGELAYOUT, MSG_GET, {S, S, S, 11}},
    {DAT_IMAGELAYOUT, MSG_GETDEFAULT, {S, S, S, 11}},
    {DAT_IMAGELAYOUT, MSG_RESET, {S, 11, 11, 11}},
    {DAT_IMAGELAYOUT, MSG_SET, {S, 11, 11, 11}},
    {DAT_IMAGEMEMXFER, MSG_GET, {11, 11, N, N}},
    {DAT_IMAGENATIVEXFER, MSG_GET, {11, 11, N, 11}},
    {DAT_IMAGEFILEXFER, MSG_GET, {11, 11, N, 11}},
    {DAT_CIECOLOR, MSG_GET, {5, 5, 5, 11}},
    {DAT_GRAYRESPONSE, MSG_SET, {9, 11, 11, 11}},
    {DAT_GRAYRESPONSE, MSG_RESET, {9, 11, 11, 11}},
    {DAT_GRAYRESPONSE, MSG_GET, {5, 11, 11, 11}},
    {DAT_RGBRESPONSE, MSG_SET, {9, 11, 11, 11}},
    {DAT_RGBRESPONSE, MSG_RESET, {9, 11, 11, 11}},
    {DAT_JPEGCOMPRESSION, MSG_GET, {9, 9, 9, 11}},
    {DAT_JPEGCOMPRESSION, MSG_GETDEFAULT, {9, 9, 9, 11}},
    {DAT_JPEGCOMPRESSION, MSG_SET, {9, 11, 11, 11}},
    {DAT_JPEGCOMPRESSION, MSG_RESET, {9, 11, 11, 11}},
    {DAT_JPEGCOMPRESSION, MSG_GETCURRENT, {5, 5, 5, 11}},
    {DAT_PALETTE8, MSG_GET, {S, S, S, S}},
    {DAT_PALETTE8, MSG_GETDEFAULT, {S, S, S, S}},
    {DAT_PALETTE8, MSG_RESET, {S, S, S, S}},
    {DAT_PALETTE8, MSG_SET, {5, 11, 11, 11}},
    {0x010B, MSG_GET, {5, 5, 5, 5}},
};

class ByState : public ::testing::TestWithParam<int> {};

TEST_P(ByState, EveryTripletAnswersAsItsStateAllows) {
  const int state = GetParam();
  Source s;
  s.Frame(0, 0, 16, 16);
  ASSERT_TRUE(ToState(s, state)) << s.Log();
  union {
    TW_IMAGEINFO info;
    TW_IMAGELAYOUT layout;
    TW_IMAGEMEMXFER memory;
    TW_PALETTE8 palette;
    TW_UINT32 handle;
    uint8_t bytes[2048];
  } data;
  for (const Row& row : kRows) {
    int want = row.code[state - 4];
    if (want == N) continue;
    std::memset(&data, 0, sizeof data);
    if (row.dat == DAT_IMAGELAYOUT && row.msg == MSG_SET) {
      s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &data.layout);
    }
    TW_UINT16 rc = s.Call(DG_IMAGE, row.dat, row.msg, &data);
    std::string what = "DAT " + std::to_string(row.dat) + " MSG " + std::to_string(row.msg) + " in state " +
                       std::to_string(state);
    if (want == S) {
      EXPECT_EQ(TWRC_SUCCESS, rc) << what;
    } else {
      EXPECT_EQ(TWRC_FAILURE, rc) << what;
      EXPECT_EQ(want, s.ConditionCode()) << what;
    }
  }
  if (state == 7) {
    std::string log = s.Log();
    EXPECT_NE(std::string::npos, log.find("*** Application Bug!App called Palette8 in state 7.")) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Acquire, ByState, ::testing::Values(4, 5, 6, 7),
                         [](const ::testing::TestParamInfo<int>& i) { return "state" + std::to_string(i.param); });

TEST(ImageInfo, DescribesTheImageAboutToBeDeliveredInPixels) {
  struct Case {
    int pixelType, rotation;
    TW_INT32 width, length;
    TW_INT16 samples, bits, bitsPerPixel;
  };
  const Case cases[] = {
      {TWPT_RGB, 0, 16, 20, 3, 8, 24},
      {TWPT_BW, 0, 32, 20, 1, 1, 1},
      {TWPT_GRAY, 1, 20, 16, 1, 8, 8},
      {TWPT_PALETTE, 0, 16, 20, 1, 8, 8},
  };
  for (const Case& c : cases) {
    Source s;
    s.Frame(4, 4, 16, 20);
    s.Final("FINALPixelType", std::to_string(c.pixelType));
    s.Final("FINALRotation", std::to_string(c.rotation));
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.Enable()) << s.Log();
    TW_IMAGEINFO info;
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));
    EXPECT_EQ(100, info.XResolution.Whole);
    EXPECT_EQ(0, info.XResolution.Frac);
    EXPECT_EQ(100, info.YResolution.Whole);
    EXPECT_EQ(0, info.YResolution.Frac);
    EXPECT_EQ(c.width, info.ImageWidth) << c.pixelType;
    EXPECT_EQ(c.length, info.ImageLength) << c.pixelType;
    EXPECT_EQ(c.samples, info.SamplesPerPixel);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(i < c.samples ? c.bits : 0, info.BitsPerSample[i]) << i;
    EXPECT_EQ(c.bitsPerPixel, info.BitsPerPixel);
    EXPECT_EQ(0, info.Planar);
    EXPECT_EQ(c.pixelType, info.PixelType);
    EXPECT_EQ(TWCP_NONE, info.Compression);
  }
}

TEST(ImageLayout, GetsSetsAndResetsTheFrameInTheApplicationsUnit) {
  Source s;
  s.Frame(12, 24, 120, 60);
  ASSERT_TRUE(s.Open());
  TW_IMAGELAYOUT layout = {};
  ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
  EXPECT_NEAR(0.12, FromFix32(layout.Frame.Left), 1e-4);
  EXPECT_NEAR(0.24, FromFix32(layout.Frame.Top), 1e-4);
  EXPECT_NEAR(1.32, FromFix32(layout.Frame.Right), 1e-4);
  EXPECT_NEAR(0.84, FromFix32(layout.Frame.Bottom), 1e-4);
  EXPECT_EQ(1u, layout.DocumentNumber);
  EXPECT_EQ(1u, layout.PageNumber);
  EXPECT_EQ(1u, layout.FrameNumber);

  ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &layout));
  EXPECT_EQ(0.0, FromFix32(layout.Frame.Left));
  EXPECT_NEAR(8.5, FromFix32(layout.Frame.Right), 1e-4);
  EXPECT_NEAR(14000 / 1200.0, FromFix32(layout.Frame.Bottom), 1e-4);

  // A right edge beyond the bed is cut to it and still accepted.
  layout.Frame.Left = ToFix32(1.0);
  layout.Frame.Top = ToFix32(1.0);
  layout.Frame.Right = ToFix32(9.5);
  layout.Frame.Bottom = ToFix32(2.0);
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
  ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
  EXPECT_NEAR(8.5, FromFix32(layout.Frame.Right), 1e-3);
  // An origin that has to be clamped is a bad value; what was set stays.
  layout.Frame.Left = ToFix32(8.49);
  layout.Frame.Right = ToFix32(8.5);
  EXPECT_EQ(TWRC_FAILURE, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
  EXPECT_EQ(TWCC_BADVALUE, s.ConditionCode());

  // An empty or inverted frame is refused and nothing of it is stored.
  layout.Frame = {ToFix32(1.0), ToFix32(1.0), ToFix32(3.0), ToFix32(2.0)};
  ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
  const TW_FRAME bad[] = {
      {ToFix32(2.0), ToFix32(1.0), ToFix32(2.0), ToFix32(4.0)},     // no width
      {ToFix32(2.0), ToFix32(3.0), ToFix32(1.0), ToFix32(4.0)},     // right before left
      {ToFix32(1.0), ToFix32(1.0), ToFix32(3.0), ToFix32(-26763)},  // bottom far above the top
  };
  for (const TW_FRAME& frame : bad) {
    layout.Frame = frame;
    EXPECT_EQ(TWRC_FAILURE, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
    EXPECT_EQ(TWCC_BADVALUE, s.ConditionCode());
    ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
    EXPECT_NEAR(1.0, FromFix32(layout.Frame.Left), 1e-3);
    EXPECT_NEAR(1.0, FromFix32(layout.Frame.Top), 1e-3);
    EXPECT_NEAR(3.0, FromFix32(layout.Frame.Right), 1e-3);
    EXPECT_NEAR(2.0, FromFix32(layout.Frame.Bottom), 1e-3);
  }

  ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout));
  EXPECT_EQ(0.0, FromFix32(layout.Frame.Left));
  EXPECT_NEAR(8.5, FromFix32(layout.Frame.Right), 1e-4);
  ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
  EXPECT_NEAR(8.5, FromFix32(layout.Frame.Right), 1e-4);
  EXPECT_NEAR(14000 / 1200.0, FromFix32(layout.Frame.Bottom), 1e-3);
}

TEST(Palette8, AnswersThePaletteOfThePixelType) {
  struct Case {
    int pixelType;
    TW_UINT16 numColors;
  };
  for (const Case& c : {Case{TWPT_PALETTE, 236}, Case{TWPT_GRAY, 256}, Case{TWPT_RGB, 256}}) {
    Source s;
    s.Final("FINALPixelType", std::to_string(c.pixelType));
    ASSERT_TRUE(s.Open());
    for (TW_UINT16 msg : {MSG_GET, MSG_GETDEFAULT, MSG_RESET}) {
      TW_PALETTE8 palette;
      std::memset(&palette, 0xAB, sizeof palette);
      ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_PALETTE8, msg, &palette));
      EXPECT_EQ(c.numColors, palette.NumColors);
      if (c.pixelType == TWPT_PALETTE) {
        EXPECT_EQ(TWPA_RGB, palette.PaletteType);
        const TW_ELEMENT8& red = palette.Colors[1];  // innermost loop: the first channel
        EXPECT_EQ(1, red.Index);
        EXPECT_EQ(51, red.Channel1);
        EXPECT_EQ(0, red.Channel2);
        EXPECT_EQ(0, red.Channel3);
        const TW_ELEMENT8& blue = palette.Colors[36];
        EXPECT_EQ(0, blue.Channel1);
        EXPECT_EQ(51, blue.Channel3);
        for (int k : {215, 235}) {
          EXPECT_EQ(k, palette.Colors[k].Index);
          EXPECT_EQ(255, palette.Colors[k].Channel1);
          EXPECT_EQ(255, palette.Colors[k].Channel2);
          EXPECT_EQ(255, palette.Colors[k].Channel3);
        }
        EXPECT_EQ(0, palette.Colors[216].Channel1);
        EXPECT_EQ(13, palette.Colors[217].Channel2);
        EXPECT_EQ(0xAB, palette.Colors[236].Index);  // the rest is left alone
      } else if (c.pixelType == TWPT_GRAY) {
        EXPECT_EQ(TWPA_GRAY, palette.PaletteType);
        for (int k : {0, 1, 128, 255}) {
          EXPECT_EQ(k, palette.Colors[k].Index);
          EXPECT_EQ(k, palette.Colors[k].Channel1);
          EXPECT_EQ(k, palette.Colors[k].Channel3);
        }
      } else {
        EXPECT_EQ(0xABAB, palette.PaletteType);
        EXPECT_EQ(0xAB, palette.Colors[0].Channel1);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// twacquire

using Child = acqtest::ChildRun;

Child RunTwacquire(Source& s, const std::string& args) {
  zbtest::ChildOptions o;
  o.commandLine = "\"" + devtest::BinDir() + "twacquire.exe\" " + args;
  o.directory = s.folder().dir();
  o.environment = {{"ZB_TWAIN_DIR", s.folder().dir()}, {"ZB_MSGBOX_LOG", s.folder().Path("boxes.txt")}};
  zbtest::ChildResult r = zbtest::RunChild(o);
  Child child;
  child.exitCode = r.exitCode;
  child.out = r.out + r.err;
  return child;
}

class Twacquire : public ::testing::TestWithParam<const char*> {};

TEST_P(Twacquire, TheApplicationWritesTheScannedPixels) {
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((devtest::BinDir() + "twacquire.exe").c_str()))
      << "twacquire.exe is not beside the tests";
  const std::string xfer = GetParam();
  Source s;
  // The device takes whatever the application negotiates; the scan is the
  // engine's "FINAL" set: a colour frame of 40 x 30 pixels.
  s.Device("Negotiate", "0,0");
  s.Device("Interleave", "4");
  s.Frame(8, 8, 40, 30);
  s.Final("FINALPixelType", std::to_string(TWPT_RGB));
  std::string out = s.folder().Path("out.bmp");
  Child child = RunTwacquire(s, "--source \"" + std::string(Source::kProduct) + "\" --xfer " + xfer + " --out \"" +
                                    out + "\"");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << s.Log();
  Image image = acqtest::FromBmpFile(out);
  EXPECT_EQ("", acqtest::ComparePixels(image, acqtest::Expected(40, 30, TWPT_RGB, 0, false))) << child.out;
  EXPECT_TRUE(s.TempFiles().empty()) << s.TempFiles().front();
  EXPECT_EQ(1, devtest::Count(s.Trace(), "StopScan"));
}

INSTANTIATE_TEST_SUITE_P(Acquire, Twacquire, ::testing::Values("native", "memory", "file"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
