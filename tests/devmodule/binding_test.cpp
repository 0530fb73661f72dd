// The engine's binding (ScannerDS) driving copies of the tests' device module
// in a scratch folder, with a stand-in engine for the module to bind back to
// and an engine log that keeps every line.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "binding/scannerds.h"
#include "devtest_fixture.h"
#include "support/error_log.h"
#include "support/scanner_ds_exception.h"
#include "zbtest/stand_in_engine.h"

namespace {

using devtest::Count;

// The engine's log, keeping each line it is given.
class RecordingLog : public CErrorLog {
 public:
  int WriteLine(const char* text) override {
    lines.push_back(text ? text : "(null)");
    return 1;
  }
  int Find(const std::string& line, size_t from = 0) const {
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  }
  std::vector<std::string> lines;
};

// The stand-in engine the module binds back to, named as the engine.
[[maybe_unused]] ::testing::Environment* const g_host =
    ::testing::AddGlobalTestEnvironment(new zbtest::StandInEngine);

// What a binding call threw: its code and culprit, or nothing.
struct Thrown {
  bool thrown = false;
  DWORD code = 0;
  std::string culprit;
  std::string name;
};

Thrown Catch(const std::function<void()>& call) {
  Thrown t;
  try {
    call();
  } catch (CZScannerDSException* e) {
    t.thrown = true;
    t.code = e->GetCode();
    t.culprit = e->GetCulprit();
    t.name = e->GetErrorName();
    e->Delete();
  } catch (CException* e) {
    t.thrown = true;
    t.culprit = "(another exception)";
    if (e) e->Delete();
  }
  return t;
}

// The engine's progress callback, as the device sees it.
struct ProgressCalls {
  int calls = 0;
  int32_t done = 0;
  int32_t total = 0;
  ProgressObjectRecord* object = nullptr;
} g_progress;

int16_t WINAPI RecordProgress(int32_t done, int32_t total, ProgressObjectRecord* object) {
  ++g_progress.calls;
  g_progress.done = done;
  g_progress.total = total;
  g_progress.object = object;
  return 0;
}

class BindingTest : public ::testing::Test {
 protected:
  BindingTest() : m_folder("binding") {
    m_path = m_folder.CopyModule();
    m_binding.SetLog(&m_log);
  }

  void Script(const std::string& key, const std::string& value) { m_folder.Script("devtest.dll", key, value); }
  std::vector<std::string> Trace() { return m_folder.Trace("devtest.dll"); }
  void Load() { ASSERT_EQ(1, m_binding.InitLibrary(m_path.c_str())); }

