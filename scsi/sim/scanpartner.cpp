#include "scanpartner.h"

#include <cstring>

namespace zqsim {

namespace {
constexpr size_t kMarker = 48, kCode = 49, kPlaneFlags = 50, kPaperSize = 61;
}

bool CSimScanPartner::Configure(const CConfig& config, std::string* error) {
  CConfig c = config;
  const std::string model = Upper(Trim(config.Get("Model", "10C")));
  if (model != "10" && model != "10C" && model != "JR") {
    if (error) *error = "Model=" + model + " is none of 10, 10C and Jr";
    return false;
  }
  const bool jr = model == "JR";
  if (!c.Has("Vendor")) c.Set("Vendor", "FUJITSU");
  if (!c.Has("Product")) c.Set("Product", jr ? "ScanPartner Jr" : model == "10C" ? "ScanPartner 10C" : "ScanPartner 10");
  if (!c.Has("BedWidth")) c.Set("BedWidth", "10199");
  if (!c.Has("BedLength")) c.Set("BedLength", jr ? "13199" : "14400");
  if (!c.Has("MinResolution")) c.Set("MinResolution", "60");
  if (!c.Has("MaxResolution")) c.Set("MaxResolution", "300");
  if (!c.Has("Feeder")) c.Set("Feeder", "On");
  if (!CSimScanner::Configure(c, error)) return false;
  m_model = model;
  return c.GetSwitch("Colour", model == "10C", m_colour, error);
}

std::vector<uint8_t> CSimScanPartner::InquiryData() const {
  std::vector<uint8_t> d = CSimScanner::InquiryData();
  d.resize(96, 0);
  d[4] = (uint8_t)(d.size() - 5);
  if (m_colour) d[36] |= 0x80;
  return d;
}

bool CSimScanPartner::Extension(const std::vector<uint8_t>& list) {
  return list.size() > kCode && list[kMarker] == 0xFF && list[kCode] == 9;
}

bool CSimScanPartner::StartsAtOnce(const std::vector<uint8_t>& list) const { return !Extension(list); }

uint8_t CSimScanPartner::CheckWindow(const Window& w, size_t offset) {
  // The parsed descriptor's vendor bytes start at list byte 48.
  const std::vector<uint8_t>& v = w.vendor;
  auto at = [&](size_t listByte) { return listByte - 48 < v.size() ? v[listByte - 48] : 0; };
  if (!(at(kMarker) == 0xFF && at(kCode) == 9)) return kGood;
  const uint8_t plane = (uint8_t)((at(kPlaneFlags) >> 3) & 7);
  if (plane < 1 || plane > 3) return InvalidParameter((uint16_t)kPlaneFlags);
  if (!m_colour || w.composition != 2 || w.bpp != 8) return InvalidParameter((uint16_t)(offset + 25));
  if (at(kPaperSize) != 0) return InvalidParameter((uint16_t)kPaperSize);
  return kGood;
}

uint8_t CSimScanPartner::OnScan(CRequest& r) {
  const uint32_t count = r.CdbByte(4);
  if (count > 0) {
    std::vector<uint8_t> ids;
    if (!r.Receive(count, ids)) return DataPhaseError();
    if (!m_windows.count(ids[0])) return InvalidParameter(0);
  }
  if (!m_haveLast) return CheckCondition(kIllegalRequest, 0x2C, 0x00);
  // A plain window's image runs already.
  if (!Extension(m_list)) return Good();
  const uint8_t code = (uint8_t)((m_list[kPlaneFlags] >> 3) & 7);
  m_planeScan = true;
  StartScan(m_windows[m_lastWindow], (uint8_t)(code - 1));
  ++m_scans;
  return Good();
}

void CSimScanPartner::RenderLine(uint32_t j, uint8_t* out) {
  const Window& w = m_scan.window;
  if (!(m_planeScan && Extension(m_list) && w.composition == 2)) {
    CSimScanner::RenderLine(j, out);
    return;
  }
  for (uint32_t i = 0; i < w.pixels; ++i) {
    const Rgb c = Sample(w, i, j);
    const uint8_t v = m_scan.plane == 0 ? c.r : m_scan.plane == 1 ? c.g : c.b;
    out[i] = Adjust(w, v);
  }
}

}  // namespace zqsim
