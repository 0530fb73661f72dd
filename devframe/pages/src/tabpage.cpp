// The page mechanics that the engine and every device module share: the
// controls of a page's template built on the host dialog and destroyed
// again, data exchange with them, and notifications through the host.
#include "pages/tabpage.h"

#include "afx/catchall.h"
#include "afx/ddx.h"
#include "afx/dlginit.h"
#include "afx/module.h"
#include "afx/seams.h"
#include "pages/dlgtemplate.h"

IMPLEMENT_DYNAMIC(CTABPage, CCmdTarget)

namespace pages {

namespace {
LockUpdateHook g_lockHook = nullptr;
}

void SetLockUpdateHook(LockUpdateHook hook) { g_lockHook = hook; }

BOOL LockUpdates(HWND window) { return g_lockHook ? g_lockHook(window) : LockWindowUpdate(window); }

bool PlaceholderCorner(HWND host, UINT placeholderId, POINT* corner) {
  if (!host || !IsWindow(host) || placeholderId == 0 || !corner) return false;
  HWND placeholder = GetDlgItem(host, static_cast<int>(placeholderId));
  RECT r;
  if (!placeholder || !GetWindowRect(placeholder, &r)) return false;
  *corner = {r.left, r.top};
  return ScreenToClient(host, corner) != FALSE;
}

}  // namespace pages

namespace {

const char kInternalError[] = "Internal Application Error";

HWND HostWindow(const CTabPageDialog* host) { return host ? host->m_hWnd : nullptr; }

// The window text of an item whose text is an ordinal (a picture control's
// resource): 0xFF and the ordinal's two bytes, as the system reads it.
std::string OrdinalText(WORD ordinal) {
  std::string text(1, '\xFF');
  text.push_back(static_cast<char>(LOBYTE(ordinal)));
  text.push_back(static_cast<char>(HIBYTE(ordinal)));
  return text;
}

}  // namespace

CTABPage::CTABPage(LPCSTR templateName, CTabPageDialog* host)
    : m_lpszTemplateName(templateName),
      m_pControls(nullptr),
      m_hControls(nullptr),
      m_nControls(0),
      m_pHost(host),
      m_bSending(0),
      m_hInstance(afx::ThisModule()),
      PageKind(kPageKindPlain),
      m_bDestroying(0) {}

CTABPage::CTABPage(UINT templateId, CTabPageDialog* host)
    : CTABPage(MAKEINTRESOURCEA(templateId), host) {}

CTABPage::CTABPage(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule)
    : CTABPage(MAKEINTRESOURCEA(templateId), host) {
  m_hInstance = resourceModule;
}

CTABPage::~CTABPage() {
  if (m_pControls) afx::CatchAllVoid([&] { CTABPage::DestroyControls(); });
}

void CTABPage::PrepareControl(HWND control) {
  if (m_pHost) m_pHost->PrepareControl(control);
}

BOOL CTABPage::CreateAtPlaceholder(UINT placeholderId, CTabPageDialog* host) {
  if (host) m_pHost = host;
  POINT corner;
  if (!pages::PlaceholderCorner(HostWindow(m_pHost), placeholderId, &corner)) return FALSE;
  return CreateControls(corner.x, corner.y, host);
}

BOOL CTABPage::CreateControls(int x, int y, CTabPageDialog* host) {
  if (host) m_pHost = host;
  // A page asked again while its controls exist rebuilds them rather than
  // leaving the first set behind.
  if (m_pControls) DestroyControls();
  OnBeforeCreate();
  if (!CreateControlsFromTemplate(x, y)) return FALSE;
  if (!afx::ExecuteDlgInit(HostWindow(m_pHost), m_hInstance, m_lpszTemplateName)) return FALSE;
  OnInitPage();
  return TRUE;
}

