// The device-module framework inside one module (this test program): the
// device object's layout and start values, the binding back to the engine,
// the device profile, the driver log and the state dumps, the page list, the
// resolution and name lists, and the carry-over of partial lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "devframe/devicedriver.h"
#include "devframe/driverapp.h"
#include "devframe/driverlog.h"
#include "devframe/profilesection.h"
#include "alloc_failure.h"
#include "devtest_fixture.h"
#include "devtest_ids.h"
#include "except/driver_exception.h"
#include "support/profile.h"

namespace {

// The stand-in engines the device object binds back to, loaded once for the
// whole program so that the device finds them by name.
class Hosts : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* name : {"devhost.dll", "devhost_nolog.dll", "devhost_nobroadcast.dll"})
      m_modules.push_back(LoadLibraryA((devtest::ModuleDir() + name).c_str()));
  }
  void TearDown() override {
    for (HMODULE m : m_modules)
      if (m) FreeLibrary(m);
  }
  std::vector<HMODULE> m_modules;
};
[[maybe_unused]] ::testing::Environment* const g_hosts = ::testing::AddGlobalTestEnvironment(new Hosts);

// A stand-in engine loaded for one test only.
class ScopedHost {
 public:
  explicit ScopedHost(const char* name) : m_module(LoadLibraryA((devtest::ModuleDir() + name).c_str())) {}
  ~ScopedHost() { Release(); }
  void Release() {
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
  }
  HMODULE get() const { return m_module; }

 private:
  HMODULE m_module;
};

class CUnitDevice : public CDeviceDriver {
 public:
  explicit CUnitDevice(const char* engine = "DEVHOST.DLL") : CDeviceDriver(engine) {}
};

// A page that counts its deletions.
class CCountedPage : public CObject {
 public:
  explicit CCountedPage(int* deleted) : m_pDeleted(deleted) {}
  ~CCountedPage() override { ++*m_pDeleted; }
  int* m_pDeleted;
};

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() : m_folder("devframe") { DriverApp().SetProfileName(m_folder.Path("unit.dll").c_str()); }
  ~DeviceTest() override { DriverApp().SetProfileName(m_folder.Path("gone.dll").c_str()); }

  // Routes the device's log lines into the recorder.
  void Record(CDeviceDriver& d) {
    d.m_pLog = &m_recorder;
    d.m_pfnLogString = &devtest::RecordLogLine;
  }
  std::vector<std::string>& Lines() { return m_recorder.lines; }

  std::string Profile(const char* section, const char* key) {
    return m_folder.ReadProfile("unit.dll", section, key);
  }

  devtest::ScratchFolder m_folder;
  devtest::LogRecorder m_recorder;
};

// ---------------------------------------------------------------------------
// Layout and start values

TEST_F(DeviceTest, FieldsSitWhereTheEngineReadsThem) {
  CUnitDevice d;
  const char* base = reinterpret_cast<const char*>(&d);
  auto at = [&](const void* field) { return static_cast<int>(static_cast<const char*>(field) - base); };
  // The virtual table pointer takes the first four bytes.
  EXPECT_EQ(4, at(&d.m_wScsiMode));
  EXPECT_EQ(18, at(&d.m_pPageList));
  EXPECT_EQ(52, at(&d.m_pCustomRes));
  EXPECT_EQ(68, at(&d.m_wScannerType));
  EXPECT_EQ(116, at(&d.m_wADFMode));
  EXPECT_EQ(162, at(&d.m_window));
  EXPECT_EQ(180, at(&d.m_dwResolution));
  EXPECT_EQ(188, at(&d.m_dwError));
  EXPECT_EQ(196, at(&d.m_pLog));
  EXPECT_EQ(208, at(&d.m_hHostModule));
}

