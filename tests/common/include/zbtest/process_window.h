// A top-level window of another process (a child the test started) by its
// caption: the dialogs and progress windows a test presses buttons in.
#pragma once

#include <windows.h>

#include <cstring>
#include <functional>

namespace zbtest {

namespace detail {

struct ProcessWindowSearch {
  DWORD processId;
  const char* caption;
  bool visibleOnly;
  const std::function<bool(HWND)>* accept;
  HWND found;
};

inline BOOL CALLBACK MatchProcessWindow(HWND hwnd, LPARAM param) {
  auto* f = reinterpret_cast<ProcessWindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != f->processId) return TRUE;
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  if (std::strcmp(text, f->caption) != 0) return TRUE;
  if (f->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
  if (*f->accept && !(*f->accept)(hwnd)) return TRUE;
  f->found = hwnd;
  return FALSE;
}

}  // namespace detail

// The first top-level window of the process with this caption (only a
// visible one with visibleOnly) that `accept` takes; null when there is none.
inline HWND FindProcessWindow(DWORD processId, const char* caption, bool visibleOnly = false,
                              const std::function<bool(HWND)>& accept = nullptr) {
  detail::ProcessWindowSearch search = {processId, caption, visibleOnly, &accept, nullptr};
  EnumWindows(detail::MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace zbtest
