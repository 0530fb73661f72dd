// A scratch folder for tests that drive the tests' device module: copies of
// the module (and of stubs, the engine, stand-in hosts) under the names a
// test needs, the module's script, and its trace. The folder and every file
// in it go when the object goes.
#pragma once

#include <windows.h>

#include "twain.h"

#include <string>
#include <vector>

namespace devtest {

// The folder of the test program, where every built library lies, with a
// trailing backslash; the test module and its stand-in engines lie in its
// "devtest" subfolder.
std::string BinDir();
std::string ModuleDir();

// The file beside a copy of the module (its full path) with another
// extension: its profile ("INI") and its trace (DEVTEST_TRACE_EXTENSION).
std::string BesideModule(const std::string& modulePath, const char* extension);
// One key of the script of the module at `modulePath` (the section
// DEVTEST_SCRIPT_SECTION of its profile).
void WriteScript(const std::string& modulePath, const std::string& key, const std::string& value);
// The trace of the module at `modulePath`, one element per line.
std::vector<std::string> ReadTrace(const std::string& modulePath);

class ScratchFolder {
 public:
  explicit ScratchFolder(const char* tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& dir() const { return m_dir; }
  std::string Path(const std::string& file) const { return m_dir + file; }

  // Copies a file (a full path) into the folder as `name`; answers the
  // copy's full path, empty when the copy failed.
  std::string Copy(const std::string& from, const std::string& name);
  // The tests' device module, as `name`.
  std::string CopyModule(const std::string& name = "devtest.dll",
                         const std::string& variant = "devtest.dll");
  // Writes a text file.
  void WriteFile(const std::string& name, const std::string& text);
  std::string ReadFile(const std::string& name) const;

  // One key of the module's script (the section "Script" of the profile
  // beside the module `module`).
  void Script(const std::string& module, const std::string& key, const std::string& value);
  // A key of any section of the module's profile, and its value ("" when
  // missing).
  void WriteProfile(const std::string& module, const std::string& section, const std::string& key,
                    const std::string& value);
  std::string ReadProfile(const std::string& module, const std::string& section,
                          const std::string& key) const;
  // The module's trace, one element per line; and the lines cleared.
  std::vector<std::string> Trace(const std::string& module) const;
  void ClearTrace(const std::string& module);

 private:
  std::string m_dir;
};

// Lines a device object writes, in place of the engine's log: give the
// device m_pLog = &recorder and m_pfnLogString = RecordLogLine.
struct LogRecorder {
  std::vector<std::string> lines;
};
BOOL WINAPI RecordLogLine(void* recorder, LPCSTR text);

// How often a trace holds a line.
int Count(const std::vector<std::string>& lines, const std::string& line);

// An application that calls the Microtek stub of a scratch folder directly,
// without a Source Manager: its identity, and the stub loaded at the first
// call (freed with the object).
class StubCaller {
 public:
  StubCaller(const ScratchFolder& folder, TW_UINT32 appId, const char* productName);
  ~StubCaller();
  StubCaller(const StubCaller&) = delete;
  StubCaller& operator=(const StubCaller&) = delete;

  // A DG_CONTROL triplet; 0xFFFF when the stub cannot be loaded.
  WORD Control(WORD dat, WORD msg, void* data);
  // A DG_IMAGE triplet, the same way.
  WORD Image(WORD dat, WORD msg, void* data);
  // MSG_OPENDS with a source identity of that Id; MSG_CLOSEDS.
  WORD Open(TW_UINT32 sourceId);
  WORD Close() { return Control(DAT_IDENTITY, MSG_CLOSEDS, nullptr); }
  bool Loaded() const { return m_entry != nullptr; }

 private:
  WORD Call(TW_UINT32 dg, WORD dat, WORD msg, void* data);

  const ScratchFolder& m_folder;
  TW_IDENTITY m_app = {};
  HMODULE m_stub = nullptr;
  DSENTRYPROC m_entry = nullptr;
};

}  // namespace devtest