TEST_F(DeviceTest, ConstructorGivesEveryFieldItsStartValue) {
  CUnitDevice d;
  EXPECT_EQ(0u, d.m_dwError);
  EXPECT_EQ(1, d.m_wScsiMode);
  EXPECT_EQ(1, d.m_wScannerType);
  EXPECT_NE(nullptr, d.m_pNegotiator);  // the framework's capability object
  EXPECT_EQ(nullptr, d.m_pProgress);
  EXPECT_EQ(nullptr, d.m_pfnCheckProgress);
  EXPECT_EQ(nullptr, d.m_pCatalog);
  EXPECT_EQ(nullptr, d.m_pLog);
  EXPECT_EQ(nullptr, d.m_pStdRes);
  EXPECT_EQ(0u, d.m_nStdRes);
  EXPECT_EQ(nullptr, d.m_pCustomRes);
  EXPECT_EQ(nullptr, d.m_pColorHalftones);
  EXPECT_EQ(0, d.m_nColorHalftones);
  EXPECT_EQ(0u, d.m_dwResolution);
  EXPECT_EQ(0, d.m_window.right);
  for (WORD v : {d.m_nRed, d.m_nGreen, d.m_nBlue, d.m_nBrightness, d.m_nContrast, d.m_nThreshold})
    EXPECT_EQ(128, v);
  ASSERT_NE(nullptr, d.m_pPageList);
  EXPECT_EQ(0, d.m_pPageList->m_nCount);
  EXPECT_EQ(nullptr, d.m_pPageList->m_pNext);
  EXPECT_NE(nullptr, d.m_pDriverLog);
  EXPECT_NE(nullptr, d.m_pSelections);
  EXPECT_NE(nullptr, d.m_pColorHalftoneStore);
  EXPECT_NE(nullptr, d.m_pBWHalftoneStore);
  EXPECT_NE(nullptr, d.m_pPaperSizeStore);
  EXPECT_STREQ("ZEMBRA", d.m_pszVendorID);
  EXPECT_STREQ("DevTest", d.m_pszProductID);
  EXPECT_STREQ("DEVHOST.DLL", d.m_pszHostName);
  EXPECT_EQ(256u, GlobalSize(GlobalHandle(d.m_pszHostName)));
}

TEST_F(DeviceTest, BindsTheEngineByTheNameItIsGiven) {
  CUnitDevice d;
  HMODULE host = GetModuleHandleA("devhost.dll");
  ASSERT_NE(nullptr, host);
  EXPECT_EQ(host, d.m_hHostModule);
  EXPECT_NE(0, d.m_hHostLib);
  EXPECT_EQ(reinterpret_cast<FARPROC>(d.m_pfnBroadcast), GetProcAddress(host, "ExBroadCastMsg"));
  EXPECT_EQ(reinterpret_cast<FARPROC>(d.m_pfnLogString), GetProcAddress(host, "LogString"));
  EXPECT_EQ(reinterpret_cast<FARPROC>(d.m_pfnCtl3dSubclassCtl), GetProcAddress(host, "Ctl3dSubclassCtl"));
}

TEST_F(DeviceTest, EngineFailuresLeaveTheirCodes) {
  ScopedHost noCtl3d("devhost_noctl3d.dll");
  ASSERT_NE(nullptr, noCtl3d.get());
  struct Case {
    const char* engine;
    DWORD code;
  } cases[] = {
      {"NOSUCHENGINE.DLL", 0x500},         // not loadable
      {"", 0x500},                         // no name
      {"DEVHOST_NOLOG.DLL", 0x100},        // "LogString" missing
      {"DEVHOST_NOBROADCAST.DLL", 0x100},  // "ExBroadCastMsg" missing
      {"DEVHOST_NOCTL3D.DLL", 0},          // "Ctl3dSubclassCtl" is optional
  };
  for (const Case& c : cases) {
    CUnitDevice d(c.engine);
    EXPECT_EQ(c.code, d.m_dwError) << c.engine;
    if (c.code == 0x500) {
      EXPECT_EQ(0, d.m_hHostLib) << c.engine;
      EXPECT_EQ(nullptr, d.m_hHostModule) << c.engine;
    }
  }
  CUnitDevice plain("DEVHOST_NOCTL3D.DLL");
  EXPECT_EQ(nullptr, plain.m_pfnCtl3dSubclassCtl);
  EXPECT_NE(nullptr, plain.m_pfnLogString);
  CUnitDevice none(nullptr);
  EXPECT_EQ(0x500u, none.m_dwError);
}

TEST_F(DeviceTest, EngineReferenceLastsAsLongAsTheObject) {
  // The device's reference alone keeps the engine library loaded ...
  ScopedHost host("devhost_noctl3d.dll");
  ASSERT_NE(nullptr, host.get());
  auto* d = new CUnitDevice("DEVHOST_NOCTL3D.DLL");
  ASSERT_EQ(0u, d->m_dwError);
  host.Release();
  EXPECT_NE(nullptr, GetModuleHandleA("devhost_noctl3d.dll"));
  // ... and goes with the object.
  delete d;
  EXPECT_EQ(nullptr, GetModuleHandleA("devhost_noctl3d.dll"));

  // An object whose binding failed holds no reference either.
  ScopedHost again("devhost_noctl3d.dll");
  { CUnitDevice failed("DEVHOST_NOCTL3D.DLL"); }
  again.Release();
  EXPECT_EQ(nullptr, GetModuleHandleA("devhost_noctl3d.dll"));
}

