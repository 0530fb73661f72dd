#include "params/binding_device.h"

#include "binding/scannerds.h"

ScannerDS& CBindingScanDevice::Target() {
  ScannerDS* binding = Binding();
  if (binding) return *binding;
  // Never loaded: every method refuses with its own culprit.
  static ScannerDS unbound;
  return unbound;
}

DWORD CBindingScanDevice::GetBedSize() { return Target().GetBedSize(); }
DWORD CBindingScanDevice::GetStdRes(DWORD** list) { return Target().GetStdRes(list); }
DWORD CBindingScanDevice::GetCustRes(DWORD** list) { return Target().GetCustRes(list); }
WORD CBindingScanDevice::GetScannerType() { return Target().GetScannerType(); }
DWORD CBindingScanDevice::GetBWDepth() { return Target().GetBWDepth(); }
DWORD CBindingScanDevice::GetGrayScaleDepth() { return Target().GetGrayScaleDepth(); }
DWORD CBindingScanDevice::GetColorDepth() { return Target().GetColorDepth(); }
WORD CBindingScanDevice::SetADFMode(WORD mode) { return Target().SetADFMode(mode); }
WORD CBindingScanDevice::GetADFMode() { return Target().GetADFMode(); }
WORD CBindingScanDevice::GetNumADFPageSizes() { return Target().GetNumADFPageSizes(); }
void CBindingScanDevice::SetADFPageSize(WORD index) { Target().SetADFPageSize(index); }
