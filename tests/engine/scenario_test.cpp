// The engine's entry through its stubs in whole scenarios: tasks and their
// instances, opening and closing, task exits, notifications to the
// application, the transfers' end, and the checks on what an application
// passes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>
#include <string>
#include <thread>

#include "fake_state.h"
#include "source_folder.h"
#include "twain.h"

using namespace enginetest;

namespace {

typedef TW_UINT16(WINAPI* RegisterProc)(pTW_IDENTITY, const char*, const char*);
typedef BOOL(WINAPI* CallbackProc)(WORD, DWORD);
typedef void(WINAPI* BroadcastProc)(void*, WORD, WORD, DWORD);
typedef BOOL(WINAPI* LogStringProc)(void*, const char*);

class Scenario : public ::testing::Test {
 protected:
  void Use(SourceFolder::Options options) {
    folder_.reset();
    folder_.reset(new SourceFolder(options));
    Bind();
  }
  void SetUp() override {
    folder_.reset(new SourceFolder());
    Bind();
  }
  void Bind() {
    fake_ = folder_->Fake();
    ASSERT_NE(nullptr, fake_);
    ds_ = folder_->Entry("dsbanu");
    ASSERT_NE(nullptr, ds_);
  }

  WORD Call(TW_UINT32 dg, WORD dat, WORD msg, void* data) { return ds_(&app_, dg, dat, msg, data); }
  WORD Control(WORD dat, WORD msg, void* data) { return Call(DG_CONTROL, dat, msg, data); }
  int State() { return fake_->stateOfTask(GetCurrentThreadId()); }
  int Code() { return fake_->conditionOfTask(GetCurrentThreadId()); }

