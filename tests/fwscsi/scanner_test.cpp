// The SCSI scanner base with the tests' own scanner class, linked into the
// test program: construction and the bus search, the "Choose Scanner"
// dialog, the window, the read loop in passes, progress and cancel through
// the engine's callback, and the SCSI failure reports.
#include <algorithm>
#include <memory>

#include "devframe/scsi_res.h"
#include "except/driver_exception.h"
#include "fixture.h"
#include "fwscsi_ids.h"
#include "testscanner.h"
#include "zbtest/code_of.h"
#include "zbtest/own_window.h"

namespace fwscsi {
namespace {

constexpr DWORD Res(WORD x, WORD y) { return (DWORD(x) << 16) | y; }

// The engine's progress callback as the device calls it.
struct EngineProgress {
  ProgressObjectRecord record = {};
  std::vector<std::pair<int32_t, int32_t>> reports;
  int32_t abortAbove = -1;  // the abort word goes to 1 once a report exceeds this (-1: never)
};
EngineProgress* g_engine = nullptr;

int16_t WINAPI EngineCheckProgress(int32_t done, int32_t total, ProgressObjectRecord* progress) {
  EXPECT_EQ(&g_engine->record, progress);
  g_engine->reports.push_back({done, total});
  if (g_engine->abortAbove >= 0 && done > g_engine->abortAbove) g_engine->record.m_bAbort = 1;
  return 0;
}

// Answers "Choose Scanner" when it shows: reads its lines, picks a line and
// presses OK.
struct ChooseScript {
  int shown = 0;
  int pick = 1;
  std::vector<std::string> lines;
  UINT_PTR timer = 0;
} g_choose;

void CALLBACK ChooseTimer(HWND, UINT, UINT_PTR, DWORD) {
  HWND dlg = zbtest::FindOwnWindow("#32770", "Choose Scanner");
  if (!dlg) return;
  KillTimer(nullptr, g_choose.timer);
  g_choose.timer = 0;
  ++g_choose.shown;
  HWND list = GetDlgItem(dlg, IDC_CHOOSE_SCANNER_LIST);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[256] = {};
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    g_choose.lines.push_back(text);
  }
  g_choose.lines.push_back(SendMessageA(list, LB_GETCURSEL, 0, 0) == 0 ? "(first selected)" : "(other selected)");
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(g_choose.pick), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHOOSE_SCANNER_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
}

class ScannerTest : public BusTest {
 protected:
  ScannerTest() {
    FwConfig() = FwScannerConfig();
    g_engine = &m_engine;
    g_choose = ChooseScript();
  }
  ~ScannerTest() override {
    m_scanner.reset();
    if (g_choose.timer) KillTimer(nullptr, g_choose.timer);
    g_engine = nullptr;
    CAspiLibrary::SetLibraryFileForTest(nullptr);
  }

  CFwTestScanner* Make(const std::string& engine = HostPath()) {
    m_scanner.reset(new CFwTestScanner(engine.c_str()));
    m_scanner->m_pLog = &m_log;
    return m_scanner.get();
  }
  // A scanner found at 0:3 and an image window set on it.
  CFwTestScanner* Ready(WORD mode, DWORD bits, DeviceWindow window, WORD dpi = 300) {
    AddScanner(0, 3);
    WriteLists("0 ", "3 ", "0 ");
    CFwTestScanner* s = Make();
    EXPECT_EQ(0u, s->m_dwError);
    s->m_dwResolution = Res(dpi, dpi);
    s->m_wColorMode = mode;
    s->m_dwColorBits = bits;
    s->m_window = window;
    return s;
  }
  void AttachEngine() {
    m_scanner->m_pProgress = &m_engine.record;
    m_scanner->m_pfnCheckProgress =
        reinterpret_cast<decltype(m_scanner->m_pfnCheckProgress)>(&EngineCheckProgress);
  }
  // What a call raised: the device exception's code, or 0.
  template <class F>
  DWORD Raised(F&& call) {
    return zbtest::CodeOf<CZDriverException>(call);
  }
  // Whether the log holds these lines one after the other.
  bool LogHas(const std::vector<std::string>& run) const {
    return std::search(m_log.lines.begin(), m_log.lines.end(), run.begin(), run.end()) != m_log.lines.end();
  }

