// Identification of the M309x models and the read path.
#include <algorithm>
#include <string>
#include <vector>

#include "m309x_fixture.h"

namespace m309xtest {
namespace {

struct ModelCase {
  const char* model;
  DWORD standard, custom;   // resolution counts
  DWORD firstCustom;        // 0: none
  DWORD gray;               // grey depth flags
  DWORD bed;                // width << 16 | length
  WORD pageSizes, halftones;
};

constexpr DWORD Bed(WORD w, WORD l) { return (DWORD(w) << 16) | l; }

const ModelCase kModels[] = {
    // No option: the four common resolutions only.
    {"M3096GXm", 4, 0, 0, 256, Bed(14031, 20409), 8, 5},
    {"M3096GXim", 12, 751, 50, 256, Bed(14031, 20409), 8, 5},
    // An HX is no GX: the M3096 row, four halftones.
    {"M3096HXi", 17, 376, 100, 256, Bed(14031, 20409), 8, 4},
    {"M3096G", 4, 0, 0, 256, Bed(14031, 20409), 8, 4},
    {"M3097Gi", 19, 1551, 50, 2, Bed(14031, 20409), 8, 5},
    {"M3097G", 4, 0, 0, 2, Bed(14031, 20409), 8, 5},
    {"M3093GX", 4, 0, 0, 256, Bed(10199, 14031), 5, 5},
    {"M3093GXi", 11, 751, 50, 256, Bed(10199, 14031), 5, 5},
};

TEST_F(M309xTest, EachModelGetsItsFamilysCapabilities) {
  for (const ModelCase& c : kModels) {
    SCOPED_TRACE(c.model);
    fwscsi::TheSim().SimReset();
    AddM309x(c.model);
    ASSERT_EQ(1, Load());
    DWORD* list = nullptr;
    EXPECT_EQ(c.standard, Ds().GetStdRes(&list));
    EXPECT_EQ(c.custom, Ds().GetCustRes(&list));
    if (c.firstCustom) {
      EXPECT_EQ(Res(WORD(c.firstCustom), WORD(c.firstCustom)), list[0]);
    }
    EXPECT_EQ(c.gray, Ds().GetGrayScaleDepth());
    EXPECT_EQ(2u, Ds().GetBWDepth());
    EXPECT_EQ(0u, Ds().GetColorDepth());
    EXPECT_EQ(5, Ds().GetScannerType());
    EXPECT_EQ(c.bed, Ds().GetBedSize());
    EXPECT_EQ(c.pageSizes, Ds().GetNumADFPageSizes());
    EXPECT_EQ(c.halftones, Ds().GetNumBWHalftones());
    std::string product = c.model;
    product.resize(16, ' ');
    EXPECT_EQ(product, Ds().GetProductID());
    EXPECT_STREQ("FUJITSU", Ds().GetVendorID());
  }
}

TEST_F(M309xTest, TheStandardResolutionsComeInTheirOrder) {
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  DWORD* list = nullptr;
  const DWORD n = Ds().GetStdRes(&list);
  std::vector<WORD> got;
  for (DWORD i = 0; i < n; ++i) got.push_back(LOWORD(list[i]));
  // 124, not 125 (the list the engine reads is in ascending order).
  EXPECT_EQ((std::vector<WORD>{50, 75, 100, 124, 200, 240, 300, 400, 500, 600, 700, 800}), got);
}

TEST_F(M309xTest, PageSizesOfTheFeederReplaceTheBed) {
  struct Case {
    const char* model;
    WORD index;
    DWORD bed;
  } cases[] = {
      {"M3093GX", 0, Bed(9921, 14031)},
      {"M3093GX", 4, Bed(10199, 16799)},
      // No sixth size on an M3093: the full bed.
      {"M3093GX", 5, Bed(10199, 14031)},
      {"M3096G", 5, Bed(11810, 16724)},
      {"M3096G", 3, Bed(13199, 20409)},
      {"M3096G", 0xFFFF, Bed(14031, 20409)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.index));
    fwscsi::TheSim().SimReset();
    AddM309x(c.model);
    ASSERT_EQ(1, Load());
    Ds().SetADFPageSize(c.index);
    EXPECT_EQ(c.bed, Ds().GetBedSize());
  }
}

TEST_F(M309xTest, NoM309xOnTheBusGivesNoDevice) {
  ASSERT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 2, 0, "Generic", "Vendor=FUJITSU;Product=M3099X"));
  EXPECT_NE(0u, Code([&] { Load(); }));
  EXPECT_EQ("SCSI Error!\tNo Scanner!\n", Boxes());
}

