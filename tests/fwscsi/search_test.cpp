// The bus search: the profile stage's walk over the remembered lists, the
// whole-bus stage with the device progress dialog, the wanted strings and
// the lists written back.
#include <algorithm>
#include <memory>

#include "devframe/progressdlg.h"
#include "devframe/scsisearch.h"
#include "fixture.h"

namespace fwscsi {
namespace {

class SearchTest : public BusTest {
 protected:
  // The addresses probed, in order, each once (a probe sends several
  // commands to one address).
  std::vector<std::string> Probes(int opcode) const {
    std::vector<std::string> probes;
    for (const TraceLine& l : m_trace->Of(opcode))
      if (probes.empty() || probes.back() != l.address) probes.push_back(l.address);
    return probes;
  }
};

struct WalkCase {
  const char* name;
  const char* hosts;
  const char* devices;
  WORD adapters;
  std::vector<std::pair<WORD, WORD>> scanners;  // host, target
  std::vector<std::string> probes;
  int found;
};

TEST_F(SearchTest, TheProfileStageWalksBothListsSideBySide) {
  const std::vector<WalkCase> cases = {
      {"one address that answers", "0 ", "4 ", 1, {{0, 4}}, {"0:4:0"}, 1},
      {"three hosts, two devices", "0 0 0 ", "3 4 ", 1, {}, {"0:3:0", "0:4:0"}, 0},
      {"edited without the last blanks", "0 0 0", "3 4", 1, {}, {"0:3:0", "0:4:0"}, 0},
      {"one host, two devices", "0 ", "3 4 ", 1, {{0, 4}}, {"0:3:0"}, 0},
      {"host beyond the adapters", "1 ", "3 ", 1, {{0, 3}}, {}, 0},
      {"a later host beyond the adapters", "0 2 0 ", "3 4 5 ", 2, {{0, 5}}, {"0:3:0"}, 0},
      {"empty lists", "", "", 1, {{0, 0}}, {"0:0:0"}, 1},
      {"two hosts", "0 1 ", "3 5 ", 2, {{0, 3}, {1, 5}, {0, 5}}, {"0:3:0", "1:5:0"}, 2},
      {"not numeric", "x ", "y ", 1, {{0, 0}}, {"0:0:0"}, 1},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TheSim().SimReset();
    TheSim().SimSetAdapters(c.adapters);
    for (auto& s : c.scanners) AddScanner(s.first, s.second);
    m_trace->Clear();
    WriteLists(c.hosts, c.devices, "0 ");
    CScsiDeviceSearch search;
    EXPECT_EQ(c.found ? 1 : 0, search.SearchProfileLists());
    EXPECT_EQ(c.probes, Probes(0x00));
    EXPECT_EQ(c.found, search.GetDeviceCount());
    // Every probe of the stage: TEST UNIT READY three times, INQUIRY only
    // where the device answered.
    for (const std::string& probe : c.probes) {
      int tur = 0;
      for (const TraceLine& l : m_trace->Of(0x00)) tur += l.address == probe;
      EXPECT_EQ(3, tur) << probe;
    }
    EXPECT_EQ(static_cast<size_t>(c.found), m_trace->Of(0x12).size());
    EXPECT_TRUE(TheSeams().boxes.empty());
  }
}

TEST_F(SearchTest, AMatchInTheProfileIsWrittenBack) {
  AddScanner(0, 4);
  WriteLists("0 ", "4 ", "");
  CScsiDeviceSearch search;
  ASSERT_EQ(1, search.SearchProfileLists());
  EXPECT_EQ(0, search.GetChosenHost());
  EXPECT_EQ(4, search.GetChosenTarget());
  EXPECT_EQ(0, search.GetChosenLun());
  const CScsiDeviceInfo* d = search.GetDevice(0);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("ZEMBRA  ", d->m_strVendor);
  EXPECT_EQ("SCSI-2 SCANNER  ", d->m_strProduct);
  EXPECT_EQ("1.00", d->m_strRevision);
  EXPECT_EQ(nullptr, search.GetDevice(1));
  EXPECT_EQ(nullptr, search.GetDevice(-1));
  WriteLists("", "", "");
  std::string hosts, devices, luns;
  search.BuildProfileLists(&hosts, &devices, &luns);
  EXPECT_EQ("0 ", hosts);
  EXPECT_EQ("4 ", devices);
  EXPECT_EQ("0 ", luns);
  ASSERT_EQ(1, search.WriteProfileLists());
  // The profile hands the values back without their trailing blank.
  EXPECT_EQ("0", ReadList("ValidHostIDs"));
  EXPECT_EQ("4", ReadList("ValidDeviceIDs"));
  EXPECT_EQ("0", ReadList("ValidLuns"));
  search.RemoveAllDevices();
  EXPECT_EQ(0, search.GetDeviceCount());
  EXPECT_EQ(0, search.WriteProfileLists());
  EXPECT_EQ("0", ReadList("ValidHostIDs"));  // nothing found: nothing written
}

TEST_F(SearchTest, TheWholeBusStageProbesEveryTargetAndShowsItsProgress) {
  AddScanner(0, 5);
  CProgressDlg dialog(nullptr, FALSE);
  CScsiDeviceSearch search;
  ASSERT_EQ(1, search.SetProgressDlg(&dialog));
  ASSERT_EQ(1, search.ScanWholeBus());
  const std::vector<std::string> all = {"0:0:0", "0:1:0", "0:2:0", "0:3:0", "0:4:0", "0:5:0", "0:6:0", "0:7:0"};
  EXPECT_EQ(all, Probes(0x12));
  EXPECT_TRUE(m_trace->Of(0x00).empty());  // no TEST UNIT READY in this stage
  ASSERT_EQ(1, search.GetDeviceCount());
  EXPECT_EQ(5, search.GetDevice(0)->m_wTarget);
  EXPECT_EQ(6, search.GetDevice(0)->m_byDeviceType);
  // One adapter: the range is 7 while 8 probes are shown (positions 0 to 7).
  EXPECT_EQ(7u, dialog.m_dwTotal);
  EXPECT_EQ(7, dialog.m_dwPos);
  EXPECT_EQ("Scanning Host: 0 ID: 7", dialog.GetWindowText());
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ(1, search.ClearProgressDlg());
  EXPECT_EQ(0, search.ClearProgressDlg());
  EXPECT_EQ(0, search.SetProgressDlg(nullptr));
}

TEST_F(SearchTest, AllLunsProbesEightLunsOfEveryTarget) {
  TheSim().SimSetAdapters(2);
  AddScanner(1, 2, 5);
  CScsiSearch search;
  EXPECT_EQ(1, search.SetAllLuns(1));
  ASSERT_EQ(1, search.ScanWholeBus());
  EXPECT_EQ(2u * 8 * 8, m_trace->Of(0x12).size());
  ASSERT_EQ(1, search.GetDeviceCount());
  EXPECT_EQ(1, search.GetChosenHost());
  EXPECT_EQ(2, search.GetChosenTarget());
  EXPECT_EQ(5, search.GetChosenLun());
}

TEST_F(SearchTest, WantedStringsArePaddedAndCompareWhole) {
  CScsiSearch search;
  EXPECT_TRUE(search.IsWantedVendor("ANYBODY "));  // empty lists want anything
  EXPECT_TRUE(search.IsWantedProduct(nullptr));
  search.AddWantedVendor("ZEMBRA");
  search.AddWantedVendor("");  // ignored
  search.AddWantedProduct("SCSI-2 SCANNER");
  EXPECT_TRUE(search.IsWantedVendor("ZEMBRA  "));
  EXPECT_FALSE(search.IsWantedVendor("ZEMBRA"));
  EXPECT_FALSE(search.IsWantedVendor("zembra  "));
  EXPECT_TRUE(search.IsWantedProduct("SCSI-2 SCANNER  "));
  EXPECT_FALSE(search.IsWantedProduct("SCSI-2 SCANNER X"));
  EXPECT_TRUE(CStringEqualsText("abc", "abc"));
  EXPECT_FALSE(CStringEqualsText("abc", "abcd"));
  EXPECT_TRUE(CStringEqualsText("", nullptr));
  EXPECT_LT(CStringCompareText("abc", "abd"), 0);
  EXPECT_EQ(0, CStringCompareText("abc", "abc"));
  EXPECT_TRUE(TextEqualsText("x", "x"));
  EXPECT_FALSE(TextEqualsText("x", "X"));
  EXPECT_TRUE(TextEqualsText(nullptr, ""));
}

TEST_F(SearchTest, OnlyWantedDevicesMatch) {
  AddScanner(0, 1, 0, "Vendor=OTHER;Product=FLATBED");
  AddScanner(0, 2);
  {
    CScsiSearch any;
    ASSERT_EQ(1, any.ScanWholeBus());
    EXPECT_EQ(2, any.GetDeviceCount());
    EXPECT_EQ(2, any.GetChosenTarget());  // the last match
  }
  {
    CScsiSearch wanted;
    wanted.AddWantedVendor("OTHER");
    ASSERT_EQ(1, wanted.ScanWholeBus());
    ASSERT_EQ(1, wanted.GetDeviceCount());
    EXPECT_EQ("FLATBED         ", wanted.GetDevice(0)->m_strProduct);
  }
  {
    CScsiSearch none;
    none.AddWantedProduct("FLATBED");  // the vendor must be wanted too: any
    none.AddWantedVendor("ZEMBRA");
    EXPECT_EQ(0, none.ScanWholeBus());
    ASSERT_EQ(1u, TheSeams().boxes.size());
    EXPECT_EQ("SCSI Error!", TheSeams().boxes[0].caption);
    EXPECT_EQ("No Scanner!", TheSeams().boxes[0].text);
    EXPECT_EQ(UINT(MB_OK | MB_ICONSTOP), TheSeams().boxes[0].type);
  }
}

TEST_F(SearchTest, AWholeBusScanStartsAfresh) {
  AddScanner(0, 2);
  CScsiSearch search;
  ASSERT_EQ(1, search.ScanWholeBus());
  ASSERT_EQ(1, search.ScanWholeBus());
  EXPECT_EQ(1, search.GetDeviceCount());
}

TEST_F(SearchTest, ALibraryThatDoesNotStartStopsBothStages) {
  AddScanner(0, 0);
  TheSim().SimSetStartupStatus(ZQ_ERR_NO_ADAPTER);
  CScsiDeviceSearch search;
  EXPECT_EQ(0, search.SearchProfileLists());
  EXPECT_EQ(0, search.ScanWholeBus());
  ASSERT_EQ(2u, TheSeams().boxes.size());
  for (const Box& box : TheSeams().boxes) {
    EXPECT_EQ("SCSI Error!", box.caption);
    EXPECT_EQ("SCSI Init Failed", box.text);
    EXPECT_EQ(UINT(MB_OK | MB_ICONSTOP), box.type);
  }
  EXPECT_TRUE(m_trace->Lines().empty());
}

TEST_F(SearchTest, ASearchGivenALibraryUsesIt) {
  AddScanner(0, 6);
  CAspiLibrary lib;
  CScsiDeviceSearch search;
  search.SetScsiLibrary(&lib);
  EXPECT_EQ(&lib, search.GetScsiLibrary());
  const DWORD connections = TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections");
  ASSERT_EQ(1, search.ScanWholeBus());
  EXPECT_EQ(connections, TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections"));
  // The library is still the caller's and usable.
  EXPECT_NE(0u, lib.GetConnection());
}

TEST(ChooseScanner, OneLinePerDevice) {
  CScsiDeviceInfo d(1, 5, 0, "ZEMBRA  ", "SCSI-2 SCANNER  ", "1.00");
  EXPECT_EQ("ZEMBRA   SCSI-2 SCANNER   1.00 @ Host: 1 ID: 5 LUN: 0", CChooseScannerDlg::LineOf(d));
}

}  // namespace
}  // namespace fwscsi

namespace fwscsi {
namespace {

// With the test first, the whole-bus stage asks INQUIRY only where TEST UNIT
// READY succeeded; without it every address is asked.
TEST_F(SearchTest, TheWholeBusCanAskOnlyReadyDevicesForInquiry) {
  for (WORD test : {0, 1}) {
    SCOPED_TRACE(test);
    TheSim().SimReset();
    AddScanner(0, 2);
    AddScanner(0, 5);
    Fault(0, 2, 0, "notready 100000");
    m_trace->Clear();
    ClearSeams();
    CScsiSearch search;
    EXPECT_EQ(0, search.SetTestBeforeInquiry(test));
    EXPECT_EQ(test, search.SetTestBeforeInquiry(test));
    ASSERT_EQ(1, search.ScanWholeBus());
    const std::vector<std::string> asked = Probes(0x12);
    const bool unreadyAsked = std::find(asked.begin(), asked.end(), "0:2:0") != asked.end();
    EXPECT_EQ(!test, unreadyAsked);
    if (test) {
      EXPECT_EQ(std::vector<std::string>{"0:5:0"}, asked);
    }
    EXPECT_EQ(test ? 1 : 2, search.GetDeviceCount());
  }
}

}  // namespace
}  // namespace fwscsi
