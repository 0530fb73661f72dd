// What the tests of the simulated SCSI bus share: ZQJASP16.DLL loaded with
// LoadLibrary and bound by name with GetProcAddress, as its callers bind it,
// and the test chart computed from its documentation (never from the
// simulator's code, so that the tests check it).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "zqjasp/zqjasp.h"

namespace zbtest {

// ---------------------------------------------------------------------------
// The library and every entry point of it.

struct ZqLibrary {
  HMODULE module = nullptr;
  FARPROC entry[27] = {};  // FUNC1 .. FUNC26 by number; entry[0] unused
  PFN_ZQ_FUNC2 Open = nullptr;
  PFN_ZQ_FUNC3 Close = nullptr;
  PFN_ZQ_FUNC4 HostCount = nullptr;
  PFN_ZQ_FUNC5 Status = nullptr;  // start-up status, or a connection's last
  PFN_ZQ_FUNC6 ErrorText = nullptr;
  PFN_ZQ_FUNC7 GetStatus = nullptr;
  PFN_ZQ_FUNC8 Select = nullptr;
  PFN_ZQ_FUNC10 SetCdb = nullptr;
  PFN_ZQ_FUNC11 SetBuffer = nullptr;
  PFN_ZQ_FUNC12 Execute = nullptr;
  PFN_ZQ_FUNC13 TransferSize = nullptr;
  PFN_ZQ_FUNC17 Release = nullptr;
  PFN_ZQ_FUNC21 Abort = nullptr;
  PFN_ZQ_FUNC24 SetMode = nullptr;
  PFN_ZQ_SimReset SimReset = nullptr;
  PFN_ZQ_SimLoadProfile SimLoadProfile = nullptr;
  PFN_ZQ_SimSetAdapters SimSetAdapters = nullptr;
  PFN_ZQ_SimSetTransferBuffer SimSetTransferBuffer = nullptr;
  PFN_ZQ_SimSetStartupStatus SimSetStartupStatus = nullptr;
  PFN_ZQ_SimAddTarget SimAddTarget = nullptr;
  PFN_ZQ_SimRemoveTarget SimRemoveTarget = nullptr;
  PFN_ZQ_SimSetFault SimSetFault = nullptr;
  PFN_ZQ_SimTrace SimTrace = nullptr;
  PFN_ZQ_SimQuery SimQuery = nullptr;
  PFN_ZQ_SimQueryConnection SimQueryConnection = nullptr;
  PFN_ZQ_SimLastError SimLastError = nullptr;

  // Loads the library and binds FUNC1 to FUNC26 and every control export;
  // false when the library or any of them is missing (`module` stays set
  // once the library itself was found).
  bool Load();

  // The control exports' last error text ("" when there is none or the
  // export is missing).
  std::string LastError() const;

  // A number of the device's (or, with host ZQ_SIM_LIBRARY, the library's)
  // state; 0xFFFFFFFF when the key is unknown or the query is not bound.
  DWORD Value(WORD host, WORD target, WORD lun, const char* key) const;
};

// The one instance of a test program, not loaded until a caller loads it (so
// that its bus outlives whatever the tests create and free).
ZqLibrary& TheZqLibrary();

// ---------------------------------------------------------------------------
// The test chart: the colour of the bed at (x, y) in 1/1200 inch.

struct Colour {
  int r, g, b;
};

Colour Chart(uint32_t x, uint32_t y);

}  // namespace zbtest