  RecordingLog m_log;
  EngineProgress m_engine;
  std::unique_ptr<CFwTestScanner> m_scanner;
};

// --- construction and the bus search ---------------------------------------------

TEST_F(ScannerTest, FindsTheScannerOnTheBusAndRemembersIt) {
  AddScanner(0, 3);
  CFwTestScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  EXPECT_EQ(0, s->m_nHost);
  EXPECT_EQ(3, s->m_wTarget);
  EXPECT_EQ(0, s->m_wLun);
  EXPECT_EQ(0, s->m_wSelectedIndex);
  // The profile had nothing: one probe of 0:0, then the whole bus.
  EXPECT_EQ(3u, m_trace->Of(0x00).size());
  EXPECT_EQ(8u, m_trace->Of(0x12).size());
  EXPECT_EQ("0", ReadList("ValidHostIDs"));
  EXPECT_EQ("3", ReadList("ValidDeviceIDs"));
  EXPECT_EQ("0", ReadList("ValidLuns"));
  // The mode word went to the library once; the progress dialog is gone.
  EXPECT_EQ(1u, TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "mode"));
  EXPECT_EQ(nullptr, zbtest::FindOwnWindow("#32770", "Scanning Host: 0 ID: 7"));
  EXPECT_TRUE(TheSeams().boxes.empty());
  EXPECT_STREQ("Zembra Test", s->m_pszVendorID);
  EXPECT_STREQ("SCSI-2 Test Scanner", s->m_pszProductID);
  EXPECT_EQ((10200u << 16) | 16800u, s->m_dwBedSize);

  // The next start needs only the remembered address.
  m_trace->Clear();
  Make();
  ASSERT_EQ(0u, m_scanner->m_dwError);
  std::vector<TraceLine> lines = m_trace->Lines();
  ASSERT_EQ(4u, lines.size());  // three TEST UNIT READY and one INQUIRY
  for (const TraceLine& l : lines) EXPECT_EQ("0:3:0", l.address);
}

TEST_F(ScannerTest, SeveralScannersAreOfferedInChooseScanner) {
  AddScanner(0, 2);
  AddScanner(0, 5, 0, "Revision=2.01");
  g_choose.timer = SetTimer(nullptr, 0, 20, ChooseTimer);
  CFwTestScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  EXPECT_EQ(1, g_choose.shown);
  EXPECT_EQ(std::vector<std::string>({"ZEMBRA   SCSI-2 SCANNER   1.00 @ Host: 0 ID: 2 LUN: 0",
                                      "ZEMBRA   SCSI-2 SCANNER   2.01 @ Host: 0 ID: 5 LUN: 0",
                                      "(first selected)"}),
            g_choose.lines);
  EXPECT_EQ(1, s->m_wSelectedIndex);
  EXPECT_EQ(5, s->m_wTarget);
  // Every match was remembered, each number followed by one blank (which
  // the profile does not hand back).
  std::string hosts, devices, luns;
  s->GetSearch()->BuildProfileLists(&hosts, &devices, &luns);
  EXPECT_EQ("0 0 ", hosts);
  EXPECT_EQ("2 5 ", devices);
  EXPECT_EQ("0 0 ", luns);
  EXPECT_EQ("0 0", ReadList("ValidHostIDs"));
  EXPECT_EQ("2 5", ReadList("ValidDeviceIDs"));
  EXPECT_EQ("0 0", ReadList("ValidLuns"));
}