TEST_F(DeviceTest, OutOfMemoryDuringConstructionLeavesCodeTwo) {
  // Fail each allocation of the construction in turn, until construction
  // allocates no more.
  int failures = 0;
  for (int n = 1; n < 200; ++n) {
    CUnitDevice* d = nullptr;
    {
      FailAllocation fail(n);
      d = new (std::nothrow) CUnitDevice("DEVHOST.DLL");
    }
    ASSERT_NE(nullptr, d);
    DWORD code = d->m_dwError;
    delete d;
    if (code == 0) break;
    EXPECT_EQ(2u, code) << "allocation " << n;
    ++failures;
  }
  EXPECT_GT(failures, 5);
}

// ---------------------------------------------------------------------------
// Colour settings and the device profile

TEST_F(DeviceTest, ColourSettingsComeFromTheProfileAndGoBack) {
  m_folder.WriteProfile("unit.dll", "Adjust", "Red", "10");
  m_folder.WriteProfile("unit.dll", "Adjust", "Blue", "70000");   // 16 bits of it: 4464
  m_folder.WriteProfile("unit.dll", "Adjust", "Threshold", "");  // empty: the default
  {
    CUnitDevice d;
    EXPECT_EQ(10, d.m_nRed);
    EXPECT_EQ(128, d.m_nGreen);
    EXPECT_EQ(4464, d.m_nBlue);
    EXPECT_EQ(128, d.m_nThreshold);
    d.m_nContrast = 200;
  }
  EXPECT_EQ("10", Profile("Adjust", "Red"));
  EXPECT_EQ("128", Profile("Adjust", "Green"));
  EXPECT_EQ("4464", Profile("Adjust", "Blue"));
  EXPECT_EQ("128", Profile("Adjust", "Brightness"));
  EXPECT_EQ("200", Profile("Adjust", "Contrast"));
  EXPECT_EQ("128", Profile("Adjust", "Threshold"));
}

TEST_F(DeviceTest, ProfileSectionReadsAndWritesItsKeys) {
  CProfileSection p;
  p.SetSection(IDS_DEVTEST_COLOR_SECTION);
  EXPECT_EQ("Adjust", p.GetSection());
  EXPECT_EQ(77, p.ReadInt(77, IDS_DEVTEST_RED));  // missing: the default
  p.WriteInt(-5, 0);                               // 0 keeps the key
  EXPECT_EQ("Red", p.GetKey());
  EXPECT_EQ("-5", Profile("Adjust", "Red"));
  EXPECT_EQ(-5, p.ReadInt(77, 0));
  m_folder.WriteProfile("unit.dll", "Adjust", "Green", "65535");
  EXPECT_EQ(-1, p.ReadInt(0, IDS_DEVTEST_GREEN));

  std::string s;
  p.WriteString("", IDS_DEVTEST_BLUE);
  p.ReadString(&s, "fallback", IDS_DEVTEST_BLUE);
  EXPECT_EQ("fallback", s);
  p.ReadStringNoDefault(&s, 0);
  EXPECT_EQ("", s);
  p.WriteString("text", 0);
  p.ReadString(&s, "fallback", 0);
  EXPECT_EQ("text", s);
  EXPECT_EQ("Brightness", *p.LoadResString(&s, IDS_DEVTEST_BRIGHTNESS));

  // A key id without text reads the default and writes nothing.
  const std::string before = m_folder.ReadFile("unit.INI");
  CProfileSection q;
  q.SetSection(IDS_DEVTEST_COLOR_SECTION);
  q.WriteInt(9, 999);
  EXPECT_EQ(3, q.ReadInt(3, 999));
  EXPECT_EQ(before, m_folder.ReadFile("unit.INI"));
}

TEST(DriverApp, ProfileIsNamedAfterTheModule) {
  const std::string saved = DriverApp().GetProfileName();
  struct Case {
    const char* path;
    const char* profile;
  } cases[] = {
      {"C:\\twain\\devbanu.DLL", "C:\\twain\\devbanu.INI"},
      {"C:\\a.b\\devorla.dll", "C:\\a.b\\devorla.INI"},
      {"C:\\twain\\noextension", "C:\\a.b\\devorla.INI"},  // no point: unchanged
      {"", "C:\\a.b\\devorla.INI"},
  };
  for (const Case& c : cases) {
    DriverApp().SetProfileName(c.path);
    EXPECT_EQ(c.profile, DriverApp().GetProfileName()) << c.path;
  }
  zb::SetProfileFile(saved);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), DriverApp().GetDialogBkColor());
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), DriverApp().GetDialogTextColor());
}

// ---------------------------------------------------------------------------
// Driver log and dumps

