// The Panasonic module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the Panasonic stub, the engine, devwurl, ZQJASP16.DLL and the bus
// description with a simulated FX-RS308C (flatbed) or FX-RS308C ADF at
// 1:4:0. Every delivered pixel is compared with the image computed from the
// test chart; the bytes each setting puts into the window and the SCAN are
// read from the bus trace; the faults end as the application sees them,
// leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "frame_args.h"
#include "zbtest/child.h"
#include "sim.h"
#include "twacquire_child.h"
#include "twain.h"

namespace {

using acqtest::Image;

const char kProduct[] = "Zembra Panasonic FX-RS308C (16)";
const char kModule[] = "devwurl.DLL";

using acqtest::Frame;
// The frame a source keeps for the inches of --frame.
Frame Held(const Frame& f) { return acqtest::FrameForArg(f); }

// The image the simulated scanner delivers through the chain for a frame,
// from the window the module sends: the frame in pixels at the resolution,
// the width cut to whole pairs (grey, colour) or 16 pixels (black-and-white),
// each edge sent as the fewest 1/1200 inch that cover it; the bed sampled as
// the generic scanner samples it.
Image PanasonicImage(unsigned res, const Frame& f, int pixelType) {
  const unsigned left = unsigned(f.left) * res / 1200, top = unsigned(f.top) * res / 1200;
  unsigned width = unsigned(f.width) * res / 1200;
  const unsigned height = unsigned(f.height) * res / 1200;
  width -= width % (pixelType == TWPT_BW ? 16 : 2);
  const unsigned x0 = (left * 1200 + res - 1) / res, y0 = (top * 1200 + res - 1) / res;
  return acqtest::SampledImage(width, height, pixelType, [&](uint32_t i, uint32_t j) {
    const fwscsi::Rgb c = fwscsi::Chart(x0 + i * 1200 / res, y0 + j * 1200 / res);
    const int grey = (77 * c.r + 150 * c.g + 29 * c.b) / 256;
    return acqtest::Sample{c.r, c.g, c.b, grey, grey >= 128};
  });
}

using Child = acqtest::ChildRun;

// A source folder with the whole chain and a bus with the scanner at 1:4:0.
class Chain {
 public:
  Chain() {
    const std::string bin = devtest::BinDir();
    s.folder().Copy(bin + "dswurl.ds", "dswurl.ds");
    s.folder().Copy(bin + "devwurl.dll", kModule);
    s.folder().Copy(bin + "ZQJASP16.DLL", "ZQJASP16.DLL");
    s.folder().Copy(bin + "twain_32.dll", "twain_32.dll");
    s.folder().Copy(bin + "twacquire.exe", "twacquire.exe");
    Final("TempPath", s.TempDir());
  }
  ~Chain() {
    DeleteFileA(s.folder().Path("boxes.txt").c_str());
    DeleteFileA(Trace().c_str());
    DeleteFileA(s.folder().Path("devwurl.INI").c_str());
  }

  // A key of the engine's "FINAL" set for this module.
  void Final(const std::string& key, const std::string& value) {
    s.folder().WriteProfile("dscore.DLL", s.folder().Path(kModule), key, value);
  }
  // A key of the module's own profile.
  void Module(const std::string& section, const std::string& key, const std::string& value) {
    s.folder().WriteProfile(kModule, section, key, value);
  }
  // The bus: the scanner's settings (null: nothing on the bus), the trace on.
  void Bus(const char* device, const std::string& others = "") {
    std::string ini = "[ZQJASP16]\r\nAdapters=2\r\nTransferBuffer=65536\r\nTrace=On\r\nTraceData=64\r\nTraceFile=" + Trace() + "\r\n" + others;
    if (device) ini += std::string("[Device 1:4:0]\r\nFamily=Panasonic\r\nBed=Chart\r\n") + device;
    s.folder().WriteFile("ZQJASP16.INI", ini);
    DeleteFileA(Trace().c_str());
  }
  std::string Trace() { return s.folder().Path("bus.trc"); }
  std::vector<fwscsi::TraceLine> Lines(int opcode) {
    std::vector<fwscsi::TraceLine> out;
    for (const fwscsi::TraceLine& line : ParseTrace())
      if (!line.abort && !line.cdb.empty() && line.cdb[0] == opcode) out.push_back(line);
    return out;
  }

