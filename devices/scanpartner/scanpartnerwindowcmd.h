// The window of the ScanPartner: Fujitsu's 72-byte list with the vendor
// extension a colour plane needs (bytes 48 to 58), written only while the
// extension is on:
//   48 0xFF marker   50 plane flags (bit 7, bit 6) and the plane code in
//   49 9 code           bits 3-5 (1 red, 2 green, 3 blue: code x 8)
//   51 0xFF          53-54 plane pixels, 55-56 plane lines (16-bit)
#pragma once

#include "devcommon/fujitsuwindowcmd.h"

class CScanPartnerWindowCmd : public CFujitsuWindowCmd {
 public:
  CScanPartnerWindowCmd() : m_wVendorExtension(0) {}

  // On: marker, code and byte 51 written; off: bytes 48 to 58 cleared.
  // Answers the previous flag.
  WORD SetVendorExtension(WORD on);
  // Each answers 1 when it wrote, 0 while the extension is off (or for a
  // plane code other than 0 to 4).
  WORD SetVendorByte51(BYTE value);
  WORD SetPlanePixels(WORD pixels);
  WORD SetPlaneLines(WORD lines);
  WORD SetPlaneFlag7(WORD on);
  WORD SetPlaneFlag6(WORD on);
  WORD SetColorPlane(WORD code);

  WORD m_wVendorExtension;

 private:
  // One bit of the plane flags set or cleared (while the extension is on).
  WORD SetPlaneBit(BYTE bit, WORD on);
};
