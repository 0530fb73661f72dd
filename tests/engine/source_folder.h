// Scratch source folders for the engine tests: copies of stubs, an engine
// (the real dscore.dll or the tests' build of it) and empty device-module
// files, with the engine's profile set to log into the folder.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "fake_state.h"
#include "twain.h"

namespace enginetest {

std::string BinDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

enum class EngineKind { None, Real, Test };

class SourceFolder {
 public:
  struct Options {
    EngineKind engine = EngineKind::Test;
    std::vector<std::string> stubs = {"dsbanu"};
    bool deviceFiles = true;    // empty files named like the stubs' device modules
    bool log = true;            // log mode 1 into the folder's zembrads.log
    bool fakeDsm = true;        // a Source Manager of the tests' own, loaded first
    std::string extraProfile;   // more profile text (sections and keys)
  };
  explicit SourceFolder(const Options& options);
  SourceFolder() : SourceFolder(Options()) {}
  ~SourceFolder();
  SourceFolder(const SourceFolder&) = delete;
  SourceFolder& operator=(const SourceFolder&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + name; }
  // The device-module path a stub registers.
  std::string DevicePath(const std::string& stub) const;
  // The stub's DS_Entry (the stub is loaded on first use).
  DSENTRYPROC Entry(const std::string& stub = "dsbanu");
  // Frees one stub again (its engine reference goes with it).
  void FreeStub(const std::string& stub);
  // The engine's own exports, loading the folder's engine when needed.
  FARPROC EngineProc(const char* name);
  // The folder's engine, loaded by the test when needed.
  HMODULE EngineModule() {
    EngineProc("DS_Entry");
    return engine_;
  }
  // The test engine's fakes; null for the real engine.
  FakeEngineState* Fake();
  FakeDsmState* Dsm() const { return dsmState_; }
  // Lets go of the fake Source Manager.
  void ReleaseDsm();
  // Frees the stubs and the engine: the engine unloads and shuts down.
  void Unload();
  // The log file's bytes (empty when there is none).
  std::string Log() const { return ReadFile(Path("zembrads.log")); }
  void ClearLog() { DeleteFileA(Path("zembrads.log").c_str()); }

 private:
  static int counter_;
  Options options_;
  std::string dir_;
  std::map<std::string, HMODULE> stubs_;
  HMODULE engine_ = nullptr;
  HMODULE dsm_ = nullptr;
  FakeDsmState* dsmState_ = nullptr;
};

// An application identity for a test application.
TW_IDENTITY AppIdentity(DWORD id, const char* product = "Test Application",
                        const char* maker = "Zembra Tests");

// The texts the engine's TWAIN dumps write, with "\n" as the log file has
// it ("\r\n").
std::string TripletDump(DWORD dg, WORD dat, WORD msg);
std::string IdentityDump(const TW_IDENTITY& id);
std::string ReturnCodeDump(WORD rc);
std::string StateChange(int from, int to);
std::string CrLf(const std::string& text);

}  // namespace enginetest
