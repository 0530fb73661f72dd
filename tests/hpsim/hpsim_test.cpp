// The simulated HP ScanJet as the ScanJet device module drives it:
// ZQJASP16.DLL loaded and bound by name, the scanner set up through the
// library's control exports, escape sequences in SEND and replies and image
// data in RECEIVE. Expected replies and pixels are computed here from the
// scanner's documentation and the documented chart, never taken from the
// library.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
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

const uint16_t kTarget = 1;
const std::string kEsc = "\x1b";

struct Result : zbtest::BusCommand {
  std::vector<uint8_t> data;
};

class HpSimTest : public zbtest::BusConnectionTest {
 protected:
  void Add(const std::string& settings) {
    ASSERT_EQ(1, L().SimSetAdapters(2));
    AddSelected(1, kTarget, "ScanJet", settings);
  }
  DWORD Query(const char* key) { return L().Value(1, kTarget, 0, key); }

  Result Run(const std::vector<uint8_t>& cdb, void* buffer, uint32_t length, uint16_t mode) {
    Result r;
    static_cast<zbtest::BusCommand&>(r) = Execute(cdb, buffer, length, mode);
    return r;
  }
  static std::vector<uint8_t> Cdb(uint8_t op, uint32_t n) {
    return {op, 0, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0};
  }
  bool Send(const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    return Run(Cdb(0x0A, (uint32_t)data.size()), data.data(), (uint32_t)data.size(), 1).ok;
  }
  Result Receive(uint32_t n) {
    std::vector<uint8_t> data(n, 0xEE);
    Result r = Run(Cdb(0x08, n), data.data(), n, 0);
    data.resize(n - std::min<uint32_t>(n, r.status.dwResidual));
    r.data = data;
    return r;
  }
  // An inquiry and its whole reply text.
  std::string Ask(const std::string& request) {
    EXPECT_TRUE(Send(kEsc + "*s" + request));
    Result r = Receive(39);
    EXPECT_TRUE(r.ok);
    return std::string(r.data.begin(), r.data.end());
  }
};

// ---------------------------------------------------------------------------
// Identification and the model inquiries

