// devorla's scanner object and commands inside the test program against a
// simulated CoolScan at 0:1:0: the profile as read and written, the
// capabilities from the scanner's RMI answer, the texts each command sends
// (from the trace and from what the simulated scanner made of them), the
// read path and its edge cases, and the film operations.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coolscan_ids.h"
#include "devframe/driverapp.h"
#include "devtest_fixture.h"
#include "fixture.h"
#include "nikoncmds.h"
#include "nikonscanner.h"
#include "trace_text.h"
#include "zbtest/sense_keys.h"

using namespace zbtest::sense;

namespace coolscan {
namespace {

using fwscsi::TheSim;

constexpr WORD kTarget = 1;

// Runs a step of the scanner; answers its error code afterwards, the
// exception (if any) taken.
DWORD Code(CNikonScanner& s, const std::function<void()>& step) {
  try {
    step();
  } catch (CException* e) {
    e->Delete();
  }
  return s.m_dwError;
}

class CoolScanTest : public fwscsi::BusTest {
 protected:
  CoolScanTest() {
    WritePrivateProfileStringA("Adjust", nullptr, nullptr, fwscsi::ProfilePath().c_str());
  }
  void Add(const std::string& settings = "") {
    ASSERT_EQ(1, TheSim().SimAddTarget(0, kTarget, 0, "CoolScan", settings.c_str())) << TheSim().LastError();
  }
  std::unique_ptr<CNikonScanner> Open() {
    std::unique_ptr<CNikonScanner> s(new CNikonScanner(fwscsi::HostPath().c_str()));
    s->m_pLog = &m_log;
    s->m_pfnLogString = devtest::RecordLogLine;
    return s;
  }
  void Adjust(const char* key, const char* value) {
    WritePrivateProfileStringA("Adjust", key, value, fwscsi::ProfilePath().c_str());
  }
  std::string Profile(const char* key) {
    char b[64] = {};
    GetPrivateProfileStringA("Adjust", key, "", b, sizeof b, fwscsi::ProfilePath().c_str());
    return b;
  }
  DWORD Q(const char* key) { return TheSim().Value(0, kTarget, 0, key); }
  // The texts sent to the CoolScan since the trace was last cleared (the
  // first 16 bytes each, CR LF dropped).
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const fwscsi::TraceLine& l : m_trace->Of(0x2A)) {
      if (l.address != "0:1:0") continue;
      out.push_back(TraceText(l.text));
    }
    return out;
  }
  bool Logged(const std::string& line) {
    for (const std::string& l : m_log.lines)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }
  // Settings of one scan: gray (1) or colour (2), resolution, window.
  void Setup(CNikonScanner& s, WORD mode, WORD res, DeviceWindow w) {
    s.m_wColorMode = mode;
    s.m_dwColorBits = mode == 2 ? 16777216 : 256;
    s.m_dwResolution = MAKELONG(res, res);
    s.m_window = w;
  }

  devtest::LogRecorder m_log;
};

TEST_F(CoolScanTest, AProfileWithoutAdjustGivesTheDefaults) {
  Add();
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(50, s->m_wBalance[i]);
    EXPECT_EQ(15, s->m_wShift[i]);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(5, s->m_wContrast[i]);
  EXPECT_EQ(50, s->m_wExposureTime);
  EXPECT_EQ(0, s->m_wFilmTypeIndex + s->m_wGammaTypeIndex + s->m_wAverageOn);
  // The root's 128 is above 10: neutral 5.
  for (WORD v : {s->m_nRed, s->m_nGreen, s->m_nBlue, s->m_wGrayBright, s->m_wGrayContrast}) EXPECT_EQ(5, v);
}

