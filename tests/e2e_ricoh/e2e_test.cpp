// The Ricoh module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the Ricoh stub, the engine, devkelm, ZQJASP16.DLL and a bus with
// one simulated Ricoh scanner. Every delivered pixel is compared with the
// image computed from the test chart; the window, mode and feeder commands on
// the bus with the scanner's tables; the faults end as the application sees
// them, leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ricohchain.h"
#include "twacquire_child.h"
#include "twain.h"
#include "zbtest/child.h"

namespace ricohe2e {
namespace {

using e2e::FrameArg;
using e2e::ScanArgs;
// The frame the source keeps for the inches of --frame.
Frame Held(const Frame& f) { return e2e::FrameForArg(f); }

constexpr Frame kFrame = e2e::kChartFrame;

const char kIS410[] = "Model=IS410\r\n";
const char kIS50[] = "Model=IS50\r\nSheets=2\r\n";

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
  chain.Bus(kIS410);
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
  chain.Bus(kIS50);
  chain.Final("FINALSheetFeeder", "1");
  for (const char* xfer : {"native", "memory", "file"}) {
    SCOPED_TRACE(xfer);
    chain.Bus(kIS50);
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
  chain.Bus(kIS50);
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

namespace ricohe2e {
namespace {

// ---------------------------------------------------------------------------
// What each setting puts on the bus

// The window in pixels the module sends for a frame: held to the bed and to
// whole pairs (grey, colour) or 16 pixels (black-and-white).
struct PixelWindow {
  long left, top, width, length;
};
PixelWindow WindowOf(unsigned res, const Frame& f, int pixel, const Bed& bed) {
  PixelWindow w = {f.left * long(res) / 1200, f.top * long(res) / 1200, f.width * long(res) / 1200,
                   f.height * long(res) / 1200};
  w.width = std::min(w.width, long(res) * bed.width / 1200 - w.left);
  w.length = std::min(w.length, long(res) * bed.length / 1200 - w.top);
  w.width -= w.width % (pixel == TWPT_BW ? 16 : 2);
  return w;
}

std::vector<int> Be(unsigned long v, int n) {
  std::vector<int> b;
  for (int k = n - 1; k >= 0; --k) b.push_back(int((v >> (8 * k)) & 0xFF));
  return b;
}

struct WindowCase {
  const char* name;
  const char* device;
  int pixel;
  unsigned res;
  int brightness, contrast, threshold, gamma;  // the module's profile; -1: not written (128, 128, 128, 0)
  // The window bytes 30, 31, 32, 33, 34, 35, 36, 37, 52.
  std::vector<int> bytes;
};

const WindowCase kWindows[] = {
    {"colour_300", kIS410, TWPT_RGB, 300, -1, -1, -1, -1, {128, 128, 128, 5, 24, 2, 2, 3, 0}},
    {"grey_gamma_sets_bit_7", kIS410, TWPT_GRAY, 150, -1, -1, -1, 2, {128, 128, 128, 2, 8, 2, 2, 3, 0x82}},
    {"colour_gamma_as_it_is", kIS410, TWPT_RGB, 150, -1, -1, -1, 2, {128, 128, 128, 5, 24, 2, 2, 3, 2}},
    {"bw_is410_brightness", kIS410, TWPT_BW, 150, 100, -1, 90, -1, {100, 90, 128, 0, 1, 2, 2, 0x83, 0}},
    {"bw_is50_brightness_inverted", kIS50, TWPT_BW, 150, 100, -1, -1, -1, {155, 128, 128, 0, 1, 2, 2, 0x83, 0}},
    {"grey_is50_brightness_straight", kIS50, TWPT_GRAY, 150, 100, 160, -1, -1, {100, 128, 160, 2, 8, 2, 2, 3, 0x80}},
    {"zero_contrast_and_threshold_as_1", kIS410, TWPT_GRAY, 150, -1, 0, 0, 4, {128, 1, 1, 2, 8, 2, 2, 3, 0x84}},
};

class WindowBytes : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowBytes, EachSettingPutsItsBytesIntoTheWindowAndTheImageFollows) {
  const WindowCase& c = GetParam();
  Chain chain;
  chain.Bus(c.device);
  const char* keys[4] = {"Brightness", "Contrast", "Threshold", "Gamma"};
  const int values[4] = {c.brightness, c.contrast, c.threshold, c.gamma};
  for (int k = 0; k < 4; ++k)
    if (values[k] >= 0) chain.Module("COLOR", keys[k], std::to_string(values[k]));
  Child child = chain.Run(ScanArgs(c.pixel, c.res, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();

  const std::vector<Command> windows = chain.Commands(0x24);
  ASSERT_EQ(1u, windows.size());
  EXPECT_EQ((std::vector<int>{0x24, 0, 0, 0, 0, 0, 0x00, 0x01, 0x48, 0}), windows[0].cdb);
  const std::vector<int>& d = windows[0].data;
  ASSERT_EQ(328u, d.size());
  const Bed bed = c.device == kIS50 ? Bed{10320, 17100} : kFlatbed;
  const PixelWindow w = WindowOf(c.res, Held(kFrame), c.pixel, bed);
  std::vector<int> want(328, 0);
  auto put = [&](size_t at, const std::vector<int>& bytes) { std::copy(bytes.begin(), bytes.end(), want.begin() + at); };
  put(6, Be(320, 2));
  put(10, Be(c.res, 2));
  put(12, Be(c.res, 2));
  put(14, Be(w.left, 4));
  put(18, Be(w.top, 4));
  put(22, Be(w.width, 4));
  put(26, Be(w.length, 4));
  put(30, {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], c.bytes[4], c.bytes[5], c.bytes[6], c.bytes[7]});
  want[39] = 3;
  want[52] = c.bytes[8];
  want[264] = 1;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], d[i]) << "window byte " << i;

  // The scanner was given that window and its image comes back.
  const int brightness = c.brightness < 0 ? 128 : c.brightness;
  const int contrast = c.contrast <= 0 ? (c.contrast == 0 ? 1 : 128) : c.contrast;
  const int threshold = c.threshold <= 0 ? (c.threshold == 0 ? 1 : 128) : c.threshold;
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), RicohImage(c.res, Held(kFrame), c.pixel, bed, brightness,
                                                                     contrast, threshold)));

