#include "preview.h"

#include <algorithm>
#include <cmath>

#include "afx/module.h"

IMPLEMENT_DYNAMIC(CZPreviewException, CZException)

CZPreviewException::CZPreviewException(CPreview* owner, DWORD code) : CZException(nullptr, code, nullptr) {
  BindOwner(owner);
}

CZPreviewException::~CZPreviewException() = default;

const char* CZPreviewException::GetErrorName() const {
  if (m_dwCode == EX_IMAGE) return "EX_IMAGE";
  return CZException::GetErrorName();
}

ILogSink* CZPreviewException::GetLog() const { return OwnerLog(); }

void CZPreviewException::LogDetails() { WriteLogLine("   CPreview."); }

namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
// A rectangle the getters answer, also copied to *out when one is given.
RECT Answer(const RECT& r, RECT* out) {
  if (out) *out = r;
  return r;
}

// The span [low, high] moved by d along one axis, keeping its length: the
// edge it moves towards stops at its limit (first or last) and the other
// edge follows only when that edge moved.
void MoveSpan(LONG& low, LONG& high, LONG first, LONG last, int d) {
  const LONG length = high - low;
  if (d > 0) {
    const LONG old = high;
    high = high + d <= last ? high + d : last;
    if (high != old) low = high - length;
  } else {
    const LONG old = low;
    low = low + d >= first ? low + d : first;
    if (low != old) high = low + length;
  }
}

// a * b / c in floating point, truncated toward zero; 0 for an empty
// divisor (an empty bed or image area has no scale).
LONG Scale(LONG a, LONG b, LONG c) {
  if (c == 0) return 0;
  return static_cast<LONG>(std::trunc(static_cast<double>(a) * b / c));
}

// The cursor of each zone (system cursor ids).
const DWORD kZoneCursor[12] = {32512, 32642, 32643, 32642, 32643, 32515, 32512, 32645, 32645, 32644, 32644, 32640};

}  // namespace

bool RegisterPreviewClass() {
  WNDCLASSA cls = {};
  cls.style = CS_VREDRAW | CS_GLOBALCLASS;
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = afx::ThisModule();
  cls.lpszClassName = PREVIEW_CLASS_NAME;
  return afx::RegisterWindowClass(cls);
}

CPreview::CPreview() { RegisterPreviewClass(); }

CPreview::~CPreview() {
  if (m_hDib) GlobalFree(m_hDib);
  m_hDib = nullptr;
}

ILogSink* CPreview::GetExceptionLog() const { return nullptr; }

RECT CPreview::GetBedRect(RECT* out) const { return Answer(m_rcBed, out); }
RECT CPreview::GetFrameRect(RECT* out) const { return Answer(m_rcSelection, out); }
RECT CPreview::GetBoundsRect(RECT* out) const { return Answer(m_rcImage, out); }
RECT CPreview::GetTrackRect(RECT* out) const { return Answer(m_rcFrame, out); }

void CPreview::OnFrameChanging(int, int) {}
RECT CPreview::GetSelection() { return m_rcSelection; }
void CPreview::OnFrameChanged(RECT) {}
bool CPreview::FrameSizeLocked() { return false; }

void CPreview::DrawFrame(const DRAWITEMSTRUCT* item) {
  if (!m_bGeometrySet) {
    m_bGeometrySet = 1;
    InitGeometry();
  }
  if (item) DrawFrameXor(item->hDC, m_rcFrame);
}

void CPreview::InitGeometry() {
  GetClientRect(&m_rcClient);
  m_rcImage = m_rcFrame = m_rcBed = m_rcSelection = m_rcClient;
}

