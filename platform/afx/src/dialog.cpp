#include "afx/dialog.h"

#include "afx/catchall.h"
#include "afx/module.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  // Everything after WM_INITDIALOG reaches the object through its subclass;
  // here the dialog manager's defaults apply.
  if (message != WM_INITDIALOG) return FALSE;
  return afx::CatchAll<INT_PTR>(FALSE, [&]() -> INT_PTR {
    auto* dlg = reinterpret_cast<CDialog*>(lParam);
    if (!dlg) return TRUE;
    if (!dlg->m_hWnd && !dlg->SubclassWindow(hWnd)) return TRUE;
    return dlg->OnInitDialog();
  });
}

BOOL CDialog::Create(UINT templateId, CWnd* parent, HINSTANCE module) {
  if (m_hWnd) return FALSE;
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  HWND hWnd = CreateDialogParamA(module ? module : afx::ThisModule(), MAKEINTRESOURCEA(templateId),
                                 parent ? parent->m_hWnd : nullptr, AfxDlgProc,
                                 reinterpret_cast<LPARAM>(this));
  if (!hWnd && m_hWnd) Detach();
  return hWnd != nullptr;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDOK:
        OnOK();
        return TRUE;
      case IDCANCEL:
        OnCancel();
        return TRUE;
      default:
        break;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (!msg || !m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
  const bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return ::IsDialogMessageA(m_hWnd, msg);
}
