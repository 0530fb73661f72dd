/*
 * Accepts Fujitsu windows on top of the generic scanner and turns feeder trouble into Fujitsu
 * sense. ParseWindow checks one descriptor, lets CheckWindow add the family's refusals and then
 * stores the list in m_list. OnSetWindow reads that list once the generic handler has returned
 * kGood, to set m_feederWindow and to start the image. OnRead later depends on m_feederWindow.
 */
#include "fujitsu.h"

namespace zqsim {

namespace {
constexpr size_t kListLength = 72;
constexpr uint32_t kDescriptorLength = 64;
constexpr size_t kPaperSize = 61;
}  // namespace

bool CSimFujitsu::Query(const std::string& key, uint32_t& value) const {
  const std::string k = Upper(key);
  if (k.rfind("LIST.", 0) != 0) return CSimScanner::Query(key, value);
  uint32_t n = 0;
  if (!ParseNumber(k.substr(5), n) || n >= m_list.size()) return false;
  value = m_list[n];
  return true;
}

uint8_t CSimFujitsu::OnSetWindow(CRequest& r) {
  if (r.CdbField(6, 3) != kListLength) return InvalidCdbField(6);
  const uint8_t status = CSimScanner::OnSetWindow(r);
  if (status != kGood) return status;
  m_feederWindow = m_list.size() > kPaperSize && m_list[kPaperSize] != 0;
  if (StartsAtOnce(m_list)) {
    StartScan(m_windows[m_lastWindow], 0);
    ++m_scans;
  }
  return kGood;
}

bool CSimFujitsu::StartsAtOnce(const std::vector<uint8_t>&) const { return true; }

uint8_t CSimFujitsu::CheckWindow(const Window&, size_t) { return kGood; }

uint8_t CSimFujitsu::ParseWindow(const uint8_t* d, size_t n, size_t offset, Window& w) {
  // With a list of 72 bytes, one descriptor of 64 bytes fits behind the 8-byte header, so an
  // offset other than 8 is refused as well.
  if (offset != 8 || n != kDescriptorLength) return InvalidParameter(6);
  const uint8_t status = CSimScanner::ParseWindow(d, n, offset, w);
  if (status != kGood) return status;
  const uint16_t at = (uint16_t)offset;
  if (w.composition == 5) return InvalidParameter(at + 25);
  if (w.composition == 2 && w.bpp != 8) return InvalidParameter(at + 26);
  const uint8_t family = CheckWindow(w, offset);
  if (family != kGood) return family;
  // Every pixel and line on the bed.
  const uint64_t lastX = (uint64_t)w.x + (uint64_t)(w.pixels - 1) * 1200 / w.xres;
  // Tests the last sampled position, not the window's far edge: 100 lines at 300 dpi from y 0 end
  // at 99 * 1200 / 300 = 396.
  const uint64_t lastY = (uint64_t)w.y + (uint64_t)(w.lines - 1) * 1200 / w.yres;
  if (lastX >= m_bed.Width()) return InvalidParameter(at + 14);
  if (lastY >= m_bed.Length()) return InvalidParameter(at + 18);
  // The list as the host sent it: header, then this descriptor.
  m_list.assign(8, 0);
  // Reached after the last refusal, so a refused descriptor leaves the previous list in m_list.
  m_list[7] = (uint8_t)kDescriptorLength;
  m_list.insert(m_list.end(), d, d + n);
  return kGood;
}

uint8_t CSimFujitsu::OnRead(CRequest& r) {
  if (r.CdbByte(2) == 0 && m_feederWindow && !m_feeder.Loaded()) return FeederCondition(CSheetFeeder::Status::Empty);
  return CSimScanner::OnRead(r);
}

uint8_t CSimFujitsu::FeederCondition(CSheetFeeder::Status status) {
  switch (status) {
    case CSheetFeeder::Status::Jam: return CheckCondition(kMediumError, 0x80, 0x01);
    case CSheetFeeder::Status::CoverOpen: return CheckCondition(kMediumError, 0x80, 0x02);
    // Empty lands here, and so does NoFeeder.
    default: return CheckCondition(kMediumError, 0x80, 0x03);
  }
}

}  // namespace zqsim
