// twacquire.exe as a child process, as the end-to-end tests of the device
// families run it from a scratch source folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace acqtest {

struct ChildRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out;  // stdout and stderr, one "\n" a line, then why the child failed to start or end
};

// Runs `folder`twacquire.exe --source "product" --out "out" args in that
// folder, with the folder as the TWAIN directory, every message box logged to
// `boxes` (deleted first, as `out` is) and answered with `answer` (0: each
// box's default), and with virtualClock the busy waits on virtual time.
// `whileRunning` is called every 20 ms with the child's process id; a child
// still running after two minutes is ended (exit code 99) and the windows it
// showed are named in `out`.
ChildRun RunTwacquire(const std::string& folder, const std::string& product, const std::string& out,
                      const std::string& boxes, const std::string& args,
                      const std::function<void(DWORD)>& whileRunning = nullptr, bool virtualClock = true,
                      int answer = 0);

}  // namespace acqtest
