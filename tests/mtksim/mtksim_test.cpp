// The simulated Microtek ScanMaker III and II as the Microtek device module
// drives them: ZQJASP16.DLL loaded and bound by name, the scanners set up
// through the library's control exports, every command of the ScanMaker set
// sent as the module sends it. Expected image data is computed here from the
// documented chart, sampling and image rules, never taken from the library.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "zbtest/bus_connection.h"
#include "zbtest/sense_keys.h"
#include "zbtest/zqjasp_library.h"
#include "zqjasp/zqjasp.h"

using namespace zbtest::sense;

namespace {

// ---------------------------------------------------------------------------
// The library, bound by name as the framework binds it.

using Library = zbtest::ZqLibrary;

Library& Lib() { return zbtest::TheZqLibrary(); }

// ---------------------------------------------------------------------------
// The bed and the image rules, computed from their documentation.

using zbtest::Chart;
using zbtest::Colour;

// What lies on the glass: the chart, or a bitmap of D dpi at the top left.
struct Bed {
  uint32_t width = 10200, length = 16800;
  const std::vector<Colour>* bitmap = nullptr;
  uint32_t bmpWidth = 0, bmpHeight = 0, dpi = 0;

  Colour At(uint32_t x, uint32_t y) const {
    const Colour white{255, 255, 255};
    if (x >= width || y >= length) return white;
    if (!bitmap) return Chart(x, y);
    const uint32_t px = x * dpi / 1200, py = y * dpi / 1200;
    if (px >= bmpWidth || py >= bmpHeight) return white;
    return (*bitmap)[(size_t)py * bmpWidth + px];
  }
};

// One scan as the test sets it up: the settings of the mode selects, the
// frame and the start flags.
struct Spec {
  bool two = false;  // ScanMaker II
  uint8_t flags = 0x41;
  uint8_t percent = 50;
  uint8_t units = 0x08;  // frame flags: base units
  uint16_t x1 = 0, y1 = 0, x2 = 600, y2 = 300;
  uint8_t kb[4] = {7, 7, 7, 7};  // brightness steps: grey, red, green, blue
  uint8_t kc[4] = {7, 7, 7, 7};
  uint8_t grain = 0, shadow = 0, highlight = 255;
  uint32_t skew = 0;
  void Area(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    x1 = left;
    y1 = top;
    x2 = right;
    y2 = bottom;
  }
  uint32_t Optical() const { return two ? 300 : 600; }
  uint32_t Largest() const { return two ? 600 : 1200; }
};

enum Kind { kLineArt = 0, kGrey = 1, kOnePass = 2, kPlane8 = 3, kPlane1 = 4 };

struct Geometry {
  Kind kind;
  uint32_t colour, resolution, units, pixels, lines, width, lineBytes;
};

Geometry Measure(const Spec& s) {
  Geometry g{};
  g.colour = (s.flags >> 3) & 3;
  const bool eight = (s.flags & 0x40) != 0;
  if (s.flags & 0x20) g.kind = kOnePass;
  else if (g.colour) g.kind = eight ? kPlane8 : kPlane1;
  else g.kind = eight ? kGrey : kLineArt;
  g.resolution = s.percent * ((s.flags & 0x80) ? s.Largest() : s.Optical()) / 100;
  g.units = (s.units & 0x08) ? s.Optical() : 8;
  g.pixels = (s.x2 - s.x1) * g.resolution / g.units;
  g.lines = (s.y2 - s.y1) * g.resolution / g.units;
  g.width = g.kind == kLineArt || g.kind == kPlane1 ? g.pixels / 8 : g.kind == kOnePass ? g.pixels + 2 : g.pixels;
  g.lineBytes = g.kind == kOnePass ? 3 * g.width : g.width;
  return g;
}

int Out(const Spec& s, int channel, int v) {
  const int level = v <= s.shadow ? 0 : v >= s.highlight ? 255 : (v - s.shadow) * 255 / (s.highlight - s.shadow);
  const int b = 128 + (s.kb[channel] - 7) * 18, c = 128 + (s.kc[channel] - 7) * 18;
  return std::min(255, std::max(0, b + (level - 128) * c / 128));
}

// The processed values of one channel (0 grey, 1 red, 2 green, 3 blue) of
// image line j: every pixel, or the whole bytes' worth of 1-bit data.
std::vector<int> Values(const Spec& s, const Bed& bed, int channel, uint32_t j) {
  const Geometry g = Measure(s);
  const uint32_t n = g.kind == kLineArt || g.kind == kPlane1 ? g.width * 8 : g.pixels;
  std::vector<int> v(n);
  const uint32_t y = s.y1 * 1200 / g.units + j * 1200 / g.resolution;
  for (uint32_t i = 0; i < n; ++i) {
    const Colour c = bed.At(s.x1 * 1200 / g.units + i * 1200 / g.resolution, y);
    const int raw = channel == 0 ? (77 * c.r + 150 * c.g + 29 * c.b) / 256 : channel == 1 ? c.r : channel == 2 ? c.g : c.b;
    v[i] = Out(s, channel, raw);
  }
  return v;
}

std::vector<uint8_t> Bits(const Spec& s, const std::vector<int>& v, uint32_t j) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<uint8_t> out(v.size() / 8, 0);
  for (size_t i = 0; i < v.size(); ++i) {
    const int level = s.grain == 0 ? 128 : m[j % 4][i % 4] * 16 + 8;
    if (v[i] < level) out[i / 8] |= (uint8_t)(0x80 >> (i % 8));
  }
  return out;
}

// Image line j of a scan that is not one-pass colour, as READ sends it.
std::vector<uint8_t> ExpectedLine(const Spec& s, const Bed& bed, uint32_t j) {
  const Geometry g = Measure(s);
  const std::vector<int> v = Values(s, bed, g.kind == kGrey || g.kind == kLineArt ? 0 : (int)g.colour, j);
  if (g.kind == kLineArt || g.kind == kPlane1) return Bits(s, v, j);
  return std::vector<uint8_t>(v.begin(), v.end());
}

// The whole data stream of a scan, in the order READ sends it.
std::vector<uint8_t> ExpectedStream(const Spec& s, const Bed& bed) {
  const Geometry g = Measure(s);
  std::vector<uint8_t> out;
  out.reserve((size_t)g.lines * g.lineBytes);
  if (g.kind != kOnePass) {
    for (uint32_t j = 0; j < g.lines; ++j) {
      const std::vector<uint8_t> line = ExpectedLine(s, bed, j);
      out.insert(out.end(), line.begin(), line.end());
    }
    return out;
  }
  const char letters[3] = {'R', 'G', 'B'};
  for (uint32_t t = 0; t < g.lines + 2 * s.skew; ++t)
    for (int c = 0; c < 3; ++c) {
      const long line = (long)t - (long)(c * s.skew);
      if (line < 0 || line >= (long)g.lines) continue;
      out.push_back(0);
      out.push_back((uint8_t)letters[c]);
      for (int v : Values(s, bed, 1 + c, (uint32_t)line)) out.push_back((uint8_t)v);
    }
  return out;
}

void Le16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  d[at] = (uint8_t)v;
  d[at + 1] = (uint8_t)(v >> 8);
}

// A mode-select list in the module's layout.
std::vector<uint8_t> ModeList(uint8_t mode, uint8_t percent, uint8_t kb, uint8_t kc, uint8_t grain, uint8_t speed,
                              uint8_t shadow, uint8_t highlight, uint32_t paper, bool longForm = false) {
  std::vector<uint8_t> d = {mode, percent, kb, kc, grain, speed, shadow, highlight, 0, 0};
  Le16(d, 8, paper);
  if (longForm) d.push_back(0x80);
  return d;
}

// The four Microtek sense bytes.
using VendorBytes = std::array<uint8_t, 4>;

