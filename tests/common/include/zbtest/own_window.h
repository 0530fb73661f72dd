// A top-level window of this test program by its class and caption. Test
// programs run side by side on one display, so FindWindow could answer
// another program's window of the same name.
#pragma once

#include <windows.h>

#include <cstring>

namespace zbtest {

namespace detail {

struct OwnWindowSearch {
  const char* className;  // null: any class
  const char* caption;
  HWND found;
};

inline BOOL CALLBACK MatchOwnWindow(HWND hwnd, LPARAM param) {
  auto* f = reinterpret_cast<OwnWindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  char text[256] = {}, cls[64] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  GetClassNameA(hwnd, cls, sizeof cls);
  if (std::strcmp(text, f->caption) != 0 || (f->className && std::strcmp(cls, f->className) != 0)) return TRUE;
  f->found = hwnd;
  return FALSE;
}

}  // namespace detail

inline HWND FindOwnWindow(const char* className, const char* caption) {
  detail::OwnWindowSearch search = {className, caption, nullptr};
  EnumWindows(detail::MatchOwnWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace zbtest
