#include "devframe/devicepage.h"

#include <cstring>

#include "afx/catchall.h"
#include "afx/help.h"
#include "afx/module.h"
#include "devframe/driverlog.h"
#include "except/zexception.h"
#include "pages/helpmap.h"

IMPLEMENT_DYNCREATE(TmpDllDlg, CWnd)
IMPLEMENT_DYNAMIC(CDevicePage, CTABPage)
IMPLEMENT_DYNAMIC(CDevicePageEx, CDevicePage)

namespace {

const char kNoBroadcast[] = "----- Driver Page Warning: no broadcast entry point.";

}  // namespace

LRESULT TmpDllDlg::DefWindowProc(UINT, WPARAM, LPARAM) { return -1; }

// --- CDevicePage ---------------------------------------------------------------------

#define ZB_DEVICE_PAGE_FIELDS                                                                    \
  m_pMessageWnd(nullptr), m_pDriver(nullptr), m_pHandleMap(nullptr), m_hHelpMap(nullptr),        \
      m_pfnBroadcast(nullptr), m_dwPageError(kPageGood), m_dwHelpMapSize(0)

CDevicePage::CDevicePage(LPCSTR templateName, CTabPageDialog* host)
    : CTABPage(templateName, host), CProfileSection(), ZB_DEVICE_PAGE_FIELDS {
  m_pMessageWnd = zb::NewOrThrow<TmpDllDlg>();
  try {
    m_pHandleMap = zb::NewOrThrow<std::map<HWND, TmpDllDlg*>>();
  } catch (...) {
    delete m_pMessageWnd;
    throw;
  }
}

CDevicePage::CDevicePage(UINT templateId, CTabPageDialog* host)
    : CDevicePage(MAKEINTRESOURCEA(templateId), host) {}

CDevicePage::CDevicePage(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule)
    : CDevicePage(MAKEINTRESOURCEA(templateId), host) {
  m_hInstance = resourceModule;
}

#undef ZB_DEVICE_PAGE_FIELDS

CDevicePage::~CDevicePage() {
  // The controls first, while this page's hooks can still be told.
  if (m_pControls) afx::CatchAllVoid([&] { CDevicePage::DestroyControls(); });
  FreeHelpMap();
  DropTemporaries();
  delete m_pHandleMap;
  m_pHandleMap = nullptr;
  if (m_pMessageWnd) {
    m_pMessageWnd->Detach();
    m_pMessageWnd->m_hWnd = nullptr;
  }
  delete m_pMessageWnd;
  m_pMessageWnd = nullptr;
}

void CDevicePage::SetDriver(CDeviceDriver* driver) { m_pDriver = driver; }

void CDevicePage::SetPageName(UINT id) { LoadResString(&m_strPageName, id); }

void CDevicePage::Log(const char* text) {
  CDriverLog* log = m_pDriver ? m_pDriver->m_pDriverLog : nullptr;
  if (!log) return;
  const std::string prefix = zb::GuardMemory([&] { return m_strPageName + ": "; });
  log->WriteLabelNumber(prefix.c_str(), m_dwPageError);
  const std::string line = zb::GuardMemory([&] { return prefix + (text ? text : ""); });
  log->WriteLine(line.c_str());
}

bool CDevicePage::HostWindowReady() {
  if (m_dwPageError != kPageGood) return false;
  if (m_pHost && m_pHost->m_hWnd && IsWindow(m_pHost->m_hWnd)) return true;
  m_dwPageError = kPageNoParent;
  Log("No parent.");
  return false;
}

void CDevicePage::ControlMissing() {
  m_dwPageError = kPageNoControl;
  Log("Failed to access visual item.");
}

void CDevicePage::PrepareControl(HWND control) {
  if (!m_pDriver || !control) return;
  m_pDriver->SetControlFont(m_pHost ? m_pHost->m_hWnd : nullptr, FALSE, control);
  if (m_pDriver->m_pfnCtl3dSubclassCtl) m_pDriver->m_pfnCtl3dSubclassCtl(control);
}

const void* CDevicePage::LoadHelpMap() {
  if (m_hHelpMap) return nullptr;
  HRSRC found = FindResourceA(m_hInstance, m_lpszTemplateName, MAKEINTRESOURCEA(kHelpMapType));
  if (!found) return nullptr;
  HGLOBAL block = LoadResource(m_hInstance, found);
  const void* data = block ? LockResource(block) : nullptr;
  if (!data) return nullptr;
  m_hHelpMap = block;
  m_dwHelpMapSize = SizeofResource(m_hInstance, found);
  return data;
}