  // The scan starts with window 0; every READ asks for whole lines.
  const std::vector<Command> scans = chain.Commands(0x1B);
  ASSERT_EQ(1u, scans.size());
  EXPECT_EQ((std::vector<int>{0x1B, 0, 0, 0, 1, 0}), scans[0].cdb);
  EXPECT_EQ((std::vector<int>{0}), scans[0].data);
  const long line = c.pixel == TWPT_BW ? w.width / 8 : c.pixel == TWPT_GRAY ? w.width : 3 * w.width;
  long total = 0;
  for (const Command& r : chain.Commands(0x28)) {
    const long n = (r.cdb[6] << 16) | (r.cdb[7] << 8) | r.cdb[8];
    EXPECT_EQ(0, n % line);
    EXPECT_LE(n, 65535);
    total += n;
  }
  EXPECT_EQ(line * w.length, total);
}

INSTANTIATE_TEST_SUITE_P(Ricoh, WindowBytes, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// MODE SELECT: an empty list for a scanner without a feeder; the feeder page
// with the feeder mode for one that has it.
TEST(ModeSelect, CarriesTheFeederPageOnlyForAScannerWithAFeeder) {
  Chain chain;
  chain.Bus(kIS410);
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out;
  std::vector<Command> modes = chain.Commands(0x15);
  ASSERT_EQ(1u, modes.size());
  EXPECT_EQ((std::vector<int>{0x15, 0x10, 0, 0, 0, 0}), modes[0].cdb);
  EXPECT_TRUE(modes[0].data.empty());

  chain.Bus(kIS50);
  child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out;
  modes = chain.Commands(0x15);
  ASSERT_EQ(1u, modes.size());
  EXPECT_EQ((std::vector<int>{0x15, 0x10, 0, 0, 12, 0}), modes[0].cdb);
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0x26, 6, 0, 0, 0, 0, 0, 0}), modes[0].data);
  // Feeder off: the flatbed of the IS50, no paper moved.
  EXPECT_TRUE(chain.Commands(0x31).empty());
}

}  // namespace
}  // namespace ricohe2e

