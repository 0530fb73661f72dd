// The Panasonic scanner object in the test program, bound to the stand-in
// engine, against the simulated FX-RS308C and FX-RS308C ADF at 1:4:0.
#include <memory>
#include <string>
#include <vector>

#include "except/driver_exception.h"
#include "adjustpage.h"
#include "fixture.h"
#include "panasonic_ids.h"
#include "panasonicscanner.h"
#include "zbtest/code_of.h"
#include "zbtest/sense_keys.h"

using namespace zbtest::sense;

namespace fwscsi {
namespace {

constexpr WORD kHost = 1, kTarget = 4;
constexpr DWORD Size(WORD width, WORD length) { return (DWORD(width) << 16) | length; }

struct ProgressRecorder {
  ProgressObjectRecord record = {};
  int reports = 0;
  int abortAfter = -1;  // the abort word goes to 1 after that many reports
};
ProgressRecorder* g_progress = nullptr;

int16_t WINAPI CheckProgress(int32_t, int32_t, ProgressObjectRecord*) {
  if (g_progress && ++g_progress->reports > g_progress->abortAfter && g_progress->abortAfter >= 0)
    g_progress->record.m_bAbort = 1;
  return 0;
}

class PanasonicTest : public BusTest {
 protected:
  PanasonicTest() { EXPECT_EQ(1, TheSim().SimSetAdapters(2)); }
  ~PanasonicTest() override {
    m_scanner.reset();
    g_progress = nullptr;
  }
  void Add(const std::string& settings) {
    ASSERT_EQ(1, TheSim().SimAddTarget(kHost, kTarget, 0, "Panasonic", settings.c_str())) << TheSim().LastError();
  }
  CPanasonicScanner* Make() {
    m_scanner.reset();
    m_scanner.reset(new CPanasonicScanner(HostPath().c_str()));
    m_scanner->m_pLog = &m_log;
    return m_scanner.get();
  }
  DWORD Query(const char* key) { return TheSim().Value(kHost, kTarget, 0, key); }
  static std::string Profile(const char* key) {
    char text[64] = {};
    GetPrivateProfileStringA("Adjust", key, "", text, sizeof text, ProfilePath().c_str());
    return text;
  }
  static void SetProfile(const char* key, const char* value) {
    WritePrivateProfileStringA("Adjust", key, value, ProfilePath().c_str());
  }
  template <class F>
  DWORD Raised(F&& call) {
    return zbtest::CodeOf<CZDriverException>(call);
  }

