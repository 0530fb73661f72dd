// The real dscore.dll beside the real stubs, alone and behind our Source
// Manager: start and end of the library, a missing engine, a missing device
// module, the eleven sources listed by product name, and the notifications
// reaching the application through the Source Manager.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "source_folder.h"
#include "twain.h"

using namespace enginetest;

namespace {

// Stub names for the listing test, which needs every source at once; the other tests make do with
// one or two. The first four tests call the entry of a stub directly, and the two behind the
// fixture go through DSM_Entry. All build their own SourceFolder first, then judge the engine by
// its return codes and by what it leaves behind: log, settings file, message boxes or device
// trace.
const std::vector<std::string> kAllStubs = {"dskelm", "dsgino", "dspaxi", "dswurl", "dstorn", "dsbanu",
                                            "dsorla", "dsyole", "dsfrem", "dssuda", "dslisk"};

// The device files stay at their default here: they exist but hold no library, so a test that has
// to open a source needs other options.
SourceFolder::Options RealOptions(std::vector<std::string> stubs = {"dsbanu"}) {
  SourceFolder::Options options;
  options.engine = EngineKind::Real;
  options.stubs = stubs;
  options.fakeDsm = false;
  return options;
}

TEST(RealEngine, StartsOnTheFirstCallAndLogsItsEnd) {
  SourceFolder folder(RealOptions());
  // Looks up the export before any call is made, so the empty log checked next is that of an
  // engine nobody has called.
  ASSERT_NE(nullptr, folder.EngineProc("DS_Entry"));
  // Loading alone starts nothing: no log yet.
  EXPECT_EQ("", folder.Log());
  DSENTRYPROC ds = folder.Entry();
  ASSERT_NE(nullptr, ds);
  TW_IDENTITY app = AppIdentity(5);
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_STREQ("Zembra Microtek SM II/III (16)", source.ProductName);
  EXPECT_STREQ("Zembra Corporation", source.Manufacturer);
  std::string log = folder.Log();
  std::string head = "Initialized.ScannerLibrary Name is " + folder.DevicePath("dsbanu") +
                     "ScannerProduct Name is Zembra Microtek SM II/III (16)";
  // Only the beginning is compared, because the dump of the call itself follows these lines.
  EXPECT_EQ(head, log.substr(0, head.size()));
  // Has to come before the checks below: the closing line and the settings are written as the
  // engine goes.
  folder.Unload();
  EXPECT_EQ(nullptr, GetModuleHandleA(folder.Path("dscore.DLL").c_str()));
  log = folder.Log();
  const std::string end = "Exiting Cleanly.";
  // Guards the subtraction below: with fewer than the 16 characters of the closing line it would
  // wrap round and substr would throw.
  ASSERT_GE(log.size(), end.size());
  EXPECT_EQ(end, log.substr(log.size() - end.size()));
  // The log's settings were written back when the engine went, and so was
  // the instance the engine destroyed then (its page-size code).
  std::string ini = folder.Path("dscore.INI");
  char text[16] = {};
  GetPrivateProfileStringA("Error Logging", "Debug", "", text, sizeof text, ini.c_str());
  EXPECT_STREQ("On", text);
  // The section is named after the full device path, without an extension. The empty default makes
  // a missing key fail the comparison with "0".
  GetPrivateProfileStringA(folder.DevicePath("dsbanu").c_str(), "Crop", "", text, sizeof text, ini.c_str());
  EXPECT_STREQ("0", text);
}

TEST(RealEngine, MissingBesideTheStubFailsEveryCallUntilItIsThere) {
  SourceFolder::Options options = RealOptions();
  options.engine = EngineKind::None;
  SourceFolder folder(options);
  DSENTRYPROC ds = folder.Entry();
  ASSERT_NE(nullptr, ds);
  TW_IDENTITY app = AppIdentity(5);
  TW_IDENTITY source = {};
  // The second call shows that the failure repeats and that the stub does not take the engine for
  // loaded after one attempt.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(nullptr, GetModuleHandleA(folder.Path("dscore.DLL").c_str()));
  // The same entry pointer is used afterwards, so success proves that the stub looks for the
  // engine again on each call and does not remember the failure.
  CopyFileA((BinDir() + "dscore.dll").c_str(), folder.Path("dscore.DLL").c_str(), FALSE);
  EXPECT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  EXPECT_STREQ("Zembra Microtek SM II/III (16)", source.ProductName);
}

TEST(RealEngine, OpenWithoutItsDeviceModule) {
  SourceFolder::Options options = RealOptions();
  // Leaves out the file itself, unlike the next test, where a file is there but cannot be loaded.
  options.deviceFiles = false;
  SourceFolder folder(options);
  DSENTRYPROC ds = folder.Entry();
  TW_IDENTITY app = AppIdentity(5);
  TW_IDENTITY source = {};
  source.Id = 77;
  std::string boxes = folder.Path("boxes.txt");
  // With this variable set, the text of a message box goes to the file. It must be set before the
  // open and is cleared right after it, as the environment belongs to the whole process and would
  // reach later tests.
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
  EXPECT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  // One line per box: caption, tab, text. Comparing the whole file also proves that there was
  // exactly one box.
  EXPECT_EQ("Fatal Error\tCould not find " + folder.DevicePath("dsbanu") + "\n", ReadFile(boxes));
  EXPECT_NE(std::string::npos, folder.Log().find("Failed InitDriverObject."));
  // Still closed: CLOSEDS is out of sequence, and so is everything of state 4.
  EXPECT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  TW_STATUS status = {};
  EXPECT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status));
}

