// The Microtek module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the Microtek stub, the engine, devbanu, ZQJASP16.DLL and the bus
// description with a simulated ScanMaker III or II. Every delivered pixel is
// compared with the image computed from the test chart; the faults end as the
// application sees them, leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "chain.h"
#include "twacquire_child.h"
#include "zbtest/child.h"
#include "expected.h"
#include "twain.h"

namespace e2e {
namespace {

using acqtest::Image;

// A frame that is not the whole bed.
constexpr Frame kFrame = kChartFrame;

struct ScanCase {
  const char* name;
  const Model* model;
  int pixel;
};

const ScanCase kScans[] = {
    {"SM3_bw", &kIII, TWPT_BW},
    {"SM3_grey", &kIII, TWPT_GRAY},
    {"SM3_one_pass_colour", &kIII, TWPT_RGB},
    {"SM2_three_pass_colour", &kII, TWPT_RGB},
};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, EveryTransferAtTwoResolutionsDeliversTheBedsPixels) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Scanner(*c.model);
  for (unsigned res : {150u, 300u}) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      const Settings settings = {c.pixel, res, kFrame};
      Child child = chain.Scan(settings, xfer);
      ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
      const Image want = MicrotekImage(*c.model, res, Held(kFrame), c.pixel);
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), want)) << child.out;
      EXPECT_EQ("", chain.Boxes());
      EXPECT_EQ("", chain.Temp());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Microtek, Transfers, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// After a fault: the scanner without it, and a scan that delivers the bed.
void NextScanWorks(Chain& chain, const Model& model) {
  chain.Scanner(model);
  const Settings settings = {TWPT_GRAY, 150, kFrame};
  Child child = chain.Scan(settings, "native");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), MicrotekImage(model, 150, Held(kFrame), TWPT_GRAY)));
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

struct FaultCase {
  const char* name;
  const Model* model;
  const char* device;  // more settings of the scanner; null: no scanner on the bus
  int pixel;
  const char* xfer;
  const char* failure;  // what twacquire prints of the failing triplet
  const char* boxes;    // the message boxes, caption and text
};

