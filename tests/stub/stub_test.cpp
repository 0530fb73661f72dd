// The stub on its own: engine missing, engine without "Register", Register
// refusing, and the unchanged forwarding of every argument.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fake_engine.h"
#include "twain.h"
#include "zbtest/bin_dir.h"

namespace {

using zbtest::BinDir;

// A scratch folder holding a copy of one stub and, optionally, an engine.
class StubFolder {
 public:
  explicit StubFolder(const char* engine) {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    dir_ = std::string(tmp) + "zb_stub_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(++counter_) + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
    CopyFileA((BinDir() + "dsbanu.ds").c_str(), (dir_ + "dsbanu.ds").c_str(), FALSE);
    if (engine) AddEngine(engine);
  }
  ~StubFolder() {
    if (stub_) FreeLibrary(stub_);
    DeleteFileA((dir_ + "dsbanu.ds").c_str());
    DeleteFileA((dir_ + "dscore.DLL").c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  void AddEngine(const char* engine) {
    CopyFileA((BinDir() + "stubtest\\" + engine).c_str(), (dir_ + "dscore.DLL").c_str(), FALSE);
  }
  DSENTRYPROC Load() {
    stub_ = LoadLibraryA((dir_ + "dsbanu.ds").c_str());
    return stub_ ? reinterpret_cast<DSENTRYPROC>(GetProcAddress(stub_, "DS_Entry")) : nullptr;
  }
  const std::string& dir() const { return dir_; }

 private:
  static int counter_;
  std::string dir_;
  HMODULE stub_ = nullptr;
};
int StubFolder::counter_ = 0;

FakeEngineLog* EngineLog() {
  HMODULE engine = GetModuleHandleA("dscore.DLL");
  if (!engine) return nullptr;
  typedef FakeEngineLog* (*LogFn)();
  auto fn = reinterpret_cast<LogFn>(GetProcAddress(engine, "FakeLog"));
  return fn ? fn() : nullptr;
}

TEST(Stub, EngineMissingFailsEveryCallAndHoldsNothing) {
  StubFolder folder(nullptr);
  DSENTRYPROC entry = folder.Load();
  ASSERT_NE(nullptr, entry);
  TW_IDENTITY app = {};
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(TWRC_FAILURE, entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr));
  EXPECT_EQ(nullptr, GetModuleHandleA("dscore.DLL"));

  // An engine that appears later is found by the next call.
  folder.AddEngine("fake_engine.dll");
  TW_IDENTITY ds = {};
  EXPECT_EQ(TWRC_SUCCESS, entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &ds));
  ASSERT_NE(nullptr, EngineLog());
  EXPECT_EQ(1, EngineLog()->entries);
}

TEST(Stub, EngineWithoutRegisterIsReleasedAgain) {
  StubFolder folder("fake_engine_noregister.dll");
  DSENTRYPROC entry = folder.Load();
  ASSERT_NE(nullptr, entry);
  TW_IDENTITY app = {};
  EXPECT_EQ(TWRC_FAILURE, entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr));
  EXPECT_EQ(nullptr, GetModuleHandleA("dscore.DLL"));
}

TEST(Stub, RegistersBeforeEveryCallAndForwardsUnchanged) {
  StubFolder folder("fake_engine.dll");
  DSENTRYPROC entry = folder.Load();
  ASSERT_NE(nullptr, entry);
  TW_IDENTITY app = {};
  TW_PENDINGXFERS data = {};
  EXPECT_EQ(TWRC_SUCCESS, entry(&app, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &data));
  FakeEngineLog* log = EngineLog();
  ASSERT_NE(nullptr, log);
  EXPECT_EQ(1, log->registers);
  EXPECT_EQ(folder.dir() + "devbanu.DLL", log->devicePath);
  EXPECT_STREQ("Zembra Microtek SM II/III (16)", log->productName);
  EXPECT_EQ(&app, log->origin);
  EXPECT_EQ((TW_UINT32)DG_IMAGE, log->dg);
  EXPECT_EQ(DAT_IMAGEINFO, log->dat);
  EXPECT_EQ(MSG_GET, log->msg);
  EXPECT_EQ(&data, log->data);

  log->entryAnswer = TWRC_CANCEL;
  EXPECT_EQ(TWRC_CANCEL, entry(&app, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr));
  EXPECT_EQ(2, log->registers);

  // A refusing Register stops the call before the engine sees it.
  log->registerAnswer = 0;
  EXPECT_EQ(TWRC_FAILURE, entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr));
  EXPECT_EQ(3, log->registers);
  EXPECT_EQ(2, log->entries);
}

}  // namespace
