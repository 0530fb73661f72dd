// The small arrow buttons beside the Layout page's number edits (window
// class "QZ2Spin"). A spin control holds a range and a position in its
// window words; while an arrow is held it steps the position every 50
// milliseconds and tells its parent each step with WM_COMMAND (the control's
// id, its window, notification code 1).
#pragma once

#include <windows.h>

#include "afx/wnd.h"

#define SPIN_CLASS_NAME "QZ2Spin"

// Style bits of the control.
enum : DWORD {
  SPS_VERTICAL = 0x0001,  // increment arrow above, decrement below
  SPS_WRAP = 0x0002,      // stepping past an end continues at the other
};

enum SpinMessage : UINT {
  SPM_GETRANGE = WM_USER + 1,  // answers min (low word), max (high word)
  SPM_SETRANGE = WM_USER + 2,  // lParam = range; answers the previous one
  SPM_GETPOS = WM_USER + 3,
  SPM_SETPOS = WM_USER + 4,    // wParam = position, clamped; answers the previous one
};

// The notification code of a step.
#define SPN_STEP 1

// Which arrow: 0 none, 1 increment, 2 decrement.
enum SpinArrow : WORD { kSpinNone = 0, kSpinIncrement = 1, kSpinDecrement = 2 };

// The arrow under a client point of a control of that size and style.
WORD SpinArrowAt(DWORD style, int width, int height, int x, int y);
// The position after one step of `arrow` on the range; `position` itself
// when it cannot step.
short SpinStep(short position, short minimum, short maximum, WORD arrow, bool wrap);

BOOL RegisterSpinClass();
// Registers the class once per loaded library.
void EnsureSpinClass();

class CSpinWnd : public CWnd {
 public:
  void SetRange(short minimum, short maximum);
  short GetPos() const;
  void SetPos(short position);
};
