// The same scripted scan delivered by the native, the memory and the file
// transfer: every depth the device offers, every interleave it may send,
// the engine's and the device's own rotation and mirroring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquire_fixture.h"

namespace {

using acqtest::Expected;
using acqtest::Image;
using acqtest::Source;

enum Xfer { kNative, kMemory, kFile };
const char* const kXferName[] = {"native", "memory", "file"};

struct Case {
  const char* name;
  int pixelType;
  const char* interleave;
  const char* colorDepth;  // the device's colour depths
  int width, height;       // the frame asked, in pixels
  bool reduced;            // the engine makes the palette image
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The image a transfer of the current scan must deliver.
Image Want(Source& s, const TW_IMAGEINFO& info, int pixelType, uint32_t transform, bool reduced) {
  bool turned = (transform & 0x7F) == 1 || (transform & 0x7F) == 4;
  uint32_t w = static_cast<uint32_t>(turned ? info.ImageLength : info.ImageWidth);
  uint32_t h = static_cast<uint32_t>(turned ? info.ImageWidth : info.ImageLength);
  (void)s;
  return Expected(w, h, pixelType, transform, reduced);
}

// One scan and transfer: the answer, the image, and what must arrive.
struct Delivery {
  TW_UINT16 rc = 0;
  Image got, want;
  TW_IMAGEINFO info = {};
};

Delivery ScanOnce(Source& s, Xfer xfer, int pixelType, uint32_t transform, bool reduced, TW_UINT32 buffer = 0) {
  Delivery d;
  if (!s.Enable()) {
    d.rc = 0xFFFF;
    return d;
  }
  d.info = s.Info();
  d.want = Want(s, d.info, pixelType, transform, reduced);
  switch (xfer) {
    case kNative: d.rc = s.Native(&d.got); break;
    case kFile: d.rc = s.File(&d.got); break;
    case kMemory: {
      uint32_t row = devscan::DibRowBytes(static_cast<uint32_t>(d.info.ImageWidth), static_cast<uint32_t>(d.info.BitsPerPixel));
      if (buffer == 0) buffer = row * 4 + 7 < 1024 ? 1024 : row * 4 + 7;  // strips of a few rows
      d.rc = s.Memory(&d.got, buffer);
      break;
    }
  }
  TW_UINT16 count = 99;
  s.EndXfer(&count);
  EXPECT_EQ(0, count);
  EXPECT_EQ(TWRC_SUCCESS, s.Disable());
  return d;
}

void ExpectAllTransfers(Source& s, int pixelType, uint32_t transform, bool reduced) {
  ASSERT_TRUE(s.Open()) << s.Log();
  for (Xfer x : {kNative, kMemory, kFile}) {
    Delivery d = ScanOnce(s, x, pixelType, transform, reduced);
    ASSERT_NE(0xFFFF, d.rc) << kXferName[x] << ": no scan started\n" << s.Log();
    EXPECT_EQ(TWRC_XFERDONE, d.rc) << kXferName[x] << "\n" << s.Log();
    EXPECT_EQ("", acqtest::ComparePixels(d.got, d.want)) << kXferName[x];
    EXPECT_EQ(100 * 3937 / 100, d.got.xPelsPerMeter) << kXferName[x];
  }
  s.Close();
  EXPECT_TRUE(s.TempFiles().empty()) << s.TempFiles().front();
}

class EveryDepth : public ::testing::TestWithParam<Case> {};

TEST_P(EveryDepth, NativeMemoryAndFileDeliverTheScannedPixels) {
  const Case& c = GetParam();
  Source s;
  s.Device("Interleave", c.interleave);
  s.Device("ColorDepth", c.colorDepth);
  s.Frame(3, 2, c.width, c.height);
  s.Final("FINALPixelType", std::to_string(c.pixelType));
  ExpectAllTransfers(s, c.pixelType, 0, c.reduced);
}

const Case kCases[] = {
    {"rgb_pixels", TWPT_RGB, "1", "0x01000000", 13, 21, false},
    {"rgb_pixels_aligned", TWPT_RGB, "1", "0x01000000", 16, 12, false},
    {"rgb_red_first", TWPT_RGB, "8", "0x01000000", 13, 21, false},
    {"rgb_padded", TWPT_RGB, "0x81", "0x01000000", 13, 21, false},
    {"rgb_padded_red_first", TWPT_RGB, "0x88", "0x01000000", 13, 21, false},
    {"rgb_lines", TWPT_RGB, "2", "0x01000000", 13, 21, false},
    {"rgb_planes", TWPT_RGB, "4", "0x01000000", 13, 21, false},
    {"rgb_planes_red_first", TWPT_RGB, "0x20", "0x01000000", 13, 21, false},
    {"rgb_bottom_up", TWPT_RGB, "0x10", "0x01000000", 16, 21, false},
    {"gray_pixels", TWPT_GRAY, "1", "0x01000000", 13, 21, false},
    {"gray_padded", TWPT_GRAY, "0x81", "0x01000000", 14, 21, false},
    {"gray_line_device", TWPT_GRAY, "2", "0x01000000", 14, 21, false},
    {"gray_bottom_up", TWPT_GRAY, "0x10", "0x01000000", 14, 21, false},
    {"bw_pixels", TWPT_BW, "1", "0x01000000", 100, 30, false},
    {"bw_line_device", TWPT_BW, "2", "0x01000000", 104, 30, false},
    {"bw_bottom_up", TWPT_BW, "0x10", "0x01000000", 40, 30, false},
    {"palette_of_the_device", TWPT_PALETTE, "1", "0x01000100", 13, 21, false},
    {"palette_of_the_device_bottom_up", TWPT_PALETTE, "0x10", "0x01000100", 13, 21, false},
    {"palette_reduced_while_appending", TWPT_PALETTE, "1", "0x01000000", 13, 21, true},
    {"palette_reduced_red_first", TWPT_PALETTE, "8", "0x01000000", 13, 21, true},
    {"palette_from_planes", TWPT_PALETTE, "4", "0x01000000", 13, 21, true},
    {"palette_from_lines", TWPT_PALETTE, "2", "0x01000000", 13, 21, true},
};

INSTANTIATE_TEST_SUITE_P(Acquire, EveryDepth, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Rotation and mirroring

struct Turn {
  const char* name;
  int pixelType;
  int rotation, mirror;
  const char* caps;  // the device's transform capabilities
  const char* interleave;
  bool reduced;
};

std::ostream& operator<<(std::ostream& os, const Turn& t) { return os << t.name; }

class Orientation : public ::testing::TestWithParam<Turn> {};

TEST_P(Orientation, TheDeliveredImageIsTurnedAndMirroredAsAsked) {
  const Turn& t = GetParam();
  Source s;
  s.Device("TransformCaps", t.caps);
  s.Device("Interleave", t.interleave);
  if (t.pixelType == TWPT_PALETTE && !t.reduced) s.Device("ColorDepth", "0x01000100");
  s.Frame(5, 7, 40, 24);
  s.Final("FINALPixelType", std::to_string(t.pixelType));
  s.Final("FINALRotation", std::to_string(t.rotation));
  s.Final("FINALMirror", std::to_string(t.mirror));
  ExpectAllTransfers(s, t.pixelType, acqtest::TransformCode(t.rotation, t.mirror), t.reduced);
  // Who turned it: the device gets the transform only when it can do all of it.
  std::vector<std::string> trace = s.Trace();
  uint32_t code = acqtest::TransformCode(t.rotation, t.mirror);
  bool device = std::string(t.caps) != "0";
  int withTransform = 0;
  for (const std::string& line : trace)
    if (line.rfind("settings ", 0) == 0 &&
        line.find(" transform " + std::to_string(device ? code : 0) + " ") != std::string::npos)
      ++withTransform;
  EXPECT_EQ(3, withTransform);
}

const Turn kTurns[] = {
    {"rgb_rotate_90_engine", TWPT_RGB, 1, 0, "0", "1", false},
    {"rgb_rotate_180_mirror_engine", TWPT_RGB, 2, 128, "0", "1", false},
    {"rgb_rotate_270_engine", TWPT_RGB, 3, 0, "0", "1", false},
    {"rgb_mirror_engine", TWPT_RGB, 0, 128, "0", "1", false},
    {"rgb_rotate_90_mirror_planes_engine", TWPT_RGB, 1, 128, "0", "4", false},
    {"rgb_rotate_270_mirror_device", TWPT_RGB, 3, 128, "0x87", "1", false},
    {"rgb_rotate_90_device", TWPT_RGB, 1, 0, "0x87", "1", false},
    {"bw_rotate_90_engine", TWPT_BW, 1, 0, "0", "1", false},
    {"bw_rotate_180_mirror_engine", TWPT_BW, 2, 128, "0", "1", false},
    {"gray_rotate_270_mirror_engine", TWPT_GRAY, 3, 128, "0", "1", false},
    {"gray_rotate_90_device", TWPT_GRAY, 1, 0, "0x87", "1", false},
    {"palette_rotate_90_engine", TWPT_PALETTE, 1, 0, "0", "1", true},
    {"palette_from_planes_rotate_180_engine", TWPT_PALETTE, 2, 0, "0", "4", true},
    {"palette_of_the_device_mirror_engine", TWPT_PALETTE, 0, 128, "0", "1", false},
};

INSTANTIATE_TEST_SUITE_P(Acquire, Orientation, ::testing::ValuesIn(kTurns),
                         [](const ::testing::TestParamInfo<Turn>& i) { return std::string(i.param.name); });

// A device with the rotation but not the mirror gets neither: the engine does
// the whole transform.
TEST(Orientation, ADeviceThatCannotMirrorLeavesTheWholeTransformToTheEngine) {
  Source s;
  s.Device("TransformCaps", "2");
  s.Frame(0, 0, 16, 12);
  s.Final("FINALPixelType", std::to_string(TWPT_RGB));
  s.Final("FINALRotation", "2");
  s.Final("FINALMirror", "128");
  ExpectAllTransfers(s, TWPT_RGB, 0x82, false);
  int untransformed = 0;
  for (const std::string& line : s.Trace())
    if (line.rfind("settings ", 0) == 0 && line.find(" transform 0 ") != std::string::npos) ++untransformed;
  EXPECT_EQ(3, untransformed);
}

}  // namespace
