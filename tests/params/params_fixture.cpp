#include "params_fixture.h"

#include <cstring>

#include "support/scanner_ds_exception.h"

namespace paramstest {

namespace {

template <class List>
DWORD Expose(List& list, DWORD** out) {
  *out = list.empty() ? nullptr : list.data();
  return static_cast<DWORD>(list.size());
}

template <class List>
DWORD ExposeConst(const List& list, const DWORD** out) {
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

DWORD FakeOwner::GetStdResList(const DWORD** list) { return ExposeConst(standard, list); }
DWORD FakeOwner::GetCustomResList(const DWORD** list) { return ExposeConst(custom, list); }

RecordingHost::RecordingHost() {
  window = CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

RecordingHost::~RecordingHost() {
  if (window) DestroyWindow(window);
}

void RecordingHost::Broadcast(WORD code, WORD wParam, DWORD lParam) {
  Call call{code, wParam, lParam != 0, {0, 0, 0, 0}};
  if (lParam) std::memcpy(call.edges, reinterpret_cast<const void*>(static_cast<uintptr_t>(lParam)), sizeof call.edges);
  calls.push_back(call);
}

}  // namespace paramstest