  WORD Open() {
    TW_IDENTITY source = {};
    source.Id = 77;
    return Control(DAT_IDENTITY, MSG_OPENDS, &source);
  }
  WORD Enable(bool show) {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = show;
    return Control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  WORD Transfer() {
    TW_UINT32 handle = 0;
    return Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
  }
  WORD EndXfer(TW_UINT16* count) {
    TW_PENDINGXFERS pending = {};
    WORD rc = Control(DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    *count = pending.Count;
    return rc;
  }

  std::unique_ptr<SourceFolder> folder_;
  FakeEngineState* fake_ = nullptr;
  DSENTRYPROC ds_ = nullptr;
  TW_IDENTITY app_ = AppIdentity(5);
};

// ---- tasks and instances --------------------------------------------------------

TEST_F(Scenario, TwoTasksHaveTwoInstancesAndCloseIndependently) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  DWORD other = 0;
  std::thread second([&] {
    other = GetCurrentThreadId();
    TW_IDENTITY app = AppIdentity(6);
    TW_IDENTITY source = {};
    source.Id = 78;
    EXPECT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    EXPECT_EQ(2u, fake_->taskCount());
    EXPECT_EQ(2, fake_->bindingsLive);
    EXPECT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
    EXPECT_EQ(-1, fake_->stateOfTask(GetCurrentThreadId()));
  });
  second.join();
  // Only the second task's instance went; the first is still open.
  EXPECT_EQ(1u, fake_->taskCount());
  EXPECT_EQ(4, State());
  EXPECT_EQ(1, fake_->bindingsLive);
}

TEST_F(Scenario, CloseDestroysTheInstanceAndReopenLoadsTheDeviceAgain) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(1, fake_->loads);
  EXPECT_EQ(folder_->DevicePath("dsbanu"), fake_->lastPath);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(0u, fake_->taskCount());
  EXPECT_EQ(0, fake_->bindingsLive);
  EXPECT_EQ(0, fake_->paramsLive);
  EXPECT_EQ(1, fake_->paramsSaved);
  // The next call meets a new instance in state 3.
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(3, State());
  EXPECT_STREQ("Zembra Microtek SM II/III (16)", source.ProductName);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(2, fake_->loads);
  EXPECT_EQ(1, fake_->bindingsLive);
}

TEST_F(Scenario, AnEndedTaskLosesItsInstanceAtTheNextCall) {
  std::thread task([&] {
    TW_IDENTITY app = AppIdentity(9);
    TW_IDENTITY source = {};
    source.Id = 90;
    EXPECT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    TW_USERINTERFACE ui = {1, 0, nullptr};
    EXPECT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
  });
  task.join();
  EXPECT_EQ(1u, fake_->taskCount());
  EXPECT_EQ(1, fake_->uiLive);
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  // The ended task's instance is gone; this task has its own.
  EXPECT_EQ(1u, fake_->taskCount());
  EXPECT_EQ(3, State());
  EXPECT_EQ(0, fake_->bindingsLive);
  EXPECT_EQ(0, fake_->uiLive);
  // The dialog went before the device binding its pages belong to.
  std::string order = fake_->destroyed;
  ASSERT_NE(std::string::npos, order.find("UI"));
  ASSERT_NE(std::string::npos, order.find("DEV"));
  EXPECT_LT(order.find("UI"), order.find("DEV")) << order;
}

TEST_F(Scenario, TaskExitCallbackRemovesOnlyForItsId) {
  auto callback = reinterpret_cast<CallbackProc>(folder_->EngineProc("CALLBACK"));
  ASSERT_NE(nullptr, callback);
  std::thread task([&] {
    TW_IDENTITY app = AppIdentity(9);
    TW_IDENTITY source = {};
    ASSERT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
    EXPECT_EQ(FALSE, callback(4, 0));
    EXPECT_EQ(3, fake_->stateOfTask(GetCurrentThreadId()));
    EXPECT_EQ(TRUE, callback(5, 0));
    EXPECT_EQ(-1, fake_->stateOfTask(GetCurrentThreadId()));
  });
  task.join();
  EXPECT_EQ(0u, fake_->taskCount());
}

TEST_F(Scenario, SecondStubMeetsTheOpenInstanceThenOpensWithItsOwnModule) {
  SourceFolder::Options options;
  options.stubs = {"dsbanu", "dsorla"};
  Use(options);
  DSENTRYPROC orla = folder_->Entry("dsorla");
  ASSERT_NE(nullptr, orla);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_IDENTITY source = {};
  source.Id = 78;
  EXPECT_EQ(TWRC_FAILURE, orla(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  EXPECT_EQ(11, Code());
  EXPECT_EQ(4, State());
  EXPECT_EQ(1u, fake_->taskCount());
  EXPECT_NE(std::string::npos, folder_->Log().find("OpenDS at invalid State."));
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  ASSERT_EQ(TWRC_SUCCESS, orla(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  EXPECT_EQ(folder_->DevicePath("dsorla"), fake_->lastPath);
  char product[64];
  fake_->productOfTask(GetCurrentThreadId(), product, sizeof product);
  EXPECT_STREQ("Zembra Nikon CoolScan (16)", product);
}

TEST_F(Scenario, CallWithoutRegisterFindsNoInstance) {
  auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
  ASSERT_NE(nullptr, entry);
  TW_IDENTITY source = {};
  EXPECT_EQ(TWRC_FAILURE, entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(0u, fake_->taskCount());
  EXPECT_NE(std::string::npos, folder_->Log().find("Invalid instance objects at index."));
}

TEST_F(Scenario, SecondRegisterRefreshesOnlyThePath) {
  auto reg = reinterpret_cast<RegisterProc>(folder_->EngineProc("Register"));
  auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
  ASSERT_NE(nullptr, reg);
  std::string first = folder_->DevicePath("dsbanu");
  std::string second = folder_->DevicePath("dsorla");
  WriteFile(second, "");
  EXPECT_EQ(1, reg(&app_, first.c_str(), "First Product"));
  EXPECT_EQ(1, reg(&app_, second.c_str(), "Second Product"));
  EXPECT_EQ(1u, fake_->taskCount());
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_STREQ("First Product", source.ProductName);
  source.Id = 77;
  ASSERT_EQ(TWRC_SUCCESS, entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  EXPECT_EQ(second, fake_->lastPath);
}

TEST_F(Scenario, RegisterKeepsCopiesOfWhatItWasGiven) {
  auto reg = reinterpret_cast<RegisterProc>(folder_->EngineProc("Register"));
  auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
  std::string path = folder_->DevicePath("dsbanu");
  char* pathCopy = new char[path.size() + 1];
  std::strcpy(pathCopy, path.c_str());
  char product[] = "Borrowed Product";
  TW_IDENTITY* app = new TW_IDENTITY(AppIdentity(42));
  EXPECT_EQ(1, reg(app, pathCopy, product));
  // The caller's storage changes and goes away.
  std::memset(pathCopy, 'x', path.size());
  delete[] pathCopy;
  std::strcpy(product, "Changed");
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, entry(app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_STREQ("Borrowed Product", source.ProductName);
  source.Id = 77;
  ASSERT_EQ(TWRC_SUCCESS, entry(app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  EXPECT_EQ(path, fake_->lastPath);
  delete app;
}

TEST_F(Scenario, UnreadableOriginRemovesTheTaskAfterTheCall) {
  auto reg = reinterpret_cast<RegisterProc>(folder_->EngineProc("Register"));
  auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
  std::string path = folder_->DevicePath("dsbanu");
  EXPECT_EQ(1, reg(&app_, path.c_str(), "Product"));
  TW_IDENTITY source = {};
  EXPECT_EQ(TWRC_SUCCESS, entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(0u, fake_->taskCount());
}

TEST_F(Scenario, FailedInstanceCreationIsRetriedByTheNextRegister) {
  fake_->failInstances = 1;
  TW_IDENTITY source = {};
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(1u, fake_->taskCount());
  EXPECT_EQ(-1, State());
  std::string log = folder_->Log();
  EXPECT_NE(std::string::npos, log.find("ScannerProduct Name is Zembra Microtek SM II/III (16)Exception caught."))
      << log;
  EXPECT_NE(std::string::npos, log.find(IdentityDump(app_) + "Invalid instance objects at index.")) << log;
  // The stub registers again before the next call: a new try.
  EXPECT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(3, State());
}

TEST_F(Scenario, OtherDataGroupsFailWithoutTouchingTheConditionCode) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_FAILURE, Control(DAT_IDENTITY, MSG_SET, nullptr));
  EXPECT_EQ(5, Code());
  EXPECT_EQ(TWRC_FAILURE, Call(DG_AUDIO, DAT_IDENTITY, MSG_GET, nullptr));
  EXPECT_EQ(5, Code());
}

// ---- the source's identity -------------------------------------------------------

TEST_F(Scenario, SourceIdentityAsTheSourceGivesIt) {
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(0u, source.Id);
  EXPECT_EQ(2, source.Version.MajorNum);
  EXPECT_EQ(0, source.Version.MinorNum);
  EXPECT_EQ(2, source.Version.Language);
  EXPECT_EQ(2, source.Version.Country);
  EXPECT_STREQ("TWAIN", source.Version.Info);
  EXPECT_EQ(1, source.ProtocolMajor);
  EXPECT_EQ(5, source.ProtocolMinor);
  EXPECT_EQ(3u, source.SupportedGroups);
  EXPECT_STREQ("Zembra Corporation", source.Manufacturer);
  EXPECT_STREQ("Zembra TWAIN Source", source.ProductFamily);
  EXPECT_STREQ("Zembra Microtek SM II/III (16)", source.ProductName);
  // MSG_OPENDS gives the source the Id the Source Manager chose.
  source.Id = 1234;
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_OPENDS, &source));
  TW_IDENTITY again = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &again));
  EXPECT_EQ(1234u, again.Id);
}

TEST_F(Scenario, ProductNamesAreCutToThirtyThreeCharacters) {
  auto reg = reinterpret_cast<RegisterProc>(folder_->EngineProc("Register"));
  auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
  struct Case {
    std::string given, expected;
  } cases[] = {
      {std::string(33, 'a'), std::string(33, 'a')},
      {std::string(34, 'b'), std::string(33, 'b')},
      {std::string(200, 'c'), std::string(33, 'c')},
      {"", "Zembra TWAIN v2.0"},
  };
  std::string path = folder_->DevicePath("dsbanu");
  for (const Case& c : cases) {
    std::thread task([&] {
      TW_IDENTITY app = AppIdentity(8);
      EXPECT_EQ(1, reg(&app, path.c_str(), c.given.c_str()));
      TW_IDENTITY source;
      std::memset(&source, 0x55, sizeof source);
      ASSERT_EQ(TWRC_SUCCESS, entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
      EXPECT_EQ(c.expected, std::string(source.ProductName));
    });
    task.join();
  }
}

// ---- opening ------------------------------------------------------------------------

TEST_F(Scenario, MissingDeviceModuleIsReportedAndRetried) {
  DeleteFileA(folder_->DevicePath("dsbanu").c_str());
  std::string boxes = folder_->Path("boxes.txt");
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
  EXPECT_EQ(TWRC_FAILURE, Open());
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  EXPECT_EQ(5, Code());
  EXPECT_EQ(3, State());
  EXPECT_EQ(0, fake_->bindingsLive);
  EXPECT_EQ("Fatal Error\tCould not find " + folder_->DevicePath("dsbanu") + "\n", ReadFile(boxes));
  EXPECT_NE(std::string::npos, folder_->Log().find("Failed InitDriverObject."));
  // Still state 3: CLOSEDS is out of sequence.
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(11, Code());
  // Once the module is there the next OPENDS loads it.
  WriteFile(folder_->DevicePath("dsbanu"), "");
  EXPECT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(4, State());
}

TEST_F(Scenario, BindingFailuresLeaveNoBindingAndLogThePath) {
  struct Case {
    int answer;
    const char* line;
  } cases[] = {{0, "Could not load the driver at"}, {-1, "Problems Loading or Initializing"}};
  for (const Case& c : cases) {
    folder_->ClearLog();
    fake_->initAnswer = c.answer;
    EXPECT_EQ(TWRC_FAILURE, Open());
    EXPECT_EQ(5, Code());
    EXPECT_EQ(0, fake_->bindingsLive);
    std::string expected = std::string(c.line) + folder_->DevicePath("dsbanu") + "Failed InitDriverObject.";
    EXPECT_NE(std::string::npos, folder_->Log().find(expected)) << folder_->Log();
  }
  fake_->initAnswer = 1;
  EXPECT_EQ(TWRC_SUCCESS, Open());
}

TEST_F(Scenario, OpenTakesTheApplicationsQuirks) {
  struct Case {
    const char* product;
    const char* maker;
    int yield, stack;
  } cases[] = {
      {"Test Application", "Zembra Tests", 1, 1},
      {"Test Application", "Corex Software", 1, 0},
      {"Adobe PhotoStyler 2.0", "Zembra Tests", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    Use(SourceFolder::Options());
    app_ = AppIdentity(5, c.product, c.maker);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    EXPECT_EQ(c.yield, fake_->yieldFlag());
    EXPECT_EQ(c.yield, fake_->yield);
    EXPECT_EQ(c.stack, fake_->stackSwitch());
  }
  // Yielding switched off stays off for every later instance of the load.
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  app_ = AppIdentity(5);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(0, fake_->yieldFlag());
}

TEST_F(Scenario, YieldDisableInTheProfileSwitchesYieldingOff) {
  SourceFolder::Options options;
  options.log = false;
  options.extraProfile = "[Error Logging]\r\nYieldDisable=1\r\n";
  Use(options);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(0, fake_->yieldFlag());
  EXPECT_EQ(0, fake_->yield);
}

TEST_F(Scenario, ProfileKeysOfTheInstance) {
  SourceFolder::Options options;
  Use(options);
  std::string device = folder_->DevicePath("dsbanu");
  // "Crop" is read when the first DG_CONTROL call creates the handlers.
  std::string ini = folder_->Path("dscore.INI");
  // Without "Crop" the page-size code is 0, and it is written when the
  // instance goes.
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(0u, GetPrivateProfileIntA(device.c_str(), "Crop", 99, ini.c_str()));
  WritePrivateProfileStringA(device.c_str(), "Crop", "4", ini.c_str());
  WritePrivateProfileStringA(device.c_str(), "TempPath", nullptr, ini.c_str());
  ASSERT_EQ(TWRC_SUCCESS, Open());
  // "TempPath" was empty: the default directory is taken and written back.
  char temp[MAX_PATH] = {};
  GetPrivateProfileStringA(device.c_str(), "TempPath", "", temp, sizeof temp,
                           folder_->Path("dscore.INI").c_str());
  ASSERT_NE('\0', temp[0]);
  EXPECT_EQ('\\', temp[std::strlen(temp) - 1]);
  EXPECT_STREQ(temp, fake_->tempDir);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  // The instance writes its page-size code back when it goes.
  EXPECT_EQ(4u, GetPrivateProfileIntA(device.c_str(), "Crop", 99, folder_->Path("dscore.INI").c_str()));
  // A directory already in the profile is used as it is.
  WritePrivateProfileStringA(device.c_str(), "TempPath", "C:\\scans\\", folder_->Path("dscore.INI").c_str());
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_STREQ("C:\\scans\\", fake_->tempDir);
}

// ---- user interface and notifications ---------------------------------------------

TEST_F(Scenario, EnableWithoutDialogScansAndTellsTheApplication) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  EXPECT_EQ(6, State());
  EXPECT_EQ(1, fake_->starts);
  EXPECT_EQ(1, fake_->progressLive);
  FakeDsmState* dsm = folder_->Dsm();
  EXPECT_EQ(1, dsm->xferReady);
  EXPECT_EQ((DWORD)DG_CONTROL, dsm->lastDg);
  EXPECT_EQ(DAT_NULL, dsm->lastDat);
  EXPECT_EQ(nullptr, dsm->lastData);
  EXPECT_STREQ("Zembra Microtek SM II/III (16)", dsm->originProduct);
  EXPECT_STREQ("Test Application", dsm->destProduct);
  EXPECT_EQ(5u, dsm->destId);
  // The Source Manager was held only for the call: once the test lets go
  // of it, it is gone.
  folder_->ReleaseDsm();
  EXPECT_EQ(nullptr, GetModuleHandleA("twain_32.dll"));
}

TEST_F(Scenario, RefusedNotificationLeavesStateFive) {
  folder_->Dsm()->answer = TWRC_FAILURE;
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  EXPECT_EQ(5, State());
  EXPECT_EQ(1, folder_->Dsm()->xferReady);
}

TEST_F(Scenario, FailedStartWithoutDialogStaysInStateFour) {
  for (int answer : {0, -1}) {
    SCOPED_TRACE(answer);
    Use(SourceFolder::Options());
    fake_->startAnswer = answer;
    ASSERT_EQ(TWRC_SUCCESS, Open());
    EXPECT_EQ(TWRC_FAILURE, Enable(false));
    EXPECT_EQ(11, Code());
    EXPECT_EQ(4, State());
    EXPECT_EQ(0, folder_->Dsm()->xferReady);
    // Nothing was enabled, so there is nothing to disable.
    EXPECT_EQ(TWRC_FAILURE, Control(DAT_USERINTERFACE, MSG_DISABLEDS, nullptr));
    EXPECT_EQ(4, State());
    // Starting again does not leave the first start's progress dialog behind.
    fake_->startAnswer = 1;
    ASSERT_EQ(TWRC_SUCCESS, Enable(false));
    EXPECT_EQ(1, fake_->progressLive);
  }
  // The application that saw its enable refused closes the source from 4.
  Use(SourceFolder::Options());
  fake_->startAnswer = 0;
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(TWRC_FAILURE, Enable(false));
  EXPECT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
}

TEST_F(Scenario, EnableWithDialogShowsItAndDisableDestroysIt) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_USERINTERFACE ui = {1, 1, nullptr};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
  EXPECT_EQ(0, ui.ModalUI);
  EXPECT_EQ(5, State());
  EXPECT_EQ(1, fake_->uiLive);
  EXPECT_EQ(1, fake_->uiWindows);
  EXPECT_EQ(0, folder_->Dsm()->xferReady);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_USERINTERFACE, MSG_DISABLEDS, nullptr));
  EXPECT_EQ(4, State());
  EXPECT_EQ(0, fake_->uiLive);
}

TEST_F(Scenario, WithoutADialogInTheBuildShowUIIsRefused) {
  fake_->haveUI = 0;
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(TWRC_FAILURE, Enable(true));
  EXPECT_EQ(5, Code());
  EXPECT_EQ(4, State());
}

TEST_F(Scenario, DisableInStateSevenWarnsAndStillSucceeds) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  ASSERT_EQ(7, State());
  fake_->scanning = 1;
  folder_->ClearLog();
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_USERINTERFACE, MSG_DISABLEDS, nullptr));
  EXPECT_EQ(4, State());
  EXPECT_EQ(1, fake_->stops);
  EXPECT_EQ(0, fake_->progressLive);
  std::string log = folder_->Log();
  EXPECT_NE(std::string::npos,
            log.find("*** Application Bug!Disable DS Called without calling PendingXfers / EndXfer at "
                     "state 7Typical mistake done on TWRC_CANCEL" + StateChange(7, 5)))
      << log;
}

