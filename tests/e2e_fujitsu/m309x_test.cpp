// The M309x module end to end, as an application meets it: twacquire.exe in
// a scratch source folder with the whole chain and a simulated M309x; every
// delivered pixel against the image computed from the test chart.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "chain.h"
#include "twain.h"

namespace fujitsu {
namespace {

constexpr Frame kFrame = kChartFrame;

// The feeder: two sheets in the chute give two images, then the empty chute
// ends the batch without a box; each sheet is fed once and ejected after its
// image.
TEST(M309xFeeder, TwoSheetsThenAnEmptyChute) {
  Chain chain(kM309x);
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

// The image-processing settings of the module profile reach the window
// block: the SET WINDOW data in the bus trace, byte for byte.
struct TraceCase {
  const char* name;
  const char* pixel;
  std::vector<std::vector<const char*>> settings;  // section, key, value
  std::vector<std::pair<int, int>> bytes;           // list byte, value
};

const TraceCase kTraces[] = {
    {"defaults_bw", "bw", {},
     {{6, 0}, {7, 64}, {10, 0}, {11, 200}, {30, 128}, {31, 128}, {33, 0}, {34, 1}, {37, 0}, {49, 1}, {50, 0},
      {51, 1}, {52, 0}, {54, 0}, {55, 0}, {56, 0}, {58, 0xC0}, {61, 0}, {70, 0}}},
    {"adjust", "bw", {{"COLOR", "Threshold", "90"}, {"COLOR", "Brightness", "110"}, {"IPC", "GPattern", "2"},
                      {"IPC", "PageFollower", "128"}},
     {{30, 110}, {31, 90}, {49, 2}, {58, 0x80}}},
    {"ipc", "bw", {{"IPC", "AutoSeparation", "128"}, {"IPC", "ImEmphasis", "80"}, {"IPC", "DTCmode0", "1"},
                   {"IPC", "VarianceRate", "33"}},
     {{52, 0x80}, {51, 0x50}, {54, 33}, {70, 0x80}, {31, 0}}},
    {"outline", "bw", {{"IPC", "Outline", "128"}, {"IPC", "AutoSeparation", "128"}, {"IPC", "DTCmode1", "1"}},
     {{50, 0x80}, {52, 0}, {51, 0}, {70, 0}, {31, 128}}},
    {"threshold_curve", "bw", {{"IPC", "DTCmode1", "1"}, {"DTC", "DTCmode0", "165"}, {"DTC", "DTCmode1", "4"}},
     {{55, 165}, {56, 4}, {70, 0x40}, {31, 0}}},
    {"grey", "gray", {{"COLOR", "Contrast", "100"}, {"COLOR", "Brightness", "140"}},
     {{30, 140}, {32, 100}, {33, 2}, {34, 8}, {37, 0x80}}},
};

class M309xWindowTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(M309xWindowTrace, EachSettingReachesItsByteOfTheWindow) {
  const TraceCase& c = GetParam();
  Chain chain(kM309x);
  chain.Scanner("M3096GXi", "", true);
  for (const auto& s : c.settings) chain.Module(s[0], s[1], s[2]);
  Child child = chain.Scan(c.pixel, 200, kFrame, "native");
  ASSERT_EQ(0u, child.exitCode) << child.out;
  const std::vector<std::string> windows = chain.Trace("24");
  ASSERT_EQ(1u, windows.size());
  EXPECT_NE(std::string::npos, windows[0].find("CDB=24 00 00 00 00 00 00 00 48 00 DIR=OUT LEN=72 ")) << windows[0];
  const std::vector<int> data = DataBytes(windows[0]);
  ASSERT_EQ(72u, data.size());
  for (const auto& b : c.bytes) EXPECT_EQ(b.second, data[b.first]) << "byte " << b.first;
  // The settings stay in the module profile.
  for (const auto& s : c.settings) EXPECT_EQ(s[2], chain.ModuleProfile(s[0], s[1])) << s[1];
}

INSTANTIATE_TEST_SUITE_P(M309x, M309xWindowTrace, ::testing::ValuesIn(kTraces),
                         [](const ::testing::TestParamInfo<TraceCase>& i) { return std::string(i.param.name); });

// After a fault: the scanner without it, and a scan that delivers the bed.
void NextScanWorks(Chain& chain) {
  chain.Scanner("M3096GXi");
  chain.Engine("FINALSheetFeeder", "0");
  Child child = chain.Scan("gray", 200, kFrame, "native");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), ChartImage(Held(kFrame), 200, TWPT_GRAY)));
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

struct FaultCase {
  const char* name;
  const char* device;  // the bus's devices; null: none
  bool feeder;
  int answer;           // every box's answer (0: its default)
  const char* xfer;
  const char* failure;  // what twacquire prints of the failing triplet
  const char* boxes;
};

#define M3096 "[Device 0:6:0]\r\nFamily=M309x\r\nModel=M3096GXi\r\n"
const FaultCase kFaults[] = {
    {"no_scanner", "", false, 0, "native", "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SCSI Error!\tNo Scanner!\n"},
    {"unknown_product", "[Device 0:6:0]\r\nFamily=Generic\r\nVendor=FUJITSU\r\nProduct=M3099GX\r\n", false, 0,
     "native", "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SCSI Error!\tNo Scanner!\n"},
    {"check_during_read", M3096 "Faults=check 28 1 4 44 00\r\n", false, 0, "memory",
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SCSI Error\tAn unknown error was reported from SCSI.\n"
     "SK=4, SA=68, SQ=0\tDevice Reports an Abnormal Internal Target\n"},
    {"busy", M3096 "Faults=busy 100000 24\r\n", false, 0, "file",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=0, SA=0, SQ=0\tNo Sense Key Information\n"},
    {"not_ready", M3096 "Faults=check 00 4 2 00 00 100000, check 24 1 2 00 00\r\n", false, 0, "native",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=2, SA=0, SQ=0\tDevice Reports Not Ready\nSK=2, SA=0, SQ=0\tDevice Reports Not Ready\n"},
    {"empty_feeder", M3096 "Sheets=0\r\n", true, IDCANCEL, "native",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SCSI Error!\tScanner Reports the ADF is empty, Please insert some paper to continue.\n"},
    {"paper_jam", M3096 "Sheets=1\r\nJamAt=1\r\n", true, IDCANCEL, "memory",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "ADF Problem\tScanner Reports an ADF Paper Jam, Please clean the feeder to continue.\n"
     "SCSI Error!\tScanner Reports the ADF is empty, Please insert some paper to continue.\n"},
    {"cover_open", M3096 "Sheets=1\r\nCoverOpen=5\r\n", true, IDCANCEL, "file",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "ADF Problem\tScanner Reports the ADF is Open, Please check the feeder to continue.\n"
     "SCSI Error!\tScanner Reports the ADF is empty, Please insert some paper to continue.\n"},
};
#undef M3096

class M309xFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(M309xFaults, EndAsTheApplicationIsToldAndTheNextScanWorks) {
  const FaultCase& c = GetParam();
  Chain chain(kM309x);
  chain.Bus(c.device);
  if (c.feeder) chain.Engine("FINALSheetFeeder", "1");
  Child child = chain.Scan("gray", 200, kFrame, c.xfer, "", c.answer);
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  NextScanWorks(chain);
}

INSTANTIATE_TEST_SUITE_P(M309x, M309xFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// A scanner that was just switched on reports its unit attention once; the
// search and the scan go on.
TEST(M309xPowerOn, TheUnitAttentionAfterPowerOnIsRiddenOut) {
  Chain chain(kM309x);
  chain.Scanner("M3093GX", "UnitAttention=On\r\n");
  Child child = chain.Scan("bw", 300, kFrame, "file");
  ASSERT_EQ(0u, child.exitCode) << child.out;
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), ChartImage(Held(kFrame), 300, TWPT_BW)));
  EXPECT_EQ("", chain.Boxes());
}

TEST(M309xCancel, FromTheProgressDialogEndsAsACancelAndTheNextScanWorks) {
  for (const char* xfer : {"native", "memory"}) {
    SCOPED_TRACE(xfer);
    Chain chain(kM309x);
    ExpectCancelFromProgress(chain, "M3096GXi", "gray", 300, xfer);
    NextScanWorks(chain);
  }
}

}  // namespace
}  // namespace fujitsu