  devtest::ScratchFolder m_folder;
  std::string m_path;
  RecordingLog m_log;
  ScannerDS m_binding;
};

// ---------------------------------------------------------------------------
// Loading and release

TEST(BindingNames, EngineLibraryName) {
  EXPECT_EQ("TEST_BINDING.DLL", ScannerDS::EngineLibraryName(nullptr));
  EXPECT_EQ("DEVHOST.DLL", ScannerDS::EngineLibraryName(GetModuleHandleA("devhost.dll")));
}

TEST(BindingNames, LoaderErrorsGiveTheirCodes) {
  struct Case {
    DWORD error;
    DWORD code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 6},  {ERROR_MOD_NOT_FOUND, 6},    {ERROR_PATH_NOT_FOUND, 6},
      {ERROR_INVALID_NAME, 6},    {ERROR_NOT_ENOUGH_MEMORY, 2}, {ERROR_OUTOFMEMORY, 2},
      {ERROR_ACCESS_DENIED, 4},   {ERROR_SHARING_VIOLATION, 4}, {ERROR_BAD_EXE_FORMAT, 4},
      {ERROR_BAD_FORMAT, 4},      {ERROR_DLL_INIT_FAILED, 4},   {ERROR_PROC_NOT_FOUND, 4},
      {0, 4},                     {ERROR_OLD_WIN_VERSION, 8},   {ERROR_GEN_FAILURE, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, ScannerDS::LoadFailureCode(c.error)) << c.error;
}

TEST_F(BindingTest, LoadsTheModuleAndReleasesIt) {
  {
    ScannerDS binding;
    binding.SetLog(&m_log);
    EXPECT_FALSE(binding.IsLoaded());
    ASSERT_EQ(1, binding.InitLibrary(m_path.c_str()));
    EXPECT_TRUE(binding.IsLoaded());
    ASSERT_NE(nullptr, binding.GetDevice());
    EXPECT_EQ(&m_log, binding.GetDevice()->m_pLog);
    EXPECT_EQ(0u, binding.PeekLastError());
    EXPECT_NE(-1, m_log.Find("Driver loaded."));
    EXPECT_NE(nullptr, GetModuleHandleA(m_path.c_str()));
    EXPECT_EQ(std::vector<std::string>({"load", "create DEVHOST.DLL"}), Trace());
  }
  EXPECT_EQ(std::vector<std::string>({"load", "create DEVHOST.DLL", "destroy", "unload"}), Trace());
  EXPECT_EQ(nullptr, GetModuleHandleA(m_path.c_str()));
  EXPECT_NE(-1, m_log.Find("Driver unloaded."));
}

TEST_F(BindingTest, AModuleThatCannotBeLoadedGivesItsCode) {
  m_folder.WriteFile("junk.dll", "not a library at all");
  struct Case {
    std::string path;
    DWORD code;
  } cases[] = {
      {m_folder.Path("missing.dll"), 6},
      {m_folder.Path("nofolder\\missing.dll"), 6},
      {m_folder.Path("junk.dll"), 4},
      {"", 6},
  };
  for (const Case& c : cases) {
    ScannerDS binding;
    binding.SetLog(&m_log);
    m_log.lines.clear();
    Thrown t = Catch([&] { binding.InitLibrary(c.path.c_str()); });
    EXPECT_TRUE(t.thrown) << c.path;
    EXPECT_EQ(c.code, t.code) << c.path;
    EXPECT_EQ("ScannerDS::InitLibrary", t.culprit);
    EXPECT_FALSE(binding.IsLoaded());
    ASSERT_GE(m_log.lines.size(), 3u) << c.path;
    EXPECT_EQ("Failed LoadLibrary of:", m_log.lines[0]);
    EXPECT_EQ(c.path, m_log.lines[1]);
    EXPECT_EQ("** exception " + t.name + " in ScannerDS::InitLibrary!", m_log.lines[2]);
  }
  EXPECT_EQ("EX_FILE_NOT_FOUND", Catch([&] {
              ScannerDS b;
              b.InitLibrary(m_folder.Path("missing.dll").c_str());
            }).name);
}

TEST_F(BindingTest, AModuleLackingAnEntryPointIsFreedAgain) {
  std::string path = m_folder.CopyModule("nofunc.dll", "devtest_nofunc12.dll");
  Thrown t = Catch([&] { m_binding.InitLibrary(path.c_str()); });
  EXPECT_TRUE(t.thrown);
  EXPECT_EQ(0x100u, t.code);
  EXPECT_EQ("EX_ENTRY_POINT", t.name);
  EXPECT_NE(-1, m_log.Find("FUNC12"));
  EXPECT_FALSE(m_binding.IsLoaded());
  EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str()));
  EXPECT_EQ(std::vector<std::string>({"load", "unload"}), m_folder.Trace("nofunc.dll"));
}

TEST_F(BindingTest, AModuleWithoutDeviceObjectIsFreedAgain) {
  Script("ConstructError", "0x400");
  Thrown t = Catch([&] { m_binding.InitLibrary(m_path.c_str()); });
  EXPECT_TRUE(t.thrown);
  EXPECT_EQ(10u, t.code);
  EXPECT_EQ(10u, m_binding.PeekLastError());
  EXPECT_FALSE(m_binding.IsLoaded());
  EXPECT_EQ(nullptr, GetModuleHandleA(m_path.c_str()));
  EXPECT_EQ(std::vector<std::string>({"load", "create DEVHOST.DLL", "destroy", "unload"}), Trace());
  // Not loaded: the code stays for whoever asks.
  EXPECT_EQ(10u, m_binding.GetLastError());
  EXPECT_EQ(10u, m_binding.GetLastError());
  // One binding binds once: a second load is refused, the first stays.
  ScannerDS again;
  ASSERT_EQ(1, again.InitLibrary(m_folder.CopyModule("second.dll").c_str()));
  EXPECT_EQ(0x300u, Catch([&] { again.InitLibrary(m_path.c_str()); }).code);
  EXPECT_TRUE(again.IsLoaded());
}

