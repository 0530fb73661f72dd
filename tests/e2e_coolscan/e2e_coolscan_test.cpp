// The CoolScan module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the CoolScan stub, the engine, devorla, ZQJASP16.DLL and the bus
// description with a simulated CoolScan at 0:1:0 (and the Microtek ScanMaker
// III at 0:4:0, which the module must pass over). Every delivered pixel is
// compared with the image computed from the film; the command texts each
// setting puts on the bus are read back from the trace; the faults end as
// the application sees them, leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "zbtest/child.h"
#include "devtest_fixture.h"
#include "expected.h"
#include "family_chain.h"
#include "sim.h"
#include "trace_text.h"
#include "twain.h"

namespace coolscan_e2e {
namespace {

using acqtest::Image;
using e2e::Frame;

constexpr const char* kProduct = "Zembra Nikon CoolScan (16)";
// The simulated film: 2700 dpi base pixels, 2589 x 3888 of them.
constexpr unsigned kBase = 2700, kMaxWidth = 2589, kMaxLength = 3888;

using e2e::FrameArg;
// The frame the source keeps for the inches of --frame.
Frame Held(const Frame& f) { return e2e::FrameForArg(f); }

// The image the scanner's documented sampling gives for a frame: the window
// in pixels at the resolution, the step of base pixels from one pixel to the
// next, the box cut to the film.
Image CoolScanImage(unsigned res, const Frame& f, int pixelType) {
  const unsigned left = unsigned(f.left) * res / 1200, top = unsigned(f.top) * res / 1200;
  unsigned width = unsigned(f.width) * res / 1200, height = unsigned(f.height) * res / 1200;
  // The engine asks for rows of whole 4-byte units.
  width = pixelType == TWPT_GRAY ? (width + 3) & ~3u : ((3 * width + 3) & ~3u) / 3;
  const unsigned step = kBase / res;
  const unsigned x0 = std::min(left * step, kMaxWidth - 1), y0 = std::min(top * step, kMaxLength - 1);
  width = std::min(width, kMaxWidth / step);
  height = std::min(height, kMaxLength / step);
  // A scanner of grey and colour only.
  const int type = pixelType == TWPT_GRAY ? TWPT_GRAY : TWPT_RGB;
  return acqtest::SampledImage(width, height, type, [&](uint32_t i, uint32_t j) {
    const fwscsi::Rgb c = fwscsi::Chart((x0 + i * step) * 1200 / kBase, (y0 + j * step) * 1200 / kBase);
    return acqtest::Sample{c.r, c.g, c.b, (77 * c.r + 150 * c.g + 29 * c.b) / 256, false};
  });
}

using Child = acqtest::ChildRun;

// A source folder with the whole chain.
class Chain : public acqtest::FamilyChain {
 public:
  Chain() : FamilyChain({"coolscan", "dsorla.ds", kProduct, "devorla.dll", "devorla.DLL"}) {}

  // The bus: a CoolScan with these settings at 0:1:0 (none when null), the
  // Microtek beside it, the trace on.
  void Bus(const char* coolscan) {
    std::string ini = "[ZQJASP16]\r\nAdapters=1\r\nTransferBuffer=65536\r\nTrace=On\r\nTraceFile=" +
                      m_folder.Path("bus.trc") + "\r\n[Device 0:4:0]\r\nFamily=Microtek\r\nModel=ScanMakerIII\r\n";
    if (coolscan) ini += std::string("[Device 0:1:0]\r\nFamily=CoolScan\r\nBed=Chart\r\n") + coolscan;
    m_folder.WriteFile("ZQJASP16.INI", ini);
    DeleteFileA(m_folder.Path("bus.trc").c_str());
  }
  // A key of the module's profile section "Adjust".
  void Adjust(const std::string& key, const std::string& value) { Module("Adjust", key, value); }
  std::string Profile(const std::string& key) { return m_folder.ReadProfile("devorla.DLL", "Adjust", key); }

  Child Run(const std::string& args, const std::function<void(DWORD)>& whileRunning = nullptr,
            bool virtualClock = true) {
    return FamilyChain::Run(args, 0, whileRunning, virtualClock);
  }
  Child Scan(int pixel, unsigned res, const Frame& f, const char* xfer) {
    return Run(e2e::ScanArgs(pixel, res, xfer, f));
  }

