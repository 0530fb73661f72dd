// devkelm, the Ricoh IS/FS2 and IBM 2456 module, through the engine's
// binding against simulated Ricoh scanners: the capabilities it learns from
// vital-product-data pages given byte by byte, the read path against the
// image computed from the chart and the scanner's documented layout, the
// width check, the buffer status, the feeder, the FS2's recovery and the
// sense texts.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bound_module.h"
#include "ricoh_ids.h"
#include "ricohscanner.h"
#include "support/scanner_ds_exception.h"
#include "zbtest/sense_keys.h"

using namespace zbtest::sense;

namespace fwscsi {
namespace {

constexpr DWORD Size(WORD width, WORD length) { return (DWORD(width) << 16) | length; }
constexpr WORD kTarget = 2;

// The bytes the scanner sends for a window (pixels at `res`), in its own
// layout: colour as red, green and blue runs of a line, grey with 0 = white,
// neutral brightness, contrast and threshold.
std::vector<BYTE> Raw(unsigned res, const DeviceWindow& w, int mode) {
  std::vector<BYTE> out;
  const unsigned P = w.right - w.left, N = w.bottom - w.top;
  for (unsigned j = 0; j < N; ++j) {
    std::vector<BYTE> line(mode == 2 ? 3 * P : P, 0);
    for (unsigned i = 0; i < P; ++i) {
      const Rgb c = Chart((w.left + i) * 1200 / res, (w.top + j) * 1200 / res);
      if (mode == 2) {
        line[i] = BYTE(c.r);
        line[P + i] = BYTE(c.g);
        line[2 * P + i] = BYTE(c.b);
      } else {
        line[i] = BYTE(255 - (77 * c.r + 150 * c.g + 29 * c.b) / 256);
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

class RicohTest : public BoundModuleTest {
 protected:
  RicohTest() : BoundModuleTest("ricoh", "devkelm.dll") { Fresh(); }
  CRicohScanner& Device() { return *static_cast<CRicohScanner*>(Ds().GetDevice()); }
  void AddRicoh(const std::string& settings) {
    ASSERT_EQ(1, TheSim().SimAddTarget(0, kTarget, 0, "Ricoh", settings.c_str())) << TheSim().LastError();
  }
  // A scanner and the module bound to it.
  void Open(const std::string& settings) {
    AddRicoh(settings);
    ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  }
  DWORD Query(const char* key) { return TheSim().Value(0, kTarget, 0, key); }
  std::vector<DWORD> StdRes() {
    DWORD* list = nullptr;
    const DWORD n = Ds().GetStdRes(&list);
    return std::vector<DWORD>(list, list + n);
  }
  std::vector<std::string> Names(WORD n, char** names) { return std::vector<std::string>(names, names + n); }
};

// ---------------------------------------------------------------------------
// Capabilities from the pages

// Page F0 of 30 bytes: basic resolutions, steps, maximum and minimum
// resolutions, the two standard sets, the widest and longest scan, grey.
std::string PageF0(unsigned basic, unsigned steps, unsigned maxRes, unsigned minRes, unsigned set1, unsigned set2,
                   unsigned long width, unsigned long length, bool grey) {
  unsigned char d[30] = {};
  d[1] = 0xF0;
  d[3] = 26;
  d[5] = BYTE(basic >> 8), d[6] = BYTE(basic), d[7] = BYTE(basic >> 8), d[8] = BYTE(basic);
  d[9] = BYTE(steps);
  d[10] = BYTE(maxRes >> 8), d[11] = BYTE(maxRes), d[12] = BYTE(maxRes >> 8), d[13] = BYTE(maxRes);
  d[14] = BYTE(minRes >> 8), d[15] = BYTE(minRes), d[16] = BYTE(minRes >> 8), d[17] = BYTE(minRes);
  d[18] = BYTE(set1), d[19] = BYTE(set2);
  for (int k = 0; k < 4; ++k) d[20 + k] = BYTE(width >> (24 - 8 * k)), d[24 + k] = BYTE(length >> (24 - 8 * k));
  d[28] = grey ? 0x08 : 0;
  std::string s;
  char b[4];
  for (unsigned char v : d) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  return "PageF0=" + s + ";";
}
// Page C0 of 16 bytes: feeder, colour and halftone flags, widest line.
std::string PageC0(bool feeder, bool colour, bool halftones, unsigned line, BYTE code = 0xC0) {
  char b[128];
  std::snprintf(b, sizeof b, "PageC0=00 %02X 00 0C %02X 00 00 %02X 00 00 00 00 00 00 %02X %02X;", code, feeder ? 1 : 0,
                (colour ? 8 : 0) | (halftones ? 2 : 0), line >> 8, line & 0xFF);
  return b;
}

struct CapsCase {
  const char* name;
  const char* model;
  std::string pages;  // Pages, PageC0, PageF0, BadPages settings
  WORD type;
  DWORD bed, resolution, grey, colour;
  std::vector<DWORD> standard;
  DWORD customCount;
  std::vector<std::string> pageSizes;
  WORD halftones;
  const char* vendor;
  const char* product;
};

const unsigned kSet100to400[2] = {0x29, 0x50};  // 100 150 200 | 300 400

TEST_F(RicohTest, TheCapabilityTableFollowsTheVitalProductDataPages) {
  const CapsCase cases[] = {
      {"flatbed", "IS410",
       "Pages=00 C0 F0;" + PageC0(false, true, true, 3400) + PageF0(400, 0x11, 400, 100, kSet100to400[0], kSet100to400[1], 3400, 5600, true),
       1, Size(10200, 16800), Res(100, 100), 0x100, 0x01000000,
       {Res(100, 100), Res(150, 150), Res(200, 200), Res(300, 300), Res(400, 400)}, 301, {}, 10, "Ricoh", "IS410"},
      // No page F0: no resolution at all, 50 dpi and the default bed.
      {"no_page_f0", "IS410", "Pages=00 C0;" + PageC0(false, false, false, 3400), 1, Size(9840, 15240), Res(50, 50), 0, 0,
       {}, 0, {}, 0, "Ricoh", "IS410"},
      // Page F0 unreadable: 60 dpi only.
      {"page_f0_fails", "IS410", "Pages=00 C0 F0;BadPages=F0;" + PageC0(false, false, false, 3400), 1, Size(9840, 15240),
       Res(60, 60), 0, 0, {Res(60, 60)}, 0, {}, 0, "Ricoh", "IS410"},
      // F0 before C0: the feeder is found, but the page sizes are not offered.
      {"f0_before_c0", "IS50",
       "Pages=00 F0 C0;" + PageC0(true, false, false, 3440) + PageF0(400, 0, 400, 100, 0, 0, 430, 5700, false), 5,
       Size(10320, 17100), Res(100, 100), 0, 0, {Res(100, 100)}, 0, {}, 0, "Ricoh", "IS50"},
      // A feeder and a bed exactly 10200 x 16800: no Legal.
      {"legal_needs_more_than_legal", "IS410",
       "Pages=00 C0 F0;" + PageC0(true, false, false, 3400) + PageF0(1200, 0, 1200, 1200, 0, 0, 10200, 16800, false), 5,
       Size(10200, 16800), Res(1200, 1200), 0, 0, {Res(1200, 1200)}, 0, {"A4", "B5", "A5", "Letter"}, 0, "Ricoh", "IS410"},
      {"legal_and_a3", "IS410",
       "Pages=00 C0 F0;" + PageC0(true, false, false, 3400) + PageF0(1200, 0, 1200, 1200, 0, 0, 14032, 19843, false), 5,
       Size(14032, 19843), Res(1200, 1200), 0, 0, {Res(1200, 1200)}, 0, {"A4", "B5", "A5", "Letter", "Legal", "A3"}, 0,
       "Ricoh", "IS410"},
      // The 60 dpi bit counts only above a smaller minimum; a maximum above
      // 1200 dpi is a standard resolution of its own.
      {"sixty_below_the_minimum", "IS410",
       "Pages=00 C0 F0;" + PageC0(false, false, false, 3400) + PageF0(400, 0, 1600, 50, 0x80, 0x01, 3400, 5600, false), 1,
       Size(10200, 16800), Res(50, 50), 0, 0, {Res(50, 50), Res(60, 60), Res(1200, 1200), Res(1600, 1600)}, 0, {}, 0,
       "Ricoh", "IS410"},
      {"sixty_is_the_minimum", "IS410",
       "Pages=00 C0 F0;" + PageC0(false, false, false, 3400) + PageF0(400, 0, 400, 60, 0x80, 0, 3400, 5600, false), 1,
       Size(10200, 16800), Res(60, 60), 0, 0, {Res(60, 60)}, 0, {}, 0, "Ricoh", "IS410"},
      // An IS60 counts its width in units of 8 pixels.
      {"is60_width_by_eight", "IS60",
       "Pages=00 C0 F0;" + PageC0(false, false, false, 3400) + PageF0(400, 0, 400, 100, 0, 0, 1000, 5600, false), 1,
       Size(24000, 16800), Res(100, 100), 0, 0, {Res(100, 100)}, 0, {}, 0, "Ricoh", "IS60"},
      // Page C0's flags count only in a reply that names page C0.
      {"c0_flags_need_its_code", "IS410",
       "Pages=00 C0 F0;" + PageC0(true, true, true, 3400, 0x00) + PageF0(400, 0, 400, 100, 0, 0, 3400, 5600, false), 1,
       Size(10200, 16800), Res(100, 100), 0, 0, {Res(100, 100)}, 0, {}, 0, "Ricoh", "IS410"},
      // Five codes in page 00: only the three the 7-byte reply holds count.
      {"three_codes_at_most", "IS410", "Page00=06 00 00 05 00 00 00 C0 F0;", 1, Size(9840, 15240), Res(50, 50), 0, 0, {}, 0,
       {}, 0, "Ricoh", "IS410"},
      // An IBM-branded IS60 is an IS60 of Ricoh; only the 2456-001 is IBM's.
      {"ibm_is60", "IS60", "Vendor=IBM;", 5, Size(10320, 17100), Res(100, 100), 0x100, 0x01000000,
       {Res(100, 100), Res(150, 150), Res(200, 200), Res(300, 300), Res(400, 400)}, 0,
       {"A4", "B5", "A5", "Letter", "Legal"}, 10, "Ricoh", "IS60"},
      {"ibm_2456", "2456", "", 1, Size(10200, 16800), Res(100, 100), 0x100, 0x01000000,
       {Res(100, 100), Res(150, 150), Res(200, 200), Res(300, 300), Res(400, 400)}, 301, {}, 10, "IBM", "2456-001"},
  };
  for (const CapsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(std::string("Model=") + c.model + ";" + c.pages);
    EXPECT_EQ(c.type, Ds().GetScannerType());
    EXPECT_EQ(c.bed, Ds().GetBedSize());
    EXPECT_EQ(c.bed, Device().m_dwFullBedSize);
    EXPECT_EQ(c.resolution, Device().m_dwResolution);
    EXPECT_EQ(2u, Ds().GetBWDepth());
    EXPECT_EQ(c.grey, Ds().GetGrayScaleDepth());
    EXPECT_EQ(c.colour, Ds().GetColorDepth());
    EXPECT_EQ(c.standard, StdRes());
    DWORD* custom = nullptr;
    EXPECT_EQ(c.customCount, Ds().GetCustRes(&custom));
    EXPECT_EQ(c.pageSizes, Names(Ds().GetNumADFPageSizes(), Ds().GetADFPageSizeNames()));
    EXPECT_EQ(c.halftones, Ds().GetNumBWHalftones());
    EXPECT_STREQ(c.vendor, Ds().GetVendorID());
    EXPECT_STREQ(c.product, Ds().GetProductID());
    Fresh();
  }
  EXPECT_EQ("", Boxes());
}

// A scanner just powered on answers its first command with a unit
// attention: the search still finds it and the first scan works.
TEST_F(RicohTest, AUnitAttentionAfterPowerOnSpoilsNeitherTheSearchNorTheScan) {
  Open("Model=IS410;UnitAttention=On");
  EXPECT_STREQ("IS410", Ds().GetProductID());
  EXPECT_EQ(0u, Query("unitattention"));
  bool reported = false;
  for (const TraceLine& t : m_trace->Lines()) reported = reported || t.sense == "6/29/00";
  EXPECT_TRUE(reported);
  const DeviceWindow w = {30, 40, 230, 80};
  Setup(150, 1, w);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  std::vector<BYTE> got(8000);
  EXPECT_EQ(8000u, Ds().Read(got.data(), 8000));
  EXPECT_EQ("", Boxes());
}

TEST_F(RicohTest, TheHalftoneNamesAreTheTenPatternsInOrder) {
  Open("Model=IS410");
  const std::vector<std::string> names = Names(Ds().GetNumBWHalftones(), Ds().GetBWHalftones());
  EXPECT_EQ((std::vector<std::string>{"4x8 45 deg", "6x6 90 deg", "6x8 60 deg", "8x8 90 deg", "6x12 45 deg",
                                      "8x10 60 deg", "8x12 60 deg", "8x16 45 deg", "16x16 90 deg", "8x8 Bayer"}),
            names);
}

TEST_F(RicohTest, AProductOutsideTheTableOrNoScannerLeavesTheModuleUnusable) {
  AddScanner(0, 3);  // a generic scanner, not a Ricoh
  EXPECT_NE(0u, Code([&] { Ds().InitLibrary(m_path.c_str()); }));
  EXPECT_EQ("SCSI Error!\tNo Scanner!\n", Boxes());
}

TEST_F(RicohTest, TheFeederPageSizesSetTheBedAndNoneGivesTheFullBedBack) {
  Open("Model=IS50");
  struct Row {
    WORD index;
    DWORD bed;
    WORD result;
  };
  const Row rows[] = {{0, Size(9921, 14031), 1},  {1, Size(8598, 12141), 1},  {2, Size(6987, 9921), 1},
                      {3, Size(10199, 13199), 1}, {4, Size(10200, 16800), 1}, {5, Size(14031, 19842), 1},
                      {6, Size(14031, 19842), 0}, {0xFFFF, Size(10320, 17100), 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(r.result, Device().SetADFPageSize(r.index));
    EXPECT_EQ(r.bed, Device().m_dwBedSize);
    if (r.index < 6) { EXPECT_EQ(r.index, Device().m_nPaperSize); }
  }
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(RicohTest, ColourRunsAreExchangedLineByLineAndGreyIsInverted) {
  Open("Model=IS410");
  // 1000 pixels of colour: lines of 3000 bytes. A read of 9500 bytes gives
  // three whole lines exchanged and the fourth line's first 500 bytes as the
  // scanner sent them.
  const DeviceWindow w = {100, 50, 1100, 60};
  Setup(150, 2, w);
  EXPECT_EQ(2u, Ds().GetColorInterleave());
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  const std::vector<BYTE> raw = Raw(150, w, 2);
  std::vector<BYTE> got(9500);
  EXPECT_EQ(9500u, Ds().Read(got.data(), 9500));
  for (unsigned line = 0; line < 3; ++line)
    for (unsigned i = 0; i < 1000; ++i) {
      const size_t at = line * 3000 + i;
      ASSERT_EQ(raw[at + 2000], got[at]) << "line " << line << " byte " << i;
      ASSERT_EQ(raw[at + 1000], got[at + 1000]);
      ASSERT_EQ(raw[at], got[at + 2000]);
    }
  EXPECT_TRUE(std::equal(got.begin() + 9000, got.end(), raw.begin() + 9000));
  Code([&] { Ds().StopScan(); });

  Fresh();
  Open("Model=IS410");
  const DeviceWindow g = {30, 40, 230, 80};
  Setup(150, 1, g);
  EXPECT_EQ(1u, Ds().GetColorInterleave());
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  const std::vector<BYTE> grey = Raw(150, g, 1);
  std::vector<BYTE> read(grey.size());
  EXPECT_EQ(grey.size(), Ds().Read(read.data(), DWORD(read.size())));
  for (size_t i = 0; i < grey.size(); ++i) ASSERT_EQ(BYTE(~grey[i]), read[i]) << i;
  Code([&] { Ds().StopScan(); });
}

TEST_F(RicohTest, TheBufferStatusAsksForTheWholeReplyAndKeepsTheFilledCount) {
  // The scanner's buffer holds 0x010203 bytes of a larger image.
  Open("Model=IS410;Buffer=66051");
  Setup(300, 1, {0, 0, 1000, 1000});
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  m_trace->Clear();
  EXPECT_EQ(1u, Ds().GetAvailBytes());
  EXPECT_EQ(66051u, Device().m_dwFilledBytes);
  const std::vector<TraceLine> status = m_trace->Of(0x34);
  ASSERT_EQ(1u, status.size());
  EXPECT_EQ((std::vector<int>{0x34, 0, 0, 0, 0, 0, 0, 0, 12, 0}), status[0].cdb);
  Code([&] { Ds().StopScan(); });
}

TEST_F(RicohTest, ACancelEndsTheReadAsACancelAndTheNextScanWorks) {
  Open("Model=IS410");
  ProgressObjectRecord progress = {};
  progress.m_bAbort = 1;
  Ds().SetProgressObject(&progress, &NoProgress);
  const DeviceWindow w = {30, 45, 630, 245};
  Setup(150, 1, w);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  std::vector<BYTE> got(200000);
  EXPECT_EQ(11u, Code([&] { Ds().Read(got.data(), 120000); }));
  EXPECT_NE(-1, m_log.Find("User has cancelled the Scan"));
  Code([&] { Ds().StopScan(); });
  progress.m_bAbort = 0;
  Setup(150, 1, w);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(120000u, Ds().Read(got.data(), 120000));
  Ds().SetProgressObject(nullptr, nullptr);
  EXPECT_EQ("", Boxes());
}

// A transfer buffer smaller than one line is the library's "low memory":
// logged, shown in the SCSI Error box, EX_MEMORY; a buffer back to its size
// scans again.
TEST_F(RicohTest, ATransferBufferSmallerThanALineIsReportedAsLowMemory) {
  Open("Model=IS410");
  const DeviceWindow w = {0, 0, 1000, 10};
  Setup(150, 2, w);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  ASSERT_EQ(1, TheSim().SimSetTransferBuffer(1000));
  std::vector<BYTE> got(30000);
  EXPECT_EQ(2u, Code([&] { Ds().Read(got.data(), 30000); }));
  EXPECT_NE(-1, m_log.Find("Low memory was reported from SCSI."));
  EXPECT_EQ("SCSI Error\tLow memory was reported from SCSI.\n", Boxes());
  Code([&] { Ds().StopScan(); });
  ASSERT_EQ(1, TheSim().SimSetTransferBuffer(65536));
  Setup(150, 2, w);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(30000u, Ds().Read(got.data(), 30000));
}

// ---------------------------------------------------------------------------
// The window, the feeder, the stop

TEST_F(RicohTest, AWindowWiderThanTheWidestLineIsCroppedOrRefused) {
  Open("Model=IS410;MaxLinePixels=500");
  Setup(150, 1, {0, 0, 800, 20});
  Answer(IDOK);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(
      "Crop Error\tThe width you have selected is too large for this unit at this resolution.\nAdjust automatically?\n",
      Boxes());
  EXPECT_EQ(500u, Query("window.width"));
  Code([&] { Ds().StopScan(); });
  Answer(IDCANCEL);
  Setup(150, 1, {0, 0, 800, 20});
  EXPECT_EQ(0x600u, Code([&] { Ds().StartScan(); }));
}

TEST_F(RicohTest, AScannerNamingNoWidestLineHoldsTheWindowToNoLimit) {
  // Without page C0 the widest line is unknown: no box, the window as set.
  Open("Model=IS410;Pages=00 F0;MaxLinePixels=0");
  Setup(150, 1, {0, 0, 800, 20});
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ("", Boxes());
  EXPECT_EQ(800u, Query("window.width"));
  Code([&] { Ds().StopScan(); });
}

TEST_F(RicohTest, AHalftoneChosenForBlackAndWhiteGoesIntoTheWindow) {
  Open("Model=IS410");
  Ds().SetBWHalftone(3);
  Setup(150, 0, {0, 0, 320, 20});
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(1u, Query("list.33"));
  EXPECT_EQ(2u, Query("list.35"));
  EXPECT_EQ(Device().m_nBWHalftone, Query("list.36"));
  EXPECT_NE(0u, Query("list.36"));
  Code([&] { Ds().StopScan(); });
}

TEST_F(RicohTest, TheFeederLoadsBeforeTheScanAndAnEmptyChuteIsQuietOnlyForThePageCount) {
  Open("Model=IS50;Sheets=1");
  // Feeder off: no paper moves, pages without end.
  EXPECT_EQ(0xFFFF, Ds().GetNumPages());
  EXPECT_EQ(0u, Query("count.31"));
  Ds().SetADFMode(1);
  EXPECT_EQ(0xFFFF, Ds().GetNumPages());
  EXPECT_EQ(1u, Query("feeder.loaded"));
  Setup(150, 1, {0, 0, 200, 20});
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(1u, Query("count.31"));  // already loaded: not fed again
  std::vector<BYTE> got(4000);
  EXPECT_EQ(4000u, Ds().Read(got.data(), 4000));
  ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  EXPECT_EQ(0u, Query("feeder.loaded"));
  // The chute is empty now: the page count says so without a box, a scan
  // start shows the scanner's text.
  EXPECT_EQ(0, Ds().GetNumPages());
  EXPECT_EQ("", Boxes());
  Answer(IDCANCEL);
  EXPECT_EQ(0x600u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ("ADF Problem\tDevice Reports paper not present\n", Boxes());
}

TEST_F(RicohTest, AScannerThatNeverGetsReadyFailsTheStartInBoundedTime) {
  Open("Model=IS410");
  Setup(150, 1, {0, 0, 200, 20});
  Fault(0, kTarget, 0, "notready 100000");
  m_log.lines.clear();
  EXPECT_EQ(0x600u, Code([&] { Ds().StartScan(); }));
  // The failure's report is in the log once.
  std::string log;
  int reports = 0;
  for (const std::string& line : m_log.lines) {
    log += line + "\n";
    if (line.find("** exception EX_") != std::string::npos) ++reports;
  }
  EXPECT_EQ(1, reports) << log;
  Fault(0, kTarget, 0, "none");
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
}

TEST_F(RicohTest, OnlyAnFS2IsSelfTestedAfterAReadThatGotNothing) {
  for (const char* model : {"FS2", "IS60"}) {
    SCOPED_TRACE(model);
    Open(std::string("Model=") + model);
    Setup(150, 1, {0, 0, 200, 20});
    ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
    Fault(0, kTarget, 0, "check 28 1 3 11 00");
    std::vector<BYTE> got(4000);
    EXPECT_EQ(10u, Code([&] { Ds().Read(got.data(), 4000); }));
    Code([&] { Ds().StopScan(); });
    const bool fs2 = std::string(model) == "FS2";
    EXPECT_EQ(fs2 ? 1u : 0u, Query("selftests"));
    EXPECT_EQ(fs2 ? 1u : 0u, Query("diagresults"));
    Fresh();
  }
}

// ---------------------------------------------------------------------------
// Sense texts

TEST(RicohSense, EachSenseHasItsText) {
  struct Row {
    WORD key, asc, ascq;
    UINT id;
  };
  const Row rows[] = {
      {kNotReady, 0x3A, 0, IDS_RICOH_NO_PAPER},
      {kHardwareError, 0x3A, 7, IDS_RICOH_NO_PAPER},
      {kHardwareError, 0x80, 2, IDS_RICOH_ADF_24V},
      {kHardwareError, 0x80, 3, IDS_RICOH_ADF_5V},
      {kNotReady, 0x89, 0, IDS_RICOH_ADF_COVER},
      {kNotReady, 0x89, 1, IDS_RICOH_ADF_LIFT},
      {kMediumError, 0x89, 2, IDS_RICOH_ADF_JAM},
      {kMediumError, 0x89, 3, IDS_RICOH_ADF_MISS_FEED},
      {kNoSense, 0x00, 2, IDS_RICOH_END_OF_PAPER},
      {kNoSense, 0x00, 0, IDS_RICOH_NO_SENSE},
      {kNotReady, 0x04, 1, IDS_RICOH_NOT_READY},
      {kMediumError, 0x11, 0, IDS_RICOH_MEDIUM_ERROR},
      {kHardwareError, 0x80, 4, IDS_RICOH_HARDWARE_ERROR},
      {kIllegalRequest, 0x89, 7, IDS_RICOH_ILLEGAL_REQUEST},
      {kUnitAttention, 0x29, 0, IDS_RICOH_UNIT_ATTENTION},
      {kAbortedCommand, 0x47, 0, IDS_RICOH_UNKNOWN_SENSE},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.id, CRicohScanner::SenseTextFor(r.key, r.asc, r.ascq)) << r.key << "/" << r.asc << "/" << r.ascq;
}

// The module gives the framework's progress dialog help contexts of its own:
// its map 112 is the only one in the module.
TEST(RicohResources, TheProgressDialogsHelpMapIsTheModulesOwn) {
  const std::string path = devtest::BinDir() + "devkelm.dll";
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module) << path;
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(112), MAKEINTRESOURCEA(4096));
  ASSERT_NE(nullptr, found);
  const uint32_t expected[] = {112, 33, 4100, 34, 4100, 34, 2, 36, 2, 36, 0, 0};
  ASSERT_EQ(sizeof expected, SizeofResource(module, found));
  auto* map = static_cast<const uint32_t*>(LockResource(LoadResource(module, found)));
  for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) EXPECT_EQ(expected[i], map[i]) << i;
  FreeLibrary(module);
}

}  // namespace
}  // namespace fwscsi