TEST_F(BindingTest, EveryMethodNeedsTheModule) {
  ScannerDS b;
  DWORD* list = reinterpret_cast<DWORD*>(&b);
  char* names[4];
  CObject* pages[4];
  BYTE buf[4];
  const std::vector<std::pair<std::string, std::function<void()>>> methods = {
      {"ScannerDS::GetStdRes", [&] { b.GetStdRes(&list); }},
      {"ScannerDS::GetCustRes", [&] { b.GetCustRes(&list); }},
      {"ScannerDS::GetScannerType", [&] { b.GetScannerType(); }},
      {"ScannerDS::GetBedSize", [&] { b.GetBedSize(); }},
      {"ScannerDS::GetMinSize", [&] { b.GetMinSize(); }},
      {"ScannerDS::GetBWDepth", [&] { b.GetBWDepth(); }},
      {"ScannerDS::GetGrayScaleDepth", [&] { b.GetGrayScaleDepth(); }},
      {"ScannerDS::GetColorDepth", [&] { b.GetColorDepth(); }},
      {"ScannerDS::GetColorInterleave", [&] { b.GetColorInterleave(); }},
      {"ScannerDS::GetTransformCaps", [&] { b.GetTransformCaps(); }},
      {"ScannerDS::GetVendorID", [&] { b.GetVendorID(); }},
      {"ScannerDS::GetProductID", [&] { b.GetProductID(); }},
      {"ScannerDS::SetWindow", [&] { b.SetWindow({0, 0, 1, 1}); }},
      {"ScannerDS::SetColorMode", [&] { b.SetColorMode(0, 2); }},
      {"ScannerDS::SetInterleave", [&] { b.SetInterleave(0); }},
      {"ScannerDS::SetRes", [&] { b.SetRes(MAKELONG(300, 300)); }},
      {"ScannerDS::SetTransform", [&] { b.SetTransform(0); }},
      {"ScannerDS::SetADFMode", [&] { b.SetADFMode(0); }},
      {"ScannerDS::GetADFMode", [&] { b.GetADFMode(); }},
      {"ScannerDS::GetWindow", [&] { b.GetWindow(); }},
      {"ScannerDS::GetNumPages", [&] { b.GetNumPages(); }},
      {"ScannerDS::StartScan", [&] { b.StartScan(); }},
      {"ScannerDS::GetAvailBytes", [&] { b.GetAvailBytes(); }},
      {"ScannerDS::Read", [&] { b.Read(buf, sizeof buf); }},
      {"ScannerDS::StopScan", [&] { b.StopScan(); }},
      {"ScannerDS::SetProgressObject", [&] { b.SetProgressObject(nullptr, nullptr); }},
      {"ScannerDS::CreatePages", [&] { b.CreatePages(nullptr); }},
      {"ScannerDS::CreateControls", [&] { b.CreateControls(nullptr, 0, 0, nullptr); }},
      {"ScannerDS::DestroyControls", [&] { b.DestroyControls(nullptr); }},
      {"ScannerDS::SettingsDoData", [&] { b.SettingsDoData(nullptr, nullptr); }},
      {"ScannerDS::OnCommandMsg", [&] { b.OnCommandMsg(nullptr, 0, 0, nullptr, nullptr); }},
      {"ScannerDS::Negotiate", [&] { b.Negotiate(MSG_GET, nullptr); }},
      {"ScannerDS::GetConditionCode", [&] { b.GetConditionCode(); }},
      {"ScannerDS::GetTabPageCount", [&] { b.GetTabPageCount(); }},
      {"ScannerDS::GetPageNames", [&] { b.GetPageNames(names); }},
      {"ScannerDS::GetTabPages", [&] { b.GetTabPages(pages); }},
      {"ScannerDS::GetThumbCount", [&] { b.GetThumbCount(); }},
      {"ScannerDS::GetThumbImage", [&] { b.GetThumbImage(0); }},
      {"ScannerDS::ProcessExtraMsg", [&] { b.ProcessExtraMsg(nullptr, 0, 0, 0); }},
      {"ScannerDS::ProcessNotification", [&] { b.ProcessNotification(nullptr, 0, 0, 0); }},
      {"ScannerDS::GetNum256ColorHalftones", [&] { b.GetNum256ColorHalftones(); }},
      {"ScannerDS::Get256ColorHalftones", [&] { b.Get256ColorHalftones(); }},
      {"ScannerDS::GetNumBWHalftones", [&] { b.GetNumBWHalftones(); }},
      {"ScannerDS::GetBWHalftones", [&] { b.GetBWHalftones(); }},
      {"ScannerDS::Set256ColorHalftone", [&] { b.Set256ColorHalftone(0); }},
      {"ScannerDS::SetBWHalftone", [&] { b.SetBWHalftone(0); }},
      {"Loc_1_47", [&] { b.GetNumADFPageSizes(); }},
      {"Loc_1_48", [&] { b.GetADFPageSizeNames(); }},
      {"Loc_1_49", [&] { b.SetADFPageSize(0xFFFF); }},
  };
  EXPECT_EQ(49u, methods.size());
  for (const auto& m : methods) {
    Thrown t = Catch(m.second);
    EXPECT_TRUE(t.thrown) << m.first;
    EXPECT_EQ(0x200u, t.code) << m.first;
    EXPECT_EQ("EX_NOT_INITIALIZED", t.name) << m.first;
    EXPECT_EQ(m.first, t.culprit);
  }
  EXPECT_EQ(nullptr, list);  // the out pointer is cleared before the refusal
  // These work without the module.
  EXPECT_EQ(0u, b.GetCurrentRes());
  b.SetYield(0);
  EXPECT_EQ(1, b.SetLog(nullptr));
  EXPECT_EQ(0u, b.GetLastError());
}

