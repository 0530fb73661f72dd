// The simulated CoolScan as a caller of ZQJASP16.DLL meets it: command texts
// in SEND(10), answers fetched as a header and a body with READ(10), the
// one-byte acknowledgements, the film image in answer blocks. The expected
// image comes from the documented chart and sampling, never from the library.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "zbtest/bus_connection.h"
#include "zbtest/sense_keys.h"
#include "zbtest/zqjasp_library.h"
#include "zqjasp/zqjasp.h"

using namespace zbtest::sense;

namespace {

using Library = zbtest::ZqLibrary;
Library& L() { return zbtest::TheZqLibrary(); }

const uint16_t kTarget = 1;

using Result = zbtest::BusCommand;

class CoolScanSim : public zbtest::BusConnectionTest {
 protected:
  void Add(const std::string& settings = "") { AddSelected(0, kTarget, "CoolScan", settings); }
  Result Run(const std::vector<uint8_t>& cdb, void* buffer, uint32_t length, uint16_t mode) {
    return Execute(cdb, buffer, length, mode);
  }
  // A command text as the data of SEND(10), CR LF appended.
  Result Send(const std::string& text) {
    std::string data = text + "\r\n";
    const uint32_t n = (uint32_t)data.size();
    return Run({0x2A, 0, 0, 0, 0, 0, (uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n, 0}, &data[0], n, 1);
  }
  Result Read(uint8_t type, std::vector<uint8_t>& data, uint32_t n) {
    data.assign(n, 0xEE);
    return Run({0x28, 0, type, 0, 0, 0, (uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n, 0}, data.data(), n, 0);
  }
  // One answer: its header, then its body; the content is the body less
  // the closing byte. False when a READ failed.
  bool Answer(std::vector<uint8_t>& content) {
    std::vector<uint8_t> header;
    if (!Read(0, header, 4).ok) return false;
    const uint32_t n = (header[1] << 8) | header[2];
    EXPECT_LE(1u, n);
    std::vector<uint8_t> body;
    if (!Read(0, body, n).ok) return false;
    content.assign(body.begin(), body.end() - 1);
    return true;
  }
  std::string Text(const std::string& command) {
    EXPECT_TRUE(Send(command).ok) << command;
    std::vector<uint8_t> c;
    if (!Answer(c)) return "(no answer)";
    return std::string(c.begin(), c.end());
  }
  int Ack() {
    std::vector<uint8_t> b;
    return Read(1, b, 1).ok ? b[0] : -1;
  }
  uint32_t Q(const char* key) { return L().Value(0, kTarget, 0, key); }
  void ExpectSense(const Result& r, int key, int asc, const std::string& what) {
    EXPECT_FALSE(r.ok) << what;
    EXPECT_EQ(2, r.status.wTargetStatus) << what;
    EXPECT_EQ(key, r.status.wSenseKey) << what;
    EXPECT_EQ(asc, r.status.wAdditionalSenseCode) << what;
  }

};

TEST_F(CoolScanSim, IdentifiesItselfAndIsReady) {
  Add();
  std::vector<uint8_t> d(36, 0);
  ASSERT_TRUE(Run({0x12, 0, 0, 0, 36, 0}, d.data(), 36, 0).ok);
  EXPECT_EQ("Nikon   COOLSCAN        ", std::string(d.begin() + 8, d.begin() + 32));
  EXPECT_TRUE(Run({0, 0, 0, 0, 0, 0}, nullptr, 0, 3).ok);
}

TEST_F(CoolScanSim, AnswersComeAsAHeaderAndABodyWithAClosingByte) {
  Add("BaseResolution=2700;FilmLength=3890;FilmWidth=2590;Version=2.10");
  ASSERT_TRUE(Send("RER").ok);
  std::vector<uint8_t> header, body;
  ASSERT_TRUE(Read(0, header, 4).ok);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 2, 0}), header);
  ASSERT_TRUE(Read(0, body, 2).ok);
  EXPECT_EQ((std::vector<uint8_t>{0, 0}), body);
  // Fetched: nothing more to read.
  ExpectSense(Read(0, body, 4), kIllegalRequest, 0x2C, "after the answer");

  EXPECT_EQ("027000389002590", Text("RMI"));
  EXPECT_EQ("2.10", Text("RVER"));
  EXPECT_EQ(std::string("\x01\x02\0\0\0", 5), Text("RCB513"));
  EXPECT_EQ(256u, Text("RLUT").size());
  // A newer answer replaces one not fetched.
  ASSERT_TRUE(Send("RVER").ok);
  EXPECT_EQ("027000389002590", Text("RMI"));
}

TEST_F(CoolScanSim, MeasuringSetsTheExposureThatRcndReports) {
  Add("Measured=77");
  auto exposure = [&] {
    const std::string c = Text("RCND");
    EXPECT_EQ(100u, c.size());
    return c.size() < 18 ? -1 : (uint8_t)c[16] | ((uint8_t)c[17] << 8);
  };
  ASSERT_TRUE(Send("AP300").ok);
  EXPECT_EQ(300, exposure());
  ASSERT_TRUE(Send("PR,R").ok);
  EXPECT_EQ(6, Ack());
  EXPECT_EQ(77, exposure());
  EXPECT_EQ(1u, Q("measures"));
}