TEST_F(CoolScanTest, StoredValuesAreClampedWhereTheProfileSaysAndWrittenBack) {
  Add();
  struct Case {
    const char* key;
    const char* stored;
    std::function<WORD(CNikonScanner&)> field;
    WORD read;
  };
  const Case cases[] = {
      {"RedBalance", "10", [](CNikonScanner& s) { return s.m_wBalance[0]; }, 25},
      {"GreenBalance", "150", [](CNikonScanner& s) { return s.m_wBalance[1]; }, 100},
      {"GrayBalance", "10", [](CNikonScanner& s) { return s.m_wBalance[3]; }, 10},
      {"ExposureTime", "0", [](CNikonScanner& s) { return s.m_wExposureTime; }, 25},
      {"ExposureTime", "101", [](CNikonScanner& s) { return s.m_wExposureTime; }, 100},
      {"GrayShift", "40", [](CNikonScanner& s) { return s.m_wShift[3]; }, 40},
      {"Brightness", "11", [](CNikonScanner& s) { return s.m_wGrayBright; }, 5},
      {"Contrast", "8", [](CNikonScanner& s) { return s.m_wGrayContrast; }, 8},
      {"Blue", "10", [](CNikonScanner& s) { return s.m_nBlue; }, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    Adjust(c.key, c.stored);
    {
      auto s = Open();
      EXPECT_EQ(c.read, c.field(*s));
    }
    // The destructor writes what it holds.
    EXPECT_EQ(std::to_string(c.read), Profile(c.key));
  }
}

TEST_F(CoolScanTest, CapabilitiesComeFromTheScannersScanArea) {
  Add("BaseResolution=2700;FilmLength=3890;FilmWidth=2590");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  EXPECT_EQ(2589, s->m_wMaxWidth);
  EXPECT_EQ(3888, s->m_wMaxLength);
  EXPECT_EQ(2700, s->m_wBaseResolution);
  EXPECT_EQ(MAKELONG(1728, 1150), s->m_dwBedSize);
  EXPECT_EQ(s->m_dwBedSize, s->m_dwFullBedSize);
  EXPECT_EQ(1, s->m_wScannerType);
  EXPECT_EQ(0u, s->m_dwBWDepth);
  EXPECT_EQ(256u, s->m_dwGrayDepth);
  EXPECT_EQ(16777216u, s->m_dwColorDepth);
  EXPECT_EQ(8u, s->m_dwInterleaveCaps);
  EXPECT_EQ(1, s->m_wColorMode);
  EXPECT_EQ(MAKELONG(108, 108), s->m_dwResolution);
  const WORD want[] = {108, 113, 117, 123, 129, 135, 142, 150, 159, 169, 180, 193,
                       208, 225, 246, 270, 300, 338, 386, 450, 540, 901, 1351, 2702};
  ASSERT_EQ(24u, s->m_nStdRes);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(MAKELONG(want[i], want[i]), s->m_pStdRes[i]) << i;
  EXPECT_EQ(0, s->m_nPaperSizes);
  EXPECT_STREQ("NIKON", s->m_pszVendorID);
  EXPECT_STREQ("COOLSCAN", s->m_pszProductID);
  // Interleave by colour mode.
  s->m_wColorMode = 2;
  EXPECT_EQ(8u, s->GetColorInterleave());
  s->m_wColorMode = 1;
  EXPECT_EQ(1u, s->GetColorInterleave());
  s->m_wColorMode = 0;
  EXPECT_EQ(1u, s->GetColorInterleave());
  // Page sizes: a fixed one, then the full film again.
  EXPECT_EQ(1, s->SetADFPageSize(2));
  EXPECT_EQ(MAKELONG(14031, 9921), s->m_dwBedSize);
  EXPECT_EQ(0, s->SetADFPageSize(0xFFFF));
  EXPECT_EQ(MAKELONG(1728, 1150), s->m_dwBedSize);
  EXPECT_EQ(2, s->m_nPaperSize);
}

TEST_F(CoolScanTest, NoScanAreaOrAnotherProductMakesTheDeviceUnusable) {
  // The RMI text is the second one sent; refused, there is no scan area.
  Add();
  Fault(0, kTarget, 0, "check 2A 2 5 20 00");
  EXPECT_EQ(0x400u, Open()->m_dwError);
  // A device calling itself another product is never chosen.
  TheSim().SimReset();
  Add("Product=COOLSCAN II");
  ClearSeams();
  EXPECT_NE(0u, Open()->m_dwError);
  ASSERT_EQ(1u, fwscsi::TheSeams().boxes.size());
  EXPECT_EQ("No Scanner!", fwscsi::TheSeams().boxes[0].text);
}

TEST_F(CoolScanTest, TheSearchPassesOverOtherScannersAndAnUnreadyOne) {
  ASSERT_TRUE(TheSim().SimAddTarget(0, 4, 0, "Microtek", "Model=ScanMakerIII"));
  ASSERT_TRUE(TheSim().SimAddTarget(0, 0, 0, "CoolScan", "Faults=notready 100000"));
  Add();
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  EXPECT_EQ(0, s->m_nHost);
  EXPECT_EQ(kTarget, s->m_wTarget);
  // The unready one was asked nothing but TEST UNIT READY.
  EXPECT_EQ(0u, TheSim().Value(0, 0, 0, "count.12"));
}

TEST_F(CoolScanTest, SenseTextsByKeyAndCode) {
  struct Case {
    WORD key, asc;
    UINT id;
  } const cases[] = {
      {kNoSense, 0x47, IDS_NK_NO_SENSE},
      {kHardwareError, 0x47, IDS_NK_PARITY},
      {kHardwareError, 0x00, IDS_NK_HARDWARE},
      {kIllegalRequest, 0x20, IDS_NK_INVALID_COMMAND},
      {kIllegalRequest, 0x24, IDS_NK_INVALID_FIELD},
      {kIllegalRequest, 0x2C, IDS_NK_PROCEDURE},
      {kIllegalRequest, 0x26, IDS_NK_SENSE_UNKNOWN},
      {kNotReady, 0x04, IDS_NK_SENSE_UNKNOWN},
      {kUnitAttention, 0x29, IDS_NK_SENSE_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(c.id, CNikonScanner::SenseTextFromCodes(c.key, c.asc)) << c.key << c.asc;
}

// --- the commands --------------------------------------------------------------------

TEST_F(CoolScanTest, CommandTextsAsTheyGoOut) {
  Add("FilmWidth=3000");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  m_trace->Clear();
  CNikonFilmGroup& film = *s->m_pFilmGroup;
  CNikonExposureGroup& exposure = *s->m_pExposureGroup;
  CNikonToneGroup& tone = *s->m_pToneGroup;
  CNikonAreaGroup& area = *s->m_pAreaGroup;
  EXPECT_EQ(1, exposure.GrayShift(0));  // nothing sent
  EXPECT_NE(0, exposure.GrayShift(-15));
  EXPECT_NE(0, exposure.ColourShift(0, 5, -5));
  EXPECT_EQ(1, tone.GrayBrightness(0));  // nothing sent
  EXPECT_NE(0, tone.GrayBrightness(2));
  EXPECT_NE(0, tone.ColourContrast(0, 0, 0));
  EXPECT_NE(0, film.ColourBalance(true, 60, 50, 45, 1));
  EXPECT_NE(0, film.SetUS(1));
  EXPECT_NE(0, area.ScanBox(120, 80, 3, 3, 600, 900));
  EXPECT_EQ((std::vector<std::string>{"SFT-15", "SFT+0,+5,-5", "BRT+2", "CNT+0,+0,+0", "CB1,60,50,45,US1", "US1",
                                      "BX 120,80,3,3,60"}),
            Texts());
  EXPECT_EQ("BX 120,80,3,3,600,900\r\n", area.GetText());
  // What the scanner made of them.
  EXPECT_EQ((DWORD)-15, Q("shift.gray"));
  EXPECT_EQ((DWORD)-5, Q("shift.blue"));
  EXPECT_EQ(60u, Q("balance.red"));
  EXPECT_EQ(1u, Q("balance.film"));
  const DWORD box[6] = {120, 80, 3, 3, 600, 900};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], Q(("box." + std::to_string(i)).c_str())) << i;
  // The transport's bytes: SEND(10) with the length in bytes 6-8.
  m_trace->Clear();
  s->m_pUnitGroup->ReadError();
  const std::vector<fwscsi::TraceLine> sent = m_trace->Of(0x2A);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ((std::vector<int>{0x2A, 0, 0, 0, 0, 0, 0, 0, 5, 0}), sent[0].cdb);
  EXPECT_NE(std::string::npos, sent[0].text.find("DATA=52 45 52 0D 0A"));
  const std::vector<fwscsi::TraceLine> reads = m_trace->Of(0x28);
  ASSERT_EQ(2u, reads.size());
  EXPECT_EQ((std::vector<int>{0x28, 0, 0, 0, 0, 0, 0, 0, 4, 0}), reads[0].cdb);
  EXPECT_EQ((std::vector<int>{0x28, 0, 0, 0, 0, 0, 0, 0, 2, 0}), reads[1].cdb);
}

TEST_F(CoolScanTest, AnswersAndTheirFailureValues) {
  Add("Version=3.21;Measured=77");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  CNikonUnitGroup& unit = *s->m_pUnitGroup;
  CNikonExposureGroup& exposure = *s->m_pExposureGroup;
  EXPECT_EQ("3.21", unit.ReadVersion());
  const NikonRcb rcb = unit.ReadRcb(513);
  EXPECT_EQ(513, rcb.w1);
  EXPECT_EQ(0, rcb.w2 + rcb.b);
  DWORD f0, f1, f2;
  unit.ReadMachineInfo(&f0, &f1, &f2);
  EXPECT_EQ(2700u, f0);
  EXPECT_EQ(3890u, f1);
  EXPECT_EQ(2590u, f2);
  DWORD n = 0;
  EXPECT_NE(nullptr, s->m_pToneGroup->ReadTable(&n));
  EXPECT_EQ(256u, n);
  // RCND: the measured exposure at offset 16, until the group sends another text.
  EXPECT_EQ(1, exposure.Measure());
  EXPECT_EQ(1, exposure.ReadConditions());
  EXPECT_EQ(77, exposure.MeasuredExposure());
  exposure.Exposure(60);
  EXPECT_EQ(0, exposure.MeasuredExposure());
  EXPECT_EQ(0, exposure.Condition(0));
  // Without answers.
  Fault(0, kTarget, 0, "refuse 28");
  EXPECT_EQ("0", unit.ReadVersion());
  unit.ReadMachineInfo(&f0, &f1, &f2);
  EXPECT_EQ(0u, f0 + f1 + f2);
  EXPECT_EQ(0, unit.ReadError());
  EXPECT_EQ(0, exposure.ReadConditions());
}

TEST_F(CoolScanTest, AcknowledgementsWaitBoundedAndMeasuringKeepsTheModeWord) {
  Add("AckByte=21");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  m_trace->Clear();
  // A refused acknowledgement answers 0 at once.
  EXPECT_EQ(0, s->EjectFilm());
  EXPECT_EQ(1u, m_trace->Of(0x28).size());
  EXPECT_EQ(1u, Q("ejects"));
  // No acknowledgement at all: 101 READs, 350 + 100 x 250 ms on the clock.
  Fault(0, kTarget, 0, "refuse 28");
  m_trace->Clear();
  const DWORD before = fwscsi::TheSeams().now;
  EXPECT_EQ(0, s->m_pUnitGroup->Move(0));
  EXPECT_EQ(101u, m_trace->Of(0x28).size());
  EXPECT_GE(fwscsi::TheSeams().now - before, 25350u);
  // The mode word is the scan's again after a measurement, answered or not.
  CAspiLibrary* library = s->GetLibrary();
  library->SetMode(7);
  EXPECT_EQ(0, s->m_pExposureGroup->Measure());
  EXPECT_EQ(7, library->SetMode(7));
}

TEST_F(CoolScanTest, FilmOperationsSendTheirSequences) {
  Add("Measured=88");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  m_trace->Clear();
  EXPECT_EQ(1, s->MeasureFilm());
  EXPECT_EQ(88, s->m_wExposureTime);  // taken as it comes
  EXPECT_EQ((std::vector<std::string>{"RER", "MP", "AVOF", "AGON", "PR,R", "RCND"}), Texts());
  m_trace->Clear();
  s->ResetScanner();
  EXPECT_EQ((std::vector<std::string>{"INT", "RER", "INM"}), Texts());
  EXPECT_EQ(1u, Q("resets"));
  m_trace->Clear();
  EXPECT_EQ(1, s->EjectFilm());
  EXPECT_EQ((std::vector<std::string>{"EJ,R"}), Texts());
}

// --- the scan -------------------------------------------------------------------------

TEST_F(CoolScanTest, TheScanBoxIsTheWindowInBasePixelsCutToTheFilm) {
  Add();
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  struct Case {
    WORD res;
    DeviceWindow window, after;
    DWORD box[6];
  } const cases[] = {
      {300, {10, 20, 210, 220}, {10, 20, 210, 220}, {180, 90, 9, 9, 200, 200}},
      {300, {0, 0, 300, 100}, {0, 0, 287, 100}, {0, 0, 9, 9, 100, 287}},
      // Above the base resolution: the finest step, 1.
      {2702, {0, 0, 100, 50}, {0, 0, 100, 50}, {0, 0, 1, 1, 50, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.res);
    Setup(*s, 1, c.res, c.window);
    ASSERT_EQ(0u, Code(*s, [&] { EXPECT_EQ(1, s->StartScan()); }));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.box[i], Q(("box." + std::to_string(i)).c_str())) << i;
    EXPECT_EQ(c.after.left, s->m_window.left);
    EXPECT_EQ(c.after.top, s->m_window.top);
    EXPECT_EQ(c.after.right, s->m_window.right);
    EXPECT_EQ(c.after.bottom, s->m_window.bottom);
    EXPECT_EQ(DWORD(c.after.right - c.after.left), s->m_dwBytesPerLine);
    EXPECT_EQ(1, s->StopScan());
  }
  // Colour lines hold three samples a pixel.
  Setup(*s, 2, 300, {10, 20, 110, 30});
  ASSERT_EQ(0u, Code(*s, [&] { s->StartScan(); }));
  EXPECT_EQ(300u, s->m_dwBytesPerLine);
  s->StopScan();
  // An empty window has nothing to scan.
  Setup(*s, 1, 300, {10, 20, 10, 30});
  EXPECT_EQ(0x600u, Code(*s, [&] { s->StartScan(); }));
}

TEST_F(CoolScanTest, NeutralGraySettingsSendNoToneTexts) {
  Add();
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  struct Case {
    WORD mode;
    DWORD bits;
    std::vector<std::string> present, absent;
  } const cases[] = {
      {1, 256, {"S_RGBL", "MP", "AP50", "AVOF", "AGON"}, {"S_RGBD", "BRT", "CNT", "SFT", "CB", "US"}},
      {1, 2, {"MP"}, {"S_RGBD", "S_RGBL"}},
      {2, 16777216, {"S_RGBD", "CP", "CB1,50,50,50,US1", "US1", "BRT+0,+0,+0", "CNT+0,+0,+0", "SFT+0,+0,+0"},
       {"S_RGBL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 1000 + c.bits);
    Setup(*s, c.mode, 300, {0, 0, 100, 100});
    s->m_dwColorBits = c.bits;
    m_trace->Clear();
    ASSERT_EQ(0u, Code(*s, [&] { s->StartScan(); }));
    const std::vector<std::string> texts = Texts();
    for (const std::string& p : c.present)
      EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), p)) << p;
    for (const std::string& a : c.absent)
      for (const std::string& t : texts) EXPECT_NE(0u, t.rfind(a, 0)) << t;
    s->StopScan();
  }
}