// ---------------------------------------------------------------------------
// Entry methods

TEST_F(BindingTest, ADeviceErrorIsThrownWithItsCodeAndStays) {
  Script("Fail.StartScan", "0x600");
  Load();
  m_log.lines.clear();
  Thrown t = Catch([&] { m_binding.StartScan(); });
  EXPECT_TRUE(t.thrown);
  EXPECT_EQ(0x600u, t.code);
  EXPECT_EQ("ScannerDS::StartScan", t.culprit);
  EXPECT_FALSE(m_binding.IsScanning());
  EXPECT_EQ(0x600u, m_binding.PeekLastError());
  EXPECT_EQ(0u, m_binding.GetDevice()->m_dwError);  // the device's copy is cleared
  // Logged twice: by the device (its own names), then by the engine.
  int device = m_log.Find("** exception EX_SCAN_FAILED in CTestScanner::Scripted!");
  int engine = m_log.Find("** exception EX_SCAN_FAILED in ScannerDS::StartScan!");
  EXPECT_NE(-1, device);
  EXPECT_GT(engine, device);
  EXPECT_EQ(" ", m_log.lines.back());
  // Read and cleared once; the keeping forms leave it.
  m_binding.SetLastError(0x600);
  EXPECT_EQ(0x600u, m_binding.PeekLastError());
  EXPECT_EQ(0x600u, m_binding.PeekLastError());
  EXPECT_EQ(0x600u, m_binding.GetLastError());
  EXPECT_EQ(0u, m_binding.GetLastError());
}