void CPreview::SetAspect(float x) {
  if (x > 0.0f && x <= 1.0f) {
    m_fAspect = x;
    m_rcImage = {0, 0, static_cast<LONG>(std::trunc(m_rcClient.bottom * x)), m_rcClient.bottom};
  } else {
    m_fAspect = x == 0.0f ? 17.0f / 22.0f : 1.0f / x;
    m_rcImage = {0, 0, m_rcClient.right, static_cast<LONG>(std::trunc(m_rcClient.right * m_fAspect))};
  }
  // The frame is held inside the new image area; its own edges, not those
  // of an earlier frame, set the minimum size.
  RECT self = m_rcFrame;
  ConstrainFrame(self);
}

void CPreview::SelectionToFrame() {
  const RECT& s = m_rcSelection;
  const RECT& i = m_rcImage;
  const RECT& b = m_rcBed;
  m_rcFrame.left = Scale(s.left, i.right, b.right);
  m_rcFrame.top = Scale(s.top, i.bottom, b.bottom);
  m_rcFrame.bottom = Scale(s.bottom - 1, i.bottom, b.bottom);
  m_rcFrame.right = Scale(s.right - 1, i.right, b.right);
}

void CPreview::FrameToSelection() {
  const RECT& f = m_rcFrame;
  const RECT& i = m_rcImage;
  const RECT& b = m_rcBed;
  RECT s;
  s.left = Scale(f.left, b.right, i.right);
  s.right = Scale(f.right + 1, b.right, i.right);
  s.bottom = Scale(f.bottom + 1, b.bottom, i.bottom);
  s.top = Scale(f.top, b.bottom, i.bottom);
  m_rcSelection = s;
  OnFrameChanged(s);
  m_rcSelection = GetSelection();
}

void CPreview::ConstrainFrame(const RECT& p) {
  RECT& f = m_rcFrame;
  const RECT& i = m_rcImage;
  f.top = std::max(std::min(f.top, p.bottom - 40), i.top);
  f.bottom = std::min(std::max(f.bottom, p.top + 40), i.bottom - 1);
  f.right = std::min(std::max(f.right, p.left + 40), i.right - 1);
  f.left = std::max(std::min(f.left, p.right - 40), i.left);
}

void CPreview::MoveFrame(RECT& f, const RECT& i, int dx, int dy) {
  MoveSpan(f.left, f.right, i.left, i.right - 1, dx);
  MoveSpan(f.top, f.bottom, i.top, i.bottom - 1, dy);
}

void CPreview::SetBedAndFrame(int n, const RECT& r, const RECT& b) {
  GetClientRect(&m_rcClient);
  m_rcBed = b;
  // Kept first, so that a preview whose owner keeps no frame of its own
  // still shows the frame it was given.
  m_rcSelection = r;
  OnFrameChanged(r);
  m_rcSelection = GetSelection();
  float ratio = b.bottom != 0 ? static_cast<float>(b.right) / static_cast<float>(b.bottom) : 0.0f;
  SetAspect(ratio);
  SelectionToFrame();
  m_nHandleSize = static_cast<WORD>(n < 10 ? n : 10);
  Invalidate(TRUE);
}

void CPreview::SetFrame(const RECT& r) {
  HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
  RECT p = m_rcFrame;
  m_rcSelection = r;
  SelectionToFrame();
  // Constrained against itself: the new frame's own opposite edges keep the
  // minimum size, whatever the frame was before.
  RECT self = m_rcFrame;
  ConstrainFrame(self);
  FrameToSelection();
  if (dc) {
    if (!Same(m_rcFrame, p)) {
      DrawFrameXor(dc, p);
      DrawFrameXor(dc, m_rcFrame);
    }
    ::ReleaseDC(m_hWnd, dc);
  }
}

