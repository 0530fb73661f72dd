#include "devframe/progressbar.h"

#include <cstdio>

#include "afx/module.h"

IMPLEMENT_DYNCREATE(ProgressBar, CButton)

ProgressBar::ProgressBar() { RegisterProgressClass(); }

bool ProgressBar::RegisterProgressClass() {
  WNDCLASSA cls = {};
  cls.style = CS_VREDRAW | CS_GLOBALCLASS;
  cls.lpfnWndProc = ::DefWindowProcA;
  cls.hInstance = afx::ThisModule();
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = PROGRESS_CLASS;
  return afx::RegisterWindowClass(cls);
}

void ProgressBar::Repaint() {
  if (!m_hWnd) return;
  InvalidateRect(nullptr, FALSE);
  UpdateWindow();
}

void ProgressBar::SetTotal(uint32_t total) {
  m_dwTotal = total;
  Repaint();
}

void ProgressBar::SetPos(uint32_t position) {
  m_dwPos = position;
  Repaint();
}

// The products are taken in 64 bits: a byte count of a large scan times 100
// does not fit in 32.
std::string ProgressBar::PercentText(uint32_t position, uint32_t total) {
  const uint64_t percent = total ? uint64_t(position) * 100 / total : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%llu%%", static_cast<unsigned long long>(percent));
  return text;
}

int ProgressBar::FilledWidth(int width, uint32_t position, uint32_t total) {
  if (!total || width <= 0) return 0;
  const uint64_t filled = uint64_t(width) * position / total;
  return filled > uint64_t(width) ? width : static_cast<int>(filled);
}

void ProgressBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(&client);
  const std::string text = PercentText(m_dwPos, m_dwTotal);
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), paper = GetSysColor(COLOR_WINDOW);
  SetTextAlign(dc, TA_CENTER);
  SIZE x = {};
  GetTextExtentPoint32A(dc, "X", 1, &x);
  const int tx = client.right / 2, ty = (client.bottom - x.cy) / 2;
  const int filled = FilledWidth(client.right, m_dwPos, m_dwTotal);
  // Each part is opaque text clipped to it, so the figure shows in both
  // schemes where it straddles the boundary.
  const RECT done = {0, 0, filled, client.bottom}, rest = {filled, 0, client.right, client.bottom};
  SetTextColor(dc, paper);
  SetBkColor(dc, ink);
  ExtTextOutA(dc, tx, ty, ETO_OPAQUE | ETO_CLIPPED, &done, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SetTextColor(dc, ink);
  SetBkColor(dc, paper);
  ExtTextOutA(dc, tx, ty, ETO_OPAQUE | ETO_CLIPPED, &rest, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  EndPaint(m_hWnd, &ps);
}

void ProgressBar::DrawItem(LPDRAWITEMSTRUCT) {}
