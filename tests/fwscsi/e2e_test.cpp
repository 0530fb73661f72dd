// The tests' SCSI module behind a stub and the real engine: an application's
// MSG_OPENDS reaches the module, which finds its scanner on the simulated
// bus through ZQJASP16.DLL. (Acquiring an image this way needs the engine's
// acquisition job.)
#include "fixture.h"
#include "twain.h"

namespace fwscsi {
namespace {

class SourceTest : public BusTest {
 protected:
  SourceTest() : m_folder("fwscsie2e") {
    m_folder.Copy(devtest::BinDir() + "dsbanu.ds", "dsbanu.ds");
    m_folder.Copy(devtest::BinDir() + "dscore.dll", "dscore.DLL");
    m_folder.Copy(devtest::BinDir() + "fwscsi\\fwscsi_module.dll", kDevice);
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", m_folder.Path("boxes.txt").c_str());
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "250");
    m_app.Id = 12;
    m_app.ProtocolMajor = 1;
    m_app.ProtocolMinor = 5;
    m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    lstrcpynA(m_app.Manufacturer, "Zembra Tests", sizeof m_app.Manufacturer);
    lstrcpynA(m_app.ProductName, "SCSI Tests", sizeof m_app.ProductName);
  }
  ~SourceTest() override {
    if (m_stub) FreeLibrary(m_stub);
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", nullptr);
  }
  WORD Control(WORD dat, WORD msg, void* data) {
    if (!m_entry) {
      m_stub = LoadLibraryA(m_folder.Path("dsbanu.ds").c_str());
      if (m_stub) m_entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(m_stub, "DS_Entry"));
      if (!m_entry) return 0xFFFF;
    }
    return m_entry(&m_app, DG_CONTROL, dat, msg, data);
  }
  WORD Open() {
    TW_IDENTITY source = {};
    source.Id = 22;
    return Control(DAT_IDENTITY, MSG_OPENDS, &source);
  }
  WORD Close() { return Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr); }
  bool ModuleLoaded() { return GetModuleHandleA(m_folder.Path(kDevice).c_str()) != nullptr; }
  std::string List(const char* key) { return m_folder.ReadProfile(kDevice, "SCSI", key); }

  static constexpr const char* kDevice = "devbanu.DLL";
  devtest::ScratchFolder m_folder;
  TW_IDENTITY m_app = {};
  HMODULE m_stub = nullptr;
  DSENTRYPROC m_entry = nullptr;
};

TEST_F(SourceTest, OpeningTheSourceFindsTheScannerOnTheBus) {
  AddScanner(0, 4);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_TRUE(ModuleLoaded());
  EXPECT_EQ("0", List("ValidHostIDs"));
  EXPECT_EQ("4", List("ValidDeviceIDs"));
  EXPECT_EQ(8u, m_trace->Of(0x12).size());  // the whole bus, once
  ASSERT_EQ(TWRC_SUCCESS, Close());
  EXPECT_FALSE(ModuleLoaded());
  // The next open needs only the remembered address.
  m_trace->Clear();
  ASSERT_EQ(TWRC_SUCCESS, Open());
  for (const TraceLine& l : m_trace->Lines()) EXPECT_EQ("0:4:0", l.address);
  EXPECT_EQ(1u, m_trace->Of(0x12).size());
  ASSERT_EQ(TWRC_SUCCESS, Close());
  EXPECT_EQ("", m_folder.ReadFile("boxes.txt"));
}

TEST_F(SourceTest, WithoutAScannerTheOpenFails) {
  EXPECT_EQ(TWRC_FAILURE, Open());
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_EQ("SCSI Error!\tNo Scanner!\n", m_folder.ReadFile("boxes.txt"));
}

}  // namespace
}  // namespace fwscsi
