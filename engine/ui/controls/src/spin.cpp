#include "engine/spin.h"

#include "afx/catchall.h"
#include "afx/module.h"

namespace {

const int kRangeWord = 0;    // 32-bit: min low, max high
const int kPosWord = 4;      // 16-bit signed
const int kPressedWord = 6;  // 16-bit: the pressed arrow
const UINT_PTR kTimer = 1;
const UINT kStepMs = 50;

short RangeMin(DWORD range) { return static_cast<short>(LOWORD(range)); }
short RangeMax(DWORD range) { return static_cast<short>(HIWORD(range)); }

DWORD Range(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, kRangeWord)); }
short Pos(HWND h) { return static_cast<short>(GetWindowWord(h, kPosWord)); }
WORD Pressed(HWND h) { return static_cast<WORD>(GetWindowWord(h, kPressedWord)); }

void RepaintNow(HWND h) {
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

WORD ArrowAt(HWND h, LPARAM lp) {
  RECT rc;
  GetClientRect(h, &rc);
  return SpinArrowAt(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), rc.right, rc.bottom,
                     static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
}

void EndPress(HWND h) {
  ReleaseCapture();
  KillTimer(h, kTimer);
  SetWindowWord(h, kPressedWord, kSpinNone);
}

void OnButtonDown(HWND h, LPARAM lp) {
  SetWindowWord(h, kPressedWord, ArrowAt(h, lp));
  RepaintNow(h);
  SetCapture(h);
  SetTimer(h, kTimer, kStepMs, nullptr);
}

void OnButtonUp(HWND h) {
  if (Pressed(h) == kSpinNone) return;
  EndPress(h);
  RepaintNow(h);
}

void OnMouseMove(HWND h, LPARAM lp) {
  const WORD before = Pressed(h);
  if (before == kSpinNone) return;
  RECT rc;
  GetClientRect(h, &rc);
  const POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  if (PtInRect(&rc, p))
    SetWindowWord(h, kPressedWord, ArrowAt(h, lp));
  else
    EndPress(h);  // leaving ends the press: coming back does not resume it
  if (Pressed(h) != before) RepaintNow(h);
}

void OnTimer(HWND h) {
  const WORD arrow = Pressed(h);
  if (arrow == kSpinNone) return;
  const DWORD range = Range(h);
  const short p = Pos(h);
  const bool wrap = (GetWindowLongA(h, GWL_STYLE) & SPS_WRAP) != 0;
  const short next = SpinStep(p, RangeMin(range), RangeMax(range), arrow, wrap);
  if (next == p) return;
  SetWindowWord(h, kPosWord, static_cast<WORD>(next));
  const HWND parent = GetParent(h);
  if (parent)
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), SPN_STEP), reinterpret_cast<LPARAM>(h));
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void DrawSpinButton(HDC dc, HPEN light, HPEN dark, int x, int y, int r, int b, bool pressed) {
  SelectObject(dc, dark);
  if (pressed) {
    MoveToEx(dc, x, b, nullptr);
    LineTo(dc, x, y);
    LineTo(dc, r, y);
    return;
  }
  MoveToEx(dc, x, b, nullptr);
  LineTo(dc, r, b);
  LineTo(dc, r, y);
  MoveToEx(dc, x + 1, b - 1, nullptr);
  LineTo(dc, r - 1, b - 1);
  LineTo(dc, r - 1, y - 1);
  SelectObject(dc, light);
  MoveToEx(dc, x, b - 1, nullptr);
  LineTo(dc, x, y);
  LineTo(dc, r, y);
}

