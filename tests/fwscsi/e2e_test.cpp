// The tests' SCSI module behind a stub and the real engine: an application's
// MSG_OPENDS reaches the module, which finds its scanner on the simulated
// bus through ZQJASP16.DLL. (Acquiring an image this way needs the engine's
// acquisition job.)
#include "fixture.h"
#include "twain.h"
#include "zbtest/module_seams.h"

namespace fwscsi {
namespace {

class SourceTest : public BusTest {
 protected:
  SourceTest() : m_folder("fwscsie2e") {
    m_folder.Copy(devtest::BinDir() + "dsbanu.ds", "dsbanu.ds");
    m_folder.Copy(devtest::BinDir() + "dscore.dll", "dscore.DLL");
    m_folder.Copy(devtest::BinDir() + "fwscsi\\fwscsi_module.dll", kDevice);
  }
  WORD Control(WORD dat, WORD msg, void* data) { return m_caller.Control(dat, msg, data); }
  WORD Open() { return m_caller.Open(22); }
  WORD Close() { return m_caller.Close(); }
  bool ModuleLoaded() { return GetModuleHandleA(m_folder.Path(kDevice).c_str()) != nullptr; }
  std::string List(const char* key) { return m_folder.ReadProfile(kDevice, "SCSI", key); }

  static constexpr const char* kDevice = "devbanu.DLL";
  devtest::ScratchFolder m_folder;
  zbtest::ModuleSeams m_seams{m_folder.Path("boxes.txt")};
  devtest::StubCaller m_caller{m_folder, 12, "SCSI Tests"};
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
