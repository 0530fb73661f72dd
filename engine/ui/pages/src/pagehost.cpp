// The engine's page host: a dialog with a tab strip, its pages, the current
// page and the broadcast of page notifications.
#include "afx/catchall.h"
#include "afx/ddx.h"
#include "afx/help.h"
#include "afx/module.h"
#include "ctl3d/ctl3d.h"
#include "pages/helpmap.h"
#include "pages/tabpage.h"

IMPLEMENT_DYNAMIC(CTabPageDialog, CDialog)

namespace {

// The module's path with everything after its last "." replaced by "hlp".
std::string DefaultHelpFile() {
  std::string path = afx::ModulePath();
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot + 1) + "hlp";
}

bool ScreenRectOfItem(HWND dialog, UINT id, RECT* rect) {
  HWND item = id ? GetDlgItem(dialog, static_cast<int>(id)) : nullptr;
  return item && GetWindowRect(item, rect);
}

}  // namespace

CTabPageDialog::CTabPageDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent),
      m_bPagesLockUpdate(0),
      m_bBoxedPageArea(0),
      m_nPageAreaId(0),
      m_nTabListId(0),
      m_pCurrentPage(nullptr),
      m_bSending(0),
      m_bOwnsPages(0),
      m_strHelpFile(DefaultHelpFile()) {}

CTabPageDialog::~CTabPageDialog() {
  // While this object is whole, so that WM_DESTROY takes the current page's
  // controls with it.
  if (m_hWnd) DestroyWindow();
  if (m_bOwnsPages) DeleteAllPages();
}

BOOL CTabPageDialog::SetTabListId(UINT id) {
  m_nTabListId = static_cast<WORD>(id);
  return TRUE;
}

BOOL CTabPageDialog::SetPageAreaId(UINT id) {
  m_nPageAreaId = static_cast<WORD>(id);
  return TRUE;
}

void CTabPageDialog::AddPage(const char* tabText, CTABPage* page) {
  m_pages.push_back(page);
  try {
    m_tabList.AddTab(tabText);
  } catch (...) {
    m_pages.pop_back();
    throw;
  }
}

CTABPage* CTabPageDialog::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CTABPage* CTabPageDialog::FindPageByName(const char* text) const { return GetPage(m_tabList.FindTab(text)); }

void CTabPageDialog::SelectPage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  if (!m_pCurrentPage) {
    m_pCurrentPage = m_pages[static_cast<size_t>(index)];
    if (m_pCurrentPage) m_pCurrentPage->CreateAtPlaceholder(m_nPageAreaId, nullptr);
  }
  m_tabList.Select(index);
}

void CTabPageDialog::SwitchPage() {
  const int index = m_tabList.GetCurSel();
  if (index < 0 || index >= GetPageCount()) return;
  CTABPage* page = m_pages[static_cast<size_t>(index)];
  if (page == m_pCurrentPage) return;

  if (m_pCurrentPage && !m_pCurrentPage->UpdateData(TRUE)) {
    // A value failed validation: the page stays, and so does its tab.
    HWND focus = ::GetFocus();
    m_tabList.Select(m_tabList.GetPrevSel());
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    return;
  }

  const bool hostLocks = m_bPagesLockUpdate == 0;
  if (hostLocks) pages::LockUpdates(m_hWnd);
  if (m_pCurrentPage) m_pCurrentPage->DestroyControls();
  if (hostLocks) pages::LockUpdates(nullptr);

  m_pCurrentPage = page;

  if (hostLocks) pages::LockUpdates(m_hWnd);
  if (m_pCurrentPage) {
    m_pCurrentPage->CreateAtPlaceholder(m_nPageAreaId, nullptr);
    if (hostLocks) CTL3DSUBCLASSDLGEX(m_hWnd, CTL3D_ALL);
    m_pCurrentPage->UpdateData(FALSE);
  }
  if (hostLocks) pages::LockUpdates(nullptr);
}

void CTabPageDialog::SendNotify(WORD code, WORD wParam, DWORD lParam) {
  pages::SendingScope sending(m_bSending);
  Broadcast(code, wParam, lParam);
}

BOOL CTabPageDialog::DeleteAllPages() {
  while (!m_pages.empty()) {
    CTABPage* page = m_pages.back();
    if (!page) return FALSE;
    if (page == m_pCurrentPage) m_pCurrentPage = nullptr;
    m_pages.pop_back();
    delete page;
  }
  return TRUE;
}

void CTabPageDialog::Broadcast(WORD code, WORD wParam, DWORD lParam) {
  const size_t count = m_pages.size();
  if (!m_bSending) OnPageNotify(code, wParam, lParam);
  for (size_t i = count; i-- > 0;) {
    // A receiver may have changed the list meanwhile.
    if (i >= m_pages.size()) continue;
    if (CTABPage* page = m_pages[i]) page->ReceiveNotify(code, wParam, lParam);
  }
}

void CTabPageDialog::OnPageNotify(WORD, WORD, DWORD) {}

void CTabPageDialog::PrepareControl(HWND) {}

