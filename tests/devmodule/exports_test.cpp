// The nineteen exports of a device module, called the way the engine calls
// them, on a copy of the tests' module (devtest.dll) in a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "afx/object.h"
#include "devframe/deviceentry.h"
#include "devhost.h"
#include "devtest_fixture.h"

namespace {

using devtest::Count;

// A loaded copy of the test module with its exports bound by name.
class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest() : m_folder("exports") { m_folder.CopyModule(); }
  ~ModuleTest() override { Unload(); }

  void Script(const std::string& key, const std::string& value) { m_folder.Script("devtest.dll", key, value); }
  std::vector<std::string> Trace() { return m_folder.Trace("devtest.dll"); }

  HMODULE Load() {
    m_module = LoadLibraryA(m_folder.Path("devtest.dll").c_str());
    return m_module;
  }
  void Unload() {
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
  }
  template <class F>
  F Entry(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(m_module, name));
  }
  // FUNC1 on a loaded module, with the device's log lines recorded.
  CDeviceDriver* Create(const char* engine = "DEVHOST.DLL") {
    if (!m_module && !Load()) return nullptr;
    CDeviceDriver* d = Entry<DEVFUNC1>("FUNC1")(engine);
    if (d) {
      d->m_pLog = &m_log;
      d->m_pfnLogString = &devtest::RecordLogLine;
    }
    return d;
  }
  void Destroy(CDeviceDriver* d) { EXPECT_EQ(1, Entry<DEVFUNC2>("FUNC2")(d)); }

  devtest::ScratchFolder m_folder;
  devtest::LogRecorder m_log;
  HMODULE m_module = nullptr;
};

TEST_F(ModuleTest, EveryExportHasItsNameAndOrdinal) {
  ASSERT_NE(nullptr, Load());
  const struct {
    const char* name;
    int ordinal;
  } table[] = {{"FUNC1", 6},   {"FUNC3", 7},   {"FUNC2", 8},   {"FUNC5", 9},   {"FUNC4", 10},
               {"FUNC7", 11},  {"FUNC6", 12},  {"FUNC9", 13},  {"FUNC8", 14},  {"FUNC16", 15},
               {"FUNC17", 16}, {"FUNC14", 17}, {"FUNC15", 18}, {"FUNC12", 19}, {"FUNC13", 20},
               {"FUNC10", 21}, {"FUNC11", 22}, {"FUNC18", 23}, {"FUNC19", 24}};
  for (const auto& e : table) {
    FARPROC byName = GetProcAddress(m_module, e.name);
    EXPECT_NE(nullptr, byName) << e.name;
    EXPECT_EQ(byName, GetProcAddress(m_module, MAKEINTRESOURCEA(e.ordinal))) << e.name;
  }
  // Names are exact: the binder asks for "FUNC1", nothing else.
  EXPECT_EQ(nullptr, GetProcAddress(m_module, "func1"));
  EXPECT_EQ(nullptr, GetProcAddress(m_module, "FUNC1@4"));
}

TEST_F(ModuleTest, LoadAndUnloadAreTraced) {
  ASSERT_NE(nullptr, Load());
  Unload();
  ASSERT_NE(nullptr, Load());
  Unload();
  std::vector<std::string> want = {"load", "unload", "load", "unload"};
  EXPECT_EQ(want, Trace());
}

TEST_F(ModuleTest, Func1CreatesTheDeviceAndFunc2DeletesIt) {
  Script("Product", "Scripted Product");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(0u, d->m_dwError);
  EXPECT_STREQ("ZEMBRA", d->m_pszVendorID);
  EXPECT_STREQ("Scripted Product", d->m_pszProductID);
  EXPECT_STREQ("DEVHOST.DLL", d->m_pszHostName);
  Destroy(d);
  std::vector<std::string> want = {"load", "create DEVHOST.DLL", "destroy"};
  EXPECT_EQ(want, Trace());
  // The colour settings went to the module's own profile.
  EXPECT_EQ("128", m_folder.ReadProfile("devtest.dll", "Adjust", "Threshold"));
}