namespace ricohe2e {
namespace {

// ---------------------------------------------------------------------------
// Faults

// After a fault: the scanner without it, and a scan that delivers the bed.
void NextScanWorks(Chain& chain, const char* device, bool feeder) {
  chain.Bus(std::string(device) + (feeder ? "Sheets=1\r\n" : ""));
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), RicohImage(150, Held(kFrame), TWPT_GRAY, feeder ? kA4 : kFlatbed)));
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

struct FaultCase {
  const char* name;
  const char* model;   // the scanner's model; null: no scanner on the bus
  const char* fault;   // the settings that make the fault
  bool feeder;         // the application scans from the feeder
  int answer;          // how every box is answered (0: its default)
  const char* xfer;
  const char* failure;  // what twacquire prints of the failing triplet
  const char* boxes;    // the message boxes, caption and text
};

const char kNoScanner[] = "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR";
const char kStartFailed[] = "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR";

const FaultCase kFaults[] = {
    {"no_scanner", nullptr, "", false, 0, "native", kNoScanner, "SCSI Error!\tNo Scanner!\n"},
    // The search asks only for the products it knows.
    {"unknown_product", kIS410, "Product=IS99\r\n", false, 0, "native", kNoScanner,
     "SCSI Error!\tNo Scanner!\n"},
    // A READ that fails is a driver error of the transfer, logged, no box.
    {"check_during_read_native", kIS410, "Faults=check 28 1 3 11 00\r\n", false, 0, "native",
     "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"check_during_read_memory", kIS410, "Faults=check 28 2 3 11 00\r\n", false, 0, "memory",
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"check_during_read_file", kIS410, "Faults=check 28 1 3 11 00\r\n", false, 0, "file",
     "DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    // A scanner that stays busy: SCAN is given up and reported.
    {"busy", kIS410, "Faults=busy 1000 1B\r\n", false, 0, "memory", kStartFailed,
     "SK=0, SA=0, SQ=0\tDevice Reports no sense info\n"},
    // A refused window: the scanner's sense in the box.
    {"window_refused", kIS410, "Faults=check 24 1 5 26 00\r\n", false, 0, "native", kStartFailed,
     "SK=5, SA=38, SQ=0\tDevice Reports an illegal request\n"},
    // The feeder: the sense text in the "ADF Problem" box, given up.
    {"feeder_empty", kIS50, "Sheets=0\r\n", true, IDCANCEL, "native", kStartFailed,
     "ADF Problem\tDevice Reports paper not present\n"},
    {"paper_jam", kIS50, "Sheets=2\r\nJamAt=1\r\n", true, IDCANCEL, "native", kStartFailed,
     "ADF Problem\tDevice Reports ADF document jam\n"},
    {"cover_open", kIS50, "Sheets=2\r\nCoverOpen=5\r\n", true, IDCANCEL, "native", kStartFailed,
     "ADF Problem\tDevice Reports ADF cover open\n"},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndAsTheApplicationIsToldAndTheNextScanWorks) {
  const FaultCase& c = GetParam();
  Chain chain;
  chain.Bus(c.model ? std::string(c.model) + c.fault : "");
  if (c.feeder) chain.Final("FINALSheetFeeder", "1");
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, c.xfer), c.answer);
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  NextScanWorks(chain, c.model ? c.model : kIS410, c.feeder);
}

INSTANTIATE_TEST_SUITE_P(Ricoh, Faults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// An open cover the user closes: Retry feeds the sheet and the scan goes on.
TEST(Feeder, RetryAfterTheCoverWasClosedScansTheSheet) {
  Chain chain;
  chain.Bus("Model=IS50\r\nSheets=1\r\nCoverOpen=1\r\n");
  chain.Final("FINALSheetFeeder", "1");
  Child child = chain.Run(ScanArgs(TWPT_RGB, 150, "memory"), IDRETRY);
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("ADF Problem\tDevice Reports ADF cover open\n", chain.Boxes());
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), RicohImage(150, Held(kFrame), TWPT_RGB, kA4)));
}