BOOL CTabPageDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return m_pCurrentPage ? m_pCurrentPage->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
}

BOOL CTabPageDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (lParam && m_nTabListId && id == m_nTabListId && code == kTabListSelChange) {
    SwitchPage();
    return TRUE;
  }
  // Notifications of controls that a page's own data exchange writes into.
  if (lParam && afx::IsNotifyLockedOut(m_hWnd)) return TRUE;
  if (CDialog::OnCommand(wParam, lParam)) return TRUE;
  return OnCmdMsg(id, code, nullptr, nullptr);
}

void CTabPageDialog::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CTabPageDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_nTabListId) m_tabList.SubclassDlgItem(m_nTabListId, this);
  RECT strip, area;
  if (ScreenRectOfItem(m_hWnd, m_nTabListId, &strip) && ScreenRectOfItem(m_hWnd, m_nPageAreaId, &area)) {
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&strip), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    if (!m_bBoxedPageArea) area.top = strip.bottom;
    area.left = strip.left;
    area.right = strip.right;
    MoveWindow(::GetDlgItem(m_hWnd, m_nPageAreaId), area.left, area.top, area.right - area.left,
               area.bottom - area.top, FALSE);
  }
  return TRUE;
}

LRESULT CTabPageDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pCurrentPage && message != WM_DESTROY && message != WM_CLOSE && message != WM_NCDESTROY) {
    CTABPage* page = m_pCurrentPage;
    afx::CatchAllVoid([&] { page->ProcessExtraMsg(message, wParam, lParam); });
  }
  switch (message) {
    case WM_DESTROY:
      if (m_pCurrentPage) {
        m_pCurrentPage->DestroyControls();
        // A window made again from this object starts without a page.
        m_pCurrentPage = nullptr;
      }
      return Default();
    case kWmHelp:
      if (OnHelpKey()) return TRUE;
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CTabPageDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT area;
  if (dc && m_nPageAreaId && ScreenRectOfItem(m_hWnd, m_nPageAreaId, &area)) {
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    DrawPageFrame(dc, area);
  }
  EndPaint(m_hWnd, &ps);
}

void CTabPageDialog::DrawPageFrame(HDC dc, const RECT& rect) {
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  const int y0 = T - 2;
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, black);
  auto poly = [&](HPEN pen, std::initializer_list<POINT> points) {
    SelectObject(dc, pen);
    Polyline(dc, points.begin(), static_cast<int>(points.size()));
  };
  if (!m_bBoxedPageArea) {
    poly(black, {{L, y0}, {L, B}, {R, B}, {R, y0}});
    poly(highlight, {{L + 1, y0}, {L + 1, B - 1}});
    poly(highlight, {{L + 2, y0}, {L + 2, B - 2}});
  } else {
    poly(black, {{L, y0}, {L, B}, {R, B}, {R, y0}, {L, y0}});
    poly(highlight, {{R - 1, y0 + 1}, {L + 1, y0 + 1}, {L + 1, B - 1}});
    poly(highlight, {{R - 2, y0 + 2}, {L + 2, y0 + 2}, {L + 2, B - 2}});
  }
  poly(shadow, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, y0 - 1}});
  poly(shadow, {{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, y0 - 1}});
  SelectObject(dc, old);
  DeleteObject(black);
  DeleteObject(highlight);
  DeleteObject(shadow);
}

std::vector<DWORD> CTabPageDialog::LoadHelpMap(LPCSTR name) {
  std::vector<DWORD> out;
  std::vector<pages::HelpPair> pairs;
  if (!name || !pages::LoadHelpMap(afx::ThisModule(), name, &pairs)) return out;
  // A map whose first pair is the end pair still names the dialog's context.
  if (pairs.empty()) return {0, 0};
  for (const pages::HelpPair& p : pairs) {
    out.push_back(p.id);
    out.push_back(p.context);
  }
  return out;
}

BOOL CTabPageDialog::OnHelpKey() {
  bool fromPage = false;
  HWND focus = ::GetFocus();
  RECT focusRect, r;
  if (focus && ::IsChild(m_hWnd, focus) && ::GetWindowRect(focus, &focusRect)) {
    const POINT corner = {focusRect.left, focusRect.top};
    fromPage = (ScreenRectOfItem(m_hWnd, m_nPageAreaId, &r) && PtInRect(&r, corner)) ||
               (ScreenRectOfItem(m_hWnd, m_nTabListId, &r) && PtInRect(&r, corner));
  }
  std::vector<DWORD> map;
  if (fromPage)
    map = m_pCurrentPage ? LoadHelpMap(m_pCurrentPage->m_lpszTemplateName) : std::vector<DWORD>();
  else
    map = LoadHelpMap(MAKEINTRESOURCEA(m_nIDTemplate));
  if (map.size() >= 2) {
    afx::WinHelp(m_hWnd, m_strHelpFile.c_str(), HELP_CONTEXT, map[1]);
    return TRUE;
  }
  return m_pCurrentPage && m_pCurrentPage->ProcessExtraMsg(kWmHelp, VK_F1, 0) != 0;
}