TEST_F(Scenario, CloseRequestGoesThroughTheSourceManager) {
  DWORD self = GetCurrentThreadId();
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  // Nobody to address before the application has opened the source.
  fake_->pressCancel(self);
  EXPECT_EQ(0, folder_->Dsm()->calls);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  folder_->Dsm()->answer = TWRC_FAILURE;
  fake_->pressCancel(self);
  EXPECT_EQ(1, folder_->Dsm()->closeRequests);
  EXPECT_EQ(MSG_CLOSEDSREQ, folder_->Dsm()->lastMsg);
  EXPECT_STREQ("Test Application", folder_->Dsm()->destProduct);
  EXPECT_EQ(5, State());
}

namespace {

// A dialog template in memory: two edit controls, ids 101 and 102.
std::vector<WORD> TwoEditsTemplate() {
  std::vector<WORD> t;
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  dword(WS_POPUP);
  dword(0);
  t.push_back(2);
  for (WORD v : {0, 0, 100, 40}) t.push_back((WORD)v);
  for (WORD v : {0, 0, 0}) t.push_back(v);  // no menu, default class, no title
  for (WORD id : {101, 102}) {
    if (t.size() % 2) t.push_back(0);  // items start on a DWORD
    dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER);
    dword(0);
    for (WORD v : {(WORD)4, (WORD)(id == 101 ? 4 : 20), (WORD)90, (WORD)12, id}) t.push_back(v);
    t.push_back(0xFFFF);
    t.push_back(0x0081);  // edit
    t.push_back(0);       // no text
    t.push_back(0);       // no creation data
  }
  return t;
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

TEST_F(Scenario, KeysForTheEnginesDialogsAreTheSourcesEvents) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  std::vector<WORD> tmpl = TwoEditsTemplate();
  auto dialog = reinterpret_cast<LPCDLGTEMPLATEA>(tmpl.data());
  HWND ours = CreateDialogIndirectParamA(folder_->EngineModule(), dialog, nullptr, PlainDialogProc, 0);
  HWND theirs = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog, nullptr, PlainDialogProc, 0);
  ASSERT_NE(nullptr, ours);
  ASSERT_NE(nullptr, theirs);
  struct Case {
    HWND window;
    UINT message;
    WORD rc;
  } cases[] = {
      {GetDlgItem(ours, 101), WM_KEYDOWN, TWRC_DSEVENT},
      {ours, WM_KEYDOWN, TWRC_DSEVENT},
      {GetDlgItem(ours, 101), WM_PAINT, TWRC_NOTDSEVENT},
      {GetDlgItem(theirs, 101), WM_KEYDOWN, TWRC_NOTDSEVENT},
      {nullptr, WM_KEYDOWN, TWRC_NOTDSEVENT},
  };
  for (const Case& c : cases) {
    MSG message = {c.window, c.message, VK_TAB, 0, 0, {0, 0}};
    TW_EVENT event = {&message, MSG_NULL};
    EXPECT_EQ(c.rc, Control(DAT_EVENT, MSG_PROCESSEVENT, &event));
    EXPECT_EQ(MSG_NULL, event.TWMessage);
    EXPECT_EQ(0, Code());
  }
  DestroyWindow(ours);
  DestroyWindow(theirs);
}

