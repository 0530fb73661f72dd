#include "devframe/slider.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "afx/catchall.h"
#include "afx/module.h"

IMPLEMENT_DYNCREATE(CSliderBar, CWnd)
IMPLEMENT_DYNCREATE(CNumberEdit, CEdit)

namespace {

// What the sliders of this module share: the instance the class was
// registered with (the thumb bitmap comes from it), the thumb bitmap (loaded
// on first use and kept) and the drag offset of the one slider that holds
// the mouse capture.
struct SliderModule {
  HINSTANCE instance = nullptr;
  HBITMAP thumb = nullptr;
  int dragOffset = 0;
  ~SliderModule() {
    if (thumb) DeleteObject(thumb);
  }
};

SliderModule& Module() {
  static SliderModule module;
  return module;
}

short Word(HWND h, int index) { return static_cast<short>(GetWindowWord(h, index)); }
void SetWord(HWND h, int index, int value) { SetWindowWord(h, index, static_cast<WORD>(value)); }
bool IsVertical(HWND h) { return (GetWindowLongA(h, GWL_STYLE) & SLIDER_VERTICAL) != 0; }

// Button-face brush for fills; a white stock brush when none can be made.
class FaceBrush {
 public:
  FaceBrush() : m_brush(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) {}
  ~FaceBrush() {
    if (m_brush) DeleteObject(m_brush);
  }
  HBRUSH get() const { return m_brush ? m_brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

 private:
  HBRUSH m_brush;
};

// The slider's report to its parent: the code (and for SB_THUMBTRACK the
// track position) in wParam, the slider's handle in lParam.
void Notify(HWND h, int code, int position = 0) {
  HWND parent = GetParent(h);
  if (!parent) return;
  SendMessageA(parent, IsVertical(h) ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(h));
}

RECT ThumbRect(const SliderGeometry& g, int centre) {
  RECT r;
  if (g.vertical) {
    r.left = g.channelEdge + 2;
    r.top = centre - g.half;
    r.right = r.left + g.thumbAcross;
    r.bottom = r.top + g.thumbAlong;
  } else {
    r.left = centre - g.half;
    r.top = g.channelEdge + 2;
    r.right = r.left + g.thumbAlong;
    r.bottom = r.top + g.thumbAcross;
  }
  return r;
}

COLORREF Blend(COLORREF low, COLORREF high, int i) {
  auto mix = [i](int lo, int hi) { return (hi * i + lo * (39 - i)) / 39; };
  return RGB(mix(GetRValue(low), GetRValue(high)), mix(GetGValue(low), GetGValue(high)),
             mix(GetBValue(low), GetBValue(high)));
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush ? brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (brush) DeleteObject(brush);
}

void Wedge(HDC dc, const POINT (&corners)[3], COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush ? brush : GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, pen ? pen : GetStockObject(NULL_PEN));
  Polygon(dc, corners, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

// 40 bands along the slider from the low colour (minimum end) to the high.
void Bands(HDC dc, const RECT& r, bool vertical, COLORREF low, COLORREF high) {
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  for (int i = 0; i < 40; ++i) {
    RECT band = r;
    if (vertical) {
      band.bottom = r.bottom - length * i / 40;
      band.top = r.bottom - length * (i + 1) / 40;
    } else {
      band.left = r.left + length * i / 40;
      band.right = r.left + length * (i + 1) / 40;
    }
    Fill(dc, band, Blend(low, high, i));
  }
}

void DrawChannel(HDC dc, HWND h, const RECT& r, bool vertical) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  const DWORD select = style & SLIDER_COLOR_MASK;
  const COLORREF selected = select == SLIDER_RED     ? RGB(255, 0, 0)
                            : select == SLIDER_GREEN ? RGB(0, 255, 0)
                            : select == SLIDER_BLUE  ? RGB(0, 0, 255)
                                                     : RGB(255, 255, 255);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int midY = r.top + height / 2;
  switch (style & SLIDER_CHANNEL_MASK) {
    case 0x0200:
    case 0x0A00:
      Bands(dc, r, vertical, RGB(0, 0, 0), selected);
      break;
    case 0x0300:
    case 0x0D00:
      for (int i = 0; i < 40; ++i) {
        const int v = i * 255 / 78 + 128;
        auto level = [select](int l) {
          return select == SLIDER_RED     ? RGB(l, 0, 0)
                 : select == SLIDER_GREEN ? RGB(0, l, 0)
                 : select == SLIDER_BLUE  ? RGB(0, 0, l)
                                          : RGB(l, l, l);
        };
        RECT upper = {r.left + width * i / 40, r.top, r.left + width * (i + 1) / 40, midY};
        RECT lower = {upper.left, midY, upper.right, r.bottom};
        Fill(dc, upper, level(v));
        Fill(dc, lower, level(255 - v));
      }
      break;
    case 0x0400: {
      Fill(dc, r, RGB(128, 128, 128));
      const POINT white[3] = {{r.left, r.top}, {r.left, midY}, {r.right, r.top}};
      const POINT black[3] = {{r.left, r.bottom}, {r.left, r.bottom - height / 2}, {r.right, r.bottom}};
      Wedge(dc, white, RGB(255, 255, 255));
      Wedge(dc, black, RGB(0, 0, 0));
      break;
    }
    case 0x0500: {
      Fill(dc, r, RGB(255, 255, 255));
      const POINT black[3] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, midY}};
      Wedge(dc, black, RGB(0, 0, 0));
      break;
    }
    case 0x0900:
      Fill(dc, r, RGB(0, 0, 0));
      break;
    case 0x0B00:
      Bands(dc, r, vertical, RGB(128, 128, 128), RGB(0, 0, 255));
      break;
    default:
      Bands(dc, r, vertical, static_cast<COLORREF>(GetWindowLongA(h, SLIDER_EXTRA_LOW)),
            static_cast<COLORREF>(GetWindowLongA(h, SLIDER_EXTRA_HIGH)));
      break;
  }
}

