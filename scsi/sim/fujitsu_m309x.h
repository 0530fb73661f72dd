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
// Commands (any other opcode 5/20/00): TEST UNIT READY (the generic busy,
// notready and check faults apply: unit attention is UnitAttention=On or
// "check 00 1 6 00 00"), REQUEST SENSE, INQUIRY (36 bytes), SET WINDOW
// (Fujitsu's window, sim/fujitsu.h; no 8-bit grey on an M3097: 5/26/00;
// bytes 48-71 kept), SCAN (accepted, the image is started already), READ(10)
// and OBJECT POSITION (CDB byte 1 = 1 loads a sheet, a sheet in position
// staying; 0 ejects it). Image as the generic scanner's (line art and
// halftone: black = 1 with padding byte 0, as the M309x is sent).
#pragma once

#include "fujitsu.h"

namespace zqsim {

class CSimM309x : public CSimFujitsu {
 public:
  bool Configure(const CConfig& config, std::string* error) override;

 protected:
  uint8_t OnScan(CRequest& r) override;
  uint8_t CheckWindow(const Window& w, size_t offset) override;

 private:
  bool m_m3097 = false;
};

}  // namespace zqsim
