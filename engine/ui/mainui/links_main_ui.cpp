// The engine entry's calls on the main dialog (the main-dialog group of
// entry/links.h).
#include "afx/pointers.h"
#include "entry/links.h"
#include "except/zexception.h"
#include "mainui.h"

namespace dslink {

bool HaveMainUI() { return true; }

CMainUI* NewMainUI(CDataSourceInstance* instance, CErrorLog* log) {
  // Frames the application sets through TWAIN reach the dialog's pages.
  SetPageHostLookup([](CMainUI* dialog) -> IPageHost* { return afx::IsReadable(dialog) ? dialog->GetGeometryHost() : nullptr; });
  CMainUI* dialog = zb::NewOrThrow<CMainUI>(instance);
  dialog->SetLog(log);
  return dialog;
}

void DeleteMainUI(CMainUI* dialog) {
  if (afx::IsReadable(dialog)) delete dialog;
}

BOOL CreateModeless(CMainUI* dialog) { return afx::IsReadable(dialog) ? dialog->CreateModeless() : FALSE; }

void DestroyMainUIWindow(CMainUI* dialog) {
  if (afx::IsReadable(dialog) && dialog->GetSafeHwnd()) dialog->DestroyWindow();
}

BOOL BeginScanUI(CMainUI* dialog) { return afx::IsReadable(dialog) ? dialog->BeginScanUI() : FALSE; }

BOOL EndScanUI(CMainUI* dialog) { return afx::IsReadable(dialog) ? dialog->EndScanUI() : FALSE; }

void DisableScanButtons(CMainUI* dialog) {
  if (afx::IsReadable(dialog)) dialog->DisableScanButtons();
}

void OnScan(CMainUI* dialog) {
  if (afx::IsReadable(dialog)) dialog->OnScan();
}

}  // namespace dslink
