#include "engine/aboutbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "engine/about_res.h"

namespace {

const UINT_PTR kTimerId = 1;
const UINT kFrameMs = 50;
const double kMaxVelocity = 0.15;

// The logo: a "Z" of seven boxes 300 units deep (top and bottom bars, three
// steps of the diagonal, two end pieces), turning about (950, 900, 150).
struct Box {
  short x0, y0, x1, y1;
};
const Box kBoxes[CAboutBoxDlg::kBoxes] = {
    {100, 100, 1800, 400},    {100, 1400, 1800, 1700}, {1250, 400, 1650, 733}, {750, 733, 1150, 1067},
    {250, 1067, 650, 1400},   {100, 400, 400, 600},    {1500, 1200, 1800, 1400},
};
const short kDepth = 300;
const double kCentreX = 950, kCentreY = 900, kCentreZ = 150;

// Corner i of box b: 0-3 the front face, 4-7 the back one, i facing i + 4.
void ModelCorner(int b, int i, short* x, short* y, short* z) {
  const Box& box = kBoxes[b];
  const int k = i & 3;
  *x = (k == 1 || k == 2) ? box.x1 : box.x0;
  *y = (k >= 2) ? box.y1 : box.y0;
  *z = i < 4 ? 0 : kDepth;
}

const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {0, 3, 7, 4}};

short Trunc16(double v) { return static_cast<short>(static_cast<int>(v)); }

HFONT MakeFont(int height, int weight, bool underline) {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, underline, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
}

bool IsHeading(const std::string& line) { return line.size() >= 2 && line[0] == '\\' && line[1] == 'b'; }

}  // namespace

// ---------------------------------------------------------------- CMemoryDC

CMemoryDC::~CMemoryDC() { Release(); }

void CMemoryDC::Release() {
  if (m_hDC && m_oldBitmap) SelectObject(m_hDC, m_oldBitmap);
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_hDC) DeleteDC(m_hDC);
  m_hDC = nullptr;
  m_bitmap = nullptr;
  m_oldBitmap = nullptr;
}

BOOL CMemoryDC::Create(HDC reference, int width, int height) {
  Release();
  m_hDC = CreateCompatibleDC(reference);
  if (!m_hDC) return FALSE;
  m_bitmap = CreateCompatibleBitmap(reference, width, height);
  if (!m_bitmap) {
    Release();
    return FALSE;
  }
  m_oldBitmap = SelectObject(m_hDC, m_bitmap);
  return TRUE;
}

// ---------------------------------------------------------------- the dialog

CAboutBoxDlg::CAboutBoxDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {
  HWND owner = parent ? parent->m_hWnd : nullptr;
  HDC dc = GetDC(owner);
  const int height = -MulDiv(8, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
  if (dc) ReleaseDC(owner, dc);
  m_fontNormal = MakeFont(height, FW_NORMAL, false);
  m_fontHeading = MakeFont(height, FW_BOLD, true);
}

CAboutBoxDlg::~CAboutBoxDlg() {
  if (m_fontNormal) DeleteObject(m_fontNormal);
  if (m_fontHeading) DeleteObject(m_fontHeading);
}

std::vector<std::string> CAboutBoxDlg::SplitCredits(const char* text, size_t size) {
  std::vector<std::string> lines;
  if (!text) return lines;
  const char* end = static_cast<const char*>(std::memchr(text, '\0', size));
  if (!end) end = text + size;  // no terminator: the resource's size is the end
  const char* p = text;
  while (p < end) {
    const char* eol = p;
    while (eol < end && *eol != '\r' && *eol != '\n') ++eol;
    lines.emplace_back(p, eol);
    if (eol < end && *eol == '\r') ++eol;
    if (eol < end && *eol == '\n') ++eol;
    p = eol;
  }
  return lines;
}

void CAboutBoxDlg::LoadCredits() {
  const HINSTANCE module = afx::ThisModule();
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDR_ABOUT_CREDITS), "TEXT");
  if (!found) return;
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!text) return;
  for (std::string& line : SplitCredits(text, size)) m_credits.push_back(std::move(line));
}

INT_PTR CAboutBoxDlg::DoModal() {
  if (m_hWnd) return -1;
  return DialogBoxParamA(afx::ThisModule(), MAKEINTRESOURCEA(m_nIDTemplate),
                         m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, AfxDlgProc,
                         reinterpret_cast<LPARAM>(static_cast<CDialog*>(this)));
}

SIZE CAboutBoxDlg::LogoClientSize() const {
  RECT rc = {0, 0, 0, 0};
  if (HWND logo = ::GetDlgItem(m_hWnd, IDC_ABOUT_LOGO)) ::GetClientRect(logo, &rc);
  return SIZE{rc.right, rc.bottom};
}

