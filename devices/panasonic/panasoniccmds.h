// The Panasonic FX-RS308C's own command blocks: the 56-byte SET WINDOW list
// with its two vendor bytes, SCAN with the flatbed or feeder bit, and GET
// DATA BUFFER STATUS. The other commands the module sends are the
// framework's (TEST UNIT READY, READ(10)) and the shared SEND DIAGNOSTIC.
#pragma once

#include <windows.h>

#include "devframe/scsicommand.h"
#include "devframe/setwindowcmd.h"

// SET WINDOW: CDB byte 8 = 56; the list holds the descriptor length 48 in
// bytes 6-7, the SCSI-2 descriptor from byte 8, then byte 48 the image type
// (2 colour, 1 grey and black-and-white) and byte 49 the edge emphasis.
class CPanasonicWindowCmd : public CSetWindowCmd {
 public:
  CPanasonicWindowCmd();
  void SetPhotoInt(BYTE imageType);
  void SetEdgeEmph(BYTE edge);
};

// SCAN: CDB 1B 00 00 00 01 f, f = 0x80 feeder or 0x40 flatbed; one data
// byte out, window identifier 0.
class CPanasonicStartScanCmd : public CScsiCommand {
 public:
  CPanasonicStartScanCmd();
  void SetFeederBit();
  void SetFlatbedBit();
  WORD Send() { return Execute(kScsiModeDataOut); }

 private:
  BYTE m_windowId;
};

// GET DATA BUFFER STATUS: CDB 34 w 00 00 00 00 00 00 0C 00 with 12 bytes in:
// byte 3 bit 0 the block bit (data ready), bytes 8-11 the bytes ready.
class CPanasonicBufferStatusCmd : public CScsiCommand {
 public:
  static constexpr DWORD kLength = 12;
  CPanasonicBufferStatusCmd();
  // The wait bit: the scanner answers once it has data.
  void SetWait();
  // The reply is cleared first, so a failed query leaves nothing ready.
  WORD Send();
  bool IsBlock() const { return (m_reply[3] & 0x01) != 0; }
  DWORD GetFilledBytes() const;

 private:
  BYTE m_reply[kLength];
};
