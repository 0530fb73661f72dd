// The engine's tab strip "DLLClassTabList": a row of named tabs drawn in
// 3-D with scroll arrows, reporting a new selection to its parent.
#include <cstring>
#include <functional>

#include "afx/catchall.h"
#include "afx/module.h"
#include "pages/controlfont.h"
#include "pages/tablist.h"

namespace {

int g_useCount = 0;
HBRUSH g_background = nullptr;

// The brush of the class lives as long as the library.
struct BackgroundBrush {
  ~BackgroundBrush() {
    if (g_background) DeleteObject(g_background);
  }
} g_backgroundOwner;

// Arrow cells: 16 x 15 pixels each.
constexpr int kCell = 16;
constexpr int kCellHeight = 15;

// The arrow areas, measured from the client's right edge, and their rows.
constexpr int kLeftArrowFrom = 40, kLeftArrowTo = 24;
constexpr int kRightArrowFrom = 24, kRightArrowTo = 8;
constexpr int kArrowTop = 5, kArrowBottom = 20;

bool InLeftArrow(const RECT& client, POINT p) {
  return p.x >= client.right - kLeftArrowFrom && p.x < client.right - kLeftArrowTo && p.y >= kArrowTop &&
         p.y < kArrowBottom;
}

bool InRightArrow(const RECT& client, POINT p) {
  return p.x >= client.right - kRightArrowFrom && p.x < client.right - kRightArrowTo && p.y >= kArrowTop &&
         p.y < kArrowBottom;
}

POINT PointOf(LPARAM lParam) {
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return p;
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The colour a tool-bar style bitmap's fixed colour stands for.
bool MapButtonColour(RGBQUAD* q) {
  struct Map {
    BYTE r, g, b;
    int sys;
  };
  static const Map maps[] = {
      {0, 0, 0, COLOR_BTNTEXT},
      {128, 128, 128, COLOR_BTNSHADOW},
      {192, 192, 192, COLOR_BTNFACE},
      {255, 255, 255, COLOR_BTNHIGHLIGHT},
  };
  for (const Map& m : maps) {
    if (q->rgbRed == m.r && q->rgbGreen == m.g && q->rgbBlue == m.b) {
      COLORREF c = GetSysColor(m.sys);
      q->rgbRed = GetRValue(c);
      q->rgbGreen = GetGValue(c);
      q->rgbBlue = GetBValue(c);
      return true;
    }
  }
  return false;
}

}  // namespace

BOOL CTabList::RegisterTabListClass() {
  ++g_useCount;
  if (!g_background) g_background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  WNDCLASSA cls = {};
  cls.style = CS_GLOBALCLASS | CS_VREDRAW;
  cls.lpfnWndProc = ::DefWindowProcA;
  cls.hInstance = afx::ThisModule();
  cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  cls.hbrBackground = g_background;
  cls.lpszClassName = TABLIST_CLASS_NAME;
  return afx::RegisterWindowClass(cls) ? TRUE : FALSE;
}

int CTabList::ClassUseCount() { return g_useCount; }

CTabList::CTabList()
    : m_hFont(nullptr),
      m_nSelected(-1),
      m_nFirstVisible(0),
      m_nFirstHidden(0),
      m_bHasFocus(0),
      m_hBackground(nullptr),
      m_nPrevSelected(-1),
      m_bArrowsShown(0),
      m_hArrows(nullptr),
      m_nPressedArrow(0),
      m_crFace(GetSysColor(COLOR_BTNFACE)),
      m_nLeftMargin(0),
      m_nArrowArea(42),
      m_hHighlightPen(nullptr),
      m_hFramePen(nullptr),
      m_hShadowPen(nullptr),
      m_hFacePen(nullptr),
      m_bOwnsFont(false) {
  bool stock = false;
  m_hFont = pages::CreateControlFont(nullptr, &stock);
  m_bOwnsFont = m_hFont != nullptr && !stock;
  RegisterTabListClass();
  m_hBackground = g_background;
  LoadArrowBitmap();
}

CTabList::~CTabList() {
  DeleteAllTabs();
  if (m_bOwnsFont && m_hFont) DeleteObject(m_hFont);
  m_hFont = nullptr;
  if (m_hArrows) DeleteObject(m_hArrows);
  m_hArrows = nullptr;
  --g_useCount;
}

void CTabList::DeleteAllTabs() {
  for (CTabItem* tab : m_tabs) delete tab;
  m_tabs.clear();
  m_nSelected = -1;
  m_nFirstVisible = 0;
  m_bArrowsShown = 0;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CTabList::LoadArrowBitmap() {
  if (m_hArrows) DeleteObject(m_hArrows);
  m_hArrows = nullptr;
  HINSTANCE module = afx::ThisModule();
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kTabListArrowBitmap), reinterpret_cast<LPCSTR>(RT_BITMAP));
  HGLOBAL block = found ? LoadResource(module, found) : nullptr;
  const BYTE* data = block ? static_cast<const BYTE*>(LockResource(block)) : nullptr;
  const DWORD size = found ? SizeofResource(module, found) : 0;
  if (!data || size < sizeof(BITMAPINFOHEADER)) return;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  if (header.biSize < sizeof header || header.biSize > size || header.biBitCount > 8 || header.biWidth <= 0 ||
      header.biCompression != BI_RGB)
    return;
  const DWORD colours = header.biClrUsed ? header.biClrUsed : (1u << header.biBitCount);
  const DWORD height = static_cast<DWORD>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  const DWORD rowBytes = ((static_cast<DWORD>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
  const DWORD tableEnd = header.biSize + colours * 4;
  if (colours > 256 || tableEnd > size || rowBytes * height > size - tableEnd) return;
  // The header with its colour table, the fixed colours in the button colours.
  std::string info(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD), '\0');
  std::memcpy(&info[0], &header, sizeof header);
  reinterpret_cast<BITMAPINFOHEADER*>(&info[0])->biSize = sizeof(BITMAPINFOHEADER);
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(&info[sizeof(BITMAPINFOHEADER)]);
  std::memcpy(table, data + header.biSize, colours * sizeof(RGBQUAD));
  for (DWORD i = 0; i < colours; ++i) MapButtonColour(&table[i]);
  HDC screen = GetDC(nullptr);
  m_hArrows = CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER*>(&info[0]), CBM_INIT, data + tableEnd,
                             reinterpret_cast<BITMAPINFO*>(&info[0]), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
}

int CTabList::MeasureWidth(const char* name) const {
  if (!name || !*name) return 16;
  HDC dc = GetDC(m_hWnd);
  if (!dc) return 16;
  HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, name, lstrlenA(name), &extent);
  if (old) SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  return 16 + extent.cx;
}