BOOL CAboutBoxDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_nTimer = ::SetTimer(m_hWnd, kTimerId, kFrameMs, nullptr);
  const SIZE size = LogoClientSize();
  HDC dc = ::GetDC(m_hWnd);
  m_memDC.Create(dc, size.cx, size.cy);
  ::ReleaseDC(m_hWnd, dc);
  ::SetDlgItemTextA(m_hWnd, IDC_ABOUT_TEXT, m_strText.c_str());
  SetWindowText(m_strCaption.c_str());
  return TRUE;
}

void CAboutBoxDlg::OnDestroy() {
  if (m_nTimer) ::KillTimer(m_hWnd, m_nTimer);
  m_nTimer = 0;
}

LRESULT CAboutBoxDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kTimerId) {
        OnTimer();
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      // A repaint of the picture shows the last frame rather than a blank
      // button until the next tick.
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (wParam == IDC_ABOUT_LOGO && item && m_memDC.GetSafeHdc()) {
        const SIZE size = LogoClientSize();
        BitBlt(item->hDC, 0, 0, size.cx, size.cy, m_memDC.GetSafeHdc(), 0, 0, SRCCOPY);
        return TRUE;
      }
      break;
    }
    case WM_DESTROY: {
      const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
      OnDestroy();
      return r;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CAboutBoxDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_ABOUT_LOGO && HIWORD(wParam) == BN_DOUBLECLICKED) {
    OnLogoDoubleClick();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CAboutBoxDlg::SetAngles(double a0, double a1, double a2) {
  m_angles[0] = a0;
  m_angles[1] = a1;
  m_angles[2] = a2;
}

void CAboutBoxDlg::OnTimer() {
  DrawLogo();
  if (m_nStartDelay > 0) {
    --m_nStartDelay;  // the logo stands still for the first two seconds
    return;
  }
  for (int i = 0; i < 3; ++i) {
    m_angles[i] += m_velocities[i];
    m_velocities[i] += m_accelerations[i];
  }
  // A small random push per axis, in floating point (an integer division
  // here would never move the logo).
  for (double& a : m_accelerations) a += (std::rand() % 100 - 50) / 100000.0;
  for (int i = 0; i < 3; ++i) {
    if (m_velocities[i] > kMaxVelocity || m_velocities[i] < -kMaxVelocity) {
      m_velocities[i] = m_velocities[i] > 0 ? kMaxVelocity : -kMaxVelocity;
      m_accelerations[i] = -m_accelerations[i] / 2;
    }
  }
}

void CAboutBoxDlg::RotateModel() {
  const double s0 = std::sin(m_angles[0]), c0 = std::cos(m_angles[0]);
  const double s1 = std::sin(m_angles[1]), c1 = std::cos(m_angles[1]);
  const double s2 = std::sin(m_angles[2]), c2 = std::cos(m_angles[2]);
  for (int b = 0; b < kBoxes; ++b) {
    for (int i = 0; i < 8; ++i) {
      short mx, my, mz;
      ModelCorner(b, i, &mx, &my, &mz);
      const double x = mx - kCentreX, y = my - kCentreY, z = mz - kCentreZ;
      const short x1 = Trunc16(x * c1 - z * s1);
      const short z1 = Trunc16(x * s1 + z * c1);
      const short y1 = Trunc16(y * c0 - z1 * s0);
      const short z2 = Trunc16(y * s0 + z1 * c0);
      const short x2 = Trunc16(x1 * c2 - y1 * s2);
      const short y2 = Trunc16(x1 * s2 + y1 * c2);
      LogoVertex& v = m_vertices[b * 8 + i];
      v.x = x2;
      v.y = y2;
      v.z = z2;
    }
  }
}

std::vector<int> CAboutBoxDlg::BoxOrder() const {
  std::vector<long> keys;
  for (int b = 0; b < kBoxes; ++b) {
    long sum = 0;
    for (int i = 0; i < 8; ++i) sum += m_vertices[b * 8 + i].z;
    keys.push_back(sum / 7 * 8 + b);
  }
  std::sort(keys.begin(), keys.end(), [](long a, long b) { return a > b; });
  std::vector<int> order;
  // The key's low three bits name the box (floor modulo, for negative keys).
  for (long k : keys) order.push_back(static_cast<int>(((k % 8) + 8) % 8));
  return order;
}

void CAboutBoxDlg::Project(int cx, int cy) {
  const long f = static_cast<long>(std::min(cx, cy)) * 32768 / 8191;
  for (LogoVertex& v : m_vertices) {
    const long d = v.z + 4800L;
    v.distance = Trunc16(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(d) * d));
    if (d != 0) {
      v.sx = static_cast<short>(cx + f * v.x / d);
      v.sy = static_cast<short>(cy + f * v.y / d);
    }
  }
}

