// The ScanPartner module end to end, as an application meets it: twacquire
// in a scratch source folder with the whole chain and a simulated
// ScanPartner at 1:2:0; every delivered pixel against the image computed
// from the test chart; the passes of a colour scan in the bus trace.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "chain.h"
#include "twain.h"

namespace fujitsu {
namespace {

constexpr Frame kFrame = kChartFrame;

// Colour: three windows with the vendor extension, each followed by its
// SCAN: blue, green, red (plane codes 3, 2, 1, brightness from the blue,
// green and red settings); the first READ of each plane carries the
// qualifier 0x0D0A; no pass after the third.
TEST(ScanPartnerColour, ThreePassesBlueGreenRedEachWithItsWindowAndScan) {
  Chain chain(kScanPartner);
  chain.Scanner("10C", "", true);
  chain.Module("COLOR", "Red", "101");
  chain.Module("COLOR", "Green", "102");
  chain.Module("COLOR", "Blue", "103");
  Child child = chain.Scan("rgb", 100, kFrame, "native");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
  const std::vector<std::string> windows = chain.Trace("24");
  // The start's window, then one per pass.
  ASSERT_EQ(4u, windows.size());
  const int planes[] = {3, 3, 2, 1};
  const int brightness[] = {103, 103, 102, 101};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const std::vector<int> d = DataBytes(windows[k]);
    ASSERT_EQ(72u, d.size());
    EXPECT_EQ(0xFF, d[48]);
    EXPECT_EQ(9, d[49]);
    EXPECT_EQ(0x40 | planes[k] << 3, d[50]);
    EXPECT_EQ(0xFF, d[51]);
    EXPECT_EQ(192, (d[53] << 8) | d[54]);  // pixels a line
    EXPECT_EQ(150, (d[55] << 8) | d[56]);  // lines
    EXPECT_EQ(brightness[k], d[30]);
    EXPECT_EQ(0x80, d[31]);
    EXPECT_EQ(0x80, d[32]);
    EXPECT_EQ(2, d[33]);
    EXPECT_EQ(8, d[34]);
    EXPECT_EQ(3, d[37]);
    EXPECT_EQ(0, d[61]);
  }
  EXPECT_EQ(3u, chain.Trace("1B").size());
  size_t qualified = 0;
  for (const std::string& line : chain.Trace("28"))
    if (line.find("CDB=28 00 00 00 0D 0A ") != std::string::npos) ++qualified;
  EXPECT_EQ(3u, qualified);
}

// Grey and B/W through the feeder: two sheets, then the empty chute ends
// the batch without a box.
TEST(ScanPartnerFeeder, TwoSheetsThenAnEmptyChute) {
  struct {
    const char* model;
    const char* pixel;
  } cases[] = {{"10", "gray"}, {"10", "bw"}, {"Jr", "bw"}};
  for (const auto& c : cases) {
    const char* pixel = c.pixel;
    SCOPED_TRACE(std::string(c.model) + " " + pixel);
    Chain chain(kScanPartner);
    chain.Scanner(c.model, "Sheets=2\r\n", true);
    chain.Engine("FINALSheetFeeder", "1");
    chain.Engine("FINALPaperSize", "1");
    Child child = chain.Scan(pixel, 150, kFrame, "file", "--count 3");
    ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
    EXPECT_NE(std::string::npos, child.out.find("the source delivered 2 of 3 images")) << child.out;
    const int type = std::string(pixel) == "bw" ? TWPT_BW : TWPT_GRAY;
    for (int k = 1; k <= 2; ++k)
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(k), ChartImage(Held(kFrame), 150, type))) << k;
    EXPECT_EQ("", chain.Boxes());
    EXPECT_EQ("", chain.Temp());
    // One-pass scans send no SCAN; A4 (0x84) in the window.
    EXPECT_TRUE(chain.Trace("1B").empty());
    const std::vector<std::string> windows = chain.Trace("24");
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(0x84, DataBytes(windows.front())[61]);
  }
}

