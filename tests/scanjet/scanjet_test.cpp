// devtorn through the engine's binding against a simulated ScanJet on the
// second host adapter: what the module publishes for each model and answer,
// the sheet feeder's page sizes, the bounds of the read path and of the
// line-art width fix-up, and the page list for each dialog.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bound_module.h"
#include "support/scanner_ds_exception.h"

namespace fwscsi {
namespace {

// Fixture for devtorn.dll against one simulated ScanJet at 1:1:0, which exists because the
// constructor asks for two host adapters. A test describes the scanner with AddScanJet, loads the
// module with InitLibrary, and then compares what Ds() answers with what reached the scanner, seen
// through Query and Sends.
class ScanJetTest : public BoundModuleTest {
 protected:
  ScanJetTest() : BoundModuleTest("hpmod", "devtorn.dll") {
    TheSim().SimSetAdapters(2);
    Fresh();
  }
  // Replaces the scanner, so a loop can call this once per case. The answer of the remove is not
  // checked, because it is 0 when the address is still empty, as on the first call.
  void AddScanJet(const std::string& settings) {
    TheSim().SimRemoveTarget(1, 1, 0);
    ASSERT_EQ(1, TheSim().SimAddTarget(1, 1, 0, "ScanJet", settings.c_str())) << TheSim().LastError();
  }
  DWORD Query(const char* key) { return TheSim().Value(1, 1, 0, key); }
  // The texts of the SENDs since the trace was cleared, ESC as "ESC".
  std::vector<std::string> Sends() {
    std::vector<std::string> out;
    // 0x0A is the SEND opcode. The trace logs its data as text: DATA=1B 2A 66 30 53 HOST=00 comes
    // back as ESC*f0S.
    for (const TraceLine& line : m_trace->Of(0x0A)) {
      const size_t at = line.text.find("DATA=");
      std::string text;
      // A byte takes two hex digits and a space, hence the step of 3. H is no hex digit, so the H
      // of HOST= ends the data. Without DATA= the position is npos and at + 5 wraps round to a
      // small index; the test of at stops the loop before that index is used, and the entry stays
      // empty.
      for (size_t i = at + 5; at != std::string::npos && i + 1 < line.text.size() && line.text[i] != 'H'; i += 3) {
        const int b = std::stoi(line.text.substr(i, 2), nullptr, 16);
        text += b == 0x1B ? std::string("ESC") : std::string(1, char(b));
      }
      out.push_back(text);
    }
    return out;
  }
};

// ---------------------------------------------------------------------------
// What the module publishes

TEST_F(ScanJetTest, PublishesEachModelsResolutionsBedAndDepths) {
  struct Case {
    const char* settings;
    const char* product;
    std::vector<WORD> stdHead;  // the first standard resolutions
    WORD last;                  // the last standard resolution
    DWORD stdCount, custCount;
    // MAKELONG puts the length in the low word and the width in the high word, in 1/1200 inch:
    // 16800 by 10200 is 14 by 8.5 inches.
    DWORD bed;
    DWORD bw, grey, colour;
  };
  // The counts follow from the ends of the lists. From 12 to 800 dpi the standard list is 12 and
  // then 25 to 800 in steps of 25, 1 + 32 = 33 entries; the custom list has 800 - 12 + 1 = 789,
  // one for each whole dpi. From 50 to 410 there are 15 values up to 400 plus 410 itself, 16, and
  // 361 custom ones.
  const Case cases[] = {
      // Limits of 1600 dpi, the model's ceiling 800.
      {"Model=IIcx", "ScanJet IIcx", {12, 25, 50}, 800, 33, 789, MAKELONG(16800, 10200), 2, 0x100, 0x1000000},
      // 1200 and 1600 reported: 1200, the IIIc's ceiling.
      {"Model=IIIc", "ScanJet IIIc", {12, 25, 50}, 1200, 49, 1189, MAKELONG(16800, 10200), 2, 0x100, 0x1000000},
      // 1200 reported, the 4p's ceiling 600; extents 2550 x 3508.
      {"Model=4p", "ScanJet 4p", {12, 25}, 600, 25, 589, MAKELONG(14028, 10200), 2, 0x100, 0x1000000},
      {"Model=IIc;MinResolution=12;MaxXResolution=400;MaxYResolution=500", "ScanJet IIc", {12, 25, 50, 75}, 400,
       17, 389, MAKELONG(13200, 10200), 2, 0x100, 0x1000000},
      // A maximum that is no multiple of 25 ends the list.
      {"Model=IIcx;MinResolution=50;MaxXResolution=410;MaxYResolution=500;Grey=Off;Colour=Off", "ScanJet IIcx",
       {50, 75, 100}, 410, 16, 361, MAKELONG(16800, 10200), 2, 0, 0},
      {"Model=IIcx;Product=C9999A", "ScanJet Series", {12, 25}, 800, 33, 789, MAKELONG(16800, 10200), 2, 0x100,
       0x1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    AddScanJet(c.settings);
    ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str())) << Boxes();
    EXPECT_STREQ("Hewlett Packard", Ds().GetVendorID());
    EXPECT_STREQ(c.product, Ds().GetProductID());
    DWORD* list = nullptr;
    const DWORD n = Ds().GetStdRes(&list);
    ASSERT_EQ(c.stdCount, n);
    for (size_t i = 0; i < c.stdHead.size(); ++i) EXPECT_EQ(Res(c.stdHead[i], c.stdHead[i]), list[i]) << i;
    EXPECT_EQ(Res(c.last, c.last), list[n - 1]);
    DWORD* custom = nullptr;
    const DWORD m = Ds().GetCustRes(&custom);
    ASSERT_EQ(c.custCount, m);
    EXPECT_EQ(Res(c.stdHead[0], c.stdHead[0]), custom[0]);
    EXPECT_EQ(Res(c.last, c.last), custom[m - 1]);
    EXPECT_EQ(c.bed, Ds().GetBedSize());
    EXPECT_EQ(c.bw, Ds().GetBWDepth());
    EXPECT_EQ(c.grey, Ds().GetGrayScaleDepth());
    EXPECT_EQ(c.colour, Ds().GetColorDepth());
    EXPECT_EQ(1, Ds().GetScannerType());
    EXPECT_EQ(0, Ds().GetNumADFPageSizes());
    EXPECT_EQ(4, Ds().GetNumBWHalftones());
    EXPECT_STREQ("Verticle Line", Ds().GetBWHalftones()[3]);
    // Black-and-white first, at the lowest resolution.
    EXPECT_EQ(Res(c.stdHead[0], c.stdHead[0]), Ds().GetCurrentRes());
    Fresh();
  }
  EXPECT_EQ("", Boxes());
}

TEST_F(ScanJetTest, AFeederBringsItsPageSizesAndMinusOneGivesTheFlatbedBack) {
  AddScanJet("Model=IIcx;Sheets=3");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  EXPECT_EQ(5, Ds().GetScannerType());
  ASSERT_EQ(4, Ds().GetNumADFPageSizes());
  char** names = Ds().GetADFPageSizeNames();
  EXPECT_STREQ("Legal", names[0]);
  EXPECT_STREQ("Letter", names[1]);
  EXPECT_STREQ("A4", names[2]);
  EXPECT_STREQ("Invoice", names[3]);
  // Index 2 is A4, cut to whole 1/1200 inch: 297 / 25.4 x 1200 = 14031.5 gives 14031, and 210 /
  // 25.4 x 1200 = 9921.3 gives 9921.
  Ds().SetADFPageSize(2);
  EXPECT_EQ(MAKELONG(14031, 9921), Ds().GetBedSize());
  // 0xFFFF is -1 as a 16-bit value. The bed is the flatbed's again, while m_nPaperSize reads 2.
  Ds().SetADFPageSize(0xFFFF);
  EXPECT_EQ(MAKELONG(16800, 10200), Ds().GetBedSize());
  EXPECT_EQ(2, Ds().GetDevice()->m_nPaperSize);
  // Paper in the chute: pages remain, number not given.
  EXPECT_EQ(0xFFFF, Ds().GetNumPages());
  Fresh();
  // A feeder with no sheets in it. Its 0 has to differ from the 0xFFFF above, which says that
  // there are pages but not how many.
  AddScanJet("Model=IIcx;Feeder=On");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  EXPECT_EQ(0, Ds().GetNumPages());
}

TEST_F(ScanJetTest, AScannerWithoutResolutionsOrOfAnotherVendorIsRefused) {
  for (const char* settings : {"Model=IIcx;Unanswered=10324", "Model=IIcx;Vendor=HPX"}) {
    SCOPED_TRACE(settings);
    AddScanJet(settings);
    // Code gives 0 when the call inside goes through and the error code when it fails, so any
    // other value here means that the module refused to load.
    EXPECT_NE(0u, Code([&] { Ds().InitLibrary(m_path.c_str()); }));
    Fresh();
  }
}

TEST_F(ScanJetTest, ItsSettingsLiveInTheModuleProfileAndSurviveAModuleThatCouldNotStart) {
  const std::string profile = m_folder.Path("devtorn.INI");
  WritePrivateProfileStringA("HPSpecial", "InverseState", "1", profile.c_str());
  WritePrivateProfileStringA("HPSpecial", "FilterIndex", "3", profile.c_str());
  // The SCSI library does not start: the object ends before it reads them.
  ASSERT_EQ(1, TheSim().SimSetStartupStatus(0x11));
  EXPECT_NE(0u, Code([&] { Ds().InitLibrary(m_path.c_str()); }));
  TheSim().SimSetStartupStatus(0);
  Fresh();
  char text[16] = {};
  // The load above failed while the values in the file were still unread. Had the module saved its
  // settings all the same, its own values would have replaced the 1 stored at the start.
  GetPrivateProfileStringA("HPSpecial", "InverseState", "", text, sizeof text, profile.c_str());
  EXPECT_STREQ("1", text);
  // A scanner that starts reads them, sends them and writes them back.
  AddScanJet("Model=IIcx");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  Ds().SetRes(Res(150, 150));
  Ds().SetColorMode(1, 0x100);
  Ds().SetWindow({0, 0, 16, 4});
  ASSERT_EQ(1, Ds().StartScan());
  EXPECT_EQ(0u, Query("a.I"));
  Ds().StopScan();
  Fresh();
  GetPrivateProfileStringA("HPSpecial", "FilterIndex", "", text, sizeof text, profile.c_str());
  EXPECT_STREQ("3", text);
  // The test did not write this key. A missing key would come back as the empty default given
  // here, so the 0 shows that the module wrote it.
  GetPrivateProfileStringA("HPSpecial", "AutoBkState", "", text, sizeof text, profile.c_str());
  EXPECT_STREQ("0", text);
  DeleteFileA(profile.c_str());
}

// ---------------------------------------------------------------------------
// The scan

TEST_F(ScanJetTest, TheWindowInTheScannersUnitsTruncated) {
  struct Case {
    WORD res;
    DeviceWindow window;
    std::vector<std::string> sends;
  };
  // The scanner counts in 1/300 inch. At 300 dpi the numbers pass unchanged; at 200 dpi they are
  // multiplied by 1.5 and cut: left 1 gives 1, top 3 gives 4, the width 101 - 1 = 100 gives 150
  // and the height 43 - 3 = 40 gives 60.
  const Case cases[] = {
      {300, {30, 60, 330, 660}, {"ESC*f30X", "ESC*f60Y", "ESC*f300P", "ESC*f600Q"}},
      {200, {1, 3, 101, 43}, {"ESC*f1X", "ESC*f4Y", "ESC*f150P", "ESC*f60Q"}},
  };
  AddScanJet("Model=IIcx");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.res);
    Ds().SetRes(Res(c.res, c.res));
    Ds().SetColorMode(1, 0x100);
    Ds().SetWindow(c.window);
    m_trace->Clear();
    ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
    std::vector<std::string> window;
    for (const std::string& s : Sends())
      if (s.rfind("ESC*f", 0) == 0 && s != "ESC*f0S") window.push_back(s);
    EXPECT_EQ(c.sends, window);
    Ds().StopScan();
  }
}