const FaultCase kFaults[] = {
    {"no_scanner", &kIII, nullptr, TWPT_GRAY, "native",
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n"},
    // The search looks only for the two products it knows.
    {"unknown_product", &kIII, "Product=ScanMaker IV\r\n", TWPT_GRAY, "native",
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n"},
    // A failed READ of a straight or one-pass read is logged as a driver
    // error without a box; the three-pass read shows the scanner's sense.
    {"check_during_read_native", &kIII, "Faults=check 08 1 3 82 01\r\n", TWPT_GRAY, "native",
     "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"check_during_read_memory", &kIII, "Faults=check 08 1 3 82 01\r\n", TWPT_RGB, "memory",
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", ""},
    {"check_during_read_file", &kII, "Faults=check 08 2 3 82 01\r\n", TWPT_RGB, "file",
     "DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SK=3, SA=130, SQ=1\tDevice Reports a CPU RAM failure\n"},
    // A scanner that stays busy: the start fails, so does MSG_ENABLEDS
    // (condition code 11, the source stays in state 5).
    {"busy", &kIII, "Faults=busy 1000 1B\r\n", TWPT_GRAY, "memory",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=0, SA=0, SQ=0\tDevice Reports Unknown Sense Information\n"},
    // A ScanMaker II that calls itself a ScanMaker III gets the III's one-pass
    // settings, and refuses them before the scan starts.
    {"sm2_as_sm3", &kII, "Product=ScanMakerIII\r\n", TWPT_RGB, "native",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=5, SA=38, SQ=0\tDevice Reports Illegal Paper Length Setting\n"},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndAsTheApplicationIsToldAndTheNextScanWorks) {
  const FaultCase& c = GetParam();
  Chain chain;
  if (c.device) chain.Scanner(*c.model, c.device); else chain.Bus("");
  const Settings settings = {c.pixel, 150, kFrame};
  Child child = chain.Scan(settings, c.xfer);
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  NextScanWorks(chain, *c.model);
}

INSTANTIATE_TEST_SUITE_P(Microtek, Faults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The ScanMaker II scans colour in three passes, blue, green, red, and is
// never asked for one pass: the starts on the bus say so.
TEST(Microtek, TheScanMakerIIIsNeverAskedForOnePassColour) {
  Chain chain;
  chain.Scanner(kII, "TraceFile=" + chain.s.folder().Path("bus.trc") + "\r\n");
  std::string ini = chain.s.folder().ReadFile("ZQJASP16.INI");
  ini.insert(ini.find("TransferBuffer"), "Trace=On\r\n");
  chain.s.folder().WriteFile("ZQJASP16.INI", ini);
  const Settings settings = {TWPT_RGB, 150, kFrame};
  Child child = chain.Scan(settings, "memory");
  ASSERT_EQ(0u, child.exitCode) << child.out;
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), MicrotekImage(kII, 150, Held(kFrame), TWPT_RGB)));
  const std::string trace = chain.s.folder().ReadFile("bus.trc");
  std::vector<int> starts;
  for (size_t at = trace.find("CDB=1B"); at != std::string::npos; at = trace.find("CDB=1B", at + 1)) {
    const int flags = std::stoi(trace.substr(at + 4 + 3 * 4, 2), nullptr, 16);
    if (flags & 1) starts.push_back(flags);
  }
  // Blue (3), green (2), red (1); 8-bit samples, bit 2, never bit 5.
  EXPECT_EQ((std::vector<int>{0x40 | 0x18 | 0x04 | 1, 0x40 | 0x10 | 0x04 | 1, 0x40 | 0x08 | 0x04 | 1}), starts)
      << trace.substr(0, 2000);
  DeleteFileA(chain.s.folder().Path("bus.trc").c_str());
}

// Cancel in the progress dialog, pressed from outside the application as a
// user's click: a posted WM_COMMAND IDCANCEL to the child's "Progress" window
// as soon as it exists, until the child ends.
struct CancelCase {
  const char* name;
  const Model* model;
  int pixel;
  unsigned res;
  const char* xfer;
  long inches;  // the frame's width; its height is 1.25 times that
};

const CancelCase kCancels[] = {
    {"grey_memory", &kIII, TWPT_GRAY, 600, "memory", 8},
    {"one_pass_native", &kIII, TWPT_RGB, 300, "native", 4},
    {"three_pass_file", &kII, TWPT_RGB, 300, "file", 8},
};

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, FromTheProgressDialogEndsAsACancelAndTheNextScanWorks) {
  const CancelCase& c = GetParam();
  Chain chain;
  // Polls that answer busy after each start keep the scan going long
  // enough for the click, on the real clock.
  chain.Scanner(*c.model, "BusyPolls=4\r\n");
  const Settings settings = {c.pixel, c.res, {0, 0, c.inches * 1200, c.inches * 1500}};
  bool clicked = false;
  Child child = chain.Run(std::string("--xfer ") + c.xfer + Apply(chain.s, settings),
                          zbtest::ClickingProgressCancel(clicked),
                          false);
  EXPECT_TRUE(clicked);
  acqtest::ExpectCancelledAtTheSource(child, chain.Out());
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  NextScanWorks(chain, *c.model);
}

INSTANTIATE_TEST_SUITE_P(Microtek, Cancel, ::testing::ValuesIn(kCancels),
                         [](const ::testing::TestParamInfo<CancelCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A source whose device module is not in its folder, as a user meets one:
// the engine's box goes to standard error with the button it took and the
// application ends with a failure; with nobody to answer the box, the child's
// watchdog ends it and names the box.
struct MissingModuleCase {
  const char* name;
  const char* boxes;  // ZB_MSGBOX_LOG for the child ("" : none)
  bool timesOut;
};

class MissingModule : public ::testing::TestWithParam<MissingModuleCase> {};

TEST_P(MissingModule, IsReportedInTheSourcesOwnWordsAndNothingWaitsForEver) {
  const MissingModuleCase& c = GetParam();
  Chain chain;
  chain.Scanner(kIII);
  ASSERT_TRUE(DeleteFileA(chain.s.folder().Path(acqtest::Source::kDevice).c_str()));
  zbtest::ChildOptions o;
  o.commandLine = "\"" + chain.s.folder().Path("twacquire.exe") + "\" --source \"" + acqtest::Source::kProduct +
                  "\" --out \"" + chain.Out() + "\"";
  o.directory = chain.s.folder().dir();
  o.environment = {{"ZB_TWAIN_DIR", chain.s.folder().dir()}, {"ZB_MSGBOX_LOG", c.boxes}};
  o.timeoutMs = c.timesOut ? 6000 : 60000;
  o.separateErrors = true;
  const zbtest::ChildResult r = zbtest::RunChild(o);
  ASSERT_TRUE(r.started) << r.err;
  EXPECT_EQ(c.timesOut, r.timedOut) << r.err;
  const std::string text = "Could not find " + chain.s.folder().Path(acqtest::Source::kDevice);
  if (c.timesOut) {
    EXPECT_NE(std::string::npos, r.err.find("window \"Fatal Error\": ")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(text)) << r.err;
  } else {
    EXPECT_EQ(1u, r.exitCode) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("message box \"Fatal Error\": " + text + " [answered OK]\n")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("MSG_OPENDS: TWRC_FAILURE")) << r.err;
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
}

INSTANTIATE_TEST_SUITE_P(Microtek, MissingModule,
                         ::testing::Values(MissingModuleCase{"boxes_on_standard_error", "-", false},
                                           MissingModuleCase{"nobody_answers", "", true}),
                         [](const ::testing::TestParamInfo<MissingModuleCase>& i) { return std::string(i.param.name); });

// What appsoak printed on its line `tag`: handles, free TLS slots, heap bytes.
struct Holdings {
  bool ok = false;
  unsigned long handles = 0, tls = 0, heap = 0;
};

Holdings HeldOn(const std::string& out, const std::string& tag) {
  Holdings h;
  const size_t at = out.find(tag + " handles=");
  if (at != std::string::npos)
    h.ok = std::sscanf(out.c_str() + at + tag.size(), " handles=%lu tls=%lu heap=%lu", &h.handles, &h.tls,
                       &h.heap) == 3;
  return h;
}

// An application that opens and closes the source, or lists the sources,
// again and again in one process: every round loads and frees the stubs, the
// engine, the device module and the SCSI library, and none of them may leave
// a handle, a TLS slot or heap behind (the process would die after a few
// dozen rounds).
TEST(Soak, OpeningAndListingAgainAndAgainKeepHandlesTlsAndHeapFlat) {
  Chain chain;
  chain.Scanner(kIII);
  chain.s.folder().Copy(devtest::BinDir() + "appsoak.exe", "appsoak.exe");
  SetEnvironmentVariableA("ZB_SOAK_SOURCE", acqtest::Source::kProduct);
  for (const char* mode : {"open", "list"}) {
    SCOPED_TRACE(mode);
    constexpr int kRounds = 200;
    Child child = chain.RunProgram("\"" + chain.s.folder().Path("appsoak.exe") + "\" " + mode + " " +
                                   std::to_string(kRounds));
    ASSERT_EQ(0u, child.exitCode) << child.out;
    EXPECT_NE(std::string::npos, child.out.find("done " + std::to_string(kRounds))) << child.out;
    const Holdings before = HeldOn(child.out, "before"), after = HeldOn(child.out, "after");
    ASSERT_TRUE(before.ok && after.ok) << child.out;
    EXPECT_LE(after.handles, before.handles + 2) << child.out;
    EXPECT_GE(after.tls + 2, before.tls) << child.out;
    // Flat but for what the allocator keeps for itself: 16 KB over all the
    // rounds (each loaded and freed four libraries).
    EXPECT_LT(after.heap, before.heap + 16384ul) << child.out;
    EXPECT_EQ("", chain.Boxes());
  }
  SetEnvironmentVariableA("ZB_SOAK_SOURCE", nullptr);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A scanner that stays busy, stays not ready or never answers selection:
// the open or the enable fails in bounded time with the source's own box.
// Every wait is at least one 250 ms step of the clock, so the commands on
// the bus bound the time the application waited: 60 s are at most 240
// waits.
struct WaitCase {
  const char* name;
  const char* faults;
  const char* failure;
  const char* boxes;
};

const WaitCase kWaits[] = {
    {"busy_status", "Faults=busy 4000000 0F\r\n",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=0, SA=0, SQ=0\tDevice Reports Unknown Sense Information\n"},
    {"busy_start", "Faults=busy 4000000 1B\r\n",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=0, SA=0, SQ=0\tDevice Reports Unknown Sense Information\n"},
    {"busy_everything", "Faults=busy 4000000\r\n",
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n"},
    {"not_ready", "Faults=notready 4000000\r\n",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR",
     "SK=2, SA=4, SQ=1\tDevice Reports an Unidentified Scanner Error\n"},
    {"no_selection", "Faults=timeout\r\n", "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SCSI Error!\tNo Scanner!\n"},
};

class Waits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waits, EndInBoundedTimeWithTheSourcesOwnWords) {
  const WaitCase& c = GetParam();
  Chain chain;
  chain.Scanner(kIII, std::string(c.faults) + "TraceFile=" + chain.s.folder().Path("bus.trc") + "\r\n");
  std::string ini = chain.s.folder().ReadFile("ZQJASP16.INI");
  ini.insert(ini.find("TransferBuffer"), "Trace=On\r\n");
  chain.s.folder().WriteFile("ZQJASP16.INI", ini);
  const DWORD started = GetTickCount();
  Child child = chain.Run("--xfer memory --pixel gray --dpi 150");
  const DWORD took = GetTickCount() - started;
  const std::string trace = chain.s.folder().ReadFile("bus.trc");
  size_t commands = 0;
  for (size_t at = trace.find("CDB="); at != std::string::npos; at = trace.find("CDB=", at + 1)) ++commands;
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_LE(commands, 300u) << "took " << took << " ms";
  NextScanWorks(chain, kIII);
  EXPECT_EQ("", chain.Temp());
  DeleteFileA(chain.s.folder().Path("bus.trc").c_str());
}

INSTANTIATE_TEST_SUITE_P(Microtek, Waits, ::testing::ValuesIn(kWaits),
                         [](const ::testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Random triplets from a fixed list of seeds (see appsoak.cpp): null, short,
// garbage and edge-valued records between the well-formed road through
// states 4 to 7. The application ends without a crash or a hang, and the
// source leaves no temporary file. The bed is the scanner's smallest, so
// that no random setting makes a long scan.
TEST(Soak, RandomTripletsNeitherCrashNorHangNorLeaveFiles) {
  Chain chain;
  chain.Scanner(kIII, "Inquiry60=0x80\r\n");
  chain.s.folder().Copy(devtest::BinDir() + "appsoak.exe", "appsoak.exe");
  SetEnvironmentVariableA("ZB_SOAK_SOURCE", acqtest::Source::kProduct);
  for (const char* seed : {"1", "2", "3", "0x5EED"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    Child child = chain.RunProgram("\"" + chain.s.folder().Path("appsoak.exe") + "\" fuzz " + seed + " 800");
    EXPECT_EQ(0u, child.exitCode) << child.out;
    EXPECT_NE(std::string::npos, child.out.find("done 800")) << child.out;
    // The road was taken: the source was opened, enabled and transferred.
    int opened = 0, enabled = 0, transferred = 0;
    const size_t at = child.out.find("opened ");
    ASSERT_NE(std::string::npos, at) << child.out;
    std::sscanf(child.out.c_str() + at, "opened %d enabled %d transferred %d", &opened, &enabled, &transferred);
    EXPECT_GT(opened, 0);
    EXPECT_GT(enabled, 5);
    EXPECT_GT(transferred, 5) << child.out;
    EXPECT_EQ("", chain.Temp());
  }
  SetEnvironmentVariableA("ZB_SOAK_SOURCE", nullptr);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// twacquire names the file of a file transfer as it lies on disk (the source
// keeps names in upper case), and says which resolution it got when the
// source offers another one than asked, without a warning.
TEST(Twacquire, NamesTheFileAsOnDiskAndTheResolutionItGot) {
  Chain chain;
  chain.Scanner(kIII);
  Child child = chain.Run("--xfer file --pixel gray --dpi 100 --frame 0.5,1.5,1.5,2.25");
  ASSERT_EQ(0u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find("\\OUT.BMP\n")) << child.out;
  EXPECT_EQ(std::string::npos, child.out.find("out.bmp\n")) << child.out;
  EXPECT_EQ(std::string::npos, child.out.find("warning")) << child.out;
  // The nearest resolution below the one asked.
  EXPECT_NE(std::string::npos, child.out.find("twacquire: the source does not offer 100 dpi; it scans at 96 dpi\n"))
      << child.out;
  const acqtest::Image got = chain.Delivered();
  EXPECT_EQ(96 * 3937 / 100, got.xPelsPerMeter) << child.out;
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The fixed-palette reduction of a 24-bit image: every byte cut to one of six
// levels, the first byte weighing 36, the second 6, the third 1.
Image Reduced(const Image& rgb) {
  Image out;
  out.ok = rgb.ok;
  out.width = rgb.width;
  out.height = rgb.height;
  out.bits = 8;
  out.xPelsPerMeter = rgb.xPelsPerMeter;
  out.rows.assign(size_t(out.RowBytes()) * out.height, 0);
  // The table: the 6 x 6 x 6 cube, then 20 greys, then unused entries.
  out.table.assign(1024, 0);
  for (int i = 0; i < 216; ++i)
    for (int c = 0; c < 3; ++c) out.table[4 * i + c] = uint8_t(51 * (c == 0 ? i / 36 : c == 1 ? i / 6 % 6 : i % 6));
  for (int g = 0; g < 20; ++g)
    for (int c = 0; c < 3; ++c) out.table[4 * (216 + g) + c] = uint8_t(255 * g / 19);
  for (uint32_t y = 0; y < rgb.height; ++y)
    for (uint32_t x = 0; x < rgb.width; ++x) {
      const uint8_t* p = &rgb.rows[size_t(y) * rgb.RowBytes() + 3 * x];
      out.rows[size_t(y) * out.RowBytes() + x] = uint8_t(p[0] / 51 * 36 + p[1] / 51 * 6 + p[2] / 51);
    }
  return out;
}

// A palette image from a scanner without 8-bit colour: the engine scans 24
// bits and reduces them. Every pixel is the reduction of the colour scan of
// the same frame, by each transfer, for a frame whose image spans many row
// buffers and one that does not.
TEST(Microtek, APaletteScanIsTheReductionOfTheColourScanEveryPixel) {
  Chain chain;
  chain.Scanner(kIII);
  const Frame square = {1200, 1200, 4800, 4800}, band = {1200, 1200, 4800, 1800};
  for (unsigned res : {150u, 300u})
    for (const Frame& f : {square, band})
      for (const char* xfer : {"native", "memory", "file"}) {
        SCOPED_TRACE(std::string(xfer) + ", " + std::to_string(f.height) + " units high at " + std::to_string(res));
        Child child = chain.Scan({TWPT_RGB, res, f}, xfer);
        ASSERT_EQ(0u, child.exitCode) << child.out;
        const Image rgb = chain.Delivered();
        EXPECT_EQ("", acqtest::ComparePixels(rgb, MicrotekImage(kIII, res, Held(f), TWPT_RGB)));
        child = chain.Scan({TWPT_PALETTE, res, f}, xfer);
        ASSERT_EQ(0u, child.exitCode) << child.out;
        Image want = Reduced(rgb);
        // The memory transfer's table is the application's DAT_PALETTE8: the
        // entries pixels use.
        if (std::string(xfer) == "memory") want.table.resize(4 * 236);
        EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), want));
      }
}

}  // namespace
}  // namespace e2e