// ---------------------------------------------------------------------------

using Result = zbtest::BusCommand;

struct StatusReply {
  bool ok = false;
  uint8_t busy = 0xEE;
  uint32_t width = 0, lines = 0;
};

const uint16_t kTarget = 2;

class MtkTest : public zbtest::BusConnectionTest {
 protected:

  // A ScanMaker at 0:2:0, selected.
  void Add(const std::string& settings) { AddSelected(0, kTarget, "Microtek", settings); }
  void AddModel(bool two, const std::string& more = "") {
    Add(std::string(two ? "Model=ScanMakerII" : "Model=ScanMakerIII") + (more.empty() ? "" : ";" + more));
  }
  void Fault(const char* spec) { ASSERT_EQ(1, L().SimSetFault(0, kTarget, 0, spec)) << L().LastError(); }

  Result Run(const std::vector<uint8_t>& cdb, void* buffer, uint32_t length, uint16_t mode) {
    return Execute(cdb, buffer, length, mode);
  }
  Result Tur() { return Run({0x00, 0, 0, 0, 0, 0}, nullptr, 0, 3); }
  Result Inquiry(std::vector<uint8_t>& data, uint8_t alloc) {
    data.assign(alloc, 0xEE);
    return Run({0x12, 0, 0, 0, alloc, 0}, data.data(), alloc, 0);
  }
  Result ModeSelect(std::vector<uint8_t> list) {
    return Run({0x15, 0, 0, 0, (uint8_t)list.size(), 0}, list.data(), (uint32_t)list.size(), 1);
  }
  Result Setup(std::vector<uint8_t> data, uint8_t length = 10) {
    return Run({0x16, 0, 0, 0, length, 0}, data.data(), (uint32_t)data.size(), 1);
  }
  Result Accessory() { return Run({0x10, 0, 0, 0, 0xFA, 0}, nullptr, 0, 3); }
  Result Frame(uint8_t flags, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint8_t length = 9) {
    std::vector<uint8_t> d(9, 0);
    d[0] = flags;
    Le16(d, 1, x1);
    Le16(d, 3, y1);
    Le16(d, 5, x2);
    Le16(d, 7, y2);
    return Run({0x04, 0, 0, 0, length, 0}, d.data(), 9, 1);
  }
  Result StartStop(uint8_t flags) { return Run({0x1B, 0, 0, 0, flags, 0}, nullptr, 0, 3); }
  StatusReply Status() {
    uint8_t d[6];
    std::memset(d, 0xEE, sizeof d);
    Result r = Run({0x0F, 0, 0, 0, 6, 0}, d, 6, 0);
    StatusReply s;
    s.ok = r.ok && r.status.dwResidual == 0;
    s.busy = d[0];
    s.width = d[1] | (d[2] << 8);
    s.lines = d[3] | (d[4] << 8) | (d[5] << 16);
    return s;
  }
  static std::vector<uint8_t> ReadCdb(uint32_t lines) {
    return {0x08, 0, (uint8_t)(lines >> 16), (uint8_t)(lines >> 8), (uint8_t)lines, 0};
  }
  Result ReadLines(uint32_t lines, uint8_t* buffer, uint32_t length) { return Run(ReadCdb(lines), buffer, length, 0); }
  VendorBytes RequestSense() {
    VendorBytes b;
    b.fill(0xEE);
    Result r = Run({0x03, 0, 0, 0, 4, 0}, b.data(), 4, 0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(0u, r.status.dwResidual);
    return b;
  }
  uint32_t Query(const char* key) {
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(1, L().SimQuery(0, kTarget, 0, key, &v)) << key;
    return v;
  }
  VendorBytes QueriedSense() {
    VendorBytes b;
    for (int i = 0; i < 4; ++i) b[i] = (uint8_t)Query(("sense." + std::to_string(i)).c_str());
    return b;
  }
  // A refusal: CHECK CONDITION with the standard sense in the status record,
  // the Microtek bytes behind its sense pointer and for REQUEST SENSE.
  void ExpectRefused(const Result& r, uint8_t key, uint8_t asc, VendorBytes vendor, const std::string& what) {
    EXPECT_FALSE(r.ok) << what;
    EXPECT_EQ(ZQ_TARGET_CHECK_CONDITION, r.status.wTargetStatus) << what;
    EXPECT_EQ(key, r.status.wSenseKey) << what;
    EXPECT_EQ(asc, r.status.wAdditionalSenseCode) << what;
    EXPECT_NE(nullptr, r.status.lpSenseData) << what;
    EXPECT_EQ(std::vector<uint8_t>(vendor.begin(), vendor.end()), r.sense) << what;
    EXPECT_EQ(vendor, QueriedSense()) << what;
    EXPECT_EQ(vendor, RequestSense()) << what;
  }

  // The mode selects, frame and start of a scan as the test describes it.
  void Begin(const Spec& s) {
    ASSERT_TRUE(Tur().ok);
    const uint32_t paper = 16800 * s.Optical() / 1200;
    ASSERT_TRUE(ModeSelect(ModeList(0x8B, s.percent, s.kb[0], s.kc[0], s.grain, 1, s.shadow, s.highlight, paper)).ok);
    for (int c = 1; c <= 3; ++c)
      ASSERT_TRUE(ModeSelect(ModeList((uint8_t)(0x8B + c * 32), s.percent, s.kb[c], s.kc[c], s.grain, 1, s.shadow,
                                      s.highlight, paper))
                      .ok);
    ASSERT_TRUE(Frame(s.units, s.x1, s.y1, s.x2, s.y2).ok);
    Result r = StartStop(s.flags);
    ASSERT_TRUE(r.ok) << "start " << (int)s.flags << " sense " << r.status.wSenseKey << "/"
                      << r.status.wAdditionalSenseCode;
  }
  // Everything the scan in progress sends, in READs of at most `lines` lines.
  std::vector<uint8_t> ReadAll(uint32_t lineBytes, uint32_t lines) {
    std::vector<uint8_t> data;
    for (;;) {
      const uint32_t left = Query("remaining.lines");
      if (left == 0) break;
      const uint32_t n = std::min(left, lines);
      std::vector<uint8_t> chunk((size_t)n * lineBytes, 0xCD);
      Result r = ReadLines(n, chunk.data(), (uint32_t)chunk.size());
      EXPECT_TRUE(r.ok) << "READ of " << n << " lines at byte " << data.size();
      EXPECT_EQ(0u, r.status.dwResidual);
      if (!r.ok) break;
      data.insert(data.end(), chunk.begin(), chunk.end());
    }
    return data;
  }

};

// The first differing byte, for a readable failure.
std::string Compare(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  if (got.size() != want.size()) return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "byte " + std::to_string(i) + " is " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
  return "";
}

// ---------------------------------------------------------------------------
// Identification and settings

TEST_F(MtkTest, BothModelsAnswerTheirIdentificationInBothInquiryLengths) {
  const struct {
    const char* settings;
    const char* product;
    uint8_t byte65, byte71;
  } cases[] = {
      {"Model=ScanMakerIII", "ScanMakerIII    ", 0x02, 0x01},
      {"", "ScanMakerIII    ", 0x02, 0x01},
      {"Model=ScanMakerII", "ScanMaker II    ", 0x00, 0x00},
      {"Model=scanmaker ii", "ScanMaker II    ", 0x00, 0x00},
  };
  for (const auto& c : cases) {
    Add(c.settings);
    std::vector<uint8_t> d;
    Result r = Inquiry(d, 96);
    ASSERT_TRUE(r.ok) << c.settings;
    EXPECT_EQ(0u, r.status.dwResidual) << c.settings;
    EXPECT_EQ(6, d[0]) << c.settings;
    EXPECT_EQ(91, d[4]) << c.settings;
    EXPECT_EQ("MICROTEK", std::string(d.begin() + 8, d.begin() + 16)) << c.settings;
    EXPECT_EQ(c.product, std::string(d.begin() + 16, d.begin() + 32)) << c.settings;
    EXPECT_EQ(0, d[60]) << c.settings;  // 10200 by 16800
    EXPECT_EQ(c.byte65, d[65]) << c.settings;
    EXPECT_EQ(0, d[67]) << c.settings;
    EXPECT_EQ(0, d[69]) << c.settings;
    EXPECT_EQ(c.byte71, d[71]) << c.settings;
    // The bus search's standard length gets the standard part only.
    std::vector<uint8_t> s;
    ASSERT_TRUE(Inquiry(s, 36).ok);
    EXPECT_TRUE(std::equal(s.begin(), s.end(), d.begin())) << c.settings;
  }
}

TEST_F(MtkTest, InquiryBytesAndTheDocumentSizeFollowTheSettings) {
  Add("Inquiry60=0x81;Inquiry65=0;Inquiry67=7;Inquiry69=9;Inquiry71=5;Inquiry95=0xA5;Product=OtherScanner;Vendor=ACME");
  std::vector<uint8_t> d;
  ASSERT_TRUE(Inquiry(d, 96).ok);
  EXPECT_EQ(0x81, d[60]);
  EXPECT_EQ(0, d[65]);
  EXPECT_EQ(7, d[67]);
  EXPECT_EQ(9, d[69]);
  EXPECT_EQ(5, d[71]);
  EXPECT_EQ(0xA5, d[95]);
  EXPECT_EQ("ACME    ", std::string(d.begin() + 8, d.begin() + 16));
  EXPECT_EQ("OtherScanner    ", std::string(d.begin() + 16, d.begin() + 32));
  // Code 0x81 gives a 6000 by 6000 bed: 3000 by 3000 base units.
  EXPECT_TRUE(Frame(0x08, 0, 0, 3000, 3000).ok);
  ExpectRefused(Frame(0x08, 0, 0, 3001, 100), kIllegalRequest, 0x26, {0x83, 0x04, 0, 0}, "past the bed");

  // A bed of a known size names its code.
  Add("BedWidth=9960;BedLength=16800");
  ASSERT_TRUE(Inquiry(d, 96).ok);
  EXPECT_EQ(5, d[60]);
  // Both given: each stays as given (a test's way to make them disagree).
  Add("Inquiry60=6;BedWidth=1650;BedLength=1650");
  ASSERT_TRUE(Inquiry(d, 96).ok);
  EXPECT_EQ(6, d[60]);
  EXPECT_TRUE(Frame(0x08, 0, 0, 825, 825).ok);
  EXPECT_FALSE(Frame(0x08, 0, 0, 826, 825).ok);
}

TEST_F(MtkTest, SettingsThatAreNotValidAreRefusedWithAReason) {
  const char* cases[] = {"Model=ScanMaker IV", "Inquiry60=256", "Inquiry71=x", "ColorSkew=1001",
                         "BedWidth=5000",      "Diagnostic=300", "BusyPolls=-1"};
  for (const char* c : cases) {
    EXPECT_EQ(0, L().SimAddTarget(0, kTarget, 0, "Microtek", c)) << c;
    EXPECT_FALSE(L().LastError().empty()) << c;
  }
  EXPECT_EQ(1, L().SimAddTarget(0, kTarget, 0, "microtek", "Inquiry71=0x05"));
}

TEST_F(MtkTest, CommandsOutsideTheScanMakerSetAreUnknown) {
  AddModel(false);
  const std::vector<std::vector<uint8_t>> cdbs = {{0x24, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                  {0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x17, 0, 0, 0, 0, 0},
                                                  {0x55, 0, 0x27, 0, 0, 0, 0, 0, 0, 0}, {0xC5, 0, 0, 0, 0, 0}};
  for (const auto& cdb : cdbs)
    ExpectRefused(Run(cdb, nullptr, 0, 3), kIllegalRequest, 0x20, {0x81, 0x01, 0, 0}, std::to_string(cdb[0]));
  // The sense lives until the next command; with none pending REQUEST SENSE answers zeros.
  EXPECT_TRUE(Tur().ok);
  EXPECT_EQ((VendorBytes{0, 0, 0, 0}), RequestSense());
}

TEST_F(MtkTest, TheStatusRecordPointsAtTheFourVendorSenseBytes) {
  AddModel(false);
  Result good = Tur();
  ASSERT_TRUE(good.ok);
  EXPECT_EQ(nullptr, good.status.lpSenseData);
  Result r = Run({0xC5, 0, 0, 0, 0, 0}, nullptr, 0, 3);
  ASSERT_NE(nullptr, r.status.lpSenseData);
  uint32_t n = 0;
  ASSERT_EQ(1, L().SimQueryConnection(m_conn, "senselength", &n));
  EXPECT_EQ(4u, n);
  EXPECT_EQ((std::vector<uint8_t>{0x81, 0x01, 0, 0}), r.sense);
  // Still there after the command ended; REQUEST SENSE, the next execution,
  // answers the same bytes and leaves the record without sense.
  ScsiStatus again{};
  ASSERT_EQ(1, L().GetStatus(&again, m_conn));
  EXPECT_EQ(r.status.lpSenseData, again.lpSenseData);
  EXPECT_EQ(r.sense, std::vector<uint8_t>(again.lpSenseData, again.lpSenseData + 4));
  VendorBytes b;
  b.fill(0xEE);
  Result sense = Run({0x03, 0, 0, 0, 4, 0}, b.data(), 4, 0);
  ASSERT_TRUE(sense.ok);
  EXPECT_EQ(r.sense, std::vector<uint8_t>(b.begin(), b.end()));
  EXPECT_EQ(nullptr, sense.status.lpSenseData);
}

// ---------------------------------------------------------------------------
// Mode select and the vendor set-up commands

TEST_F(MtkTest, ModeSelectTakesTheModulesListsInBothForms) {
  // Velocity 7, shadow 0, highlight 0, grain 0, brightness and contrast 128,
  // 300 dpi on a ScanMaker III, a 14-inch bed at 600 dpi.
  const std::vector<uint8_t> list = ModeList(0x8B, 0x32, 0x07, 0x07, 0x00, 0x01, 0x00, 0xFF, 8400, true);
  AddModel(false);
  ASSERT_TRUE(ModeSelect(list).ok);
  EXPECT_EQ(11u, Query("mode.length"));
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], Query(("mode." + std::to_string(i)).c_str())) << i;
  EXPECT_EQ(0xD0u, Query("mode.8"));
  EXPECT_EQ(0x20u, Query("mode.9"));
  EXPECT_TRUE(ModeSelect(std::vector<uint8_t>(list.begin(), list.begin() + 10)).ok);
  EXPECT_EQ(10u, Query("mode.length"));