TEST_F(DeviceTest, DriverLogWritesNothingWithoutTheEngineLog) {
  CUnitDevice d;
  CDriverLog& log = *d.m_pDriverLog;
  EXPECT_EQ(0, log.WriteLine("x"));  // no log object yet
  d.m_pLog = &m_recorder;
  d.m_pfnLogString = nullptr;
  EXPECT_EQ(0, log.WriteNumber(5));
  d.DumpState("nothing");
  EXPECT_TRUE(Lines().empty());
}

TEST_F(DeviceTest, DriverLogLineForms) {
  CUnitDevice d;
  Record(d);
  CDriverLog& log = *d.m_pDriverLog;
  d.m_dwError = 0x600;
  EXPECT_EQ(1, log.WriteLine("plain"));
  log.WriteNumber(4294967295u);
  log.WriteStringId(IDS_DEVTEST_CONTRAST);
  log.WriteLabelNumber("label=", 42);
  log.WriteField("field: ", 7);
  log.WriteDriverLine("text");
  d.Log("again");
  std::vector<std::string> want = {"plain",        "4294967295",  "Contrast",     "label=42",
                                   "      field: 7", "DevTest: 1536", "DevTest: text", "DevTest: 1536",
                                   "DevTest: again"};
  EXPECT_EQ(want, Lines());
}

TEST_F(DeviceTest, FullStateDump) {
  CUnitDevice d;
  Record(d);
  d.m_wScannerType = 5;
  d.m_dwBedSize = MAKELONG(14040, 10200);
  d.m_dwMinSize = MAKELONG(20, 10);
  d.m_nPaperSize = 3;
  d.m_pSelections->assign({4, 9});
  d.m_nNextIndex = 1;
  d.m_window = {1, 2, 300, 400};
  d.m_dwResolution = MAKELONG(150, 300);
  d.m_dwColorBits = 256;
  d.m_wColorMode = 1;
  d.AddStdRes(300, 300);
  d.DumpState("state");
  std::vector<std::string> want = {
      "DevTest: 0", "DevTest: state", "  *Scanner*", "      scanner type: 5", "      ADF enabled: 0",
      "      ADF page size count: 0", "      ADF page size index: 3", "      bed width: 10200",
      "      bed length: 14040", "      min width: 10", "      min length: 20", "      TWAIN condition code: 0",
      "  *Catalog*", "      catalog image count: 0", "      number of selections: 2", "      next index: 9",
      "  *Color*", "      red: 128", "      green: 128", "      blue: 128", "      brightness: 128",
      "      contrast: 128", "      256 color halftone count: 0", "      256 color halftone index: 0",
      "      BW halftone count: 0", "      BW halftone index: 0", "  *Resolutions*", "      custom res count: 0",
      "      standard res count: 1", "  *Capabilities*", "      BW depth: 0", "      gray-scale depth: 0",
      "      color depth: 0", "      color interleave: 0", "      transform caps: 0", "  *Settings*",
      "      window left: 1", "      window top: 2", "      window right: 300", "      window bottom: 400",
      "      current depth: 256", "      current color mode: 1", "      current interleave: 0",
      "      current X resolution: 300", "      current Y resolution: 150", "      current transform: 0"};
  EXPECT_EQ(want, Lines());

  // A next index past the selections names none.
  Lines().clear();
  d.m_nNextIndex = 7;
  d.DumpState("x");
  EXPECT_EQ(0, devtest::Count(Lines(), "      next index: 9"));
  EXPECT_EQ(1, devtest::Count(Lines(), "      number of selections: 2"));
}

TEST_F(DeviceTest, ShortSettingsDump) {
  CUnitDevice d;
  Record(d);
  d.m_dwMinSize = MAKELONG(20, 10);
  d.m_dwTransform = 0x81;
  d.m_pDriverLog->DumpSettings("settings");
  std::vector<std::string> want = {
      "DevTest: 0", "DevTest: settings", "      custom res count: 0", "      standard res count: 0",
      "      scanner type: 1", "      bed width: 0", "      bed length: 0", "      min width: 10",
      "      mid length: 20", "      BW depth: 0", "      gray-scale depth: 0", "      color depth: 0",
      "      color interleave: 0", "      transform caps: 0", "      ADF enabled: 0", "      window left: 0",
      "      window top: 0", "      window right: 0", "      window bottom: 0", "      current depth: 0",
      "      current color mode: 0", "      current interleave: 0", "      current X resolution: 0",
      "      current Y resolution: 0", "      currrent transform: 129", "      TWAIN condition code: 0",
      "      catalog image count: 0"};
  EXPECT_EQ(want, Lines());
}

