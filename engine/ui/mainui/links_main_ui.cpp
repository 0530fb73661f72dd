// The engine entry's calls on the main dialog (the main-dialog group of
// entry/links.h).
#include "entry/links.h"
#include "except/zexception.h"
#include "mainui.h"

namespace {

bool Readable(const CMainUI* dialog) { return dialog && !IsBadReadPtr(dialog, sizeof *dialog); }

}  // namespace

namespace dslink {

bool HaveMainUI() { return true; }

CMainUI* NewMainUI(CDataSourceInstance* instance, CErrorLog* log) {
  // Frames the application sets through TWAIN reach the dialog's pages.
  SetPageHostLookup([](CMainUI* dialog) -> IPageHost* { return Readable(dialog) ? dialog->GetGeometryHost() : nullptr; });
  CMainUI* dialog = zb::NewOrThrow<CMainUI>(instance);
  dialog->SetLog(log);
  return dialog;
}

void DeleteMainUI(CMainUI* dialog) {
  if (Readable(dialog)) delete dialog;
}

BOOL CreateModeless(CMainUI* dialog) { return Readable(dialog) ? dialog->CreateModeless() : FALSE; }

void DestroyMainUIWindow(CMainUI* dialog) {
  if (Readable(dialog) && dialog->GetSafeHwnd()) dialog->DestroyWindow();
}

BOOL BeginScanUI(CMainUI* dialog) { return Readable(dialog) ? dialog->BeginScanUI() : FALSE; }

BOOL EndScanUI(CMainUI* dialog) { return Readable(dialog) ? dialog->EndScanUI() : FALSE; }

void DisableScanButtons(CMainUI* dialog) {
  if (Readable(dialog)) dialog->DisableScanButtons();
}

void OnScan(CMainUI* dialog) {
  if (Readable(dialog)) dialog->OnScan();
}

}  // namespace dslink