  // The ScanMaker II takes the short form only, and a 4200-line paper length.
  AddModel(true);
  ExpectRefused(ModeSelect(list), kIllegalRequest, 0x24, {0x81, 0x04, 0, 0}, "11 bytes on a II");
  EXPECT_EQ(0u, Query("mode.length"));
  ExpectRefused(ModeSelect(ModeList(0x8B, 50, 7, 7, 0, 1, 0, 255, 4201)), kIllegalRequest, 0x26, {0x83, 0x20, 0, 0},
                "paper");
  EXPECT_TRUE(ModeSelect(ModeList(0x8B, 50, 7, 7, 0, 1, 0, 255, 4200)).ok);
  // Inquiry byte 65 bit 1 opens the long form on any model.
  AddModel(true, "Inquiry65=2");
  EXPECT_TRUE(ModeSelect(ModeList(0x8B, 50, 7, 7, 0, 1, 0, 255, 4200, true)).ok);
}

TEST_F(MtkTest, ModeSelectRefusesWrongValuesWithTheirSenseBits) {
  AddModel(false);
  const std::vector<uint8_t> good = ModeList(0x8B, 50, 7, 7, 0, 1, 0, 255, 8400);
  ASSERT_TRUE(ModeSelect(good).ok);
  const struct {
    std::vector<std::pair<int, int>> changes;  // byte, value
    uint8_t asc;
    VendorBytes vendor;
  } cases[] = {
      {{{0, 0x8C}}, 0x26, {0x81, 0x04, 0, 0}},
      {{{0, 0x0B}}, 0x26, {0x81, 0x04, 0, 0}},
      {{{1, 0}}, 0x26, {0x83, 0x02, 0, 0}},
      {{{1, 101}}, 0x26, {0x83, 0x02, 0, 0}},
      {{{2, 0}}, 0x26, {0x83, 0x80, 0, 0}},
      {{{2, 15}}, 0x26, {0x83, 0x80, 0, 0}},
      {{{3, 15}}, 0x26, {0x83, 0x10, 0, 0}},
      {{{4, 12}}, 0x26, {0x83, 0x01, 0, 0}},
      {{{5, 0}}, 0x26, {0x83, 0x00, 0, 0}},
      {{{5, 8}}, 0x26, {0x83, 0x00, 0, 0}},
      {{{6, 200}, {7, 200}}, 0x26, {0x83, 0x40, 0, 0}},
      {{{8, 0}, {9, 0}}, 0x26, {0x83, 0x20, 0, 0}},
      {{{8, 0xD1}}, 0x26, {0x83, 0x20, 0, 0}},
      // Several wrong settings at once: every bit.
      {{{1, 0}, {3, 0}, {4, 20}, {6, 255}}, 0x26, {0x83, 0x53, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> list = good;
    std::string what;
    for (const auto& ch : c.changes) {
      list[ch.first] = (uint8_t)ch.second;
      what += std::to_string(ch.first) + "=" + std::to_string(ch.second) + " ";
    }
    ExpectRefused(ModeSelect(list), kIllegalRequest, c.asc, c.vendor, what);
    EXPECT_EQ(50u, Query("mode.1")) << what << "(a refused list changes nothing)";
  }
  ExpectRefused(ModeSelect(std::vector<uint8_t>(good.begin(), good.begin() + 9)), kIllegalRequest, 0x24,
                {0x81, 0x04, 0, 0}, "9 bytes");
}

TEST_F(MtkTest, ModeSelectsSetTheColourBalanceOneChannelAtATime) {
  AddModel(false);
  ASSERT_TRUE(ModeSelect(ModeList(0x8B, 50, 3, 4, 0, 1, 0, 255, 8400)).ok);
  for (const char* ch : {"grey", "red", "green", "blue"}) {
    EXPECT_EQ(3u, Query((std::string("brightness.") + ch).c_str())) << ch;
    EXPECT_EQ(4u, Query((std::string("contrast.") + ch).c_str())) << ch;
  }
  ASSERT_TRUE(ModeSelect(ModeList(0xAB, 50, 9, 1, 0, 1, 0, 255, 8400)).ok);
  ASSERT_TRUE(ModeSelect(ModeList(0xCB, 50, 10, 2, 0, 1, 0, 255, 8400)).ok);
  ASSERT_TRUE(ModeSelect(ModeList(0xEB, 50, 11, 14, 0, 1, 0, 255, 8400)).ok);
  EXPECT_EQ(3u, Query("brightness.grey"));
  EXPECT_EQ(9u, Query("brightness.red"));
  EXPECT_EQ(10u, Query("brightness.green"));
  EXPECT_EQ(11u, Query("brightness.blue"));
  EXPECT_EQ(4u, Query("contrast.grey"));
  EXPECT_EQ(1u, Query("contrast.red"));
  EXPECT_EQ(14u, Query("contrast.blue"));
}

TEST_F(MtkTest, VendorSetUpCommandsNeedInquiryByte71) {
  AddModel(false);
  std::vector<uint8_t> data(10, 0);
  data[3] = 0x5A;
  EXPECT_TRUE(Setup(data).ok);
  EXPECT_EQ(0x5Au, Query("setup.3"));
  EXPECT_TRUE(Accessory().ok);
  EXPECT_EQ(0xFAu, Query("accessory"));
  ExpectRefused(Setup(data, 9), kIllegalRequest, 0x24, {0x81, 0x04, 0, 0}, "length 9");

  AddModel(true);  // byte 71 = 0
  ExpectRefused(Setup(data), kIllegalRequest, 0x20, {0x81, 0x01, 0, 0}, "16 on a II");
  ExpectRefused(Accessory(), kIllegalRequest, 0x20, {0x81, 0x01, 0, 0}, "10 on a II");
  AddModel(true, "Inquiry71=5");
  EXPECT_TRUE(Setup(std::vector<uint8_t>(10, 0)).ok);
  EXPECT_TRUE(Accessory().ok);
}

// ---------------------------------------------------------------------------
// Scanning frame, start and stop

TEST_F(MtkTest, FrameTakesEdgesInBaseUnitsOrEighthsOfAnInch) {
  AddModel(false);
  // Left 100, top 50, width 500, length 700 pixels at 300 dpi, base 600.
  ASSERT_TRUE(Frame(0x08, 200, 100, 1200, 1500).ok);
  EXPECT_EQ(8u, Query("frame.flags"));
  EXPECT_EQ(200u, Query("frame.x1"));
  EXPECT_EQ(100u, Query("frame.y1"));
  EXPECT_EQ(1200u, Query("frame.x2"));
  EXPECT_EQ(1500u, Query("frame.y2"));
  ASSERT_TRUE(Frame(0x09, 0, 0, 5100, 8400).ok);  // the whole bed; bit 0 kept
  EXPECT_EQ(9u, Query("frame.flags"));
  ASSERT_TRUE(Frame(0x00, 8, 8, 68, 112).ok);  // eighths: 8.5 by 14 inches
  const struct {
    uint8_t flags;
    uint32_t x1, y1, x2, y2;
    uint8_t asc;
    VendorBytes vendor;
    uint8_t length;
  } cases[] = {
      {0x08, 100, 0, 100, 10, 0x26, {0x83, 0x04, 0, 0}, 9},
      {0x08, 0, 10, 100, 9, 0x26, {0x83, 0x04, 0, 0}, 9},
      {0x08, 0, 0, 5101, 10, 0x26, {0x83, 0x04, 0, 0}, 9},
      {0x08, 0, 0, 10, 8401, 0x26, {0x83, 0x04, 0, 0}, 9},
      {0x00, 0, 0, 69, 10, 0x26, {0x83, 0x04, 0, 0}, 9},
      {0x18, 0, 0, 10, 10, 0x26, {0x81, 0x04, 0, 0}, 9},
      {0x08, 0, 0, 10, 10, 0x24, {0x81, 0x04, 0, 0}, 8},
  };
  for (const auto& c : cases)
    ExpectRefused(
        Frame(c.flags, c.x1, c.y1, c.x2, c.y2, c.length), kIllegalRequest, c.asc, c.vendor,
        std::to_string(c.x1) + "," + std::to_string(c.y1) + "," + std::to_string(c.x2) + "," + std::to_string(c.y2));
  EXPECT_EQ(0u, Query("frame.flags"));  // the last accepted frame stays

  // The ScanMaker II counts in 1/300 inch: 8.5 inches are 2550 units.
  AddModel(true);
  EXPECT_TRUE(Frame(0x08, 0, 0, 2550, 4200).ok);
  EXPECT_FALSE(Frame(0x08, 0, 0, 2551, 4200).ok);
}

TEST_F(MtkTest, StartAnswersEveryFlagCombinationAsDocumented) {
  for (bool two : {false, true}) {
    AddModel(two);
    Spec s;
    s.two = two;
    const uint32_t paper = 16800 * s.Optical() / 1200;
    ASSERT_TRUE(ModeSelect(ModeList(0x8B, 50, 7, 7, 0, 1, 0, 255, paper)).ok);
    ASSERT_TRUE(Frame(0x08, 0, 0, 600, 60).ok);
    s.Area(0, 0, 600, 60);
    uint32_t starts = 0, stops = 0;
    for (int f = 0; f < 256; ++f) {
      s.flags = (uint8_t)f;
      const std::string what = std::string(two ? "II " : "III ") + std::to_string(f);
      Result r = StartStop((uint8_t)f);
      if (!(f & 0x01)) {
        EXPECT_TRUE(r.ok) << what;
        EXPECT_EQ(0u, Query("scan.active")) << what;
        ++stops;
        continue;
      }
      const bool onePass = (f & 0x20) != 0;
      const int code = (f >> 3) & 3;
      if ((f & 0x02) || (onePass && (code != 0 || !(f & 0x40)))) {
        ExpectRefused(r, kIllegalRequest, 0x24, {0x81, 0x04, 0, 0}, what);
      } else if (onePass && two) {
        ExpectRefused(r, kIllegalRequest, 0x24, {0x83, 0x00, 0x08, 0}, what);
      } else {
        ASSERT_TRUE(r.ok) << what;
        ++starts;
        const Geometry g = Measure(s);
        EXPECT_EQ(1u, Query("scan.active")) << what;
        EXPECT_EQ((uint32_t)g.kind, Query("scan.kind")) << what;
        EXPECT_EQ(g.colour, Query("scan.colour")) << what;
        EXPECT_EQ(g.resolution, Query("scan.resolution")) << what;
        EXPECT_EQ(g.width, Query("scan.width")) << what;
        EXPECT_EQ(g.lines, Query("scan.lines")) << what;
        EXPECT_EQ((uint32_t)f, Query("start.flags")) << what;
        continue;
      }
      EXPECT_EQ(0u, Query("scan.active")) << what << " (a refused start leaves no scan)";
    }
    EXPECT_EQ(starts, Query("scans"));
    EXPECT_EQ(stops, Query("stops"));
  }
}

TEST_F(MtkTest, StartNeedsAFrameThatGivesWholeBytesAndLines) {
  AddModel(false);
  ExpectRefused(StartStop(0x41), kIllegalRequest, 0x2C, {0x83, 0x04, 0, 0}, "no frame");
  ASSERT_TRUE(ModeSelect(ModeList(0x8B, 10, 7, 7, 0, 1, 0, 255, 8400)).ok);  // 60 dpi
  ASSERT_TRUE(Frame(0x08, 0, 0, 70, 5).ok);  // 7 pixels, no whole line
  ExpectRefused(StartStop(0x05), kIllegalRequest, 0x26, {0x83, 0x04, 0, 0}, "7 pixels of black-and-white");
  ExpectRefused(StartStop(0x41), kIllegalRequest, 0x26, {0x83, 0x04, 0, 0}, "no line");
  ASSERT_TRUE(Frame(0x08, 0, 0, 80, 10).ok);
  EXPECT_TRUE(StartStop(0x05).ok);
  EXPECT_EQ(1u, Query("scan.width"));
  EXPECT_EQ(1u, Query("scan.lines"));
  // The paper length cuts the frame.
  ASSERT_TRUE(ModeSelect(ModeList(0x8B, 100, 7, 7, 0, 1, 0, 255, 100)).ok);
  ASSERT_TRUE(Frame(0x08, 0, 50, 100, 400).ok);
  ASSERT_TRUE(StartStop(0x41).ok);
  EXPECT_EQ(50u, Query("scan.lines"));
}

TEST_F(MtkTest, AScanMakerIIRefusesOnePassColour) {
  AddModel(true);
  ASSERT_TRUE(ModeSelect(ModeList(0x8B, 100, 7, 7, 0, 1, 0, 255, 4200)).ok);
  ASSERT_TRUE(Frame(0x08, 0, 0, 300, 300).ok);
  Result r = StartStop(0x61);  // one-pass colour as a ScanMaker III is started
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ZQ_HOST_OK, r.status.wHostStatus);
  EXPECT_EQ(ZQ_ERR_CHECK, L().Status(m_conn));
  EXPECT_EQ(kIllegalRequest, r.status.wSenseKey);
  EXPECT_EQ(0x24, r.status.wAdditionalSenseCode);
  EXPECT_EQ((VendorBytes{0x83, 0x00, 0x08, 0x00}), RequestSense());  // illegal bits per pixel
  EXPECT_EQ(0u, Query("scan.active"));
  // Its colour comes one plane per start.
  EXPECT_TRUE(StartStop(0x5D).ok);
  EXPECT_EQ(3u, Query("scan.kind"));
  EXPECT_EQ(3u, Query("scan.colour"));
}

TEST_F(MtkTest, StopEndsTheScanAndAnswersGoodWithoutOne) {
  AddModel(false);
  EXPECT_TRUE(StartStop(0x00).ok);
  Spec s;
  Begin(s);
  EXPECT_EQ(1u, Query("scan.active"));
  EXPECT_TRUE(StartStop(0x00).ok);
  EXPECT_EQ(0u, Query("scan.active"));
  StatusReply st = Status();
  EXPECT_TRUE(st.ok);
  EXPECT_EQ(0, st.busy);
  EXPECT_EQ(0u, st.width);
  EXPECT_EQ(0u, st.lines);
  uint8_t line[600];
  ExpectRefused(ReadLines(1, line, sizeof line), kIllegalRequest, 0x2C, {0x81, 0x08, 0, 0}, "READ after the stop");
  EXPECT_EQ(2u, Query("stops"));
}

// ---------------------------------------------------------------------------
// Status poll and READ

TEST_F(MtkTest, StatusPollReportsTheLineWidthAndTheLinesLeft) {
  AddModel(false, "BusyPolls=2");
  StatusReply idle = Status();
  EXPECT_TRUE(idle.ok);
  EXPECT_EQ(0, idle.busy);
  EXPECT_EQ(0u, idle.width);
  EXPECT_EQ(0u, idle.lines);
  Spec s;  // grey, 300 dpi, 1 by 0.5 inch
  Begin(s);
  for (int k = 0; k < 2; ++k) {
    StatusReply busy = Status();
    EXPECT_TRUE(busy.ok);
    EXPECT_EQ(1, busy.busy) << k;
    EXPECT_EQ(0u, busy.width) << k;
    EXPECT_EQ(0u, busy.lines) << k;
  }
  StatusReply st = Status();
  EXPECT_EQ(0, st.busy);
  EXPECT_EQ(300u, st.width);
  EXPECT_EQ(150u, st.lines);
  std::vector<uint8_t> data(3 * 300);
  ASSERT_TRUE(ReadLines(3, data.data(), (uint32_t)data.size()).ok);
  EXPECT_EQ(147u, Status().lines);
  // The allocation length is honoured.
  uint8_t three[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  Result r = Run({0x0F, 0, 0, 0, 3, 0}, three, 6, 0);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(3u, r.status.dwResidual);
  EXPECT_EQ(0x2C, three[1]);
  EXPECT_EQ(0x01, three[2]);
  EXPECT_EQ(0xEE, three[3]);

  // Widths by mode: black-and-white in bytes, one-pass colour with its header.
  const struct {
    uint8_t flags;
    uint32_t width;
  } modes[] = {{0x05, 37}, {0x41, 300}, {0x61, 302}, {0x4D, 300}, {0x0D, 37}, {0xC1, 600}};
  for (const auto& m : modes) {
    ASSERT_TRUE(StartStop(m.flags).ok) << (int)m.flags;
    StatusReply reply = Status();
    EXPECT_EQ(1, reply.busy) << (int)m.flags;
    reply = Status();
    reply = Status();
    EXPECT_EQ(m.width, reply.width) << (int)m.flags;
    EXPECT_EQ(m.flags & 0x80 ? 300u : 150u, reply.lines) << (int)m.flags;
  }
}

TEST_F(MtkTest, LineDataOfEveryModeIsTheBedAsDocumented) {
  struct Case {
    const char* name;
    Spec spec;
    uint32_t linesPerRead;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, bool two, uint8_t flags, uint8_t percent, uint16_t x1, uint16_t y1, uint16_t x2,
                 uint16_t y2, uint32_t per, auto&& more) {
    Case c{name, Spec(), per};
    c.spec.two = two;
    c.spec.flags = flags;
    c.spec.percent = percent;
    c.spec.Area(x1, y1, x2, y2);
    more(c.spec);
    cases.push_back(c);
  };
  auto none = [](Spec&) {};
  // Frames that are not the whole bed, across the chart's bands.
  add("III black-and-white 300", false, 0x05, 50, 333, 1210, 1533, 2100, 7, none);
  add("III black-and-white dither 150", false, 0x05, 25, 100, 3000, 2100, 3700, 64, [](Spec& s) { s.grain = 3; });
  add("III grey 300 adjusted", false, 0x41, 50, 0, 0, 2400, 1300, 13, [](Spec& s) {
    s.kb[0] = 9;
    s.kc[0] = 5;
    s.shadow = 20;
    s.highlight = 230;
  });
  add("III grey 1200 expanded", false, 0xC1, 100, 4000, 4150, 4300, 4250, 50, none);
  add("III one-pass colour 300", false, 0x61, 50, 600, 2400, 1800, 3000, 10, none);
  add("III one-pass colour 600 skew 3", false, 0x61, 100, 1000, 3550, 1600, 3700, 9, [](Spec& s) {
    s.skew = 3;
    s.kb[1] = 8;
    s.kb[2] = 6;
    s.kc[3] = 10;
  });
  add("III one-pass colour 1200 skew 2", false, 0xE1, 100, 2000, 5000, 2250, 5060, 1, [](Spec& s) { s.skew = 2; });
  add("III one-pass colour 150 whole width, detail band", false, 0x61, 25, 0, 4200, 5100, 4800, 20, none);
  add("III 1-bit green plane", false, 0x15, 25, 0, 600, 900, 1500, 33, none);
  add("III grey in eighths 90", false, 0x41, 15, 3, 5, 40, 30, 100, [](Spec& s) { s.units = 0; });
  add("II grey 300", true, 0x41, 100, 150, 600, 900, 1200, 40, none);
  add("II black-and-white 600 expanded", true, 0x85, 100, 10, 300, 700, 500, 25, none);
  add("II blue plane 150", true, 0x5D, 50, 0, 1500, 1275, 2100, 30, none);
  add("II green plane 150", true, 0x55, 50, 0, 1500, 1275, 2100, 30, none);
  add("II red plane 150", true, 0x4D, 50, 0, 1500, 1275, 2100, 30, none);

  for (const Case& c : cases) {
    AddModel(c.spec.two, "ColorSkew=" + std::to_string(c.spec.skew));
    Begin(c.spec);
    const Geometry g = Measure(c.spec);
    StatusReply st = Status();
    EXPECT_EQ(0, st.busy) << c.name;
    EXPECT_EQ(g.width, st.width) << c.name;
    EXPECT_EQ(g.lines, st.lines) << c.name;
    const std::vector<uint8_t> got = ReadAll(g.lineBytes, c.linesPerRead);
    const std::vector<uint8_t> want = ExpectedStream(c.spec, Bed());
    EXPECT_EQ("", Compare(got, want)) << c.name;
    EXPECT_EQ(0u, Status().lines) << c.name;
  }
}

TEST_F(MtkTest, OnePassColourLinesCarryTheirLetterAndRedLeadsByTheSkew) {
  const Bed bed;
  for (uint32_t skew : {0u, 1u, 4u}) {
    AddModel(false, "ColorSkew=" + std::to_string(skew));
    Spec s;
    s.flags = 0x61;
    s.skew = skew;
    s.Area(1200, 700, 1800, 740);
    Begin(s);
    const Geometry g = Measure(s);
    ASSERT_EQ(302u, g.width);
    ASSERT_EQ(20u, g.lines);
    const std::vector<uint8_t> data = ReadAll(g.lineBytes, 3);
    ASSERT_EQ((size_t)3 * 302 * 20, data.size());
    // Sorted by letter, the k-th line of each colour is image line k.
    int seen[3] = {0, 0, 0};
    int maxLead = 0;
    for (size_t k = 0; k < data.size() / 302; ++k) {
      const uint8_t* raw = &data[k * 302];
      EXPECT_EQ(0, raw[0]) << k;
      const char* letters = "RGB";
      const char* at = std::strchr(letters, raw[1]);
      ASSERT_TRUE(at && raw[1]) << "raw line " << k << " letter " << (int)raw[1];
      const int c = (int)(at - letters);
      const std::vector<int> want = Values(s, bed, 1 + c, (uint32_t)seen[c]);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), raw + 2, [](int a, uint8_t b) { return a == b; }))
          << "skew " << skew << " colour " << c << " line " << seen[c];
      ++seen[c];
      maxLead = std::max(maxLead, seen[0] - seen[2]);
    }
    EXPECT_EQ(20, seen[0]);
    EXPECT_EQ(20, seen[1]);
    EXPECT_EQ(20, seen[2]);
    EXPECT_EQ((int)(2 * skew + 1), maxLead) << "red ahead of blue by twice the skew";
  }
}

