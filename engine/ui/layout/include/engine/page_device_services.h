// What the Layout and the scan settings pages both read: the device's depth
// flags and halftone names, the bed in the output view, and the engine
// profile (the device module's section). Each page's own services interface
// adds the rest.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class IPageDeviceServices {
 public:
  // Depth flags: bit n set means n bits per pixel are possible.
  virtual DWORD BWDepth() = 0;
  virtual DWORD GrayDepth() = 0;
  virtual DWORD ColorDepth() = 0;
  virtual std::vector<std::string> BWHalftones() = 0;
  virtual std::vector<std::string> Color256Halftones() = 0;
  // The bed in the output view (width and length exchanged for a quarter
  // turn), 1/1200 inch.
  virtual RECT OutputBed() = 0;
  virtual std::string ReadProfile(UINT keyId) = 0;
  virtual LONG ReadProfileLong(UINT keyId, LONG fallback) = 0;
  virtual void WriteProfile(UINT keyId, const std::string& value) = 0;

 protected:
  ~IPageDeviceServices() = default;
};
