// "Choose Scanner": the user picks one of several matching devices.
#include <cstdio>

#include "afx/module.h"
#include "afx/pointers.h"
#include "devframe/devicedriver.h"
#include "devframe/scsi_res.h"
#include "devframe/scsisearch.h"
#include "except/zexception.h"

IMPLEMENT_DYNAMIC(CChooseScannerDlg, CDialog)

CChooseScannerDlg::CChooseScannerDlg(CScsiSearch* search, CWnd* parent, CDeviceDriver* device)
    : CDialog(IDD_CHOOSE_SCANNER, parent), m_pSearch(search), m_pDevice(device), m_wSelected(0) {}

std::string CChooseScannerDlg::LineOf(const CScsiDeviceInfo& device) {
  char address[64];
  std::snprintf(address, sizeof address, " @ Host: %d ID: %d LUN: %d", device.m_wHost, device.m_wTarget,
                device.m_wLun);
  return zb::GuardMemory(
      [&] { return device.m_strVendor + " " + device.m_strProduct + " " + device.m_strRevision + address; });
}

INT_PTR CChooseScannerDlg::DoModal() {
  if (m_hWnd) return -1;
  CWnd* owner = m_pParentWnd ? m_pParentWnd : CWnd::GetActiveWindow();
  // The dialog procedure binds this object to the window at WM_INITDIALOG;
  // EndDialog then ends the dialog manager's modal loop.
  return DialogBoxParamA(afx::ThisModule(), MAKEINTRESOURCEA(m_nIDTemplate), owner ? owner->m_hWnd : nullptr,
                         AfxDlgProc, reinterpret_cast<LPARAM>(static_cast<CDialog*>(this)));
}

BOOL CChooseScannerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!afx::IsReadable(m_pSearch, sizeof(CScsiSearch))) {
    EndDialog(-1);
    return FALSE;
  }
  if (afx::IsReadable(m_pDevice, sizeof(CDeviceDriver))) {
    m_pDevice->SetControlFont(m_hWnd, FALSE, nullptr);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      m_pDevice->SetControlFont(m_hWnd, FALSE, child);
  }
  CenterWindow();
  HWND list = ::GetDlgItem(m_hWnd, IDC_CHOOSE_SCANNER_LIST);
  for (int i = 0; i < m_pSearch->GetDeviceCount(); ++i) {
    const std::string line = LineOf(*m_pSearch->GetDevice(i));
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  ::SendMessageA(list, LB_SETCURSEL, m_wSelected, 0);
  return TRUE;
}

void CChooseScannerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  HWND list = pDX->PrepareCtrl(IDC_CHOOSE_SCANNER_LIST);
  if (!list || !pDX->m_bSaveAndValidate) return;
  // The selected line's text.
  const LRESULT index = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  m_strSelected.clear();
  if (index == LB_ERR) return;
  const LRESULT length = ::SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  m_strSelected = text;
}

BOOL CChooseScannerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_CHOOSE_SCANNER_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
    const LRESULT index = ::SendMessageA(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0);
    if (index != LB_ERR) m_wSelected = static_cast<WORD>(index);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
