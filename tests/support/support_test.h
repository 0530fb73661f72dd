// Shared helpers of the support tests: a scratch directory per test, whole
// files as bytes, and a capture of the debugger output.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "except/log_sink.h"
#include "support/error_log.h"

namespace supporttest {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away. Path() ends with a backslash.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + name; }

 private:
  std::string m_path;
};

// The whole file, byte for byte; `missing` when it does not exist.
std::string ReadBytes(const std::string& path, const std::string& missing = "<missing>");
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> ListDir(const std::string& dir);

// Collects every text passed to OutputDebugString while it lives.
class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  const std::vector<std::string>& Texts() const;
  void Clear();

 private:
  void* m_handler;
};

// Names no profile file, before the log below reads its settings.
struct NoProfile {
  NoProfile();
};

// An enabled error log appending to the file; it reads and saves no profile.
class FileLog : private NoProfile, public CErrorLog {
 public:
  explicit FileLog(const std::string& path);
};

// A sink that keeps every line; optionally throws std::bad_alloc once, at
// the line with index `failAt`.
class LineSink : public ILogSink {
 public:
  int WriteLine(const char* text) override;
  std::vector<std::string> lines;
  int failAt = -1;
};

}  // namespace supporttest