TEST_F(DeviceTest, ExceptionsAreTheDevicesAndLogWithTheStateDump) {
  CUnitDevice d;
  Record(d);
  CZDriverException* e = d.CreateException(0x600, "detail text", "Culprit::Method");
  EXPECT_EQ(0x600u, d.m_dwError);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(0x600u, e->GetCode());
  EXPECT_STREQ("EX_SCAN_FAILED", e->GetErrorName());
  e->Log();
  ASSERT_GE(Lines().size(), 5u);
  EXPECT_EQ("** exception EX_SCAN_FAILED in Culprit::Method!", Lines()[0]);
  EXPECT_EQ("** Culprit:", Lines()[1]);
  EXPECT_EQ("DevTest: 1536", Lines()[2]);
  EXPECT_EQ("DevTest: detail text", Lines()[3]);
  EXPECT_EQ("  *Scanner*", Lines()[4]);
  EXPECT_EQ(" ", Lines().back());
  e->Delete();

  Lines().clear();
  CZDriverException* byId = d.CreateExceptionById(0x100, nullptr, IDS_DEVTEST_CULPRIT);
  EXPECT_EQ(0x100u, d.m_dwError);
  EXPECT_STREQ("CTestScanner::Scripted", byId->GetCulprit());
  byId->Log();
  EXPECT_EQ("** exception EX_NO_ENTRY_POINT in CTestScanner::Scripted!", Lines()[0]);
  byId->Delete();
}

// ---------------------------------------------------------------------------
// Root operations

TEST_F(DeviceTest, RootOperations) {
  CUnitDevice d;
  d.m_dwInterleaveCaps = 0x21;
  d.m_wCatalogCount = 4;
  EXPECT_EQ(0, d.GetNumPages());
  EXPECT_EQ(0x21u, d.GetColorInterleave());
  EXPECT_EQ(0, d.GetThumbImage(3));  // no catalog
  EXPECT_EQ(4, d.GetThumbCount());
  EXPECT_EQ(1, d.StartScan());
  EXPECT_EQ(0u, d.GetAvailBytes());
  BYTE buf[4];
  EXPECT_EQ(0u, d.Read(buf, sizeof buf));
  EXPECT_EQ(1, d.StopScan());
  EXPECT_EQ(1, d.SetADFPageSize(0xFFFF));
  EXPECT_EQ(0xFFFF, d.m_nPaperSize);
  EXPECT_EQ(1, d.CreatePages(nullptr));
  EXPECT_EQ(0, d.m_pPageList->m_nCount);
  // Without a capability negotiator no capability is the device's.
  CDeviceCapabilityNegotiator* negotiator = d.m_pNegotiator;
  d.m_pNegotiator = nullptr;
  TW_CAPABILITY cap = {ICAP_BRIGHTNESS, TWON_ONEVALUE, nullptr};
  d.m_wConditionCode = 0;
  EXPECT_EQ(TWRC_FAILURE, d.Negotiate(MSG_GET, &cap));
  EXPECT_EQ(TWCC_BADCAP, d.m_wConditionCode);
  d.m_pNegotiator = negotiator;
}

TEST_F(DeviceTest, PixelsFromUnitsUsesTheXResolution) {
  CUnitDevice d;
  d.m_dwResolution = MAKELONG(100, 300);  // X 300, Y 100
  EXPECT_EQ(300, d.PixelsFromUnits(1200));
  EXPECT_EQ(2550, d.PixelsFromUnits(10200));
  EXPECT_EQ(0, d.PixelsFromUnits(3));
}

TEST_F(DeviceTest, SetStringFromIdReplacesTheText) {
  CUnitDevice d;
  d.SetStringFromId(&d.m_pszProductID, IDS_DEVTEST_RED);
  EXPECT_STREQ("Red", d.m_pszProductID);
  char* none = nullptr;
  d.SetStringFromId(&none, IDS_DEVTEST_BLUE);
  EXPECT_STREQ("Blue", none);
  delete[] none;
}

TEST_F(DeviceTest, UpdateSelection) {
  CUnitDevice d;
  WORD i = 5;
  d.UpdateSelection(&i, 1);  // added
  d.UpdateSelection(&i, 1);  // already there
  i = 7;
  d.UpdateSelection(&i, 0x10001);  // only the low word of the mode counts
  EXPECT_EQ(std::vector<WORD>({5, 7}), *d.m_pSelections);
  EXPECT_EQ(7, i);
  i = 5;
  d.UpdateSelection(&i, 0);  // found: removed, index = last
  EXPECT_EQ(std::vector<WORD>({7}), *d.m_pSelections);
  EXPECT_EQ(7, i);
  i = 9;
  d.UpdateSelection(&i, 2);  // not found: index = last
  EXPECT_EQ(7, i);
  i = 7;
  d.UpdateSelection(&i, 0);  // the last one goes: index unchanged
  EXPECT_TRUE(d.m_pSelections->empty());
  EXPECT_EQ(7, i);
}