TEST_F(ScanJetTest, ReadDeliversAtMostTheImageAndAsksNothingOnceItIsIn) {
  AddScanJet("Model=IIcx");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  Ds().SetRes(Res(150, 150));
  Ds().SetColorMode(2, 0x1000000);
  Ds().SetWindow({30, 40, 130, 60});
  ASSERT_EQ(1, Ds().StartScan());
  const DWORD image = 100 * 3 * 20;
  // The image has 100 x 3 x 20 = 6000 bytes and the buffer three times that, filled with 0xA5, so
  // a read running past the image would change buffer[6000].
  std::vector<BYTE> buffer(3 * image, 0xA5);
  EXPECT_EQ(image, Ds().Read(buffer.data(), DWORD(buffer.size())));
  EXPECT_EQ(0xA5, buffer[image]);
  // count.08 counts the commands with opcode 08, which fetch the image. The second Read must
  // answer 0 without putting another one on the bus, and the end of the image must not count as an
  // error.
  const DWORD receives = Query("count.08");
  EXPECT_EQ(0u, Ds().Read(buffer.data(), DWORD(buffer.size())));
  EXPECT_EQ(receives, Query("count.08"));
  EXPECT_EQ(0u, Ds().GetDevice()->m_dwError);
  EXPECT_EQ(1, Ds().StopScan());
}

