// devbanu through the engine's binding against simulated ScanMaker III and
// II scanners. Every delivered byte is compared with the image computed here
// from the chart and the scanners' documented sampling, never from the
// module's code.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bound_module.h"

namespace fwscsi {
namespace {

constexpr WORD kTarget = 4;

struct Model {
  const char* name;
  unsigned optical, largest, maxX, maxY;
};
const Model kIII = {"ScanMakerIII", 600, 1200, 4979, 8399};
const Model kII = {"ScanMakerII", 300, 600, 2549, 4200};

// The image the scanner sends for a window in pixels at `res`, in the
// layout the module hands on: B/W packed with white = 1, grey, one-pass
// colour lines blue-green-red, three-pass colour whole planes blue, green,
// red. mode: 0 B/W, 1 grey, 2 colour.
std::vector<BYTE> Expect(const Model& m, unsigned res, int left, int top, unsigned width, unsigned length, int mode,
                         unsigned* pixelsOut = nullptr, unsigned* linesOut = nullptr) {
  const unsigned U = m.optical;
  const unsigned x1 = left * U / res, y1 = top * U / res;
  const unsigned x2 = std::min(x1 + width * U / res, m.maxX), y2 = std::min(y1 + length * U / res, m.maxY);
  const unsigned percent = (res * 100 / (res <= m.optical ? m.optical : m.largest)) & 0xFF;
  const unsigned R = percent * (res > m.optical ? m.largest : m.optical) / 100;
  const unsigned paper = (16800 / 1200) * m.optical;
  const unsigned P = (x2 - x1) * R / U, N = (std::min(y2, paper) - y1) * R / U;
  if (pixelsOut) *pixelsOut = P;
  if (linesOut) *linesOut = N;
  auto at = [&](unsigned i, unsigned j) { return Chart(x1 * 1200 / U + i * 1200 / R, y1 * 1200 / U + j * 1200 / R); };
  std::vector<BYTE> out;
  if (mode == 0) {
    const unsigned W = P / 8;
    out.assign(static_cast<size_t>(W) * N, 0);
    for (unsigned j = 0; j < N; ++j)
      for (unsigned i = 0; i < W * 8; ++i) {
        const Rgb c = at(i, j);
        const int grey = (77 * c.r + 150 * c.g + 29 * c.b) / 256;
        if (grey >= 128) out[j * W + i / 8] |= BYTE(0x80 >> (i % 8));
      }
  } else if (mode == 1) {
    for (unsigned j = 0; j < N; ++j)
      for (unsigned i = 0; i < P; ++i) {
        const Rgb c = at(i, j);
        out.push_back(BYTE((77 * c.r + 150 * c.g + 29 * c.b) / 256));
      }
  } else if (m.optical == 600) {
    for (unsigned j = 0; j < N; ++j)
      for (int ch = 0; ch < 3; ++ch)
        for (unsigned i = 0; i < P; ++i) {
          const Rgb c = at(i, j);
          out.push_back(BYTE(ch == 0 ? c.b : ch == 1 ? c.g : c.r));
        }
  } else {
    for (int ch = 0; ch < 3; ++ch)
      for (unsigned j = 0; j < N; ++j)
        for (unsigned i = 0; i < P; ++i) {
          const Rgb c = at(i, j);
          out.push_back(BYTE(ch == 0 ? c.b : ch == 1 ? c.g : c.r));
        }
  }
  return out;
}

class MicrotekTest : public BoundModuleTest {
 protected:
  MicrotekTest() : BoundModuleTest("mtk", "devbanu.dll") { Fresh(); }
  void AddMicrotek(const Model& m, const std::string& more = "") {
    ASSERT_EQ(1, TheSim().SimAddTarget(0, kTarget, 0, "Microtek", (std::string("Model=") + m.name + ";" + more).c_str()));
  }
  DWORD Query(const char* key) { return TheSim().Value(0, kTarget, 0, key); }
};

struct ScanCase {
  const Model* model;
  int mode;
  unsigned res;
  DeviceWindow window;
};

TEST_F(MicrotekTest, EveryModeAtTwoResolutionsMatchesTheChart) {
  const ScanCase cases[] = {
      {&kIII, 0, 150, {32, 45, 32 + 208, 45 + 60}},   {&kIII, 0, 300, {100, 50, 100 + 320, 50 + 40}},
      {&kIII, 1, 150, {30, 45, 30 + 200, 45 + 60}},   {&kIII, 1, 1200, {1000, 900, 1000 + 300, 900 + 30}},
      {&kIII, 2, 150, {30, 45, 30 + 200, 45 + 50}},   {&kIII, 2, 300, {100, 50, 100 + 500, 50 + 30}},
      {&kII, 0, 150, {16, 20, 16 + 160, 20 + 40}},    {&kII, 1, 90, {10, 10, 10 + 100, 10 + 30}},
      {&kII, 2, 150, {30, 45, 30 + 120, 45 + 30}},    {&kII, 2, 600, {400, 300, 400 + 200, 300 + 20}},
  };
  for (const ScanCase& c : cases) {
    for (size_t piece : {size_t(0), size_t(4000)}) {
      SCOPED_TRACE(std::string(c.model->name) + " mode " + std::to_string(c.mode) + " " + std::to_string(c.res) +
                   " dpi, piece " + std::to_string(piece));
      AddMicrotek(*c.model);
      ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
      Setup(c.res, c.mode, c.window);
      const DWORD interleave = Ds().GetColorInterleave();
      EXPECT_EQ(c.mode != 2 ? 1u : c.model == &kIII ? 2u : 4u, interleave);
      ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
      unsigned pixels = 0, lines = 0;
      const std::vector<BYTE> want = Expect(*c.model, c.res, c.window.left, c.window.top,
                                            c.window.right - c.window.left, c.window.bottom - c.window.top, c.mode,
                                            &pixels, &lines);
      const DeviceWindow window = Ds().GetWindow();
      EXPECT_EQ(int(lines), window.bottom - window.top);
      // Pieces of whole lines, as the engine's transfers ask for them.
      size_t line = c.mode == 0 ? pixels / 8 : c.mode == 1 || c.model == &kII ? pixels : 3 * pixels;
      const size_t step = piece ? std::max<size_t>(line, piece - piece % line) : 0;
      std::vector<BYTE> got;
      EXPECT_EQ(0u, Code([&] { got = ReadAll(want.size(), step); }));
      EXPECT_EQ(want.size(), got.size());
      EXPECT_TRUE(want == got);
      EXPECT_EQ(0u, Code([&] { Ds().StopScan(); }));
      if (c.model == &kII && c.mode == 2) EXPECT_EQ(0u, Query("start.flags") & 0x20);
      EXPECT_EQ("", Boxes());
      Fresh();
    }
  }
}

TEST_F(MicrotekTest, OnePassColourWithSkewedLinesIsRebuilt) {
  AddMicrotek(kIII, "ColorSkew=3");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  const DeviceWindow w = {60, 80, 60 + 240, 80 + 40};
  Setup(150, 2, w);
  ASSERT_EQ(1, Ds().StartScan());
  const std::vector<BYTE> want = Expect(kIII, 150, w.left, w.top, 240, 40, 2);
  const std::vector<BYTE> got = ReadAll(want.size(), 720 * 7);
  EXPECT_TRUE(want == got);
  Ds().StopScan();
}

TEST_F(MicrotekTest, TheScanMakerIIScansColourInThreePassesBlueGreenRed) {
  AddMicrotek(kII);
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  EXPECT_STREQ("ScanMaker II", Ds().GetProductID());
  DWORD* std = nullptr;
  const DWORD n = Ds().GetStdRes(&std);
  ASSERT_EQ(17u, n);
  EXPECT_EQ(Res(600, 600), std[n - 1]);
  Setup(150, 2, {0, 0, 100, 10});
  ASSERT_EQ(1, Ds().StartScan());
  std::vector<BYTE> got = ReadAll(3000, 1000);
  EXPECT_EQ(3000u, got.size());
  // Three starts: blue (3), green (2), red (1), never one-pass.
  EXPECT_EQ(3u, Query("scans"));
  EXPECT_EQ(0x40u | 0x08u | 0x04u | 0x01u, Query("start.flags"));
  Ds().StopScan();
}

TEST_F(MicrotekTest, TheLongInquiryAsksTheScannerThatWasFound) {
  AddMicrotek(kIII, "Inquiry60=0x81");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  EXPECT_STREQ("ScanMaker III", Ds().GetProductID());
  EXPECT_EQ((6000u << 16) | 6000u, Ds().GetBedSize());
}

TEST_F(MicrotekTest, NoScannerAndAnUnknownProductLeaveTheModuleUnusable) {
  AddScanner(0, 2);  // a generic scanner, not a Microtek
  EXPECT_NE(0u, Code([&] { Ds().InitLibrary(m_path.c_str()); }));
  EXPECT_EQ("SCSI Error!\tNo Scanner!\n", Boxes());
  Fresh();
  ASSERT_EQ(1, TheSim().SimAddTarget(0, kTarget, 0, "Microtek", "Product=ScanMaker IV"));
  EXPECT_NE(0u, Code([&] { Ds().InitLibrary(m_path.c_str()); }));
}

TEST_F(MicrotekTest, CheckConditionDuringTheReadEndsTheScanAndTheNextOneWorks) {
  AddMicrotek(kIII);
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  const DeviceWindow w = {30, 45, 230, 85};
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Setup(150, mode, w);
    ASSERT_EQ(1, Ds().StartScan());
    Fault(0, kTarget, 0, "check 08 1 3 82 01");
    std::vector<BYTE> got(100000);
    EXPECT_EQ(10u, Code([&] { Ds().Read(got.data(), 8000); }));
    EXPECT_NE(-1, m_log.Find("A Driver error was reported from SCSI."));
    Code([&] { Ds().StopScan(); });
    Fault(0, kTarget, 0, "none");
    Setup(150, mode, w);
    ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
    const std::vector<BYTE> want = Expect(kIII, 150, w.left, w.top, 200, 40, mode);
    EXPECT_TRUE(want == ReadAll(want.size(), 6000));
    Ds().StopScan();
  }
  EXPECT_EQ("", Boxes());
}

TEST_F(MicrotekTest, ARefusedStartShowsTheScannersSenseText) {
  AddMicrotek(kIII);
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  Setup(150, 1, {30, 45, 230, 85});
  Fault(0, kTarget, 0, "check 1B 1 4 82 40");
  EXPECT_EQ(10u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ("SK=4, SA=130, SQ=64\tDevice Reports a Limit Switch failure\n", Boxes());
}

TEST_F(MicrotekTest, BusyIsRetriedAndAScannerThatStaysBusyFailsTheScan) {
  AddMicrotek(kIII);
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  const DeviceWindow w = {30, 45, 230, 85};
  Setup(150, 1, w);
  Fault(0, kTarget, 0, "busy 3 1B");
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  const std::vector<BYTE> want = Expect(kIII, 150, w.left, w.top, 200, 40, 1);
  EXPECT_TRUE(want == ReadAll(want.size(), 0));
  Ds().StopScan();
  Fault(0, kTarget, 0, "busy 1000 1B");
  EXPECT_EQ(10u, Code([&] { Ds().StartScan(); }));
  EXPECT_NE(std::string::npos, Boxes().find("SK=0, SA=0, SQ=0\t"));
  Fault(0, kTarget, 0, "none");
  Code([&] { Ds().StopScan(); });
  Setup(150, 1, w);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_TRUE(want == ReadAll(want.size(), 0));
}

TEST_F(MicrotekTest, ACancelEndsEveryKindOfScanAsACancel) {
  const ScanCase cases[] = {{&kIII, 1, 150, {30, 45, 230, 85}},
                            {&kIII, 2, 150, {30, 45, 230, 85}},
                            {&kII, 2, 150, {30, 45, 130, 85}}};
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(std::string(c.model->name) + " " + std::to_string(c.mode));
    AddMicrotek(*c.model);
    ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
    ProgressObjectRecord progress = {};
    progress.m_bAbort = 1;
    Ds().SetProgressObject(&progress, &NoProgress);
    Setup(c.res, c.mode, c.window);
    ASSERT_EQ(1, Ds().StartScan());
    std::vector<BYTE> got(200000);
    EXPECT_EQ(11u, Code([&] { Ds().Read(got.data(), 6000); }));
    EXPECT_NE(-1, m_log.Find("User has cancelled the Scan"));
    Code([&] { Ds().StopScan(); });
    progress.m_bAbort = 0;
    Setup(c.res, c.mode, c.window);
    ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
    const std::vector<BYTE> want = Expect(*c.model, c.res, c.window.left, c.window.top,
                                          c.window.right - c.window.left, c.window.bottom - c.window.top, c.mode);
    EXPECT_TRUE(want == ReadAll(want.size(), 0));
    Ds().StopScan();
    Ds().SetProgressObject(nullptr, nullptr);
    Fresh();
  }
  EXPECT_EQ("", Boxes());
}

}  // namespace
}  // namespace fwscsi
