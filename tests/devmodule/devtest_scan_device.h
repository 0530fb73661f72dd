// The test module's side of the scripted image (devtest_scan.h): what its
// StartScan and Read do when the script asks for the picture, and the
// other scan scripts (a device that settles on another window or
// resolution, that ends early, a user who presses Cancel).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "devframe/devicedriver.h"

namespace devscan {

class CScriptedScan {
 public:
  // Reads the scan's keys of the script; `numbers` answers the numbers a
  // key holds (none when it is missing).
  void Configure(const std::function<std::vector<DWORD>(const char*)>& numbers);

  // Whether the scan is the picture (else the module's byte ramp).
  bool Active() const { return m_bImage; }

  // At StartScan, on the device the engine has set up: moves window and
  // resolution when scripted, traces the settings when asked, and (for the
  // picture) lays out the stream. `interleave` is what the device's
  // GetColorInterleave answers.
  void Start(CDeviceDriver& device, DWORD interleave, const std::function<void(const std::string&)>& trace);

  // At every Read before anything is delivered: presses Cancel at the
  // scripted read. Traces "cancel pressed" (or "cancel no dialog").
  void BeforeRead(const std::function<void(const std::string&)>& trace);

  // The picture's bytes from `position` on, at most `count`: the count
  // copied.
  DWORD Copy(DWORD position, BYTE* out, DWORD count) const;
  DWORD Size() const { return static_cast<DWORD>(m_stream.size()); }

 private:
  bool m_bImage = false;
  bool m_bTraceSettings = false;
  DWORD m_dwLimit = 0xFFFFFFFF;
  std::vector<DWORD> m_startWindow;
  std::vector<DWORD> m_startResolution;
  DWORD m_dwCancelAt = 0;
  DWORD m_dwReads = 0;
  std::vector<BYTE> m_stream;
};

}  // namespace devscan
