// The folder of the running test program, with a trailing backslash: the
// build puts our libraries and programs beside it.
#pragma once

#include <windows.h>

#include <string>

namespace zbtest {

inline std::string BinDir() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string s(path, n);
  return s.substr(0, s.rfind('\\') + 1);
}

}  // namespace zbtest