TEST_F(BindingTest, DeviceCodesKeepTheirNumberAndTakeTheEnginesNames) {
  struct Case {
    const char* code;
    DWORD value;
    const char* engineName;
    const char* deviceName;
  } cases[] = {{"0x100", 0x100, "EX_ENTRY_POINT", "EX_NO_ENTRY_POINT"},
               {"11", 11, "EX_USER_CANCEL", "EX_USER_CANCEL"},
               {"0x700", 0x700, "EX_PAGE_FAILED", "EX_PAGE_FAILED"}};
  for (const Case& c : cases) {
    ScannerDS binding;
    RecordingLog log;
    binding.SetLog(&log);
    m_folder.Script("codes.dll", "Fail.Read", c.code);
    ASSERT_EQ(1, binding.InitLibrary(m_folder.CopyModule("codes.dll").c_str()));
    BYTE buf[8];
    Thrown t = Catch([&] { binding.Read(buf, sizeof buf); });
    EXPECT_EQ(c.value, t.code);
    EXPECT_EQ(c.engineName, t.name);
    EXPECT_NE(-1, log.Find(std::string("** exception ") + c.deviceName + " in CTestScanner::Scripted!"));
    EXPECT_NE(-1, log.Find(std::string("** exception ") + c.engineName + " in ScannerDS::Read!"));
  }
}

TEST_F(BindingTest, EntryMethodsAnswerWhatTheDeviceAnswers) {
  Script("NumPages", "2");
  Script("Interleave", "0x84");
  Script("ThumbCount", "3");
  Script("ImageBytes", "30");
  Script("Negotiate", "1,6");
  Load();
  EXPECT_EQ(2, m_binding.GetNumPages());
  EXPECT_EQ(0x84u, m_binding.GetColorInterleave());
  EXPECT_EQ(3, m_binding.GetThumbCount());
  EXPECT_EQ(0, m_binding.GetThumbImage(1));
  EXPECT_FALSE(m_binding.IsScanning());
  EXPECT_EQ(1, m_binding.StartScan());
  EXPECT_TRUE(m_binding.IsScanning());
  EXPECT_EQ(30u, m_binding.GetAvailBytes());
  BYTE buf[20];
  EXPECT_EQ(20u, m_binding.Read(buf, sizeof buf));
  EXPECT_EQ(19, buf[19]);
  EXPECT_EQ(10u, m_binding.Read(buf, sizeof buf));
  EXPECT_EQ(1, m_binding.StopScan());
  EXPECT_FALSE(m_binding.IsScanning());
  TW_CAPABILITY cap = {ICAP_GAMMA, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_FAILURE, m_binding.Negotiate(MSG_GET, &cap));
  EXPECT_EQ(TWCC_BADCAP, m_binding.GetConditionCode());
  m_binding.SetADFPageSize(0xFFFF);
  EXPECT_EQ(0xFFFF, m_binding.GetDevice()->m_nPaperSize);
  EXPECT_EQ(0u, m_binding.PeekLastError());
}

TEST_F(BindingTest, CallsReachTheDeviceInTheEnginesOrder) {
  // The order in which the acquisition job drives a scan.
  Script("StdRes", "300,300 600,600");
  Script("ColorDepth", "0x1000000");
  Script("TransformCaps", "0x80");
  Script("ImageBytes", "90");
  Script("Resolution", "300,300");
  Load();
  m_folder.ClearTrace("devtest.dll");
  ProgressObjectRecord progress = {};
  m_binding.SetProgressObject(&progress, &RecordProgress);
  m_binding.SetADFMode(0);
  m_binding.SetRes(MAKELONG(600, 600));
  m_binding.SetColorMode(2, 0x1000000);
  EXPECT_EQ(0x80u, m_binding.GetTransformCaps());
  m_binding.SetTransform(0x80);
  m_binding.SetWindow({0, 0, 30, 1});
  m_binding.StartScan();
  DeviceWindow w = m_binding.GetWindow();
  EXPECT_EQ(30, w.right);
  m_binding.GetColorInterleave();
  BYTE buf[40];
  DWORD total = 0;
  while (total < 90) total += m_binding.Read(buf, 40);
  m_binding.StopScan();
  std::vector<std::string> want = {"StartScan", "GetColorInterleave", "Read 40 -> 40", "Read 40 -> 40",
                                   "Read 40 -> 10", "StopScan"};
  EXPECT_EQ(want, Trace());
  CDeviceDriver* d = m_binding.GetDevice();
  EXPECT_EQ(&progress, d->m_pProgress);
  EXPECT_EQ(&RecordProgress, d->m_pfnCheckProgress);
  // The device reported each read, done and total, with the engine's object.
  EXPECT_EQ(3, g_progress.calls);
  EXPECT_EQ(90, g_progress.done);
  EXPECT_EQ(90, g_progress.total);
  EXPECT_EQ(&progress, g_progress.object);
  EXPECT_EQ(MAKELONG(600, 600), d->m_dwResolution);
  EXPECT_EQ(2, d->m_wColorMode);
  EXPECT_EQ(0x1000000u, d->m_dwColorBits);
  EXPECT_EQ(0x80u, d->m_dwTransform);
}

