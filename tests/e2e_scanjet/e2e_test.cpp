// The ScanJet module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the ScanJet stub, the engine, devtorn, ZQJASP16.DLL and a bus with
// a simulated ScanJet beside a Microtek. Every delivered pixel is compared
// with the image computed from the test chart; the escape sequences on the
// bus with the tables of the scanner's language; the faults end as the
// application sees them, leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hpchain.h"
#include "twain.h"
#include "zbtest/child.h"

namespace hpe2e {
namespace {

using e2e::FrameArg;
using e2e::ScanArgs;
// The frame the source keeps for the inches of --frame.
Frame Held(const Frame& f) { return e2e::FrameForArg(f); }

constexpr Frame kFrame = e2e::kChartFrame;

// ---------------------------------------------------------------------------
// Scans by every transfer, with and without the feeder

// The first difference of an image from the one wanted. A palette image of a
// memory transfer carries only the 236 colours of the source's palette; the
// DIB of the other transfers has the 20 unused entries behind them.
std::string Compare(const acqtest::Image& got, acqtest::Image want) {
  if (want.table.size() == 256 * 4 && got.table.size() == 236 * 4 && want.bits == 8 &&
      std::all_of(want.table.begin() + 236 * 4, want.table.end(), [](uint8_t b) { return b == 0; }))
    want.table.resize(236 * 4);
  return acqtest::ComparePixels(got, want);
}

struct ScanCase {
  const char* name;
  int pixel;
};
const ScanCase kScans[] = {{"bw", TWPT_BW}, {"grey", TWPT_GRAY}, {"colour", TWPT_RGB}, {"palette", TWPT_PALETTE}};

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
      EXPECT_EQ("", Compare(chain.Delivered(), HpImage(res, Held(kFrame), c.pixel))) << child.out;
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
      EXPECT_EQ("", Compare(chain.Delivered(n), HpImage(150, Held(kFrame), c.pixel))) << n;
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


// ---------------------------------------------------------------------------
// The escape sequences on the bus

std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The whole conversation of one grey scan at 150 dpi: the module's start-up
// (reset, capabilities, feeder), the scan and its end.
TEST(ScanJet, TheCommandLogOfOneScanIsTheTable) {
  Chain chain;
  chain.Bus("Model=IIcx\r\n");
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "memory"));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  const std::vector<std::string> want = {
      // The device object: reset, resolutions, bed, data widths, feeder.
      "ESCE",
      "ESC*s10323H", "RECEIVE", "ESC*s10324H", "RECEIVE", "ESC*s10323L", "RECEIVE", "ESC*s10324L", "RECEIVE",
      "ESC*s10481H", "RECEIVE", "ESC*s10482H", "RECEIVE",
      "ESC*a0T", "ESC*s10312L", "RECEIVE", "ESC*a4T", "ESC*s10312H", "RECEIVE", "ESC*a5T", "ESC*s10312H", "RECEIVE",
      "ESC*a0T",
      "ESC*s24E", "RECEIVE",
      // The scan: 0.48 inch (575/1200) is pixel 71, 142/300 inch.
      "ESCE", "ESC*a100F", "ESC*a100E", "ESC*a150R", "ESC*a150S", "ESC*a1I", "ESC*a0B", "ESC*a1L", "ESC*a1K",
      "ESC*a4T", "ESC*a8G", "ESC*f142X", "ESC*f480Y", "ESC*f576P", "ESC*f450Q",
      "ESC*s1026E", "RECEIVE", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE",
      "ESC*f0S", "IMAGE 64800",  // 288 x 225 bytes, and not one RECEIVE more
      "ESCE"};
  EXPECT_EQ(Join(want), Join(chain.Commands()));
}

// What each setting puts into the scan's sequences, from the reset to the
// start: resolution, data type and width, window (with the line-art width
// stepped down to whole bytes), brightness, contrast, inverse image and
// automatic background from the module's profile; and the image they give.
struct SettingsCase {
  const char* name;
  int pixel;
  unsigned res;
  Tone tone;
  int autoBackground;
  std::vector<std::string> sequences;
};