TEST_F(ModuleTest, Func1AnswersNullAndKeepsNothingWhenTheDeviceCannotBeMade) {
  struct Case {
    const char* engine;
    const char* constructError;
  } cases[] = {
      {"NOSUCHENGINE.DLL", nullptr},  // engine not loadable
      {"DEVHOST_NOLOG.DLL", nullptr},  // "LogString" missing
      {"DEVHOST.DLL", "0x400"},       // the scanner class refuses
  };
  HMODULE noLog = LoadLibraryA((devtest::ModuleDir() + "devhost_nolog.dll").c_str());
  ASSERT_NE(nullptr, noLog);
  for (const Case& c : cases) {
    Script("ConstructError", c.constructError ? c.constructError : "");
    m_folder.ClearTrace("devtest.dll");
    EXPECT_EQ(nullptr, Create(c.engine)) << c.engine;
    std::vector<std::string> trace = Trace();
    EXPECT_EQ(1, Count(trace, std::string("create ") + c.engine)) << c.engine;
    EXPECT_EQ(1, Count(trace, "destroy")) << c.engine;  // deleted again
  }
  FreeLibrary(noLog);
  EXPECT_EQ(nullptr, Entry<DEVFUNC1>("FUNC1")(nullptr));
}

TEST_F(ModuleTest, Func2WithoutDeviceAnswersOne) {
  ASSERT_NE(nullptr, Load());
  EXPECT_EQ(1, Entry<DEVFUNC2>("FUNC2")(nullptr));
  EXPECT_EQ(std::vector<std::string>({"load"}), Trace());
}

TEST_F(ModuleTest, DeviceEntriesRunTheirOperations) {
  Script("NumPages", "3");
  Script("Interleave", "0x12");
  Script("ThumbCount", "7");
  Script("ImageBytes", "600");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(3, Entry<DEVFUNC3>("FUNC3")(d));
  EXPECT_EQ(0x12u, Entry<DEVFUNC4>("FUNC4")(d));
  EXPECT_EQ(1, Entry<DEVFUNC5>("FUNC5")(d));
  EXPECT_EQ(600u, Entry<DEVFUNC6>("FUNC6")(d));
  std::vector<BYTE> buf(400);
  EXPECT_EQ(400u, Entry<DEVFUNC7>("FUNC7")(d, buf.data(), 400));
  for (DWORD k = 0; k < 400; ++k) ASSERT_EQ(k % 251, buf[k]) << k;  // byte k of the scan
  EXPECT_EQ(200u, Entry<DEVFUNC7>("FUNC7")(d, buf.data(), 400));
  EXPECT_EQ(1, Entry<DEVFUNC8>("FUNC8")(d));
  TW_CAPABILITY cap = {ICAP_GAMMA, TWON_ONEVALUE, nullptr};  // one the device leaves to the engine
  EXPECT_EQ(TWRC_FAILURE, Entry<DEVFUNC14>("FUNC14")(d, MSG_GET, &cap));
  EXPECT_EQ(TWCC_BADCAP, d->m_wConditionCode);
  EXPECT_EQ(0, Entry<DEVFUNC15>("FUNC15")(d, 2));
  EXPECT_EQ(7, Entry<DEVFUNC16>("FUNC16")(d));
  EXPECT_EQ(1, Entry<DEVFUNC19>("FUNC19")(d, 0xFFFF));
  EXPECT_EQ(0xFFFF, d->m_nPaperSize);
  EXPECT_EQ(0u, d->m_dwError);
  Destroy(d);
  std::vector<std::string> want = {"load",
                                   "create DEVHOST.DLL",
                                   "GetNumPages",
                                   "GetColorInterleave",
                                   "StartScan",
                                   "GetAvailBytes",
                                   "Read 400 -> 400",
                                   "Read 400 -> 200",
                                   "StopScan",
                                   "Negotiate 1 4360",
                                   "GetThumbImage 2",
                                   "GetThumbCount",
                                   "SetADFPageSize 65535",
                                   "destroy"};
  EXPECT_EQ(want, Trace());
}

TEST_F(ModuleTest, ScriptedNegotiationAnswers) {
  Script("Negotiate", "0,0");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  d->m_wConditionCode = 9;
  TW_CAPABILITY cap = {ICAP_CONTRAST, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_SUCCESS, Entry<DEVFUNC14>("FUNC14")(d, MSG_GETCURRENT, &cap));
  EXPECT_EQ(TWCC_SUCCESS, d->m_wConditionCode);
  Destroy(d);
}

