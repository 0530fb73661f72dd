// The M309x module end to end, as an application meets it: twacquire.exe in
// a scratch source folder with the whole chain and a simulated M309x; every
// delivered pixel against the image computed from the test chart.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "chain.h"
#include "twain.h"

namespace m309x {
namespace {

// 1.92 x 1.5 inches from (0.48, 1.6): the grey and colour ramps, the
// patches and the lines of the chart.
constexpr Frame kFrame = {576, 1920, 2304, 1800};

struct ScanCase {
  const char* name;
  const char* model;
  const char* pixel;
  int type;
};

const ScanCase kScans[] = {
    {"M3096GXi_bw", "M3096GXi", "bw", TWPT_BW},
    {"M3096GXi_grey", "M3096GXi", "gray", TWPT_GRAY},
    {"M3093GX_grey", "M3093GX", "gray", TWPT_GRAY},
    {"M3097G_bw", "M3097G", "bw", TWPT_BW},
};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, EveryTransferAtTwoResolutionsDeliversTheBedsPixels) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Scanner(c.model);
  for (unsigned res : {200u, 300u}) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      Child child = chain.Scan(c.pixel, res, kFrame, xfer);
      ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), ChartImage(Held(kFrame), res, c.type))) << child.out;
      EXPECT_EQ("", chain.Boxes());
      EXPECT_EQ("", chain.Temp());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(M309x, Transfers, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// The feeder: two sheets in the chute give two images, then the empty chute
// ends the batch without a box; each sheet is fed once and ejected after its
// image.
TEST(M309xFeeder, TwoSheetsThenAnEmptyChute) {
  Chain chain;
  chain.Scanner("M3096Gi", "Sheets=2\r\n", true);
  chain.Engine("FINALSheetFeeder", "1");
  chain.Engine("FINALPaperSize", "1");
  Child child = chain.Scan("gray", 200, kFrame, "memory", "--count 3");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
  EXPECT_NE(std::string::npos, child.out.find("the source delivered 2 of 3 images")) << child.out;
  for (int k = 1; k <= 2; ++k)
    EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(k), ChartImage(Held(kFrame), 200, TWPT_GRAY))) << k;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out(3).c_str()));
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  // Loads and unloads: feed (1), eject (0), the next sheet (1), ... the
  // empty chute refuses the last load.
  std::vector<std::string> positions;
  for (const std::string& line : chain.Trace("31")) positions.push_back(line.substr(line.find("CDB=31 ") + 7, 2) +
                                                                         (line.find("SENSE=3/80/03") != std::string::npos ? " empty" : ""));
  EXPECT_EQ((std::vector<std::string>{"01", "00", "01", "01", "00", "01 empty"}), positions);
  // A feeder window: A4 (0x84) in byte 61.
  const std::vector<std::string> windows = chain.Trace("24");
  ASSERT_FALSE(windows.empty());
  const std::vector<int> data = DataBytes(windows.front());
  ASSERT_EQ(72u, data.size());
  EXPECT_EQ(0x84, data[61]);
}

}  // namespace
}  // namespace m309x