int CTabList::AddTab(const char* name) { return InsertTab(-1, name); }

int CTabList::InsertTab(int index, const char* name) {
  CTabItem* tab = new CTabItem(name ? name : "", MeasureWidth(name));
  if (index < 0 || index >= GetCount()) index = GetCount();
  try {
    m_tabs.insert(m_tabs.begin() + index, tab);
  } catch (...) {
    delete tab;
    throw;
  }
  m_bArrowsShown = AllFit(0) ? 0 : 1;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return index;
}

int CTabList::FindTab(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i]->m_strName == name) return static_cast<int>(i);
  return -1;
}

const char* CTabList::GetTabName(int index) const {
  return index >= 0 && index < GetCount() ? m_tabs[index]->m_strName.c_str() : nullptr;
}

int CTabList::GetTabWidth(int index) const { return index >= 0 && index < GetCount() ? m_tabs[index]->m_nWidth : 0; }

int CTabList::AvailableRight(const RECT& client) const {
  return client.right - (m_bArrowsShown ? m_nArrowArea : 0);
}

int CTabList::FindVisibleTab(const std::function<bool(int, const RECT&)>& match, RECT* found) const {
  RECT client;
  GetClientRect(&client);
  const int available = AvailableRight(client);
  int x = m_nLeftMargin;
  for (int j = m_nFirstVisible; j >= 0 && j < GetCount(); ++j) {
    const int width = m_tabs[j]->m_nWidth;
    if (x + width > available) return -1;
    const RECT tab = {x, client.top, x + width, client.bottom};
    if (match(j, tab)) {
      if (found) *found = tab;
      return j;
    }
    x += width + 1;
  }
  return -1;
}

void CTabList::GetTabRect(int index, RECT* rect) const {
  if (!rect) return;
  SetRectEmpty(rect);
  FindVisibleTab([&](int j, const RECT&) { return j == index; }, rect);
}

int CTabList::HitTest(POINT point) const {
  return FindVisibleTab(
      [&](int, const RECT& tab) {
        return point.x >= tab.left && point.x < tab.right && point.y >= tab.top && point.y < tab.bottom;
      },
      nullptr);
}