// ---- pending transfers ----------------------------------------------------------------

TEST_F(Scenario, EndXferWithoutMorePagesReturnsToStateFive) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  TW_UINT16 count = 99;
  ASSERT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(5, State());
  EXPECT_EQ(0, fake_->progressLive);
}

TEST_F(Scenario, AnExceptionInAHandlerNeverReportsFailureWithTheSuccessCode) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  fake_->negotiateAnswer = kNegotiateThrows;
  TW_CAPABILITY cap = {ICAP_XRESOLUTION, TWON_ONEVALUE, nullptr};
  folder_->ClearLog();
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_CAPABILITY, MSG_GET, &cap));
  EXPECT_EQ(TWCC_BUMMER, Code());
  EXPECT_NE(std::string::npos, folder_->Log().find("Exception caught.")) << folder_->Log();
}

TEST_F(Scenario, FeederPagesAndTheApplicationsLimit) {
  fake_->feeder = 1;
  fake_->numPages = 5;
  fake_->negotiateAnswer = TWRC_FAILURE;
  fake_->negotiateCode = TWCC_BADCAP;
  fake_->xferLimit = 2;
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_CAPABILITY cap = {1, TWON_ONEVALUE, nullptr};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_CAPABILITY, MSG_SET, &cap));
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  TW_UINT16 count = 0;
  ASSERT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(5, count);
  EXPECT_EQ(6, State());
  // The next page was started at once, with a progress dialog of its own.
  EXPECT_EQ(2, fake_->starts);
  EXPECT_STREQ("Scan...", fake_->progressTitle);
  EXPECT_EQ(0, fake_->progressPercent);
  EXPECT_EQ(1, fake_->progressLive);
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  folder_->ClearLog();
  ASSERT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(5, State());
  EXPECT_NE(std::string::npos, folder_->Log().find(CrLf("App has constrained number of images to:    2")));
}