TEST_F(ScannerTest, OneScannerIsTakenWithoutAsking) {
  AddScanner(0, 6);
  g_choose.timer = SetTimer(nullptr, 0, 20, ChooseTimer);
  CFwTestScanner* s = Make();
  ASSERT_EQ(0u, s->m_dwError);
  // Give a dialog the time to show, were there one.
  for (int i = 0; i < 10; ++i) {
    Sleep(10);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  EXPECT_EQ(0, g_choose.shown);
  EXPECT_EQ(6, s->m_wTarget);
}

TEST_F(ScannerTest, NoScannerLeavesTheObjectUnusable) {
  AddScanner(0, 2, 0, "Vendor=OTHER");
  CFwTestScanner* s = Make();
  EXPECT_EQ(0x400u, s->m_dwError);
  EXPECT_EQ(-1, s->m_nHost);
  ASSERT_EQ(1u, TheSeams().boxes.size());
  EXPECT_EQ("No Scanner!", TheSeams().boxes[0].text);
  EXPECT_EQ("", ReadList("ValidHostIDs"));
}

TEST_F(ScannerTest, ALibraryThatIsMissingOrDoesNotStartLeavesTheObjectUnusable) {
  struct Case {
    const char* name;
    bool missing;
    WORD startup;
    const char* text;
  };
  for (const Case& c : {Case{"missing", true, 0, "There was a problem loading ZQJASP16.DLL."},
                        Case{"no adapter", false, ZQ_ERR_NO_ADAPTER, "No SCSI host adapter was found."}}) {
    SCOPED_TRACE(c.name);
    TheSim().SimReset();
    AddScanner(0, 3);
    ClearSeams();
    CAspiLibrary::SetLibraryFileForTest(c.missing ? Scratch().Path("NOSUCH.DLL").c_str() : nullptr);
    TheSim().SimSetStartupStatus(c.startup);
    CFwTestScanner* s = Make();
    EXPECT_EQ(0x400u, s->m_dwError);
    ASSERT_EQ(1u, TheSeams().boxes.size());
    EXPECT_EQ("SCSI Error!", TheSeams().boxes[0].caption);
    EXPECT_EQ(c.text, TheSeams().boxes[0].text);
    EXPECT_EQ(UINT(MB_OK | MB_ICONINFORMATION), TheSeams().boxes[0].type);
    EXPECT_EQ(nullptr, s->GetSearch());
  }
}

TEST_F(ScannerTest, AnEngineThatIsMissingKeepsItsCodeAndStartsNoScsi) {
  AddScanner(0, 3);
  CFwTestScanner* s = Make(Scratch().Path("noengine.dll"));
  EXPECT_EQ(0x500u, s->m_dwError);
  EXPECT_EQ(nullptr, s->GetLibrary());
  EXPECT_TRUE(m_trace->Lines().empty());
  EXPECT_TRUE(TheSeams().boxes.empty());
}

// --- commands ----------------------------------------------------------------------

TEST_F(ScannerTest, TheStandardCommandsGoToTheScannersAddress) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 100});
  TheSim().SimAddTarget(0, 4, 0, kGeneric, "");
  ScsiAddress elsewhere = {0, 4, 0};
  s->GetLibrary()->SelectDevice(&elsewhere);
  m_trace->Clear();
  EXPECT_NE(0, s->SelectDevice());
  EXPECT_NE(0, s->TestUnitReady());
  EXPECT_NE(0, s->ReserveUnit());
  EXPECT_EQ(1u, TheSim().Value(0, 3, 0, "reserved"));
  EXPECT_NE(0, s->ReleaseUnit());
  EXPECT_NE(0, s->ObjectPosition(3));
  EXPECT_EQ(3u, TheSim().Value(0, 3, 0, "position"));
  std::vector<TraceLine> lines = m_trace->Lines();
  ASSERT_EQ(4u, lines.size());
  for (const TraceLine& l : lines) EXPECT_EQ("0:3:0", l.address);
  EXPECT_EQ(std::vector<int>({0x31, 3, 0, 0, 0, 0, 0, 0, 0, 0}), lines[3].cdb);
  // SCAN with window 0 (no window set yet: the device refuses it).
  EXPECT_EQ(0, s->Scan(0));
  EXPECT_EQ(std::vector<int>({0x1B, 0, 0, 0, 1, 0}), m_trace->Of(0x1B).at(0).cdb);
  s->m_nHost = -1;
  EXPECT_EQ(10u, Raised([&] { s->SelectDevice(); }));
  EXPECT_EQ(10u, s->m_dwError);
}

TEST_F(ScannerTest, WaitUntilReadyPollsEvery250msAndGivesUpInBoundedTime) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 100});
  ASSERT_EQ(1, s->StartScan());
  m_trace->Clear();
  Fault(0, 3, 0, "notready 2");
  ClearSeams();
  EXPECT_EQ(1, s->WaitUntilReady());
  EXPECT_EQ(3u, m_trace->Of(0x00).size());
  // Each failed TEST UNIT READY: one wait of its own (not BUSY), one Delay.
  EXPECT_GE(Waits(), 4u);

  // A scanner that never gets ready: given up after the poll limit of the
  // clock (each reading of the test clock is 250 ms), before the tries run out.
  Fault(0, 3, 0, "notready 100000");
  m_trace->Clear();
  ClearSeams();
  const DWORD started = TheSeams().now;
  EXPECT_EQ(0, s->WaitUntilReady());
  const DWORD took = TheSeams().now - started;
  EXPECT_GE(took, kScsiPollLimitMs);
  EXPECT_LT(took, kScsiPollLimitMs + 2000);
  EXPECT_LT(m_trace->Of(0x00).size(), static_cast<size_t>(kReadyTries));

  // BUSY at every try: the BUSY retries count against the same limit, and
  // the whole wait stays within a minute.
  Fault(0, 3, 0, "busy 100000 00");
  ClearSeams();
  const DWORD busyStart = TheSeams().now;
  EXPECT_EQ(0, s->WaitUntilReady());
  EXPECT_LT(TheSeams().now - busyStart, 60000u);
  Fault(0, 3, 0, "");
  // The read loop reports it as a failed scan.
  std::vector<BYTE> buffer(100);
  EXPECT_EQ(0u, s->Read(buffer.data(), 100));
  EXPECT_TRUE(m_trace->Of(0x28).empty());
  EXPECT_EQ(0x600u, s->m_dwError);
}

// --- the window ------------------------------------------------------------------------

struct WindowCase {
  const char* name;
  WORD mode;
  DWORD bits;
  WORD bwHalftone;
  WORD onePass, limit;
  DeviceWindow in;
  // Expected:
  int right, bottom;
  WORD composition, bpp, halftone, padding;
  WORD passes;
  DWORD bytesPerLine, widthUnits, lengthUnits;
};

