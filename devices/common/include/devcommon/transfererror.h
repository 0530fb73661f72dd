// The report of a failed image transfer that several SCSI families give
// alike: the error word of CScsiCommand::TransferInChunks turned into a log
// line, a "SCSI Error" box where the word calls for one, and the device
// error code. Each module names the texts by ids of its own string table.
//
//   word  text                                          code  box
//   0     "No Status Info"                              10    no
//   1     "No Memory Reported from SCSI"                2     yes
//   2     "Low memory was reported from SCSI."          2     yes
//   4     "Alloc Failed Reported from SCSI"             2     yes
//   5     "User has cancelled the Scan" (a fixed text)  11    no
//   6     "A Driver error was reported from SCSI."      10    no
//   else  "An unknown error was reported from SCSI."    10    yes
#pragma once

#include <windows.h>

#include "devframe/scsiscanner.h"

struct TransferErrorTexts {
  UINT noStatus, noMemory, lowMemory, allocFailed, driverError, unknownError;
  UINT caption;  // "SCSI Error"
};

// Logs and shows the report on the scanner's log and boxes; answers the
// device error code (the caller keeps it in m_dwError).
DWORD ReportTransferError(CScsiScanner& scanner, WORD error, const TransferErrorTexts& texts);