TEST_F(ModuleTest, AnExceptionStopsAtTheExportAndLeavesItsCode) {
  struct Case {
    const char* op;
    DWORD code;
  } cases[] = {{"StartScan", 0x600}, {"Read", 11}, {"GetNumPages", 0x300}, {"StopScan", 10},
               {"Negotiate", 2},     {"GetColorInterleave", 0x700}};
  for (const Case& c : cases) Script(std::string("Fail.") + c.op, std::to_string(c.code));
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  BYTE buf[16];
  TW_CAPABILITY cap = {};
  auto run = [&](const char* op) -> DWORD {
    std::string o = op;
    if (o == "StartScan") return Entry<DEVFUNC5>("FUNC5")(d);
    if (o == "Read") return Entry<DEVFUNC7>("FUNC7")(d, buf, sizeof buf);
    if (o == "GetNumPages") return Entry<DEVFUNC3>("FUNC3")(d);
    if (o == "StopScan") return Entry<DEVFUNC8>("FUNC8")(d);
    if (o == "Negotiate") return Entry<DEVFUNC14>("FUNC14")(d, MSG_GET, &cap);
    return Entry<DEVFUNC4>("FUNC4")(d);
  };
  for (const Case& c : cases) {
    m_log.lines.clear();
    d->m_dwError = 0;
    EXPECT_EQ(0u, run(c.op)) << c.op;
    EXPECT_EQ(c.code, d->m_dwError) << c.op;
    ASSERT_FALSE(m_log.lines.empty()) << c.op;
    // The device logged its own exception with its state dump.
    EXPECT_EQ(1, Count(m_log.lines, "** Culprit:")) << c.op;
    EXPECT_EQ(1, Count(m_log.lines, "DevTest: scripted failure")) << c.op;
    EXPECT_EQ(1, Count(m_log.lines, "  *Settings*")) << c.op;
  }
  EXPECT_EQ("** exception EX_SCAN_FAILED in CTestScanner::Scripted!", [&] {
    m_log.lines.clear();
    d->m_dwError = 0;
    run("StartScan");
    return m_log.lines.front();
  }());
  Destroy(d);
}

TEST_F(ModuleTest, AFailureFromTheNthCallOn) {
  Script("Fail.Read", "0x600,3");
  Script("ImageBytes", "100");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  BYTE buf[10];
  EXPECT_EQ(10u, Entry<DEVFUNC7>("FUNC7")(d, buf, 10));
  EXPECT_EQ(10u, Entry<DEVFUNC7>("FUNC7")(d, buf, 10));
  EXPECT_EQ(0u, d->m_dwError);
  EXPECT_EQ(0u, Entry<DEVFUNC7>("FUNC7")(d, buf, 10));
  EXPECT_EQ(0x600u, d->m_dwError);
  Destroy(d);
}

TEST_F(ModuleTest, AFailureOutsideTheFamilyStillReadsAsAFailure) {
  Script("Throw.StartScan", "1");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(0, Entry<DEVFUNC5>("FUNC5")(d));
  EXPECT_EQ(10u, d->m_dwError);  // EX_ERROR, not a silent success
  Destroy(d);
}

TEST_F(ModuleTest, ReadDeliversWholeLinesOnly) {
  Script("ImageBytes", "1000");
  Script("ReadChunk", "350");
  Script("LineBytes", "100");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  std::vector<BYTE> image;
  std::vector<BYTE> buf(400);
  for (int i = 0; i < 10; ++i) {
    DWORD n = Entry<DEVFUNC7>("FUNC7")(d, buf.data(), 400);
    EXPECT_EQ(0u, n % 100) << i;
    image.insert(image.end(), buf.begin(), buf.begin() + n);
  }
  ASSERT_EQ(1000u, image.size());
  for (DWORD k = 0; k < image.size(); ++k) ASSERT_EQ(k % 251, image[k]) << k;
  EXPECT_EQ(2, Count(m_log.lines, "Actual bytes read = 350"));
  EXPECT_EQ(1, Count(m_log.lines, "Inserting bytes into beginning of buffer: 50"));
  Destroy(d);
}