TEST_F(ScannerTest, BuildWindowFillsTheWindowFromTheSettings) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 100});
  const std::vector<WindowCase> cases = {
      // Grey, 2551 pixels wide where the bed allows 2550.
      {"grey at the bed's edge", 1, 256, 0, 1, 0, {0, 0, 2551, 100}, 2550, 100, 2, 8, 0, 0, 1, 2550, 10200, 400},
      {"grey, odd width", 1, 256, 0, 1, 0, {10, 20, 111, 120}, 110, 120, 2, 8, 0, 0, 1, 100, 400, 400},
      {"black and white", 0, 2, 0, 1, 0, {0, 0, 2551, 100}, 2544, 100, 0, 1, 0, 0x80, 1, 318, 10176, 400},
      {"black and white, narrow", 0, 2, 0, 1, 0, {0, 0, 100, 10}, 96, 10, 0, 1, 0, 0x80, 1, 12, 384, 40},
      {"halftone", 0, 2, 3, 1, 0, {0, 0, 64, 10}, 64, 10, 1, 1, 3, 0x80, 1, 8, 256, 40},
      {"colour in one pass", 2, 16777216, 0, 1, 0, {0, 0, 2551, 10}, 2550, 10, 5, 24, 0, 0, 1, 7650, 10200, 40},
      {"colour in three passes", 2, 16777216, 0, 0, 0, {0, 0, 2551, 10}, 2551, 10, 5, 8, 0, 0, 3, 2551, 10204,
       40},
      {"three passes, limited", 2, 16777216, 0, 0, 1, {0, 0, 2551, 10}, 2550, 10, 5, 8, 0, 0, 3, 2550, 10200, 40},
      // Lower than the bed (14 inches: 4200 lines at 300 dpi).
      {"longer than the bed", 1, 256, 0, 1, 0, {0, 100, 200, 5000}, 200, 4200, 2, 8, 0, 0, 1, 200, 800, 16400},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    s->m_wColorMode = c.mode;
    s->m_dwColorBits = c.bits;
    s->m_nBWHalftone = c.bwHalftone;
    s->m_window = c.in;
    CSetWindowCmd w(48);
    const DWORD perPass = s->BuildWindow(&w, 1, c.onePass, c.limit);
    EXPECT_EQ(c.right, s->m_window.right);
    EXPECT_EQ(c.bottom, s->m_window.bottom);
    EXPECT_EQ(c.composition, w.GetImageComposition());
    EXPECT_EQ(c.bpp, w.GetBitsPerPixel());
    EXPECT_EQ(c.halftone, w.GetHalftonePattern());
    EXPECT_EQ(c.padding, w.GetPaddingType());
    EXPECT_EQ(c.passes, s->m_wPasses);
    EXPECT_EQ(c.bytesPerLine, s->m_dwBytesPerLine);
    EXPECT_EQ(c.widthUnits, w.GetWidth());
    EXPECT_EQ(c.lengthUnits, w.GetLength());
    EXPECT_EQ(DWORD(c.in.left) * 4, w.GetUpperLeftX());
    EXPECT_EQ(DWORD(c.in.top) * 4, w.GetUpperLeftY());
    EXPECT_EQ(300, w.GetXResolution());
    EXPECT_EQ(300, w.GetYResolution());
    EXPECT_EQ(1200u, w.GetBaseUnits());
    EXPECT_EQ(128, w.GetBrightness());
    EXPECT_EQ(128, w.GetContrast());
    EXPECT_EQ(128, w.GetThreshold());
    EXPECT_EQ(DWORD(c.bottom - c.in.top) * c.bytesPerLine, perPass);
    EXPECT_EQ(perPass, s->m_dwBytesPerPass);
  }
}

TEST_F(ScannerTest, AnyOtherColourSettingLeavesPassesAndLinesAsTheyWere) {
  CFwTestScanner* s = Ready(2, 256, {0, 0, 100, 10});
  s->m_wPasses = 3;
  s->m_dwBytesPerLine = 77;
  CSetWindowCmd w(48);
  EXPECT_EQ(770u, s->BuildWindow(&w, 1, 1, 0));
  EXPECT_EQ(3, s->m_wPasses);
  EXPECT_EQ(0, w.GetImageComposition());
  EXPECT_EQ(0, w.GetBitsPerPixel());
  EXPECT_EQ(100, s->m_window.right);
  // Little-endian when asked.
  CSetWindowCmd le(48);
  s->BuildWindow(&le, 0, 1, 0);
  EXPECT_EQ(0x2C, le.GetData()[10]);
  EXPECT_EQ(0x01, le.GetData()[11]);
}