TEST_F(BindingTest, ACancelFromTheProgressObjectEndsTheReadWithElevenAndKeepsIt) {
  Script("ImageBytes", "100");
  Load();
  ProgressObjectRecord progress = {};
  m_binding.SetProgressObject(&progress, &RecordProgress);
  m_binding.StartScan();
  BYTE buf[10];
  EXPECT_EQ(10u, m_binding.Read(buf, sizeof buf));
  progress.m_bAbort = 1;  // the user pressed Cancel
  Thrown t = Catch([&] { m_binding.Read(buf, sizeof buf); });
  EXPECT_EQ(11u, t.code);
  EXPECT_EQ("EX_USER_CANCEL", t.name);
  // The clean-up keeps the code across its own calls for the transfer.
  DWORD kept = m_binding.PeekLastError();
  EXPECT_EQ(1, m_binding.StopScan());
  EXPECT_EQ(0u, m_binding.PeekLastError());
  m_binding.SetLastError(kept);
  EXPECT_EQ(11u, m_binding.GetLastError());
  EXPECT_EQ(1, Count(Trace(), "Read 10 cancelled"));
}

// ---------------------------------------------------------------------------
// Field methods

TEST_F(BindingTest, FieldsAreReadInPlace) {
  Script("Vendor", "VENDOR");
  Script("Product", "PRODUCT");
  Script("ScannerType", "5");
  Script("BedSize", "10200,14040");
  Script("MinSize", "100,200");
  Script("BWDepth", "2");
  Script("GrayDepth", "0x100");
  Script("ColorDepth", "0x1000100");
  Script("TransformCaps", "0x87");
  Script("StdRes", "300,300 150,150");
  Script("CustRes", "400,400");
  Load();
  EXPECT_STREQ("VENDOR", m_binding.GetVendorID());
  EXPECT_STREQ("PRODUCT", m_binding.GetProductID());
  EXPECT_EQ(5, m_binding.GetScannerType());
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(14040, 10200)), m_binding.GetBedSize());
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(200, 100)), m_binding.GetMinSize());
  EXPECT_EQ(2u, m_binding.GetBWDepth());
  EXPECT_EQ(0x100u, m_binding.GetGrayScaleDepth());
  EXPECT_EQ(0x1000100u, m_binding.GetColorDepth());
  EXPECT_EQ(0x87u, m_binding.GetTransformCaps());
  DWORD* list = nullptr;
  ASSERT_EQ(2u, m_binding.GetStdRes(&list));
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(150, 150)), list[0]);
  ASSERT_EQ(1u, m_binding.GetCustRes(&list));
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(400, 400)), list[0]);
  m_binding.SetWindow({1, 2, 3, 4});
  DeviceWindow w = m_binding.GetWindow();
  EXPECT_EQ(1, w.left);
  EXPECT_EQ(4, w.bottom);
  m_binding.SetYield(0);
  EXPECT_EQ(0, m_binding.GetDevice()->m_wScsiMode);
  m_binding.Set256ColorHalftone(3);
  m_binding.SetBWHalftone(4);
  EXPECT_EQ(3, m_binding.GetDevice()->m_nColorHalftone);
  EXPECT_EQ(4, m_binding.GetDevice()->m_nBWHalftone);
  // A new log reaches the device too.
  RecordingLog other;
  m_binding.SetLog(&other);
  EXPECT_EQ(&other, m_binding.GetDevice()->m_pLog);
  m_binding.SetLog(&m_log);
}

