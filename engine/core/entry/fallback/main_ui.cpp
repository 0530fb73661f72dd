// Without the main dialog in the build the source offers no dialog:
// MSG_ENABLEDS with ShowUI is refused with TWCC_OPERATIONERROR.
#include "entry/links.h"

namespace dslink {

bool HaveMainUI() { return false; }
CMainUI* NewMainUI(CDataSourceInstance*, CErrorLog*) { return nullptr; }
void DeleteMainUI(CMainUI*) {}
BOOL CreateModeless(CMainUI*) { return FALSE; }
void DestroyMainUIWindow(CMainUI*) {}
BOOL BeginScanUI(CMainUI*) { return FALSE; }
BOOL EndScanUI(CMainUI*) { return FALSE; }
void DisableScanButtons(CMainUI*) {}
void OnScan(CMainUI*) {}

}  // namespace dslink
