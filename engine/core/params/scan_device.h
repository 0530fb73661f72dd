// The device operations through which a scan parameter set checks its values
// against what the scanner can do: the bed, the resolution lists, the depth
// flags and the sheet feeder. They are named, and behave, as the engine's
// device binding (ScannerDS) offers them; a set owned by a data-source
// instance reaches them through the instance's binding, and every refusal
// of the binding passes through unchanged as its exception.
#pragma once

#include <windows.h>

class IScanDevice {
 public:
  virtual ~IScanDevice() = default;

  // Bed width (high word) and length (low word), 1/1200 inch.
  virtual DWORD GetBedSize() = 0;
  // The resolution lists: 32-bit entries, X in the high word, Y in the low
  // word, ascending; the count, and *list the first entry.
  virtual DWORD GetStdRes(DWORD** list) = 0;
  virtual DWORD GetCustRes(DWORD** list) = 0;
  // Scanner type bits: 1 flatbed, 2 or 4 a sheet feeder is present.
  virtual WORD GetScannerType() = 0;
  // Depth flags: bit n set means n bits per pixel are possible.
  virtual DWORD GetBWDepth() = 0;
  virtual DWORD GetGrayScaleDepth() = 0;
  virtual DWORD GetColorDepth() = 0;
  // The feeder state asked of and reported by the device.
  virtual WORD SetADFMode(WORD mode) = 0;
  virtual WORD GetADFMode() = 0;
  // The device's list of sheet-feeder page sizes: its length, and the
  // selection (0xFFFF: none, the feeder is off). Selecting a page size may
  // change the bed size the device reports.
  virtual WORD GetNumADFPageSizes() = 0;
  virtual void SetADFPageSize(WORD index) = 0;
};
