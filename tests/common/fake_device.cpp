#include "zbtest/fake_device.h"

#include "support/scanner_ds_exception.h"

namespace zbtest {

namespace {

DWORD Expose(std::vector<DWORD>& list, DWORD** out) {
  *out = list.empty() ? nullptr : list.data();
  return static_cast<DWORD>(list.size());
}

}  // namespace

DWORD FakeDevice::GetBedSize() {
  if (refuseBed) throw new CZScannerDSException(nullptr, 0x4712, "ScannerDS::GetBedSize");
  return bed;
}

DWORD FakeDevice::GetStdRes(DWORD** list) { return Expose(standard, list); }
DWORD FakeDevice::GetCustRes(DWORD** list) { return Expose(custom, list); }

WORD FakeDevice::SetADFMode(WORD mode) {
  adfRequests.push_back(mode);
  if (type & 0x6) {
    adfMode = mode;
    return 1;
  }
  if (mode == 0) return 1;
  throw new CZScannerDSException(nullptr, CZScannerDSException::EX_INVALID_PARAMS, "ScannerDS::SetADFMode");
}

void FakeDevice::SetADFPageSize(WORD index) {
  if (refusePageSize) throw new CZScannerDSException(nullptr, 0x4711, "Loc_1_49");
  pageSelections.push_back(index);
  auto bedOfPage = pageBeds.find(index);
  if (bedOfPage != pageBeds.end()) bed = bedOfPage->second;
}

}  // namespace zbtest