void DrawTicks(HDC dc, const SliderGeometry& g, int n) {
  const int start = g.half;
  const int end = (g.vertical ? g.height : g.width) - g.half;
  const int depth = g.across - g.channelEdge;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, pen ? pen : GetStockObject(BLACK_PEN));
  for (const SliderTick& t : SliderTickMarks(end - start, n, depth)) {
    const int along = start + t.offset, from = g.channelEdge + 1;
    if (g.vertical) {
      MoveToEx(dc, from, along, nullptr);
      LineTo(dc, from + t.length, along);
    } else {
      MoveToEx(dc, along, from, nullptr);
      LineTo(dc, along, from + t.length);
    }
  }
  SelectObject(dc, old);
  if (pen) DeleteObject(pen);
}

HBITMAP ThumbBitmap() {
  SliderModule& m = Module();
  if (!m.thumb)
    m.thumb = LoadBitmapA(m.instance ? m.instance : afx::ThisModule(), MAKEINTRESOURCEA(IDB_SLIDER_THUMB));
  return m.thumb;
}

void DrawThumb(HDC dc, const SliderGeometry& g, int centre) {
  HBITMAP bitmap = ThumbBitmap();
  if (!bitmap) return;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
  FaceBrush face;
  HGDIOBJ oldBrush = SelectObject(dc, face.get());
  const RECT r = ThumbRect(g, centre);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int row = (g.vertical ? 32 : 0) + (g.thumbAlong == 15 ? 16 : 0);
  BitBlt(dc, r.left, r.top, w, h, mem, 32, row, SRCAND);
  BitBlt(dc, r.left, r.top, w, h, mem, 32, row, 0x00BA0B09);  // dest | (brush & ~mask)
  BitBlt(dc, r.left, r.top, w, h, mem, 16, row, SRCAND);
  BitBlt(dc, r.left, r.top, w, h, mem, 0, row, SRCPAINT);
  SelectObject(dc, oldBrush);
  SelectObject(mem, oldBitmap);
  DeleteDC(mem);
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  const SliderGeometry g = SliderGetGeometry(h);
  const int minimum = Word(h, SLIDER_EXTRA_MIN), maximum = Word(h, SLIDER_EXTRA_MAX);
  RECT channel = g.vertical ? RECT{0, g.half, g.channelEdge + 1, g.height - g.half}
                            : RECT{g.half, 0, g.width - g.half, g.channelEdge + 1};
  RECT meet;
  if (IntersectRect(&meet, &channel, &ps.rcPaint)) {
    RECT inner = {channel.left + 1, channel.top + 1, channel.right, channel.bottom};
    DrawChannel(dc, h, inner, g.vertical);
  }
  if (maximum != minimum) {
    DrawTicks(dc, g, std::max(maximum - minimum, 1));
    DrawThumb(dc, g, SliderValuePixel(g, Word(h, SLIDER_EXTRA_POS), minimum, maximum));
  }
  EndPaint(h, &ps);
}