void CPreview::DrawFrameXor(HDC dc, const RECT& f) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  if (!pen) zb::Raise(new CZPreviewException(this, 1));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int oldRop = SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, f.left, f.top, nullptr);
  LineTo(dc, f.right - 1, f.top);
  LineTo(dc, f.right - 1, f.bottom - 1);
  LineTo(dc, f.left, f.bottom - 1);
  LineTo(dc, f.left, f.top);
  const LONG d = m_nHandleSize;
  m_rcHandles[0] = {f.left + 1, f.top + 1, f.left + d + 1, f.top + d + 1};
  m_rcHandles[1] = {f.right - d - 1, f.top + 1, f.right - 1, f.top + d + 1};
  m_rcHandles[3] = {f.right - d - 1, f.bottom - d - 1, f.right - 1, f.bottom - 1};
  m_rcHandles[2] = {f.left + 1, f.bottom - d - 1, f.left + d + 1, f.bottom - 1};
  for (const RECT& h : m_rcHandles) InvertRect(dc, &h);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

WORD CPreview::HitTest(POINT q) const {
  if (!PtInRect(&m_rcClient, q)) return kZoneOutsideClient;
  if (!PtInRect(&m_rcImage, q)) return kZoneOutsideImage;
  WORD zone = kZoneOutsideFrame;
  if (PtInRect(&m_rcFrame, q)) zone = HitTestEdges(q);
  if (PtInRect(&m_rcHandles[0], q)) return kZoneTopLeft;
  if (PtInRect(&m_rcHandles[1], q)) return kZoneTopRight;
  if (PtInRect(&m_rcHandles[3], q)) return kZoneBottomRight;
  if (PtInRect(&m_rcHandles[2], q)) return kZoneBottomLeft;
  return zone;
}

WORD CPreview::HitTestEdges(POINT q) const {
  const RECT& f = m_rcFrame;
  if (f.left - 8 < q.x && q.x < f.left + 8) return kZoneLeft;
  if (f.right - 8 < q.x && q.x < f.right + 8) return kZoneRight;
  if (f.top - 8 < q.y && q.y < f.top + 8) return kZoneTop;
  if (f.bottom - 8 < q.y && q.y < f.bottom + 8) return kZoneBottom;
  return kZoneMove;
}

void CPreview::OnMouseMove(POINT point) {
  m_nHitZone = HitTest(point);
  if (m_nHitZone != kZoneMove && m_pInstance && FrameSizeLocked()) m_nHitZone = kZoneOutsideImage;
  DWORD id = kZoneCursor[m_nHitZone < 12 ? m_nHitZone : 0];
  if (id == m_idCursor) return;
  HCURSOR cursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
  if (!cursor) return;
  SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  m_idCursor = id;
}

void CPreview::OnLButtonDown() {
  try {
    TrackCropFrame();
  } catch (CZException* e) {
    // Logged when it was raised.
    e->Delete();
  }
}

void CPreview::TrackCropFrame() {
  const HWND self = m_hWnd;
  HDC dc = ::GetDC(self);
  SetCapture(self);
  m_bTracking = 1;
  POINT last = {-1, -1};
  try {
    while (m_bTracking) {
      MSG msg;
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) {
        // The application is ending: the quit belongs to its own loop.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (got < 0 || GetCapture() != self) break;
      if (msg.message == WM_MOUSEMOVE) {
        int x = static_cast<short>(LOWORD(msg.lParam));
        int y = static_cast<short>(HIWORD(msg.lParam));
        int dx = 0, dy = 0;
        if (last.x >= 0 && last.y >= 0) {
          dx = x - last.x;
          dy = y - last.y;
        }
        last = {x, y};
        RECT p = m_rcFrame;
        switch (m_nHitZone) {
          case kZoneTopLeft: m_rcFrame.left = x; m_rcFrame.top = y; break;
          case kZoneTopRight: m_rcFrame.right = x; m_rcFrame.top = y; break;
          case kZoneBottomRight: m_rcFrame.right = x; m_rcFrame.bottom = y; break;
          case kZoneBottomLeft: m_rcFrame.left = x; m_rcFrame.bottom = y; break;
          case kZoneTop: m_rcFrame.top = y; break;
          case kZoneBottom: m_rcFrame.bottom = y; break;
          case kZoneLeft: m_rcFrame.left = x; break;
          case kZoneRight: m_rcFrame.right = x; break;
          case kZoneMove: MoveFrame(m_rcFrame, m_rcImage, dx, dy); break;
          default: m_bTracking = 0; break;
        }
        if (m_nHitZone != kZoneMove) ConstrainFrame(p);
        if (!Same(m_rcFrame, p)) {
          DrawFrameXor(dc, p);
          DrawFrameXor(dc, m_rcFrame);
        }
        OnFrameChanging(x, y);
      } else if (msg.message == WM_LBUTTONUP) {
        m_bTracking = 0;
      } else if (msg.message != WM_RBUTTONDOWN) {
        DispatchMessageA(&msg);
        // A message that destroyed the window (or its dialog) ends the
        // tracking: nothing of this object may be touched any more.
        if (!IsWindow(self) || m_hWnd != self) {
          if (GetCapture() == self) ReleaseCapture();
          return;
        }
      }
      FrameToSelection();
    }
  } catch (...) {
    m_bTracking = 0;
    ReleaseCapture();
    ::ReleaseDC(self, dc);
    throw;
  }
  m_bTracking = 0;
  if (GetCapture() == self) ReleaseCapture();
  ::ReleaseDC(self, dc);
}

