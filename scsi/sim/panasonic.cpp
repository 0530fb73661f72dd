#include "panasonic.h"

#include <algorithm>
#include <sstream>

namespace zqsim {

namespace {

constexpr uint32_t kListLength = 56;
constexpr uint32_t kDescriptorLength = 48;
constexpr uint8_t kFlatbed = 0x40;
constexpr uint8_t kFeeder = 0x80;
constexpr uint8_t kMaxEdge = 4;
constexpr uint32_t kSenseLength = 20;
// Hardware-error detail codes of the feeder.
constexpr uint8_t kDetailJam = 23;
constexpr uint8_t kDetailCoverOpen = 24;

uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

std::string Squeezed(const std::string& text) {
  std::string s;
  for (char ch : Upper(text))
    if (ch != ' ' && ch != '\t') s += ch;
  return s;
}

}  // namespace

CSimPanasonic::CSimPanasonic() {
  Handle(kOpSendDiagnostic, [this](CRequest& r) { return OnDiagnostic(r); });
  Handle(kOpGetBufferStatus, [this](CRequest& r) { return OnBufferStatus(r); });
  // SCSI-2 scanner commands this scanner does not have.
  for (uint8_t op : {kOpReserveUnit, kOpReleaseUnit, kOpObjectPosition}) Handle(op, [this](CRequest& r) { return OnUnknownCommand(r); });
}

bool CSimPanasonic::Configure(const CConfig& config, std::string* error) {
  CConfig c = config;
  if (!c.Has("MinResolution")) c.Set("MinResolution", "50");
  if (!c.Has("MaxResolution")) c.Set("MaxResolution", "600");
  const std::string model = Squeezed(c.Get("Model"));
  if (model.empty() || model == "FX-RS308C") {
    m_hasFeeder = false;
  } else if (model == "FX-RS308CADF") {
    m_hasFeeder = true;
  } else {
    if (error) *error = "Model=" + c.Get("Model") + " is neither FX-RS308C nor FX-RS308C ADF";
    return false;
  }
  // The model decides whether there is a feeder.
  c.Set("Feeder", m_hasFeeder ? "On" : "Off");
  if (!CSimScanner::Configure(c, error)) return false;
  if (!c.Has("Vendor")) m_vendor = "MATSHITA";
  if (!c.Has("Product")) m_product = m_hasFeeder ? "FX-RS308C ADF" : "FX-RS308C";

  uint32_t v = 0;
  if (!c.GetNumber("BufferSize", 65536, 1, 0xFFFFFF, m_bufferSize, error)) return false;
  if (!c.GetNumber("HardwareDetail", 0, 0, 255, v, error)) return false;
  m_hardwareDetail = (uint8_t)v;
  m_script.clear();
  std::istringstream words(c.Get("BufferScript"));
  for (std::string word; words >> word;) {
    if (EqualsNoCase(word, "clear")) {
      m_script.push_back(-1);
      continue;
    }
    if (!ParseNumber(word, v)) {
      if (error) *error = "BufferScript item " + word + " is neither clear nor a number";
      return false;
    }
    m_script.push_back(v);
  }
  return true;
}

bool CSimPanasonic::Query(const std::string& key, uint32_t& value) const {
  const std::string k = Upper(key);
  auto indexed = [&](const char* prefix, size_t count, size_t& n) {
    const std::string p = prefix;
    if (k.rfind(p, 0) != 0) return false;
    uint32_t i = 0;
    if (!ParseNumber(k.substr(p.size()), i) || i >= count) return false;
    n = i;
    return true;
  };
  size_t n = 0;
  if (indexed("LIST.", kListLength, n)) value = n < m_list.size() ? m_list[n] : 0;
  else if (indexed("SENSE.", kSenseLength, n)) value = SenseBytes()[n];
  else if (k == "IMAGETYPE") value = m_list.size() > 48 ? m_list[48] : 0;
  else if (k == "EDGE") value = m_list.size() > 49 ? m_list[49] : 0;
  else if (k == "HALFTONE") value = m_list.size() > 36 ? Be16(&m_list[35]) : 0;
  else if (k == "PADDING") value = m_list.size() > 37 ? m_list[37] : 0;
  else if (k == "SCAN.FLAGS") value = m_scanFlags;
  else if (k == "FEEDERSCANS") value = m_feederScans;
  else if (k == "FLATBEDSCANS") value = m_flatbedScans;
  else if (k == "SELFTESTS") value = m_selfTests;
  else if (k == "STATUSQUERIES") value = m_statusQueries;
  else if (k == "READY") value = (uint32_t)m_ready;
  else return CSimScanner::Query(key, value);
  return true;
}

std::vector<uint8_t> CSimPanasonic::SenseBytes() const {
  const Sense& s = LastSense();
  std::vector<uint8_t> b = s.Bytes();
  if (!s.vendor.empty()) return b;
  b.resize(kSenseLength, 0);
  b[7] = kSenseLength - 8;
  if (s.key == kHardwareError) b[18] = m_hardwareDetail;
  return b;
}

uint8_t CSimPanasonic::OnSetWindow(CRequest& r) {
  const uint32_t length = r.CdbField(6, 3);
  if (length != kListLength) return InvalidCdbField(8);
  std::vector<uint8_t> list;
  if (!r.Receive(length, list)) return DataPhaseError();
  const uint8_t status = TakeSingleWindow(list, kDescriptorLength);
  if (status != kGood) return status;
  m_list = list;
  m_scan.active = false;
  m_ready = 0;
  return Good();
}

uint8_t CSimPanasonic::ParseWindow(const uint8_t* d, size_t n, size_t offset, Window& w) {
  const uint16_t at = (uint16_t)offset;
  if (d[0] != 0) return InvalidParameter(at);
  const uint8_t status = CSimScanner::ParseWindow(d, n, offset, w);
  if (status != kGood) return status;
  if (w.xres != w.yres) return InvalidParameter(at + 4);
  const bool supported = ((w.composition == 0 || w.composition == 1) && w.bpp == 1) ||
                         (w.composition == 2 && w.bpp == 8) || (w.composition == 5 && w.bpp == 24);
  if (!supported) return InvalidParameter(at + 26);
  const uint8_t imageType = d[40], edge = d[41];
  if (imageType != (w.composition == 5 ? 2 : 1)) return InvalidParameter(at + 40);
  if (edge > kMaxEdge) return InvalidParameter(at + 41);
  return kGood;
}

uint8_t CSimPanasonic::OnScan(CRequest& r) {
  const uint8_t flags = r.CdbByte(5);
  if (r.CdbByte(4) != 1) return InvalidCdbField(4);
  if (flags != kFlatbed && flags != kFeeder) return InvalidCdbField(5);
  if (flags == kFeeder && !m_hasFeeder) return InvalidCdbField(5, 7);
  std::vector<uint8_t> ids;
  if (!r.Receive(1, ids)) return DataPhaseError();
  if (!m_haveLast) return CheckCondition(kIllegalRequest, 0x2C, 0x00);
  if (ids[0] != 0 || !m_windows.count(ids[0])) return InvalidParameter(0);
  if (flags == kFeeder) {
    const CSheetFeeder::Status status = m_feeder.Load();
    if (status != CSheetFeeder::Status::Ready) return FeederCondition(status);
  }
  StartScan(m_windows[ids[0]], 0);
  ++m_scans;
  if (flags == kFeeder) ++m_feederScans; else ++m_flatbedScans;
  m_scanFlags = flags;
  m_scriptAt = 0;
  m_ready = 0;
  return Good();
}

uint8_t CSimPanasonic::OnBufferStatus(CRequest& r) {
  ++m_statusQueries;
  bool block = false;
  uint64_t ready = 0;
  if (m_scan.active) {
    if (m_scriptAt < m_script.size()) {
      const int64_t item = m_script[m_scriptAt++];
      if (item >= 0) {
        block = true;
        ready = std::min<uint64_t>((uint64_t)item, Left());
      }
    } else {
      ready = std::min<uint64_t>(m_bufferSize, Left());
      block = ready > 0;
    }
  }
  m_ready = ready;
  const uint8_t data[12] = {0,
                            0,
                            9,
                            (uint8_t)(block ? 1 : 0),
                            (uint8_t)(m_bufferSize >> 24),
                            (uint8_t)(m_bufferSize >> 16),
                            (uint8_t)(m_bufferSize >> 8),
                            (uint8_t)m_bufferSize,
                            (uint8_t)(ready >> 24),
                            (uint8_t)(ready >> 16),
                            (uint8_t)(ready >> 8),
                            (uint8_t)ready};
  r.Send(data, std::min<size_t>(r.CdbByte(8), sizeof data));
  return Good();
}

uint8_t CSimPanasonic::OnRead(CRequest& r) {
  if (r.CdbByte(2) != 0) return OnReadOther(r);
  if (!m_scan.active) return CheckCondition(kIllegalRequest, 0x2C, 0x00);
  const uint32_t length = r.CdbField(6, 3);
  if (length > m_ready) return InvalidCdbField(6);
  const uint64_t before = m_scan.position;
  const uint8_t status = CSimScanner::OnRead(r);
  m_ready -= std::min<uint64_t>(m_ready, m_scan.position - before);
  // The whole page is read: a fed sheet goes out to the tray.
  if (m_scan.position == m_scan.total) m_feeder.ScanDone();
  return status;
}

uint8_t CSimPanasonic::OnDiagnostic(CRequest& r) {
  if (r.CdbByte(1) != 0x04 || r.CdbByte(4) != 0) return InvalidCdbField(1);
  ++m_selfTests;
  m_scan.active = false;
  m_ready = 0;
  return Good();
}

uint8_t CSimPanasonic::FeederCondition(CSheetFeeder::Status status) {
  if (status != CSheetFeeder::Status::Jam && status != CSheetFeeder::Status::CoverOpen)
    return CheckCondition(kNotReady, 0x3A, 0x00);
  const uint8_t detail = status == CSheetFeeder::Status::Jam ? kDetailJam : kDetailCoverOpen;
  const uint8_t result = CheckCondition(kHardwareError, 0x80, detail);
  std::vector<uint8_t> b = PendingSense().Bytes();
  b.resize(kSenseLength, 0);
  b[7] = kSenseLength - 8;
  b[18] = detail;
  PendingSense().vendor = b;
  return result;
}

void CSimPanasonic::OnAbort() {
  CSimScanner::OnAbort();
  m_ready = 0;
}

}  // namespace zqsim
