// What the engine's capability handlers need of the data-source instance
// that owns them: its TWAIN state and condition code, the application's
// identity, the values kept for the capabilities, the accepted-value lists
// of the last MSG_SET, the "FINAL" scan parameter set, the device, the unit
// and page-size services and the error log.
//
// A CDataSourceInstance is such a host (instance_host.cpp); tests give the
// handlers hosts of their own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "twain.h"

class CScanParameters;
class CGeometry;
class IScanDevice;

class ICapabilityHost {
 public:
  virtual ~ICapabilityHost() = default;

  virtual WORD GetState() = 0;
  // The code DAT_STATUS reports.
  virtual void SetConditionCode(WORD code) = 0;
  // The application's identity as copied at MSG_OPENDS; null before.
  virtual const TW_IDENTITY* GetAppIdentity() = 0;

  // CAP_XFERCOUNT (-1: any number of images), the feeder-off flag,
  // CAP_INDICATORS, ICAP_UNITS, ICAP_XFERMECH and the page code of
  // ICAP_SUPPORTEDSIZES.
  virtual int16_t GetXferLimit() = 0;
  virtual void SetXferLimit(int16_t limit) = 0;
  virtual WORD GetFeederOff() = 0;
  virtual void SetFeederOff(WORD off) = 0;
  virtual BOOL GetIndicators() = 0;
  virtual void SetIndicators(BOOL on) = 0;
  virtual WORD GetUnits() = 0;
  virtual void SetUnits(WORD units) = 0;
  virtual WORD GetXferMech() = 0;
  virtual void SetXferMech(WORD mechanism) = 0;
  virtual WORD GetPageSizeCode() = 0;

  // What the last MSG_SET (or MSG_RESET) of a capability accepted.
  enum AcceptedList { kOrientations, kYResolutions, kXResolutions, kPixelTypes, kPageSizes };
  virtual std::vector<WORD>& GetAccepted(AcceptedList which) = 0;

  // The device's resolution lists as read when the module was loaded (32-bit
  // entries, X in the high word): the count, and *list the first entry.
  virtual DWORD GetStdResList(const DWORD** list) = 0;
  virtual DWORD GetCustomResList(const DWORD** list) = 0;

  // The "FINAL" set (null when there is none), the device, the unit and
  // page-size services of the instance.
  virtual CScanParameters* GetScanParameters() = 0;
  virtual IScanDevice* GetDevice() = 0;
  virtual CGeometry* GetGeometry() = 0;

  // One line to the error log: the string-table text of the id.
  virtual void LogStringId(UINT id) = 0;
};