TEST_F(MtkTest, ABitmapBedIsSampledAtItsOwnResolution) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "mtksim_bed_" + std::to_string(GetCurrentProcessId()) + ".bmp";
  const uint32_t w = 37, h = 23;  // 100 dpi, odd sizes for the row padding
  std::vector<Colour> pixels;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) pixels.push_back({(int)(x * 7 % 256), (int)(y * 11 % 256), (int)((x * y) % 256)});
  {
    const uint32_t stride = (w * 3 + 3) / 4 * 4, size = 54 + stride * h;
    std::vector<uint8_t> f(size, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int k = 0; k < n; ++k) f[at + k] = (uint8_t)(v >> (8 * k));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(38, 3937, 4);
    put(42, 3937, 4);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const Colour& c = pixels[(size_t)y * w + x];
        uint8_t* p = &f[54 + (size_t)(h - 1 - y) * stride + 3 * x];
        p[0] = (uint8_t)c.b;
        p[1] = (uint8_t)c.g;
        p[2] = (uint8_t)c.r;
      }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), (std::streamsize)f.size());
  }
  Bed bed;
  bed.bitmap = &pixels;
  bed.bmpWidth = w;
  bed.bmpHeight = h;
  bed.dpi = 100;
  for (uint8_t flags : {0x41, 0x61}) {
    AddModel(false, "Bed=" + path + ";BedDpi=100");
    Spec s;
    s.flags = flags;
    s.percent = 25;  // 150 dpi: the bitmap's edge and white beyond it
    s.Area(40, 20, 260, 200);
    Begin(s);
    const Geometry g = Measure(s);
    EXPECT_EQ("", Compare(ReadAll(g.lineBytes, 11), ExpectedStream(s, bed))) << (int)flags;
  }
  DeleteFileA(path.c_str());
}