  // The scanner's polls and waits on virtual time, unless the test needs the
  // real clock to click in time.
  Child Run(const std::string& args, const std::function<void(DWORD)>& whileRunning = nullptr,
            bool virtualClock = true) {
    return acqtest::RunTwacquire(s.folder().dir(), kProduct, Out(), s.folder().Path("boxes.txt"), args, whileRunning,
                                 virtualClock);
  }
  // A scan of `frame` at `res` dpi with that pixel type and transfer.
  Child Scan(int pixel, unsigned res, const Frame& frame, const char* xfer) {
    return Run(acqtest::ScanArgs(pixel, res, xfer, frame));
  }
  // The sheet feeder on (with that page size) or off for the next scans.
  void Feeder(bool on, int page = 0) {
    Final("FINALSheetFeeder", on ? "1" : "0");
    Final("FINALPaperSize", std::to_string(page));
  }

  std::string Out() { return s.folder().Path("out.bmp"); }
  Image Delivered() { return acqtest::FromBmpFile(Out()); }
  std::string Boxes() { return s.folder().ReadFile("boxes.txt"); }
  std::string Temp() {
    std::string all;
    for (const std::string& name : s.TempFiles()) all += name + " ";
    return all;
  }

  acqtest::Source s;

 private:
  std::vector<fwscsi::TraceLine> ParseTrace() {
    // fwscsi's reader wants the trace switched on through the library; read
    // the file the profile names instead, with the same line layout.
    std::vector<fwscsi::TraceLine> lines;
    const std::string text = s.folder().ReadFile("bus.trc");
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string l = text.substr(at, end - at);
      at = end + 1;
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.empty()) continue;
      fwscsi::TraceLine t;
      t.text = l;
      t.abort = l.find(" ABORT ") != std::string::npos;
      const size_t cdb = l.find("CDB=");
      const size_t dir = l.find(" DIR=");
      if (cdb != std::string::npos && dir != std::string::npos)
        for (size_t p = cdb + 4; p + 2 <= dir; p += 3) t.cdb.push_back(std::stoi(l.substr(p, 2), nullptr, 16));
      lines.push_back(t);
    }
    return lines;
  }
};

// The bytes of a trace line's DATA= field.
std::vector<int> Data(const fwscsi::TraceLine& line) {
  std::vector<int> out;
  const size_t at = line.text.find(" DATA=");
  if (at == std::string::npos) return out;
  const size_t end = line.text.find(" HOST=", at);
  for (size_t p = at + 6; p + 2 <= end; p += 3) out.push_back(std::stoi(line.text.substr(p, 2), nullptr, 16));
  return out;
}

// A frame inside the bed and inside every feeder page.
constexpr Frame kFrame = acqtest::kChartFrame;

void ExpectScanned(Chain& chain, const Child& child, int pixel, unsigned res) {
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), PanasonicImage(res, Held(kFrame), pixel))) << child.out;
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

struct ScanCase {
  const char* name;
  const char* model;
  bool feeder;
  int pixel;
};