TEST(RealEngine, ANonModuleAtTheDevicePathIsNotBound) {
  SourceFolder folder(RealOptions());
  DSENTRYPROC ds = folder.Entry();
  TW_IDENTITY app = AppIdentity(5);
  TW_IDENTITY source = {};
  source.Id = 77;
  // The device file exists but is no library.
  EXPECT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  std::string log = folder.Log();
  std::string path = folder.DevicePath("dsbanu");
  // Either report is accepted. The path follows the words directly, since the log puts no
  // separator or line break between its entries.
  bool reported = log.find("Could not load the driver at" + path) != std::string::npos ||
                  log.find("Problems Loading or Initializing" + path) != std::string::npos;
  EXPECT_TRUE(reported) << log;
  EXPECT_NE(std::string::npos, log.find(path + "Failed InitDriverObject."));
  // Nothing was kept: the next OPENDS tries again the same way.
  EXPECT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
}

// ---- behind our Source Manager -------------------------------------------------------

class BehindSourceManager : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body but not TearDown, which is why TearDown checks each
  // handle.
  void SetUp() override {
    ASSERT_TRUE(FileExists(BinDir() + "twain_32.dll")) << "no Source Manager beside the tests";
    window_ = CreateWindowA("STATIC", "app", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window_);
  }
  // Undoes the steps in reverse. The manager is closed while its library is still loaded, because
  // entry_ points into it, and the window goes last because the close call is given its handle.
  // The test's SourceFolder, a local of the test body, is already gone by then.
  void TearDown() override {
    if (dsm_) {
      if (opened_) entry_(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
      FreeLibrary(dsm_);
    }
    SetEnvironmentVariableA("ZB_TWAIN_DIR", nullptr);
    if (window_) DestroyWindow(window_);
  }
  void OpenManager(const SourceFolder& folder) {
    // Points the manager at the test's folder. It has to be set before the manager is loaded and
    // opened, or the sources would be looked for elsewhere.
    SetEnvironmentVariableA("ZB_TWAIN_DIR", folder.dir().c_str());
    dsm_ = LoadLibraryA((BinDir() + "twain_32.dll").c_str());
    ASSERT_NE(nullptr, dsm_);
    entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(dsm_, "DSM_Entry"));
    ASSERT_NE(nullptr, entry_);
    app_ = AppIdentity(0);
    ASSERT_EQ(TWRC_SUCCESS, entry_(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_));
    // Reached only if the open succeeded, so TearDown never closes a manager that was not opened.
    opened_ = true;
  }
  // Walks the sources with GETFIRST and then GETNEXT until a call does not succeed: two sources
  // take three calls. A failure ends the walk just as the end of the list does, so callers must
  // check how many names came back.
  std::vector<std::string> List() {
    std::vector<std::string> names;
    TW_IDENTITY found = {};
    for (WORD rc = entry_(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &found); rc == TWRC_SUCCESS;
         rc = entry_(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &found))
      names.push_back(found.ProductName);
    return names;
  }
  // Naming the source as destination makes the manager pass the call on. Calls meant for the
  // manager itself, such as OPENDS and CLOSEDS, use entry_ with a null destination.
  WORD ToSource(TW_IDENTITY* source, TW_UINT32 dg, WORD dat, WORD msg, void* data) {
    return entry_(&app_, source, dg, dat, msg, data);
  }

  // These stay null or false until their step has succeeded, which tells TearDown what there is to
  // undo.
  HWND window_ = nullptr;
  HMODULE dsm_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  bool opened_ = false;
  TW_IDENTITY app_ = {};
};