TEST_F(Scenario, CancelledTransferEndsThePendingTransfersOnce) {
  fake_->feeder = 1;
  fake_->numPages = 3;
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  fake_->cancelNextTransfer = 1;
  ASSERT_EQ(TWRC_CANCEL, Transfer());
  TW_PENDINGXFERS pending = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(0, pending.Count);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(3, pending.Count);
  // The cancel was reported once; ENDXFER goes on with the feeder's pages.
  TW_UINT16 count = 99;
  EXPECT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(6, State());
}

TEST_F(Scenario, CancelSeenByEndXfer) {
  fake_->feeder = 1;
  fake_->numPages = 3;
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  fake_->cancelNextTransfer = 1;
  ASSERT_EQ(TWRC_CANCEL, Transfer());
  TW_UINT16 count = 99;
  ASSERT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(5, State());
}

TEST_F(Scenario, BatchModeAsksForTheNextPage) {
  struct Case {
    const char* answer;
    TW_UINT16 count;
    int state;
  } cases[] = {{"2", 0, 5}, {"1", 0xFFFF, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Use(SourceFolder::Options());
    fake_->batch = 1;
    std::string boxes = folder_->Path("boxes.txt");
    ASSERT_EQ(TWRC_SUCCESS, Open());
    TW_PENDINGXFERS pending = {};
    ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
    EXPECT_EQ(0xFFFF, pending.Count);
    ASSERT_EQ(TWRC_SUCCESS, Enable(false));
    ASSERT_EQ(TWRC_XFERDONE, Transfer());
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
    SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", c.answer);
    TW_UINT16 count = 1;
    EXPECT_EQ(TWRC_SUCCESS, EndXfer(&count));
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
    SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", nullptr);
    EXPECT_EQ(c.count, count);
    EXPECT_EQ(c.state, State());
    EXPECT_EQ("Batch Scan\tReady to Scan Next Page?\n", ReadFile(boxes));
  }
}

TEST_F(Scenario, BatchModeWithTheDialogScansTheNextPageWithoutNotifying) {
  fake_->batch = 1;
  DWORD self = GetCurrentThreadId();
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  // The user presses Scan: the application hears of it, state 6.
  fake_->pressScan(self);
  EXPECT_EQ(1, fake_->notifyDuringScan);
  EXPECT_EQ(1, folder_->Dsm()->xferReady);
  ASSERT_EQ(6, State());
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  std::string boxes = folder_->Path("boxes.txt");
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", "1");
  TW_UINT16 count = 0;
  EXPECT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(0xFFFF, count);
  EXPECT_EQ(6, State());
  // The dialog went idle for the question and scans the next page itself,
  // with the notification off: no second MSG_XFERREADY.
  EXPECT_EQ(1, fake_->uiEnd);
  EXPECT_EQ(1, fake_->uiDisable);
  EXPECT_EQ(1, fake_->uiBegin);
  EXPECT_EQ(2, fake_->uiScan);
  EXPECT_EQ(0, fake_->notifyDuringScan);
  EXPECT_EQ(1, fake_->notifyOfTask(self));
  EXPECT_EQ(1, folder_->Dsm()->xferReady);
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", "2");
  EXPECT_EQ(TWRC_SUCCESS, EndXfer(&count));
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", nullptr);
  EXPECT_EQ(0, count);
  EXPECT_EQ(5, State());
  EXPECT_EQ(3, fake_->uiEnd);
  EXPECT_EQ(2, fake_->uiScan);
}

TEST_F(Scenario, ResetEndsThePendingTransfers) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  TW_PENDINGXFERS pending = {7, 0};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_RESET, &pending));
  EXPECT_EQ(0, pending.Count);
  EXPECT_EQ(5, State());
  EXPECT_EQ(1, fake_->stops);
  EXPECT_EQ(0, fake_->progressLive);
}

