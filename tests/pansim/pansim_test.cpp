// The simulated Panasonic FX-RS308C and FX-RS308C ADF through ZQJASP16.DLL's
// entry points, bound by name. Expected image bytes are computed here from
// the documented chart and sampling rules, never taken from the library.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zbtest/bus_connection.h"
#include "zbtest/sense_keys.h"
#include "zbtest/zqjasp_library.h"
#include "zqjasp/zqjasp.h"

using namespace zbtest::sense;

namespace {

using zbtest::Chart;
using zbtest::Colour;
using Library = zbtest::ZqLibrary;
Library& L() { return zbtest::TheZqLibrary(); }

const uint16_t kTarget = 4;

using Result = zbtest::BusCommand;

// A window in 1/1200 inch with its mode: 0 line art, 2 grey, 5 colour.
struct Win {
  uint16_t res = 100;
  uint32_t x = 1200, y = 2400, width = 1200, length = 600;
  uint8_t composition = 2, bpp = 8;
  uint8_t imageType = 1, edge = 0;
  uint16_t halftone = 0;
  uint8_t padding = 0x80;
  uint32_t Pixels() const { return width * res / 1200; }
  uint32_t Lines() const { return length * res / 1200; }
  uint32_t LineBytes() const { return composition == 5 ? 3 * Pixels() : composition == 2 ? Pixels() : (Pixels() + 7) / 8; }
};

void Be(std::vector<uint8_t>& d, size_t at, uint32_t v, int n) {
  for (int k = 0; k < n; ++k) d[at + k] = (uint8_t)(v >> (8 * (n - 1 - k)));
}

std::vector<uint8_t> WindowList(const Win& w) {
  std::vector<uint8_t> d(56, 0);
  Be(d, 6, 48, 2);
  Be(d, 10, w.res, 2);
  Be(d, 12, w.res, 2);
  Be(d, 14, w.x, 4);
  Be(d, 18, w.y, 4);
  Be(d, 22, w.width, 4);
  Be(d, 26, w.length, 4);
  d[30] = d[31] = d[32] = 128;
  d[33] = w.composition;
  d[34] = w.bpp;
  Be(d, 35, w.halftone, 2);
  d[37] = w.padding;
  d[48] = w.imageType;
  d[49] = w.edge;
  return d;
}

// The image bytes of a window from the chart: grey and colour as sampled,
// line art black below 128 with black = 0 (RIF set).
std::vector<uint8_t> Expected(const Win& w) {
  std::vector<uint8_t> out;
  for (uint32_t j = 0; j < w.Lines(); ++j) {
    std::vector<uint8_t> line(w.LineBytes(), 0);
    for (uint32_t i = 0; i < w.Pixels(); ++i) {
      const Colour c = Chart(w.x + i * 1200 / w.res, w.y + j * 1200 / w.res);
      const int grey = (77 * c.r + 150 * c.g + 29 * c.b) / 256;
      if (w.composition == 5) {
        line[3 * i] = (uint8_t)c.r;
        line[3 * i + 1] = (uint8_t)c.g;
        line[3 * i + 2] = (uint8_t)c.b;
      } else if (w.composition == 2) {
        line[i] = (uint8_t)grey;
      } else if (grey >= 128) {
        line[i / 8] |= (uint8_t)(0x80 >> (i % 8));
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

struct BufferStatus {
  bool ok = false;
  bool block = false;
  uint32_t ready = 0;
};

class PanSimTest : public zbtest::BusConnectionTest {
 protected:
  void SetUp() override {
    BusConnectionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(1, L().SimSetAdapters(2));
  }
  void Add(const std::string& settings) { AddSelected(1, kTarget, "Panasonic", settings); }
  void Fault(const char* spec) { ASSERT_EQ(1, L().SimSetFault(1, kTarget, 0, spec)) << L().LastError(); }
  uint32_t Query(const std::string& key) {
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(1, L().SimQuery(1, kTarget, 0, key.c_str(), &v)) << key;
    return v;
  }

  Result Run(const std::vector<uint8_t>& cdb, void* buffer, uint32_t length, uint16_t mode) {
    return Execute(cdb, buffer, length, mode);
  }
  Result Tur() { return Run({0x00, 0, 0, 0, 0, 0}, nullptr, 0, 3); }
  Result SetWindow(std::vector<uint8_t> list, uint8_t cdbLength = 56) {
    return Run({0x24, 0, 0, 0, 0, 0, 0, 0, cdbLength, 0}, list.data(), (uint32_t)list.size(), 1);
  }
  Result Scan(uint8_t flags, uint8_t id = 0) { return Run({0x1B, 0, 0, 0, 1, flags}, &id, 1, 1); }
  BufferStatus Status() {
    uint8_t d[12];
    std::memset(d, 0xEE, sizeof d);
    Result r = Run({0x34, 1, 0, 0, 0, 0, 0, 0, 12, 0}, d, 12, 0);
    BufferStatus s;
    s.ok = r.ok && r.status.dwResidual == 0 && d[0] == 0 && d[1] == 0 && d[2] == 9;
    s.block = (d[3] & 1) != 0;
    s.ready = (uint32_t(d[8]) << 24) | (d[9] << 16) | (d[10] << 8) | d[11];
    return s;
  }
  Result Read(uint8_t* buffer, uint32_t n) {
    return Run({0x28, 0, 0, 0, 0, 0, (uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n, 0}, buffer, n, 0);
  }
  Result SelfTest() { return Run({0x1D, 0x04, 0, 0, 0, 0}, nullptr, 0, 3); }

  // A whole scan as the module reads it: a status query before every READ,
  // each READ the ready count (or what the test allows of it).
  std::vector<uint8_t> ReadAll(const Win& w, uint32_t most = 0xFFFFFFFF) {
    std::vector<uint8_t> data;
    const size_t total = (size_t)w.LineBytes() * w.Lines();
    for (int rounds = 0; data.size() < total && rounds < 100000; ++rounds) {
      const BufferStatus s = Status();
      EXPECT_TRUE(s.ok);
      if (!s.block) continue;
      const uint32_t n = std::min(s.ready, most);
      std::vector<uint8_t> chunk(n, 0xCD);
      Result r = Read(chunk.data(), n);
      EXPECT_TRUE(r.ok) << "READ of " << n << " at byte " << data.size();
      if (!r.ok) break;
      data.insert(data.end(), chunk.begin(), chunk.end());
    }
    return data;
  }

};

TEST_F(PanSimTest, BothModelsNameThemselvesAsTheModuleLooksForThem) {
  struct Case {
    const char* settings;
    const char* product;
  } cases[] = {{"Model=FX-RS308C", "FX-RS308C       "}, {"Model=FX-RS308C ADF", "FX-RS308C ADF   "}, {"", "FX-RS308C       "}};
  for (const Case& c : cases) {
    Add(c.settings);
    std::vector<uint8_t> d(36, 0xEE);
    ASSERT_TRUE(Run({0x12, 0, 0, 0, 36, 0}, d.data(), 36, 0).ok);
    EXPECT_EQ(6, d[0]);
    EXPECT_EQ("MATSHITA", std::string(d.begin() + 8, d.begin() + 16)) << c.settings;
    EXPECT_EQ(c.product, std::string(d.begin() + 16, d.begin() + 32)) << c.settings;
  }
  EXPECT_EQ(0, L().SimAddTarget(1, kTarget, 0, "Panasonic", "Model=FX-RS309"));
}

TEST_F(PanSimTest, EveryModeDeliversTheBedThroughTheBufferStatus) {
  Add("Model=FX-RS308C ADF;Sheets=10");
  Win grey;
  Win colour;
  colour.composition = 5;
  colour.bpp = 24;
  colour.imageType = 2;
  Win lineArt;
  lineArt.composition = 0;
  lineArt.bpp = 1;
  lineArt.res = 150;
  Win halftone = lineArt;
  halftone.composition = 1;
  halftone.halftone = 3;
  halftone.res = 300;
  halftone.width = 160;
  for (const Win* w : {&grey, &colour, &lineArt}) {
    for (uint8_t flags : {0x40, 0x80}) {
      SCOPED_TRACE("composition " + std::to_string(w->composition) + " flags " + std::to_string(flags));
      ASSERT_TRUE(SetWindow(WindowList(*w)).ok);
      ASSERT_TRUE(Scan(flags).ok);
      EXPECT_EQ(flags, Query("scan.flags"));
      EXPECT_EQ(Expected(*w), ReadAll(*w));
      EXPECT_FALSE(Status().block);  // the image is read
    }
  }
  EXPECT_EQ(3u, Query("feederscans"));
  EXPECT_EQ(3u, Query("flatbedscans"));
  // The halftone pattern and padding are kept as sent.
  ASSERT_TRUE(SetWindow(WindowList(halftone)).ok);
  EXPECT_EQ(3u, Query("halftone"));
  EXPECT_EQ(0x80u, Query("padding"));
}

// A small buffer gives counts that are no whole lines; the script gives
// rounds with the block bit clear and short counts.
TEST_F(PanSimTest, ScriptedAndShortCountsAndReadsAboveTheReadyCount) {
  Add("BufferSize=250;BufferScript=clear 7 clear 0 301");
  Win w;  // grey, 100 pixels a line
  ASSERT_TRUE(SetWindow(WindowList(w)).ok);
  ASSERT_TRUE(Scan(0x40).ok);
  BufferStatus s = Status();
  EXPECT_TRUE(s.ok);
  EXPECT_FALSE(s.block);
  EXPECT_EQ(0u, s.ready);
  uint8_t buffer[400];
  EXPECT_FALSE(Read(buffer, 1).ok);  // nothing is ready
  s = Status();
  EXPECT_TRUE(s.block);
  EXPECT_EQ(7u, s.ready);
  Result over = Read(buffer, 8);
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(kIllegalRequest, over.status.wSenseKey);
  EXPECT_EQ(0x24, over.status.wAdditionalSenseCode);
  ASSERT_TRUE(Read(buffer, 4).ok);
  ASSERT_TRUE(Read(buffer + 4, 3).ok);
  EXPECT_FALSE(Read(buffer, 1).ok);  // the 7 were taken
  EXPECT_FALSE(Status().block);
  s = Status();
  EXPECT_TRUE(s.block);
  EXPECT_EQ(0u, s.ready);
  EXPECT_EQ(301u, Status().ready);
  EXPECT_EQ(250u, Status().ready);  // then the buffer's size
  const std::vector<uint8_t> want = Expected(w);
  EXPECT_EQ(std::vector<uint8_t>(want.begin(), want.begin() + 7), std::vector<uint8_t>(buffer, buffer + 7));
  // A new SCAN starts the script again.
  ASSERT_TRUE(Scan(0x40).ok);
  EXPECT_FALSE(Status().block);
  EXPECT_EQ(want, ReadAll(w, 77));
}

TEST_F(PanSimTest, WindowsTheScannerRefuses) {
  Add("");
  // Each case changes the window, or pokes one byte of its list.
  struct Case {
    const char* name;
    void (*change)(Win&);
    int poke, value;  // list byte and its value; -1 for none
    int field;        // list byte the sense points at
  } cases[] = {
      {"descriptor 40", nullptr, 7, 40, 6},
      {"window id 1", nullptr, 8, 1, 8},
      {"700 dpi", [](Win& w) { w.res = 700; }, -1, 0, 10},
      {"49 dpi", [](Win& w) { w.res = 49; }, -1, 0, 10},
      {"X not Y", nullptr, 13, 150, 12},
      {"colour 8 bit", [](Win& w) { w.composition = 5, w.imageType = 2; }, -1, 0, 34},
      {"grey 4 bit", [](Win& w) { w.bpp = 4; }, -1, 0, 34},
      {"grey image type 0", [](Win& w) { w.imageType = 0; }, -1, 0, 48},
      {"colour image type 1", [](Win& w) { w.composition = 5, w.bpp = 24; }, -1, 0, 48},
      {"edge emphasis 5", [](Win& w) { w.edge = 5; }, -1, 0, 49},
  };
  for (const Case& c : cases) {
    Win w;
    if (c.change) c.change(w);
    std::vector<uint8_t> d = WindowList(w);
    if (c.poke >= 0) d[c.poke] = (uint8_t)c.value;
    Result r = SetWindow(d);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(kIllegalRequest, r.status.wSenseKey) << c.name;
    EXPECT_EQ(0x26, r.status.wAdditionalSenseCode) << c.name;
    ASSERT_EQ(20u, r.sense.size()) << c.name;
    EXPECT_EQ(c.field, (r.sense[16] << 8) | r.sense[17]) << c.name;
  }
  // The list must be the 56 bytes.
  Win w;
  std::vector<uint8_t> shorter = WindowList(w);
  shorter.resize(48);
  EXPECT_FALSE(SetWindow(shorter, 48).ok);
  // Edge emphasis 4 is the largest, and is kept.
  w.edge = 4;
  ASSERT_TRUE(SetWindow(WindowList(w)).ok);
  EXPECT_EQ(4u, Query("edge"));
  EXPECT_EQ(1u, Query("imagetype"));
  const std::vector<uint8_t> list = WindowList(w);
  for (int i = 0; i < 56; ++i) EXPECT_EQ(list[i], Query("list." + std::to_string(i))) << "list byte " << i;
}

TEST_F(PanSimTest, ScanFlagsAndTheSelfTest) {
  Add("Model=FX-RS308C");
  Win w;
  EXPECT_FALSE(Scan(0x40).ok);  // no window yet
  ASSERT_TRUE(SetWindow(WindowList(w)).ok);
  for (uint8_t flags : {0x00, 0xC0, 0x80, 0x41}) {
    Result r = Scan(flags);
    EXPECT_FALSE(r.ok) << (int)flags;
    EXPECT_EQ(kIllegalRequest, r.status.wSenseKey) << (int)flags;
  }
  EXPECT_FALSE(Scan(0x40, 1).ok);
  ASSERT_TRUE(Scan(0x40).ok);
  EXPECT_TRUE(Status().block);
  ASSERT_TRUE(SelfTest().ok);
  EXPECT_EQ(1u, Query("selftests"));
  EXPECT_FALSE(Status().block);  // the scan ended
  EXPECT_FALSE(Run({0x1D, 0x00, 0, 0, 0, 0}, nullptr, 0, 3).ok);
  EXPECT_EQ(1u, Query("selftests"));
}

// A hardware error carries its detail code in byte 18 of the raw sense data;
// any other sense has 0 there.
TEST_F(PanSimTest, HardwareErrorDetailInTheRawSenseData) {
  Add("HardwareDetail=27");
  Fault("check 00 1 4 44 00");
  Result r = Tur();
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(20u, r.sense.size());
  EXPECT_EQ(0x70, r.sense[0]);
  EXPECT_EQ(kHardwareError, r.sense[2] & 0x0F);
  EXPECT_EQ(12, r.sense[7]);
  EXPECT_EQ(27, r.sense[18]);
  EXPECT_EQ(27u, Query("sense.18"));
  Fault("check 00 1 2 04 01");
  r = Tur();
  ASSERT_EQ(20u, r.sense.size());
  EXPECT_EQ(kNotReady, r.sense[2] & 0x0F);
  EXPECT_EQ(0, r.sense[18]);
  EXPECT_TRUE(Tur().ok);
}

// The feeder model: an open cover, a sheet scanned and sent out, a jam, an
// empty chute; each refusal with the scanner's sense and detail byte.
TEST_F(PanSimTest, TheFeederFeedsASheetForEveryFeederScan) {
  Add("Model=FX-RS308C ADF;Sheets=2;JamAt=2;CoverOpen=1");
  Win w;
  ASSERT_TRUE(SetWindow(WindowList(w)).ok);
  struct Step {
    uint8_t key, asc, detail;
  } refused[] = {{kHardwareError, 0x80, 24}, {0, 0, 0}, {kHardwareError, 0x80, 23}, {kNotReady, 0x3A, 0}};
  for (const Step& step : refused) {
    Result r = Scan(0x80);
    if (step.key == 0) {
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(1u, Query("feeder.loaded"));
      EXPECT_EQ(Expected(w), ReadAll(w));
      EXPECT_EQ(0u, Query("feeder.loaded"));
      EXPECT_EQ(1u, Query("feeder.ejected"));
      continue;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(step.key, r.status.wSenseKey);
    EXPECT_EQ(step.asc, r.status.wAdditionalSenseCode);
    ASSERT_EQ(20u, r.sense.size());
    EXPECT_EQ(step.detail, r.sense[18]);
  }
  EXPECT_EQ(1u, Query("feederscans"));
  // The flatbed still scans.
  EXPECT_TRUE(Scan(0x40).ok);
}

TEST_F(PanSimTest, UnitAttentionOnceAfterPowerOn) {
  Add("UnitAttention=On");
  Result r = Tur();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(kUnitAttention, r.status.wSenseKey);
  EXPECT_EQ(0x29, r.status.wAdditionalSenseCode);
  EXPECT_TRUE(Tur().ok);
  EXPECT_EQ(0, L().SimAddTarget(1, kTarget, 0, "Panasonic", "Model=FX-RS308C;Sheets=3"));
}

}  // namespace