  // The command texts sent to the CoolScan, in order, as the trace shows
  // them (the first 16 bytes of each, CR LF dropped) with each one's length.
  struct Sent {
    std::string text;
    unsigned length;
  };
  std::vector<Sent> Texts() {
    std::vector<Sent> texts;
    const std::string trace = m_folder.ReadFile("bus.trc");
    size_t at = 0;
    for (size_t end; (end = trace.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = trace.substr(at, end - at);
      if (line.compare(0, 6, "0:1:0 ") != 0 || line.find("CDB=2A") == std::string::npos) continue;
      Sent s;
      const size_t cdb = line.find("CDB=") + 4;
      s.length = unsigned(std::stoul(line.substr(cdb + 18, 2) + line.substr(cdb + 21, 2) + line.substr(cdb + 24, 2),
                                     nullptr, 16));
      s.text = coolscan::TraceText(line);
      texts.push_back(s);
    }
    return texts;
  }
  std::vector<std::string> TraceLines() {
    std::vector<std::string> lines;
    const std::string trace = m_folder.ReadFile("bus.trc");
    size_t at = 0;
    for (size_t end; (end = trace.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(trace.substr(at, end - at));
    return lines;
  }
};

// A frame inside the film: 0.6 x 0.9 inch from (0.1, 0.2).
constexpr Frame kFrame = {120, 240, 720, 1080};

struct ScanCase {
  const char* name;
  int pixel;
};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, EveryTransferAtTwoResolutionsDeliversTheFilm) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Bus("");
  for (unsigned res : {150u, 300u}) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      Child child = chain.Scan(c.pixel, res, kFrame, xfer);
      ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), CoolScanImage(res, Held(kFrame), c.pixel)))
          << child.out;
      EXPECT_EQ("", chain.Boxes());
      EXPECT_EQ("", chain.Temp());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CoolScan, Transfers, ::testing::Values(ScanCase{"gray", TWPT_GRAY}, ScanCase{"rgb", TWPT_RGB}),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// Answer blocks that never match the room the engine's buffer has left:
// what a block brings beyond it arrives with the next read, nothing lost.
TEST(CoolScan, BlocksLongerThanTheRoomLeftLoseNothing) {
  Chain chain;
  chain.Bus("BlockBytes=65000\r\n");
  const Frame whole = {0, 0, 1150, 1728};
  Child child = chain.Run("--xfer memory --pixel rgb --dpi 540 --frame " + FrameArg(whole));
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), CoolScanImage(540, Held(whole), TWPT_RGB)));
}

// The texts the settings of the profile put on the bus, scan by scan.
struct TextCase {
  const char* name;
  int pixel;
  std::map<std::string, std::string> adjust;  // keys of "Adjust"
  std::vector<std::string> sent;              // texts that must be sent, in this order
  std::vector<std::string> absent;            // prefixes of texts that must not be sent
};

const TextCase kTexts[] = {
    {"gray_neutral", TWPT_GRAY, {}, {"MP", "AP50", "AVOF", "AGON"}, {"BRT", "CNT", "SFT", "CB", "US", "S_RGBD"}},
    {"gray_settings", TWPT_GRAY,
     {{"Brightness", "7"}, {"Contrast", "4"}, {"GrayShift", "0"}, {"FilmTypeIndex", "1"}, {"AverageOn", "1"},
      {"ExposureTime", "80"}},
     {"S_RGBL", "MN", "AP80", "AVON", "AGON", "BRT+2", "CNT-1", "SFT-15"}, {"CB", "US"}},
    {"colour_positive", TWPT_RGB,
     {{"RedBalance", "60"}, {"BlueBalance", "45"}, {"RedShift", "15"}, {"GreenShift", "20"}, {"BlueShift", "10"},
      {"Red", "5"}, {"Green", "6"}, {"Blue", "3"}},
     {"S_RGBD", "CP", "AP50", "AVOF", "AGON", "CB1,60,50,45,US1", "US1", "BRT+0,+1,-2", "CNT+0,+0,+0", "SFT+0,+5,-5"},
     {"S_RGBL"}},
    {"colour_negative_clamped", TWPT_RGB,
     {{"FilmTypeIndex", "1"}, {"RedBalance", "10"}, {"GreenBalance", "150"}, {"ExposureTime", "0"}},
     {"CN", "AP25", "CB0,25,100,50,US1", "US1"}, {}},
};

class Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Texts, EachSettingPutsItsTextOnTheBus) {
  const TextCase& c = GetParam();
  Chain chain;
  chain.Bus("");
  for (const auto& kv : c.adjust) chain.Adjust(kv.first, kv.second);
  Child child = chain.Scan(c.pixel, 300, kFrame, "native");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  const std::vector<Chain::Sent> sent = chain.Texts();
  std::string all;
  for (const Chain::Sent& s : sent) {
    all += s.text + " ";
    // Each text is as long as its CDB says, with its CR LF.
    if (s.text.size() < 16) {
      EXPECT_EQ(s.text.size() + 2, s.length) << s.text;
    }
  }
  size_t from = 0;
  for (const std::string& want : c.sent) {
    size_t i = from;
    // The trace shows the first 16 bytes of a text; its CDB the length.
    while (i < sent.size() && !(sent[i].text == want.substr(0, 16) && sent[i].length == want.size() + 2)) ++i;
    EXPECT_LT(i, sent.size()) << want << " (in order) in: " << all;
    if (i < sent.size()) from = i + 1;
  }
  for (const std::string& prefix : c.absent)
    for (const Chain::Sent& s : sent) EXPECT_NE(0u, s.text.rfind(prefix, 0)) << s.text << " in: " << all;
}

INSTANTIATE_TEST_SUITE_P(CoolScan, Texts, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

// The bytes of the transport: every text a SEND(10) with its length in bytes
// 6-8, and the scan box last, at the film's base pixels.
TEST(CoolScan, TheScanBoxIsTheLastTextAndTheFrameInBasePixels) {
  Chain chain;
  chain.Bus("");
  Child child = chain.Scan(TWPT_GRAY, 300, kFrame, "native");
  ASSERT_EQ(0u, child.exitCode) << child.out;
  const Frame f = Held(kFrame);
  const unsigned step = kBase / 300;
  const std::string box = "BX " + std::to_string(f.top * 300 / 1200 * step) + "," +
                          std::to_string(f.left * 300 / 1200 * step) + "," + std::to_string(step) + "," +
                          std::to_string(step) + "," + std::to_string(f.height * 300 / 1200) + "," +
                          std::to_string(f.width * 300 / 1200);
  const std::vector<Chain::Sent> sent = chain.Texts();
  size_t last = sent.size();
  for (size_t i = 0; i < sent.size(); ++i)
    if (sent[i].text.rfind("BX ", 0) == 0) last = i;
  ASSERT_LT(last, sent.size());
  EXPECT_EQ(box.substr(0, 16), sent[last].text);
  EXPECT_EQ(box.size() + 2, sent[last].length);
  // RER is the transport's example: 5 bytes, CDB 2A 00 00 00 00 00 00 00 05 00.
  bool rer = false;
  for (const std::string& line : chain.TraceLines())
    if (line.find("CDB=2A 00 00 00 00 00 00 00 05 00 DIR=OUT LEN=5 DATA=52 45 52 0D 0A") != std::string::npos)
      rer = true;
  EXPECT_TRUE(rer);
  // Answers are fetched as a 4-byte header, then the body; acknowledgements
  // with data type 1 and one byte.
  bool header = false, ack = false;
  for (const std::string& line : chain.TraceLines()) {
    if (line.find("0:1:0 CDB=28 00 00 00 00 00 00 00 04 00") == 0) header = true;
    if (line.find("0:1:0 CDB=28 00 01 00 00 00 00 00 01 00") == 0) ack = true;
  }
  EXPECT_TRUE(header);
  EXPECT_TRUE(ack);
}

// The scanner settings survive in the module profile, clamped as they are
// read back.
TEST(CoolScan, TheProfileKeepsTheSettingsClampedAsRead) {
  Chain chain;
  chain.Bus("");
  chain.Adjust("RedBalance", "150");
  chain.Adjust("GrayBalance", "10");
  chain.Adjust("Red", "200");
  Child scan = chain.Scan(TWPT_GRAY, 150, kFrame, "native");
  ASSERT_EQ(0u, scan.exitCode) << scan.out;
  EXPECT_EQ("100", chain.Profile("RedBalance"));
  EXPECT_EQ("10", chain.Profile("GrayBalance"));
  EXPECT_EQ("5", chain.Profile("Red"));
  EXPECT_EQ("50", chain.Profile("ExposureTime"));
  EXPECT_EQ("5", chain.Profile("Brightness"));
}

}  // namespace
}  // namespace coolscan_e2e