// Cancel in the progress dialog, pressed from outside the application as a
// user's click: a posted WM_COMMAND IDCANCEL to the child's "Progress" window
// as soon as it exists, until the child ends.
TEST(Cancel, FromTheProgressDialogEndsAsACancelAndTheNextScanWorks) {
  for (const char* xfer : {"native", "memory"}) {
    SCOPED_TRACE(xfer);
    Chain chain;
    // A scanner slow to answer the first READs keeps the scan going long
    // enough for the click, on the real clock.
    chain.Bus(std::string(kIS410) + "Faults=busy 12 28\r\n");
    bool clicked = false;
    Child child = chain.Run(ScanArgs(TWPT_GRAY, 400, xfer, Frame{0, 0, 9600, 12000}), 0,
                            zbtest::ClickingProgressCancel(clicked),
                            false);
    EXPECT_TRUE(clicked);
    acqtest::ExpectCancelledAtTheSource(child, chain.Out());
    EXPECT_EQ("", chain.Boxes());
    EXPECT_EQ("", chain.Temp());
    EXPECT_NE(std::string::npos, chain.Log().find("User has cancelled the Scan"));
    NextScanWorks(chain, kIS410, false);
  }
}

}  // namespace
}  // namespace ricohe2e

namespace ricohe2e {
namespace {

// ---------------------------------------------------------------------------
// The bus search among other families' scanners

// Ricoh's scanner among a Microtek and a plain SCSI-2 scanner: the search
// takes the Ricoh, whatever else answers INQUIRY.
TEST(Search, FindsTheRicohAmongOtherFamilies) {
  Chain chain;
  chain.Bus(std::string(kIS410) + "[Device 0:3:0]\r\nFamily=Generic\r\n[Device 0:4:0]\r\nFamily=Microtek\r\nBed=Chart\r\n");
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), RicohImage(150, Held(kFrame), TWPT_GRAY)));
  EXPECT_EQ("", chain.Boxes());
}

// The project's default bus with the module's shipped profile: the IS410 at
// 0:2:0, no "Choose Scanner" although the IS50 at 0:5:0 answers too.
TEST(Search, TheDefaultBusAndTheShippedProfileScanTheFlatbed) {
  Chain chain;
  std::string path = ZB_DEFAULT_BUS;
  for (char& c : path)
    if (c == '/') c = '\\';
  ASSERT_FALSE(chain.folder().Copy("Z:" + path, "ZQJASP16.INI").empty());
  ASSERT_FALSE(chain.folder().Copy(devtest::BinDir() + "devkelm.INI", "devkelm.INI").empty());
  Child child = chain.Run(ScanArgs(TWPT_RGB, 100, "memory"));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), RicohImage(100, Held(kFrame), TWPT_RGB)));
  EXPECT_EQ("", chain.Boxes());
}

}  // namespace
}  // namespace ricohe2e

namespace ricohe2e {
namespace {

// A scanner that stops being ready after the search: the scan start waits
// (on the virtual clock), gives up without a box, and the application is
// told the start failed; the next scan works.
TEST(NotReady, AScannerThatNeverGetsReadyFailsTheStartAndTheNextScanWorks) {
  Chain chain;
  chain.Bus(kIS410);
  // Two scans: from the second on the search starts from the addresses the
  // module's profile remembers, as the faulty run will.
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out;
  child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out;
  // The scan's first TEST UNIT READY is the one right before MODE SELECT.
  int first = 0;
  {
    std::istringstream in(chain.folder().ReadFile("bus.trc"));
    int tests = 0;
    for (std::string line; std::getline(in, line) && !first;) {
      if (line.find("CDB=00 ") != std::string::npos) ++tests;
      if (line.find("CDB=15 ") != std::string::npos) first = tests;
    }
  }
  ASSERT_GT(first, 0);
  chain.Bus(std::string(kIS410) + "Faults=check 00 " + std::to_string(first) + " 2 04 01 100000\r\n");
  child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + kStartFailed + "\n")) << child.out;
  EXPECT_TRUE(chain.Commands(0x15).empty());
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  NextScanWorks(chain, kIS410, false);
}

}  // namespace
}  // namespace ricohe2e
