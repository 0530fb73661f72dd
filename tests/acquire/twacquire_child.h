// twacquire.exe as a child process, as the end-to-end tests of the device
// families run it from a scratch source folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace acqtest {

struct ChildRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out;  // stdout and stderr, one "\n" a line
};

// Runs `folder`twacquire.exe --source "product" --out "out" args in that
// folder, with the folder as the TWAIN directory, every message box logged to
// `boxes` (deleted first) and answered with `boxAnswer` (0: each box's
// default button) and, with virtualClock, the busy waits on virtual time.
// `whileRunning` is called every 20 ms with the child's process id; a child
// still running after two minutes is ended (exit code 99).
ChildRun RunTwacquire(const std::string& folder, const std::string& product, const std::string& out,
                      const std::string& boxes, const std::string& args,
                      const std::function<void(DWORD)>& whileRunning = nullptr, bool virtualClock = true,
                      int boxAnswer = 0);

// A run the user cancelled at the source's progress dialog: twacquire ended
// with 1 and its line for the cancelled image, and wrote no image to `out`.
// `context` goes with a failure.
void ExpectCancelledAtTheSource(const ChildRun& child, const std::string& out, const std::string& context = "");

}  // namespace acqtest
