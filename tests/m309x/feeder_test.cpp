// The feeder, the ready wait and the sense report of the M309x.
#include <string>
#include <vector>

#include "m309x_fixture.h"

namespace m309xtest {
namespace {

const DeviceWindow kWindow = {40, 100, 40 + 160, 100 + 20};

class Feeder : public M309xTest {
 protected:
  void Start(const std::string& more, WORD adf) {
    AddM309x("M3096GXi", more);
    ASSERT_EQ(1, Load());
    Ds().SetADFMode(adf);
    Setup(200, 1, kWindow);
  }
};

TEST_F(Feeder, EachSheetIsFedThenEjectedAndTheEmptyChuteEndsThePages) {
  Start("Sheets=2", 1);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  EXPECT_EQ(1u, Query("feeder.loaded"));
  EXPECT_EQ(1u, Query("feeder.sheets"));
  std::vector<BYTE> got;
  ASSERT_EQ(0u, Code([&] { got = ReadAll(160 * 20); }));
  EXPECT_TRUE(ChartBytes(200, kWindow, 1) == got);
  ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  EXPECT_EQ(0u, Query("feeder.loaded"));
  WORD pages = 0;
  ASSERT_EQ(0u, Code([&] { pages = Ds().GetNumPages(); }));
  EXPECT_EQ(0xFFFF, pages);
  // The second sheet is in position: the start feeds nothing more.
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  EXPECT_EQ(2u, Query("feeder.fed"));
  ASSERT_EQ(0u, Code([&] { got = ReadAll(160 * 20); }));
  ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  ASSERT_EQ(0u, Code([&] { pages = Ds().GetNumPages(); }));
  EXPECT_EQ(0, pages);
  EXPECT_EQ("", Boxes());
}

// The first sheet jams: the box, and Retry feeds the next one.
TEST_F(Feeder, AJamBoxRetriedAfterClearingLoadsTheNextSheet) {
  Start("Sheets=2;JamAt=1", 1);
  Answer(IDRETRY);
  WORD pages = 0;
  ASSERT_EQ(0u, Code([&] { pages = Ds().GetNumPages(); }));
  EXPECT_EQ(0xFFFF, pages);
  EXPECT_EQ("ADF Problem\tScanner Reports an ADF Paper Jam, Please clean the feeder to continue.\n", Boxes());
  EXPECT_TRUE(Logged("Device Reports a Paper Jam"));
  EXPECT_EQ(1u, Query("feeder.loaded"));
  EXPECT_EQ(1u, Query("feeder.jams"));
}

TEST_F(Feeder, CancelOnAFeederProblemGivesNoPages) {
  struct Case {
    const char* settings;
    const char* fault;
    const char* box;
  } cases[] = {
      {"Sheets=2;JamAt=1", "", "ADF Problem\tScanner Reports an ADF Paper Jam, Please clean the feeder to continue.\n"},
      {"Sheets=2;CoverOpen=1", "",
       "ADF Problem\tScanner Reports the ADF is Open, Please check the feeder to continue.\n"},
      {"Sheets=2", "check 31 1 4 80 04", "ADF Problem\tDevice Reports a Blown Fuse for ADF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    fwscsi::TheSim().SimReset();
    ClearBoxes();
    Start(c.settings, 1);
    if (*c.fault) Fault(0, kTarget, 0, c.fault);
    Answer(IDCANCEL);
    WORD pages = 0xAAAA;
    ASSERT_EQ(0u, Code([&] { pages = Ds().GetNumPages(); }));
    EXPECT_EQ(0, pages);
    EXPECT_EQ(c.box, Boxes());
    EXPECT_EQ(0u, Query("feeder.loaded"));
  }
}

TEST_F(Feeder, AnEmptyChuteAtTheStartAsksForPaper) {
  Start("Sheets=0", 1);
  Answer(IDCANCEL);
  EXPECT_EQ(11u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ("SCSI Error!\tScanner Reports the ADF is empty, Please insert some paper to continue.\n", Boxes());
}

TEST_F(Feeder, AFlatbedScanWithPaperInTheFeederAsksToRemoveIt) {
  Start("Sheets=1", 0);
  Answer(IDCANCEL);
  const DWORD windows = Query("count.24");
  EXPECT_EQ(11u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ("ADF Problem\tPlease remove paper from the sheet feeder.\n", Boxes());
  EXPECT_EQ(windows, Query("count.24"));
}

TEST_F(Feeder, AFlatbedScanFeedsNothing) {
  Start("Sheets=0", 0);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  EXPECT_EQ(0u, ListByte(61));
  ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  WORD pages = 0xAAAA;
  ASSERT_EQ(0u, Code([&] { pages = Ds().GetNumPages(); }));
  EXPECT_EQ(0, pages);
  EXPECT_EQ("", Boxes());
}

TEST_F(M309xTest, TheReadyWaitRidesOutBusyAndNotReady) {
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  Fault(0, kTarget, 0, "busy 5 00");
  Fault(0, kTarget, 0, "check 00 1 2 00 00 4");
  Setup(200, 1, kWindow);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  EXPECT_EQ("", Boxes());
  std::vector<BYTE> got;
  ASSERT_EQ(0u, Code([&] { got = ReadAll(160 * 20); }));
  EXPECT_TRUE(ChartBytes(200, kWindow, 1) == got);
}

TEST_F(M309xTest, UnitAttentionEndsTheWaitWithItsSense) {
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  Fault(0, kTarget, 0, "check 00 1 6 00 00");
  Setup(200, 1, kWindow);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  EXPECT_EQ("SK=6, SA=0, SQ=0\tDevice Reports Unit Attention\n", Boxes());
  EXPECT_TRUE(Logged("Device Reports Unit Attention"));
  EXPECT_TRUE(Logged("Device reports a check condition"));
}

// A scanner that never gets ready: each wait gives up after its tries, with
// the report, and the scan start goes on to the window, which fails.
TEST_F(M309xTest, AReadyWaitIsBounded) {
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  Fault(0, kTarget, 0, "check 00 1 2 00 00 100000");
  Fault(0, kTarget, 0, "check 24 1 2 00 00");
  Setup(200, 1, kWindow);
  const DWORD before = Query("count.00");
  EXPECT_EQ(10u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(120u, Query("count.00") - before);
  EXPECT_EQ(
      "SK=2, SA=0, SQ=0\tDevice Reports Not Ready\n"
      "SK=2, SA=0, SQ=0\tDevice Reports Not Ready\n",
      Boxes());
  EXPECT_TRUE(Logged("Failed to set the window."));
}

TEST_F(M309xTest, TheSenseTableNamesEachCondition) {
  struct Case {
    const char* sense;  // K ASC ASCQ in hex
    const char* text;
  } cases[] = {
      {"2 00 00", "Device Reports Not Ready"},
      {"4 80 01", "Device Reports a Blown fuse for carrier"},
      {"4 80 02", "Device Reports a Blown Fuse for heater"},
      {"4 80 05", "Device Reports a Trouble by Transporting"},
      {"4 80 06", "Device Reposrts a Abnormal Light Dose"},
      {"4 47 00", "Device Reports a Parity Error"},
      {"5 20 00", "Device Reports an Invalid Command"},
      {"5 24 00", "Device Reports an Invalid CDB"},
      {"5 25 00", "Device Reports an Unsupported LUN"},
      {"5 26 00", "Device Reports an Invalid Field in the Parameter List"},
      {"5 2C 02", "Device Reports a Wrong window combination"},
      {"5 43 00", "Device Reports a Message Error"},
      {"B 43 00", "Unit Reports a Message Error"},
      {"B 80 01", "Device Reports a Image Transfer Error"},
      {"0 12 34", "No Sense Key Information"},
      {"3 80 04", "Device Reports Unknown Sense Information"},
      {"2 04 01", "Device Reports Unknown Sense Information"},
  };
  AddM309x("M3096GXi");
  ASSERT_EQ(1, Load());
  Ds().SetADFMode(1);
  Answer(IDCANCEL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sense);
    ClearBoxes();
    Fault(0, kTarget, 0, std::string("check 31 1 ") + c.sense);
    ASSERT_EQ(0u, Code([&] { Ds().GetNumPages(); }));
    EXPECT_EQ(std::string("ADF Problem\t") + c.text + "\n", Boxes());
  }
}

}  // namespace
}  // namespace m309xtest
