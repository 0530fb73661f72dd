#include "engine/rulers.h"

#include <cstdio>
#include <cstdlib>

#include "afx/catchall.h"
#include "afx/module.h"
#include "engine/controls_res.h"

namespace {

// Byte offsets of the four settings in each class's window words.
struct RulerWords {
  int units, offset, resolution, extent;
};
const RulerWords kHWords = {0, 2, 4, 6};
const RulerWords kVWords = {2, 4, 6, 0};
// The corner box: units, then the horizontal and vertical resolution.
const int kMUnits = 0, kMResX = 2, kMResY = 4;

HINSTANCE s_unitTextModule = nullptr;

long Clamp(long long v) {
  if (v > 0x7FFFFFFFLL) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFFLL) return -0x7FFFFFFF;
  return static_cast<long>(v);
}

int Digits(long v) {
  char text[16];
  return std::snprintf(text, sizeof text, "%ld", v);
}

HFONT CreateLabelFont() {
  return CreateFontA(8, 6, 0, 0, 500, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STRING_PRECIS, CLIP_STROKE_PRECIS,
                     DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void DrawRulerBorder(HDC dc, const RECT& r) {
  HPEN light = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  Line(dc, r.left, r.top, r.right, r.top);
  Line(dc, r.left, r.top, r.left, r.bottom);
  SelectObject(dc, dark);
  Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
  Line(dc, r.right - 1, r.bottom - 1, r.right - 1, r.top);
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

// The ticks of one division of width d starting at pos.
void DivisionTicks(std::vector<RulerTick>& ticks, int pos, int d, int T, bool allTwentieths) {
  ticks.push_back({pos, T - (T >> 2)});
  ticks.push_back({pos + (d >> 1), T - (T >> 1)});
  for (int k = 1; k < 10; ++k)
    if (k != 5) ticks.push_back({pos + d * k / 10, T >> 2});
  if (allTwentieths || d > 50)
    for (int k = 1; k < 20; k += 2) ticks.push_back({pos + d * k / 20, T >> 3});
}

WORD Word(HWND h, int offset) { return static_cast<WORD>(GetWindowWord(h, offset)); }
void SetWord(HWND h, int offset, WORD v) { SetWindowWord(h, offset, v); }

void PaintRuler(HWND h, bool vertical) {
  const RulerWords& w = vertical ? kVWords : kHWords;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(h, &rc);
  const int saved = SaveDC(dc);
  HFONT font = saved ? CreateLabelFont() : nullptr;
  if (saved && font) {
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    if (vertical) {
      SetWindowExtEx(dc, rc.right - 1, rc.bottom, nullptr);
      SetViewportOrgEx(dc, rc.right - 1, rc.top, nullptr);
      SetViewportExtEx(dc, -rc.right, rc.bottom, nullptr);
      SetTextAlign(dc, TA_LEFT | TA_TOP);
    } else {
      SetWindowExtEx(dc, rc.right, rc.bottom - 1, nullptr);
      SetViewportOrgEx(dc, rc.left, rc.bottom - 1, nullptr);
      SetViewportExtEx(dc, rc.right, -rc.bottom, nullptr);
      SetTextAlign(dc, TA_BASELINE);
    }
    RulerGeometry g;
    g.vertical = vertical;
    g.length = vertical ? rc.bottom : rc.right;
    g.depth = vertical ? rc.right - rc.left : rc.bottom - rc.top - 1;
    g.units = Word(h, w.units);
    g.resolution = Word(h, w.resolution);
    g.offset = Word(h, w.offset);
    g.extent = Word(h, w.extent);
    const RulerScale scale = ComputeRulerScale(g);
    for (const RulerTick& t : scale.ticks) {
      if (vertical)
        Line(dc, 0, t.pos, t.length, t.pos);
      else
        Line(dc, t.pos, 0, t.pos, t.length);
    }
    for (const RulerLabel& l : scale.labels) {
      if (vertical) {
        // One digit under the other.
        for (size_t i = 0; i < l.text.size(); ++i)
          TextOutA(dc, rc.right - 4, l.pos + 8 * static_cast<int>(i), &l.text[i], 1);
      } else {
        TextOutA(dc, l.pos + 1, rc.bottom - 14, l.text.c_str(), static_cast<int>(l.text.size()));
      }
    }
    SelectObject(dc, oldFont);
  }
  if (saved) RestoreDC(dc, saved);
  DrawRulerBorder(dc, rc);
  EndPaint(h, &ps);
  if (font) DeleteObject(font);
}

LRESULT RulerMessage(HWND h, UINT m, WPARAM wp, LPARAM lp, bool vertical) {
  const RulerWords& w = vertical ? kVWords : kHWords;
  switch (m) {
    case WM_CREATE: {
      RECT rc;
      GetClientRect(h, &rc);
      SetWord(h, w.units, kRulerInches);
      SetWord(h, w.offset, 0);
      SetWord(h, w.resolution, 96);
      SetWord(h, w.extent, static_cast<WORD>(vertical ? rc.bottom : rc.right));
      return 0;
    }
    case WM_PAINT:
      PaintRuler(h, vertical);
      return 0;
    case RM_SETUNITS:
    case RM_SETOFFSET:
    case RM_SETRESOLUTION:
    case RM_SETEXTENT: {
      if (m == RM_SETRESOLUTION && static_cast<WORD>(wp) == 0) return -1;
      const int offsets[4] = {w.units, w.offset, w.resolution, w.extent};
      SetWord(h, offsets[m - RM_SETUNITS], static_cast<WORD>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case RM_GETUNITS:
      return Word(h, w.units);
    case RM_GETOFFSET:
      return Word(h, w.offset);
    case RM_GETRESOLUTION:
      return Word(h, w.resolution);
    case RM_GETEXTENT:
      return Word(h, w.extent);
    default:
      return DefWindowProcA(h, m, wp, lp);
  }
}

LRESULT CALLBACK HRulerWndProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return afx::CatchAll<LRESULT>(0, [&] { return RulerMessage(h, m, wp, lp, false); });
}

LRESULT CALLBACK VRulerWndProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return afx::CatchAll<LRESULT>(0, [&] { return RulerMessage(h, m, wp, lp, true); });
}

void PaintCornerBox(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  RECT rc;
  GetClientRect(h, &rc);
  const int saved = SaveDC(dc);
  HFONT font = CreateLabelFont();
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  DrawRulerBorder(dc, rc);
  SetTextAlign(dc, TA_BASELINE | TA_CENTER);
  const WORD units = Word(h, kMUnits);
  char text[11] = "";
  if (units >= kRulerPixels && units <= kRulerPicas)
    LoadStringA(s_unitTextModule, IDS_RULER_UNIT_PIXELS + (units - kRulerPixels), text, sizeof text);
  TextOutA(dc, rc.right / 2, rc.bottom / 4 * 3, text, lstrlenA(text));
  if (oldFont) SelectObject(dc, oldFont);
  if (saved) RestoreDC(dc, saved);
  EndPaint(h, &ps);
  if (font) DeleteObject(font);
}

LRESULT CornerBoxMessage(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_CREATE: {
      HDC screen = GetDC(nullptr);
      SetWord(h, kMUnits, kRulerInches);
      SetWord(h, kMResX, static_cast<WORD>(screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96));
      SetWord(h, kMResY, static_cast<WORD>(screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96));
      if (screen) ReleaseDC(nullptr, screen);
      return 0;
    }
    case WM_PAINT:
      PaintCornerBox(h);
      return 0;
    case RM_SETUNITS:
      SetWord(h, kMUnits, static_cast<WORD>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case RM_SETRESOLUTION:
      SetWord(h, kMResX, static_cast<WORD>(wp));
      SetWord(h, kMResY, static_cast<WORD>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case RM_GETUNITS:
      return Word(h, kMUnits);
    case RM_GETRESOLUTION:
      return MAKELONG(Word(h, kMResX), Word(h, kMResY));
    default:
      return DefWindowProcA(h, m, wp, lp);
  }
}

LRESULT CALLBACK MRulerWndProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return afx::CatchAll<LRESULT>(0, [&] { return CornerBoxMessage(h, m, wp, lp); });
}

// Registers one class unless it exists; `existed` tells which.
BOOL RegisterRulerClass(const char* name, WNDPROC proc, int extraBytes, bool* existed) {
  const HINSTANCE module = afx::ThisModule();
  WNDCLASSA found;
  *existed = GetClassInfoA(module, name, &found) != 0;
  if (*existed) return TRUE;
  WNDCLASSA cls = {};
  cls.style = CS_GLOBALCLASS | CS_DBLCLKS;
  cls.lpfnWndProc = proc;
  cls.cbWndExtra = extraBytes;
  cls.hInstance = module;
  cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = name;
  return afx::RegisterWindowClass(cls) ? TRUE : FALSE;
}

}  // namespace

long RulerUnitsToPixels(long value, WORD units, WORD resolution) {
  const long long v = value, r = resolution;
  switch (units) {
    case kRulerPixels: return value;
    case kRulerInches: return Clamp(v * r);
    case kRulerCentimetres: return Clamp(v * 100 * r / 254);
    case kRulerMillimetres: return Clamp(v * 10 * r / 254);
    case kRulerPoints: return Clamp(v * r / 72);
    case kRulerPicas: return Clamp(v * r / 6);
    default: return 0;
  }
}

long RulerPixelsToUnits(long pixels, WORD units, WORD resolution) {
  if (units == kRulerPixels) return pixels;
  if (resolution == 0) return 0;
  const long long n = pixels, r = resolution;
  switch (units) {
    case kRulerInches: return Clamp(n / r);
    case kRulerCentimetres: return Clamp(n * 254 / (r * 100));
    case kRulerMillimetres: return Clamp(n * 254 / (r * 10));
    case kRulerPoints: return MulDiv(pixels, 72, resolution);
    case kRulerPicas: return MulDiv(pixels, 6, resolution);
    default: return 0;
  }
}

RulerScale ComputeRulerScale(const RulerGeometry& g) {
  RulerScale scale;
  const long E = g.extent, L = g.length;
  // Nothing to scale: no extent, no room, no resolution or an unknown unit.
  if (E == 0 || L <= 0 || g.resolution == 0 || RulerUnitsToPixels(1000, g.units, g.resolution) <= 0) return scale;
  auto toRuler = [&](long units) { return MulDiv(RulerUnitsToPixels(units, g.units, g.resolution), L, E); };

  const long largest = RulerPixelsToUnits(static_cast<long>(g.offset) + E, g.units, g.resolution);
  int labelWidth = Digits(largest) * (g.vertical ? 8 : 6);
  if (labelWidth < 30) labelWidth = 30;
  const bool typographic = g.units == kRulerPoints || g.units == kRulerPicas;
  long s = g.units == kRulerPoints ? 72 : g.units == kRulerPicas ? 12 : 1;
  // A division that already spans the whole extent grows no further.
  while (toRuler(s) < labelWidth && RulerUnitsToPixels(s, g.units, g.resolution) < E) s *= typographic ? 2 : 10;
  scale.step = static_cast<int>(s);

  const int T = g.depth;
  long x = -MulDiv(g.offset, L, E);
  for (long v = 0; x < L; v += s) {
    const long a = toRuler(v), b = toRuler(v + s);
    const long d = std::labs(b - a);
    if (d == 0) break;
    DivisionTicks(scale.ticks, static_cast<int>(x), static_cast<int>(d), T, g.vertical);
    if (v != 0) scale.labels.push_back({static_cast<int>(x), std::to_string(v)});
    x += d;
  }
  return scale;
}

BOOL RegisterHRulerClass() {
  bool existed;
  return RegisterRulerClass(HRULER_CLASS_NAME, HRulerWndProc, 8, &existed);
}

BOOL RegisterVRulerClass() {
  bool existed;
  const BOOL ok = RegisterRulerClass(VRULER_CLASS_NAME, VRulerWndProc, 8, &existed);
  if (existed) MessageBeep(0);
  return ok;
}

BOOL RegisterMRulerClass() {
  s_unitTextModule = afx::ThisModule();
  bool existed;
  return RegisterRulerClass(MRULER_CLASS_NAME, MRulerWndProc, 6, &existed);
}

BOOL RegisterRulerClasses() {
  static bool s_registered = false;
  if (s_registered) return TRUE;
  const BOOL h = RegisterHRulerClass();
  const BOOL v = RegisterVRulerClass();
  const BOOL m = RegisterMRulerClass();
  s_registered = h && v && m;
  return s_registered ? TRUE : FALSE;
}

void CRulerWnd::SetUnits(WORD units) { SendMessage(RM_SETUNITS, units, 0); }
void CRulerWnd::SetResolution(WORD dpi) { SendMessage(RM_SETRESOLUTION, dpi, 0); }
void CRulerWnd::SetExtent(WORD pixels) { SendMessage(RM_SETEXTENT, pixels, 0); }

LRESULT CRulerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFONT) return 0;  // the rulers keep their own font
  return CWnd::WindowProc(message, wParam, lParam);
}
