// What the dialog tests share: finding the main dialog among the windows of
// this thread, pumping the queue, pressing a button; and, for the tests
// through our Source Manager, enabling with the dialog and waiting for the
// source's MSG_XFERREADY as an application's event loop does.
#pragma once

#include <windows.h>

#include <string>

#include "twain.h"

namespace mainuitest {

constexpr const char* kCaption = "Zembra TWAIN Version 2.5";

inline BOOL CALLBACK CollectMainDialog(HWND hwnd, LPARAM param) {
  char text[64] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  if (std::string(text) == kCaption) {
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The main dialog of this thread, or null.
inline HWND FindMainDialog() {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), CollectMainDialog, reinterpret_cast<LPARAM>(&dialog));
  return dialog;
}

inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The focus on a control for the moment a test needs it. Other test
// programs share the display and may take the activation away at any time;
// true when the focus is there.
inline bool FocusOn(HWND control) {
  for (int i = 0; i < 5; ++i) {
    SetFocus(control);
    Pump();
    if (GetFocus() == control) return true;
    Sleep(20);
  }
  return false;
}

// A step that needs the focus (it sets it and answers whether its effect
// was seen), tried up to three times.
template <class Step>
bool WithFocus(Step step) {
  for (int i = 0; i < 3; ++i)
    if (step()) return true;
  return false;
}

// A click on the dialog's button, then whatever it queued.
inline void Click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  Pump();
}

// A text typed into the dialog's edit, then the edit told it lost the
// focus, as when the user moves on.
inline void TypeInto(HWND dialog, int id, const char* text) {
  HWND edit = GetDlgItem(dialog, id);
  SetWindowTextA(edit, text);
  SendMessageA(edit, WM_KILLFOCUS, 0, 0);
  Pump();
}

// The row of the dialog's combo box with that text chosen, as the user
// chooses it; false when there is no such row.
inline bool Choose(HWND dialog, int id, const char* row) {
  HWND combo = GetDlgItem(dialog, id);
  const LRESULT i = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row));
  if (i == CB_ERR) return false;
  SendMessageA(combo, CB_SETCURSEL, i, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  Pump();
  return true;
}

// MSG_ENABLEDS with the source's dialog through `source` (anything with
// Call(dg, dat, msg, data)): the dialog's window, or null.
template <class Source>
HWND EnableWithDialog(Source& source) {
  TW_USERINTERFACE ui = {};
  ui.ShowUI = 1;
  if (source.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return nullptr;
  Pump();
  return FindMainDialog();
}

// The application's event loop until the source says an image is ready.
template <class Source>
bool WaitXferReady(Source& source) {
  for (int i = 0; i < 20; ++i) {
    MSG msg = {};
    TW_EVENT event = {&msg, MSG_NULL};
    if (source.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT &&
        event.TWMessage == MSG_XFERREADY)
      return true;
    Pump();
  }
  return false;
}

}  // namespace mainuitest