const SettingsCase kSettings[] = {
    // At 72 dpi the scanner's 1/300 inch give one pixel fewer than asked;
    // the engine asks for 160 pixels (whole words of its rows).
    {"bw_72_width_fixup", TWPT_BW, 72, {128, 128, 0}, 0,
     {"ESCE", "ESC*a100F", "ESC*a100E", "ESC*a72R", "ESC*a72S", "ESC*a1I", "ESC*a0B", "ESC*a1L", "ESC*a1K",
      "ESC*a0T", "ESC*a1G", "ESC*f150X", "ESC*f450Y", "ESC*f666P", "ESC*f450Q",
      "ESC*s1026E", "RECEIVE", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE",  // 159 pixels, 20 bytes
      "ESC*f658P", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE",            // 157, 20
      "ESC*f650P", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE",            // 156, 20
      "ESC*f645P", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE",            // 154, 20
      "ESC*f637P", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE",            // 152, 19
      "ESC*f0S"}},
    {"grey_extremes_inverse_background", TWPT_GRAY, 150, {0, 255, 1}, 1,
     {"ESCE", "ESC*a100F", "ESC*a100E", "ESC*a150R", "ESC*a150S", "ESC*a0I", "ESC*a1B", "ESC*a-127L", "ESC*a128K",
      "ESC*a4T", "ESC*a8G", "ESC*f150X", "ESC*f450Y", "ESC*f584P", "ESC*f450Q",
      "ESC*s1026E", "RECEIVE", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE", "ESC*f0S"}},
    {"colour_200", TWPT_RGB, 200, {200, 60, 0}, 0,
     {"ESCE", "ESC*a100F", "ESC*a100E", "ESC*a200R", "ESC*a200S", "ESC*a1I", "ESC*a0B", "ESC*a73L", "ESC*a-67K",
      "ESC*a5T", "ESC*a24G", "ESC*f150X", "ESC*f450Y", "ESC*f582P", "ESC*f450Q",
      "ESC*s1026E", "RECEIVE", "ESC*s1025E", "RECEIVE", "ESC*s1024E", "RECEIVE", "ESC*f0S"}},
};

class SettingsBytes : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsBytes, GoIntoTheSequencesAndTheImage) {
  const SettingsCase& c = GetParam();
  Chain chain;
  chain.Bus("Model=IIcx\r\n");
  chain.Module("Adjust", "Brightness", std::to_string(c.tone.brightness));
  chain.Module("Adjust", "Contrast", std::to_string(c.tone.contrast));
  chain.Module("HPSpecial", "InverseState", std::to_string(c.tone.inverse));
  chain.Module("HPSpecial", "AutoBkState", std::to_string(c.autoBackground));
  // Edges exact in inches and in 1/1200 inch: 0.5, 1.5, 2.4375, 3.0.
  const Frame frame = {600, 1800, 2325, 1800};
  Child child = chain.Run(ScanArgs(c.pixel, c.res, "native", frame));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  const std::vector<std::string> all = chain.Commands();
  // From the scan's reset (the second) to its start.
  std::vector<std::string> scan;
  int resets = 0;
  for (const std::string& cmd : all) {
    if (cmd == "ESCE") ++resets;
    if (resets >= 2) scan.push_back(cmd);
    if (cmd == "ESC*f0S") break;
  }
  EXPECT_EQ(Join(c.sequences), Join(scan));
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), HpImage(c.res, frame, c.pixel, c.tone)));
}

INSTANTIATE_TEST_SUITE_P(ScanJet, SettingsBytes, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingsCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Faults

const char kFeeder[] = "FINALSheetFeeder";

// After a fault: the scanner without it, and a scan that delivers the bed
// (from the feeder when the fault was the feeder's).
void NextScanWorks(Chain& chain, bool feeder) {
  chain.Bus(feeder ? "Model=IIcx\r\nSheets=1\r\n" : "Model=IIcx\r\n");
  Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), HpImage(150, Held(kFrame), TWPT_GRAY)));
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

struct FaultCase {
  const char* name;
  const char* scanjet;  // the ScanJet's settings; null: none on the bus
  bool feeder;
  int pixel;
  const char* xfer;
  int answer;           // what the boxes answer (0: their default)
  const char* failure;  // what twacquire prints of the failing call
  const char* boxes;    // the message boxes, caption and text
};

