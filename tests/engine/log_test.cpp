// The engine's log lines, byte for byte: log mode 1 into a file of the
// source folder, compared whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "source_folder.h"
#include "twain.h"

using namespace enginetest;

namespace {

SourceFolder::Options WithDevice() {
  SourceFolder::Options options;
  options.testDevice = true;
  return options;
}

TEST(Log, OneSessionFromLoadToUnload) {
  SourceFolder folder(WithDevice());
  // Loaded, not yet called: the application object has not started.
  EXPECT_EQ("", folder.Log());
  DSENTRYPROC ds = folder.Entry();
  ASSERT_NE(nullptr, ds);
  TW_IDENTITY app = AppIdentity(5);

  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  TW_IDENTITY opened = source;
  opened.Id = 77;
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &opened));
  TW_STATUS status = {};
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status));
  TW_USERINTERFACE ui = {1, 0, nullptr};
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
  // Events are never dumped, whatever they answer.
  MSG message = {};
  TW_EVENT event = {&message, 0};
  ASSERT_EQ(TWRC_NOTDSEVENT, ds(&app, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event));
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr));
  ASSERT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr));
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status));
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
  folder.Unload();

  std::string expected = "Initialized.";
  expected += "ScannerLibrary Name is " + folder.DevicePath("dsbanu");
  expected += "ScannerProduct Name is Zembra Microtek SM II/III (16)";
  // IDENTITY GET: the application's identity, then the source's (Id 0).
  expected += TripletDump(DG_CONTROL, DAT_IDENTITY, MSG_GET) + IdentityDump(app) + IdentityDump(source) +
              ReturnCodeDump(TWRC_SUCCESS);
  // OPENDS: the application's identity again, as another one was dumped last.
  // OPENDS binds the device module; the acquisition job takes its buffer.
  expected += TripletDump(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS) + IdentityDump(app) + "Driver loaded." +
              "--IMGMSG: Allocated 131072" + StateChange(3, 4) + ReturnCodeDump(TWRC_SUCCESS);
  expected += TripletDump(DG_CONTROL, DAT_STATUS, MSG_GET) + "Unknown TWAIN Condition Code 0" +
              ReturnCodeDump(TWRC_SUCCESS);
  expected += TripletDump(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS) + StateChange(4, 5) +
              ReturnCodeDump(TWRC_SUCCESS);
  expected += TripletDump(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS) + StateChange(5, 4) +
              ReturnCodeDump(TWRC_SUCCESS);
  expected += TripletDump(DG_CONTROL, DAT_PARENT, MSG_OPENDSM) + ReturnCodeDump(TWRC_FAILURE);
  expected += TripletDump(DG_CONTROL, DAT_STATUS, MSG_GET) + "Unknown TWAIN Condition Code 5" +
              ReturnCodeDump(TWRC_SUCCESS);
  // The closed instance goes after the call: its job's image, then the
  // device module.
  expected += TripletDump(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS) + StateChange(4, 3) +
              ReturnCodeDump(TWRC_SUCCESS);
  expected += "--IMGMSG: Releasing image:Image Info:      width:0      length:0      bpp:1      interleave:1"
              "      transform:0";
  expected += "Driver unloaded.";
  expected += "Exiting Cleanly.";
  EXPECT_EQ(expected, folder.Log());
}

TEST(Log, FailedOpenAndStrayCalls) {
  // The device module is an empty file: no module.
  SourceFolder folder;
  DSENTRYPROC ds = folder.Entry();
  TW_IDENTITY app = AppIdentity(5);
  TW_IDENTITY opened = {};
  opened.Id = 77;
  ASSERT_EQ(TWRC_FAILURE, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &opened));
  // A call of a data group the source does not know: dumped, refused.
  ASSERT_EQ(TWRC_FAILURE, ds(&app, 4, DAT_NULL, MSG_GET, nullptr));
  // Memory strips are not dumped either.
  TW_IMAGEMEMXFER strip = {};
  ASSERT_EQ(TWRC_FAILURE, ds(&app, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip));
  folder.Unload();

  std::string expected = "Initialized.";
  expected += "ScannerLibrary Name is " + folder.DevicePath("dsbanu");
  expected += "ScannerProduct Name is Zembra Microtek SM II/III (16)";
  expected += TripletDump(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS) + IdentityDump(app);
  expected += "Failed LoadLibrary of:" + folder.DevicePath("dsbanu") +
              "** exception EX_FILE in ScannerDS::InitLibrary!** Culprit: ";
  expected += "Problems Loading or Initializing" + folder.DevicePath("dsbanu") + "Failed InitDriverObject.";
  expected += ReturnCodeDump(TWRC_FAILURE);
  expected += TripletDump(4, DAT_NULL, MSG_GET) + ReturnCodeDump(TWRC_FAILURE);
  expected += "Exiting Cleanly.";
  EXPECT_EQ(expected, folder.Log());
}

TEST(Log, DebugOffLogsNothing) {
  SourceFolder::Options options;
  options.log = false;
  SourceFolder folder(options);
  WriteFile(folder.Path("dscore.INI"), "[Error Logging]\r\nLogFileName=" + folder.Path("zembrads.log") +
                                           "\r\nLOGMODE=1\r\nDebug=on\r\n");
  DSENTRYPROC ds = folder.Entry();
  TW_IDENTITY app = AppIdentity(5);
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source));
  folder.Unload();
  EXPECT_FALSE(FileExists(folder.Path("zembrads.log")));
}

}  // namespace
