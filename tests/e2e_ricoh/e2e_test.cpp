// The Ricoh module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the Ricoh stub, the engine, devkelm, ZQJASP16.DLL and a bus with
// one simulated Ricoh scanner. Every delivered pixel is compared with the
// image computed from the test chart; the window, mode and feeder commands on
// the bus with the scanner's tables; the faults end as the application sees
// them, leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ricohchain.h"
#include "twain.h"

namespace ricohe2e {
namespace {

const char* PixelArg(int pixel) { return pixel == TWPT_BW ? "bw" : pixel == TWPT_GRAY ? "gray" : "rgb"; }

std::string Inches(long units) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", units / 1200.0);
  return b;
}

std::string FrameArg(const Frame& f) {
  return Inches(f.left) + "," + Inches(f.top) + "," + Inches(f.left + f.width) + "," + Inches(f.top + f.height);
}

// The frame the source keeps for the inches of --frame.
Frame Held(const Frame& f) {
  double e[4];
  std::sscanf(FrameArg(f).c_str(), "%lf,%lf,%lf,%lf", &e[0], &e[1], &e[2], &e[3]);
  return e2e::LayoutFrame(e[0], e[1], e[2], e[3]);
}

// 1.92 x 1.5 inches from (0.48, 1.6): over the ramps, the patches and the lines.
constexpr Frame kFrame = {576, 1920, 2304, 1800};

std::string ScanArgs(int pixel, unsigned res, const char* xfer, const Frame& f = kFrame) {
  return std::string("--xfer ") + xfer + " --pixel " + PixelArg(pixel) + " --dpi " + std::to_string(res) +
         " --frame " + FrameArg(f);
}

const char kFlatbed[] = "Model=IS410\r\n";
const char kFeeder[] = "Model=IS50\r\nSheets=2\r\n";

// ---------------------------------------------------------------------------
// Scans by every transfer, from the flatbed and from the feeder

struct ScanCase {
  const char* name;
  int pixel;
};
const ScanCase kScans[] = {{"bw", TWPT_BW}, {"grey", TWPT_GRAY}, {"colour", TWPT_RGB}};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, FromTheFlatbedByEveryTransferAtTwoResolutionsDeliverTheBedsPixels) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Bus(kFlatbed);
  for (unsigned res : {150u, 300u}) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      Child child = chain.Run(ScanArgs(c.pixel, res, xfer));
      ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), RicohImage(res, Held(kFrame), c.pixel)));
      EXPECT_EQ("", chain.Boxes());
      EXPECT_EQ("", chain.Temp());
      // A flatbed scan never moves paper.
      EXPECT_TRUE(chain.Commands(0x31).empty());
    }
  }
}

TEST_P(Transfers, FromTheFeederTwoSheetsOneAfterTheOther) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Bus(kFeeder);
  chain.Final("FINALSheetFeeder", "1");
  for (const char* xfer : {"native", "memory", "file"}) {
    SCOPED_TRACE(xfer);
    chain.Bus(kFeeder);
    Child child = chain.Run(ScanArgs(c.pixel, 150, xfer) + " --count 2");
    ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
    const acqtest::Image want = RicohImage(150, Held(kFrame), c.pixel, kA4);
    EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(1), want));
    EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(2), want));
    // Each sheet fed, scanned and sent out: load, eject, load, eject.
    std::vector<int> positions;
    for (const Command& p : chain.Commands(0x31)) positions.push_back(p.cdb[1]);
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), positions);
    // Every mode select turns the feeder on.
    for (const Command& m : chain.Commands(0x15)) EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0x26, 6, 1, 0, 0, 0, 0, 0}), m.data);
    EXPECT_EQ("", chain.Boxes());
    EXPECT_EQ("", chain.Temp());
  }
}

INSTANTIATE_TEST_SUITE_P(Ricoh, Transfers, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// Asking the feeder for more sheets than it holds: the two there, then the
// application is told no more are pending; no box.
TEST(Feeder, AnEmptyChuteEndsTheBatchQuietly) {
  Chain chain;
  chain.Bus(kFeeder);
  chain.Final("FINALSheetFeeder", "1");
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native") + " --count 3");
  EXPECT_NE(std::string::npos, child.out.find("delivered 2 of 3")) << child.out;
  const acqtest::Image want = RicohImage(150, Held(kFrame), TWPT_GRAY, kA4);
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(2), want));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out(3).c_str()));
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

}  // namespace
}  // namespace ricohe2e
