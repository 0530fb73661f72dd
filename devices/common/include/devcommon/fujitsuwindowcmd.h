// The SET WINDOW command of Fujitsu's document scanners (M309x and
// ScanPartner): a parameter list of 72 bytes (CDB byte 8 = 72), an 8-byte
// header with the window descriptor length 64, the SCSI-2 descriptor from
// byte 8, and Fujitsu's vendor bytes from 48 on. Each family's window class
// adds its own setters for bytes 48 to 60 and 70; the paper size and the
// offsets lie alike in both:
//   61     paper size code of the sheet feeder (0 on the flatbed)
//   62-65  offset X, 66-69 offset Y (32-bit, big-endian while swapping)
// The command is made once per scanner and reused: a byte a scan does not
// set keeps the value of the last scan.
#pragma once

#include "devframe/setwindowcmd.h"

class CFujitsuWindowCmd : public CSetWindowCmd {
 public:
  static constexpr BYTE kListLength = 72;
  static constexpr WORD kDescriptorLength = 64;

  CFujitsuWindowCmd();

  WORD SetPaperSize(BYTE code);
  WORD SetOffsetX(DWORD offset);
  WORD SetOffsetY(DWORD offset);

  // One byte of the parameter list as it stands (0 beyond its end).
  BYTE GetListByte(DWORD offset) const { return static_cast<BYTE>(Get8(offset)); }

 protected:
  void SetListByte(DWORD offset, BYTE value) { Put8(offset, value); }
};