  RecordingLog m_log;
  std::unique_ptr<CPanasonicScanner> m_scanner;
};

TEST_F(PanasonicTest, BothModelsAndTheirDeviceRecords) {
  struct Case {
    const char* settings;
    WORD type;
    const char* product;
    std::vector<std::string> pages;
  } cases[] = {
      {"Model=FX-RS308C", 1, "FX-RS308C", {}},
      {"Model=FX-RS308C ADF", 5, "FX-RS308C ADF", {"Legal", "Letter", "A4", "Invoice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Add(c.settings);
    CPanasonicScanner* s = Make();
    ASSERT_EQ(0u, s->m_dwError);
    EXPECT_EQ(c.type, s->m_wScannerType);
    EXPECT_STREQ("Panasonic", s->m_pszVendorID);
    EXPECT_STREQ(c.product, s->m_pszProductID);
    std::vector<std::string> pages;
    for (WORD i = 0; i < s->m_nPaperSizes; ++i) pages.push_back(s->m_pPaperSizes[i]);
    EXPECT_EQ(c.pages, pages);
    EXPECT_EQ(Size(10199, 16799), s->m_dwBedSize);
    EXPECT_EQ(Size(10199, 16799), s->m_dwFullBedSize);
    EXPECT_EQ(Size(10199, 16799), s->m_dwFeederBedSize);
    EXPECT_EQ(2u, s->m_dwBWDepth);
    EXPECT_EQ(256u, s->m_dwGrayDepth);
    EXPECT_EQ(0x01000000u, s->m_dwColorDepth);
    EXPECT_EQ(9u, s->m_dwInterleaveCaps);
    EXPECT_EQ(Size(50, 50), s->m_dwResolution);
    ASSERT_EQ(12u, s->m_nStdRes);
    EXPECT_EQ(Size(600, 600), s->m_pStdRes[11]);
    ASSERT_EQ(551u, s->m_nCustomRes);
    EXPECT_EQ(Size(301, 301), s->m_pCustomRes[251]);
    ASSERT_EQ(9, s->m_nBWHalftones);
    EXPECT_STREQ("Spiral", s->m_pBWHalftones[0]);
    EXPECT_STREQ("Horizontal", s->m_pBWHalftones[8]);
  }
}

TEST_F(PanasonicTest, FeederPageSizesAndColourInterleave) {
  Add("Model=FX-RS308C ADF");
  CPanasonicScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  EXPECT_EQ(1, s->SetADFPageSize(3));
  EXPECT_EQ(Size(6599, 10199), s->m_dwBedSize);
  EXPECT_EQ(3, s->m_nPaperSize);
  EXPECT_EQ(0, s->SetADFPageSize(4));
  EXPECT_EQ(Size(10199, 16799), s->m_dwBedSize);
  EXPECT_EQ(3, s->m_nPaperSize);
  const DWORD want[3] = {1, 1, 8};
  for (WORD mode = 0; mode < 3; ++mode) {
    s->m_wColorMode = mode;
    EXPECT_EQ(want[mode], s->GetColorInterleave()) << mode;
  }
}

TEST_F(PanasonicTest, EdgeEmphasisSurvivesARestartWithinItsRange) {
  Add("");
  SetProfile("EdEmp", nullptr);
  EXPECT_EQ(0, Make()->m_byEdgeEmphasis);
  m_scanner->m_byEdgeEmphasis = 3;
  m_scanner.reset();
  EXPECT_EQ("3", Profile("EdEmp"));
  EXPECT_EQ(3, Make()->m_byEdgeEmphasis);
  for (const char* stored : {"9", "300", "-2"}) {
    m_scanner.reset();
    SetProfile("EdEmp", stored);
    EXPECT_EQ(stored[0] == '-' ? 0 : 4, Make()->m_byEdgeEmphasis) << stored;
  }
  m_scanner.reset();
  SetProfile("EdEmp", nullptr);
}

// The Adjust page's contrast, brightness and threshold sliders show the
// low byte of the device's word and store a value as the whole word (the
// high byte cleared); the edge emphasis slider stays within the scanner's
// levels.
TEST_F(PanasonicTest, TheAdjustSlidersShowTheLowByteAndStoreWholeValues) {
  Add("");
  CPanasonicScanner* s = Make();
  CPanasonicAdjustPage page(nullptr);
  page.SetDriver(s);
  ASSERT_EQ(4, page.GetSliderCount());
  WORD CDeviceDriver::*const fields[3] = {&CDeviceDriver::m_nContrast, &CDeviceDriver::m_nBrightness,
                                          &CDeviceDriver::m_nThreshold};
  for (int i = 0; i < 3; ++i) {
    s->*fields[i] = static_cast<WORD>(0x1F0 + i);
    EXPECT_EQ(0xF0 + i, page.GetValue(i)) << i;
    page.StoreValue(i, static_cast<short>(0x20 + i));
    EXPECT_EQ(0x20 + i, s->*fields[i]) << i;
  }
  page.StoreValue(3, 9);
  EXPECT_EQ(4, page.GetValue(3));
}

// The text of each sense the scanner can report; a hardware error by the
// detail code in its own sense bytes.
TEST_F(PanasonicTest, SenseTexts) {
  struct Case {
    const char* fault;
    int detail;
    UINT text;
  } cases[] = {
      {"check 00 1 0 00 00", 0, IDS_PAN_NO_SENSE},       {"check 00 1 2 04 01", 0, IDS_PAN_NOT_READY},
      {"check 00 1 5 24 00", 0, IDS_PAN_ILLEGAL_REQUEST}, {"check 00 1 6 29 00", 0, IDS_PAN_UNIT_ATTENTION},
      {"check 00 1 3 11 00", 0, IDS_PAN_SENSE_UNKNOWN},  {"busy 100 00", 0, IDS_PAN_SENSE_UNKNOWN},
      {"check 00 1 4 44 00", 0, IDS_PAN_SENSE_UNKNOWN},  {"check 00 1 4 44 00", 1, IDS_PAN_CPU_ERROR},
      {"check 00 1 4 44 00", 2, IDS_PAN_ROM_ERROR},      {"check 00 1 4 44 00", 3, IDS_PAN_IO_ERROR},
      {"check 00 1 4 44 00", 4, IDS_PAN_RAM_ERROR},      {"check 00 1 4 44 00", 10, IDS_PAN_RAM_ERROR},
      {"check 00 1 4 44 00", 11, IDS_PAN_SENSE_UNKNOWN}, {"check 00 1 4 44 00", 21, IDS_PAN_SHADING},
      {"check 00 1 4 44 00", 22, IDS_PAN_PLATEN_END},    {"check 00 1 4 44 00", 23, IDS_PAN_PAPER_JAM},
      {"check 00 1 4 44 00", 24, IDS_PAN_FEEDER_OPEN},   {"check 00 1 4 44 00", 25, IDS_PAN_TOS1},
      {"check 00 1 4 44 00", 26, IDS_PAN_HOMEFEED},      {"check 00 1 4 44 00", 27, IDS_PAN_LAMP_TIMEOUT},
      {"check 00 1 4 44 00", 28, IDS_PAN_LAMP_PREHEAT},  {"check 00 1 4 44 00", 29, IDS_PAN_SENSE_UNKNOWN},
  };
  Add("");
  CPanasonicScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  for (const Case& c : cases) {
    Add("HardwareDetail=" + std::to_string(c.detail));
    Fault(kHost, kTarget, 0, c.fault);
    ASSERT_TRUE(s->SelectDevice());
    EXPECT_EQ(0, s->TestUnitReady()) << c.fault;
    EXPECT_EQ(c.text, s->SenseTextId(s->GetLibrary())) << c.fault << " detail " << c.detail;
  }
  // Sense data of 18 bytes holds no detail code: never read past its end.
  ASSERT_EQ(1, TheSim().SimAddTarget(kHost, kTarget, 0, "Generic", ""));
  Fault(kHost, kTarget, 0, "check 00 1 4 44 00");
  ASSERT_TRUE(s->SelectDevice());
  EXPECT_EQ(0, s->TestUnitReady());
  EXPECT_EQ(UINT(IDS_PAN_SENSE_UNKNOWN), s->SenseTextId(s->GetLibrary()));
}

TEST_F(PanasonicTest, UnitAttentionIsWaitedOutAndNotReadyEndsAfterThirtyTries) {
  Add("UnitAttention=On");
  CPanasonicScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  Add("UnitAttention=On");
  ASSERT_TRUE(s->SelectDevice());
  ClearSeams();
  EXPECT_EQ(1, s->CheckReady());
  // The second try comes after a wait of 250 ms.
  EXPECT_GE(Waits(), 1u);
  EXPECT_EQ(2u, Query("count.00"));
  Fault(kHost, kTarget, 0, "notready 1000");
  EXPECT_EQ(0, s->CheckReady());
  EXPECT_EQ(32u, Query("count.00"));
  EXPECT_EQ(kNotReady, s->m_status.wSenseKey);
}

// A cancel seen while the scanner has nothing ready: no bytes, the code of a
// cancel and no box; the stop sends the self-test, and the next scan starts
// afresh.
TEST_F(PanasonicTest, ACancelledReadAndTheStopAfterIt) {
  Add("BufferScript=clear clear clear clear");
  CPanasonicScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  ProgressRecorder progress;
  progress.abortAfter = 1;
  g_progress = &progress;
  s->m_pProgress = &progress.record;
  s->m_pfnCheckProgress = reinterpret_cast<decltype(s->m_pfnCheckProgress)>(&CheckProgress);
  s->m_dwResolution = Size(100, 100);
  s->m_wColorMode = 1;
  s->m_dwColorBits = 256;
  s->m_window = {100, 100, 300, 150};
  ASSERT_EQ(0u, Raised([&] { EXPECT_EQ(1, s->StartScan()); }));
  std::vector<BYTE> buffer(200 * 50, 0xA5);
  EXPECT_EQ(0u, s->Read(buffer.data(), static_cast<DWORD>(buffer.size())));
  EXPECT_EQ(11u, s->m_dwError);
  EXPECT_EQ(1, s->m_bReadFailed);
  EXPECT_TRUE(TheSeams().boxes.empty());
  EXPECT_EQ(0u, Query("count.28"));
  EXPECT_EQ(0u, Raised([&] { EXPECT_EQ(0, s->StopScan()); }));
  EXPECT_EQ(1u, Query("selftests"));
  // The next scan: no code left, no self-test at its stop.
  progress = ProgressRecorder();
  ASSERT_EQ(0u, Raised([&] { EXPECT_EQ(1, s->StartScan()); }));
  EXPECT_EQ(0u, s->m_dwError);
  EXPECT_EQ(buffer.size(), s->Read(buffer.data(), static_cast<DWORD>(buffer.size())));
  EXPECT_EQ(0u, Raised([&] { EXPECT_EQ(1, s->StopScan()); }));
  EXPECT_EQ(1u, Query("selftests"));
}

// The feeder takes at most 300 dpi: at 301 the box, and no window is sent.
TEST_F(PanasonicTest, TheFeederAtMoreThan300Dpi) {
  Add("Model=FX-RS308C ADF;Sheets=2");
  CPanasonicScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  s->m_wADFMode = 1;
  s->m_wColorMode = 1;
  s->m_dwColorBits = 256;
  s->m_window = {0, 0, 300, 100};
  for (WORD dpi : {300, 301}) {
    ClearSeams();
    s->m_dwResolution = Size(dpi, dpi);
    const DWORD windows = Query("count.24");
    const DWORD raised = Raised([&] { s->StartScan(); });
    if (dpi == 300) {
      EXPECT_EQ(0u, raised);
      EXPECT_EQ(windows + 1, Query("count.24"));
      EXPECT_TRUE(TheSeams().boxes.empty());
      s->StopScan();
    } else {
      EXPECT_EQ(0x600u, raised);
      EXPECT_EQ(windows, Query("count.24"));
      ASSERT_EQ(1u, TheSeams().boxes.size());
      EXPECT_EQ("Device Reports a resolution > 300dpi in ADF mode", TheSeams().boxes[0].text);
      EXPECT_EQ("SCSI Error!", TheSeams().boxes[0].caption);
      EXPECT_EQ(UINT(MB_ICONEXCLAMATION), TheSeams().boxes[0].type & MB_ICONMASK);
    }
  }
}

// The window is cut to the bed at the scan resolution: the feeder's page
// (Invoice: 6599 x 10199) before the cut, the last page kept for an index
// that names none; a grey window carries the B/W halftone index as its
// pattern, padding 0x80 and image type 1.
TEST_F(PanasonicTest, TheWindowIsCutToTheBedOrTheFeedersPage) {
  Add("Model=FX-RS308C ADF;Sheets=5");
  CPanasonicScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  s->m_dwResolution = Size(100, 100);
  s->m_wColorMode = 1;
  s->m_dwColorBits = 256;
  s->m_nBWHalftone = 3;
  struct Case {
    WORD feeder, page;
    DWORD width, length;  // 1/1200 inch the window carries
  } cases[] = {
      {0, 0, 848 * 12, 1399 * 12},       // the bed: 10199 x 16799
      {1, 3, 548 * 12, 849 * 12},        // Invoice
      {1, 7, 548 * 12, 849 * 12},        // no page: Invoice kept
      {1, 1, 848 * 12, 1099 * 12},       // Letter: 10199 x 13199
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("feeder " + std::to_string(c.feeder) + " page " + std::to_string(c.page));
    s->m_wADFMode = c.feeder;
    s->m_nPaperSize = c.page;
    s->m_window = {0, 0, 2000, 2000};
    ASSERT_EQ(0u, Raised([&] { s->StartScan(); }));
    auto list = [&](int from, int n) {
      DWORD v = 0;
      for (int i = 0; i < n; ++i) v = (v << 8) | Query(("list." + std::to_string(from + i)).c_str());
      return v;
    };
    EXPECT_EQ(c.width, list(22, 4));
    EXPECT_EQ(c.length, list(26, 4));
    EXPECT_EQ(2u, list(33, 1));
    EXPECT_EQ(3u, list(35, 2));
    EXPECT_EQ(0x80u, list(37, 1));
    EXPECT_EQ(1u, list(48, 1));
    EXPECT_EQ(c.feeder ? 0x80u : 0x40u, Query("scan.flags"));
    s->StopScan();
  }
}

}  // namespace
}  // namespace fwscsi
