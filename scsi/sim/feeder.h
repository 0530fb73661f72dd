// The sheet feeder (document chute) of a simulated scanner, and the unit
// attention a scanner raises after power-on or a reset. Both are state only:
// each family decides which command feeds or ejects a sheet and which sense
// data reports a condition, since every family words them its own way.
//
// Settings of a device section (or of SimAddTarget's settings text):
//   Feeder=On|Off     the scanner has a feeder (On as well when Sheets is set)
//   Sheets=N          sheets in the chute at power-on (default 0)
//   JamAt=K           the K-th sheet fed jams in the chute (0: none)
//   CoverOpen=N       the first N feeds find the cover open (default 0)
//   UnitAttention=On  the first command after power-on, other than INQUIRY
//                     and REQUEST SENSE, answers CHECK CONDITION, UNIT
//                     ATTENTION, power on or reset (6/29/00); a family's own
//                     reset command raises it again
// SimQuery keys: "feeder" (1 with a feeder), "feeder.sheets" (sheets left in
// the chute), "feeder.loaded" (1 while a sheet is in scanning position),
// "feeder.fed" (sheets fed so far, jammed ones included), "feeder.ejected",
// "feeder.jams", "unitattention" (1 while one is pending).
#pragma once

#include <cstdint>
#include <string>

#include "config.h"

namespace zqsim {

class CSheetFeeder {
 public:
  enum class Status {
    Ready,      // a sheet lies in scanning position
    Empty,      // no sheet in the chute and none in position
    Jam,        // the sheet being fed jammed; it is lost, the next feed takes the next
    CoverOpen,  // the cover is open; nothing moved
    NoFeeder,   // the scanner has no feeder
  };

  bool Configure(const CConfig& config, std::string* error);

  bool Present() const { return m_present; }
  // Feeds the next sheet into scanning position. A sheet already there stays
  // and nothing is fed.
  Status Load();
  // Moves the sheet in position out to the tray; Empty when there was none.
  Status Eject();
  // The scan of the sheet in position has ended: a scanner that feeds
  // through ejects it by itself.
  void ScanDone() { if (m_loaded) Eject(); }

  bool Loaded() const { return m_loaded; }
  uint32_t SheetsLeft() const { return m_sheets; }
  // Paper for the next scan: a sheet in position, or one in the chute.
  bool HasPaper() const { return m_loaded || m_sheets > 0; }
  void AddSheets(uint32_t n) { m_sheets += n; }

  bool Query(const std::string& key, uint32_t& value) const;

 private:
  bool m_present = false;
  bool m_loaded = false;
  uint32_t m_sheets = 0;
  uint32_t m_jamAt = 0;
  uint32_t m_coverOpenFeeds = 0;
  uint32_t m_feeds = 0;  // feed attempts, for CoverOpen
  uint32_t m_fed = 0, m_ejected = 0, m_jams = 0;
};

// Unit attention after power-on or reset.
class CUnitAttention {
 public:
  bool Configure(const CConfig& config, std::string* error);
  void Raise() { m_pending = true; }
  // True once for the first command it applies to (not INQUIRY, not REQUEST
  // SENSE), which must then answer 6/29/00.
  bool Take(uint8_t opcode);
  bool Pending() const { return m_pending; }

 private:
  bool m_pending = false;
};

}  // namespace zqsim