// ---- capabilities -------------------------------------------------------------------------

TEST_F(Scenario, CapabilitiesGoToTheDeviceFirst) {
  struct Case {
    WORD deviceAnswer, deviceCode, engineAnswer, engineCode;
    WORD rc, code;
    int engineCalls;
  } cases[] = {
      {TWRC_SUCCESS, TWCC_BADCAP, TWRC_FAILURE, 9, TWRC_SUCCESS, 0, 0},
      {TWRC_CHECKSTATUS, 0, TWRC_FAILURE, 9, TWRC_CHECKSTATUS, 0, 0},
      {TWRC_FAILURE, TWCC_BADVALUE, TWRC_SUCCESS, 0, TWRC_FAILURE, TWCC_BADVALUE, 0},
      {TWRC_FAILURE, TWCC_BADCAP, TWRC_SUCCESS, 0, TWRC_SUCCESS, 0, 1},
      {TWRC_FAILURE, TWCC_BADCAP, TWRC_FAILURE, TWCC_BADPROTOCOL, TWRC_FAILURE, TWCC_BADPROTOCOL, 1},
  };
  ASSERT_EQ(TWRC_SUCCESS, Open());
  for (const Case& c : cases) {
    fake_->negotiateAnswer = c.deviceAnswer;
    fake_->negotiateCode = c.deviceCode;
    fake_->engineAnswer = c.engineAnswer;
    fake_->engineCode = c.engineCode;
    fake_->engineNegotiations = 0;
    TW_CAPABILITY cap = {0x1101, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(c.rc, Control(DAT_CAPABILITY, MSG_GET, &cap));
    EXPECT_EQ(c.code, Code());
    EXPECT_EQ(c.engineCalls, fake_->engineNegotiations);
  }
  EXPECT_EQ(1, fake_->capsLive);
}

// ---- setup of the transfers ---------------------------------------------------------------

TEST_F(Scenario, MemoryBufferSizes) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_SETUPMEMXFER setup = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPMEMXFER, MSG_GET, &setup));
  EXPECT_EQ(1024u, setup.MinBufSize);
  EXPECT_EQ(0xFFFFFFFFu, setup.MaxBufSize);
  EXPECT_EQ(0x7E00u, setup.Preferred);
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  // In state 6 the row size, never less than the first strip's 1024 bytes.
  for (DWORD row : {300u, 1024u, 4000u}) {
    fake_->rowBytes = row;
    ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPMEMXFER, MSG_GET, &setup));
    EXPECT_EQ(row < 1024 ? 1024u : row, setup.MinBufSize);
  }
}