void Track(HWND h, int x, int y) {
  int value;
  if (!SliderTrackValue(SliderGetGeometry(h), Word(h, SLIDER_EXTRA_MIN), Word(h, SLIDER_EXTRA_MAX), x, y,
                        &value))
    return;
  SetWord(h, SLIDER_EXTRA_TRACK, value);
  Notify(h, SB_THUMBTRACK, value);
}

void OnCreate(HWND h) {
  SetWord(h, SLIDER_EXTRA_MIN, 0);
  SetWord(h, SLIDER_EXTRA_MAX, 100);
  SetWord(h, SLIDER_EXTRA_POS, 0);
  SetWord(h, SLIDER_EXTRA_TRACK, 0);
  SetWindowLongA(h, SLIDER_EXTRA_LOW, static_cast<LONG>(RGB(0, 0, 0)));
  SetWindowLongA(h, SLIDER_EXTRA_HIGH, static_cast<LONG>(RGB(255, 255, 255)));
  if (!IsVertical(h)) return;
  // A vertical slider grows by a thumb so its ends can show the thumb whole.
  const SliderGeometry g = SliderGetGeometry(h);
  RECT window;
  GetWindowRect(h, &window);
  MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&window), 2);
  SetWindowPos(h, nullptr, window.left, window.top - g.half, window.right - window.left,
               2 * g.half + g.height - 1, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT OnKeyDown(HWND h, WPARAM key, LPARAM lParam) {
  int code;
  switch (key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE: {
      HWND parent = GetParent(h);
      SetFocus(parent);
      SendMessageA(parent, WM_KEYDOWN, key, lParam);
      return 0;
    }
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_LEFT:
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_UP:
    case VK_RIGHT: code = SB_LINEUP; break;
    default: return 0;
  }
  Notify(h, code);
  return 0;
}

void OnButtonDown(HWND h, int x, int y) {
  SetCapture(h);
  SetFocus(h);
  SliderModule& m = Module();
  m.dragOffset = 0;
  const int minimum = Word(h, SLIDER_EXTRA_MIN), maximum = Word(h, SLIDER_EXTRA_MAX);
  if (maximum != minimum) {
    // Grabbing the thumb off-centre keeps the grab point under the pointer
    // (only a horizontal slider uses x).
    SliderGeometry g = SliderGetGeometry(h);
    g.vertical = false;
    const int centre = SliderValuePixel(g, Word(h, SLIDER_EXTRA_POS), minimum, maximum);
    if (std::abs(centre - x) < g.half) m.dragOffset = centre - x;
  }
  Track(h, x + m.dragOffset, y);
}

}  // namespace

SliderGeometry SliderGeometryFor(int width, int height, bool vertical) {
  SliderGeometry g;
  g.vertical = vertical;
  g.width = width;
  g.height = height;
  g.across = (vertical ? width : height) - 1;
  const bool large = g.across > 22;
  g.thumbAlong = large ? 15 : 10;
  g.thumbAcross = large ? 14 : 10;
  g.half = g.thumbAlong / 2;
  g.channelEdge = g.across - ((g.across & 1) ^ (g.thumbAcross & 1)) - g.thumbAcross - 2;
  return g;
}

SliderGeometry SliderGetGeometry(HWND hWnd) {
  RECT client = {};
  GetClientRect(hWnd, &client);
  return SliderGeometryFor(client.right, client.bottom, IsVertical(hWnd));
}

int SliderValuePixel(const SliderGeometry& g, int value, int minimum, int maximum) {
  const int64_t n = maximum - minimum;
  if (n == 0) return g.vertical ? g.half - 1 : g.half;
  if (g.vertical) return g.half - 1 + static_cast<int>((maximum - value) * int64_t(g.height - 2 * g.half) / n);
  return g.half + static_cast<int>((value - minimum) * int64_t(g.width - 2 * g.half) / n);
}

bool SliderTrackValue(const SliderGeometry& g, int minimum, int maximum, int x, int y, int* value) {
  const int64_t n = int64_t(maximum) - minimum;
  if (n <= 0) return false;
  const int64_t length = g.vertical ? g.height - 2 * g.half : g.width - 2 * g.half;
  const int64_t d = g.vertical ? g.height - g.half - y : x - g.half;
  if (length <= 0) return false;
  // A range of one value has no (n - 1) to divide by: half the track then.
  const int64_t halfStep = (length / std::max<int64_t>(n - 1, 1)) / 2;
  int64_t v = ((d + halfStep) * n + n / 2) / length + minimum;
  v = std::min<int64_t>(std::max<int64_t>(v, minimum), maximum);
  if (n / length != 0) {
    // More values than pixels: land on a value drawn at the pointer's pixel,
    // a multiple of the nice step where one is.
    auto pixel = [&](int64_t val) { return (val - minimum) * length / n; };
    while (v < maximum && pixel(v) < d) ++v;
    const int64_t s = SliderNiceStep(static_cast<int32_t>(length), static_cast<int32_t>(n + 1));
    const int64_t q = (v / s) * s;
    if (pixel(q) == d)
      v = q;
    else if (pixel(q + s) == d)
      v = q + s;
  }
  *value = static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, minimum), maximum));
  return true;
}

