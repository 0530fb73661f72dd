// What the control tests share: the classes of this program registered
// once, and a visible parent that records what its children report.
#pragma once

#include <windows.h>

#include "afx/wnd.h"
#include "engine/rulers.h"
#include "engine/spin.h"
#include "screenshot.h"
#include "test_windows.h"

namespace uitest {

inline bool ClassExists(const char* name) {
  WNDCLASSA cls;
  return GetClassInfoA(GetModuleHandleA(nullptr), name, &cls) != 0;
}

// This program's own registrations (the reload test removes them; every
// other test puts them back before it starts).
inline void RegisterOwnClasses() {
  if (!ClassExists(HRULER_CLASS_NAME)) RegisterHRulerClass();
  if (!ClassExists(VRULER_CLASS_NAME)) RegisterVRulerClass();
  if (!ClassExists(MRULER_CLASS_NAME)) RegisterMRulerClass();
  if (!ClassExists(SPIN_CLASS_NAME)) RegisterSpinClass();
}

inline bool IsFace(COLORREF c) {
  return c == GetSysColor(COLOR_BTNFACE) || c == GetSysColor(COLOR_BTNHIGHLIGHT) || c == GetSysColor(COLOR_BTNSHADOW);
}

// A picture of the window for a person to look at, once what is pending
// has been painted and reached the screen.
inline bool Shot(HWND window, const char* name) {
  DispatchPending();
  return mainuitest::Screenshot(window, name);
}

}  // namespace uitest