TEST_F(MtkTest, ReadRefusesWithoutAScanAndForTooManyLines) {
  AddModel(false);
  std::vector<uint8_t> buffer(3000, 0xAB);
  ExpectRefused(ReadLines(1, buffer.data(), 300), kIllegalRequest, 0x2C, {0x81, 0x08, 0, 0}, "no scan");
  Spec s;
  Begin(s);
  // 150 lines of 300 bytes: asking for 151 sends nothing.
  Result r = ReadLines(151, buffer.data(), 3000);
  EXPECT_EQ(3000u, r.status.dwResidual);
  EXPECT_EQ(0xAB, buffer[0]);
  ExpectRefused(r, kIllegalRequest, 0x24, {0x81, 0x02, 0, 0}, "151 lines");
  EXPECT_EQ(150u, Query("remaining.lines"));
  EXPECT_TRUE(ReadLines(0, nullptr, 0).ok);
  const std::vector<uint8_t> all = ReadAll(300, 150);
  EXPECT_EQ("", Compare(all, ExpectedStream(s, Bed())));
  ExpectRefused(ReadLines(1, buffer.data(), 300), kIllegalRequest, 0x24, {0x81, 0x02, 0, 0}, "after the last line");
  // A buffer shorter than the lines asked is an overrun.
  ASSERT_TRUE(StartStop(0x41).ok);
  r = ReadLines(2, buffer.data(), 500);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ZQ_HOST_DATA_RUN, r.status.wHostStatus);
}