namespace coolscan_e2e {
namespace {

void NextScanWorks(Chain& chain) {
  chain.Bus("");
  Child child = chain.Scan(TWPT_GRAY, 150, kFrame, "native");
  ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.Log();
  EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), CoolScanImage(150, Held(kFrame), TWPT_GRAY)));
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

struct FaultCase {
  const char* name;
  const char* device;  // settings of the CoolScan; null: none on the bus
  const char* xfer;
  const char* failure;  // what twacquire prints of the failing triplet
  const char* boxes;
  const char* logged;   // a line the engine's log must hold ("" none)
};

const FaultCase kFaults[] = {
    {"no_scanner", nullptr, "native", "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR",
     "SCSI Error!\tNo Scanner!\n", ""},
    // The search wants the CoolScan alone.
    {"unknown_product", "Product=COOLSCAN II\r\n", "native",
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n", ""},
    // A scanner that never gets ready is passed over by the search.
    {"never_ready", "Faults=notready 100000\r\n", "native",
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "SCSI Error!\tNo Scanner!\n", ""},
    // Ready for the search, then not ready once the head moved: the bounded
    // waits of the set-up fail the start.
    {"not_ready_after_moving", "ReadyPolls=100000\r\n", "memory",
     "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS: TWRC_FAILURE, TWCC_SEQERROR", "", ""},
    // Every answer BUSY: no scan area, an unusable device.
    {"busy", "Faults=busy 100000 28\r\n", "native",
     "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_OPERATIONERROR", "", ""},
    // A failed answer block in the middle of the image fails the transfer.
    {"check_during_read_native", "BlockBytes=900\r\nFaults=check 28 40 4 47 00\r\n", "native",
     "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", "", "Failed to read, Got:"},
    {"check_during_read_memory", "BlockBytes=900\r\nFaults=check 28 40 4 47 00\r\n", "memory",
     "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", "", "Failed to read, Got:"},
    {"check_during_read_file", "BlockBytes=900\r\nFaults=check 28 40 4 47 00\r\n", "file",
     "DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", "", "Failed to read, Got:"},
    {"short_block", "BlockBytes=900\r\nFaults=short 28 42 100\r\n", "native",
     "DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: TWRC_FAILURE, TWCC_OPERATIONERROR", "", "Failed to read, Got:"},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndAsTheApplicationIsToldAndTheNextScanWorks) {
  const FaultCase& c = GetParam();
  Chain chain;
  chain.Bus(c.device);
  Child child = chain.Scan(TWPT_GRAY, 150, kFrame, c.xfer);
  EXPECT_EQ(1u, child.exitCode) << child.out;
  EXPECT_NE(std::string::npos, child.out.find(std::string("twacquire: ") + c.failure + "\n")) << child.out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(chain.Out().c_str()));
  EXPECT_EQ(c.boxes, chain.Boxes());
  EXPECT_EQ("", chain.Temp());
  if (*c.logged) {
    EXPECT_NE(std::string::npos, chain.Log().find(c.logged)) << chain.Log();
  }
  NextScanWorks(chain);
}

INSTANTIATE_TEST_SUITE_P(CoolScan, Faults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// Cancel in the progress dialog, pressed from outside as a user's click.
TEST(CoolScan, CancelFromTheProgressDialogEndsAsACancelAndTheNextScanWorks) {
  for (const char* xfer : {"native", "memory", "file"}) {
    SCOPED_TRACE(xfer);
    Chain chain;
    // One line a block over the whole film at the base resolution: many
    // blocks, each read after a look at the cancel.
    chain.Bus("BlockBytes=100\r\n");
    bool clicked = false;
    const Frame whole = {0, 0, 1150, 1728};
    Child child = chain.Run(std::string("--xfer ") + xfer + " --pixel rgb --dpi 1351 --frame " + FrameArg(whole),
                            zbtest::ClickingProgressCancel(clicked),
                            false);
    EXPECT_TRUE(clicked);
    acqtest::ExpectCancelledAtTheSource(child, chain.Out());
    EXPECT_EQ("", chain.Boxes());
    EXPECT_EQ("", chain.Temp());
    const std::string log = chain.Log();
    EXPECT_NE(std::string::npos, log.find("User has cancelled the Scan")) << log;
    EXPECT_NE(std::string::npos, log.find("Abort the scan.")) << log;
    NextScanWorks(chain);
  }
}

}  // namespace
}  // namespace coolscan_e2e