TEST_F(ScannerTest, SendWindowSetsUpThePassCounters) {
  CFwTestScanner* s = Ready(2, 16777216, {0, 0, 100, 60});
  CSetWindowCmd w(48);
  w.SetDescriptorLength(40);
  s->BuildWindow(&w, 1, 0, 0);
  EXPECT_EQ(6000u, s->m_dwBytesPerPass);
  s->m_dwPassBytesRead = 5;
  EXPECT_EQ(1, s->SendWindow(&w, 1));
  EXPECT_EQ(1, s->m_wPassNumber);
  EXPECT_EQ(18000u, s->m_dwImageBytes);
  EXPECT_EQ(0u, s->m_dwPassBytesRead);
  EXPECT_EQ(1, s->SendWindow(&w, 0));
  EXPECT_EQ(2, s->m_wPassNumber);
  EXPECT_EQ(1, s->SendWindow(&w, 0));
  EXPECT_EQ(3, s->m_wPassNumber);
  EXPECT_EQ(18000u, s->m_dwImageBytes);
  s->m_wColorMode = 1;
  s->m_dwColorBits = 256;
  s->BuildWindow(&w, 1, 1, 0);
  EXPECT_EQ(1, s->SendWindow(&w, 1));
  EXPECT_EQ(0, s->m_wPassNumber);
  EXPECT_EQ(s->m_dwBytesPerPass, s->m_dwImageBytes);
  // The device received the window as built: 48 bytes, big-endian.
  std::vector<TraceLine> windows = m_trace->Of(0x24);
  ASSERT_EQ(4u, windows.size());
  EXPECT_EQ(48u, windows.back().len);
  EXPECT_EQ(300u, TheSim().Value(0, 3, 0, "window.xres"));
  EXPECT_EQ(400u, TheSim().Value(0, 3, 0, "window.width"));
  EXPECT_EQ(100u, TheSim().Value(0, 3, 0, "window.pixels"));
}

TEST_F(ScannerTest, ARefusedWindowIsReportedAndRaisesError10) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  Fault(0, 3, 0, "refuse 24");
  CSetWindowCmd w(48);
  s->BuildWindow(&w, 1, 1, 0);
  EXPECT_EQ(10u, Raised([&] { s->SendWindow(&w, 1); }));
  EXPECT_EQ(10u, s->m_dwError);
  EXPECT_TRUE(LogHas({"SCSI-2 Test Scanner: 10", "SCSI-2 Test Scanner: Failed to set the window."}));
  EXPECT_TRUE(LogHas({"      window right: 100", "      window bottom: 60"}));
  EXPECT_TRUE(LogHas({"      SenseKey:5", "      Additional Sense:36", "      Additional Sense Qualifier:0"}));
  ASSERT_EQ(1u, TheSeams().boxes.size());
  EXPECT_EQ("SK=5, SA=36, SQ=0", TheSeams().boxes[0].caption);
}

// --- reading ------------------------------------------------------------------------

struct ScanCase {
  const char* name;
  WORD mode;
  DWORD bits;
  DeviceWindow window;  // pixels at 300 dpi
  int composition, bpp;
  DWORD transferBuffer;
};

TEST_F(ScannerTest, ScansTheChartAsTheDeviceSamplesIt) {
  const std::vector<ScanCase> cases = {
      {"grey", 1, 256, {30, 200, 330, 300}, 2, 8, 65536},
      {"colour", 2, 16777216, {0, 600, 200, 700}, 5, 24, 65536},
      {"black and white", 0, 2, {0, 1100, 320, 1200}, 0, 1, 65536},
      {"grey in small pieces", 1, 256, {0, 0, 300, 120}, 2, 8, 1000},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TheSim().SimReset();
    CFwTestScanner* s = Ready(c.mode, c.bits, c.window);
    TheSim().SimSetTransferBuffer(c.transferBuffer);
    m_trace->Clear();  // the reset switched the trace off
    ASSERT_EQ(1, s->StartScan());
    const DeviceWindow& w = s->m_window;
    const std::vector<BYTE> want = Expected(w.left * 4u, w.top * 4u, (w.right - w.left) * 4u,
                                            (w.bottom - w.top) * 4u, 300, 300, c.composition, c.bpp);
    ASSERT_EQ(want.size(), s->m_dwImageBytes);
    std::vector<BYTE> got(want.size(), 0xEE);
    EXPECT_EQ(want.size(), s->Read(got.data(), static_cast<DWORD>(got.size())));
    EXPECT_EQ(0u, s->m_dwError);
    EXPECT_TRUE(want == got);
    EXPECT_EQ(0u, TheSim().Value(0, 3, 0, "remaining"));
    // Every READ(10) moved whole lines, at most 65535 bytes and what the
    // library's buffer holds.
    for (const TraceLine& l : m_trace->Of(0x28)) {
      EXPECT_EQ(0u, l.len % s->m_dwBytesPerLine);
      EXPECT_LE(l.len, std::min<DWORD>(65535, c.transferBuffer));
    }
    EXPECT_TRUE(LogHas({"Trying to read " + std::to_string(want.size())}));
  }
}

