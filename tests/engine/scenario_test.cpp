// The engine's entry through its stubs in whole scenarios: tasks and their
// instances, opening and closing, task exits, notifications to the
// application, the transfers' end, and the checks on what an application
// passes. The real engine, with the tests' device module behind the stub:
// what the device was asked is its trace, what the engine did its log and
// its answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>
#include <string>
#include <thread>

#include "source_folder.h"
#include "twain.h"

using namespace enginetest;

namespace {

typedef TW_UINT16(WINAPI* RegisterProc)(pTW_IDENTITY, const char*, const char*);
typedef BOOL(WINAPI* CallbackProc)(WORD, DWORD);
typedef void(WINAPI* BroadcastProc)(void*, WORD, WORD, DWORD);
typedef BOOL(WINAPI* LogStringProc)(void*, const char*);

// The real engine through its stub, with the tests' device module behind it
// as a flatbed whose scan is a small picture.
class Scenario : public ::testing::Test {
 protected:
  static SourceFolder::Options Device() {
    SourceFolder::Options options;
    options.testDevice = true;
    return options;
  }
  void Use(SourceFolder::Options options) {
    folder_.reset();
    folder_.reset(new SourceFolder(options));
    folder_->ScriptSmallFlatbed();
    for (const std::string& stub : options.stubs)
      if (stub != "dsbanu") folder_->ScriptSmallFlatbed(stub);
    ds_ = folder_->Entry("dsbanu");
    ASSERT_NE(nullptr, ds_);
  }
  void SetUp() override { Use(Device()); }