TEST_F(ModuleTest, PagesAreReachedThroughThePageEntries) {
  Script("Pages", "Balancing|Adjust");
  Script("PageMessageResult", "5");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  Entry<DEVFUNC9>("FUNC9")(d, nullptr);
  CPageListNode* first = d->m_pPageList;
  ASSERT_EQ(2, first->m_nCount);
  CObject* balancing = first->m_pPage;
  CObject* adjust = first->m_pNext->m_pPage;
  EXPECT_STREQ("Adjust", first->m_pNext->m_pszName);
  CWnd* parent = reinterpret_cast<CWnd*>(&m_log);  // an opaque window object
  EXPECT_EQ(1, Entry<DEVFUNC10>("FUNC10")(balancing, 10, 20, parent));
  EXPECT_EQ(1, Entry<DEVFUNC11>("FUNC11")(balancing));
  Entry<DEVFUNC12>("FUNC12")(adjust, nullptr);
  EXPECT_EQ(1, Entry<DEVFUNC13>("FUNC13")(adjust, 100, -1, nullptr, nullptr));
  EXPECT_EQ(0, Entry<DEVFUNC13>("FUNC13")(adjust, 101, 0, nullptr, nullptr));
  EXPECT_EQ(5, Entry<DEVFUNC17>("FUNC17")(adjust, WM_HSCROLL, 0x10005, 1234));
  Entry<DEVFUNC18>("FUNC18")(adjust, 4130, 1, 77);
  Destroy(d);
  std::vector<std::string> trace = Trace();
  std::vector<std::string> pages(trace.begin() + 3, trace.end());
  std::vector<std::string> want = {"page Balancing CreateControls 10 20 parent",
                                   "page Balancing DestroyControls",
                                   "page Adjust SettingsDoData none",
                                   "page Adjust OnCmdMsg 100 -1",
                                   "page Adjust OnCmdMsg 101 0",
                                   "page Adjust ProcessExtraMsg 276 65541 1234",
                                   "page Adjust ProcessNotification 4130 1 77",
                                   "destroy",
                                   "page Adjust delete",
                                   "page Balancing delete"};
  EXPECT_EQ("CreatePages", trace[2]);
  EXPECT_EQ(want, pages);
}

TEST_F(ModuleTest, PageEntriesStopExceptionsAndRefuseWhatIsNoPage) {
  Script("Pages", "Broken");
  Script("PageThrow", "1");
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  Entry<DEVFUNC9>("FUNC9")(d, nullptr);
  CObject* page = d->m_pPageList->m_pPage;
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(0, Entry<DEVFUNC10>("FUNC10")(page, 0, 0, nullptr));
  EXPECT_EQ(0, Entry<DEVFUNC11>("FUNC11")(page));
  Entry<DEVFUNC12>("FUNC12")(page, nullptr);
  EXPECT_EQ(0, Entry<DEVFUNC13>("FUNC13")(page, 100, 0, nullptr, nullptr));
  EXPECT_EQ(-1, Entry<DEVFUNC17>("FUNC17")(page, WM_PAINT, 0, 0));  // not handled
  Entry<DEVFUNC18>("FUNC18")(page, 4096, 0, 0);
  // No page at all.
  EXPECT_EQ(0, Entry<DEVFUNC10>("FUNC10")(nullptr, 0, 0, nullptr));
  EXPECT_EQ(-1, Entry<DEVFUNC17>("FUNC17")(nullptr, WM_PAINT, 0, 0));
  Destroy(d);
  EXPECT_EQ(6, [&] {
    int n = 0;
    for (const std::string& l : Trace()) n += l.rfind("page Broken ", 0) == 0 && l != "page Broken delete";
    return n;
  }());
}

TEST_F(ModuleTest, DeviceEntriesRefuseWhatIsNoDevice) {
  ASSERT_NE(nullptr, Load());
  EXPECT_EQ(0, Entry<DEVFUNC5>("FUNC5")(nullptr));
  EXPECT_EQ(0u, Entry<DEVFUNC7>("FUNC7")(nullptr, nullptr, 10));
  Entry<DEVFUNC9>("FUNC9")(nullptr, nullptr);
  EXPECT_EQ(0, Entry<DEVFUNC14>("FUNC14")(nullptr, MSG_GET, nullptr));
  EXPECT_EQ(std::vector<std::string>({"load"}), Trace());
}

TEST_F(ModuleTest, BroadcastAndThreeDLookReachTheEngine) {
  CDeviceDriver* d = Create();
  ASSERT_NE(nullptr, d);
  HMODULE host = GetModuleHandleA("devhost.dll");
  ASSERT_NE(nullptr, host);
  DevHostRecord* record = reinterpret_cast<DEVHOSTRECORDPROC>(GetProcAddress(host, "HostRecord"))();
  int before = record->broadcasts;
  d->m_pfnBroadcast(reinterpret_cast<CTabPageDialog*>(this), 4130, 2, 99);
  EXPECT_EQ(before + 1, record->broadcasts);
  EXPECT_EQ(this, record->host);
  EXPECT_EQ(4130, record->code);
  EXPECT_EQ(99u, record->lParam);
  ASSERT_NE(nullptr, d->m_pfnCtl3dSubclassCtl);
  d->m_pfnCtl3dSubclassCtl(reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(reinterpret_cast<HWND>(0x1234), record->control);
  Destroy(d);
}

}  // namespace
