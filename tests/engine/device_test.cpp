// The real engine with a real device module behind a stub: the tests' own
// module (devtest.dll) sits in the source folder as the stub's device
// module, scripted through its profile and traced to a file beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "source_folder.h"
#include "twain.h"

using namespace enginetest;

namespace {

class WithDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    SourceFolder::Options options;
    options.testDevice = true;
    options.fakeDsm = false;
    folder_.reset(new SourceFolder(options));
    device_ = folder_->DevicePath("dsbanu");
    ds_ = folder_->Entry();
    ASSERT_NE(nullptr, ds_);
  }
  // The module's script and trace lie beside it.
  void Script(const char* key, const char* value) { folder_->Script(key, value); }
  int Traced(const std::string& line) { return folder_->TraceCount(line); }

  WORD Control(WORD dat, WORD msg, void* data) { return ds_(&app_, DG_CONTROL, dat, msg, data); }
  WORD Open() {
    TW_IDENTITY source = {};
    source.Id = 77;
    return Control(DAT_IDENTITY, MSG_OPENDS, &source);
  }
  WORD Status() {
    TW_STATUS status = {};
    Control(DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }

  std::unique_ptr<SourceFolder> folder_;
  std::string device_;
  DSENTRYPROC ds_ = nullptr;
  TW_IDENTITY app_ = AppIdentity(5);
};

TEST_F(WithDevice, OpenBindsTheModuleAndCloseReleasesIt) {
  Script("NumPages", "3");
  Script("Negotiate", "0,0");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(1, Traced("load"));
  EXPECT_EQ(1, Traced("create DSCORE.DLL"));
  EXPECT_NE(std::string::npos, folder_->Log().find("Driver loaded."));

  // The device answers capabilities and page counts itself.
  TW_CAPABILITY cap = {1, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_SUCCESS, Control(DAT_CAPABILITY, MSG_GET, &cap));
  TW_PENDINGXFERS pending = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(3, pending.Count);

  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(1, Traced("destroy"));
  EXPECT_EQ(1, Traced("unload"));
  EXPECT_NE(std::string::npos, folder_->Log().find("Driver unloaded."));

  // Opening again loads the module again.
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(2, Traced("load"));
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(2, Traced("unload"));
}

TEST_F(WithDevice, ADeviceThatCannotBeMadeFailsTheOpen) {
  Script("ConstructError", "0x400");
  EXPECT_EQ(TWRC_FAILURE, Open());
  std::string log = folder_->Log();
  EXPECT_NE(std::string::npos, log.find("Problems Loading or Initializing" + device_ + "Failed InitDriverObject."))
      << log;
  EXPECT_EQ(1, Traced("unload"));
  // Still state 3.
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
}

TEST_F(WithDevice, ADeviceErrorOnACapabilityBecomesItsConditionCode) {
  Script("Negotiate", "1,10");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_CAPABILITY cap = {1, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_CAPABILITY, MSG_GET, &cap));
  EXPECT_EQ(TWCC_BADVALUE, Status());
}

TEST_F(WithDevice, TheEndOfATaskReleasesItsModule) {
  std::thread task([&] {
    TW_IDENTITY app = AppIdentity(9);
    TW_IDENTITY source = {};
    source.Id = 90;
    EXPECT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  });
  task.join();
  EXPECT_EQ(0, Traced("unload"));
  // The next call of any task hands out the ended task's exit.
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(1, Traced("destroy"));
  EXPECT_EQ(1, Traced("unload"));
}

}  // namespace