TEST_F(CoolScanSim, AcknowledgementsAreOneByteOnceAndCanBeRefused) {
  Add();
  ASSERT_TRUE(Send("MV3,R").ok);
  EXPECT_EQ(6, Ack());
  EXPECT_EQ(-1, Ack());  // none pending
  EXPECT_EQ(3u, Q("position"));
  ASSERT_TRUE(Send("EJ,R").ok);
  EXPECT_EQ(6, Ack());
  EXPECT_EQ(1u, Q("ejects"));
  L().SimReset();
  m_conn = L().Open();
  Add("AckByte=21");
  ASSERT_TRUE(Send("MV0,R").ok);
  EXPECT_EQ(21, Ack());
}

TEST_F(CoolScanSim, SettingsTextsAreKeptAndWrongTextsRefused) {
  Add();
  struct Case {
    const char* text;
    const char* key;
    uint32_t value;
  };
  const Case cases[] = {
      {"CN", "film.colour", 1},          {"MP", "film.negative", 0},       {"CB1,60,50,45,US1", "balance.red", 60},
      {"CB0,60,50,45,US1", "balance.film", 0}, {"US1", "us", 1},          {"AP75", "exposure", 75},
      {"AVON", "average", 1},            {"AGON", "gain", 1},              {"SFT-15", "shift.gray", (uint32_t)-15},
      {"SFT+0,+5,-5", "shift.blue", (uint32_t)-5}, {"BRT+2", "brightness.gray", 2},
      {"CNT+0,+1,+0", "contrast.green", 1}, {"S_RGBD", "mode", 1},       {"IF2", "if", 2},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Send(c.text).ok) << c.text;
    EXPECT_EQ(c.value, Q(c.key)) << c.text;
  }
  ExpectSense(Send("HELLO"), kIllegalRequest, 0x20, "unknown text");
  ExpectSense(Send("CB1,60,50,45"), kIllegalRequest, 0x26, "CB without US");
  ExpectSense(Send("BX 1,2,3"), kIllegalRequest, 0x26, "short box");
  ExpectSense(Send("BX 0,0,1,1,3889,10"), kIllegalRequest, 0x26, "box past the film");
  EXPECT_EQ(0u, Q("scans"));
}

// The image of a box as the documentation describes it.
std::vector<uint8_t> Expected(uint32_t y0, uint32_t x0, uint32_t step, uint32_t lines, uint32_t pixels, bool colour) {
  std::vector<uint8_t> out;
  for (uint32_t j = 0; j < lines; ++j)
    for (uint32_t i = 0; i < pixels; ++i) {
      const zbtest::Colour c = zbtest::Chart((x0 + i * step) * 1200 / 2700, (y0 + j * step) * 1200 / 2700);
      if (colour) out.insert(out.end(), {(uint8_t)c.r, (uint8_t)c.g, (uint8_t)c.b});
      else out.push_back((uint8_t)((77 * c.r + 150 * c.g + 29 * c.b) / 256));
    }
  return out;
}

TEST_F(CoolScanSim, TheBoxComesBackAsAnswerBlocksOfWholeLines) {
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "gray");
    Add("BlockBytes=1000");
    ASSERT_TRUE(Send(colour ? "S_RGBD" : "S_RGBL").ok);
    ASSERT_TRUE(Send("BX 180,90,9,9,40,130").ok);
    // A text answer in between is fetched first.
    EXPECT_EQ(std::string(1, '\0'), Text("RER"));
    const uint32_t line = colour ? 390 : 130;
    std::vector<uint8_t> image, block;
    // As many whole lines as 1000 bytes hold (at least one), the rest last.
    const uint32_t full = std::max<uint32_t>(1, 1000 / line) * line;
    for (uint32_t left = Q("remaining"); left > 0; left = Q("remaining")) {
      ASSERT_TRUE(Answer(block));
      EXPECT_EQ(std::min(full, left), block.size());
      image.insert(image.end(), block.begin(), block.end());
    }
    EXPECT_EQ(Expected(180, 90, 9, 40, 130, colour), image);
    std::vector<uint8_t> more;
    ExpectSense(Read(0, more, 4), kIllegalRequest, 0x2C, "after the image");
    L().SimRemoveTarget(0, kTarget, 0);
  }
}

TEST_F(CoolScanSim, MotionsLeaveItNotReadyForTheReadyPolls) {
  Add("ReadyPolls=2");
  ASSERT_TRUE(Send("MV0,R").ok);
  for (int i = 0; i < 2; ++i) ExpectSense(Run({0, 0, 0, 0, 0, 0}, nullptr, 0, 3), kNotReady, 0x04, "poll");
  EXPECT_TRUE(Run({0, 0, 0, 0, 0, 0}, nullptr, 0, 3).ok);
  ASSERT_TRUE(Send("INT").ok);
  ExpectSense(Run({0, 0, 0, 0, 0, 0}, nullptr, 0, 3), kNotReady, 0x04, "after the reset");
  EXPECT_EQ(1u, Q("resets"));
}

}  // namespace