// The film under a box, as the scanner's documentation samples it.
std::vector<BYTE> Film(unsigned x0, unsigned y0, unsigned step, unsigned w, unsigned h, bool colour) {
  std::vector<BYTE> out;
  for (unsigned j = 0; j < h; ++j)
    for (unsigned i = 0; i < w; ++i) {
      const fwscsi::Rgb c = fwscsi::Chart((x0 + i * step) * 1200 / 2700, (y0 + j * step) * 1200 / 2700);
      if (colour) out.insert(out.end(), {BYTE(c.r), BYTE(c.g), BYTE(c.b)});
      else out.push_back(BYTE((77 * c.r + 150 * c.g + 29 * c.b) / 256));
    }
  return out;
}

TEST_F(CoolScanTest, ReadsHandBackWholeLinesAndKeepWhatABlockBroughtBeyond) {
  // Blocks of four 300-byte lines; a read of 4000 bytes aims at 3900.
  Add("BlockBytes=1300");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  Setup(*s, 2, 300, {10, 20, 110, 60});
  ASSERT_EQ(0u, Code(*s, [&] { s->StartScan(); }));
  std::vector<BYTE> got(12000 + 64, 0xA5);
  EXPECT_EQ(3900u, s->Read(got.data(), 4000));
  EXPECT_EQ(0xA5, got[3900]) << "nothing past the whole lines";
  // A request shorter than a line still gets its bytes, never more.
  EXPECT_EQ(100u, s->Read(got.data() + 3900, 100));
  EXPECT_EQ(0xA5, got[4000]);
  EXPECT_EQ(7800u, s->Read(got.data() + 4000, 8000));
  EXPECT_EQ(200u, s->Read(got.data() + 11800, 200));
  got.resize(12000);
  EXPECT_TRUE(Film(90, 180, 9, 100, 40, true) == got);
  EXPECT_EQ(0u, s->m_dwError);
  EXPECT_EQ(1, s->StopScan());
}

