#include "fujitsu_m309x.h"

#include <cstring>

namespace zqsim {

namespace {

const char* const kModels[] = {"M3093GX", "M3093GXi", "M3093GXm", "M3093GXim", "M3096GX",  "M3096GXi",
                               "M3096GXim", "M3096GXm", "M3096HX", "M3096HXi",  "M3096G",   "M3096Gi",
                               "M3096Gm",  "M3096Gim", "M3096H",  "M3096Hi",   "M3096Hm",  "M3096Him",
                               "M3097G",   "M3097Gi",  "M3097Gm", "M3097Gim"};

constexpr size_t kListLength = 72;
constexpr uint32_t kDescriptorLength = 64;

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

CSimM309x::CSimM309x() = default;

bool CSimM309x::Configure(const CConfig& config, std::string* error) {
  CConfig c = config;
  const std::string model = Trim(config.Get("Model", "M3096Gi"));
  bool known = false;
  for (const char* m : kModels) known = known || model == m;
  if (!known) {
    if (error) *error = "Model=" + model + " is no M3093, M3096 or M3097 model";
    return false;
  }
  const bool m3093 = Contains(model, "M3093");
  const bool option = Contains(model, "i");
  if (!c.Has("Vendor")) c.Set("Vendor", "FUJITSU");
  if (!c.Has("Product")) c.Set("Product", model);
  if (!c.Has("BedWidth")) c.Set("BedWidth", m3093 ? "10199" : "14031");
  if (!c.Has("BedLength")) c.Set("BedLength", m3093 ? "14031" : "20409");
  if (!c.Has("MinResolution")) c.Set("MinResolution", "50");
  // Every model has its document chute.
  if (!c.Has("Feeder")) c.Set("Feeder", "On");
  if (!c.Has("MaxResolution"))
    c.Set("MaxResolution", !option ? "400" : (m3093 || Contains(model, "M3096GX")) ? "800" : "1600");
  if (!CSimScanner::Configure(c, error)) return false;
  m_model = model;
  m_m3097 = Contains(model, "M3097");
  return true;
}

bool CSimM309x::Query(const std::string& key, uint32_t& value) const {
  const std::string k = Upper(key);
  if (k.rfind("LIST.", 0) != 0) return CSimScanner::Query(key, value);
  uint32_t n = 0;
  if (!ParseNumber(k.substr(5), n) || n >= m_list.size()) return false;
  value = m_list[n];
  return true;
}

uint8_t CSimM309x::OnSetWindow(CRequest& r) {
  const uint32_t length = r.CdbField(6, 3);
  if (length != kListLength) return InvalidCdbField(6);
  const uint8_t status = CSimScanner::OnSetWindow(r);
  if (status != kGood) return status;
  // No SCAN: the accepted window's image can be read at once.
  m_feederWindow = m_list.size() > 61 && m_list[61] != 0;
  StartScan(m_windows[m_lastWindow], 0);
  ++m_scans;
  return kGood;
}

uint8_t CSimM309x::ParseWindow(const uint8_t* d, size_t n, size_t offset, Window& w) {
  if (offset != 8 || n != kDescriptorLength) return InvalidParameter(6);
  const uint8_t status = CSimScanner::ParseWindow(d, n, offset, w);
  if (status != kGood) return status;
  const uint16_t at = (uint16_t)offset;
  if (w.composition == 5) return InvalidParameter(at + 25);
  if (w.composition == 2 && (w.bpp != 8 || m_m3097)) return InvalidParameter(at + 26);
  // Every pixel and line on the bed.
  const uint64_t lastX = (uint64_t)w.x + (uint64_t)(w.pixels - 1) * 1200 / w.xres;
  const uint64_t lastY = (uint64_t)w.y + (uint64_t)(w.lines - 1) * 1200 / w.yres;
  if (lastX >= m_bed.Width()) return InvalidParameter(at + 14);
  if (lastY >= m_bed.Length()) return InvalidParameter(at + 18);
  // The list as the host sent it: header, then this descriptor.
  m_list.assign(8, 0);
  m_list[7] = (uint8_t)kDescriptorLength;
  m_list.insert(m_list.end(), d, d + n);
  return kGood;
}

uint8_t CSimM309x::OnScan(CRequest&) { return Good(); }

uint8_t CSimM309x::OnRead(CRequest& r) {
  if (r.CdbByte(2) == 0 && m_feederWindow && !m_feeder.Loaded()) return FeederCondition(CSheetFeeder::Status::Empty);
  return CSimScanner::OnRead(r);
}

uint8_t CSimM309x::FeederCondition(CSheetFeeder::Status status) {
  switch (status) {
    case CSheetFeeder::Status::Jam: return CheckCondition(kMediumError, 0x80, 0x01);
    case CSheetFeeder::Status::CoverOpen: return CheckCondition(kMediumError, 0x80, 0x02);
    default: return CheckCondition(kMediumError, 0x80, 0x03);
  }
}

}  // namespace zqsim