// RECEIVE 14 is the first of the image: the module's start-up asks ten
// inquiries, the scan three.
const FaultCase kFaults[] = {
    {"no_scanner", nullptr, false, TWPT_GRAY, "native", 0,
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n"},
    // The search wants the vendor HP; the Microtek beside it is never taken.
    {"unknown_vendor", "Model=IIcx\r\nVendor=HEWLETT\r\n", false, TWPT_GRAY, "native", 0,
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n"},
    // A scanner that answers no resolution is refused.
    {"no_resolution", "Model=IIcx\r\nUnanswered=10323\r\n", false, TWPT_GRAY, "native", 0,
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"replies_without_esc", "Model=IIcx\r\nNoEscape=10323,10324\r\n", false, TWPT_GRAY, "native", 0,
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    // A scanner that stays busy answers no inquiry either.
    {"busy", "Model=IIcx\r\nFaults=busy 100000 08\r\n", false, TWPT_GRAY, "native", 0,
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"check_during_read_native", "Model=IIcx\r\nFaults=check 08 14 3 80 01\r\n", false, TWPT_GRAY, "native", 0,
     "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"check_during_read_memory", "Model=IIcx\r\nFaults=check 08 15 3 80 01\r\n", false, TWPT_RGB, "memory", 0,
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"check_during_read_file", "Model=IIcx\r\nFaults=check 08 14 3 80 01\r\n", false, TWPT_BW, "file", 0,
     "DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    // The start sequence (SEND 34) fails: the scan is not started.
    {"start_refused", "Model=IIcx\r\nFaults=check 0A 34 4 44 00\r\n", false, TWPT_GRAY, "memory", 0,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR", ""},
    // The feeder: Cancel in the box of an empty feeder or a jam.
    {"feeder_empty", "Model=IIcx\r\nFeeder=On\r\n", true, TWPT_GRAY, "native", IDCANCEL,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "Scanner Error!\tDevice Reports No Paper in ADF\n"},
    {"feeder_jam", "Model=IIcx\r\nSheets=3\r\nJamAt=1\r\n", true, TWPT_GRAY, "memory", IDCANCEL,
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "Scanner Error!\tDevice Reports a ADF Paper Jam\n"},
    // An open cover feeds nothing; the scanner then has no image to send.
    {"feeder_cover_open", "Model=IIcx\r\nSheets=1\r\nCoverOpen=1\r\n", true, TWPT_GRAY, "file", 0,
     "DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndAsTheApplicationIsToldAndTheNextScanWorks) {
  const FaultCase& c = GetParam();
  Chain chain;
  chain.Bus(c.scanjet ? c.scanjet : "");
  chain.Final(kFeeder, c.feeder ? "1" : "0");
  Child child = chain.Run(ScanArgs(c.pixel, 150, c.xfer), c.answer);
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  NextScanWorks(chain, c.feeder);
}

INSTANTIATE_TEST_SUITE_P(ScanJet, Faults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// Retry in the jam box feeds the next sheet, and that one is scanned.
TEST(ScanJet, RetryAfterAJamScansTheNextSheet) {
  Chain chain;
  chain.Bus("Model=IIcx\r\nSheets=2\r\nJamAt=1\r\n");
  chain.Final(kFeeder, "1");
  Child child = chain.Run(ScanArgs(TWPT_RGB, 150, "memory"), IDRETRY);
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), HpImage(150, Held(kFrame), TWPT_RGB)));
  EXPECT_EQ("Scanner Error!\tDevice Reports a ADF Paper Jam\n", chain.Boxes());
}

// A scanner that reports a unit attention after power-on, one that is busy
// for a while and one that is never ready still scan.
TEST(ScanJet, UnitAttentionAPassingBusyAndNotReadyDoNotSpoilTheScan) {
  Chain chain;
  // The unit attention twice: the second start finds the scanner from the
  // addresses the first one kept in the module profile.
  // A scanner not ready at the kept address is looked for on the whole bus
  // (the module itself asks for no TEST UNIT READY).
  for (const char* more : {"UnitAttention=On\r\n", "UnitAttention=On\r\n", "Faults=busy 12 0A\r\n",
                           "Faults=notready 1000\r\n"}) {
    SCOPED_TRACE(more);
    chain.Bus(std::string("Model=IIcx\r\n") + more);
    Child child = chain.Run(ScanArgs(TWPT_GRAY, 150, "native"));
    ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
    EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), HpImage(150, Held(kFrame), TWPT_GRAY)));
    EXPECT_EQ("", chain.Boxes());
  }
}

// Cancel in the progress dialog, pressed from outside the application as a
// user's click: a posted WM_COMMAND IDCANCEL to each of the child's
// "Progress" windows (a file transfer shows the store's beside the scan's)
// as soon as one exists, until the child ends.
TEST(ScanJet, CancelInTheProgressDialogEndsAsACancelAndTheNextScanWorks) {
  for (const char* xfer : {"native", "memory", "file"}) {
    SCOPED_TRACE(xfer);
    Chain chain;
    // Small transfers of a large image keep the scan going long enough for
    // the click, on the real clock.
    chain.Bus("Model=IIcx\r\n");
    std::string bus = chain.folder().ReadFile("ZQJASP16.INI");
    bus.replace(bus.find("TransferBuffer=65536"), 20, "TransferBuffer=4800");
    chain.folder().WriteFile("ZQJASP16.INI", bus);
    bool clicked = false;
    Child child = chain.Run(ScanArgs(TWPT_GRAY, 600, xfer, {0, 0, 4800, 12000}), 0,
                            zbtest::ClickingProgressCancel(clicked),
                            false);
    EXPECT_TRUE(clicked);
    acqtest::ExpectCancelledAtTheSource(child, chain.Out());
    EXPECT_EQ("", chain.Boxes());
    EXPECT_EQ("", chain.Temp());
    NextScanWorks(chain, false);
  }
}

}  // namespace
}  // namespace hpe2e