TEST_F(MtkTest, InjectedErrorsCarryTheVendorSense) {
  AddModel(false);
  Spec s;
  Begin(s);
  std::vector<uint8_t> buffer(300 * 10);
  Fault("check 08 2 4 44 00");  // the second READ fails with a hardware error
  ASSERT_TRUE(ReadLines(10, buffer.data(), 3000).ok);
  ExpectRefused(ReadLines(10, buffer.data(), 3000), kHardwareError, 0x44, {0x82, 0x00, 0, 0}, "hardware error");
  EXPECT_EQ(140u, Query("remaining.lines"));  // the failed READ sent nothing
  const struct {
    const char* fault;
    uint8_t key, asc;
    VendorBytes vendor;
  } cases[] = {
      {"check 08 1 3 11 00", kMediumError, 0x11, {0x82, 0, 0, 0}},
      {"check 08 1 5 24 00", kIllegalRequest, 0x24, {0x81, 0x04, 0, 0}},
      {"check 08 1 5 2C 00", kIllegalRequest, 0x2C, {0x81, 0x08, 0, 0}},
      {"check 08 1 6 29 00", kUnitAttention, 0x29, {0x80, 0, 0, 0}},
      {"check 08 1 4 82 80", kHardwareError, 0x82, {0x82, 0x80, 0, 0}},  // a vendor code asks for any class and byte 1
      {"check 08 1 5 83 02", kIllegalRequest, 0x83, {0x83, 0x02, 0, 0}},
      {"check 08 1 5 81 02", kIllegalRequest, 0x81, {0x81, 0x02, 0, 0}},
      {"refuse 08", kIllegalRequest, 0x24, {0x81, 0x04, 0, 0}},
  };
  for (const auto& c : cases) {
    Fault("none");
    Fault(c.fault);
    ExpectRefused(ReadLines(1, buffer.data(), 300), c.key, c.asc, c.vendor, c.fault);
  }
  Fault("none");
  Fault("notready 1");
  ExpectRefused(Tur(), kNotReady, 0x04, {0x80, 0, 0, 0}, "not ready");
  EXPECT_TRUE(Tur().ok);
  // The scan goes on where it was.
  const std::vector<uint8_t> rest = ReadAll(300, 50);
  const std::vector<uint8_t> want = ExpectedStream(s, Bed());
  EXPECT_EQ("", Compare(rest, std::vector<uint8_t>(want.begin() + 3000, want.end())));
}

