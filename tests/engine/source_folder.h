// Scratch source folders for the engine tests: copies of stubs, the engine
// (dscore.dll) and the stubs' device modules (empty files, or the tests' own
// module devtest.dll, scripted through its profile and traced to a file
// beside it), with the engine's profile set to log into the folder.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "fake_dsm.h"
#include "twain.h"

namespace enginetest {

std::string BinDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

enum class EngineKind { None, Real };

class SourceFolder {
 public:
  struct Options {
    EngineKind engine = EngineKind::Real;
    std::vector<std::string> stubs = {"dsbanu"};
    bool deviceFiles = true;    // empty files named like the stubs' device modules
    bool testDevice = false;    // devtest.dll instead, as every stub's device module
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
  // A copy of devtest.dll as the stub's device module (where there was none
  // or an empty file), and its script and trace.
  bool PutTestDevice(const std::string& stub = "dsbanu");
  void Script(const char* key, const std::string& value, const std::string& stub = "dsbanu");
  std::vector<std::string> Trace(const std::string& stub = "dsbanu") const;
  int TraceCount(const std::string& line, const std::string& stub = "dsbanu") const;
  // Where `line` is first in the trace at or after `from` (-1: nowhere).
  int TraceIndex(const std::string& line, int from = 0, const std::string& stub = "dsbanu") const;
  // The test device as a flatbed at 100 dpi whose scan is a 16 x 16 pixel
  // grey square (enough to bring a source to states 6 and 7), with the
  // engine's temporary files in the folder.
  void ScriptSmallFlatbed(const std::string& stub = "dsbanu");
  // A key of the device's section of the engine's profile.
  void SetEngineKey(const char* key, const std::string& value, const std::string& stub = "dsbanu");
  std::string EngineKey(const char* key, const std::string& stub = "dsbanu") const;
  // The TWAIN state of the application's instance as the engine's log tells
  // it (its dumps name the calling application); -1 before the log has any.
  int LoggedState(DWORD appId) const;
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

// The engine's dialogs, known by a control of theirs: the main dialog's Scan
// button and the progress dialog's bar.
const int kScanButton = 4416;
const int kProgressBar = 4221;
// The top-level windows of `engine` on this thread that hold the control
// `childId`.
std::vector<HWND> EngineWindows(HMODULE engine, int childId);
// The engine's main dialog on this thread: the one window with the Scan
// button (null when there is none, or more than one).
HWND MainDialog(HMODULE engine);
// The user clicks `button` of `dialog`.
void PressButton(HWND dialog, int button);
// The percentage the bar of the progress dialog `dialog` shows, as the
// user sees it: the share of its width drawn filled (in the window-text
// colour), read from its top row of pixels, above the figure. -1 without a
// bar.
int ProgressBarPercent(HWND dialog);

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