void Triangle(HDC dc, int x0, int y0, int x1, int y1, int x2, int y2) {
  const POINT p[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
  Polygon(dc, p, 3);
}

void PaintSpin(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(h, &rc);
  const unsigned w = static_cast<unsigned>(rc.right), hh = static_cast<unsigned>(rc.bottom);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldBrush = SelectObject(dc, face);
  PatBlt(dc, 0, 0, w + 1, hh + 1, PATCOPY);
  HPEN light = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  const WORD pressed = Pressed(h);
  const int d1 = pressed == kSpinIncrement ? 1 : 0, d2 = pressed == kSpinDecrement ? 1 : 0;
  const int w2 = w >> 1, w4 = w >> 2, h2 = hh >> 1, h4 = hh >> 2;
  if (GetWindowLongA(h, GWL_STYLE) & SPS_VERTICAL) {
    Line(dc, 0, h2, w, h2);
    DrawSpinButton(dc, light, dark, 0, 0, w, h2 - 1, d1 != 0);
    DrawSpinButton(dc, light, dark, 0, h2 + 1, w, hh, d2 != 0);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Triangle(dc, w2 + d1, h4 - 2 + d1, w2 - 3 + d1, h4 + 1 + d1, w2 + 3 + d1, h4 + 1 + d1);
    Triangle(dc, w2 + d2, h2 + h4 + 1 + d2, w2 - 3 + d2, h2 + h4 - 2 + d2, w2 + 3 + d2, h2 + h4 - 2 + d2);
  } else {
    Line(dc, w2, 0, w2, hh);
    DrawSpinButton(dc, light, dark, 0, 0, w2 - 1, hh, d2 != 0);
    DrawSpinButton(dc, light, dark, w2 + 1, 0, w, hh, d1 != 0);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Triangle(dc, w4 - 2 + d2, h2 + d2, w4 + 1 + d2, h2 + 3 + d2, w4 + 1 + d2, h2 - 3 + d2);
    Triangle(dc, w2 + w4 + 1 + d1, h2 + d1, w2 + w4 - 2 + d1, h2 + 3 + d1, w2 + w4 - 2 + d1, h2 - 3 + d1);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(light);
  DeleteObject(dark);
  DeleteObject(face);
  EndPaint(h, &ps);
}

LRESULT SpinMessage(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_CREATE:
      SetWindowLongA(h, kRangeWord, MAKELONG(0, 100));
      SetWindowWord(h, kPosWord, 50);
      SetWindowWord(h, kPressedWord, kSpinNone);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 0;  // the paint covers the client area
    case WM_PAINT:
      PaintSpin(h);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(h, lp);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(h);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(h, lp);
      return 0;
    case WM_TIMER:
      OnTimer(h);
      return 0;
    case SPM_GETRANGE:
      return static_cast<LRESULT>(Range(h));
    case SPM_SETRANGE: {
      const DWORD previous = Range(h);
      SetWindowLongA(h, kRangeWord, static_cast<LONG>(lp));
      return static_cast<LRESULT>(previous);
    }
    case SPM_GETPOS:
      return Pos(h);
    case SPM_SETPOS: {
      const short previous = Pos(h);
      const DWORD range = Range(h);
      int p = static_cast<short>(LOWORD(wp));
      if (p > RangeMax(range)) p = RangeMax(range);
      if (p < RangeMin(range)) p = RangeMin(range);
      SetWindowWord(h, kPosWord, static_cast<WORD>(p));
      return previous;
    }
    default:
      return DefWindowProcA(h, m, wp, lp);
  }
}

LRESULT CALLBACK SpinWndProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return afx::CatchAll<LRESULT>(0, [&] { return SpinMessage(h, m, wp, lp); });
}

}  // namespace

WORD SpinArrowAt(DWORD style, int width, int height, int x, int y) {
  if (style & SPS_VERTICAL) return y < (static_cast<unsigned>(height) >> 1) ? kSpinIncrement : kSpinDecrement;
  return x < static_cast<int>(static_cast<unsigned>(width) >> 1) ? kSpinDecrement : kSpinIncrement;
}

short SpinStep(short position, short minimum, short maximum, WORD arrow, bool wrap) {
  if (arrow == kSpinIncrement) {
    if (position < maximum) return static_cast<short>(position + 1);
    return wrap ? minimum : position;
  }
  if (arrow == kSpinDecrement) {
    if (position > minimum) return static_cast<short>(position - 1);
    return wrap ? maximum : position;
  }
  return position;
}

BOOL RegisterSpinClass() {
  WNDCLASSA cls = {};
  cls.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  cls.lpfnWndProc = SpinWndProc;
  cls.cbWndExtra = 8;
  cls.hInstance = afx::ThisModule();
  cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = SPIN_CLASS_NAME;
  return afx::RegisterWindowClass(cls) ? TRUE : FALSE;
}

void EnsureSpinClass() {
  static bool s_registered = false;
  if (!s_registered) s_registered = RegisterSpinClass() != FALSE;
}

void CSpinWnd::SetRange(short minimum, short maximum) {
  SendMessage(SPM_SETRANGE, 0, MAKELONG(minimum, maximum));
}

short CSpinWnd::GetPos() const { return static_cast<short>(SendMessage(SPM_GETPOS)); }

void CSpinWnd::SetPos(short position) { SendMessage(SPM_SETPOS, static_cast<WORD>(position), 0); }