TEST_F(DeviceTest, ControlFontIsTheModulesOne) {
  HWND host = CreateWindowA("STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, host);
  HWND control = CreateWindowA("STATIC", "c", WS_CHILD, 0, 0, 10, 10, host, nullptr, nullptr, nullptr);
  CUnitDevice d;
  d.SetControlFont(host, FALSE, control);
  d.SetControlFont(host, FALSE, nullptr);  // the window itself
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessageA(host, WM_GETFONT, 0, 0)));
  LOGFONTA lf = {};
  ASSERT_NE(0, GetObjectA(font, sizeof lf, &lf));
  if (!GetSystemMetrics(SM_DBCSENABLED)) {
    EXPECT_STREQ("MS Sans Serif", lf.lfFaceName);
    HDC dc = GetDC(host);
    EXPECT_EQ(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), lf.lfHeight);
    ReleaseDC(host, dc);
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    EXPECT_EQ(VARIABLE_PITCH | FF_SWISS, lf.lfPitchAndFamily);
  }
  DestroyWindow(host);
}

// ---------------------------------------------------------------------------
// Page list

TEST(PageList, CountsAlongTheNodesAndOwnsThePages) {
  int deleted = 0;
  auto* list = new CPageListNode;
  EXPECT_EQ(1, list->Add("One", new CCountedPage(&deleted)));
  EXPECT_EQ(1, list->Add("Two", new CCountedPage(&deleted)));
  EXPECT_EQ(1, list->Add("Three", new CCountedPage(&deleted)));
  std::vector<int> counts;
  std::vector<std::string> names;
  for (CPageListNode* n = list; n; n = n->m_pNext) {
    counts.push_back(n->m_nCount);
    if (n->m_pszName) names.push_back(n->m_pszName);
  }
  EXPECT_EQ(std::vector<int>({3, 2, 1, 0}), counts);
  EXPECT_EQ(std::vector<std::string>({"One", "Two", "Three"}), names);
  CPageListNode* last = list->m_pNext->m_pNext->m_pNext;
  EXPECT_EQ(nullptr, last->m_pPage);
  EXPECT_EQ(nullptr, last->m_pszName);
  EXPECT_EQ(nullptr, last->m_pNext);
  delete list;
  EXPECT_EQ(3, deleted);
}

TEST(PageList, AFailedAddCountsNothing) {
  int deleted = 0;
  CPageListNode list;
  ASSERT_EQ(1, list.Add("One", new CCountedPage(&deleted)));
  for (int n = 0; n < 2; ++n) {  // the name copy, then the new end node
    CCountedPage* page = new CCountedPage(&deleted);
    WORD added;
    {
      FailAllocation fail(n);
      added = list.Add("Two", page);
    }
    EXPECT_EQ(0, added) << n;
    EXPECT_EQ(1, list.m_nCount) << n;
    ASSERT_NE(nullptr, list.m_pNext);
    EXPECT_EQ(0, list.m_pNext->m_nCount) << n;
    EXPECT_EQ(nullptr, list.m_pNext->m_pPage) << n;
    EXPECT_EQ(0, deleted);  // the page stays the caller's
    delete page;
    deleted = 0;
  }
  EXPECT_EQ(1, list.Add("Two", new CCountedPage(&deleted)));
  EXPECT_EQ(2, list.m_nCount);
}

// ---------------------------------------------------------------------------
// Resolution lists

std::vector<std::pair<int, int>> Entries(const DWORD* list, DWORD count) {
  std::vector<std::pair<int, int>> out;
  for (DWORD i = 0; i < count; ++i) out.emplace_back(HIWORD(list[i]), LOWORD(list[i]));
  return out;
}

TEST_F(DeviceTest, ResolutionsKeepAscendingY) {
  CUnitDevice d;
  EXPECT_EQ(1, d.AddStdRes(300, 300));
  EXPECT_EQ(1, d.AddStdRes(600, 300));
  EXPECT_EQ(1, d.AddStdRes(300, 150));
  using P = std::pair<int, int>;
  EXPECT_EQ(std::vector<P>({{300, 150}, {300, 300}, {600, 300}}), Entries(d.m_pStdRes, d.m_nStdRes));
  EXPECT_EQ(nullptr, d.m_pCustomRes);  // the other list is apart
  HGLOBAL block = GlobalHandle(d.m_pStdRes);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(8000u, GlobalSize(block));
}