TEST_F(MtkTest, GenericFaultsKeepWorking) {
  AddModel(false);
  Spec s;
  s.flags = 0x61;
  Begin(s);
  const Geometry g = Measure(s);
  const std::vector<uint8_t> want = ExpectedStream(s, Bed());
  // BUSY twice on the status poll, then the answer.
  Fault("busy 2 0F");
  uint8_t reply[6];
  for (int k = 0; k < 2; ++k) {
    Result r = Run({0x0F, 0, 0, 0, 6, 0}, reply, 6, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ZQ_TARGET_BUSY, r.status.wTargetStatus);
  }
  EXPECT_EQ(g.width, Status().width);
  // A short transfer ends GOOD with a residual; the next READ goes on from there.
  Fault("short 08 1 1000");
  std::vector<uint8_t> got(2 * g.lineBytes);
  Result r = ReadLines(2, got.data(), (uint32_t)got.size());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(got.size() - 1000, r.status.dwResidual);
  got.resize(1000);
  std::vector<uint8_t> more(2 * g.lineBytes);
  ASSERT_TRUE(ReadLines(2, more.data(), (uint32_t)more.size()).ok);
  got.insert(got.end(), more.begin(), more.end());
  EXPECT_EQ("", Compare(got, std::vector<uint8_t>(want.begin(), want.begin() + (long)got.size())));
  // A selection timeout, then the device answers again.
  Fault("timeout 1");
  r = Tur();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ZQ_HOST_SELECTION_TIMEOUT, r.status.wHostStatus);
  EXPECT_TRUE(Tur().ok);
  // A CDB the library refuses.
  Fault("reject 1B");
  const uint8_t cdb[6] = {0x1B, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, L().SetCdb(cdb, 6, m_conn));
  L().Release(m_conn);
  EXPECT_EQ(1u, Query("scan.active"));
  // A cancelled transfer ends the scan.
  EXPECT_EQ(1, L().Abort(m_conn));
  EXPECT_EQ(0u, Query("scan.active"));
  uint8_t line[1];
  ExpectRefused(ReadLines(1, line, 1), kIllegalRequest, 0x2C, {0x81, 0x08, 0, 0}, "READ after the cancel");
}

TEST_F(MtkTest, SelfTestAndDiagnosticResult) {
  AddModel(false);
  uint8_t result = 0xEE;
  ASSERT_TRUE(Run({0x1D, 0, 0, 0, 1, 0}, &result, 1, 0).ok);
  EXPECT_EQ(0, result);
  Spec s;
  Begin(s);
  EXPECT_TRUE(Run({0x1D, 0x04, 0, 0, 0, 0}, nullptr, 0, 3).ok);
  EXPECT_EQ(1u, Query("selftests"));
  EXPECT_EQ(0u, Query("scan.active"));  // the self-test ends the scan
  ExpectRefused(Run({0x1D, 0x01, 0, 0, 0, 0}, nullptr, 0, 3), kIllegalRequest, 0x24, {0x81, 0x04, 0, 0},
                "unit offline bit");
  ExpectRefused(Run({0x1D, 0x04, 0, 0, 4, 0}, nullptr, 0, 3), kIllegalRequest, 0x24, {0x81, 0x04, 0, 0},
                "self-test with a list");
  AddModel(true, "Diagnostic=0x12");
  result = 0;
  Result r = Run({0x1D, 0, 0, 0, 1, 0}, &result, 1, 0);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(0u, r.status.dwResidual);
  EXPECT_EQ(0x12, result);
}

// ---------------------------------------------------------------------------
// The whole sequence as the device module runs it: settings from dots per
// inch and a window in pixels, the frame in base units with the model's
// limits, start flags by colour mode, the status poll, READs of whole lines
// below 64 KB, three passes blue, green, red on a ScanMaker II, stop.

struct Job {
  bool two;
  int colourMode;  // 0 black-and-white, 1 grey, 2 colour
  uint32_t dpi;
  uint32_t left, top, right, bottom;  // pixels at dpi
  uint32_t skew;
  uint8_t brightness = 128, contrast = 128, red = 128, green = 128, blue = 128;
  uint8_t velocity = 7, shadow = 0, highlight = 0, grain = 0;
};

