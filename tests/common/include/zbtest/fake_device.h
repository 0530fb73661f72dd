// A scanner as the scan parameter sets and the capability handlers reach it
// (IScanDevice): bed, resolution lists, depth flags, scanner type, feeder and
// its page sizes, refusing as the engine's device binding refuses, with the
// calls it received.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "params/scan_device.h"

namespace zbtest {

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
  // The page size selected last, 0xFFFF when none was.
  WORD LastPageSize() const { return pageSelections.empty() ? WORD(0xFFFF) : pageSelections.back(); }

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

}  // namespace zbtest