  WORD Call(TW_UINT32 dg, WORD dat, WORD msg, void* data) { return ds_(&app_, dg, dat, msg, data); }
  WORD Control(WORD dat, WORD msg, void* data) { return Call(DG_CONTROL, dat, msg, data); }
  // The state of this test's instance, as the engine's log tells it.
  int State() { return folder_->LoggedState(app_.Id); }
  // The condition code as the application reads it (DAT_STATUS, which
  // clears it); -1 where DAT_STATUS is refused (state 3).
  int Code() {
    TW_STATUS status = {};
    return Control(DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS ? status.ConditionCode : -1;
  }
  // The engine's own DS_Entry: a call that reaches the calling task's
  // instance without registering one first.
  WORD Direct(TW_IDENTITY* app, WORD dat, WORD msg, void* data) {
    auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
    return entry ? entry(app, DG_CONTROL, dat, msg, data) : (WORD)0xFFFF;
  }
  // Whether the calling task has an instance (asked without making one).
  bool HasInstance(TW_IDENTITY* app) {
    TW_IDENTITY source = {};
    return Direct(app, DAT_IDENTITY, MSG_GET, &source) == TWRC_SUCCESS;
  }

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
    WORD rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (handle) GlobalFree(reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(handle)));
    return rc;
  }
  WORD EndXfer(TW_UINT16* count) {
    TW_PENDINGXFERS pending = {};
    WORD rc = Control(DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    *count = pending.Count;
    return rc;
  }

  // The engine's top-level windows on this thread: the main dialog (the one
  // with the Scan button) and the progress dialogs (with the bar).
  std::vector<HWND> EngineWindows(int childId) { return enginetest::EngineWindows(folder_->EngineModule(), childId); }
  HWND MainDialog() { return enginetest::MainDialog(folder_->EngineModule()); }
  int ProgressDialogs() { return (int)EngineWindows(kProgressBar).size(); }
  void Press(int button) {
    HWND dialog = MainDialog();
    ASSERT_NE(nullptr, dialog);
    PressButton(dialog, button);
  }
  int Traced(const std::string& line) { return folder_->TraceCount(line); }
  // Opens the source for `app` and shows its dialog on the device's page
  // "Extra" (the third, after the engine's two).
  void ShowTheDevicePage(TW_IDENTITY* app) {
    folder_->Script("Pages", "Extra");
    folder_->SetEngineKey("ActivePage", "2");
    TW_IDENTITY source = {};
    source.Id = 90;
    ASSERT_EQ(TWRC_SUCCESS, ds_(app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    TW_USERINTERFACE ui = {1, 0, nullptr};
    ASSERT_EQ(TWRC_SUCCESS, ds_(app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
    ASSERT_NE(-1, folder_->TraceIndex("page Extra CreateControls 9 57 parent"));
  }
  // A flatbed with a sheet feeder holding `pages` pages, the feeder on.
  void Feeder(int pages) {
    folder_->Script("ScannerType", "5");
    folder_->SetEngineKey("FINALSheetFeeder", "1");
    folder_->Script("NumPages", std::to_string(pages));
  }
  // The user presses Cancel on the progress dialog at the device's first
  // read of the first of three pages.
  void CancelTheFirstOfThreePages() {
    Feeder(3);
    folder_->Script("Cancel.Read", "1");
    ASSERT_EQ(TWRC_SUCCESS, Open());
    ASSERT_EQ(TWRC_SUCCESS, Enable(false));
    ASSERT_EQ(TWRC_CANCEL, Transfer());
  }

  std::unique_ptr<SourceFolder> folder_;
  DSENTRYPROC ds_ = nullptr;
  TW_IDENTITY app_ = AppIdentity(5);
};

// ---- tasks and instances --------------------------------------------------------

TEST_F(Scenario, TwoTasksHaveTwoInstancesAndCloseIndependently) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  std::thread second([&] {
    TW_IDENTITY app = AppIdentity(6);
    TW_IDENTITY source = {};
    source.Id = 78;
    EXPECT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    // Two instances, each with a device object of its own.
    EXPECT_EQ(2, Traced("create DSCORE.DLL"));
    EXPECT_EQ(0, Traced("destroy"));
    EXPECT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
    EXPECT_FALSE(HasInstance(&app));
  });
  second.join();
  // Only the second task's instance went; the first is still open.
  EXPECT_EQ(1, Traced("destroy"));
  EXPECT_EQ(0, Traced("unload"));
  EXPECT_EQ(4, State());
  EXPECT_TRUE(HasInstance(&app_));
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(2, Traced("destroy"));
  EXPECT_EQ(1, Traced("unload"));
}

TEST_F(Scenario, CloseDestroysTheInstanceAndReopenLoadsTheDeviceAgain) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  // The module the stub registered (its trace lies beside it) was loaded.
  EXPECT_EQ(1, Traced("load"));
  EXPECT_EQ(1, Traced("create DSCORE.DLL"));
  EXPECT_EQ("", folder_->EngineKey("FINALPixelType"));
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_FALSE(HasInstance(&app_));
  EXPECT_EQ(1, Traced("destroy"));
  EXPECT_EQ(1, Traced("unload"));
  // The scan parameters were saved when they went.
  EXPECT_NE("", folder_->EngineKey("FINALPixelType"));
  // The next call meets a new instance in state 3.
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(3, State());
  EXPECT_STREQ("Zembra Microtek SM II/III (16)", source.ProductName);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(2, Traced("load"));
  EXPECT_EQ(2, Traced("create DSCORE.DLL"));
  EXPECT_EQ(1, Traced("destroy"));
}

TEST_F(Scenario, AnEndedTaskLosesItsInstanceAtTheNextCall) {
  std::thread task([&] {
    TW_IDENTITY app = AppIdentity(9);
    ShowTheDevicePage(&app);
  });
  task.join();
  // The instance is still there.
  EXPECT_EQ(1, Traced("CreatePages"));
  EXPECT_EQ(0, Traced("destroy"));
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_GET, &source));
  // The ended task's instance is gone; this task has its own.
  EXPECT_EQ(3, State());
  EXPECT_EQ(1, Traced("destroy"));
  EXPECT_EQ(1, Traced("unload"));
  // The dialog's windows ended with their task, the page's controls with
  // them (no DestroyControls reaches the page); after the device, nothing
  // but the device's own deletion reaches the page.
  std::vector<std::string> trace = folder_->Trace();
  int destroyed = folder_->TraceIndex("destroy");
  ASSERT_NE(-1, destroyed);
  for (int i = destroyed + 1; i < (int)trace.size(); ++i)
    if (trace[i].compare(0, 11, "page Extra ") == 0) { EXPECT_EQ("page Extra delete", trace[i]); }
  EXPECT_EQ(1, Traced("page Extra delete"));
}

TEST_F(Scenario, TaskExitCallbackRemovesOnlyForItsId) {
  auto callback = reinterpret_cast<CallbackProc>(folder_->EngineProc("CALLBACK"));
  ASSERT_NE(nullptr, callback);
  std::thread task([&] {
    TW_IDENTITY app = AppIdentity(9);
    ASSERT_NO_FATAL_FAILURE(ShowTheDevicePage(&app));
    EXPECT_EQ(FALSE, callback(4, 0));
    EXPECT_TRUE(HasInstance(&app));
    EXPECT_EQ(5, folder_->LoggedState(9));
    EXPECT_EQ(TRUE, callback(5, 0));
    EXPECT_FALSE(HasInstance(&app));
    // The instance went with its dialog open: the dialog let go of the
    // device's page before the device went.
    int pageGone = folder_->TraceIndex("page Extra DestroyControls");
    ASSERT_NE(-1, pageGone);
    EXPECT_LT(pageGone, folder_->TraceIndex("destroy"));
  });
  task.join();
  EXPECT_FALSE(HasInstance(&app_));
}

TEST_F(Scenario, SecondStubMeetsTheOpenInstanceThenOpensWithItsOwnModule) {
  SourceFolder::Options options = Device();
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
  EXPECT_EQ(0, folder_->TraceCount("load", "dsorla"));
  EXPECT_NE(std::string::npos, folder_->Log().find("OpenDS at invalid State."));
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  ASSERT_EQ(TWRC_SUCCESS, orla(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  EXPECT_EQ(1, folder_->TraceCount("load", "dsorla"));
  EXPECT_EQ(1, folder_->TraceCount("create DSCORE.DLL", "dsorla"));
  EXPECT_EQ(1, Traced("load"));
  TW_IDENTITY own = {};
  ASSERT_EQ(TWRC_SUCCESS, orla(&app_, DG_CONTROL, DAT_IDENTITY, MSG_GET, &own));
  EXPECT_STREQ("Zembra Nikon CoolScan (16)", own.ProductName);
}

TEST_F(Scenario, CallWithoutRegisterFindsNoInstance) {
  TW_IDENTITY source = {};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(TWRC_FAILURE, Direct(&app_, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_NE(std::string::npos, folder_->Log().find("Invalid instance objects at index."));
  // No call made one.
  EXPECT_EQ(std::string::npos, folder_->Log().find("ScannerLibrary Name is"));
}

TEST_F(Scenario, SecondRegisterRefreshesOnlyThePath) {
  auto reg = reinterpret_cast<RegisterProc>(folder_->EngineProc("Register"));
  auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
  ASSERT_NE(nullptr, reg);
  std::string first = folder_->DevicePath("dsbanu");
  std::string second = folder_->DevicePath("dsorla");
  ASSERT_TRUE(folder_->PutTestDevice("dsorla"));
  folder_->ScriptSmallFlatbed("dsorla");
  EXPECT_EQ(1, reg(&app_, first.c_str(), "First Product"));
  EXPECT_EQ(1, reg(&app_, second.c_str(), "Second Product"));
  // One instance, made by the first.
  std::string log = folder_->Log();
  EXPECT_EQ(log.find("ScannerLibrary Name is"), log.rfind("ScannerLibrary Name is"));
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_STREQ("First Product", source.ProductName);
  source.Id = 77;
  ASSERT_EQ(TWRC_SUCCESS, entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  EXPECT_EQ(1, folder_->TraceCount("load", "dsorla"));
  EXPECT_EQ(0, Traced("load"));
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
  EXPECT_EQ(1, Traced("load"));
  delete app;
}

TEST_F(Scenario, UnreadableOriginRemovesTheTaskAfterTheCall) {
  auto reg = reinterpret_cast<RegisterProc>(folder_->EngineProc("Register"));
  auto entry = reinterpret_cast<DSENTRYPROC>(folder_->EngineProc("DS_Entry"));
  std::string path = folder_->DevicePath("dsbanu");
  EXPECT_EQ(1, reg(&app_, path.c_str(), "Product"));
  EXPECT_TRUE(HasInstance(&app_));
  TW_IDENTITY source = {};
  EXPECT_EQ(TWRC_SUCCESS, entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_FALSE(HasInstance(&app_));
}

TEST_F(Scenario, OtherDataGroupsFailWithoutTouchingTheConditionCode) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_FAILURE, Control(DAT_IDENTITY, MSG_SET, nullptr));
  EXPECT_EQ(5, Code());
  ASSERT_EQ(TWRC_FAILURE, Control(DAT_IDENTITY, MSG_SET, nullptr));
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
  // (The condition code these failures leave in state 3, where DAT_STATUS
  // is refused, is checked by the entry's own tests, test_entry.)
  DeleteFileA(folder_->DevicePath("dsbanu").c_str());
  std::string boxes = folder_->Path("boxes.txt");
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
  EXPECT_EQ(TWRC_FAILURE, Open());
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  EXPECT_EQ(3, State());
  EXPECT_EQ("Fatal Error\tCould not find " + folder_->DevicePath("dsbanu") + "\n", ReadFile(boxes));
  EXPECT_NE(std::string::npos, folder_->Log().find("Failed InitDriverObject."));
  // Still state 3: CLOSEDS is out of sequence.
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(3, State());
  // Once the module is there the next OPENDS loads it.
  ASSERT_TRUE(folder_->PutTestDevice());
  EXPECT_EQ(TWRC_SUCCESS, Open());
  EXPECT_EQ(4, State());
  EXPECT_EQ(1, Traced("load"));
}

TEST_F(Scenario, BindingFailuresLeaveNoBindingAndLogThePath) {
  // A file that is no module, a device that cannot be made, a module that
  // lacks one of the entry points: each open fails, nothing stays bound.
  struct Case {
    const char* name;
    const char* module;  // copied in as the device module (null: an empty file)
    const char* constructError;
  } cases[] = {
      {"not a module", nullptr, nullptr},
      {"device not made", "devtest\\devtest.dll", "0x400"},
      {"entry point missing", "devtest\\devtest_nofunc12.dll", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(Device());
    std::string device = folder_->DevicePath("dsbanu");
    if (c.module)
      ASSERT_TRUE(CopyFileA((BinDir() + c.module).c_str(), device.c_str(), FALSE));
    else
      WriteFile(device, "");
    if (c.constructError) folder_->Script("ConstructError", c.constructError);
    EXPECT_EQ(TWRC_FAILURE, Open());
    EXPECT_EQ(3, State());
    EXPECT_EQ(Traced("load"), Traced("unload"));
    std::string expected = "Problems Loading or Initializing" + device + "Failed InitDriverObject.";
    EXPECT_NE(std::string::npos, folder_->Log().find(expected)) << folder_->Log();
    // Once the module is right, the next open binds it.
    ASSERT_TRUE(folder_->PutTestDevice());
    folder_->Script("ConstructError", "");
    EXPECT_EQ(TWRC_SUCCESS, Open());
    EXPECT_EQ(4, State());
  }
}

TEST_F(Scenario, OpenTakesTheApplicationsQuirks) {
  // Yielding as the device was told it (the stack-switch permission, which
  // nothing outside the engine sees, is checked by test_entry).
  struct Case {
    const char* product;
    const char* maker;
    int yield;
  } cases[] = {
      {"Test Application", "Zembra Tests", 1},
      {"Test Application", "Corex Software", 1},
      {"Adobe PhotoStyler 2.0", "Zembra Tests", 0},
  };
  TW_PENDINGXFERS pending = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    Use(Device());
    folder_->Script("TraceYield", "1");
    app_ = AppIdentity(5, c.product, c.maker);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
    EXPECT_EQ(1, Traced("yield " + std::to_string(c.yield)));
  }
  // Yielding switched off stays off for every later instance of the load.
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  app_ = AppIdentity(5);
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(2, Traced("yield 0"));
}

TEST_F(Scenario, YieldDisableInTheProfileSwitchesYieldingOff) {
  SourceFolder::Options options = Device();
  options.log = false;
  options.extraProfile = "[Error Logging]\r\nYieldDisable=1\r\n";
  Use(options);
  folder_->Script("TraceYield", "1");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_PENDINGXFERS pending = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(1, Traced("yield 0"));
}

TEST_F(Scenario, ProfileKeysOfTheInstance) {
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
  std::string temp = folder_->EngineKey("TempPath");
  ASSERT_NE("", temp);
  EXPECT_EQ('\\', temp.back());
  // The job works there: its directory is what the instance writes back
  // when it goes, over whatever the profile says by then.
  WritePrivateProfileStringA(device.c_str(), "TempPath", "C:\\elsewhere\\", ini.c_str());
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ(temp, folder_->EngineKey("TempPath"));
  // The instance writes its page-size code back when it goes.
  EXPECT_EQ(4u, GetPrivateProfileIntA(device.c_str(), "Crop", 99, ini.c_str()));
  // A directory already in the profile is used as it is.
  WritePrivateProfileStringA(device.c_str(), "TempPath", "C:\\scans\\", ini.c_str());
  ASSERT_EQ(TWRC_SUCCESS, Open());
  WritePrivateProfileStringA(device.c_str(), "TempPath", "C:\\elsewhere\\", ini.c_str());
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  EXPECT_EQ("C:\\scans\\", folder_->EngineKey("TempPath"));
}

// ---- user interface and notifications ---------------------------------------------

TEST_F(Scenario, EnableWithoutDialogScansAndTellsTheApplication) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  EXPECT_EQ(6, State());
  EXPECT_EQ(1, Traced("StartScan"));
  EXPECT_EQ(1, ProgressDialogs());
  EXPECT_EQ(nullptr, MainDialog());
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
  // The device fails with an error of its own, once: as it starts, or just
  // after (its interleave).
  const std::pair<const char*, const char*> failures[] = {{"Fail.StartScan", "0x600,1,1"},
                                                           {"Fail.GetColorInterleave", "0x600,1,1"}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.first);
    Use(Device());
    folder_->Script(failure.first, failure.second);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    EXPECT_EQ(TWRC_FAILURE, Enable(false));
    EXPECT_EQ(11, Code());
    EXPECT_EQ(4, State());
    EXPECT_EQ(1, Traced("StartScan"));
    EXPECT_EQ(0, folder_->Dsm()->xferReady);
    // Nothing was enabled, so there is nothing to disable.
    EXPECT_EQ(TWRC_FAILURE, Control(DAT_USERINTERFACE, MSG_DISABLEDS, nullptr));
    EXPECT_EQ(4, State());
    // Starting again does not leave the first start's progress dialog behind.
    ASSERT_EQ(TWRC_SUCCESS, Enable(false));
    EXPECT_EQ(2, Traced("StartScan"));
    EXPECT_EQ(1, ProgressDialogs());
  }
  // The application that saw its enable refused closes the source from 4.
  Use(Device());
  folder_->Script("Fail.StartScan", "0x600");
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
  HWND dialog = MainDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(0, folder_->Dsm()->xferReady);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_USERINTERFACE, MSG_DISABLEDS, nullptr));
  EXPECT_EQ(4, State());
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(Scenario, DisableInStateSevenWarnsAndStillSucceeds) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  ASSERT_EQ(7, State());
  folder_->ClearLog();
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_USERINTERFACE, MSG_DISABLEDS, nullptr));
  EXPECT_EQ(1, Traced("StopScan"));
  EXPECT_EQ(0, ProgressDialogs());
  std::string log = folder_->Log();
  EXPECT_NE(std::string::npos,
            log.find("*** Application Bug!Disable DS Called without calling PendingXfers / EndXfer at "
                     "state 7Typical mistake done on TWRC_CANCEL" + StateChange(7, 5)))
      << log;
  EXPECT_NE(std::string::npos, log.find(StateChange(5, 4))) << log;
}

