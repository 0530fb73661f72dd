/*
 * Lets the user search the SCSI bus again from a settings page. OnCmdMsg turns a click on the
 * re-scan button into OnRescan, which runs the scanner's search object with a progress dialog and
 * stores the addresses when several devices are found. AddFujitsuBusPage builds the page and hands
 * it that search object, which the page uses but does not delete. While a scan runs, notifications
 * keep the button disabled.
 */
#include "devcommon/fujitsubuspage.h"

#include <string>

#include "afx/pointers.h"
#include "afx/seams.h"
#include "devcommon/addpage.h"
#include "devcommon/fujitsu_ids.h"
#include "devframe/logobutton.h"
#include "devframe/progressdlg.h"
#include "devframe/scsiscanner.h"
#include "devframe/scsisearch.h"
#include "except/zexception.h"
#include "pages/notify_codes.h"

IMPLEMENT_DYNAMIC(CFujitsuScsiBusPage, CDevicePageEx)

CFujitsuScsiBusPage::CFujitsuScsiBusPage(const FujitsuBusPageIds& ids, CTabPageDialog* host)
    : CDevicePageEx(ids.templateId, host), m_pLogoButton(nullptr), m_pSearch(nullptr), m_ids(ids) {
  try {
    m_pLogoButton = zb::NewOrThrow<CLogoButton>();
  } catch (CException* e) {
    // The page works without its logo.
    if (e) e->Delete();
  }
}

CFujitsuScsiBusPage::~CFujitsuScsiBusPage() { delete m_pLogoButton; }

void CFujitsuScsiBusPage::OnInitPage() {
  if (!HostWindowReady()) return;
  CDevicePageEx::OnInitPage();
  if (!m_pLogoButton) return;
  // The button of an earlier showing went with its control.
  if (m_pLogoButton->m_hWnd) m_pLogoButton->Detach();
  if (GetDlgItem(m_pHost->m_hWnd, m_ids.logoButton)) m_pLogoButton->AutoLoad(m_ids.logoButton, m_pHost);
}

void CFujitsuScsiBusPage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  if ((code == pagenotify::kBeginScan || code == pagenotify::kEndScan) && m_pHost && m_pHost->m_hWnd) {
    // Begin disables the button and end enables it again. Neither code reaches the base class
    // while the host window exists.
    if (HWND button = GetDlgItem(m_pHost->m_hWnd, m_ids.rescanButton)) EnableWindow(button, code == pagenotify::kEndScan);
    return;
  }
  CDevicePageEx::ProcessNotification(code, wParam, lParam);
}

BOOL CFujitsuScsiBusPage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (id == m_ids.rescanButton && code == BN_CLICKED) {
    // With handlerInfo set, the framework only asks whether a handler exists, so the command is
    // claimed but not run.
    if (!handlerInfo) OnRescan();
    return TRUE;
  }
  return CDevicePageEx::OnCmdMsg(id, code, extra, handlerInfo);
}

void CFujitsuScsiBusPage::OnRescan() {
  if (afx::MessageBox(nullptr, "Cancel must be selected after\n re-scanning the SCSI Bus", "Re-Scan",
                      MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
    return;
  // Without a usable search object the re-scan ends quietly.
  if (!afx::IsReadable(m_pSearch, sizeof(CScsiDeviceSearch))) return;
  CProgressDlg* progress = nullptr;
  try {
    progress = zb::NewOrThrow<CProgressDlg>(nullptr, FALSE);
  } catch (CException* e) {
    if (e) e->Delete();
    return;
  }
  m_pSearch->SetProgressDlg(progress);
  // Each retry is a complete new scan, as ScanWholeBus empties the list first.
  while (!m_pSearch->ScanWholeBus()) {
    if (afx::MessageBox(nullptr, "Could not find any\nSupported Scanners.", "Find Scanners",
                        MB_RETRYCANCEL | MB_ICONQUESTION) != IDRETRY)
      break;
  }
  m_pSearch->ClearProgressDlg();
  // One scanner needs no lists: the next start finds it on the bus at once.
  if (m_pSearch->GetDeviceCount() > 1) {
    std::string hosts, devices, luns;
    m_pSearch->BuildProfileLists(&hosts, &devices, &luns);
    // Section and keys come from the page's ids, not from those WriteProfileLists uses.
    SetSection(m_ids.section);
    WriteString(hosts.c_str(), m_ids.hostsKey);
    WriteString(devices.c_str(), m_ids.devicesKey);
    WriteString(luns.c_str(), m_ids.lunsKey);
  }
  // Only now, after ClearProgressDlg: the search held this pointer without owning it.
  delete progress;
}

void AddFujitsuBusPage(CScsiScanner* scanner, const FujitsuBusPageIds& ids, CTabPageDialog* host) {
  CFujitsuScsiBusPage* bus = zb::NewOrThrow<CFujitsuScsiBusPage>(ids, host);
  bus->SetPageName(IDS_FJ_PAGE_CUSTOM);
  // The search must be set before a re-scan can do anything.
  bus->SetSearch(scanner->GetSearch());
  AddDevicePage(scanner, bus, IDS_FJ_PAGE_CUSTOM);
}