TEST_F(ScannerTest, ThreePassColourReadsPassAfterPass) {
  FwConfig().onePass = false;
  CFwTestScanner* s = Ready(2, 16777216, {0, 0, 100, 60});
  ASSERT_EQ(1, s->StartScan());
  EXPECT_EQ(6000u, s->m_dwBytesPerPass);
  EXPECT_EQ(18000u, s->m_dwImageBytes);
  const std::vector<BYTE> red = Expected(0, 0, 400, 240, 300, 300, 5, 8, 0);
  const std::vector<BYTE> green = Expected(0, 0, 400, 240, 300, 300, 5, 8, 1);
  const std::vector<BYTE> blue = Expected(0, 0, 400, 240, 300, 300, 5, 8, 2);
  std::vector<BYTE> got(10000);
  EXPECT_EQ(10000u, s->Read(got.data(), 10000));
  EXPECT_EQ(std::vector<WORD>({1}), s->m_nextPassCalls);
  EXPECT_EQ(1, s->m_nFinishCalls);
  EXPECT_TRUE(std::equal(red.begin(), red.end(), got.begin()));
  EXPECT_TRUE(std::equal(green.begin(), green.begin() + 4000, got.begin() + 6000));
  EXPECT_EQ(2, s->m_wPassNumber);
  EXPECT_EQ(4000u, s->m_dwPassBytesRead);
  EXPECT_EQ(10000u, s->m_dwBytesRead);
  std::vector<BYTE> rest(8000);
  EXPECT_EQ(8000u, s->Read(rest.data(), 8000));
  EXPECT_EQ(std::vector<WORD>({1, 2}), s->m_nextPassCalls);
  EXPECT_TRUE(std::equal(green.begin() + 4000, green.end(), rest.begin()));
  EXPECT_TRUE(std::equal(blue.begin(), blue.end(), rest.begin() + 2000));
  EXPECT_EQ(3u, TheSim().Value(0, 3, 0, "scans"));
  // Beyond the image: nothing to read and no endless asking.
  std::vector<BYTE> more(100);
  EXPECT_EQ(0u, s->Read(more.data(), 100));
  EXPECT_EQ(0x600u, s->m_dwError);
}

TEST_F(ScannerTest, ReadWhileAnErrorIsSetSendsNothing) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  ASSERT_EQ(1, s->StartScan());
  m_trace->Clear();
  s->m_dwError = 10;
  std::vector<BYTE> buffer(1000);
  EXPECT_EQ(0u, s->Read(buffer.data(), 1000));
  EXPECT_TRUE(m_trace->Lines().empty());
}

TEST_F(ScannerTest, ReadWithoutAWindowFailsInsteadOfAskingForever) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  std::vector<BYTE> buffer(1000);
  EXPECT_EQ(0u, s->Read(buffer.data(), 1000));
  EXPECT_EQ(0x600u, s->m_dwError);
  EXPECT_TRUE(m_trace->Of(0x28).empty());
  EXPECT_TRUE(LogHas({"Failed to read, Got:0"}));
}

TEST_F(ScannerTest, ReadCountsOnlyTheBytesTheDeviceMoved) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 30});
  ASSERT_EQ(1, s->StartScan());
  Fault(0, 3, 0, "short 28 1 150");
  const std::vector<BYTE> want = Expected(0, 0, 400, 120, 300, 300, 2, 8);
  std::vector<BYTE> got(want.size());
  EXPECT_EQ(want.size(), s->Read(got.data(), static_cast<DWORD>(got.size())));
  EXPECT_TRUE(want == got);
  std::vector<TraceLine> reads = m_trace->Of(0x28);
  ASSERT_EQ(3u, reads.size());
  EXPECT_EQ(150u, reads[0].moved);  // short: the loop asks again for the rest
  EXPECT_EQ(2800u, reads[1].len);   // whole lines of the rest
  EXPECT_EQ(50u, reads[2].len);     // the line the short piece broke
  // A request that is no whole number of lines still gets every byte.
  EXPECT_EQ(0u, TheSim().Value(0, 3, 0, "remaining"));
}

TEST_F(ScannerTest, ACheckConditionDuringReadIsReportedWithTheExactSenseText) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  ASSERT_EQ(1, s->StartScan());
  Fault(0, 3, 0, "check 28 1 3 11 00");
  std::vector<BYTE> buffer(6000);
  EXPECT_EQ(0u, s->Read(buffer.data(), 6000));
  EXPECT_EQ(10u, s->m_dwError);
  EXPECT_TRUE(LogHas({"Failed to read, Got:0", "The device reported a check condition.", " ",
                      "Sense Information:", "      SenseKey:3", "      Additional Sense:17",
                      "      Additional Sense Qualifier:0", "Interpretation:", "The test scanner reports a failure.",
                      " ", " ", "Transport Information:", "      Host State:0", "      Target State:2",
                      "Interpretation:", "Host reports no error", "Device reports a check condition"}));
  EXPECT_TRUE(std::any_of(m_log.lines.begin(), m_log.lines.end(),
                          [](const std::string& l) { return l.rfind("** exception EX_ERROR", 0) == 0; }));
  ASSERT_EQ(1u, TheSeams().boxes.size());
  EXPECT_EQ("SK=3, SA=17, SQ=0", TheSeams().boxes[0].caption);
  EXPECT_EQ("The test scanner reports a failure.", TheSeams().boxes[0].text);
  EXPECT_EQ(UINT(MB_OK | MB_ICONINFORMATION), TheSeams().boxes[0].type);
}