TEST_F(BindingTest, SetResTakesOnlyAListedResolutionAndRescalesTheWindow) {
  Script("StdRes", "300,300 600,600");
  Script("CustRes", "400,200");
  Script("Resolution", "300,300");
  Script("Window", "30,60,300,600");
  Load();
  EXPECT_EQ(1, m_binding.SetRes(MAKELONG(600, 600)));
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(600, 600)), m_binding.GetCurrentRes());
  DeviceWindow w = m_binding.GetWindow();
  EXPECT_EQ(60, w.left);
  EXPECT_EQ(120, w.top);
  EXPECT_EQ(600, w.right);
  EXPECT_EQ(1200, w.bottom);
  // Only in the custom list: taken; Y of 200 at X of 400 (high word X).
  EXPECT_EQ(1, m_binding.SetRes(MAKELONG(200, 400)));
  w = m_binding.GetWindow();
  EXPECT_EQ(40, w.left);    // 60 at 600 dpi -> 100/1200 inch -> 40 at 400
  EXPECT_EQ(40, w.top);     // 120 at 600 -> 240/1200 -> 40 at 200
  EXPECT_EQ(400, w.right);
  EXPECT_EQ(400, w.bottom);
  // X of one entry with Y of another: refused.
  Thrown t = Catch([&] { m_binding.SetRes(MAKELONG(300, 600)); });
  EXPECT_EQ(0x300u, t.code);
  EXPECT_EQ("ScannerDS::SetRes", t.culprit);
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(200, 400)), m_binding.GetCurrentRes());
  EXPECT_EQ(0x300u, m_binding.GetLastError());
  EXPECT_EQ(0u, m_binding.GetLastError());
}

TEST_F(BindingTest, RescalingFromNoResolutionKeepsTheWindow) {
  Script("StdRes", "300,300");
  Script("Window", "10,20,30,40");
  Load();  // no current resolution
  EXPECT_EQ(1, m_binding.SetRes(MAKELONG(300, 300)));
  DeviceWindow w = m_binding.GetWindow();
  EXPECT_EQ(10, w.left);
  EXPECT_EQ(40, w.bottom);
}

TEST_F(BindingTest, ColourModeMustBeOneTheDeviceOffers) {
  Script("BWDepth", "0x2");
  Script("GrayDepth", "0x100");
  Script("ColorDepth", "0x1000000");
  Load();
  struct Case {
    WORD mode;
    DWORD flag;
    bool taken;
  } cases[] = {{0, 0x2, true},         {1, 0x100, true},  {2, 0x1000000, true}, {2, 0x100, false},
               {1, 0x2, false},        {3, 0x2, false},   {0, 0, false}};
  for (const Case& c : cases) {
    m_binding.SetLastError(77);
    Thrown t = Catch([&] { m_binding.SetColorMode(c.mode, c.flag); });
    EXPECT_EQ(!c.taken, t.thrown) << c.mode << " " << c.flag;
    if (c.taken) {
      EXPECT_EQ(0u, m_binding.PeekLastError());
      EXPECT_EQ(c.mode, m_binding.GetDevice()->m_wColorMode);
      EXPECT_EQ(c.flag, m_binding.GetDevice()->m_dwColorBits);
    } else {
      EXPECT_EQ(0x300u, t.code);
      EXPECT_EQ(0x300u, m_binding.PeekLastError());
    }
  }
}