TEST_F(CoolScanTest, AFailedBlockFailsTheReadAndTheNextScanWorks) {
  Add("BlockBytes=1000");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  Setup(*s, 1, 300, {0, 0, 100, 100});
  ASSERT_EQ(0u, Code(*s, [&] { s->StartScan(); }));
  Fault(0, kTarget, 0, "check 28 3 4 47 00");
  std::vector<BYTE> got(10000, 0xA5);
  EXPECT_EQ(0u, s->Read(got.data(), 10000));
  EXPECT_EQ(10u, s->m_dwError);
  EXPECT_TRUE(Logged("Failed to read, Got:"));
  EXPECT_EQ(0, s->StopScan());
  // Before any set-up there is nothing to read.
  Fault(0, kTarget, 0, "none");
  auto fresh = Open();
  EXPECT_EQ(0u, fresh->Read(got.data(), 100));
  EXPECT_EQ(0x600u, fresh->m_dwError);
  // The next scan.
  ASSERT_EQ(0u, Code(*s, [&] { s->StartScan(); }));
  EXPECT_EQ(10000u, s->Read(got.data(), 10000));
  EXPECT_TRUE(Film(0, 0, 9, 100, 100, false) == got);
}

TEST_F(CoolScanTest, ACancelTheLibraryRefusesAsksRetryOrGoesOn) {
  Add();
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  ProgressObjectRecord progress = {};
  progress.dwSignature = PROGRESS_SIGNATURE;
  progress.m_bAbort = 1;
  std::vector<BYTE> got(10000, 0);
  // Refused once, then Retry: the cancel goes through.
  Setup(*s, 1, 300, {0, 0, 100, 100});
  ASSERT_EQ(0u, Code(*s, [&] { s->StartScan(); }));
  s->m_pProgress = &progress;
  Fault(0, kTarget, 0, "abort refuse 1");
  ClearSeams();
  fwscsi::TheSeams().answers.push_back(IDRETRY);
  EXPECT_EQ(0u, s->Read(got.data(), 10000));
  EXPECT_EQ(11u, s->m_dwError);
  ASSERT_EQ(1u, fwscsi::TheSeams().boxes.size());
  EXPECT_EQ("Cancel Error", fwscsi::TheSeams().boxes[0].caption);
  EXPECT_EQ("Cancel was not successful.", fwscsi::TheSeams().boxes[0].text);
  EXPECT_EQ(UINT(MB_RETRYCANCEL), fwscsi::TheSeams().boxes[0].type & 0x0F);
  EXPECT_TRUE(Logged("User has cancelled the Scan"));
  EXPECT_TRUE(Logged("Abort the scan."));
  s->StopScan();
  // Refused, then Cancel in the box: the read goes on.
  s->m_pProgress = nullptr;
  ASSERT_EQ(0u, Code(*s, [&] { s->StartScan(); }));
  s->m_pProgress = &progress;
  Fault(0, kTarget, 0, "abort refuse");
  ClearSeams();
  fwscsi::TheSeams().answers.assign(8, IDCANCEL);
  EXPECT_EQ(10000u, s->Read(got.data(), 10000));
  EXPECT_EQ(0u, s->m_dwError);
  EXPECT_TRUE(Film(0, 0, 9, 100, 100, false) == got);
  s->m_pProgress = nullptr;
}

