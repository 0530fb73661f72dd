// What the simulated Fujitsu document scanners (M309x and ScanPartner)
// share: SCSI-2 scanner commands with Fujitsu's 72-byte window, a window
// refused when its pixels reach past the bed, the image of a plain window
// started by SET WINDOW itself (no SCAN needed), a feeder window (byte 61,
// the paper size, not 0) read only with a sheet in position, and the sheet
// feeder's conditions in Fujitsu's sense: 3/80/01 jam, 3/80/02 open cover,
// 3/80/03 empty chute.
//
// SET WINDOW: a parameter list of 72 bytes (CDB bytes 6-8) with the window
// descriptor length 64 in bytes 6-7, else 5/24/00 or 5/26/00; the SCSI-2
// descriptor from byte 8 (the generic rules) with image composition 0 or 1
// at 1 bit, or 2 at 8 bits, no colour composition (5/26/00); bytes 48 to 71
// are the vendor's (see each family). Query key besides the generic and the
// feeder's: "list.N" (byte N, 0 to 71, of the last accepted window's list).
#pragma once

#include "scanner.h"

namespace zqsim {

class CSimFujitsu : public CSimScanner {
 public:
  bool Query(const std::string& key, uint32_t& value) const override;

 protected:
  uint8_t OnSetWindow(CRequest& r) override;
  uint8_t OnRead(CRequest& r) override;
  uint8_t ParseWindow(const uint8_t* desc, size_t length, size_t offset, Window& w) override;
  uint8_t FeederCondition(CSheetFeeder::Status status) override;
  // Whether an accepted window starts its image at once (the M309x's
  // always do).
  virtual bool StartsAtOnce(const std::vector<uint8_t>& list) const;
  // The family's refusals of a parsed window (kGood: none).
  virtual uint8_t CheckWindow(const Window& w, size_t offset);

  std::vector<uint8_t> m_list;  // the last accepted parameter list
  bool m_feederWindow = false;
};

}  // namespace zqsim