void CDevicePage::FreeHelpMap() {
  // Win32 resources need no unlocking or freeing: forgetting the handle is
  // all that is left.
  m_hHelpMap = nullptr;
  m_dwHelpMapSize = 0;
}

std::string CDevicePage::HelpFilePath() {
  std::string path = afx::ModulePath();
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    path.resize(dot);
  return path + ".HLP";
}

LRESULT CDevicePage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hostWnd = m_pHost ? m_pHost->m_hWnd : nullptr;
  if (!hostWnd || !IsWindow(hostWnd)) return 0;

  if (message == kWmHelp && wParam == VK_F1 && lParam == 0) {
    if (!m_pControls) return 0;
    const void* map = LoadHelpMap();
    if (!map) return 0;
    DWORD context = 0;
    const bool readable = pages::HelpMapDialogContext(map, m_dwHelpMapSize, &context);
    FreeHelpMap();
    if (!readable) return 0;
    afx::WinHelp(hostWnd, HelpFilePath().c_str(), HELP_CONTEXT, context);
    return 1;
  }

  // Child notifications of the host reach this module's control objects
  // (owner-draw, colours, scrolling) through the stand-in window object.
  if (!m_pMessageWnd) return -1;
  const bool attached = m_pMessageWnd->Attach(hostWnd) != FALSE;
  if (!attached) m_pMessageWnd->Name(hostWnd);
  LRESULT result = AfxCallWndProc(m_pMessageWnd, hostWnd, message, wParam, lParam);
  if (attached)
    m_pMessageWnd->Detach();
  else
    m_pMessageWnd->m_hWnd = nullptr;
  return result;
}

void CDevicePage::NotifyParent(WORD code, WORD wParam, DWORD lParam) {
  pages::SendingScope sending(m_bSending);
  if (m_pfnBroadcast)
    m_pfnBroadcast(m_pHost, code, wParam, lParam);
  else if (m_pDriver && m_pDriver->m_pDriverLog)
    m_pDriver->m_pDriverLog->WriteLine(kNoBroadcast);
}

WORD CDevicePage::DestroyControls() { return CTABPage::DestroyControls(); }

void CDevicePage::SettingsDoData(CDataExchange* pDX) { CTABPage::SettingsDoData(pDX); }

void CDevicePage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  CTABPage::ProcessNotification(code, wParam, lParam);
}

BOOL CDevicePage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return CTABPage::OnCmdMsg(id, code, extra, handlerInfo);
}

WORD CDevicePage::CreateControls(int x, int y, CWnd* parent) {
  return CTABPage::CreateControls(x, y, static_cast<CTabPageDialog*>(parent)) ? 1 : 0;
}

CWnd* CDevicePage::WndFromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* held = CWnd::FromHandlePermanent(hWnd)) return held;
  if (!m_pHandleMap) return nullptr;
  auto it = m_pHandleMap->find(hWnd);
  if (it != m_pHandleMap->end()) return it->second;
  TmpDllDlg* wnd = zb::NewOrThrow<TmpDllDlg>();
  wnd->Name(hWnd);
  try {
    zb::GuardMemory([&] { (*m_pHandleMap)[hWnd] = wnd; });
  } catch (...) {
    delete wnd;
    throw;
  }
  return wnd;
}

void CDevicePage::OnAfterDestroy() {
  CTABPage::OnAfterDestroy();
  DropTemporaries();
}

void CDevicePage::DropTemporaries() {
  if (!m_pHandleMap) return;
  for (auto& entry : *m_pHandleMap) delete entry.second;  // named, never held
  m_pHandleMap->clear();
}

// --- CDevicePageEx ---------------------------------------------------------------------

CDevicePageEx::CDevicePageEx(LPCSTR templateName, CTabPageDialog* host) : CDevicePage(templateName, host) {
  PageKind = kPageKindJoin;
}

CDevicePageEx::CDevicePageEx(UINT templateId, CTabPageDialog* host) : CDevicePage(templateId, host) {
  PageKind = kPageKindJoin;
}

CDevicePageEx::CDevicePageEx(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule)
    : CDevicePage(templateId, host, resourceModule) {
  PageKind = kPageKindJoin;
}