int SliderNiceStep(int32_t pixels, int32_t count) {
  const int64_t p = pixels, c = count;
  if (c == 0 || p / c >= 3) return 1;
  if (2 * p / c >= 3) return 2;
  if (c == 256) {
    if (4 * p / c >= 3) return 4;
    if (8 * p / c >= 3) return 8;
    return 16;
  }
  for (int step : {5, 10, 25, 50})
    if (step * p / c >= 3) return step;
  return 100;
}

std::vector<SliderTick> SliderTickMarks(int length, int n, int depth) {
  if (n < 1) n = 1;
  const int g = SliderNiceStep(length, n + 1);
  int minor, major;
  if (n == 255) {
    major = 64;
    minor = g > 4 ? 32 : 16;
  } else if (n == 360) {
    minor = 30, major = 60;
  } else if (n == 1000) {
    minor = 50, major = 250;
  } else if (n == 3600 || n == 3610) {
    minor = 300, major = 600;
  } else {
    minor = std::max(10, g), major = 50;
  }
  const int k = std::max(1, n == 255 ? 256 / g : n / g);
  std::vector<SliderTick> ticks;
  ticks.reserve(static_cast<size_t>(k) + 1);
  int a = minor, b = major;
  for (int i = 0; i <= k; ++i) {
    int len;
    if (i == k) {
      len = depth;
    } else if (a >= minor) {
      // A step that does not divide the major spacing passes it: count that
      // as reaching it, so later majors still come.
      if (b >= major) {
        len = depth;
        b = 0;
      } else {
        len = 2 * (depth / 3);
      }
      a = 0;
    } else {
      len = depth / 3;
    }
    ticks.push_back({static_cast<int>(int64_t(length) * i / k), len});
    a += g;
    b += g;
  }
  return ticks;
}

extern "C" LRESULT WINAPI SLIDERBARWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return afx::CatchAll<LRESULT>(0, [&]() -> LRESULT {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
      case WM_CREATE:
        OnCreate(hWnd);
        return 0;
      case WM_DESTROY:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        return 0;
      case WM_PAINT:
        Paint(hWnd);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_KEYDOWN:
        return OnKeyDown(hWnd, wParam, lParam);
      case WM_SYSKEYDOWN: {
        HWND parent = GetParent(hWnd);
        SetFocus(parent);
        SendMessageA(parent, message, wParam, lParam);
        return 0;
      }
      case WM_KEYUP:
        Notify(hWnd, SB_ENDSCROLL);
        return 0;
      case WM_LBUTTONDOWN:
        OnButtonDown(hWnd, x, y);
        return 0;
      case WM_MOUSEMOVE:
        if (GetCapture() == hWnd) Track(hWnd, x + Module().dragOffset, y);
        return 0;
      case WM_LBUTTONUP:
        if (GetCapture() == hWnd) {
          ReleaseCapture();
          Track(hWnd, x + Module().dragOffset, y);
          Notify(hWnd, SB_ENDSCROLL);
        }
        return 0;
      default:
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
  });
}

BOOL RegisterSliderBarClass() {
  WNDCLASSA cls = {};
  cls.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  cls.lpfnWndProc = SLIDERBARWNDPROC;
  cls.cbWndExtra = SLIDER_EXTRA_BYTES;
  cls.hInstance = afx::ThisModule();
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = SLIDER_CLASS;
  Module().instance = cls.hInstance;
  return afx::RegisterWindowClass(cls);
}

void SliderSetRange(HWND hWnd, short minimum, short maximum, BOOL redraw) {
  if (!hWnd) {
    MessageBeep(0);
    return;
  }
  SetWord(hWnd, SLIDER_EXTRA_MIN, minimum);
  SetWord(hWnd, SLIDER_EXTRA_MAX, maximum);
  if (!redraw) return;
  const SliderGeometry g = SliderGetGeometry(hWnd);
  RECT inside = g.vertical ? RECT{0, g.half, g.width, g.height - g.half}
                           : RECT{g.half, 0, g.width - g.half, g.height};
  InvalidateRect(hWnd, &inside, FALSE);
  UpdateWindow(hWnd);
}

