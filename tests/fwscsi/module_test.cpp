// The tests' device module (the test scanner behind the framework's
// exports) driving ZQJASP16.DLL: through its exports as the engine calls
// them, and through the engine's own binding ScannerDS.
#include <fstream>
#include <sstream>

#include "binding/scannerds.h"
#include "fixture.h"
#include "support/scanner_ds_exception.h"
#include "zbtest/code_of.h"
#include "zbtest/module_seams.h"

namespace fwscsi {
namespace {

constexpr DWORD Res(WORD x, WORD y) { return (DWORD(x) << 16) | y; }

class ModuleTest : public BusTest {
 protected:
  ModuleTest() : m_folder("fwscsimod") {
    m_path = m_folder.Copy(devtest::BinDir() + "fwscsi\\fwscsi_module.dll", "devscsi.dll");
    m_host = LoadLibraryA(HostPath().c_str());
  }
  ~ModuleTest() override {
    if (m_module) FreeLibrary(m_module);
    if (m_host) FreeLibrary(m_host);
  }

  template <class T>
  T Entry(const char* name) {
    if (!m_module) m_module = LoadLibraryA(m_path.c_str());
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
  }
  std::string Boxes() { return m_folder.ReadFile("boxes.txt"); }
  std::string List(const char* key) { return m_folder.ReadProfile("devscsi.dll", "SCSI", key); }

  devtest::ScratchFolder m_folder;
  // The module's own seams: boxes into a file, waits on virtual time.
  zbtest::ModuleSeams m_seams{m_folder.Path("boxes.txt")};
  std::string m_path;
  HMODULE m_host = nullptr;
  HMODULE m_module = nullptr;
  RecordingLog m_log;
};

TEST_F(ModuleTest, TheExportsFindTheScannerAndScanTheChart) {
  AddScanner(0, 5);
  auto func1 = Entry<DEVFUNC1>("FUNC1");
  auto func2 = Entry<DEVFUNC2>("FUNC2");
  auto func5 = Entry<DEVFUNC5>("FUNC5");
  auto func7 = Entry<DEVFUNC7>("FUNC7");
  auto func8 = Entry<DEVFUNC8>("FUNC8");
  ASSERT_TRUE(func1 && func2 && func5 && func7 && func8);
  CDeviceDriver* device = func1(HostPath().c_str());
  ASSERT_NE(nullptr, device);
  device->m_pLog = &m_log;
  EXPECT_EQ("0", List("ValidHostIDs"));
  EXPECT_EQ("5", List("ValidDeviceIDs"));
  EXPECT_EQ("0", List("ValidLuns"));
  // The engine's settings, as its binding writes them.
  device->m_dwResolution = Res(150, 150);
  device->m_wColorMode = 2;
  device->m_dwColorBits = 16777216;
  device->m_window = {10, 20, 160, 120};
  EXPECT_EQ(1, func5(device));
  EXPECT_EQ(0u, device->m_dwError);
  const std::vector<BYTE> want = Expected(80, 160, 1200, 800, 150, 150, 5, 24);
  std::vector<BYTE> got(want.size());
  // In two calls, as the engine reads in chunks.
  EXPECT_EQ(want.size() / 2, func7(device, got.data(), static_cast<DWORD>(want.size() / 2)));
  EXPECT_EQ(want.size() - want.size() / 2,
            func7(device, got.data() + want.size() / 2, static_cast<DWORD>(want.size() - want.size() / 2)));
  EXPECT_TRUE(want == got);
  EXPECT_EQ(1, func8(device));
  EXPECT_EQ(1, func2(device));
  EXPECT_EQ("", Boxes());
}

TEST_F(ModuleTest, WithoutAScannerFunc1AnswersNull) {
  auto func1 = Entry<DEVFUNC1>("FUNC1");
  ASSERT_NE(nullptr, func1);
  EXPECT_EQ(nullptr, func1(HostPath().c_str()));
  EXPECT_EQ("SCSI Error!\tNo Scanner!\n", Boxes());
  EXPECT_EQ("", List("ValidHostIDs"));
}

class BindingModuleTest : public ModuleTest {
 protected:
  BindingModuleTest() {
    ScannerDS::SetEngineModule(m_host);
    m_binding.SetLog(&m_log);
  }
  ~BindingModuleTest() override { ScannerDS::SetEngineModule(nullptr); }
  ScannerDS m_binding;
};

TEST_F(BindingModuleTest, TheEnginesBindingScansThroughTheModule) {
  AddScanner(0, 2);
  ASSERT_EQ(1, m_binding.InitLibrary(m_path.c_str()));
  EXPECT_STREQ("SCSI-2 Test Scanner", m_binding.GetProductID());
  EXPECT_EQ((10200u << 16) | 16800u, m_binding.GetBedSize());
  m_binding.SetRes(Res(300, 300));
  m_binding.SetColorMode(1, 256);
  m_binding.SetWindow({0, 0, 301, 100});
  EXPECT_EQ(1, m_binding.StartScan());
  const DeviceWindow window = m_binding.GetWindow();
  EXPECT_EQ(300, window.right);  // an even grey line
  const std::vector<BYTE> want = Expected(0, 0, 1200, 400, 300, 300, 2, 8);
  std::vector<BYTE> got(want.size());
  EXPECT_EQ(want.size(), m_binding.Read(got.data(), static_cast<DWORD>(got.size())));
  EXPECT_TRUE(want == got);
  m_binding.StopScan();
}

TEST_F(BindingModuleTest, ASenseReportReachesTheEngineAsCode10) {
  AddScanner(0, 2);
  ASSERT_EQ(1, m_binding.InitLibrary(m_path.c_str()));
  m_binding.SetRes(Res(300, 300));
  m_binding.SetColorMode(1, 256);
  m_binding.SetWindow({0, 0, 300, 100});
  ASSERT_EQ(1, m_binding.StartScan());
  Fault(0, 2, 0, "check 28 1 3 11 00");
  std::vector<BYTE> got(30000);
  EXPECT_EQ(10u, zbtest::CodeOf<CZScannerDSException>([&] { m_binding.Read(got.data(), 30000); }));
  EXPECT_NE(-1, m_log.Find("      SenseKey:3"));
  EXPECT_NE(-1, m_log.Find("Device reports a check condition"));
  EXPECT_EQ("SK=3, SA=17, SQ=0\tThe test scanner reports a failure.\n", Boxes());
}

}  // namespace
}  // namespace fwscsi