TEST_F(Scenario, FileTransferNames) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_SETUPFILEXFER setup = {};
  setup.VRefNum = 33;
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPFILEXFER, MSG_GET, &setup));
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  // Until the application names one: TWAIN.TMP in the current directory.
  EXPECT_EQ(0, lstrcmpiA((std::string(cwd) + "\\TWAIN.TMP").c_str(), setup.FileName)) << setup.FileName;
  EXPECT_EQ(TWFF_BMP, setup.Format);
  EXPECT_EQ(33, setup.VRefNum);
  // The name is upper-cased, then made a full path.
  std::string expected = std::string(cwd) + "\\OUT.BMP";
  std::strcpy(setup.FileName, "out.bmp");
  setup.Format = TWFF_BMP;
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPFILEXFER, MSG_SET, &setup));
  // Another format is refused and the name stays.
  std::strcpy(setup.FileName, "other.tif");
  setup.Format = TWFF_TIFF;
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_SETUPFILEXFER, MSG_SET, &setup));
  EXPECT_EQ(10, Code());
  TW_SETUPFILEXFER reply = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPFILEXFER, MSG_GETDEFAULT, &reply));
  EXPECT_EQ(expected, reply.FileName);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPFILEXFER, MSG_RESET, &reply));
  EXPECT_EQ(expected, reply.FileName);
  // A name that fills its field without a terminator is taken as far as the
  // field goes and handed back terminated.
  std::memset(setup.FileName, 'a', sizeof setup.FileName);
  setup.Format = TWFF_BMP;
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPFILEXFER, MSG_SET, &setup));
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPFILEXFER, MSG_GET, &reply));
  EXPECT_EQ(std::string(255, 'A'), reply.FileName);
}

