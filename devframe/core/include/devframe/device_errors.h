// The device error codes of the framework and its modules: what a device
// object's m_dwError holds and CreateException is given. The engine has
// names of its own for the codes it raises.
#pragma once

#include <windows.h>

enum : DWORD {
  kExMemory = 2,              // EX_MEMORY
  kExNotSupported = 3,        // EX_NOT_SUPPORTED: no scanner found
  kExFileNotFound = 6,        // EX_FILE_NOT_FOUND: the SCSI library did not start
  kExUnknownModel = 8,        // a scanner the module does not know (no common name)
  kExError = 10,              // EX_ERROR: a SCSI failure
  kExUserCancel = 11,         // EX_USER_CANCEL
  kExEntryPoint = 0x100,      // a required engine entry point is missing
  kExUnusable = 0x400,        // EX_UNUSABLE
  kExCallerNotFound = 0x500,  // EX_CALLER_NOT_FOUND: the engine library did not load
  kExScanFailed = 0x600,      // EX_SCAN_FAILED
  kExPageFailed = 0x700,      // EX_PAGE_FAILED
};