TEST_F(Scenario, CloseRequestGoesThroughTheSourceManager) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  folder_->Dsm()->answer = TWRC_FAILURE;
  // The user cancels the dialog.
  Press(IDCANCEL);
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
  EXPECT_EQ(0, ProgressDialogs());
}

TEST_F(Scenario, AnExceptionInAHandlerNeverReportsFailureWithTheSuccessCode) {
  folder_->Script("Throw.Negotiate", "1");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_CAPABILITY cap = {ICAP_XRESOLUTION, TWON_ONEVALUE, nullptr};
  folder_->ClearLog();
  EXPECT_EQ(TWRC_FAILURE, Control(DAT_CAPABILITY, MSG_GET, &cap));
  EXPECT_EQ(TWCC_BUMMER, Code());
  EXPECT_NE(std::string::npos, folder_->Log().find("Exception caught.")) << folder_->Log();
}

namespace {

// CAP_XFERCOUNT's one value, as an application sets it.
TW_CAPABILITY XferCount(TW_INT16 count) {
  TW_CAPABILITY cap = {CAP_XFERCOUNT, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
  auto value = static_cast<TW_ONEVALUE*>(GlobalLock(cap.hContainer));
  value->ItemType = TWTY_INT16;
  value->Item = static_cast<TW_UINT16>(count);
  GlobalUnlock(cap.hContainer);
  return cap;
}

}  // namespace

TEST_F(Scenario, FeederPagesAndTheApplicationsLimit) {
  Feeder(5);
  // The device leaves the transfer count to the engine.
  folder_->Script("Negotiate", "1,6");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_CAPABILITY cap = XferCount(2);
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_CAPABILITY, MSG_SET, &cap));
  GlobalFree(cap.hContainer);
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  TW_UINT16 count = 0;
  ASSERT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(5, count);
  EXPECT_EQ(6, State());
  // The next page was started at once, with a progress dialog of its own,
  // titled and shown at 0 percent.
  EXPECT_EQ(2, Traced("StartScan"));
  std::vector<HWND> progress = EngineWindows(kProgressBar);
  ASSERT_EQ(1u, progress.size());
  char title[64] = {};
  GetWindowTextA(progress[0], title, sizeof title);
  EXPECT_STREQ("Scan...", title);
  EXPECT_TRUE(IsWindowVisible(progress[0]));
  EXPECT_EQ(0, ProgressBarPercent(progress[0]));
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  size_t before = folder_->Log().size();
  ASSERT_EQ(TWRC_SUCCESS, EndXfer(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(5, State());
  EXPECT_NE(std::string::npos, folder_->Log().find(CrLf("App has constrained number of images to:    2"), before));
}

TEST_F(Scenario, CancelledTransferEndsThePendingTransfersOnce) {
  ASSERT_NO_FATAL_FAILURE(CancelTheFirstOfThreePages());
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
  ASSERT_NO_FATAL_FAILURE(CancelTheFirstOfThreePages());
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
    Use(Device());
    folder_->SetEngineKey("FINALBatchMode", "1");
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
  folder_->SetEngineKey("FINALBatchMode", "1");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  HWND dialog = MainDialog();
  ASSERT_NE(nullptr, dialog);
  // The user presses Scan: the application hears of it, state 6.
  Press(kScanButton);
  EXPECT_EQ(1, Traced("StartScan"));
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
  // The dialog scans the next page itself, with the notification off: no
  // second MSG_XFERREADY. It stays busy until the transfers are over.
  EXPECT_EQ(2, Traced("StartScan"));
  EXPECT_EQ(1, folder_->Dsm()->xferReady);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kScanButton)));
  ASSERT_EQ(TWRC_XFERDONE, Transfer());
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", "2");
  EXPECT_EQ(TWRC_SUCCESS, EndXfer(&count));
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", nullptr);
  EXPECT_EQ(0, count);
  EXPECT_EQ(5, State());
  EXPECT_EQ("Batch Scan\tReady to Scan Next Page?\nBatch Scan\tReady to Scan Next Page?\n", ReadFile(boxes));
  // Idle again, and the notification is back on: the next Scan is heard.
  EXPECT_EQ(2, Traced("StartScan"));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kScanButton)));
  Press(kScanButton);
  EXPECT_EQ(2, folder_->Dsm()->xferReady);
}