BOOL CTABPage::CreateControlsFromTemplate(int x, int y) {
  HWND hostWnd = HostWindow(m_pHost);
  if (!hostWnd || !IsWindow(hostWnd)) return FALSE;
  const bool lock = m_pHost->m_bPagesLockUpdate != 0;
  if (lock) pages::LockUpdates(hostWnd);
  struct Unlock {
    bool on;
    ~Unlock() {
      if (on) pages::LockUpdates(nullptr);
    }
  } unlock{lock};

  HFONT font = reinterpret_cast<HFONT>(SendMessageA(hostWnd, WM_GETFONT, 0, 0));
  pages::DialogTemplate t;
  if (!pages::LoadDialogTemplate(m_hInstance, m_lpszTemplateName, &t)) return FALSE;
  m_nControls = t.itemCount;

  HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (static_cast<size_t>(t.itemCount) + 1) * sizeof(HWND));
  HWND* controls = block ? static_cast<HWND*>(LocalLock(block)) : nullptr;
  if (!controls) {
    if (block) LocalFree(block);
    return FALSE;
  }
  m_hControls = block;
  m_pControls = controls;

  for (size_t i = 0; i < t.items.size(); ++i) {
    const pages::DialogItem& item = t.items[i];
    // Dialog units of the host: a page lands where the host's font puts it.
    RECT r = {item.x, item.y, item.cx, item.cy};
    MapDialogRect(hostWnd, &r);
    DWORD style = item.style;
    if (lock) style &= ~static_cast<DWORD>(WS_VISIBLE);
    LPCSTR cls = item.className.empty() ? MAKEINTATOM(item.classAtom) : item.className.c_str();
    const std::string text = item.textIsOrdinal ? OrdinalText(item.textOrdinal) : item.text;
    HWND control = CreateWindowExA(item.exStyle, cls, text.c_str(), style, r.left + x, r.top + y, r.right, r.bottom,
                                   hostWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), m_hInstance,
                                   nullptr);
    controls[i] = control;
    if (!control) continue;
    if (font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    PrepareControl(control);
    if (lock) ShowWindow(control, SW_SHOW);
  }
  controls[t.items.size()] = nullptr;
  return TRUE;
}

BOOL CTABPage::UpdateData(BOOL save) {
  if (m_bDestroying || !m_pHost) return FALSE;
  CDataExchange dx(m_pHost, save);
  // The exchange writes into the controls; their notifications to the host
  // are not the user's.
  afx::CNotifyLockout lockout(m_pHost->m_hWnd);
  bool report = false;
  try {
    DoDataExchange(&dx);
    return TRUE;
  } catch (CException* e) {
    report = !(e && e->IsKindOf(RUNTIME_CLASS(CUserException)));
    if (e) e->Delete();
  } catch (...) {
    report = true;
  }
  if (report) afx::MessageBox(m_pHost->m_hWnd, kInternalError, nullptr, MB_OK | MB_ICONSTOP);
  return FALSE;
}

void CTABPage::SettingsDoData(CDataExchange* pDX) { DoDataExchange(pDX); }

WORD CTABPage::DestroyControls() {
  OnDestroyPage();
  m_bDestroying = 1;
  if (m_pControls) {
    for (WORD i = 0; i < m_nControls; ++i)
      if (m_pControls[i] && IsWindow(m_pControls[i])) DestroyWindow(m_pControls[i]);
    LocalUnlock(m_hControls);
    LocalFree(m_hControls);
    m_pControls = nullptr;
    m_hControls = nullptr;
  }
  m_bDestroying = 0;
  OnAfterDestroy();
  return 1;
}

LRESULT CTABPage::ProcessExtraMsg(UINT, WPARAM, LPARAM) { return -1; }

void CTABPage::OnBeforeCreate() { m_bDestroying = 0; }
void CTABPage::OnInitPage() {}
void CTABPage::OnDestroyPage() {}
void CTABPage::OnAfterDestroy() { m_bDestroying = 0; }
void CTABPage::ProcessNotification(WORD, WORD, DWORD) {}

void CTABPage::NotifyParent(WORD code, WORD wParam, DWORD lParam) {
  pages::SendingScope sending(m_bSending);
  if (m_pHost) m_pHost->Broadcast(code, wParam, lParam);
}

void CTABPage::ReceiveNotify(WORD code, WORD wParam, DWORD lParam) {
  if (!m_bSending) ProcessNotification(code, wParam, lParam);
}

void CTABPage::DoDataExchange(CDataExchange* pDX) {
  if (pDX) pDX->m_pDlgWnd = m_pHost;
}

std::vector<HWND> CTABPage::GetControls() const {
  std::vector<HWND> out;
  if (m_pControls) out.assign(m_pControls, m_pControls + m_nControls);
  return out;
}