// A failed transfer by its cause: the error code, the logged text and the
// box; then the next scan works.
TEST_F(ScanJetTest, AFailedReadEndsWithItsTextAndCodeAndTheNextScanWorks) {
  struct Case {
    const char* name;
    // set runs after StartScan and clear after Read, so the fault hits the transfer and the second
    // scan meets a working bus.
    std::function<void()> set, clear;
    DWORD code;
    const char* text;
    const char* box;
  };
  // The module is given the address of this local, and the cancelled case changes it by reference,
  // so the test detaches it before it ends.
  ProgressObjectRecord progress = {};
  // A line of this window is 130 - 30 = 100 grey bytes, so a transfer buffer of 99 is one byte too
  // small. The last two cases are logged without a box, hence their empty box text.
  const Case cases[] = {
      {"no transfer buffer", [] { TheSim().SimSetTransferBuffer(0); }, [] { TheSim().SimSetTransferBuffer(65536); },
       2, "No Memory Reported from SCSI", "SCSI Error\tNo Memory Reported from SCSI\n"},
      {"buffer below a line", [] { TheSim().SimSetTransferBuffer(99); }, [] { TheSim().SimSetTransferBuffer(65536); },
       2, "Low memory was reported from SCSI.", "SCSI Error\tLow memory was reported from SCSI.\n"},
      {"CDB refused", [] { TheSim().SimSetFault(1, 1, 0, "reject 08"); }, [] { TheSim().SimSetFault(1, 1, 0, "none"); },
       2, "Alloc Failed Reported from SCSI", "SCSI Error\tAlloc Failed Reported from SCSI\n"},
      {"check condition", [] { TheSim().SimSetFault(1, 1, 0, "check 08 1 3 80 01"); },
       [] { TheSim().SimSetFault(1, 1, 0, "none"); }, 10, "A Driver error was reported from SCSI.", ""},
      {"cancelled", [&] { progress.m_bAbort = 1; }, [&] { progress.m_bAbort = 0; }, 11, "User has cancelled the Scan",
       ""},
  };
  AddScanJet("Model=IIcx");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  Ds().SetProgressObject(&progress, &NoProgress);
  const DeviceWindow window = {30, 40, 130, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(m_folder.Path("boxes.txt").c_str());
    Ds().SetRes(Res(150, 150));
    Ds().SetColorMode(1, 0x100);
    Ds().SetWindow(window);
    ASSERT_EQ(1, Ds().StartScan());
    c.set();
    std::vector<BYTE> got(4000);
    EXPECT_EQ(c.code, Code([&] { EXPECT_EQ(0u, Ds().Read(got.data(), 2000)); }));
    EXPECT_NE(-1, m_log.Find(c.text));
    EXPECT_EQ(c.box, Boxes());
    c.clear();
    Code([&] { Ds().StopScan(); });
    Ds().SetWindow(window);
    ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
    EXPECT_EQ(2000u, Ds().Read(got.data(), 4000));
    EXPECT_EQ(1, Ds().StopScan());
  }
  Ds().SetProgressObject(nullptr, nullptr);
}