TEST_F(Scenario, ResetEndsThePendingTransfers) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(false));
  TW_PENDINGXFERS pending = {7, 0};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_PENDINGXFERS, MSG_RESET, &pending));
  EXPECT_EQ(0, pending.Count);
  EXPECT_EQ(5, State());
  EXPECT_EQ(1, Traced("StopScan"));
  EXPECT_EQ(0, ProgressDialogs());
}

// ---- capabilities -------------------------------------------------------------------------

TEST_F(Scenario, CapabilitiesGoToTheDeviceFirst) {
  // The device's answer stands unless it leaves the capability to the engine
  // (TWCC_BADCAP); then the engine answers. CAP_XFERCOUNT is the engine's:
  // it answers MSG_GET, and refuses a MSG_SET without a value with
  // TWCC_BADVALUE, a code the device did not leave.
  const WORD kUnknownCap = 0x7F00;
  struct Case {
    const char* device;  // the device's answer and condition code
    WORD cap, msg;
    WORD rc, code;
    bool engineAnswered;
  } cases[] = {
      {"0,6", kUnknownCap, MSG_GET, TWRC_SUCCESS, 0, false},
      {"2,0", kUnknownCap, MSG_GET, TWRC_CHECKSTATUS, 0, false},
      {"1,10", CAP_XFERCOUNT, MSG_GET, TWRC_FAILURE, TWCC_BADVALUE, false},
      {"1,6", CAP_XFERCOUNT, MSG_GET, TWRC_SUCCESS, 0, true},
      {"1,6", CAP_XFERCOUNT, MSG_SET, TWRC_FAILURE, TWCC_BADVALUE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " cap " + std::to_string(c.cap) + " msg " + std::to_string(c.msg));
    Use(Device());
    folder_->Script("Negotiate", c.device);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    TW_CAPABILITY cap = {c.cap, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(c.rc, Control(DAT_CAPABILITY, c.msg, &cap));
    EXPECT_EQ(1, Traced("Negotiate " + std::to_string(c.msg) + " " + std::to_string(c.cap)));
    // Only the engine's answer brings a container.
    EXPECT_EQ(c.engineAnswered && c.rc == TWRC_SUCCESS, cap.hContainer != nullptr);
    if (cap.hContainer) GlobalFree(cap.hContainer);
    EXPECT_EQ(c.code, Code());
  }
}

// ---- setup of the transfers ---------------------------------------------------------------

TEST_F(Scenario, MemoryBufferSizes) {
  ASSERT_EQ(TWRC_SUCCESS, Open());
  TW_SETUPMEMXFER setup = {};
  ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPMEMXFER, MSG_GET, &setup));
  EXPECT_EQ(1024u, setup.MinBufSize);
  EXPECT_EQ(0xFFFFFFFFu, setup.MaxBufSize);
  EXPECT_EQ(0x7E00u, setup.Preferred);
  // In state 6 the row size of the image, never less than the first strip's
  // 1024 bytes: grey images 16, 1024 and 1600 pixels wide.
  struct Case {
    const char* width;  // 1/1200 inch
    const char* dpi;
    DWORD minimum;
  } cases[] = {{"192", "100", 1024}, {"6144", "200", 1024}, {"9600", "200", 1600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Use(Device());
    folder_->Script("StdRes", "100,100 200,200");
    folder_->Script("Resolution", std::string(c.dpi) + "," + c.dpi);
    for (const char* key : {"FINALPixelType", "FINALSamplesPerPix"}) folder_->SetEngineKey(key, "1");
    for (const char* key : {"FINALBitsPerSample", "FINALBitsPerPix"}) folder_->SetEngineKey(key, "8");
    folder_->SetEngineKey("FINALImageWidth", c.width);
    folder_->SetEngineKey("FINALXResolution", c.dpi);
    folder_->SetEngineKey("FINALYResolution", c.dpi);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    ASSERT_EQ(TWRC_SUCCESS, Enable(false));
    ASSERT_EQ(6, State());
    ASSERT_EQ(TWRC_SUCCESS, Control(DAT_SETUPMEMXFER, MSG_GET, &setup));
    EXPECT_EQ(c.minimum, setup.MinBufSize);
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
        EXPECT_EQ(c.state, folder_->LoggedState(7));
        // DAT_STATUS answers from state 4 on (state 3: test_entry).
        TW_STATUS status = {};
        if (c.state >= 4) {
          ASSERT_EQ(TWRC_SUCCESS, ds_(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status));
          EXPECT_EQ(10, status.ConditionCode);
        }
      });
      task.join();
    }
  }
}