TEST_F(HpSimTest, AnswersInquiryAsAnHpProcessorDeviceOfItsModel) {
  struct Case {
    const char* model;
    const char* product;
    const char* xmax;
    const char* ymax;
    const char* xext;
    const char* yext;
  };
  const Case cases[] = {{"IIc", "C1750A", "1600", "1600", "2550", "3300"},
                        {"IIcx", "C2500A", "1600", "1600", "2550", "4200"},
                        {"ScanJet IIIc", "C2520A", "1200", "1600", "2550", "4200"},
                        {"4p", "C1130A", "1200", "1200", "2550", "3508"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    L().SimReset();
    Add(std::string("Model=") + c.model);
    std::vector<uint8_t> inq(36, 0);
    ASSERT_TRUE(Run({0x12, 0, 0, 0, 36, 0}, inq.data(), 36, 0).ok);
    EXPECT_EQ(3, inq[0]);
    EXPECT_EQ("HP      " + (std::string(c.product) + "          "), std::string(inq.begin() + 8, inq.begin() + 32));
    EXPECT_EQ(kEsc + "*s10323g" + c.xmax + "V", Ask("10323H"));
    EXPECT_EQ(kEsc + "*s10324g" + c.ymax + "V", Ask("10324H"));
    EXPECT_EQ(kEsc + "*s10323k12V", Ask("10323L"));
    EXPECT_EQ(kEsc + "*s10324k12V", Ask("10324L"));
    EXPECT_EQ(kEsc + "*s10481g" + c.xext + "V", Ask("10481H"));
    EXPECT_EQ(kEsc + "*s10482g" + c.yext + "V", Ask("10482H"));
    EXPECT_EQ(kEsc + "*s3d" + c.product + "V", Ask("3E"));
  }
}

TEST_F(HpSimTest, DataWidthLimitsFollowTheDataType) {
  Add("Model=IIcx");
  const struct {
    int type;
    const char* low;
    const char* high;
  } cases[] = {{0, "1", "1"}, {3, "1", "1"}, {4, "8", "8"}, {5, "24", "24"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Send(kEsc + "*a" + std::to_string(c.type) + "T"));
    EXPECT_EQ(kEsc + "*s10312k" + c.low + "V", Ask("10312L"));
    EXPECT_EQ(kEsc + "*s10312g" + c.high + "V", Ask("10312H"));
  }
  // Without grey and colour the scanner refuses those types.
  L().SimReset();
  Add("Model=IIcx;Grey=Off;Colour=Off");
  ASSERT_TRUE(Send(kEsc + "*a5T"));
  EXPECT_EQ(1u, Query("error"));
  EXPECT_EQ(kEsc + "*s10312g1V", Ask("10312H"));
}

TEST_F(HpSimTest, RepliesOfUnknownAndFaultyInquiries) {
  Add("Model=IIcx;Unanswered=10323;NoEscape=10324");
  EXPECT_EQ(kEsc + "*s10323N", Ask("10323H"));
  EXPECT_EQ("*s10324g1600V", Ask("10324H"));
  EXPECT_EQ(kEsc + "*s4711N", Ask("4711E"));
  EXPECT_EQ(kEsc + "*s1024N", Ask("1024H"));
  // A reply is received once; then nothing is waiting.
  Result r = Receive(39);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(2, r.status.wTargetStatus);
  EXPECT_EQ(kIllegalRequest, r.status.wSenseKey);
  EXPECT_EQ(0x2C, r.status.wAdditionalSenseCode);
}

// ---------------------------------------------------------------------------
// Settings, window and the measured window

TEST_F(HpSimTest, SettingsAreTakenClampedChainedAndResetToPowerOn) {
  Add("Model=4p");
  ASSERT_TRUE(Send(kEsc + "*a150R" + kEsc + "*a9999S" + kEsc + "*a-300L" + kEsc + "*a77K" + kEsc + "*a1I"));
  EXPECT_EQ(150u, Query("a.R"));
  EXPECT_EQ(1200u, Query("a.S"));
  EXPECT_EQ(1u, Query("a.L"));  // -127 + 128
  EXPECT_EQ(205u, Query("a.K"));
  EXPECT_EQ(1u, Query("a.I"));
  ASSERT_TRUE(Send(kEsc + "*a200r100S"));
  EXPECT_EQ(200u, Query("a.R"));
  EXPECT_EQ(100u, Query("a.S"));
  EXPECT_EQ(0u, Query("error"));
  ASSERT_TRUE(Send("x" + kEsc + "*q1Z"));
  EXPECT_EQ(1u, Query("error"));
  ASSERT_TRUE(Send(kEsc + "*oE"));
  EXPECT_EQ(0u, Query("error"));
  ASSERT_TRUE(Send(kEsc + "E"));
  EXPECT_EQ(300u, Query("a.R"));
  EXPECT_EQ(128u, Query("a.L"));
  EXPECT_EQ(0u, Query("a.I"));
  EXPECT_EQ(2550u, Query("f.P"));
  EXPECT_EQ(3508u, Query("f.Q"));
}

TEST_F(HpSimTest, MeasuresTheWindowWithLineArtRoundedUpToWholeBytes) {
  Add("Model=IIcx");
  const struct {
    int type, res, x, w, h;
    const char* pixels;
    const char* bytes;
    const char* lines;
  } cases[] = {
      {0, 300, 30, 301, 600, "301", "38", "600"},
      {0, 300, 30, 296, 600, "296", "37", "600"},
      {4, 150, 60, 600, 300, "300", "300", "150"},
      {5, 200, 0, 451, 451, "300", "900", "300"},
      {5, 300, 2500, 500, 100, "50", "150", "100"},  // clamped to the bed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixels);
    ASSERT_TRUE(Send(kEsc + "*a" + std::to_string(c.type) + "T"));
    ASSERT_TRUE(Send(kEsc + "*a" + std::to_string(c.res) + "R" + kEsc + "*a" + std::to_string(c.res) + "S"));
    ASSERT_TRUE(Send(kEsc + "*f" + std::to_string(c.x) + "X" + kEsc + "*f0Y"));
    ASSERT_TRUE(Send(kEsc + "*f" + std::to_string(c.w) + "P" + kEsc + "*f" + std::to_string(c.h) + "Q"));
    EXPECT_EQ(kEsc + "*s1024d" + c.pixels + "V", Ask("1024E"));
    EXPECT_EQ(kEsc + "*s1025d" + c.bytes + "V", Ask("1025E"));
    EXPECT_EQ(kEsc + "*s1026d" + c.lines + "V", Ask("1026E"));
  }
}

// ---------------------------------------------------------------------------
// The image

struct Image {
  int type, res, x, y, w, h, inverse, brightness, contrast, mirror;
};

std::vector<uint8_t> Expected(const Image& s) {
  const uint32_t P = s.w * s.res * 100 / 30000, N = s.h * s.res * 100 / 30000;
  auto tone = [&](int v) { return std::clamp(128 + (v - 128) * (128 + s.contrast) / 128 + s.brightness, 0, 255); };
  const uint32_t bpl = s.type == 5 ? 3 * P : s.type == 4 ? P : (P + 7) / 8;
  std::vector<uint8_t> out(size_t(bpl) * N, 0);
  for (uint32_t j = 0; j < N; ++j)
    for (uint32_t i = 0; i < P; ++i) {
      const uint32_t src = s.mirror ? P - 1 - i : i;
      const Colour c = Chart(s.x * 4 + src * 120000 / (s.res * 100), s.y * 4 + j * 120000 / (s.res * 100));
      const int grey = tone((77 * c.r + 150 * c.g + 29 * c.b) / 256);
      uint8_t* line = &out[size_t(j) * bpl];
      if (s.type == 5) {
        const int ch[3] = {tone(c.r), tone(c.g), tone(c.b)};
        for (int k = 0; k < 3; ++k) line[3 * i + k] = uint8_t(s.inverse ? ch[k] : 255 - ch[k]);
      } else if (s.type == 4) {
        line[i] = uint8_t(s.inverse ? grey : 255 - grey);
      } else {
        static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        const bool black = s.type == 0 ? grey < 128 : grey < M[j % 4][i % 4] * 16 + 8;
        if (black != (s.inverse != 0)) line[i / 8] |= uint8_t(0x80 >> (i % 8));
      }
    }
  return out;
}

TEST_F(HpSimTest, ImageDataAfterTheStartIsTheBedInTheDataTypeAsked) {
  Add("Model=IIcx");
  const Image cases[] = {
      {0, 150, 150, 480, 301, 450, 1, 1, 1, 0},   {3, 150, 150, 480, 300, 450, 1, 0, 0, 0},
      {4, 150, 150, 480, 300, 450, 1, 1, 1, 0},   {4, 100, 30, 600, 300, 300, 0, 40, -60, 1},
      {5, 150, 150, 480, 300, 450, 1, 1, 1, 0},   {5, 300, 144, 480, 96, 90, 0, -20, 100, 0},
  };
  for (const Image& s : cases) {
    SCOPED_TRACE(std::to_string(s.type) + " at " + std::to_string(s.res));
    const std::string n = std::to_string(s.res);
    ASSERT_TRUE(Send(kEsc + "E"));
    ASSERT_TRUE(Send(kEsc + "*a" + std::to_string(s.type) + "T" + kEsc + "*a" + n + "R" + kEsc + "*a" + n + "S"));
    ASSERT_TRUE(Send(kEsc + "*f" + std::to_string(s.x) + "X" + kEsc + "*f" + std::to_string(s.y) + "Y"));
    ASSERT_TRUE(Send(kEsc + "*f" + std::to_string(s.w) + "P" + kEsc + "*f" + std::to_string(s.h) + "Q"));
    ASSERT_TRUE(Send(kEsc + "*a" + std::to_string(s.inverse) + "I" + kEsc + "*a" + std::to_string(s.brightness) + "L"));
    ASSERT_TRUE(Send(kEsc + "*a" + std::to_string(s.contrast) + "K" + kEsc + "*a" + std::to_string(s.mirror) + "M"));
    ASSERT_TRUE(Send(kEsc + "*f0S"));
    const std::vector<uint8_t> want = Expected(s);
    ASSERT_EQ(want.size(), Query("remaining"));
    // In pieces that are not whole lines; the last asks for more than is left.
    std::vector<uint8_t> got;
    while (got.size() < want.size()) {
      Result r = Receive(7001);
      ASSERT_TRUE(r.ok);
      ASSERT_FALSE(r.data.empty());
      got.insert(got.end(), r.data.begin(), r.data.end());
    }
    EXPECT_TRUE(got == want);
    EXPECT_EQ(0u, Query("scan.active"));
    EXPECT_FALSE(Receive(10).ok);
  }
}

// ---------------------------------------------------------------------------
// The sheet feeder

TEST_F(HpSimTest, FeederLoadsScansAndReportsItsConditionsAsErrorCodes) {
  Add("Model=IIcx;Sheets=2;JamAt=2");
  EXPECT_EQ(kEsc + "*s24d1V", Ask("24E"));
  EXPECT_EQ(kEsc + "*s25d1V", Ask("25E"));
  // No sheet in position: no scan.
  ASSERT_TRUE(Send(kEsc + "*u0S"));
  EXPECT_EQ(kEsc + "*s259d1026V", Ask("259E"));
  EXPECT_FALSE(Receive(10).ok);
  ASSERT_TRUE(Send(kEsc + "*oE" + kEsc + "*u0X"));
  EXPECT_EQ(kEsc + "*s259d0V", Ask("259E"));
  EXPECT_EQ(1u, Query("feeder.loaded"));
  ASSERT_TRUE(Send(kEsc + "*f10P" + kEsc + "*f10Q" + kEsc + "*u0S"));
  EXPECT_EQ(1u, Query("scan.active"));
  // The second sheet jams; then the chute is empty.
  ASSERT_TRUE(Send(kEsc + "*u0X"));
  EXPECT_EQ(kEsc + "*s259d1024V", Ask("259E"));
  EXPECT_EQ(0u, Query("feeder.loaded"));
  EXPECT_EQ(kEsc + "*s25d0V", Ask("25E"));
  ASSERT_TRUE(Send(kEsc + "*oE" + kEsc + "*u0X"));
  EXPECT_EQ(kEsc + "*s259d1026V", Ask("259E"));

  L().SimReset();
  Add("Model=IIcx;Sheets=1;CoverOpen=1");
  ASSERT_TRUE(Send(kEsc + "*u0X"));
  EXPECT_EQ(kEsc + "*s259d1025V", Ask("259E"));
  ASSERT_TRUE(Send(kEsc + "*oE" + kEsc + "*u0X"));
  EXPECT_EQ(kEsc + "*s259d0V", Ask("259E"));
  ASSERT_TRUE(Send(kEsc + "*u0U"));
  EXPECT_EQ(0u, Query("feeder.loaded"));
  EXPECT_EQ(1u, Query("feeder.ejected"));

  // Without a feeder.
  L().SimReset();
  Add("Model=IIc");
  EXPECT_EQ(kEsc + "*s24d0V", Ask("24E"));
  ASSERT_TRUE(Send(kEsc + "*u0X"));
  EXPECT_EQ(kEsc + "*s259d1V", Ask("259E"));
}

TEST_F(HpSimTest, IsNoScsi2ScannerAndTakesSettingsFromItsProfile) {
  Add("Model=IIcx");
  uint8_t b[40] = {};
  for (uint8_t op : {0x1B, 0x24, 0x28, 0x31}) {
    Result r = Run({op, 0, 0, 0, 0, 0, 0, 0, 0, 0}, b, 0, 3);
    EXPECT_FALSE(r.ok) << int(op);
    EXPECT_EQ(0x20, r.status.wAdditionalSenseCode) << int(op);
  }
  EXPECT_EQ(0, L().SimAddTarget(1, 2, 0, "ScanJet", "Model=IIx"));
  EXPECT_EQ(0, L().SimAddTarget(1, 2, 0, "ScanJet", "Unanswered=12a"));
}

}  // namespace