// A scanner that answers INQUIRY but not TEST UNIT READY is passed over.
TEST_F(M309xTest, TheSearchPassesOverAScannerThatIsNotReady) {
  AddM309x("M3096G", "", 0, 2);
  Fault(0, 2, 0, "notready 3");
  AddM309x("M3093GX", "", 0, 5);
  ASSERT_EQ(1, Load());
  EXPECT_EQ(std::string("M3093GX         "), Ds().GetProductID());
  EXPECT_EQ("", Boxes());
}

TEST_F(M309xTest, AReadAskingForMoreThanTheImageReturnsTheImage) {
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  const DeviceWindow w = {40, 100, 40 + 160, 100 + 30};
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Setup(200, mode, w);
    ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
    const std::vector<BYTE> want = ChartBytes(200, w, mode);
    std::vector<BYTE> got(want.size() + 1000, 0xA5);
    DWORD n = 0;
    ASSERT_EQ(0u, Code([&] { n = Ds().Read(got.data(), DWORD(got.size())); }));
    ASSERT_EQ(want.size(), n);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_EQ(0xA5, got[n]);
    // The image is complete: nothing more, and no command for it.
    const DWORD reads = Query("count.28");
    ASSERT_EQ(0u, Code([&] { n = Ds().Read(got.data(), 100); }));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(reads, Query("count.28"));
    EXPECT_EQ(0u, Code([&] { Ds().StopScan(); }));
  }
}

TEST_F(M309xTest, PiecesOfWholeLinesGiveTheSameImage) {
  AddM309x("M3093GX");
  ASSERT_EQ(1, Load());
  const DeviceWindow w = {100, 300, 100 + 400, 300 + 90};
  Setup(300, 1, w);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  std::vector<BYTE> got;
  ASSERT_EQ(0u, Code([&] { got = ReadAll(400 * 90, 4000); }));
  EXPECT_TRUE(ChartBytes(300, w, 1) == got);
}

// A B/W read that fails part way hands on what came, as the scanner sent it.
TEST_F(M309xTest, AFailedBWReadKeepsTheBytesItGotUninverted) {
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  ASSERT_EQ(1, fwscsi::TheSim().SimSetTransferBuffer(600));
  const DeviceWindow w = {80, 200, 80 + 240, 200 + 60};  // 30 bytes a line
  Setup(200, 0, w);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  Fault(0, kTarget, 0, "check 28 2 4 44 00");
  std::vector<BYTE> got(1000, 0xA5);
  EXPECT_EQ(10u, Code([&] { Ds().Read(got.data(), 1000); }));
  const std::vector<BYTE> want = ChartBytes(200, w, 0);
  for (size_t i = 0; i < 600; ++i) ASSERT_EQ(BYTE(~want[i]), got[i]) << i;
  EXPECT_EQ(0xA5, got[600]);
  EXPECT_EQ(
      "SCSI Error\tAn unknown error was reported from SCSI.\n"
      "SK=4, SA=68, SQ=0\tDevice Reports an Abnormal Internal Target\n",
      Boxes());
  EXPECT_TRUE(Logged("Failed to read, Got:600"));
}

// The transport report of a failed command names the host and the target
// status, each with the text its status maps to.
TEST_F(M309xTest, AFailedReadsTransportReportNamesHostAndTargetStatus) {
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  Setup(200, 0, {80, 200, 80 + 240, 200 + 60});
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  Fault(0, kTarget, 0, "check 28 1 4 44 00");
  std::vector<BYTE> got(1000);
  EXPECT_EQ(10u, Code([&] { Ds().Read(got.data(), 1000); }));
  EXPECT_TRUE(Logged("Transport Information:"));
  EXPECT_TRUE(Logged("Host reports no error"));
  EXPECT_TRUE(Logged("Device reports a check condition"));
  EXPECT_FALSE(Logged("Host status is unknown"));
  EXPECT_FALSE(Logged("Target status is unknown"));
}

}  // namespace
}  // namespace m309xtest