TEST_F(DeviceTest, TheTwoThousandAndFirstAddIsRefused) {
  CUnitDevice d;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(1, d.AddCustRes(static_cast<WORD>(i), 100)) << i;
  const std::vector<std::pair<int, int>> before = Entries(d.m_pCustomRes, d.m_nCustomRes);
  EXPECT_EQ(0, d.AddCustRes(1, 1));
  EXPECT_EQ(2000u, d.m_nCustomRes);
  EXPECT_EQ(before, Entries(d.m_pCustomRes, d.m_nCustomRes));
  EXPECT_EQ(std::make_pair(0, 100), before.front());  // equal Y: in the order added
  EXPECT_EQ(std::make_pair(1999, 100), before.back());
}

TEST_F(DeviceTest, CustomRange) {
  using P = std::pair<int, int>;
  {
    CUnitDevice d;
    EXPECT_EQ(1, d.AddCustResRange(100, 100, 400, 200, 100, 50));
    EXPECT_EQ(std::vector<P>({{100, 100}, {200, 150}, {300, 200}}), Entries(d.m_pCustomRes, d.m_nCustomRes));
  }
  {
    // A step of nothing ends at the full list.
    CUnitDevice d;
    EXPECT_EQ(0, d.AddCustResRange(100, 100, 100, 100, 0, 0));
    EXPECT_EQ(2000u, d.m_nCustomRes);
  }
  {
    CUnitDevice d;
    EXPECT_EQ(1, d.AddCustResRange(500, 500, 100, 100, 1, 1));  // empty range
    EXPECT_EQ(0u, d.m_nCustomRes);
  }
}

// ---------------------------------------------------------------------------
// Name lists

TEST_F(DeviceTest, NamesArePublishedAsCopies) {
  CUnitDevice d;
  EXPECT_EQ(0, d.AddBWHalftoneName("Dither"));
  EXPECT_EQ(1, d.AddBWHalftoneName("Bayer"));
  EXPECT_EQ(2, d.m_nBWHalftones);
  EXPECT_EQ(nullptr, d.m_pBWHalftones);  // collected, not yet published
  EXPECT_EQ(1, d.PublishBWHalftoneNames());
  ASSERT_NE(nullptr, d.m_pBWHalftones);
  EXPECT_STREQ("Dither", d.m_pBWHalftones[0]);
  EXPECT_STREQ("Bayer", d.m_pBWHalftones[1]);
  EXPECT_EQ(2u, d.m_pBWHalftoneStore->size());
  d.FreeBWHalftoneNames();
  EXPECT_EQ(nullptr, d.m_pBWHalftones);
  EXPECT_EQ(0, d.m_nBWHalftones);
  EXPECT_TRUE(d.m_pBWHalftoneStore->empty());

  // The three lists are apart.
  d.AddColorHalftoneName("Fine");
  d.AddADFPageSizeName("A4");
  d.AddADFPageSizeName("Letter");
  d.PublishColorHalftoneNames();
  d.PublishADFPageSizeNames();
  EXPECT_EQ(1, d.m_nColorHalftones);
  EXPECT_EQ(2, d.m_nPaperSizes);
  EXPECT_STREQ("Letter", d.m_pPaperSizes[1]);
  EXPECT_EQ(0, d.m_nBWHalftones);
}

TEST_F(DeviceTest, OnlyAPublishedArrayIsFreed) {
  CUnitDevice d;
  d.AddColorHalftoneName("a");
  d.AddColorHalftoneName("b");
  d.FreeColorHalftoneNames();  // never published: nothing to free
  EXPECT_EQ(0, d.m_nColorHalftones);
  EXPECT_EQ(nullptr, d.m_pColorHalftones);

  // Publishing again replaces the first array; names added after a publish
  // are the store's until the next one.
  d.AddColorHalftoneName("a");
  d.PublishColorHalftoneNames();
  d.AddColorHalftoneName("b");
  d.PublishColorHalftoneNames();
  ASSERT_NE(nullptr, d.m_pColorHalftones);
  EXPECT_STREQ("b", d.m_pColorHalftones[1]);
  EXPECT_EQ(2, d.m_nColorHalftones);
  EXPECT_EQ(1, d.PublishBWHalftoneNames());  // nothing to publish
  EXPECT_EQ(nullptr, d.m_pBWHalftones);
}

// ---------------------------------------------------------------------------
// Carry-over of partial lines

std::vector<BYTE> Stream(DWORD from, DWORD n) {
  std::vector<BYTE> v(n);
  for (DWORD i = 0; i < n; ++i) v[i] = static_cast<BYTE>((from + i) % 251);
  return v;
}

