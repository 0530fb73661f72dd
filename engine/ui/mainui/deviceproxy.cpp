#include "deviceproxy.h"

#include "afx/exception.h"
#include "afx/object.h"
#include "afx/pointers.h"
#include "binding/scannerds.h"
#include "entry/instance.h"

CDevicePageProxy::CDevicePageProxy(CDataSourceInstance* instance, CTabPageDialog* host)
    : CTABPage(kTemplateId, host), m_pDevicePage(nullptr), m_pInstance(instance), m_bNotCreated(1) {
  PageKind = kPageKindProxy;
}

CDevicePageProxy::~CDevicePageProxy() {
  // The device page's controls are the module's to destroy; nothing of the
  // proxy's own template was ever built.
  m_pControls = nullptr;
}

namespace {

ScannerDS* Binding(CDataSourceInstance* instance) {
  if (!afx::IsReadable(instance, sizeof *instance)) return nullptr;
  ScannerDS* binding = instance->GetDriver();
  return binding && binding->IsLoaded() ? binding : nullptr;
}

// A device page is a page object of the shared design; the engine reads
// its two words in place, and only from an object that is readable that far.
const CTABPage* AsPage(CObject* page) {
  if (!afx::IsReadable(page, sizeof(CTABPage))) return nullptr;
  return static_cast<const CTABPage*>(static_cast<const void*>(page));
}

}  // namespace

WORD CDevicePageProxy::DevicePageKind(CObject* page) {
  const CTABPage* p = AsPage(page);
  return p ? p->PageKind : 0;
}

WORD CDevicePageProxy::DevicePageSending() const {
  const CTABPage* p = AsPage(m_pDevicePage);
  return p ? p->m_bSending : 0;
}

bool CDevicePageProxy::Usable() const { return m_pDevicePage && Binding(m_pInstance); }

BOOL CDevicePageProxy::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (!Usable()) return FALSE;
  return Binding(m_pInstance)->OnCommandMsg(m_pDevicePage, id, code, extra, handlerInfo);
}

BOOL CDevicePageProxy::CreateAtPlaceholder(UINT placeholderId, CTabPageDialog* host) {
  m_bNotCreated = 0;
  if (host) m_pHost = host;
  POINT corner;
  if (!Usable() || !m_pHost || !pages::PlaceholderCorner(m_pHost->m_hWnd, placeholderId, &corner)) return FALSE;
  // The current host, always: a device page must never build on a host it
  // was given for an earlier dialog.
  return Binding(m_pInstance)->CreateControls(m_pDevicePage, corner.x, corner.y, m_pHost) != 0;
}

WORD CDevicePageProxy::DestroyControls() {
  if (!Usable()) return 1;
  return Binding(m_pInstance)->DestroyControls(m_pDevicePage);
}

LRESULT CDevicePageProxy::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bNotCreated || !Usable()) return -1;
  return Binding(m_pInstance)->ProcessExtraMsg(m_pDevicePage, message, wParam, lParam);
}

void CDevicePageProxy::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  if (!Usable()) return;
  // A failing device page must not stop the delivery to the other pages.
  try {
    Binding(m_pInstance)->ProcessNotification(m_pDevicePage, code, wParam, lParam);
  } catch (CException* e) {
    if (e) e->Delete();
  }
}

void CDevicePageProxy::ReceiveNotify(WORD code, WORD wParam, DWORD lParam) {
  m_bSending = DevicePageSending();
  CTABPage::ReceiveNotify(code, wParam, lParam);
}

void CDevicePageProxy::DoDataExchange(CDataExchange* pDX) {
  if (!Usable()) return;
  Binding(m_pInstance)->SettingsDoData(m_pDevicePage, pDX);
}
