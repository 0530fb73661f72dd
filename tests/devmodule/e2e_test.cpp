// The tests' device module behind a stub and the real engine: what reaches
// the module, in which order, and how its failures come back to the
// application.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "devtest_fixture.h"
#include "twain.h"

namespace {

using devtest::Count;

// A source folder: the Microtek stub, the engine logging into the folder,
// and the tests' module in place of the stub's device module.
class Source : public ::testing::Test {
 protected:
  Source() : m_folder("e2e") {
    m_folder.Copy(devtest::BinDir() + "dsbanu.ds", "dsbanu.ds");
    m_folder.Copy(devtest::BinDir() + "dscore.dll", "dscore.DLL");
    m_folder.WriteFile("dscore.INI", "[Error Logging]\r\nLogFileName=" + m_folder.Path("zembrads.log") +
                                         "\r\nLOGMODE=1\r\nDebug=On\r\n");
  }
  void Module(const char* variant = "devtest.dll") { ASSERT_FALSE(m_folder.CopyModule(kDevice, variant).empty()); }
  void Script(const std::string& key, const std::string& value) { m_folder.Script(kDevice, key, value); }
  std::vector<std::string> Trace() { return m_folder.Trace(kDevice); }
  std::string Log() { return m_folder.ReadFile("zembrads.log"); }

  WORD Control(WORD dat, WORD msg, void* data) { return m_caller.Control(dat, msg, data); }
  WORD Open() { return m_caller.Open(21); }
  WORD Close() { return m_caller.Close(); }
  WORD ConditionCode() {
    TW_STATUS status = {};
    Control(DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  bool ModuleLoaded() { return GetModuleHandleA(m_folder.Path(kDevice).c_str()) != nullptr; }

  static constexpr const char* kDevice = "devbanu.DLL";
  devtest::ScratchFolder m_folder;
  devtest::StubCaller m_caller{m_folder, 11, "Device Tests"};
};

TEST_F(Source, DeviceCallsArriveInTheEnginesOrder) {
  Module();
  Script("NumPages", "2");
  Script("Negotiate", "0,0");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_TRUE(ModuleLoaded());
  TW_CAPABILITY gamma = {ICAP_GAMMA, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_SUCCESS, Control(DAT_CAPABILITY, MSG_GETCURRENT, &gamma));
  TW_PENDINGXFERS pending = {};
  EXPECT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(2, pending.Count);
  TW_CAPABILITY contrast = {ICAP_CONTRAST, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_SUCCESS, Control(DAT_CAPABILITY, MSG_GET, &contrast));
  ASSERT_EQ(TWRC_SUCCESS, Close());
  EXPECT_FALSE(ModuleLoaded());
  // The FINAL set's SetDefaults and Load each set the feeder's page size at
  // the open.
  std::vector<std::string> want = {"load",
                                   "create DSCORE.DLL",
                                   "SetADFPageSize 65535",
                                   "SetADFPageSize 65535",
                                   "Negotiate 2 4360",
                                   "GetNumPages",
                                   "Negotiate 1 4355",
                                   "destroy",
                                   "unload"};
  EXPECT_EQ(want, Trace());
  std::string log = Log();
  size_t loaded = log.find("Driver loaded.");
  EXPECT_NE(std::string::npos, loaded) << log;
  EXPECT_LT(loaded, log.find("Driver unloaded."));
}

TEST_F(Source, ADeviceExceptionFailsTheTripletAndIsLoggedOnBothSides) {
  Module();
  Script("NumPages", "4");
  Script("Fail.GetNumPages", "0x600,1");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_PENDINGXFERS pending = {};
  pending.Count = 99;
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  std::string log = Log();
  size_t device = log.find("** exception EX_SCAN_FAILED in CTestScanner::Scripted!");
  size_t engine = log.find("** exception EX_SCAN_FAILED in ScannerDS::GetNumPages!");
  size_t caught = log.find("Exception caught.", engine == std::string::npos ? 0 : engine);
  EXPECT_NE(std::string::npos, device) << log;
  EXPECT_NE(std::string::npos, engine) << log;
  EXPECT_LT(device, engine);
  EXPECT_NE(std::string::npos, caught);
  // The source is still open and usable; its module goes at the close.
  TW_CAPABILITY gamma = {ICAP_GAMMA, TWON_ONEVALUE, nullptr};
  Control(DAT_CAPABILITY, MSG_GET, &gamma);
  EXPECT_EQ(1, Count(Trace(), "Negotiate 1 4360"));
  ASSERT_EQ(TWRC_SUCCESS, Close());
  EXPECT_EQ(1, Count(Trace(), "unload"));
}

TEST_F(Source, ACapabilityTheDeviceRefusesKeepsTheDevicesConditionCode) {
  Module();
  Script("Negotiate", "1,10");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_CAPABILITY brightness = {ICAP_BRIGHTNESS, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_CAPABILITY, MSG_GET, &brightness));
  EXPECT_EQ(TWCC_BADVALUE, ConditionCode());
  ASSERT_EQ(TWRC_SUCCESS, Close());
}

TEST_F(Source, AModuleLackingAnEntryPointFailsTheOpen) {
  Module("devtest_nofunc12.dll");
  EXPECT_EQ(TWRC_FAILURE, Open());
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_EQ(std::vector<std::string>({"load", "unload"}), Trace());
  std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("FUNC12** exception EX_ENTRY_POINT in ScannerDS::InitLibrary!")) << log;
  EXPECT_NE(std::string::npos,
            log.find("Problems Loading or Initializing" + m_folder.Path(kDevice) + "Failed InitDriverObject."))
      << log;
  // The next open tries the whole load again.
  Module();
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(1, Count(Trace(), "create DSCORE.DLL"));
  ASSERT_EQ(TWRC_SUCCESS, Close());
}

}  // namespace