void CPreview::SetPreviewDib(HGLOBAL h) {
  if (h != m_hDib && m_hDib) GlobalFree(m_hDib);
  m_hDib = h;
  float ratio = m_rcBed.bottom != m_rcBed.top
                    ? static_cast<float>(Width(m_rcBed)) / static_cast<float>(Height(m_rcBed))
                    : 0.0f;
  SetAspect(ratio);
}

void CPreview::PaintDib(HDC dc) {
  if (!m_hDib) return;
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(m_hDib));
  if (!block) return;
  const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(block);
  DWORD colours = h->biClrUsed;
  if (colours == 0 && h->biBitCount <= 8) colours = 1u << h->biBitCount;
  const BYTE* bits = block + h->biSize + colours * sizeof(RGBQUAD);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, 0, 0, Width(m_rcImage), Height(m_rcImage), 0, 0, h->biWidth, std::abs(h->biHeight), bits,
                reinterpret_cast<const BITMAPINFO*>(h), DIB_RGB_COLORS, SRCCOPY);
  GlobalUnlock(m_hDib);
}

void CPreview::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  try {
    HRGN clip = CreateRectRgnIndirect(&m_rcClient);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!hatch || !black || !light) {
      if (hatch) DeleteObject(hatch);
      if (black) DeleteObject(black);
      if (light) DeleteObject(light);
      CZPreviewException* e = new CZPreviewException(this, 1);
      e->Log();
      e->Delete();
      EndPaint(m_hWnd, &ps);
      return;
    }
    HGDIOBJ oldPen = SelectObject(dc, black);
    FillRect(dc, &m_rcClient, hatch);
    PatBlt(dc, m_rcImage.left, m_rcImage.top, Width(m_rcImage), Height(m_rcImage), WHITENESS);
    MoveToEx(dc, m_rcImage.right - 1, m_rcImage.top, nullptr);
    LineTo(dc, m_rcImage.right - 1, m_rcImage.bottom - 1);
    LineTo(dc, m_rcImage.left - 1, m_rcImage.bottom - 1);
    SelectObject(dc, light);
    MoveToEx(dc, m_rcClient.right - 1, m_rcClient.top, nullptr);
    LineTo(dc, m_rcClient.right - 1, m_rcClient.bottom - 1);
    LineTo(dc, m_rcClient.left - 1, m_rcClient.bottom - 1);
    SelectObject(dc, oldPen);
    DeleteObject(hatch);
    DeleteObject(black);
    DeleteObject(light);
    PaintDib(dc);
    DrawFrameXor(dc, m_rcFrame);
  } catch (CZException* e) {
    e->Delete();
  }
  EndPaint(m_hWnd, &ps);
}

LRESULT CPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
      OnMouseMove({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown();
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_SETFONT:
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