TEST_F(BehindSourceManager, ListsAllElevenSourcesByProductName) {
  SourceFolder folder(RealOptions(kAllStubs));
  OpenManager(folder);
  std::vector<std::string> names = List();
  std::set<std::string> listed(names.begin(), names.end());
  // A TW_STR32 holds 33 characters: the two names of 34 lose their last.
  std::set<std::string> expected;
  for (const char* name : {"Zembra Ricoh IS/FS2 & IBM 2456(16)", "Zembra Agfa StudioScan/Arcus (16)",
                           "Zembra Fujitsu ScanPartner (16)", "Zembra Panasonic FX-RS308C (16)",
                           "Zembra Hewlett Packard ScanJet(16)", "Zembra Microtek SM II/III (16)",
                           "Zembra Nikon CoolScan (16)", "Zembra UMAX UC630/1200S (16)",
                           "Zembra Epson ES Series (16)", "Zembra Fujitsu devsuda (16)",
                           "Zembra Kodak PhotoCD (16)"})
    expected.insert(std::string(name).substr(0, 33));
  // Makes sure that cutting to 33 characters did not turn two of the names into one.
  EXPECT_EQ(11u, expected.size());
  // Counted on the vector, because the set hides duplicates: a source listed twice in place of
  // another would still give 11 here, but only 10 in the set. The set also leaves the order of the
  // listing open.
  EXPECT_EQ(11u, names.size());
  EXPECT_EQ(expected, listed);
}

TEST_F(BehindSourceManager, ReadyAndCloseRequestReachTheApplication) {
  SourceFolder::Options options;
  // Two sources are present so that opening by name has to pick the right one. The trace counts
  // below would show it if the other device had been loaded.
  options.stubs = {"dsbanu", "dsorla"};
  options.fakeDsm = false;
  options.testDevice = true;
  SourceFolder folder(options);
  folder.ScriptSmallFlatbed("dsorla");
  OpenManager(folder);
  TW_IDENTITY source = {};
  // The name is all that is filled in, so the manager must find the source by it. The 26
  // characters and the terminator fit the field of 34.
  std::strcpy(source.ProductName, "Zembra Nikon CoolScan (16)");
  ASSERT_EQ(TWRC_SUCCESS, entry_(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
  // The open source bound its own device module.
  EXPECT_STREQ("Zembra Nikon CoolScan (16)", source.ProductName);
  // The manager fills in the Id on opening, and the later calls hand this same identity back as
  // their destination.
  EXPECT_NE(0u, source.Id);
  EXPECT_EQ(1, folder.TraceCount("load", "dsorla"));
  EXPECT_EQ(0, folder.TraceCount("load", "dsbanu"));

  // ShowUI is 0, so no dialog waits for the user and the scan has started by the time ENABLEDS
  // returns.
  TW_USERINTERFACE ui = {0, 0, window_};
  ASSERT_EQ(TWRC_SUCCESS, ToSource(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
  EXPECT_EQ(1, folder.TraceCount("StartScan", "dsorla"));
  // The source said it is ready; the application hears of it at its next event.
  MSG message = {};
  TW_EVENT event = {&message, MSG_NULL};
  // The window message is blank, so the answer comes from the pending notification and not from
  // anything in the message.
  ASSERT_EQ(TWRC_DSEVENT, ToSource(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event));
  EXPECT_EQ(MSG_XFERREADY, event.TWMessage);
  TW_UINT32 handle = 0;
  ASSERT_EQ(TWRC_XFERDONE, ToSource(&source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle));
  TW_PENDINGXFERS pending = {};
  // A transfer must be ended before the source can be disabled. The count of 0 says that no page
  // is left, which takes the source back to state 5, where DISABLEDS is allowed.
  ASSERT_EQ(TWRC_SUCCESS, ToSource(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending));
  EXPECT_EQ(0, pending.Count);
  ASSERT_EQ(TWRC_SUCCESS, ToSource(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
  // The second round uses the same open source, this time with its dialog, which exists only after
  // ENABLEDS.
  ui.ShowUI = 1;
  ASSERT_EQ(TWRC_SUCCESS, ToSource(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
  // The user cancels the dialog: the application is asked to close.
  HWND dialog = MainDialog(folder.EngineModule());
  ASSERT_NE(nullptr, dialog);
  PressButton(dialog, IDCANCEL);
  // The structure still holds MSG_XFERREADY from the first round. Resetting it shows that the
  // close request comes from this call.
  event.TWMessage = MSG_NULL;
  ASSERT_EQ(TWRC_DSEVENT, ToSource(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event));
  EXPECT_EQ(MSG_CLOSEDSREQ, event.TWMessage);
  ASSERT_EQ(TWRC_SUCCESS, ToSource(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
  ASSERT_EQ(TWRC_SUCCESS, entry_(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source));
  // Together with the single load counted above, this shows that closing the source released its
  // device exactly once.
  EXPECT_EQ(1, folder.TraceCount("destroy", "dsorla"));
  EXPECT_EQ(1, folder.TraceCount("unload", "dsorla"));
}

}  // namespace
