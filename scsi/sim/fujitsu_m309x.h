// The simulated Fujitsu M3093, M3096 and M3097 document scanners (family
// "M309x"): SCSI-2 scanner commands with Fujitsu's 72-byte window and a
// document chute, image data from the bed as the shared header's sampling
// rules give it.
//
// Settings (a device section of ZQJASP16.INI, or SimAddTarget(..., "M309x",
// ...)), besides the generic Bed, BedDpi, DeviceType, Revision, Faults, Trace
// and TraceFile:
//   Model=M3096Gi        the INQUIRY product (blank-padded to 16): one of
//                        M3093GX, M3093GXi, M3093GXm, M3093GXim, M3096GX,
//                        M3096GXi, M3096GXim, M3096GXm, M3096HX, M3096HXi,
//                        M3096G, M3096Gi, M3096Gm, M3096Gim, M3096H,
//                        M3096Hi, M3096Hm, M3096Him, M3097G, M3097Gi,
//                        M3097Gm, M3097Gim (default M3096Gi)
//   Vendor=FUJITSU       INQUIRY vendor
//   Product=             INQUIRY product, when it is to differ from Model
//   BedWidth, BedLength  default: the M3093 10199 x 14031, the others
//                        14031 x 20409 (1/1200 inch)
//   MinResolution=50     resolutions a window may ask for; default largest:
//   MaxResolution=       400, with the image-processing option ("i" in the
//                        model) 800 for the M3093 and M3096GX, 1600 for the
//                        others
//   Sheets, JamAt, CoverOpen, UnitAttention: the shared feeder model
//                        (sim/feeder.h); every model has its chute
//
// Commands (any other opcode 5/20/00):
// 00 TEST UNIT READY   GOOD (the generic busy, notready and check faults
//                      apply: unit attention is "check 00 1 6 00 00").
// 03 REQUEST SENSE     18 bytes fixed format.
// 12 INQUIRY           36 bytes standard data.
// 24 SET WINDOW        a parameter list of 72 bytes (CDB bytes 6-8) with the
//                      window descriptor length 64 in bytes 6-7, else
//                      5/26/00; the SCSI-2 descriptor from byte 8 (generic
//                      rules) with image composition 0 (line art) or 1
//                      (halftone) at 1 bit, or 2 (grey) at 8 bits (not on an
//                      M3097: 5/26/00), no colour; a window whose last pixel
//                      or line lies past the bed is refused (5/26/00).
//                      Bytes 48-71 are vendor fields (kept: see Query);
//                      byte 61 non-zero marks a feeder window. The window
//                      starts its image at once: no SCAN is needed.
// 1B SCAN              accepted and ignored (the image is already started).
// 28 READ(10)          the image of the last window, line after line; a
//                      feeder window needs a sheet in position (else
//                      3/80/03). Past the image end: what is left, then
//                      CHECK CONDITION with key 0, EOM and ILI.
// 31 OBJECT POSITION   CDB byte 1 = 1 (load): a sheet already in position
//                      stays; else the next sheet of the chute is fed:
//                      3/80/03 when the chute is empty, 3/80/01 when the
//                      sheet jams, 3/80/02 while the cover is open. 0
//                      (unload): the sheet in position is ejected (GOOD also
//                      without one).
// Image as the generic scanner's (line art and halftone: black = 1 with
// padding byte 0, as the M309x is sent).
//
// Query key besides the generic and the feeder's: "list.N" (byte N, 0 to 71,
// of the last accepted window's parameter list).
#pragma once

#include "scanner.h"

namespace zqsim {

class CSimM309x : public CSimScanner {
 public:
  CSimM309x();
  bool Configure(const CConfig& config, std::string* error) override;
  bool Query(const std::string& key, uint32_t& value) const override;

 protected:
  uint8_t OnSetWindow(CRequest& r) override;
  uint8_t OnScan(CRequest& r) override;
  uint8_t OnRead(CRequest& r) override;
  uint8_t FeederCondition(CSheetFeeder::Status status) override;
  uint8_t ParseWindow(const uint8_t* desc, size_t length, size_t offset, Window& w) override;

 private:
  bool m_m3097 = false;
  bool m_feederWindow = false;
  std::vector<uint8_t> m_list;  // the last accepted parameter list
};

}  // namespace zqsim