TEST_F(DeviceTest, PartialLineIsKeptAndRestored) {
  CUnitDevice d;
  Record(d);
  std::vector<BYTE> buf = Stream(0, 1000);
  EXPECT_EQ(900u, d.KeepPartialLine(buf.data(), 1000, 300));
  EXPECT_EQ(100u, d.m_dwCarry);
  ASSERT_NE(nullptr, d.m_pCarry);
  EXPECT_EQ(Stream(900, 100), std::vector<BYTE>(d.m_pCarry, d.m_pCarry + 100));
  EXPECT_EQ(std::vector<std::string>(
                {"Actual bytes read = 1000", "Catching bytes from buffer: 100", "Resulting size = 900"}),
            Lines());

  Lines().clear();
  std::vector<BYTE> next(1000, 0xEE);
  DWORD wanted = 1000;
  BYTE* behind = d.RestorePartialLine(next.data(), &wanted);
  EXPECT_EQ(next.data() + 100, behind);
  EXPECT_EQ(900u, wanted);
  EXPECT_EQ(Stream(900, 100), std::vector<BYTE>(next.begin(), next.begin() + 100));
  EXPECT_EQ(nullptr, d.m_pCarry);
  EXPECT_EQ(std::vector<std::string>({"Bytes in buffer = 1000", "Inserting bytes into beginning of buffer: 100",
                                      "Bytes left in buffer = 900"}),
            Lines());

  // The device reads 850 behind them: 950 bytes, three whole lines.
  std::vector<BYTE> more = Stream(1000, 850);
  std::copy(more.begin(), more.end(), behind);
  EXPECT_EQ(900u, d.KeepPartialLine(behind, 850, 300));
  EXPECT_EQ(Stream(900, 900), std::vector<BYTE>(next.begin(), next.begin() + 900));
  EXPECT_EQ(50u, d.m_dwCarry);
  EXPECT_EQ(Stream(1800, 50), std::vector<BYTE>(d.m_pCarry, d.m_pCarry + 50));
}

TEST_F(DeviceTest, RestoreNeverGivesMoreThanWanted) {
  CUnitDevice d;
  std::vector<BYTE> buf = Stream(0, 250);
  EXPECT_EQ(0u, d.KeepPartialLine(buf.data(), 250, 300));  // less than a line: all carried
  EXPECT_EQ(250u, d.m_dwCarry);

  std::vector<BYTE> small(100, 0xEE);
  DWORD wanted = 100;
  BYTE* behind = d.RestorePartialLine(small.data(), &wanted);
  EXPECT_EQ(0u, wanted);  // never below nothing
  EXPECT_EQ(small.data() + 100, behind);
  EXPECT_EQ(Stream(0, 100), small);
  EXPECT_EQ(150u, d.m_dwCarry);
  // The device reads nothing more; the whole partial line is carried on, in
  // order, and nothing is delivered.
  EXPECT_EQ(0u, d.KeepPartialLine(behind, 0, 300));
  ASSERT_EQ(250u, d.m_dwCarry);
  EXPECT_EQ(Stream(0, 250), std::vector<BYTE>(d.m_pCarry, d.m_pCarry + 250));

  // A big enough buffer then gets it all, and the line completes.
  std::vector<BYTE> big(600, 0xEE);
  wanted = 600;
  behind = d.RestorePartialLine(big.data(), &wanted);
  EXPECT_EQ(350u, wanted);
  std::vector<BYTE> rest = Stream(250, 350);
  std::copy(rest.begin(), rest.end(), behind);
  EXPECT_EQ(600u, d.KeepPartialLine(behind, 350, 300));
  EXPECT_EQ(Stream(0, 600), big);
  EXPECT_EQ(0u, d.m_dwCarry);
  EXPECT_EQ(nullptr, d.m_pCarry);
}

TEST_F(DeviceTest, KeepTwiceWithoutRestoreLosesNothing) {
  CUnitDevice d;
  std::vector<BYTE> a = Stream(0, 350);
  EXPECT_EQ(300u, d.KeepPartialLine(a.data(), 350, 300));
  std::vector<BYTE> b = Stream(50, 100);  // read without restoring the 50
  EXPECT_EQ(0u, d.KeepPartialLine(b.data(), 100, 300));
  ASSERT_EQ(150u, d.m_dwCarry);
  std::vector<BYTE> want = Stream(300, 50);
  std::vector<BYTE> tail = Stream(50, 100);
  want.insert(want.end(), tail.begin(), tail.end());
  EXPECT_EQ(want, std::vector<BYTE>(d.m_pCarry, d.m_pCarry + 150));
}

TEST_F(DeviceTest, LineOfNoBytesCarriesNothing) {
  CUnitDevice d;
  std::vector<BYTE> a = Stream(0, 10);
  EXPECT_EQ(10u, d.KeepPartialLine(a.data(), 10, 0));
  EXPECT_EQ(0u, d.m_dwCarry);
  DWORD wanted = 5;
  EXPECT_EQ(a.data(), d.RestorePartialLine(a.data(), &wanted));
  EXPECT_EQ(5u, wanted);
}

}  // namespace