class MtkModuleTest : public MtkTest {
 protected:
  struct Pass {
    Spec spec;  // the same scan in the test's own terms
    StatusReply status;
    std::vector<uint8_t> data;
  };

  // One pass: TEST UNIT READY, mode select(s), vendor set-up, frame, start,
  // status poll, the READs. code: the colour code of a three-pass pass.
  Pass RunPass(const Job& j, uint8_t code) {
    Pass p;
    std::vector<uint8_t> inq;
    EXPECT_TRUE(Inquiry(inq, 96).ok);
    const bool longForm = (inq[65] & 0x02) != 0, setup = inq[71] != 0;
    const uint32_t optical = j.two ? 300 : 600, largest = j.two ? 600 : 1200;
    const bool onePass = j.colourMode == 2 && !j.two;
    EXPECT_TRUE(Tur().ok);
    const uint8_t percent = (uint8_t)(j.dpi <= optical ? j.dpi * 100 / optical : j.dpi * 100 / largest);
    const uint32_t paper = 16800 / 1200 * optical;
    auto step = [](uint8_t v) { return (uint8_t)(v / 19 + 1); };
    if (onePass) {
      const uint8_t channel[3] = {j.red, j.green, j.blue};
      for (int c = 1; c <= 3; ++c) {
        EXPECT_TRUE(ModeSelect(ModeList((uint8_t)(0x8B + c * 32), percent, step(channel[c - 1]), step(j.contrast),
                                        j.grain, (uint8_t)(8 - j.velocity), j.shadow, (uint8_t)(255 - j.highlight),
                                        paper, longForm))
                        .ok);
        EXPECT_TRUE(Tur().ok);
      }
    } else {
      EXPECT_TRUE(ModeSelect(ModeList(0x8B, percent, step(j.brightness), step(j.contrast), j.grain,
                                      (uint8_t)(8 - j.velocity), j.shadow, (uint8_t)(255 - j.highlight), paper,
                                      longForm))
                      .ok);
    }
    if (setup) {
      EXPECT_TRUE(Setup(std::vector<uint8_t>(10, 0)).ok);
      EXPECT_TRUE(Accessory().ok);
    }
    // The frame: the width cut to the bed, edges in base units, the limits.
    const uint32_t limitX = j.two ? 2549 : 4979, limitY = j.two ? 4200 : 8399;
    const uint32_t maxWidth = j.dpi * 10200 / 1200 - j.left;
    uint32_t width = j.right - j.left;
    if (j.colourMode == 0) width = std::min(width, maxWidth / 16 * 16);
    else width = std::min(width, maxWidth / 2 * 2);
    const uint32_t x1 = j.left * optical / j.dpi, y1 = j.top * optical / j.dpi;
    const uint32_t x2 = std::min(x1 + width * optical / j.dpi, limitX);
    const uint32_t y2 = std::min(y1 + (j.bottom - j.top) * optical / j.dpi, limitY);
    EXPECT_TRUE(Frame(0x08, x1, y1, x2, y2).ok);
    uint8_t flags = 0x01;
    if (j.dpi > optical) flags |= 0x80;
    if (j.colourMode == 2 && onePass) flags |= 0x20;
    if (j.colourMode == 2 && !onePass) flags |= (uint8_t)(code << 3) | 0x04;
    if (j.colourMode == 0) flags |= 0x04;
    if (j.colourMode != 0) flags |= 0x40;
    EXPECT_TRUE(StartStop(flags).ok) << (int)flags;
    for (int tries = 0; tries < 100; ++tries) {
      p.status = Status();
      EXPECT_TRUE(p.status.ok);
      if (p.status.busy == 0 && p.status.width != 0) break;
    }
    const uint32_t lineBytes = onePass ? 3 * p.status.width : p.status.width;
    p.data = ReadAll(lineBytes, 65535 / lineBytes);

    Spec& s = p.spec;
    s.two = j.two;
    s.flags = flags;
    s.percent = percent;
    s.Area((uint16_t)x1, (uint16_t)y1, (uint16_t)x2, (uint16_t)y2);
    s.skew = j.skew;
    s.grain = j.grain;
    s.shadow = j.shadow;
    s.highlight = (uint8_t)(255 - j.highlight);
    const uint8_t steps[4] = {step(j.brightness), step(j.red), step(j.green), step(j.blue)};
    for (int k = 0; k < 4; ++k) {
      s.kb[k] = onePass || k == 0 ? steps[k] : steps[0];
      s.kc[k] = step(j.contrast);
    }
    return p;
  }
};

TEST_F(MtkModuleTest, EveryColourModeOfBothModelsAsTheModuleScans) {
  const Bed bed;
  const Job jobs[] = {
      {false, 0, 300, 100, 50, 600, 750, 0},
      {false, 1, 150, 30, 200, 700, 500, 0, 200, 90},
      {false, 1, 54, 0, 0, 459, 756, 0},  // the whole bed at the start resolution
      {false, 2, 300, 100, 50, 600, 750, 2, 128, 128, 60, 128, 250},
      {false, 2, 1200, 2000, 3000, 2600, 3100, 1},
      {true, 0, 600, 64, 128, 900, 400, 0},
      {true, 1, 300, 0, 0, 2550, 300, 0},
      {true, 2, 150, 20, 450, 300, 600, 0},
  };
  int index = 0;
  for (const Job& j : jobs) {
    const int current = index;
    const std::string name = std::string(j.two ? "II" : "III") + " mode " + std::to_string(j.colourMode) + " " +
                             std::to_string(j.dpi) + " dpi (case " + std::to_string(index++) + ")";
    AddModel(j.two, "ColorSkew=" + std::to_string(j.skew));
    const bool threePass = j.colourMode == 2 && j.two;
    std::vector<Pass> passes;
    for (uint8_t code : threePass ? std::vector<uint8_t>{3, 2, 1} : std::vector<uint8_t>{0})
      passes.push_back(RunPass(j, code));
    EXPECT_TRUE(StartStop(0x00).ok) << name;
    EXPECT_EQ(threePass ? 3u : 1u, Query("scans")) << name;
    // Mode selects: one per colour in one-pass colour, else one per pass;
    // the vendor set-up only where INQUIRY byte 71 asks for it.
    const uint32_t count = (uint32_t)passes.size();
    EXPECT_EQ(j.colourMode == 2 && !j.two ? 3u : count, Query("count.15")) << name;
    EXPECT_EQ(j.two ? 0u : count, Query("count.16")) << name;
    EXPECT_EQ(j.two ? 0u : count, Query("count.10")) << name;
    for (const Pass& p : passes) {
      const Geometry g = Measure(p.spec);
      EXPECT_EQ(g.width, p.status.width) << name;
      EXPECT_EQ(g.lines, p.status.lines) << name;
      EXPECT_EQ("", Compare(p.data, ExpectedStream(p.spec, bed))) << name << " colour " << g.colour;
    }
    if (current == 3) {
      // 500 pixels at 300 dpi: a 502-byte colour line with its header.
      EXPECT_EQ(502u, passes[0].status.width);
      EXPECT_EQ(1000u, Query("frame.x2") - Query("frame.x1"));
    }
    if (current == 2) {
      // The whole bed at 54 dpi: the module's frame limits cut the width.
      EXPECT_EQ(4979u, Query("frame.x2"));
      EXPECT_EQ(448u, passes[0].status.width);
      EXPECT_EQ(755u, passes[0].status.lines);
    }
    if (threePass) {
      // Blue, green, red: each the plane of that colour.
      for (int k = 0; k < 3; ++k) {
        const Spec& s = passes[k].spec;
        const std::vector<int> first = Values(s, bed, 3 - k, 0);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), passes[k].data.begin(), [](int a, uint8_t b) { return a == b; }))
            << name << " plane " << k;
      }
    }
  }
}

}  // namespace