TEST_F(ScanJetTest, ALineArtWidthThatNeverComesOutInWholeBytesFailsTheStart) {
  // A scanner whose bytes-per-line replies carry no ESC: 0 bytes a line.
  AddScanJet("Model=IIcx;NoEscape=1025");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  Ds().SetRes(Res(300, 300));
  Ds().SetColorMode(0, 2);
  Ds().SetWindow({0, 0, 600, 100});
  m_trace->Clear();
  EXPECT_EQ(0x600u, Code([&] { EXPECT_EQ(0, Ds().StartScan()); }));
  // The start asks for the bytes per line, corrects the width and asks again. As the answer stays
  // 0, a limit on the tries has to end this: 2 to 17 questions are accepted, and no scan may have
  // begun.
  int asked = 0;
  for (const std::string& s : Sends()) asked += s == "ESC*s1025E";
  EXPECT_LE(asked, 17);
  EXPECT_GE(asked, 2);
  EXPECT_EQ(0u, Query("scans"));
  // A grey scan of the same scanner is refused as well: no whole line.
  Ds().SetColorMode(1, 0x100);
  EXPECT_EQ(0x600u, Code([&] { Ds().StartScan(); }));
}

TEST_F(ScanJetTest, TheBlackAndWhiteHalftoneIsSentAsItsPattern) {
  AddScanJet("Model=IIcx");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  Ds().SetRes(Res(150, 150));
  Ds().SetColorMode(0, 2);
  Ds().SetWindow({0, 0, 64, 8});
  // This is not the position in the list of GetBWHalftones, where entry 3 is "Verticle Line". The
  // pattern goes out as two commands.
  Ds().SetBWHalftone(3);  // "Bayer Dither"
  m_trace->Clear();
  ASSERT_EQ(1, Ds().StartScan());
  const std::vector<std::string> sends = Sends();
  EXPECT_NE(sends.end(), std::find(sends.begin(), sends.end(), "ESC*a3T"));
  EXPECT_NE(sends.end(), std::find(sends.begin(), sends.end(), "ESC*a2J"));
  EXPECT_EQ(3u, Query("a.T"));
  EXPECT_EQ(2u, Query("a.J"));
  Ds().StopScan();
}

// ---------------------------------------------------------------------------
// Pages

TEST_F(ScanJetTest, EachDialogGetsAFreshListOfTheTwoPages) {
  AddScanJet("Model=IIcx");
  ASSERT_EQ(1, Ds().InitLibrary(m_path.c_str()));
  // Three rounds, because pages left over from an earlier dialog would make the count 4 and then
  // 6.
  for (int round = 0; round < 3; ++round) {
    Ds().CreatePages(nullptr);
    ASSERT_EQ(2, Ds().GetTabPageCount()) << round;
    // Room for two pointers. GetPageNames is given no size, so the ASSERT on the count has to come
    // first.
    char* names[2] = {};
    Ds().GetPageNames(names);
    EXPECT_STREQ("Custom", names[0]);
    EXPECT_STREQ("Color", names[1]);
  }
}

}  // namespace
}  // namespace fwscsi