const ScanCase kScans[] = {
    {"flatbed_grey", "FX-RS308C", false, TWPT_GRAY},
    {"flatbed_colour", "FX-RS308C", false, TWPT_RGB},
    {"flatbed_bw", "FX-RS308C", false, TWPT_BW},
    {"adf_model_flatbed_colour", "FX-RS308C ADF", false, TWPT_RGB},
    {"feeder_grey", "FX-RS308C ADF", true, TWPT_GRAY},
    {"feeder_colour", "FX-RS308C ADF", true, TWPT_RGB},
};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, EveryTransferAtTwoResolutionsDeliversTheBedsPixels) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Bus((std::string("Model=") + c.model + "\r\n" + (c.feeder ? "Sheets=6\r\n" : "")).c_str());
  chain.Feeder(c.feeder, 1);
  for (unsigned res : {150u, 300u}) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      Child child = chain.Scan(c.pixel, res, kFrame, xfer);
      ExpectScanned(chain, child, c.pixel, res);
      // Flatbed or feeder, as the scan was asked for.
      const std::vector<fwscsi::TraceLine> scans = chain.Lines(0x1B);
      ASSERT_FALSE(scans.empty());
      EXPECT_EQ(c.feeder ? 0x80 : 0x40, scans.back().cdb[5]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Panasonic, Transfers, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// --- the bytes each setting sends ---------------------------------------------

struct BytesCase {
  const char* name;
  bool feeder;
  int pixel;
  unsigned res;
  const char* edge;        // profile "EdEmp" (null: none)
  int brightness, contrast, threshold;  // profile "Adjust" values (-1: none)
  // What the window list carries.
  int composition, bpp, imageType, edgeByte;
};

const BytesCase kBytes[] = {
    {"grey_150", false, TWPT_GRAY, 150, nullptr, -1, -1, -1, 2, 8, 1, 0},
    {"colour_300", false, TWPT_RGB, 300, "2", -1, -1, -1, 5, 24, 2, 2},
    {"bw_200", false, TWPT_BW, 200, "4", 100, 140, 90, 0, 1, 1, 4},
    {"feeder_grey_300", true, TWPT_GRAY, 300, "1", 60, 200, 30, 2, 8, 1, 1},
    {"edge_out_of_range", false, TWPT_RGB, 100, "9", -1, -1, -1, 5, 24, 2, 4},
};

class WindowBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(WindowBytes, EachSettingPutsItsBytesIntoTheWindowAndTheScan) {
  const BytesCase& c = GetParam();
  Chain chain;
  chain.Bus(c.feeder ? "Model=FX-RS308C ADF\r\nSheets=2\r\n" : "Model=FX-RS308C\r\n");
  chain.Feeder(c.feeder, 2);
  if (c.edge) chain.Module("Adjust", "EdEmp", c.edge);
  if (c.brightness >= 0) chain.Module("Adjust", "Brightness", std::to_string(c.brightness));
  if (c.contrast >= 0) chain.Module("Adjust", "Contrast", std::to_string(c.contrast));
  if (c.threshold >= 0) chain.Module("Adjust", "Threshold", std::to_string(c.threshold));
  Child child = chain.Scan(c.pixel, c.res, kFrame, "memory");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
  if (c.brightness < 0) ExpectScanned(chain, child, c.pixel, c.res);

  const std::vector<fwscsi::TraceLine> windows = chain.Lines(0x24);
  ASSERT_EQ(1u, windows.size());
  EXPECT_EQ((std::vector<int>{0x24, 0, 0, 0, 0, 0, 0, 0, 56, 0}), windows[0].cdb);
  const std::vector<int> d = Data(windows[0]);
  ASSERT_EQ(56u, d.size()) << windows[0].text;
  // The window in 1/1200 inch: the frame in pixels, each edge the fewest
  // units that cover it; the width in whole pairs or 16 pixels.
  const Frame f = Held(kFrame);
  const unsigned r = c.res;
  const unsigned left = unsigned(f.left) * r / 1200, top = unsigned(f.top) * r / 1200;
  unsigned width = unsigned(f.width) * r / 1200;
  width -= width % (c.pixel == TWPT_BW ? 16 : 2);
  const unsigned length = unsigned(f.height) * r / 1200;
  auto units = [r](unsigned px) { return (px * 1200 + r - 1) / r; };
  auto be = [](unsigned v, int n) {
    std::vector<int> out;
    for (int k = n - 1; k >= 0; --k) out.push_back(int((v >> (8 * k)) & 0xFF));
    return out;
  };
  std::vector<int> want(56, 0);
  auto put = [&](size_t at, const std::vector<int>& bytes) { std::copy(bytes.begin(), bytes.end(), want.begin() + at); };
  put(6, be(48, 2));
  put(10, be(r, 2));
  put(12, be(r, 2));
  put(14, be(units(left), 4));
  put(18, be(units(top), 4));
  put(22, be(units(width), 4));
  put(26, be(units(length), 4));
  want[30] = c.brightness >= 0 ? c.brightness : 128;
  want[31] = c.threshold >= 0 ? c.threshold : 128;
  want[32] = c.contrast >= 0 ? c.contrast : 128;
  want[33] = c.composition;
  want[34] = c.bpp;
  want[37] = 0x80;
  want[48] = c.imageType;
  want[49] = c.edgeByte;
  EXPECT_EQ(want, d) << windows[0].text;

  const std::vector<fwscsi::TraceLine> scans = chain.Lines(0x1B);
  ASSERT_EQ(1u, scans.size());
  EXPECT_EQ((std::vector<int>{0x1B, 0, 0, 0, 1, c.feeder ? 0x80 : 0x40}), scans[0].cdb);
  EXPECT_EQ((std::vector<int>{0}), Data(scans[0]));
  // Every READ is preceded by a buffer-status query with the wait bit and
  // 12 bytes of allocation; none after a failed read, so no self-test.
  const std::vector<fwscsi::TraceLine> status = chain.Lines(0x34);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ((std::vector<int>{0x34, 1, 0, 0, 0, 0, 0, 0, 12, 0}), status[0].cdb);
  EXPECT_GE(status.size(), chain.Lines(0x28).size());
  EXPECT_TRUE(chain.Lines(0x1D).empty());
}

INSTANTIATE_TEST_SUITE_P(Panasonic, WindowBytes, ::testing::ValuesIn(kBytes),
                         [](const ::testing::TestParamInfo<BytesCase>& i) { return std::string(i.param.name); });

// Status rounds with nothing ready, short counts and counts that are no
// whole lines: the image still arrives whole, and no READ asks for more than
// was ready or for part of a line before the last.
TEST(Panasonic, ReadyCountsAreTakenInWholeLinesWithinThePass) {
  Chain chain;
  chain.Bus("Model=FX-RS308C\r\nBufferSize=1000\r\nBufferScript=clear clear 7 299 clear 5000\r\n");
  Child child = chain.Scan(TWPT_GRAY, 150, kFrame, "native");
  ExpectScanned(chain, child, TWPT_GRAY, 150);
  const unsigned line = 288;  // bytes of a grey line at 150 dpi
  const std::vector<fwscsi::TraceLine> reads = chain.Lines(0x28);
  ASSERT_FALSE(reads.empty());
  unsigned total = 0;
  for (const fwscsi::TraceLine& r : reads) {
    const unsigned n = unsigned(r.cdb[6] << 16 | r.cdb[7] << 8 | r.cdb[8]);
    EXPECT_EQ(0u, n % line) << r.text;
    EXPECT_LE(n, 5000u) << r.text;
    EXPECT_NE(std::string::npos, r.text.find("TARGET=00")) << r.text;
    total += n;
  }
  EXPECT_EQ(line * 225, total);
}

// READs that came short (part of a line, or nothing at all) are made up by
// the next rounds: the image still arrives whole.
TEST(Panasonic, ShortReadsAreMadeUpByTheNextRounds) {
  for (const char* fault : {"short 28 2 100", "short 28 1 0 5"}) {
    SCOPED_TRACE(fault);
    Chain chain;
    chain.Bus((std::string("Model=FX-RS308C\r\nBufferSize=3000\r\nFaults=") + fault + "\r\n").c_str());
    Child child = chain.Scan(TWPT_GRAY, 150, kFrame, "memory");
    ExpectScanned(chain, child, TWPT_GRAY, 150);
  }
}

// --- faults ----------------------------------------------------------------------

struct FaultCase {
  const char* name;
  const char* device;  // the scanner's settings; null: no scanner on the bus
  bool feeder;
  int pixel;
  unsigned res;
  const char* xfer;
  const char* failure;  // what twacquire prints of the failing triplet
  const char* boxes;    // the message boxes, caption and text
  const char* log = nullptr;  // a line the engine log holds
};

const char kOpenFailed[] = "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR";
const char kEnableFailed[] = "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR";

const FaultCase kFaults[] = {
    {"no_scanner", nullptr, false, TWPT_GRAY, 150, "native", kOpenFailed, "SCSI Error!\tNo Scanner!\n"},
    {"unknown_product", "Product=FX-RS309\r\n", false, TWPT_GRAY, 150, "native", kOpenFailed,
     "SCSI Error!\tNo Scanner!\n"},
    {"check_during_read", "Faults=check 28 1 3 11 00\r\n", false, TWPT_GRAY, 150, "native",
     "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", "",
     "A Driver error was reported from SCSI."},
    {"hardware_error_in_status", "Faults=check 34 2 4 44 00\r\nHardwareDetail=27\r\n", false, TWPT_RGB, 150, "memory",
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SK=4, SA=68, SQ=0\tDevice Reports a Lamp check time out error\n"},
    {"busy", "Faults=busy 1000 24\r\n", false, TWPT_GRAY, 150, "file", kEnableFailed,
     "SK=0, SA=0, SQ=0\tDevice Reports Unknown Sense Information\n"},
    {"window_refused", "Faults=refuse 24\r\n", false, TWPT_RGB, 150, "native", kEnableFailed,
     "SK=5, SA=36, SQ=0\tDevice Reports a Illegal Requesl\n", "Failed to set the window."},
    {"not_ready", "Faults=notready 1000\r\n", false, TWPT_GRAY, 150, "native", kEnableFailed,
     "SK=2, SA=4, SQ=1\tDevice Reports Not Ready\n"},
    {"feeder_empty", "Model=FX-RS308C ADF\r\n", true, TWPT_GRAY, 150, "native", kEnableFailed,
     "SK=2, SA=58, SQ=0\tDevice Reports Not Ready\n"},
    {"paper_jam", "Model=FX-RS308C ADF\r\nSheets=3\r\nJamAt=1\r\n", true, TWPT_RGB, 150, "memory", kEnableFailed,
     "SK=4, SA=128, SQ=23\tDevice Reports a Paper Jam\n"},
    {"cover_open", "Model=FX-RS308C ADF\r\nSheets=3\r\nCoverOpen=1\r\n", true, TWPT_GRAY, 150, "file", kEnableFailed,
     "SK=4, SA=128, SQ=24\tDevice Reports the Feeder is Open\n"},
    {"feeder_above_300_dpi", "Model=FX-RS308C ADF\r\nSheets=3\r\n", true, TWPT_GRAY, 301, "native", kEnableFailed,
     "SCSI Error!\tDevice Reports a resolution > 300dpi in ADF mode\n"},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndAsTheApplicationIsToldAndTheNextScanWorks) {
  const FaultCase& c = GetParam();
  Chain chain;
  chain.Bus(c.device);
  chain.Feeder(c.feeder);
  Child child = chain.Scan(c.pixel, c.res, kFrame, c.xfer);
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  if (c.log) {
    EXPECT_NE(std::string::npos, chain.s.Log().find(c.log)) << c.log;
  }
  // A read that failed is followed by the scanner's self-test.
  if (std::string(c.failure).find("DG_IMAGE") == 0) {
    EXPECT_EQ(1u, chain.Lines(0x1D).size());
  }

  chain.Bus(c.feeder ? "Model=FX-RS308C ADF\r\nSheets=1\r\n" : "Model=FX-RS308C\r\n");
  Child next = chain.Scan(TWPT_GRAY, 150, kFrame, "native");
  ExpectScanned(chain, next, TWPT_GRAY, 150);
}

INSTANTIATE_TEST_SUITE_P(Panasonic, Faults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// On a bus with scanners of other families (a Microtek before it, a
// generic SCSI-2 scanner) the Panasonic source finds its own, and talks to
// nothing else.
TEST(Panasonic, TheSearchPicksThePanasonicAmongOtherFamilies) {
  Chain chain;
  chain.Bus("Model=FX-RS308C\r\n", "[Device 0:4:0]\r\nFamily=Microtek\r\nModel=ScanMakerIII\r\n"
                                   "[Device 0:3:0]\r\nFamily=Generic\r\n[Device 1:6:0]\r\nFamily=Generic\r\n");
  Child child = chain.Scan(TWPT_RGB, 150, kFrame, "native");
  ExpectScanned(chain, child, TWPT_RGB, 150);
  const std::string trace = chain.s.folder().ReadFile("bus.trc");
  for (const char* op : {"CDB=24", "CDB=1B", "CDB=28", "CDB=34"})
    for (size_t at = trace.find(op); at != std::string::npos; at = trace.find(op, at + 1))
      EXPECT_EQ("1:4:0", trace.substr(trace.rfind('\n', at) + 1, 5)) << op;
  // The search asked the others who they are, and left them there.
  EXPECT_NE(std::string::npos, trace.find("0:4:0 CDB=12"));
}

// A scanner that reports unit attention after power-on is waited out.
TEST(Panasonic, UnitAttentionAfterPowerOnIsWaitedOut) {
  Chain chain;
  chain.Bus("UnitAttention=On\r\n");
  Child child = chain.Scan(TWPT_RGB, 150, kFrame, "native");
  ExpectScanned(chain, child, TWPT_RGB, 150);
}

// Cancel in the progress dialog, pressed from outside the application as a
// user's click, while the scanner has nothing ready yet and while it sends.
TEST(Panasonic, CancelFromTheProgressDialogEndsAsACancelAndTheNextScanWorks) {
  for (const char* xfer : {"memory", "file"}) {
    SCOPED_TRACE(xfer);
    Chain chain;
    std::string script = "Model=FX-RS308C\r\nBufferSize=10000\r\nBufferScript=";
    for (int i = 0; i < 40; ++i) script += "clear ";
    chain.Bus((script + "\r\n").c_str());
    bool clicked = false;
    Child child = chain.Run(std::string("--xfer ") + xfer + " --pixel gray --dpi 600 --frame 0,0,8,10",
                            zbtest::ClickingProgressCancel(clicked),
                            false);
    EXPECT_TRUE(clicked);
    acqtest::ExpectCancelledAtTheSource(
        child, chain.Out(), chain.s.Log().substr(chain.s.Log().size() > 8000 ? chain.s.Log().size() - 8000 : 0));
    EXPECT_EQ("", chain.Boxes());
    EXPECT_EQ("", chain.Temp());
    // The stop after the cancelled read sends the self-test.
    EXPECT_EQ(1u, chain.Lines(0x1D).size());
    EXPECT_NE(std::string::npos, chain.s.Log().find("User has cancelled the Scan"));
    chain.Bus("Model=FX-RS308C\r\n");
    Child next = chain.Scan(TWPT_GRAY, 150, kFrame, "native");
    ExpectScanned(chain, next, TWPT_GRAY, 150);
  }
}

}  // namespace
