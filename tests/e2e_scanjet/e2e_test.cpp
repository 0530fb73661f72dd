// The ScanJet module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the ScanJet stub, the engine, devtorn, ZQJASP16.DLL and a bus with
// a simulated ScanJet beside a Microtek. Every delivered pixel is compared
// with the image computed from the test chart; the escape sequences on the
// bus with the tables of the scanner's language; the faults end as the
// application sees them, leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hpchain.h"
#include "twain.h"

namespace hpe2e {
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

// ---------------------------------------------------------------------------
// Scans by every transfer, with and without the feeder

struct ScanCase {
  const char* name;
  int pixel;
};
const ScanCase kScans[] = {{"bw", TWPT_BW}, {"grey", TWPT_GRAY}, {"colour", TWPT_RGB}};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, FromTheFlatbedByEveryTransferDeliverTheBedsPixels) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Bus("Model=IIcx\r\n");
  for (unsigned res : {150u, 300u}) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      Child child = chain.Run(ScanArgs(c.pixel, res, xfer));
      ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), HpImage(res, Held(kFrame), c.pixel))) << child.out;
      EXPECT_EQ("", chain.Boxes());
      EXPECT_EQ("", chain.Temp());
    }
  }
}

TEST_P(Transfers, FromTheSheetFeederSheetAfterSheet) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Bus("Model=IIcx\r\nSheets=2\r\n");
  chain.Final("FINALSheetFeeder", "1");
  chain.Final("FINALPaperSize", "2");  // A4
  for (const char* xfer : {"native", "memory", "file"}) {
    SCOPED_TRACE(xfer);
    chain.ClearTrace();
    Child child = chain.Run(ScanArgs(c.pixel, 150, xfer) + " --count 2");
    ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
    for (int n = 1; n <= 2; ++n)
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(n), HpImage(150, Held(kFrame), c.pixel))) << n;
    EXPECT_EQ("", chain.Boxes());
    EXPECT_EQ("", chain.Temp());
    // Each image from a sheet of its own, started from the feeder; the last
    // sheet goes out when the chute is empty.
    std::vector<std::string> feeder;
    for (const std::string& cmd : chain.Commands())
      if (cmd.rfind("ESC*u", 0) == 0 || cmd == "ESC*f0S") feeder.push_back(cmd);
    EXPECT_EQ((std::vector<std::string>{"ESC*u0X", "ESC*u0S", "ESC*u0X", "ESC*u0S", "ESC*u0U"}), feeder);
  }
}

INSTANTIATE_TEST_SUITE_P(ScanJet, Transfers, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// Every model the module knows opens and scans, and so does one it does
// not know by its product.
TEST(ScanJet, EveryModelScans) {
  Chain chain;
  for (const char* model : {"IIc", "IIIc", "4p", "IIcx\r\nProduct=C9999A"}) {
    SCOPED_TRACE(model);
    chain.Bus(std::string("Model=") + model + "\r\n");
    Child child = chain.Run(ScanArgs(TWPT_RGB, 150, "memory"));
    ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
    EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), HpImage(150, Held(kFrame), TWPT_RGB)));
  }
}

}  // namespace
}  // namespace hpe2e
