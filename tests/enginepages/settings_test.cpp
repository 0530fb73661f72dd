/*
 * Runs two dialog pages, scan settings and system, inside a real host window, each against a fake
 * service that holds the device, memory and profile state in plain members. A test sets those
 * members, calls Open to create host and page, works the controls or sends notification codes
 * through the host, then checks the recorded notices, the controls and what was left in the fake.
 * The order matters: what a page announces and shows at opening is read from the fake, so the
 * members are set first. Steps whose notices are counted start by clearing host->notices.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "afx/seams.h"
#include "engine/layout_res.h"
#include "engine/scansettings_page.h"
#include "engine/settings_res.h"
#include "engine/system_page.h"
#include "page_host_fixture.h"
#include "ui_fixture.h"

namespace {

using enginepages::Host;
using enginepages::Notice;

// ------------------------------------------------------------ scan settings

class FakeScan : public IScanSettingsServices {
 public:
  // The tests use three scanner types: 0 is a flatbed without feeder, 2 a flatbed with one, 4 a
  // feeder-only device. presBatch starts at 1 so that a later 0 shows SetBatch was really called.
  WORD presType = 1, feeder = 0, batch = 0, presBatch = 1, pageSize = 0, bpp = 8, type = 2;
  DWORD bw = 1u << 1, gray = 1u << 8, color = 1u << 24;
  std::vector<std::string> bwHalftones = {"Diffusion"}, colorHalftones = {"Fine"};
  std::vector<std::string> sizes = {"Letter", "A4", "Legal"};
  std::vector<WORD> deviceSizeCalls;
  bool negotiated = false, allowed = true;
  std::map<UINT, std::string> profile;

  WORD PresPixelType() override { return presType; }
  WORD FinalSheetFeeder() override { return feeder; }
  WORD FinalBatch() override { return batch; }
  WORD FinalFeederPageSize() override { return pageSize; }
  WORD FinalBitsPerPixel() override { return bpp; }
  // Stands for both sets at once: FINAL takes the value and PRES drops to 0, whatever b is. Batch
  // 1 thus leaves batch 1 and presBatch 0.
  void SetBatch(WORD b) override {
    batch = b;
    presBatch = 0;
  }
  WORD ScannerType() override { return type; }
  DWORD BWDepth() override { return bw; }
  DWORD GrayDepth() override { return gray; }
  DWORD ColorDepth() override { return color; }
  std::vector<std::string> BWHalftones() override { return bwHalftones; }
  std::vector<std::string> Color256Halftones() override { return colorHalftones; }
  std::vector<std::string> FeederPageSizes() override { return sizes; }
  // Only logs the index asked for. pageSize stays as it is here and follows the page's 4133 notice
  // instead, so a size tried on the device and a size taken can be told apart.
  void SetFeederPageSize(WORD index) override { deviceSizeCalls.push_back(index); }
  bool ApplicationSizesNegotiated() override { return negotiated; }
  bool InstancePaperAllowed() override { return allowed; }
  // The bed depends on the page size held now: index 2 (Legal) gives a bottom of 16800, other
  // indexes 13200. The page gets the Legal bed only if its 4133 notice has been stored before it
  // asks.
  RECT OutputBed() override { return RECT{0, 0, 10200, pageSize == 2 ? 16800 : 13200}; }
  // The count test keeps a read from adding a key. A bare profile[id] would insert an empty text,
  // and ReadProfileLong would from then on return 0 for that id instead of the fallback.
  std::string ReadProfile(UINT id) override { return profile.count(id) ? profile[id] : ""; }
  LONG ReadProfileLong(UINT id, LONG fallback) override {
    return profile.count(id) ? std::atol(profile[id].c_str()) : fallback;
  }
  void WriteProfile(UINT id, const std::string& value) override { profile[id] = value; }
};

class ScanSettings : public ::testing::Test {
 protected:
  // The window classes must exist before Open, since a dialog whose template names an unregistered
  // class cannot be created.
  void SetUp() override { uitest::RegisterOwnClasses(); }
  void Open() {
    host.reset(new Host);
    // The dialog's part: the feeder flag and page size into FINAL.
    host->onNotice = [this](const Notice& n) {
      // The hook is installed before the page is constructed, so announcements made while the page
      // is being built or shown also reach the fake.
      if (n.code == 4132) services.feeder = n.wParam;
      if (n.code == 4133) services.pageSize = n.wParam;
    };
    page = new CScanSettingsPage(host.get(), &services);
    ASSERT_TRUE(host->Show(page, "Custom"));
  }
  // Declared before host so that it is destroyed after it: members go in reverse order, and the
  // page still has a pointer to the services while the host closes.
  FakeScan services;
  std::unique_ptr<Host> host;
  // Not owned here: Show adds the page to the host and sets m_bOwnsPages, so no test deletes it.
  // It must not be used after host.reset().
  CScanSettingsPage* page = nullptr;
};

TEST_F(ScanSettings, ConstructionAnnouncesThePrescanDepthAndTheFeeder) {
  services.pageSize = 1;
  Open();
  // Guards the indexing below, which also fixes the order of the first three notices: depth name,
  // feeder flag, page size.
  ASSERT_GE(host->notices.size(), 3u);
  EXPECT_EQ(4114, host->notices[0].code);
  EXPECT_EQ("256 Grays", host->notices[0].text);
  EXPECT_EQ(4132, host->notices[1].code);
  EXPECT_EQ(0, host->notices[1].wParam);
  EXPECT_EQ(4133, host->notices[2].code);
  // The page size is announced although the feeder is off and its list is disabled.
  EXPECT_EQ(1, host->notices[2].wParam);
  EXPECT_TRUE(page->MatchOutput());  // no "NormalizeSettings" yet
  EXPECT_TRUE(host->Checked(IDC_SCAN_MATCH_OUTPUT));
  EXPECT_EQ((std::vector<std::string>{"16 Million", "256 Colors", "256 Grays", "B/W"}), host->Rows(IDC_SCAN_PREVIEW_DEPTH));
  EXPECT_EQ("256 Grays", host->Text(IDC_SCAN_PREVIEW_DEPTH));
  // A flatbed with a feeder, the feeder off: batch possible, page sizes off.
  EXPECT_TRUE(host->Enabled(IDC_SCAN_FEEDER));
  EXPECT_TRUE(host->Enabled(IDC_SCAN_BATCH));
  EXPECT_FALSE(host->Enabled(IDC_SCAN_PAGE_SIZE));
  EXPECT_TRUE(uitest::Shot(host->m_hWnd, "scan_settings_page.bmp"));
}

TEST_F(ScanSettings, AFeederOnlyScannerHasTheFeederOnAndNoBatch) {
  services.type = 4;
  services.feeder = 1;
  services.batch = 1;
  Open();
  EXPECT_TRUE(host->Checked(IDC_SCAN_FEEDER));
  EXPECT_FALSE(host->Enabled(IDC_SCAN_FEEDER));
  EXPECT_FALSE(host->Checked(IDC_SCAN_BATCH));
  EXPECT_FALSE(host->Enabled(IDC_SCAN_BATCH));
  // The fake started with batch 1, so the page itself must have switched it off on opening;
  // presBatch at 0 shows that this went through SetBatch.
  EXPECT_EQ(0, services.batch);
  EXPECT_EQ(0, services.presBatch);
  EXPECT_TRUE(host->Enabled(IDC_SCAN_PAGE_SIZE));
}

TEST_F(ScanSettings, AFlatbedWithoutFeederOffersNoPageSize) {
  services.type = 0;
  services.sizes.clear();
  Open();
  EXPECT_FALSE(host->Checked(IDC_SCAN_FEEDER));
  EXPECT_FALSE(host->Enabled(IDC_SCAN_FEEDER));
  // An empty list from the device still gives one row, so the combo box is not left blank.
  EXPECT_EQ((std::vector<std::string>{"None"}), host->Rows(IDC_SCAN_PAGE_SIZE));
  EXPECT_FALSE(host->Enabled(IDC_SCAN_PAGE_SIZE));
  // Batch mode goes straight into both sets: FINAL on, PRES off.
  host->Click(IDC_SCAN_BATCH);
  EXPECT_EQ(1, services.batch);
  EXPECT_EQ(0, services.presBatch);
}

TEST_F(ScanSettings, TheFeederAndItsPageSizesReachTheDialogWithTheBedAsTheFrame) {
  Open();
  host->notices.clear();
  host->Click(IDC_SCAN_FEEDER);
  ASSERT_EQ(1u, host->Of(4132).size());
  EXPECT_EQ(1, host->Of(4132)[0].wParam);
  EXPECT_TRUE(page->SheetFeeder());
  EXPECT_FALSE(host->Enabled(IDC_SCAN_BATCH));
  EXPECT_TRUE(host->Enabled(IDC_SCAN_PAGE_SIZE));
  ASSERT_TRUE(host->Choose(IDC_SCAN_PAGE_SIZE, "Legal"));
  ASSERT_EQ(1u, host->Of(4133).size());
  EXPECT_EQ(2, host->Of(4133)[0].wParam);
  ASSERT_EQ(1u, host->Of(4130).size());
  const RECT legal = {0, 0, 10200, 16800};
  EXPECT_TRUE(EqualRect(&legal, &host->Of(4130)[0].rect));
  EXPECT_EQ(1u, host->Of(4128).size());
  // Choosing it again changes nothing.
  ASSERT_TRUE(host->Choose(IDC_SCAN_PAGE_SIZE, "Legal"));
  // Choose sends CBN_SELCHANGE even for the row already selected, so a count still at 1 means the
  // page itself drops the repeat.
  EXPECT_EQ(1u, host->Of(4133).size());
  // The feeder off again: batch back, the first page size shown.
  host->Click(IDC_SCAN_FEEDER);
  EXPECT_EQ(0, host->Of(4132).back().wParam);
  EXPECT_TRUE(host->Enabled(IDC_SCAN_BATCH));
  EXPECT_EQ("Letter", host->Text(IDC_SCAN_PAGE_SIZE));
}

TEST_F(ScanSettings, APageSizeThatWouldRefuseTheApplicationsPaperIsNotTaken) {
  services.feeder = 1;
  services.negotiated = true;
  Open();
  // Refusal begins only after Open, so the page opens normally and just the choice below meets it.
  services.allowed = false;
  // Drops any calls made while opening, so the list compared below holds this one attempt: index 1
  // for A4, then index 0 for Letter.
  services.deviceSizeCalls.clear();
  host->notices.clear();
  ASSERT_TRUE(host->Choose(IDC_SCAN_PAGE_SIZE, "A4"));
  EXPECT_TRUE(host->Of(4133).empty());
  EXPECT_EQ("Letter", host->Text(IDC_SCAN_PAGE_SIZE));
  // The device was asked with the new size and given the old one back.
  EXPECT_EQ((std::vector<WORD>{1, 0}), services.deviceSizeCalls);
  // With a paper size chosen on the Layout page the test does not apply.
  host->Broadcast(4103, 1, 0);
  // allowed is still false, so a 4133 can only be sent now if the paper test is skipped.
  ASSERT_TRUE(host->Choose(IDC_SCAN_PAGE_SIZE, "A4"));
  EXPECT_EQ(1u, host->Of(4133).size());
}

TEST_F(ScanSettings, ThePrescanDepthFollowsTheOutputOnlyWhenMatched) {
  Open();
  host->notices.clear();
  // The notice carries the address of the text in lParam. A string literal lives for the whole
  // program, so the address stays valid however long the page looks at it.
  host->Broadcast(4105, 0, static_cast<DWORD>(reinterpret_cast<uintptr_t>("B/W")));
  EXPECT_EQ("B/W", page->PrescanDepth());
  EXPECT_EQ("B/W", host->Text(IDC_SCAN_PREVIEW_DEPTH));
  ASSERT_FALSE(host->Of(4114).empty());
  EXPECT_EQ("B/W", host->Of(4114).back().text);
  EXPECT_EQ((std::vector<std::string>{"None", "Diffusion"}), host->Rows(IDC_SCAN_PREVIEW_HALFTONE));
  // A name that cannot be read changes nothing.
  host->Broadcast(4105, 0, 0x10);
  // 0x10 is not null but lies in the range Windows never maps, so a plain null test would not be
  // enough to pass here.
  EXPECT_EQ("B/W", page->PrescanDepth());
  // Match off: the output depth no longer moves it.
  host->Click(IDC_SCAN_MATCH_OUTPUT);
  EXPECT_FALSE(page->MatchOutput());
  host->notices.clear();
  host->Broadcast(4105, 0, static_cast<DWORD>(reinterpret_cast<uintptr_t>("16 Million")));
  EXPECT_EQ("B/W", page->PrescanDepth());
  EXPECT_TRUE(host->Of(4114).empty());
  // Its own choice, with the halftone remembered per depth.
  ASSERT_TRUE(host->Choose(IDC_SCAN_PREVIEW_DEPTH, "256 Colors"));
  EXPECT_EQ("256 Colors", host->Of(4114).back().text);
  // The list is rebuilt for the depth: "Fine" comes from the fake's colour list, while "None" and
  // "Ordered" are the page's own rows. B/W above had no "Ordered".
  EXPECT_EQ((std::vector<std::string>{"None", "Ordered", "Fine"}), host->Rows(IDC_SCAN_PREVIEW_HALFTONE));
  ASSERT_TRUE(host->Choose(IDC_SCAN_PREVIEW_HALFTONE, "Ordered"));
  EXPECT_EQ("Ordered", services.profile[IDS_KEY_COLOR256PREVHT]);
  // Closing the host ends the page too. The match setting must be in the profile by then, and the
  // halftone, already written when it was chosen, must not be overwritten.
  host.reset();
  EXPECT_EQ("0", services.profile[IDS_KEY_NORMALIZESETTINGS]);
  EXPECT_EQ("Ordered", services.profile[IDS_KEY_COLOR256PREVHT]);
}

TEST_F(ScanSettings, ScanStartAndEnd) {
  Open();
  host->SendNotify(4134, 0, 0);
  for (int id : {IDC_SCAN_PREVIEW_DEPTH, IDC_SCAN_FEEDER, IDC_SCAN_PAGE_SIZE}) EXPECT_FALSE(host->Enabled(id)) << id;
  host->SendNotify(4135, 0, 0);
  // The page-size list comes back even with the feeder off.
  for (int id : {IDC_SCAN_PREVIEW_DEPTH, IDC_SCAN_FEEDER, IDC_SCAN_PAGE_SIZE}) EXPECT_TRUE(host->Enabled(id)) << id;
}

// ------------------------------------------------------------ system page

class FakeSystem : public ISystemServices {
 public:
  // Uses the same numbers as the wParam of notice 4120: 1 is a log file, 3 no log.
  WORD mode = 3;
  std::string logFile, temp = "C:\\windows\\temp\\";
  WORD gdi = 90, user = 85;
  uint64_t low = 1048576;
  std::vector<std::string> logAnswers;  // "" = cancel
  int logAsked = 0;
  std::vector<std::string> dirAnswers;
  std::vector<std::string> about;

  WORD LogMode() override { return mode; }
  std::string LogFileName() override { return logFile; }
  std::string TempDir() override { return temp; }
  WORD GdiFreePercent() override { return gdi; }
  WORD UserFreePercent() override { return user; }
  uint64_t LowMemory() override { return low; }
  bool ChooseLogFile(HWND, std::string* path) override {
    // The call is counted before the answer is looked up, so asking past the end of the list acts
    // as a cancel but still shows in logAsked. A page that kept asking after one cancel would
    // leave 2 or more.
    if (logAsked++ >= static_cast<int>(logAnswers.size())) return false;
    const std::string a = logAnswers[logAsked - 1];
    if (a.empty()) return false;
    *path = a;
    return true;
  }
  bool ChooseDirectory(HWND, std::string* directory) override {
    // The front answer is not taken off the list, so each call gets the same one until the test
    // replaces dirAnswers.
    if (dirAnswers.empty() || dirAnswers.front().empty()) return false;
    *directory = dirAnswers.front();
    return true;
  }
  void ShowAbout(HWND, const char* caption, const char* text) override {
    // A null is turned into an empty text because std::string cannot be built from a null pointer.
    about = {caption ? caption : "", text ? text : ""};
  }
};

// The log and the answer are at namespace scope because RecordBox is a free function without
// access to the fixture. SetUp empties the log but leaves the answer, so a test that expects a box
// sets s_boxAnswer first.
std::vector<std::string> s_boxes;
int s_boxAnswer = IDCANCEL;
int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  // One entry joins caption, text and the type in decimal: a warning with OK and Cancel ends in
  // "|49" (48 + 1).
  s_boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return s_boxAnswer;
}

class SystemPage : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::RegisterOwnClasses();
    afx::SetMessageBoxHook(RecordBox);
    s_boxes.clear();
  }
  void TearDown() override {
    // The host goes first, while the hook is still in place, so a box raised during closing is
    // recorded and does not stop the run waiting for a user.
    host.reset();
    afx::SetMessageBoxHook(nullptr);
  }
  void Open() {
    host.reset(new Host);
    page = new CSystemPage(host.get(), &services);
    ASSERT_TRUE(host->Show(page, "About"));
  }
  FakeSystem services;
  std::unique_ptr<Host> host;
  CSystemPage* page = nullptr;
};

TEST_F(SystemPage, ALogFileInUseIsAnnouncedAndShownWithTheResources) {
  services.mode = 1;
  services.logFile = "C:\\logs\\zembra.log";
  services.low = 5000000000ull;  // above 4 GB, whole
  Open();
  ASSERT_GE(host->notices.size(), 2u);
  EXPECT_EQ(4120, host->notices[0].code);
  EXPECT_EQ(1, host->notices[0].wParam);
  EXPECT_EQ("C:\\logs\\zembra.log", host->notices[0].text);
  EXPECT_EQ(4119, host->notices[1].code);
  EXPECT_EQ("C:\\windows\\temp\\", host->notices[1].text);
  EXPECT_TRUE(host->Checked(IDC_SYSTEM_LOG_FILE));
  EXPECT_FALSE(host->Checked(IDC_SYSTEM_LOG_NONE));
  EXPECT_EQ("C:\\logs\\zembra.log", host->Text(IDC_SYSTEM_LOG_NAME));
  EXPECT_TRUE(host->Enabled(IDC_SYSTEM_LOG_NAME));
  EXPECT_EQ("C:\\windows\\temp\\", host->Text(IDC_SYSTEM_TEMP_DIR));
  // The labels are compared character by character, spacing included: three spaces stand before
  // the GDI figure, four before the user figure.
  EXPECT_EQ("Free GDI Heap:   90 %", host->Text(IDC_SYSTEM_GDI));
  EXPECT_EQ("Free User Heap:    85 %", host->Text(IDC_SYSTEM_USER));
  // Cut to 32 bits, 5,000,000,000 would read 705,032,704, so this text shows that the amount stays
  // 64 bits wide up to the label.
  EXPECT_EQ("Free Low DOS Memory:  5,000,000,000", host->Text(IDC_SYSTEM_LOW_MEMORY));
  // Every notification refreshes the figures.
  services.low = 1048576;
  host->SendNotify(4131, 0, 0);
  EXPECT_EQ("Free Low DOS Memory:  1,048,576", host->Text(IDC_SYSTEM_LOW_MEMORY));
  EXPECT_TRUE(uitest::Shot(host->m_hWnd, "system_page.bmp"));
}

TEST_F(SystemPage, NoLogAndALogFileChosenOrGivenUp) {
  Open();
  EXPECT_TRUE(host->Checked(IDC_SYSTEM_LOG_NONE));
  EXPECT_FALSE(host->Enabled(IDC_SYSTEM_LOG_NAME));
  EXPECT_FALSE(host->Enabled(IDC_SYSTEM_LOG_BROWSE));
  EXPECT_EQ(3, host->Of(4120).back().wParam);
  // "To File" without a name: the file dialog, cancelled once, means no log
  // (the dialog is not shown again and again).
  host->notices.clear();
  services.logAnswers = {""};
  // BM_CLICK makes the button act as if the mouse had pressed it, so it handles its own check
  // state and notifies the parent. Host::Click would set the check by hand.
  SendMessageA(host->Item(IDC_SYSTEM_LOG_FILE), BM_CLICK, 0, 0);
  EXPECT_EQ(1, services.logAsked);
  // LogOption counts differently from notice 4120: no log is option 0 but wParam 3, and a file is
  // option 3 but wParam 1.
  EXPECT_EQ(0, page->LogOption());
  EXPECT_TRUE(host->Checked(IDC_SYSTEM_LOG_NONE));
  ASSERT_FALSE(host->Of(4120).empty());
  EXPECT_EQ(3, host->Of(4120).back().wParam);
  // Chosen: the file goes to the dialog.
  host->notices.clear();
  // Without this reset the counter would already be past the single new answer, and the fake would
  // report a cancel.
  services.logAsked = 0;
  services.logAnswers = {"C:\\logs\\new.log"};
  SendMessageA(host->Item(IDC_SYSTEM_LOG_FILE), BM_CLICK, 0, 0);
  EXPECT_EQ(3, page->LogOption());
  EXPECT_EQ("C:\\logs\\new.log", host->Text(IDC_SYSTEM_LOG_NAME));
  ASSERT_FALSE(host->Of(4120).empty());
  EXPECT_EQ(1, host->Of(4120).back().wParam);
  EXPECT_EQ("C:\\logs\\new.log", host->Of(4120).back().text);
}

TEST_F(SystemPage, TheTemporaryDirectoryTheAboutBoxAndScanning) {
  Open();
  host->notices.clear();
  services.dirAnswers = {""};
  host->Command(IDC_SYSTEM_TEMP_BROWSE, BN_CLICKED);
  EXPECT_TRUE(host->Of(4119).empty());
  services.dirAnswers = {"D:\\scratch\\"};
  host->Command(IDC_SYSTEM_TEMP_BROWSE, BN_CLICKED);
  ASSERT_EQ(1u, host->Of(4119).size());
  EXPECT_EQ("D:\\scratch\\", host->Of(4119)[0].text);
  EXPECT_EQ("D:\\scratch\\", host->Text(IDC_SYSTEM_TEMP_DIR));
  host->Command(IDC_SYSTEM_ABOUT, BN_CLICKED);
  EXPECT_EQ((std::vector<std::string>{"About Zembra TWAIN", "Zembra TWAIN Data Source"}), services.about);
  host->SendNotify(4134, 0, 0);
  EXPECT_FALSE(host->Enabled(IDC_SYSTEM_TEMP_DIR));
  EXPECT_FALSE(host->Enabled(IDC_SYSTEM_TEMP_BROWSE));
  // Scanning locks only the temporary directory controls; the log controls checked here stay
  // usable.
  EXPECT_TRUE(host->Enabled(IDC_SYSTEM_LOG_NONE));
  EXPECT_TRUE(host->Enabled(IDC_SYSTEM_LOG_CLEAR));
  host->SendNotify(4135, 0, 0);
  EXPECT_TRUE(host->Enabled(IDC_SYSTEM_TEMP_DIR));
  EXPECT_TRUE(host->Enabled(IDC_SYSTEM_TEMP_BROWSE));
}

TEST_F(SystemPage, ClearingTheLogAsksFirst) {
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  // GetTempPathA returns a path ending in a backslash, so the name is appended directly. The file
  // is real because the test judges the page by whether it still exists on disk.
  const std::string log = std::string(path) + "zb_clear_test.log";
  FILE* f = std::fopen(log.c_str(), "w");
  ASSERT_NE(nullptr, f);
  std::fputs("line\n", f);
  std::fclose(f);
  services.mode = 1;
  services.logFile = log;
  Open();
  // Cancel is tried before OK on the same file: it must survive the first answer and be gone after
  // the second.
  s_boxAnswer = IDCANCEL;
  host->Command(IDC_SYSTEM_LOG_CLEAR, BN_CLICKED);
  ASSERT_EQ(1u, s_boxes.size());
  EXPECT_EQ("Clear Log File|" + log + "\nLog file will be deleted!|" + std::to_string(MB_ICONWARNING | MB_OKCANCEL),
            s_boxes[0]);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log.c_str()));
  s_boxAnswer = IDOK;
  host->Command(IDC_SYSTEM_LOG_CLEAR, BN_CLICKED);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log.c_str()));
  // Removes the file if the page left it there, so that a failed run leaves nothing behind;
  // otherwise the call just fails.
  DeleteFileA(log.c_str());
}

}  // namespace
