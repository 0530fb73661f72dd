// The simulated Fujitsu scanners as their command tables describe them,
// driven with plain commands through ZQJASP16.DLL: identification, the
// window's refusals, the image started by SET WINDOW or by SCAN, the chute.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devframe/aspilibrary.h"
#include "devframe/scsicommand.h"
#include "fixture.h"

namespace {

struct Result {
  bool ok;
  std::string sense;  // K/AA/QQ
};

class FujitsuSim : public fwscsi::BusTest {
 protected:
  void Add(const char* family, const std::string& settings, WORD target = 1) {
    ASSERT_EQ(1, fwscsi::TheSim().SimAddTarget(0, target, 0, family, settings.c_str()))
        << fwscsi::TheSim().LastError();
    m_lib.reset(new CAspiLibrary);
    ScsiAddress address = {0, target, 0};
    m_lib->SelectDevice(&address);
  }
  Result Exec(std::initializer_list<BYTE> cdb, std::vector<BYTE>* data, WORD mode) {
    CScsiCommand cmd(static_cast<DWORD>(cdb.size()), cdb);
    cmd.SetScsiLibrary(m_lib.get());
    cmd.SetRetryOnBusy(0);
    if (data) cmd.AttachData(data->data(), static_cast<DWORD>(data->size()));
    const bool ok = cmd.Execute(mode) != 0;
    ScsiStatus status = {};
    m_lib->GetStatus(&status);
    char sense[16];
    std::snprintf(sense, sizeof sense, "%X/%02X/%02X", status.wSenseKey, status.wAdditionalSenseCode,
                  status.wAdditionalSenseQualifier);
    return {ok, ok ? "" : sense};
  }
  // A 72-byte window list of 100 dpi: composition, bits, place and size in
  // 1/1200 inch, paper size (byte 61), vendor bytes 48-50.
  static std::vector<BYTE> Window(BYTE composition, BYTE bits, DWORD x, DWORD width, BYTE paper = 0,
                                  std::vector<BYTE> vendor = {}) {
    std::vector<BYTE> w(72, 0);
    w[7] = 64;
    w[10 + 1] = 100;
    w[12 + 1] = 100;
    auto put32 = [&](size_t at, DWORD v) {
      for (int i = 0; i < 4; ++i) w[at + i] = BYTE(v >> (24 - 8 * i));
    };
    put32(14, x);
    put32(18, 1200);
    put32(22, width);
    put32(26, 120);  // ten lines
    w[33] = composition;
    w[34] = bits;
    w[61] = paper;
    for (size_t i = 0; i < vendor.size(); ++i) w[48 + i] = vendor[i];
    return w;
  }
  Result SetWindow(std::vector<BYTE> list, BYTE length = 72) {
    return Exec({0x24, 0, 0, 0, 0, 0, 0, 0, length, 0}, &list, kScsiModeDataOut);
  }
  Result Read(DWORD n, std::vector<BYTE>* out) {
    out->assign(n, 0);
    return Exec({0x28, 0, 0, 0, 0, 0, BYTE(n >> 16), BYTE(n >> 8), BYTE(n), 0}, out, kScsiModeDataIn);
  }
  Result Position(BYTE type) { return Exec({0x31, type, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, kScsiModeNoData); }
  DWORD Query(const char* key) { return fwscsi::TheSim().Value(0, 1, 0, key); }

  std::unique_ptr<CAspiLibrary> m_lib;
};

TEST_F(FujitsuSim, InquiryNamesTheModelAndTheScanPartnerItsColour) {
  struct Case {
    const char* family;
    const char* settings;
    const char* product;
    int colourMark;  // -1: no byte 36
  } cases[] = {
      {"M309x", "Model=M3096GXim", "M3096GXim       ", -1},
      {"M309x", "Model=M3093GX", "M3093GX         ", -1},
      {"ScanPartner", "Model=10C", "ScanPartner 10C ", 0x80},
      {"ScanPartner", "Model=10", "ScanPartner 10  ", 0},
      {"ScanPartner", "Model=Jr", "ScanPartner Jr  ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Add(c.family, c.settings);
    std::vector<BYTE> data(95, 0);
    ASSERT_TRUE(Exec({0x12, 0, 0, 0, 95, 0}, &data, kScsiModeDataIn).ok);
    EXPECT_EQ("FUJITSU ", std::string(data.begin() + 8, data.begin() + 16));
    EXPECT_EQ(c.product, std::string(data.begin() + 16, data.begin() + 32));
    if (c.colourMark >= 0) {
      EXPECT_EQ(c.colourMark, data[36] & 0x80);
    }
  }
  EXPECT_EQ(0, fwscsi::TheSim().SimAddTarget(0, 2, 0, "M309x", "Model=M3099"));
}

TEST_F(FujitsuSim, TheWindowIsRefusedUnlessItIsAFujitsuWindowOnTheBed) {
  Add("M309x", "Model=M3097G");
  // The M3097's bed is 14031 units wide.
  EXPECT_EQ("5/24/00", SetWindow(Window(0, 1, 0, 1200), 48).sense);
  std::vector<BYTE> shortDescriptor = Window(0, 1, 0, 1200);
  shortDescriptor[7] = 40;
  EXPECT_EQ("5/26/00", SetWindow(shortDescriptor).sense);
  EXPECT_EQ("5/26/00", SetWindow(Window(5, 24, 0, 1200)).sense);
  EXPECT_EQ("5/26/00", SetWindow(Window(2, 8, 0, 1200)).sense);  // no grey on an M3097
  EXPECT_EQ("5/26/00", SetWindow(Window(0, 1, 13000, 1200)).sense);  // past the bed
  EXPECT_TRUE(SetWindow(Window(0, 1, 12000, 1200)).ok);              // the last pixel on it
}

TEST_F(FujitsuSim, AnM309xWindowIsReadWithoutScan) {
  Add("M309x", "Model=M3096G");
  ASSERT_TRUE(SetWindow(Window(2, 8, 0, 1200)).ok);
  std::vector<BYTE> got;
  ASSERT_TRUE(Read(1000, &got).ok);
  EXPECT_EQ(fwscsi::Expected(0, 1200, 1200, 120, 100, 100, 2, 8), got);
  // Past the end: what was left, then EOM and ILI with sense key 0.
  EXPECT_EQ("0/00/00", Read(10, &got).sense);
}

TEST_F(FujitsuSim, AScanPartnerColourWindowWaitsForScanAndGivesItsPlane) {
  Add("ScanPartner", "Model=10C");
  const std::vector<BYTE> blue = {0xFF, 9, 0x40 | 3 << 3, 0xFF};
  ASSERT_TRUE(SetWindow(Window(2, 8, 0, 1200, 0, blue)).ok);
  std::vector<BYTE> got;
  EXPECT_EQ("5/2C/00", Read(1000, &got).sense);
  std::vector<BYTE> windowList = {0};
  ASSERT_TRUE(Exec({0x1B, 0, 0, 0, 1, 0}, &windowList, kScsiModeDataOut).ok);
  ASSERT_TRUE(Read(1000, &got).ok);
  EXPECT_EQ(fwscsi::Expected(0, 1200, 1200, 120, 100, 100, 5, 8, 2), got);
  // No plane code, or a colour window on the feeder: refused.
  EXPECT_EQ("5/26/00", SetWindow(Window(2, 8, 0, 1200, 0, {0xFF, 9, 0x40})).sense);
  EXPECT_EQ("5/26/00", SetWindow(Window(2, 8, 0, 1200, 0x84, blue)).sense);
  // Grey without the extension: read at once.
  ASSERT_TRUE(SetWindow(Window(2, 8, 0, 1200)).ok);
  ASSERT_TRUE(Read(1000, &got).ok);
  EXPECT_EQ(fwscsi::Expected(0, 1200, 1200, 120, 100, 100, 2, 8), got);
}

TEST_F(FujitsuSim, TheChuteFeedsOneSheetAtATime) {
  Add("ScanPartner", "Model=10;Sheets=1");
  ASSERT_TRUE(SetWindow(Window(2, 8, 0, 1200, 0x84)).ok);
  std::vector<BYTE> got;
  EXPECT_EQ("3/80/03", Read(100, &got).sense);  // a feeder window needs its sheet
  EXPECT_TRUE(Position(1).ok);
  EXPECT_TRUE(Position(1).ok);  // a sheet in position stays
  EXPECT_EQ(1u, Query("feeder.fed"));
  EXPECT_TRUE(Read(100, &got).ok);
  EXPECT_TRUE(Position(0).ok);
  EXPECT_EQ("3/80/03", Position(1).sense);
  EXPECT_TRUE(Position(0).ok);  // nothing to eject is no error
}

}  // namespace