TEST_F(Scenario, XferGroupIsImage) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_UINT32 group = 0;
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_XFERGROUP, MSG_GET, &group));
  EXPECT_EQ((TW_UINT32)DG_IMAGE, group);
}

TEST_F(Scenario, StatusReportsTheLastConditionCodeAndClearsIt) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_PARENT, MSG_OPENDSM, nullptr));
  TW_STATUS status = {99, 42};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_STATUS, MSG_GET, &status));
  EXPECT_EQ(5, status.ConditionCode);
  EXPECT_EQ(42, status.Reserved);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_STATUS, MSG_GET, &status));
  EXPECT_EQ(0, status.ConditionCode);
}

// ---- what the application passes ----------------------------------------------------------

TEST_F(Scenario, BadRecordsAreRefusedWithBadValue) {
  struct Case {
    const char* name;
    int state;
    TW_UINT32 dg;
    WORD dat, msg;
  } cases[] = {
      {"IDENTITY GET", 3, DG_CONTROL, DAT_IDENTITY, MSG_GET},
      {"IDENTITY OPENDS", 3, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS},
      {"STATUS GET", 4, DG_CONTROL, DAT_STATUS, MSG_GET},
      {"CAPABILITY GET", 4, DG_CONTROL, DAT_CAPABILITY, MSG_GET},
      {"PENDINGXFERS GET", 4, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET},
      {"SETUPMEMXFER GET", 4, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET},
      {"SETUPFILEXFER GET", 4, DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET},
      {"SETUPFILEXFER SET", 4, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET},
      {"XFERGROUP GET", 4, DG_CONTROL, DAT_XFERGROUP, MSG_GET},
      {"USERINTERFACE ENABLEDS", 4, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
      {"EVENT PROCESSEVENT", 5, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT},
      {"PENDINGXFERS ENDXFER", 6, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
      {"PENDINGXFERS RESET", 6, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET},
  };
  TW_EVENT noMessage = {nullptr, 0};
  void* bad[] = {nullptr, reinterpret_cast<void*>(0x10), &noMessage};
  for (const Case& c : cases) {
    for (void* data : bad) {
      if (data == &noMessage && c.dat != DAT_EVENT) continue;
      SCOPED_TRACE(std::string(c.name) + (data ? " bad pointer" : " null"));
      std::thread task([&] {
        TW_IDENTITY app = AppIdentity(7);
        TW_IDENTITY source = {};
        source.Id = 77;
        ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source);
        if (c.state >= 4) {
          ASSERT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
        }
        if (c.state >= 5) {
          TW_USERINTERFACE ui = {(TW_BOOL)(c.state == 5), 0, nullptr};
          ASSERT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
        }
        EXPECT_EQ(TWRC_FAILURE, ds_(&app, c.dg, c.dat, c.msg, data));
        EXPECT_EQ(10, fake_->conditionOfTask(GetCurrentThreadId()));
        EXPECT_EQ(c.state, fake_->stateOfTask(GetCurrentThreadId()));
      });
      task.join();
    }
  }
}

// ---- page notifications and LOGSTRING -----------------------------------------------------

TEST_F(Scenario, BroadcastWithoutHostIsLogged) {
  auto broadcast = reinterpret_cast<BroadcastProc>(folder_->EngineProc("ExBroadCastMsg"));
  ASSERT_NE(nullptr, broadcast);
  broadcast(nullptr, 4098, 1, 2);
  EXPECT_EQ(CrLf("Initialized.Attempt to broadcast with invalid handle.\n"), folder_->Log());
  EXPECT_EQ(0, fake_->broadcasts);
  int host = 0;
  broadcast(&host, 4130, 0, 0);
  EXPECT_EQ(1, fake_->broadcasts);
  EXPECT_EQ(4130, fake_->lastBroadcast);
}

TEST_F(Scenario, LogStringWritesToTheEnginesLog) {
  auto logString = reinterpret_cast<LogStringProc>(folder_->EngineProc("LogString"));
  auto reg = reinterpret_cast<RegisterProc>(folder_->EngineProc("Register"));
  ASSERT_NE(nullptr, logString);
  std::string path = folder_->DevicePath("dsbanu");
  reg(&app_, path.c_str(), "P");
  EXPECT_EQ(TRUE, logString(fake_->errorLog(), "device line"));
  EXPECT_EQ(FALSE, logString(nullptr, "lost"));
  std::string log = folder_->Log();
  EXPECT_EQ(log.size() - std::strlen("device line"), log.rfind("device line"));
}

}  // namespace
