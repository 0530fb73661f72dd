#include "feeder.h"

#include "opcodes.h"

namespace zqsim {

bool CSheetFeeder::Configure(const CConfig& config, std::string* error) {
  if (!config.GetNumber("Sheets", 0, 0, 100000, m_sheets, error)) return false;
  if (!config.GetSwitch("Feeder", config.Has("Sheets"), m_present, error)) return false;
  if (!config.GetNumber("JamAt", 0, 0, 100000, m_jamAt, error)) return false;
  if (!config.GetNumber("CoverOpen", 0, 0, 100000, m_coverOpenFeeds, error)) return false;
  if (!m_present && (m_sheets || m_jamAt || m_coverOpenFeeds)) {
    if (error) *error = "Sheets, JamAt and CoverOpen need Feeder=On";
    return false;
  }
  m_loaded = false;
  m_feeds = m_fed = m_ejected = m_jams = 0;
  return true;
}

CSheetFeeder::Status CSheetFeeder::Load() {
  if (!m_present) return Status::NoFeeder;
  if (m_loaded) return Status::Ready;
  ++m_feeds;
  if (m_feeds <= m_coverOpenFeeds) return Status::CoverOpen;
  if (m_sheets == 0) return Status::Empty;
  --m_sheets;
  ++m_fed;
  if (m_jamAt && m_fed == m_jamAt) {
    ++m_jams;
    return Status::Jam;
  }
  m_loaded = true;
  return Status::Ready;
}

CSheetFeeder::Status CSheetFeeder::Eject() {
  if (!m_present) return Status::NoFeeder;
  if (!m_loaded) return Status::Empty;
  m_loaded = false;
  ++m_ejected;
  return Status::Ready;
}

bool CSheetFeeder::Query(const std::string& key, uint32_t& value) const {
  const std::string k = Upper(key);
  if (k == "FEEDER") value = m_present;
  else if (k == "FEEDER.SHEETS") value = m_sheets;
  else if (k == "FEEDER.LOADED") value = m_loaded;
  else if (k == "FEEDER.FED") value = m_fed;
  else if (k == "FEEDER.EJECTED") value = m_ejected;
  else if (k == "FEEDER.JAMS") value = m_jams;
  else return false;
  return true;
}

bool CUnitAttention::Configure(const CConfig& config, std::string* error) {
  return config.GetSwitch("UnitAttention", false, m_pending, error);
}

bool CUnitAttention::Take(uint8_t opcode) {
  if (!m_pending || opcode == kOpInquiry || opcode == kOpRequestSense) return false;
  m_pending = false;
  return true;
}

}  // namespace zqsim