void CAboutBoxDlg::DrawLogo() {
  HDC dc = m_memDC.GetSafeHdc();
  if (!dc) return;
  const SIZE size = LogoClientSize();
  const int w = size.cx, h = size.cy;
  RotateModel();
  const std::vector<int> order = BoxOrder();
  Project(w / 2, h / 2);

  HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, back);
  DeleteObject(back);
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HBRUSH red = CreateSolidBrush(RGB(128, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, white);
  HGDIOBJ oldBrush = SelectObject(dc, red);
  for (int b : order) {
    const LogoVertex* v = &m_vertices[b * 8];
    int farthestCorner = 0;
    for (int i = 1; i < 8; ++i)
      if (v[i].distance > v[farthestCorner].distance) farthestCorner = i;
    struct Face {
      int index;
      short farthest;
    };
    std::vector<Face> visible;
    for (int f = 0; f < 6; ++f) {
      bool hidden = false;
      short farthest = v[kFaces[f][0]].distance;
      for (int k = 0; k < 4; ++k) {
        hidden = hidden || kFaces[f][k] == farthestCorner;
        farthest = std::max(farthest, v[kFaces[f][k]].distance);
      }
      if (!hidden) visible.push_back({f, farthest});
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const Face& a, const Face& c) { return a.farthest > c.farthest; });
    for (const Face& f : visible) {
      POINT p[4];
      for (int k = 0; k < 4; ++k) p[k] = {v[kFaces[f.index][k]].sx, v[kFaces[f.index][k]].sy};
      Polygon(dc, p, 4);
    }
  }
  SelectObject(dc, oldBrush);
  DeleteObject(red);

  if (m_bCredits) DrawCredits(dc, w, h);

  SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, 0, h, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, w - 1, 0);
  HPEN light = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
  SelectObject(dc, light);
  LineTo(dc, w - 1, h - 1);
  LineTo(dc, 0, h - 1);
  SelectObject(dc, oldPen);
  DeleteObject(light);
  DeleteObject(white);

  if (HWND logo = ::GetDlgItem(m_hWnd, IDC_ABOUT_LOGO)) {
    HDC target = ::GetDC(logo);
    if (target) {
      BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
      ::ReleaseDC(logo, target);
    }
  }
}

void CAboutBoxDlg::DrawCredits(HDC dc, int w, int h) {
  HGDIOBJ oldFont = SelectObject(dc, m_fontNormal);
  SetBkColor(dc, GetSysColor(COLOR_BTNSHADOW));
  SetBkMode(dc, TRANSPARENT);
  ++m_nScroll;
  SIZE ty;
  GetTextExtentPoint32A(dc, "Ty", 2, &ty);
  const int lineHeight = ty.cy;
  bool heading = false, handled = false;
  int lastY = 0;
  for (size_t i = 0; i < m_credits.size(); ++i) {
    const int y = h + static_cast<int>(i) * lineHeight - m_nScroll;
    if (y > h) break;
    handled = true;
    lastY = y;
    if (y < -lineHeight) continue;
    const std::string& line = m_credits[i];
    const bool isHeading = IsHeading(line);
    if (isHeading != heading) {
      SelectObject(dc, isHeading ? m_fontHeading : m_fontNormal);
      heading = isHeading;
    }
    const char* text = line.c_str() + (isHeading ? 2 : 0);
    const int length = static_cast<int>(line.size()) - (isHeading ? 2 : 0);
    SIZE extent;
    GetTextExtentPoint32A(dc, text, length, &extent);
    const int x = w / 2 - extent.cx / 2;
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, x, y, text, length);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, x - 1, y - 1, text, length);
  }
  if (handled && lastY < -40) m_nScroll = 0;  // the credits start again
  SelectObject(dc, oldFont);
}

void CAboutBoxDlg::OnLogoDoubleClick() {
  HWND logo = ::GetDlgItem(m_hWnd, IDC_ABOUT_LOGO);
  if (!logo) return;
  SIZE size;
  if (m_bCredits) {
    size = m_sizeLogo;
  } else {
    m_sizeLogo = LogoClientSize();
    RECT area = {0, 0, 0, 0};
    if (HWND big = ::GetDlgItem(m_hWnd, IDC_ABOUT_CREDITS_AREA)) ::GetClientRect(big, &area);
    size = SIZE{area.right, area.bottom};
  }
  ::SetWindowPos(logo, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  HDC dc = ::GetDC(m_hWnd);
  m_memDC.Create(dc, size.cx, size.cy);
  ::ReleaseDC(m_hWnd, dc);
  m_nScroll = -100;  // the first line starts 100 pixels below the picture
  m_bCredits = m_bCredits ? 0 : 1;
}

extern "C" void WINAPI ABOUTBOX(HWND parent, LPCSTR caption, LPCSTR text) {
  afx::CatchAllVoid([&] {
    CAboutBoxDlg dlg(parent ? CWnd::FromHandle(parent) : nullptr);
    dlg.SetText(afx::IsReadableText(text, 4096) ? text : "");
    dlg.SetCaption(afx::IsReadableText(caption, 4096) ? caption : "");
    dlg.LoadCredits();
    dlg.DoModal();
  });
}
