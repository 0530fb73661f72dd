// The simulated Fujitsu ScanPartner 10, 10C and Jr (family "ScanPartner"):
// Fujitsu's window (sim/fujitsu.h) with the colour plane of the vendor
// extension, one-pass data after SET WINDOW for grey and black-and-white,
// each colour plane started by SCAN, the sheet feeder.
//
// Settings (a device section of ZQJASP16.INI, or SimAddTarget(...,
// "ScanPartner", ...)), besides the generic Bed, BedDpi, DeviceType,
// Revision, Faults, Trace and TraceFile and the feeder's Sheets, JamAt,
// CoverOpen and UnitAttention (sim/feeder.h):
//   Model=10C            "10" (flatbed and feeder), "10C" (the same, and
//                        colour), "Jr" (feeder only)
//   Vendor=FUJITSU       INQUIRY vendor ("FCPA" works as well)
//   Product=             INQUIRY product; default "ScanPartner 10",
//                        "ScanPartner 10C" or "ScanPartner Jr"
//   Colour=              bit 7 of INQUIRY byte 36, the colour mark; default
//                        On for the 10C, else Off
//   BedWidth, BedLength  default 10199 x 14400, the Jr 10199 x 13199
//   MinResolution=60, MaxResolution=300
//
// Commands (any other opcode 5/20/00): TEST UNIT READY, REQUEST SENSE,
// INQUIRY (96 bytes: the standard 36, byte 36 bit 7 the colour mark, the
// rest 0; the allocation length honoured), SET WINDOW, SCAN, READ(10) (data
// type code 0; the qualifier in CDB bytes 4-5 is accepted whatever it
// holds), OBJECT POSITION (1 loads a sheet, a sheet in position staying; 0
// ejects it).
// SET WINDOW: the vendor extension is on when byte 48 is 0xFF and byte 49
// is 9; byte 50 bits 3-5 then name the colour plane (1 red, 2 green, 3
// blue; another code 5/26/00), and such a window needs a grey composition
// at 8 bits, the colour mark and no feeder paper size (else 5/26/00). A
// window without the extension starts its image at once; one with it waits
// for SCAN, which starts the plane it names: each sample that plane's value
// of the bed, with brightness and contrast adjusted as the generic grey.
#pragma once

#include "fujitsu.h"

namespace zqsim {

class CSimScanPartner : public CSimFujitsu {
 public:
  bool Configure(const CConfig& config, std::string* error) override;

 protected:
  std::vector<uint8_t> InquiryData() const override;
  bool StartsAtOnce(const std::vector<uint8_t>& list) const override;
  uint8_t CheckWindow(const Window& w, size_t offset) override;
  uint8_t OnScan(CRequest& r) override;
  void RenderLine(uint32_t line, uint8_t* out) override;

 private:
  static bool Extension(const std::vector<uint8_t>& list);
  bool m_colour = false;
  bool m_planeScan = false;
};

}  // namespace zqsim
