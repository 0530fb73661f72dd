// A program of ours run as a child process the way a user runs it, with its
// output captured. No child may wait for ever on a window nobody can see: a
// child that outlives its time is ended, and the windows it was showing
// (caption and every text inside) are named in the result so the failing test
// says what the child was waiting on.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zbtest {

struct ChildOptions {
  std::string commandLine;  // the whole command line, program first
  std::string directory;    // working folder; empty: the current one
  // Environment variables the child gets (an empty value removes one); the
  // parent's own values are restored when the child has started.
  std::vector<std::pair<std::string, std::string>> environment;
  DWORD timeoutMs = 120000;
  bool separateErrors = false;  // standard error apart from standard output
  // Called about every 20 ms while the child runs, with its process id.
  std::function<void(DWORD)> whileRunning;
};

struct ChildResult {
  bool started = false;
  bool timedOut = false;
  DWORD exitCode = 0xFFFFFFFF;
  std::string out;  // standard output (and errors unless separateErrors), "\r" dropped
  std::string err;  // standard error with separateErrors; and why the child failed to start or end
};

ChildResult RunChild(const ChildOptions& options);

// The visible top-level windows of a process, one line each:
// "window "CAPTION": text | text ...".
std::string DescribeWindowsOf(DWORD processId);

// The user's click on Cancel, from outside the application: a posted
// WM_COMMAND IDCANCEL to each "Progress" window of the process that has a
// Cancel button (a file transfer shows the store's beside the scan's; some
// are clicked before they are shown). Answers how many were clicked.
int ClickProgressCancel(DWORD processId);

// A whileRunning step that clicks Cancel as above, noting in `clicked` that
// it clicked one.
inline std::function<void(DWORD)> ClickingProgressCancel(bool& clicked) {
  return [&clicked](DWORD processId) {
    if (ClickProgressCancel(processId) > 0) clicked = true;
  };
}

}  // namespace zbtest