// A sender whose answer the test fetches itself.
struct CTextSender : CNikonCommandGroup {
  using CNikonCommandGroup::Send;
};

TEST_F(CoolScanTest, AnAnswerIsNeverWrittenPastTheCallersBuffer) {
  Add();
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  CTextSender sender;
  sender.SetScsiLibrary(s->GetLibrary());
  CNikonReplyReadCmd reader;
  reader.SetScsiLibrary(s->GetLibrary());
  // The table's body is 257 bytes, its content 256 (0, 1, ... 255).
  struct Case {
    DWORD room, placed, overflow;
  } const cases[] = {{100, 100, 156}, {256, 256, 0}, {257, 256, 0}, {400, 256, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    std::vector<BYTE> buffer(c.room + 16, 0xA5);
    ASSERT_NE(0, sender.Send("RLUT"));
    reader.AttachData(buffer.data(), c.room);
    ASSERT_EQ(1, reader.ReadReply());
    EXPECT_EQ(256u, reader.GetBodyLength());
    EXPECT_EQ(c.overflow, reader.GetOverflow().size());
    for (DWORD i = 0; i < c.placed; ++i) ASSERT_EQ(BYTE(i), buffer[i]) << i;
    // Past what was placed: the closing byte at most, and only inside the room.
    for (DWORD i = c.placed; i < buffer.size(); ++i)
      if (i >= c.room || i > c.placed) { EXPECT_EQ(0xA5, buffer[i]) << i; }
    for (size_t i = 0; i < reader.GetOverflow().size(); ++i) EXPECT_EQ(BYTE(c.placed + i), reader.GetOverflow()[i]);
  }
  // Nothing pending: the READ fails, no answer.
  EXPECT_EQ(0, reader.ReadReply());
}

TEST_F(CoolScanTest, AScannerThatNeverGetsReadyFailsTheStartWithinItsBound) {
  Add("ReadyPolls=100000");
  auto s = Open();
  ASSERT_EQ(0u, s->m_dwError);
  Setup(*s, 1, 300, {0, 0, 100, 100});
  EXPECT_EQ(0x600u, Code(*s, [&] { s->StartScan(); }));
  // Each wait gives up after its tries.
  EXPECT_LE(Q("count.00"), 4u * kNikonReadyTries + 10);
}

}  // namespace
}  // namespace coolscan
