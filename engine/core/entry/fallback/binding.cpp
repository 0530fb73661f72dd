// Without a device binding in the build no device module can be bound: the
// instance reports "Could not load the driver at" and MSG_OPENDS fails.
#include "entry/links.h"

namespace dslink {

ScannerDS* NewBinding(CErrorLog*) { return nullptr; }
void DeleteBinding(ScannerDS*) {}
WORD InitLibrary(ScannerDS*, const char*) { return 0; }
DWORD GetStdRes(ScannerDS*, DWORD** list) {
  if (list) *list = nullptr;
  return 0;
}
DWORD GetCustRes(ScannerDS*, DWORD** list) {
  if (list) *list = nullptr;
  return 0;
}
void SetYield(ScannerDS*, WORD) {}
bool IsScanning(ScannerDS*) { return false; }
WORD StopScan(ScannerDS*) { return 0; }
WORD Negotiate(ScannerDS*, WORD, pTW_CAPABILITY) { return TWRC_FAILURE; }
WORD GetConditionCode(ScannerDS*) { return TWCC_BADCAP; }
WORD GetNumPages(ScannerDS*) { return 0; }

}  // namespace dslink