struct FaultCase {
  const char* name;
  const char* model;
  const char* device;
  bool feeder;
  const char* pixel;
  int answer;
  const char* failure;
  const char* boxes;
};

const FaultCase kFaults[] = {
    {"busy", "10C", "Faults=busy 100000 24\r\n", false, "rgb", 0,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=0, SA=0, SQ=0\tNo Sense Key Information\n"},
    {"not_ready", "10", "Faults=check 00 4 2 00 00 100000, check 24 1 2 00 00\r\n", false, "gray", 0,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=2, SA=0, SQ=0\tDevice Reports Not Ready\nSK=2, SA=0, SQ=0\tDevice Reports Not Ready\n"},
    {"no_scanner", nullptr, "", false, "gray", 0, "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SCSI Error!\tNo Scanner!\n"},
    {"unknown_product", nullptr,
     "[Device 1:2:0]\r\nFamily=Generic\r\nVendor=FUJITSU\r\nProduct=ScanPartner 15C\r\n", false, "gray", 0,
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n"},
    // The SCAN of the second plane refused.
    {"check_at_a_pass_start", "10C", "Faults=check 1B 2 4 44 00\r\n", false, "rgb", 0,
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SK=4, SA=68, SQ=0\tDevice Reports an Abnormal Internal Target\n"},
    {"check_during_read", "10", "Faults=check 28 1 4 47 00\r\n", false, "gray", 0,
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SK=4, SA=71, SQ=0\tDevice Reports a Parity Error\n"},
    {"empty_feeder", "10", "Sheets=0\r\n", true, "gray", IDCANCEL,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SCSI Error!\tScanner Reports the ADF is empty, Please insert some paper to continue.\n"},
    {"paper_jam", "Jr", "Sheets=1\r\nJamAt=1\r\n", true, "bw", IDCANCEL,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "ADF Problem\tScanner Reports an ADF Paper Jam, Please clean the feeder to continue.\n"
     "SCSI Error!\tScanner Reports the ADF is empty, Please insert some paper to continue.\n"},
    {"cover_open", "10", "Sheets=1\r\nCoverOpen=5\r\n", true, "gray", IDCANCEL,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "ADF Problem\tScanner Reports the ADF is Open, Please check the feeder to continue.\n"
     "SCSI Error!\tScanner Reports the ADF is empty, Please insert some paper to continue.\n"},
};

class ScanPartnerFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ScanPartnerFaults, EndAsTheApplicationIsToldAndTheNextScanWorks) {
  const FaultCase& c = GetParam();
  Chain chain(kScanPartner);
  if (c.model) chain.Scanner(c.model, c.device);
  else chain.Bus(c.device);
  if (c.feeder) chain.Engine("FINALSheetFeeder", "1");
  Child child = chain.Scan(c.pixel, 100, kFrame, "memory", "", c.answer);
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  // Then, without the fault, a scan that works.
  chain.Scanner("10C");
  chain.Engine("FINALSheetFeeder", "0");
  Child next = chain.Scan("rgb", 100, kFrame, "native");
  ASSERT_EQ(0u, next.exitCode) << next.out;
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), ChartImage(Held(kFrame), 100, TWPT_RGB)));
  EXPECT_EQ("", chain.Boxes());
}

INSTANTIATE_TEST_SUITE_P(ScanPartner, ScanPartnerFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST(ScanPartnerCancel, FromTheProgressDialogInAColourPassEndsAsACancel) {
  Chain chain(kScanPartner);
  ExpectCancelFromProgress(chain, "10C", "rgb", 150, "native");
  chain.Scanner("10C");
  Child next = chain.Scan("rgb", 100, kFrame, "memory");
  ASSERT_EQ(0u, next.exitCode) << next.out;
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), ChartImage(Held(kFrame), 100, TWPT_RGB)));
}

}  // namespace
}  // namespace fujitsu