TEST_F(ScannerTest, TheTransportReportNamesHostAndTargetStatus) {
  struct Case {
    const char* name;
    const char* fault;
    std::vector<std::string> lines;
    const char* caption;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"selection timeout", "timeout",
       {"      Host State:17", "      Target State:0", "Interpretation:", "Host Reports a selection timeout",
        "Device reports no error"},
       "SK=0, SA=0, SQ=0", "The test scanner reports a failure."},
      {"busy", "busy 1000",
       {"      Host State:0", "      Target State:8", "Interpretation:", "Host reports no error",
        "Device reports busy"},
       "SK=0, SA=0, SQ=0", "The test scanner reports a failure."},
      {"not ready", "notready 1",
       {"      Host State:0", "      Target State:2", "Interpretation:", "Host reports no error",
        "Device reports a check condition"},
       "SK=2, SA=4, SQ=1", "The test scanner is not ready."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheSim().SimReset();
    CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
    m_log.lines.clear();
    ClearSeams();
    Fault(0, 3, 0, c.fault);
    EXPECT_EQ(0, s->TestUnitReady());
    EXPECT_EQ(10u, Raised([&] { s->ThrowScsiError(); }));
    std::vector<std::string> run = {" ", "Transport Information:"};
    run.insert(run.end(), c.lines.begin(), c.lines.end());
    EXPECT_TRUE(LogHas(run));
    ASSERT_EQ(1u, TheSeams().boxes.size());
    EXPECT_EQ(c.caption, TheSeams().boxes[0].caption);
    EXPECT_EQ(c.text, TheSeams().boxes[0].text);
  }
}

// --- progress and cancel through the engine's dialog ------------------------------------

TEST_F(ScannerTest, ProgressIsTheShareOfTheCurrentRequest) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  struct Case {
    DWORD delivered, chunk, request;
    LONG value, range;
    int32_t reported;
  };
  AttachEngine();
  for (const Case& c : {Case{0, 500, 1000, 50, 100, 25}, Case{500, 500, 1000, 50, 100, 75},
                        Case{0, 500, 1000, -1, 100, 0}, Case{0, 500, 1000, 101, 100, 0},
                        // Above 21 MB the 32-bit products would overflow.
                        Case{30000000, 10000000, 40000000, 50, 100, 87},
                        Case{4000000000u, 200000000, 4200000000u, 100, 100, 100}}) {
    m_engine.reports.clear();
    s->m_dwDelivered = c.delivered;
    s->m_dwChunk = c.chunk;
    s->m_dwRequest = c.request;
    s->ReportProgress(c.value, c.range);
    ASSERT_EQ(1u, m_engine.reports.size());
    EXPECT_EQ(c.reported, m_engine.reports[0].first) << c.delivered << " " << c.value;
    EXPECT_EQ(c.range, m_engine.reports[0].second);
  }
  // No progress object or no callback: nothing is reported, nothing fails.
  m_engine.reports.clear();
  s->m_pProgress = nullptr;
  s->ReportProgress(50, 100);
  AttachEngine();
  s->m_pfnCheckProgress = nullptr;
  s->ReportProgress(50, 100);
  s->m_dwRequest = 0;
  AttachEngine();
  s->ReportProgress(50, 100);
  EXPECT_TRUE(m_engine.reports.empty());
  // The callbacks check their scanner.
  ScsiProgressCallback(50, 100, nullptr);
  EXPECT_EQ(0, ScsiAbortCallback(nullptr));
}

TEST_F(ScannerTest, ReadReportsEveryPieceToTheEngine) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 10});
  ASSERT_EQ(1, s->StartScan());
  AttachEngine();
  TheSim().SimSetTransferBuffer(300);
  std::vector<BYTE> buffer(1000);
  EXPECT_EQ(1000u, s->Read(buffer.data(), 1000));
  const std::vector<std::pair<int32_t, int32_t>> want = {{0, 100}, {32, 100}, {65, 100}, {100, 100}};
  EXPECT_EQ(want, m_engine.reports);
}

TEST_F(ScannerTest, ACancelEndsReadWithTheBytesDeliveredSoFar) {
  FwConfig().onePass = false;
  CFwTestScanner* s = Ready(2, 16777216, {0, 0, 100, 60});
  ASSERT_EQ(1, s->StartScan());
  AttachEngine();
  TheSim().SimSetTransferBuffer(1000);
  m_engine.abortAbove = 60;  // during the second step of the Read
  std::vector<BYTE> buffer(10000);
  EXPECT_EQ(6000u, s->Read(buffer.data(), 10000));
  EXPECT_EQ(0u, s->m_dwError);
  EXPECT_TRUE(TheSeams().boxes.empty());
  int aborts = 0;
  for (const TraceLine& l : m_trace->Lines()) aborts += l.abort && l.accepted;
  EXPECT_EQ(1, aborts);
  EXPECT_TRUE(LogHas({"Failed to read, Got:6000", "The command was cancelled."}));
}