// ---- page notifications and LOGSTRING -----------------------------------------------------

TEST_F(Scenario, BroadcastReachesThePagesOfTheHost) {
  auto broadcast = reinterpret_cast<BroadcastProc>(folder_->EngineProc("ExBroadCastMsg"));
  ASSERT_NE(nullptr, broadcast);
  broadcast(nullptr, 4098, 1, 2);
  EXPECT_EQ(CrLf("Initialized.Attempt to broadcast with invalid handle.\n"), folder_->Log());
  // The main dialog is the host of the device's pages.
  folder_->Script("Pages", "Extra");
  folder_->Script("TraceHost", "1");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  ASSERT_EQ(TWRC_SUCCESS, Enable(true));
  void* host = nullptr;
  for (const std::string& line : folder_->Trace())
    if (line.compare(0, 5, "host ") == 0) host = reinterpret_cast<void*>(std::strtoul(line.c_str() + 5, nullptr, 16));
  ASSERT_NE(nullptr, host);
  EXPECT_EQ(0, Traced("page Extra ProcessNotification 4130 7 9"));
  broadcast(host, 4130, 7, 9);
  EXPECT_EQ(1, Traced("page Extra ProcessNotification 4130 7 9"));
}

TEST_F(Scenario, LogStringWritesToTheEnginesLog) {
  // The device module writes to the engine's log through LogString: a
  // device exception is logged by the device as it is raised, before the
  // engine logs it again.
  auto logString = reinterpret_cast<LogStringProc>(folder_->EngineProc("LogString"));
  ASSERT_NE(nullptr, logString);
  folder_->Script("Fail.GetNumPages", "0x600");
  ASSERT_EQ(TWRC_SUCCESS, Open());
  const std::string deviceLine = "** exception EX_SCAN_FAILED in CTestScanner::Scripted!";
  EXPECT_EQ(std::string::npos, folder_->Log().find(deviceLine));
  TW_PENDINGXFERS pending = {};
  ASSERT_EQ(TWRC_FAILURE, Control(DAT_PENDINGXFERS, MSG_GET, &pending));
  std::string log = folder_->Log();
  // The device's line comes within the call, before the engine's own.
  size_t device = log.find(TripletDump(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET) + deviceLine);
  ASSERT_NE(std::string::npos, device) << log;
  EXPECT_LT(device, log.find("** exception EX_SCAN_FAILED in ScannerDS::GetNumPages!")) << log;
  EXPECT_EQ(FALSE, logString(nullptr, "lost"));
  EXPECT_EQ(std::string::npos, folder_->Log().find("lost"));
}

}  // namespace
