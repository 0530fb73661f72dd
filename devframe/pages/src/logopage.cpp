#include "devframe/devicepage.h"
#include "devframe/logobutton.h"
#include "devframe/pages_res.h"
#include "except/zexception.h"

IMPLEMENT_DYNAMIC(CLogoPage, CDevicePageEx)

BEGIN_MESSAGE_MAP(CLogoPage, CDevicePageEx)
END_MESSAGE_MAP()

CLogoPage::CLogoPage(CTabPageDialog* host) : CDevicePageEx(IDD_LOGO_PAGE, host), m_pButton(nullptr) {
  m_pButton = zb::NewOrThrow<CLogoButton>();
}

CLogoPage::~CLogoPage() {
  delete m_pButton;
  m_pButton = nullptr;
}

void CLogoPage::OnInitPage() {
  if (!HostWindowReady()) return;
  CDevicePageEx::OnInitPage();
  if (!m_pButton) return;
  // The button of the previous showing went with its control.
  if (m_pButton->m_hWnd) m_pButton->Detach();
  if (!GetDlgItem(m_pHost->m_hWnd, IDC_LOGO_BUTTON)) {
    ControlMissing();
    return;
  }
  // A module without the logo bitmaps shows an empty button.
  m_pButton->AutoLoad(IDC_LOGO_BUTTON, m_pHost);
}

void CLogoPage::DoDataExchange(CDataExchange* pDX) { CDevicePageEx::DoDataExchange(pDX); }

CObject* CreateLogoPage(CTabPageDialog* host, CDeviceDriver* device, EXBROADCASTPROC broadcast) {
  CLogoPage* page = nullptr;
  try {
    page = new CLogoPage(host);
  } catch (CException* e) {
    if (e && !zb::IsMemoryException(e)) throw;
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return CDevicePage::Attach(page, device, broadcast);
}
