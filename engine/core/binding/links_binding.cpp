// The engine entry's calls on the device binding (the device-binding group
// of entry/links.h).
#include "afx/pointers.h"
#include "binding/scannerds.h"
#include "entry/links.h"
#include "except/zexception.h"

namespace {

}  // namespace

namespace dslink {

ScannerDS* NewBinding(CErrorLog* log) {
  ScannerDS* binding = zb::NewOrThrow<ScannerDS>();
  binding->SetLog(log);
  return binding;
}

void DeleteBinding(ScannerDS* binding) {
  if (afx::IsReadable(binding)) delete binding;
}

WORD InitLibrary(ScannerDS* binding, const char* path) { return binding->InitLibrary(path); }

DWORD GetStdRes(ScannerDS* binding, DWORD** list) { return binding->GetStdRes(list); }

DWORD GetCustRes(ScannerDS* binding, DWORD** list) { return binding->GetCustRes(list); }

void SetYield(ScannerDS* binding, WORD yield) { binding->SetYield(yield); }

bool IsScanning(ScannerDS* binding) { return afx::IsReadable(binding) && binding->IsScanning(); }

WORD StopScan(ScannerDS* binding) { return binding->StopScan(); }

WORD Negotiate(ScannerDS* binding, WORD msg, pTW_CAPABILITY capability) {
  return binding->Negotiate(msg, capability);
}

WORD GetConditionCode(ScannerDS* binding) { return binding->GetConditionCode(); }

WORD GetNumPages(ScannerDS* binding) { return binding->GetNumPages(); }

}  // namespace dslink
