/*
 * Turns the error word of a SCSI transfer into a driver-log entry, for some errors an information
 * box, and the code handed back for the caller to act on.
 */
#include "devcommon/transfererror.h"

#include "devframe/driverlog.h"

namespace {
const char kCancelled[] = "User has cancelled the Scan";
}  // namespace

DWORD ReportTransferError(CScsiScanner& scanner, WORD error, const TransferErrorTexts& texts) {
  UINT text = 0;
  DWORD code = kExError;
  bool box = false;
  switch (error) {
    case 0: text = texts.noStatus; break;
    case kScsiErrNoBuffer: text = texts.noMemory; code = kExMemory; box = true; break;
    case kScsiErrSmallBuffer: text = texts.lowMemory; code = kExMemory; box = true; break;
    case kScsiErrCdbRefused: text = texts.allocFailed; code = kExMemory; box = true; break;
    case kScsiErrCancelled: code = kExUserCancel; break;
    case kScsiErrExecute: text = texts.driverError; break;
    default: text = texts.unknownError; box = true; break;
  }
  // The cancel case sets no text id, so the 0 it keeps from above picks the fixed line here.
  if (text)
    scanner.m_pDriverLog->WriteStringId(text);
  else
    scanner.m_pDriverLog->WriteLine(kCancelled);
  if (box) scanner.MessageBoxFromIds(texts.caption, text, MB_OK | MB_ICONINFORMATION);
  return code;
}