bool CTabList::AllFit(int from) const {
  RECT client;
  GetClientRect(&client);
  const int available = client.right - (from != 0 ? m_nArrowArea : 0);
  int x = m_nLeftMargin;
  for (int j = from < 0 ? 0 : from; j < GetCount(); ++j) {
    const int width = m_tabs[j]->m_nWidth;
    if (!(x + width < available)) return false;
    x += width + 1;
  }
  return true;
}

void CTabList::InvalidateTab(int index, bool selectedWidth) {
  if (!m_hWnd || index < 0) return;
  RECT r;
  GetTabRect(index, &r);
  if (IsRectEmpty(&r)) return;
  if (selectedWidth) InflateRect(&r, 1, 0);
  ::InvalidateRect(m_hWnd, &r, FALSE);
}

void CTabList::InvalidateArrows() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  RECT r = {client.right - kLeftArrowFrom, kArrowTop, client.right, kArrowBottom};
  ::InvalidateRect(m_hWnd, &r, FALSE);
}

int CTabList::Select(int index) {
  if (index < 0 || index >= GetCount() || index == m_nSelected) return -1;
  InvalidateTab(m_nSelected, true);
  RECT client;
  GetClientRect(&client);
  if (index != m_nFirstVisible && !IsRectEmpty(&client)) {
    RECT r;
    GetTabRect(index, &r);
    // Scroll until the tab is drawn. A tab too wide to be drawn even as the
    // first visible one never will be: the scrolling ends there.
    while (IsRectEmpty(&r) && m_nFirstVisible != index) {
      m_nFirstVisible = static_cast<short>(m_nFirstVisible + (m_nFirstVisible < index ? 1 : -1));
      if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      GetTabRect(index, &r);
    }
  }
  m_nPrevSelected = m_nSelected;
  m_nSelected = static_cast<short>(index);
  Notify();
  InvalidateTab(index, true);
  return index;
}

void CTabList::Notify() {
  if (!m_hWnd) return;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(m_hWnd)), kTabListSelChange),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CTabList::ScrollLeft() {
  if (m_nFirstVisible <= 0) return FALSE;
  --m_nFirstVisible;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return TRUE;
}

BOOL CTabList::ScrollRight() {
  if (AllFit(m_nFirstVisible) || m_nFirstVisible + 1 >= GetCount()) return FALSE;
  ++m_nFirstVisible;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return TRUE;
}

void CTabList::OnKillFocus(CWnd*) {
  Default();
  m_bHasFocus = 0;
  InvalidateTab(m_nSelected, true);
}

void CTabList::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (dc) Paint(dc);
  EndPaint(m_hWnd, &ps);
}