TEST_F(ScannerTest, ACancelTheLibraryRefusesCanBeGivenUpInTheBox) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  ASSERT_EQ(1, s->StartScan());
  AttachEngine();
  TheSim().SimSetTransferBuffer(1000);
  Fault(0, 3, 0, "abort refuse");
  m_engine.abortAbove = 0;
  TheSeams().answers = {IDCANCEL};
  std::vector<BYTE> buffer(6000);
  EXPECT_EQ(6000u, s->Read(buffer.data(), 6000));
  EXPECT_EQ(0u, s->m_dwError);
  ASSERT_EQ(1u, TheSeams().boxes.size());
  EXPECT_EQ("Cancel Error", TheSeams().boxes[0].caption);
  EXPECT_TRUE(Expected(0, 0, 400, 240, 300, 300, 2, 8) == buffer);
}

// --- pages and boxes ---------------------------------------------------------------------

class CTestLogoPage : public CObject {};

CObject* MakeLogoPage(CTabPageDialog*, CDeviceDriver* device, EXBROADCASTPROC) {
  EXPECT_NE(nullptr, device);
  return new CTestLogoPage;
}

TEST_F(ScannerTest, CreatePagesAddsTheLogoPage) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  EXPECT_EQ(1, s->CreatePages(nullptr));  // no page factory registered: no page
  EXPECT_EQ(0, s->m_pPageList->m_nCount);
  EXPECT_TRUE(LogHas({"SCSI-2 Test Scanner: 0", "SCSI-2 Test Scanner: Created common pages OK."}));
  CScsiScanner::SetLogoPageFactory(&MakeLogoPage);
  EXPECT_EQ(1, s->CreatePages(nullptr));
  CScsiScanner::SetLogoPageFactory(nullptr);
  ASSERT_EQ(1, s->m_pPageList->m_nCount);
  EXPECT_STREQ("Custom", s->m_pPageList->m_pszName);
  s->m_dwError = 10;
  EXPECT_EQ(0, s->CreatePages(nullptr));
}

TEST_F(ScannerTest, MessageBoxesTakeTheirTextsFromTheStringTable) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  ClearSeams();
  s->MessageBoxFromIds(IDS_SCSI_ERROR_CAPTION, IDS_SCSI_NO_SCANNER, MB_OK);
  s->MessageBoxFromTextAndId(IDS_SCSI_CANCEL_CAPTION, "text", MB_OKCANCEL);
  s->MessageBoxFromStrings("a", "b", MB_YESNO);
  ASSERT_EQ(3u, TheSeams().boxes.size());
  EXPECT_EQ("SCSI Error!", TheSeams().boxes[0].caption);
  EXPECT_EQ("No Scanner!", TheSeams().boxes[0].text);
  EXPECT_EQ("Cancel Error", TheSeams().boxes[1].caption);
  EXPECT_EQ("text", TheSeams().boxes[1].text);
  EXPECT_EQ("b", TheSeams().boxes[2].caption);
  EXPECT_EQ(UINT(MB_YESNO), TheSeams().boxes[2].type);
  s->LoadVendorName(IDS_FW_SENSE);
  EXPECT_STREQ("The test scanner reports a failure.", s->m_pszVendorID);
}

CObject* MakeNoPage(CTabPageDialog*, CDeviceDriver*, EXBROADCASTPROC) { return nullptr; }

TEST_F(ScannerTest, ALogoPageThatCannotBeMadeFailsThePagesWithCode0x700) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  CScsiScanner::SetLogoPageFactory(&MakeNoPage);
  const WORD made = s->CreatePages(nullptr);
  CScsiScanner::SetLogoPageFactory(nullptr);
  EXPECT_EQ(0, made);
  EXPECT_EQ(0x700u, s->m_dwError);
  EXPECT_EQ(0, s->m_pPageList->m_nCount);
  EXPECT_TRUE(LogHas({"SCSI-2 Test Scanner: 1792", "SCSI-2 Test Scanner: Failed to load a page."}));
}

TEST_F(ScannerTest, TheCatalogueIsHiddenWhileAnErrorIsPending) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  s->m_wCatalogCount = 4;
  EXPECT_EQ(4, s->GetThumbCount());
  s->m_dwError = 10;
  EXPECT_EQ(0, s->GetThumbCount());
}

TEST_F(ScannerTest, RaiseErrorThrowsItsCodeWithTheReportLoggedOnce) {
  CFwTestScanner* s = Ready(1, 256, {0, 0, 100, 60});
  for (DWORD code : {0x600u, 0x400u, 10u}) {
    m_log.lines.clear();
    s->m_dwError = 0;
    EXPECT_EQ(code, Raised([&] { s->RaiseError(code, "detail"); }));
    EXPECT_EQ(code, s->m_dwError);
    EXPECT_EQ(1, std::count_if(m_log.lines.begin(), m_log.lines.end(),
                               [](const std::string& l) { return l.rfind("** exception EX_", 0) == 0; }))
        << "code " << code;
  }
}

}  // namespace
}  // namespace fwscsi