TEST_F(BindingTest, TransformInterleaveAndFeederRefusals) {
  Script("TransformCaps", "0x81");
  Script("InterleaveCaps", "0x3");
  Load();
  EXPECT_EQ(1, m_binding.SetTransform(0));
  EXPECT_EQ(1, m_binding.SetTransform(0x80));  // shares a bit
  EXPECT_EQ(0x300u, Catch([&] { m_binding.SetTransform(0x4); }).code);
  EXPECT_EQ(0x80u, m_binding.GetDevice()->m_dwTransform);

  EXPECT_EQ(1, m_binding.SetInterleave(0x2));
  EXPECT_EQ(0x300u, Catch([&] { m_binding.SetInterleave(0x20); }).code);
  EXPECT_EQ(0x2u, m_binding.GetDevice()->m_dwInterleave);

  // Flatbed only (type 1): mode 0 is answered and nothing stored.
  m_binding.GetDevice()->m_wADFMode = 9;
  EXPECT_EQ(1, m_binding.SetADFMode(0));
  EXPECT_EQ(9, m_binding.GetADFMode());
  EXPECT_EQ(0x300u, Catch([&] { m_binding.SetADFMode(1); }).code);
  for (WORD type : {2, 4, 5}) {
    m_binding.GetDevice()->m_wScannerType = type;
    EXPECT_EQ(1, m_binding.SetADFMode(1)) << type;
    EXPECT_EQ(1, m_binding.GetADFMode());
    EXPECT_EQ(1, m_binding.SetADFMode(0));
    EXPECT_EQ(0, m_binding.GetADFMode());
  }
}

TEST_F(BindingTest, NameListsAsPublished) {
  Script("ColorHalftones", "Fine|Coarse");
  Script("BWHalftones", "Dither");
  Script("PaperSizes", "A4|Letter|Legal");
  Load();
  ASSERT_EQ(2, m_binding.GetNum256ColorHalftones());
  EXPECT_STREQ("Coarse", m_binding.Get256ColorHalftones()[1]);
  ASSERT_EQ(1, m_binding.GetNumBWHalftones());
  EXPECT_STREQ("Dither", m_binding.GetBWHalftones()[0]);
  ASSERT_EQ(3, m_binding.GetNumADFPageSizes());
  EXPECT_STREQ("Legal", m_binding.GetADFPageSizeNames()[2]);
  // A count without a published array is no count.
  CDeviceDriver* d = m_binding.GetDevice();
  char** published = d->m_pBWHalftones;
  d->m_pBWHalftones = nullptr;
  EXPECT_EQ(1, d->m_nBWHalftones);
  EXPECT_EQ(0, m_binding.GetNumBWHalftones());
  EXPECT_EQ(nullptr, m_binding.GetBWHalftones());
  d->m_pBWHalftones = published;
}

TEST_F(BindingTest, PagesComeFromThePageList) {
  Script("Pages", "Balancing|Adjust|Logo");
  Load();
  EXPECT_EQ(0, m_binding.GetTabPageCount());
  m_binding.CreatePages(nullptr);
  ASSERT_EQ(3, m_binding.GetTabPageCount());
  char* names[3] = {};
  CObject* pages[3] = {};
  m_binding.GetPageNames(names);
  m_binding.GetTabPages(pages);
  EXPECT_STREQ("Balancing", names[0]);
  EXPECT_STREQ("Logo", names[2]);
  for (CObject* p : pages) EXPECT_NE(nullptr, p);
  EXPECT_EQ(1, m_binding.CreateControls(pages[1], 5, 6, nullptr));
  EXPECT_EQ(1, m_binding.DestroyControls(pages[1]));
  EXPECT_EQ(-1, m_binding.ProcessExtraMsg(pages[2], WM_PAINT, 0, 0));
  EXPECT_EQ(1, m_binding.OnCommandMsg(pages[0], 100, 0, nullptr, nullptr));
  m_binding.ProcessNotification(pages[0], 4128, 0, 0);
  m_binding.SettingsDoData(pages[0], nullptr);
  std::vector<std::string> trace = Trace();
  EXPECT_EQ(1, Count(trace, "page Adjust CreateControls 5 6 none"));
  EXPECT_EQ(1, Count(trace, "page Logo ProcessExtraMsg 15 0 0"));
  EXPECT_EQ(1, Count(trace, "page Balancing ProcessNotification 4128 0 0"));
  // A list whose count runs past its nodes is read only as far as they go.
  m_binding.GetDevice()->m_pPageList->m_nCount = 9;
  char* more[9] = {};
  m_binding.GetPageNames(more);
  EXPECT_STREQ("Logo", more[2]);
  EXPECT_EQ(nullptr, more[3]);
  m_binding.GetDevice()->m_pPageList->m_nCount = 3;
}

}  // namespace