void CTabList::Paint(HDC target) {
  LayOutTabs();

  RECT client;
  GetClientRect(&client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(target);
  HBITMAP canvas = mem ? CreateCompatibleBitmap(target, w, h) : nullptr;
  if (!canvas) {
    if (mem) DeleteDC(mem);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(mem, canvas);
  FillBackground(mem, client);

  HGDIOBJ oldFont = m_hFont ? SelectObject(mem, m_hFont) : nullptr;
  SetTextColor(mem, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(mem, GetSysColor(COLOR_BTNFACE));
  SetBkMode(mem, OPAQUE);
  CreatePens();
  HGDIOBJ oldPen = SelectObject(mem, m_hFramePen);

  int selL = 0, selR = 0;
  const bool selectedDrawn = DrawTabs(mem, client, &selL, &selR);
  DrawBaseLines(mem, client, selectedDrawn, selL, selR);
  DrawArrows(mem, client);
  DrawOuterEdges(mem, client);

  BitBlt(target, 0, 0, w, h, mem, 0, 0, SRCCOPY);

  SelectObject(mem, oldPen);
  if (oldFont) SelectObject(mem, oldFont);
  SelectObject(mem, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(mem);
  DeletePens();
}

// Widths from the current font, a first visible tab that exists, and whether
// the scroll arrows are needed.
void CTabList::LayOutTabs() {
  if (m_hFont)
    for (CTabItem* tab : m_tabs) tab->m_nWidth = static_cast<short>(MeasureWidth(tab->m_strName.c_str()));
  if (m_nFirstVisible < 0 || m_nFirstVisible >= GetCount()) m_nFirstVisible = 0;
  m_bArrowsShown = AllFit(0) ? 0 : 1;
}

// The parent's button colour (WM_CTLCOLORBTN), else the class brush, else
// the system's button face.
void CTabList::FillBackground(HDC mem, const RECT& client) const {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(::SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(mem),
                                                                  reinterpret_cast<LPARAM>(m_hWnd)))
                        : nullptr;
  if (!brush) brush = m_hBackground ? m_hBackground : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  FillRect(mem, &client, brush);
}

void CTabList::CreatePens() {
  m_hHighlightPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  m_hFramePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  m_hShadowPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  m_hFacePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
}

void CTabList::DeletePens() {
  for (HPEN* pen : {&m_hHighlightPen, &m_hFramePen, &m_hShadowPen, &m_hFacePen}) {
    if (*pen) DeleteObject(*pen);
    *pen = nullptr;
  }
}

// Every tab from the first visible one that fits left of the arrows; records
// the first that does not. Answers whether the selected tab was drawn, and
// its left and right edges.
bool CTabList::DrawTabs(HDC mem, const RECT& client, int* selL, int* selR) {
  TEXTMETRICA tm = {};
  GetTextMetricsA(mem, &tm);
  const int count = GetCount();
  const int T = client.top, B = client.bottom, h = client.bottom - client.top;
  const int available = AvailableRight(client);
  int x = m_nLeftMargin;
  m_nFirstHidden = static_cast<short>(count);
  bool selectedDrawn = false;
  for (int j = m_nFirstVisible; j < count; ++j) {
    const CTabItem& tab = *m_tabs[j];
    const int L = x, R = x + tab.m_nWidth;
    if (R > available) {
      m_nFirstHidden = static_cast<short>(j);
      break;
    }
    RECT tr = {L, T, R, B};
    const bool selected = j == m_nSelected;
    const int textY = h / 2 - tm.tmHeight / 2 - (selected ? 1 : 0);
    ExtTextOutA(mem, L + 8, textY, ETO_CLIPPED, &tr, tab.m_strName.c_str(),
                static_cast<UINT>(tab.m_strName.size()), nullptr);
    if (selected) {
      selectedDrawn = true;
      *selL = L;
      *selR = R;
      if (m_bHasFocus) {
        RECT focus = tr;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(mem, &focus);
      }
      DrawSelectedFrame(mem, L, R, T, B);
    } else {
      DrawPlainFrame(mem, L, R, T, B);
    }
    x = R + 1;
  }
  return selectedDrawn;
}

// The selected tab stands two pixels taller and is open at the bottom.
void CTabList::DrawSelectedFrame(HDC mem, int L, int R, int T, int B) const {
  SelectObject(mem, m_hFramePen);
  MoveToEx(mem, L, B - 3, nullptr);
  LineTo(mem, L, T);
  LineTo(mem, R, T);
  LineTo(mem, R, B - 3);
  SelectObject(mem, m_hHighlightPen);
  MoveToEx(mem, L + 1, B - 1, nullptr);
  LineTo(mem, L + 1, T + 1);
  LineTo(mem, R - 2, T + 1);
  MoveToEx(mem, L + 2, B, nullptr);
  LineTo(mem, L + 2, T + 2);
  LineTo(mem, R - 2, T + 2);
  SelectObject(mem, m_hShadowPen);
  Line(mem, R - 1, T + 1, R - 1, B - 2);
  Line(mem, R - 2, T + 1, R - 2, B - 2);
}

// Any other tab sits on the base line.
void CTabList::DrawPlainFrame(HDC mem, int L, int R, int T, int B) const {
  SelectObject(mem, m_hFramePen);
  MoveToEx(mem, L, B - 3, nullptr);
  LineTo(mem, L, T + 2);
  LineTo(mem, R, T + 2);
  LineTo(mem, R, B - 3);
  SelectObject(mem, m_hHighlightPen);
  MoveToEx(mem, L + 1, B - 3, nullptr);
  LineTo(mem, L + 1, T + 3);
  LineTo(mem, R - 1, T + 3);
  SelectObject(mem, m_hShadowPen);
  Line(mem, R - 1, T + 3, R - 1, B - 3);
  SelectObject(mem, m_hFramePen);
  Line(mem, L, B - 3, R, B - 3);
  SelectObject(mem, m_hHighlightPen);
  Line(mem, L, B - 2, R, B - 2);
  Line(mem, L, B - 1, R, B - 1);
}

// The base lines beside the selected tab, which opens into the page area.
void CTabList::DrawBaseLines(HDC mem, const RECT& client, bool selectedDrawn, int selL, int selR) const {
  const int B = client.bottom;
  auto baseLines = [&](int from, int to) {
    if (to <= from) return;
    SelectObject(mem, m_hFramePen);
    Line(mem, from, B - 3, to, B - 3);
    SelectObject(mem, m_hHighlightPen);
    Line(mem, from, B - 2, to, B - 2);
    Line(mem, from, B - 1, to, B - 1);
  };
  if (selectedDrawn) {
    if (m_nSelected != m_nFirstVisible) baseLines(client.left + 2, selL);
    baseLines(selR, client.right);
  } else {
    baseLines(client.left + 2, client.right);
  }
}

// The left arrow while tabs lie before the first visible one, the right one
// while some did not fit; a pressed arrow uses its pressed cell.
void CTabList::DrawArrows(HDC mem, const RECT& client) const {
  if (!m_bArrowsShown || !m_hArrows) return;
  HDC cells = CreateCompatibleDC(mem);
  if (!cells) return;
  HGDIOBJ oldCells = SelectObject(cells, m_hArrows);
  if (m_nFirstVisible > 0)
    BitBlt(mem, client.right - kLeftArrowFrom, kArrowTop, kCell, kCellHeight, cells,
           (m_nPressedArrow == 1 ? 2 : 0) * kCell, 0, SRCCOPY);
  if (m_nFirstHidden < GetCount())
    BitBlt(mem, client.right - kRightArrowFrom, kArrowTop, kCell, kCellHeight, cells,
           (m_nPressedArrow == 2 ? 3 : 1) * kCell, 0, SRCCOPY);
  SelectObject(cells, oldCells);
  DeleteDC(cells);
}

// The strip's left edge and the stub of its right edge.
void CTabList::DrawOuterEdges(HDC mem, const RECT& client) const {
  SelectObject(mem, m_hFramePen);
  Line(mem, client.left, client.bottom, client.left, client.top + 2);
  Line(mem, client.right - 1, client.bottom, client.right - 1, client.bottom - 3);
}

LRESULT CTabList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SIZE: {
      LRESULT r = Default();
      if (AllFit(0)) {
        m_bArrowsShown = 0;
        m_nFirstVisible = 0;
      } else {
        m_bArrowsShown = 1;
      }
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return r;
    }
    case WM_LBUTTONDOWN: {
      SetCapture(m_hWnd);
      Default();
      m_nPressedArrow = 0;
      const POINT p = PointOf(lParam);
      const int hit = HitTest(p);
      if (hit >= 0 && hit != m_nSelected) {
        Select(hit);
      } else if (m_bArrowsShown) {
        RECT client;
        GetClientRect(&client);
        if (InLeftArrow(client, p))
          m_nPressedArrow = 1;
        else if (InRightArrow(client, p))
          m_nPressedArrow = 2;
        if (m_nPressedArrow) InvalidateArrows();
      }
      ::SetFocus(m_hWnd);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == m_hWnd) ReleaseCapture();
      Default();
      const POINT p = PointOf(lParam);
      RECT client;
      GetClientRect(&client);
      if (m_nPressedArrow == 1 && InLeftArrow(client, p))
        ScrollLeft();
      else if (m_nPressedArrow == 2 && InRightArrow(client, p))
        ScrollRight();
      m_nPressedArrow = 0;
      InvalidateArrows();
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT:
          if (m_nSelected >= 0) Select(m_nSelected - 1);
          return 0;
        case VK_RIGHT:
          if (m_nSelected >= 0) Select(m_nSelected + 1);
          return 0;
        case VK_RETURN:
          ScrollLeft();
          return 0;
        case VK_SPACE:
          ScrollRight();
          return 0;
        default:
          return Default();
      }
    case WM_SETFOCUS: {
      LRESULT r = Default();
      m_bHasFocus = 1;
      InvalidateTab(m_nSelected, true);
      return r;
    }
    case WM_SETFONT:
      return 0;  // the strip keeps its own font
    case WM_SYSCOLORCHANGE: {
      LRESULT r = Default();
      LoadArrowBitmap();
      return r;
    }
    case kWmHelpHitTest: {
      const int id = ::GetDlgCtrlID(m_hWnd);
      return id ? 0x50000 + id : 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
