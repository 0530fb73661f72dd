// A scanner as the scan parameters see it: bed, resolution lists, depth
// flags, scanner type, feeder and page sizes, with the calls it received.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "params/geometry.h"
#include "params/scan_device.h"
#include "params/scan_parameters.h"

namespace paramstest {

// A resolution entry with X = Y.
inline DWORD Res(WORD dpi) { return MAKELONG(dpi, dpi); }
// A bed size: width in the high word, length in the low word.
inline DWORD Bed(WORD width, WORD length) { return MAKELONG(length, width); }

class FakeDevice : public IScanDevice {
 public:
  // Throws the binding's exception when refuseBed.
  DWORD GetBedSize() override;
  DWORD GetStdRes(DWORD** list) override;
  DWORD GetCustRes(DWORD** list) override;
  WORD GetScannerType() override { return type; }
  DWORD GetBWDepth() override { return bwDepth; }
  DWORD GetGrayScaleDepth() override { return grayDepth; }
  DWORD GetColorDepth() override { return colorDepth; }
  // As the binding: a device with a feeder takes every mode, one without
  // takes only 0 (and keeps its state).
  WORD SetADFMode(WORD mode) override;
  WORD GetADFMode() override { return adfMode; }
  WORD GetNumADFPageSizes() override { return pageSizes; }
  // Records the selection; a selected page size with an entry in pageBeds
  // changes the bed; throws the binding's exception when refusePageSize.
  void SetADFPageSize(WORD index) override;

  DWORD bed = Bed(10200, 14040);
  std::vector<DWORD> standard{Res(75), Res(150), Res(300), Res(600)};
  std::vector<DWORD> custom;
  WORD type = 1;  // flatbed only
  DWORD bwDepth = 1u << 1;
  DWORD grayDepth = 1u << 8;
  DWORD colorDepth = 1u << 24;
  WORD adfMode = 0;
  WORD pageSizes = 0;
  std::map<WORD, DWORD> pageBeds;
  bool refusePageSize = false;
  bool refuseBed = false;
  std::vector<WORD> pageSelections;
  std::vector<WORD> adfRequests;
};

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
