// What the scan parameter tests share: a scanner as the scan parameters see
// it (zbtest::FakeDevice), an owner of the geometry services and a page host
// that records its broadcasts.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "params/geometry.h"
#include "params/scan_device.h"
#include "params/scan_parameters.h"
#include "zbtest/fake_device.h"

namespace paramstest {

using zbtest::Bed;
using zbtest::FakeDevice;
using zbtest::Res;

// An owner of the geometry services: units, a set, page code, lists, host.
class FakeOwner : public IGeometryOwner {
 public:
  WORD GetUnits() override { return units; }
  CScanParameters* GetScanParameters() override { return parameters; }
  WORD GetPageSizeCode() override { return pageCode; }
  void SetPageSizeCode(WORD code) override { pageCode = code; }
  DWORD GetStdResList(const DWORD** list) override;
  DWORD GetCustomResList(const DWORD** list) override;
  IPageHost* GetPageHost() override { return host; }

  WORD units = TWUN_INCHES;
  CScanParameters* parameters = nullptr;
  WORD pageCode = 0;
  std::vector<DWORD> standard;
  std::vector<DWORD> custom;
  IPageHost* host = nullptr;
};

// A page host with a real (message-only) window that records every
// broadcast, with the four edges a frame notification points to.
class RecordingHost : public IPageHost {
 public:
  RecordingHost();
  ~RecordingHost();
  HWND GetHostWindow() override { return window; }
  void Broadcast(WORD code, WORD wParam, DWORD lParam) override;

  struct Call {
    WORD code;
    WORD wParam;
    bool hasEdges;
    int16_t edges[4];
  };
  HWND window = nullptr;
  std::vector<Call> calls;
};

}  // namespace paramstest