short SliderSetPos(HWND hWnd, short position, BOOL redraw) {
  if (!hWnd) {
    MessageBeep(0);
    return 0;
  }
  const short old = Word(hWnd, SLIDER_EXTRA_POS);
  if (old == position) return old;
  SetWord(hWnd, SLIDER_EXTRA_POS, position);
  const int minimum = Word(hWnd, SLIDER_EXTRA_MIN), maximum = Word(hWnd, SLIDER_EXTRA_MAX);
  if (!redraw || minimum == maximum) return old;
  const SliderGeometry g = SliderGetGeometry(hWnd);
  const int was = SliderValuePixel(g, old, minimum, maximum);
  const int now = SliderValuePixel(g, position, minimum, maximum);
  if (HDC dc = GetDC(hWnd)) {
    RECT thumb = ThumbRect(g, was);
    (g.vertical ? thumb.bottom : thumb.right) += 1;
    FaceBrush face;
    FillRect(dc, &thumb, face.get());
    ReleaseDC(hWnd, dc);
  }
  const int from = std::min(was, now) - (g.half + 1), to = std::max(was, now) + g.half + 2;
  RECT strip = g.vertical ? RECT{g.channelEdge + 1, from, g.width, to} : RECT{from, g.channelEdge + 1, to, g.height};
  InvalidateRect(hWnd, &strip, FALSE);
  UpdateWindow(hWnd);
  return old;
}

void SliderGetRange(HWND hWnd, short* minimum, short* maximum) {
  if (!hWnd) {
    MessageBeep(0);
    return;
  }
  if (minimum) *minimum = Word(hWnd, SLIDER_EXTRA_MIN);
  if (maximum) *maximum = Word(hWnd, SLIDER_EXTRA_MAX);
}

short SliderGetPos(HWND hWnd) {
  if (!hWnd) {
    MessageBeep(0);
    return 0;
  }
  return Word(hWnd, SLIDER_EXTRA_POS);
}

short SliderGetTrackPos(HWND hWnd) {
  if (!hWnd) {
    MessageBeep(0);
    return 0;
  }
  return Word(hWnd, SLIDER_EXTRA_TRACK);
}

COLORREF SliderSetColors(HWND hWnd, COLORREF low, COLORREF high, BOOL redraw) {
  if (!hWnd) {
    MessageBeep(0);
    return 0;
  }
  const COLORREF old = static_cast<COLORREF>(GetWindowLongA(hWnd, SLIDER_EXTRA_HIGH));
  SetWindowLongA(hWnd, SLIDER_EXTRA_LOW, static_cast<LONG>(low));
  SetWindowLongA(hWnd, SLIDER_EXTRA_HIGH, static_cast<LONG>(high));
  if (redraw) {
    InvalidateRect(hWnd, nullptr, FALSE);
    UpdateWindow(hWnd);
  }
  return old;
}

void CSliderBar::UpdateBuddy(short position) {
  if (!m_pBuddy) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", position);
  m_pBuddy->SetWindowText(text);
  m_pBuddy->UpdateWindow();
}

void CSliderBar::SetPos(short position, BOOL redraw) {
  SliderSetPos(m_hWnd, position, redraw);
  UpdateBuddy(position);
  if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr)
    ::SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSliderBar::InitDlgSlider(HWND dialog, int id, short minimum, short maximum, short position,
                               CSliderBar* slider) {
  HWND item = dialog ? ::GetDlgItem(dialog, id) : nullptr;
  SliderSetRange(item, minimum, maximum, FALSE);
  SliderSetPos(item, position, TRUE);
  if (slider) slider->UpdateBuddy(position);
}

int32_t CNumberEdit::ParseNumber(const char* text) {
  if (!text) return 0;
  const long long v = std::strtoll(text, nullptr, 10);
  return static_cast<int32_t>(std::min<long long>(std::max<long long>(v, INT32_MIN), INT32_MAX));
}

void CNumberEdit::OnKillFocus(CWnd* newWnd) {
  char text[257];
  GetLine(0, text, sizeof text);
  const int32_t typed = ParseNumber(text);
  const int32_t value = std::min(std::max(typed, m_nMin), m_nMax);
  if (value != typed) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "%ld", static_cast<long>(value));
    SetSel(0, -1);
    ReplaceSel(shown);
  }
  CEdit::OnKillFocus(newWnd);
  if (m_pSlider) m_pSlider->SetPos(static_cast<short>(value), TRUE);
}
