/*
 * Simulates a flatbed scanner's side of SCSI: the constructor binds operation codes to handlers,
 * and each handler returns a status. Window descriptors are checked and measured before they enter
 * m_windows; SCAN then copies one window into m_scan, and READ renders that copy from m_bed a line
 * at a time as the host fetches bytes. The order is therefore window, scan, read, and a read
 * without an active scan is refused. Window positions and sizes count m_baseUnits to the inch,
 * while the bed counts 1200, so positions are converted on the way.
 */
#include "scanner.h"

#include <algorithm>
#include <cstring>

namespace zqsim {

namespace {

uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
// The cast matters for a first byte of 0x80 or more, which would not fit a signed int once shifted
// by 24.
uint32_t Be32(const uint8_t* p) { return ((uint32_t)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::string Pad(const std::string& text, size_t n) {
  std::string s = text.substr(0, n);
  s.resize(n, ' ');
  return s;
}

// Bits one pixel takes in the image data.
uint32_t PixelBits(const Window& w) { return w.composition == 5 && w.bpp == 24 ? 24 : w.bpp; }

// Colour at 8 bits per pixel carries one channel per scan, so the host scans three times for a
// full picture.
bool ThreePass(const Window& w) { return w.composition == 5 && w.bpp == 8; }

// RenderLine turns an entry m into the threshold m * 16 + 8, from 8 to 248, so grey 0 comes out
// black and 255 white in every cell.
const uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The largest image a window may ask for.
const uint32_t kMaxPixels = 65535;
const uint32_t kMaxLines = 0xFFFFFF;

}  // namespace

// The lambdas hold this, so they are valid only while the scanner stays at the same address.
CSimScanner::CSimScanner() {
  Handle(kOpTestUnitReady, [this](CRequest& r) { return OnTestUnitReady(r); });
  Handle(kOpRequestSense, [this](CRequest& r) { return OnRequestSense(r); });
  Handle(kOpInquiry, [this](CRequest& r) { return OnInquiry(r); });
  Handle(kOpReserveUnit, [this](CRequest& r) { return OnReserveUnit(r); });
  Handle(kOpReleaseUnit, [this](CRequest& r) { return OnReleaseUnit(r); });
  Handle(kOpScan, [this](CRequest& r) { return OnScan(r); });
  Handle(kOpSetWindow, [this](CRequest& r) { return OnSetWindow(r); });
  Handle(kOpRead10, [this](CRequest& r) { return OnRead(r); });
  Handle(kOpObjectPosition, [this](CRequest& r) { return OnObjectPosition(r); });
}

// Stops at the first bad setting and returns false; the settings read before it have already been
// stored by then.
bool CSimScanner::Configure(const CConfig& config, std::string* error) {
  if (!CSimTarget::Configure(config, error)) return false;
  m_vendor = config.Get("Vendor", "ZEMBRA");
  m_product = config.Get("Product", "SCSI-2 SCANNER");
  m_revision = config.Get("Revision", "1.00");
  m_model = config.Get("Model");
  uint32_t type = 6, width = 0, length = 0, dpi = 0;
  if (!config.GetNumber("DeviceType", 6, 0, 255, type, error)) return false;
  m_deviceType = (uint8_t)type;
  // Bed sizes are in 1/1200 inch: the default 10200 is 8.5 inches and 16800 is 14 inches.
  if (!config.GetNumber("BedWidth", 10200, 1, 240000, width, error)) return false;
  if (!config.GetNumber("BedLength", 16800, 1, 240000, length, error)) return false;
  m_bed.SetSize(width, length);
  if (!config.GetNumber("MinResolution", 1, 1, 65535, m_minResolution, error)) return false;
  if (!config.GetNumber("MaxResolution", 2400, 1, 65535, m_maxResolution, error)) return false;
  if (!m_feeder.Configure(config, error)) return false;
  // An empty range would make ParseWindow refuse every resolution, so it is caught here, once both
  // limits are known.
  if (m_minResolution > m_maxResolution) {
    if (error) *error = "MinResolution is above MaxResolution";
    return false;
  }
  if (!config.GetNumber("BedDpi", 0, 0, 9600, dpi, error)) return false;
  const std::string bed = config.Get("Bed", "Chart");
  // Chart and White are keywords in any case; any other value is taken as the path of a bitmap.
  if (EqualsNoCase(bed, "Chart")) m_bed.SetChart();
  else if (EqualsNoCase(bed, "White")) m_bed.SetWhite();
  else if (!m_bed.LoadBitmap(config.ResolvePath(bed), dpi, error)) return false;
  return true;
}

// The base class and the feeder are asked first, so a key they answer never reaches the names
// below.
bool CSimScanner::Query(const std::string& key, uint32_t& value) const {
  if (CSimTarget::Query(key, value)) return true;
  if (m_feeder.Query(key, value)) return true;
  const std::string k = Upper(key);
  if (k == "RESERVED") value = m_reserved;
  else if (k == "SCANS") value = m_scans;
  else if (k == "POSITION") value = m_position;
  else if (k == "REMAINING") value = m_scan.active ? (uint32_t)(m_scan.total - m_scan.position) : 0;
  else if (k == "PLANE") value = m_scan.plane;
  else if (k.rfind("WINDOW.", 0) == 0) {
    auto it = m_windows.find(m_lastWindow);
    // m_haveLast is needed because 0 is a valid window id, so m_lastWindow alone cannot show that
    // no window has been set.
    if (!m_haveLast || it == m_windows.end()) return false;
    const Window& w = it->second;
    const std::string f = k.substr(7);
    if (f == "ID") value = w.id;
    else if (f == "XRES") value = w.xres;
    else if (f == "YRES") value = w.yres;
    else if (f == "X") value = w.x;
    else if (f == "Y") value = w.y;
    else if (f == "WIDTH") value = w.width;
    else if (f == "LENGTH") value = w.length;
    else if (f == "COMPOSITION") value = w.composition;
    else if (f == "BPP") value = w.bpp;
    else if (f == "PIXELS") value = w.pixels;
    else if (f == "LINES") value = w.lines;
    else if (f == "BYTESPERLINE") value = w.bytesPerLine;
    else return false;
  } else {
    return false;
  }
  return true;
}

uint8_t CSimScanner::OnTestUnitReady(CRequest&) { return Good(); }

uint8_t CSimScanner::OnRequestSense(CRequest& r) {
  // An allocation length of 0 asks for the first four bytes.
  uint32_t alloc = r.CdbByte(4);
  if (alloc == 0) alloc = 4;
  const std::vector<uint8_t> data = SenseBytes();
  r.Send(data.data(), std::min<size_t>(alloc, data.size()));
  // Cleared only after the reply has been built, so a sense condition is reported once.
  PendingSense() = Sense();
  return Good();
}

std::vector<uint8_t> CSimScanner::InquiryData() const {
  std::vector<uint8_t> d(36, 0);
  d[0] = m_deviceType;
  d[2] = 2;  // SCSI-2
  d[3] = 2;  // response data format
  // The additional length counts the bytes after this one: 36 - 5 = 31.
  d[4] = (uint8_t)(d.size() - 5);
  // The padded fields make exactly 8 + 16 + 4 = 28 bytes, which fill the block from byte 8 to its
  // end. Without the cut in Pad, a long configured name would run past it.
  std::string ids = Pad(m_vendor, 8) + Pad(m_product, 16) + Pad(m_revision, 4);
  std::memcpy(&d[8], ids.data(), ids.size());
  return d;
}

uint8_t CSimScanner::OnInquiry(CRequest& r) {
  const uint8_t flags = r.CdbByte(1);
  const uint8_t page = r.CdbByte(2);
  if (flags & 0x02) return InvalidCdbField(1, 1);
  std::vector<uint8_t> data;
  if (flags & 0x01) {
    if (page != 0) return InvalidCdbField(2);
    data = {m_deviceType, 0x00, 0x00, 0x00, 0x01, 0x00};  // supported pages: page 0 only
  } else {
    if (page != 0) return InvalidCdbField(2);
    data = InquiryData();
  }
  r.Send(data.data(), std::min<size_t>(r.CdbByte(4), data.size()));
  return Good();
}

uint8_t CSimScanner::OnReserveUnit(CRequest& r) {
  if (r.CdbByte(1) & 0x11) return InvalidCdbField(1);  // no third-party or extent reservation
  m_reserved = true;
  return Good();
}

uint8_t CSimScanner::OnReleaseUnit(CRequest& r) {
  if (r.CdbByte(1) & 0x11) return InvalidCdbField(1);
  m_reserved = false;
  return Good();
}

// Only types 0 and 1 move paper, and only when a feeder is present; types 2 to 4 just become the
// recorded position. Sending a sheet out when there is none counts as success, while any other
// feeder failure leaves m_position as it was.
uint8_t CSimScanner::OnObjectPosition(CRequest& r) {
  const uint8_t type = r.CdbByte(1) & 0x07;
  if (type > 4) return InvalidCdbField(1, 2);
  if (m_feeder.Present() && type <= 1) {
    // Type 1 feeds a sheet into position, type 0 sends it out.
    const CSheetFeeder::Status status = type == 1 ? m_feeder.Load() : m_feeder.Eject();
    if (status != CSheetFeeder::Status::Ready && !(type == 0 && status == CSheetFeeder::Status::Empty))
      return FeederCondition(status);
  }
  m_position = type;
  return Good();
}

// Meant for failures only: the default branch reports a missing medium, and a Ready status would
// land there too.
uint8_t CSimScanner::FeederCondition(CSheetFeeder::Status status) {
  switch (status) {
    case CSheetFeeder::Status::Jam: return CheckCondition(kMediumError, 0x80, 0x01);
    case CSheetFeeder::Status::CoverOpen: return CheckCondition(kNotReady, 0x80, 0x02);
    default: return CheckCondition(kNotReady, 0x3A, 0x00);
  }
}

// Works in two steps: all descriptors are parsed into a separate list, and m_windows changes only
// when each has passed. An error in the second descriptor thus leaves the earlier windows, and a
// scan in progress, untouched.
uint8_t CSimScanner::OnSetWindow(CRequest& r) {
  const uint32_t length = r.CdbField(6, 3);
  if (length == 0) return Good();
  std::vector<uint8_t> list;
  if (!r.Receive(length, list)) return DataPhaseError();
  // The list must reach the bits-per-pixel byte of the first descriptor.
  if (length < 35) return CheckCondition(kIllegalRequest, 0x1A, 0x00);
  const uint32_t descriptorLength = Be16(&list[6]);
  // Zero is let through because it makes the rest of the list a single window; 1 to 26 could not
  // hold the mandatory fields.
  if (descriptorLength != 0 && descriptorLength < 27) return CheckCondition(kIllegalRequest, 0x1A, 0x00);
  std::vector<Window> accepted;
  // With 90 bytes and a descriptor length of 40, windows start at 8 and 48, and the 2 bytes left
  // at 88 are ignored. A last descriptor that is cut short still counts if it has 27 bytes.
  for (size_t offset = 8; offset < length;) {
    const size_t room = length - offset;
    const size_t n = descriptorLength ? std::min<size_t>(descriptorLength, room) : room;
    if (n < 27) {
      if (accepted.empty()) return CheckCondition(kIllegalRequest, 0x1A, 0x00);
      break;  // trailing bytes too short for another window
    }
    Window w;
    uint8_t status = ParseWindow(&list[offset], n, offset, w);
    if (status != kGood) return status;
    accepted.push_back(w);
    // Without this exit a descriptor length of 0 would never advance the offset.
    if (descriptorLength == 0) break;
    offset += descriptorLength;
  }
  for (const Window& w : accepted) {
    // A change of composition or depth restarts the colour passes at red. Sending a window of the
    // same format again keeps m_plane, so a host may repeat SET WINDOW between the three passes.
    auto previous = m_haveLast ? m_windows.find(m_lastWindow) : m_windows.end();
    if (previous == m_windows.end() || previous->second.composition != w.composition ||
        previous->second.bpp != w.bpp)
      m_plane = 0;
    m_windows[w.id] = w;
    m_lastWindow = w.id;
    m_haveLast = true;
  }
  // The host must send SCAN again before it can read, even if the windows are the same as before.
  m_scan.active = false;
  return Good();
}

// Reads the first 27 bytes unconditionally, so the caller must ensure n is at least 27. Later
// fields are read only if they fit whole and are 0 otherwise.
void CSimScanner::ReadWindowFields(const uint8_t* d, size_t n, Window& w) {
  w.id = d[0];
  w.xres = (uint16_t)Be16(d + 2);
  w.yres = (uint16_t)Be16(d + 4);
  w.x = Be32(d + 6);
  w.y = Be32(d + 10);
  w.width = Be32(d + 14);
  w.length = Be32(d + 18);
  w.brightness = d[22];
  w.threshold = d[23];
  w.contrast = d[24];
  w.composition = d[25];
  w.bpp = d[26];
  w.halftone = n >= 29 ? (uint16_t)Be16(d + 27) : 0;
  w.rifPadding = n >= 30 ? d[29] : 0;
  w.bitOrdering = n >= 32 ? (uint16_t)Be16(d + 30) : 0;
  w.compression = n >= 33 ? d[32] : 0;
  w.compressionArgument = n >= 34 ? d[33] : 0;
  if (n > 40) w.vendor.assign(d + 40, d + n);
}

// The list must hold 8 + descriptorLength bytes, with descriptorLength at least 27. Unlike
// OnSetWindow, this leaves m_plane and m_scan alone.
uint8_t CSimScanner::TakeSingleWindow(const std::vector<uint8_t>& list, uint16_t descriptorLength) {
  if (Be16(&list[6]) != descriptorLength) return InvalidParameter(6);
  Window w;
  const uint8_t status = ParseWindow(&list[8], descriptorLength, 8, w);
  if (status != kGood) return status;
  m_windows[w.id] = w;
  m_lastWindow = w.id;
  m_haveLast = true;
  return kGood;
}

// The offset is the descriptor's place in the parameter list, so that errors point at the
// offending byte: a bad depth in a descriptor at 48 is reported at 74. On failure w is partly
// filled and must not be stored.
uint8_t CSimScanner::ParseWindow(const uint8_t* d, size_t n, size_t offset, Window& w) {
  const uint16_t at = (uint16_t)offset;
  ReadWindowFields(d, n, w);
  if (w.xres < m_minResolution || w.xres > m_maxResolution) return InvalidParameter(at + 2);
  if (w.yres < m_minResolution || w.yres > m_maxResolution) return InvalidParameter(at + 4);
  switch (w.composition) {
    case 0:
    case 1:
      if (w.bpp != 1) return InvalidParameter(at + 26);
      break;
    case 2:
      if (w.bpp != 4 && w.bpp != 8) return InvalidParameter(at + 26);
      break;
    case 5:
      if (w.bpp != 8 && w.bpp != 24) return InvalidParameter(at + 26);
      break;
    default:
      return InvalidParameter(at + 25);
  }
  if (w.bitOrdering != 0) return InvalidParameter(at + 30);
  if (w.compression != 0) return InvalidParameter(at + 32);
  // Only the starting corner is held against the bed; the extent is limited by the pixel and line
  // counts below.
  if ((uint64_t)w.x * 1200 / m_baseUnits >= m_bed.Width()) return InvalidParameter(at + 6);
  if ((uint64_t)w.y * 1200 / m_baseUnits >= m_bed.Length()) return InvalidParameter(at + 10);
  // Computed in 64 bits because a 32-bit width times a 16-bit resolution can overflow, and checked
  // before Measure narrows the results. With 1200 base units, a width of 10200 at 300 dpi gives
  // 2550 pixels.
  const uint64_t pixels = (uint64_t)w.width * w.xres / m_baseUnits;
  const uint64_t lines = (uint64_t)w.length * w.yres / m_baseUnits;
  if (pixels == 0 || pixels > kMaxPixels) return InvalidParameter(at + 14);
  if (lines == 0 || lines > kMaxLines) return InvalidParameter(at + 18);
  Measure(w);
  return kGood;
}

// Lines are padded to whole bytes: 2550 pixels take 319 bytes at 1 bit each and 7650 at 24.
void CSimScanner::Measure(Window& w) const {
  w.pixels = (uint32_t)((uint64_t)w.width * w.xres / m_baseUnits);
  w.lines = (uint32_t)((uint64_t)w.length * w.yres / m_baseUnits);
  w.bytesPerLine = (uint32_t)(((uint64_t)w.pixels * PixelBits(w) + 7) / 8);
}

// CDB byte 4 is the length of a list of window ids, of which the first is used; 0 selects the
// window set last.
uint8_t CSimScanner::OnScan(CRequest& r) {
  const uint32_t count = r.CdbByte(4);
  uint8_t id = m_lastWindow;
  if (count > 0) {
    std::vector<uint8_t> ids;
    if (!r.Receive(count, ids)) return DataPhaseError();
    id = ids[0];
    // Checked before the m_windows[id] lookup below, which would otherwise insert an empty window
    // for an unknown id.
    if (!m_windows.count(id)) return InvalidParameter(0);
  } else if (!m_haveLast) {
    return CheckCondition(kIllegalRequest, 0x2C, 0x00);  // command sequence error
  }
  const Window& w = m_windows[id];
  uint8_t plane = 0;
  if (ThreePass(w)) {
    plane = m_plane;
    // Successive scans deliver red, green and blue, and a fourth starts over with red.
    m_plane = (uint8_t)((m_plane + 1) % 3);
  }
  StartScan(w, plane);
  ++m_scans;
  return Good();
}

// Keeps a copy of the window, so the image being read does not depend on m_windows. The line index
// of -1 matches no line and forces the first one to be rendered.
void CSimScanner::StartScan(const Window& w, uint8_t plane) {
  m_scan.active = true;
  m_scan.window = w;
  m_scan.plane = plane;
  // Widened first, as the largest permitted image is far beyond 4 GB.
  m_scan.total = (uint64_t)w.bytesPerLine * w.lines;
  m_scan.position = 0;
  m_line.assign(w.bytesPerLine, 0);
  m_lineIndex = -1;
}

uint8_t CSimScanner::OnRead(CRequest& r) {
  if (r.CdbByte(2) != 0) return OnReadOther(r);
  const uint32_t length = r.CdbField(6, 3);
  if (!m_scan.active) return CheckCondition(kIllegalRequest, 0x2C, 0x00);
  if (length == 0) return Good();
  const uint64_t remaining = m_scan.total - m_scan.position;
  const uint64_t n = std::min<uint64_t>(length, remaining);
  // The position advances only by what the host has room for, so the next READ resumes at the
  // first byte not sent.
  const uint64_t send = std::min<uint64_t>(n, r.SendRoom());
  const uint32_t bpl = m_scan.window.bytesPerLine;
  for (uint64_t sent = 0; sent < send;) {
    const uint32_t line = (uint32_t)(m_scan.position / bpl);
    const uint32_t offset = (uint32_t)(m_scan.position % bpl);
    if (m_lineIndex != line) {
      RenderLine(line, m_line.data());
      m_lineIndex = line;
    }
    const uint64_t piece = std::min<uint64_t>(bpl - offset, send - sent);
    r.Send(&m_line[offset], (size_t)piece);
    m_scan.position += piece;
    sent += piece;
  }
  // Asking for 1000 bytes with 500 left sends the 500 and reports 500 missing. The scan stays
  // active, so another READ at the end sends nothing and reports its full length missing.
  if (n < length && send == n) {
    // The image ended before the transfer length.
    Sense s;
    s.key = kNoSense;
    s.eom = true;
    s.ili = true;
    s.infoValid = true;
    s.info = (uint32_t)(length - n);
    return CheckCondition(s);
  }
  return Good();
}

uint8_t CSimScanner::OnReadOther(CRequest&) { return InvalidCdbField(2); }

// The windows survive an abort, so a new SCAN is enough to start over.
void CSimScanner::OnAbort() { m_scan.active = false; }

// Multiplying before dividing keeps rounding errors from adding up along a line. At 300 dpi pixel
// 10 lies 40 bed units from the edge; at 2400 dpi two neighbours share one bed point.
Rgb CSimScanner::Sample(const Window& w, uint32_t i, uint32_t j) const {
  const uint64_t x = (uint64_t)w.x * 1200 / m_baseUnits + (uint64_t)i * 1200 / w.xres;
  const uint64_t y = (uint64_t)w.y * 1200 / m_baseUnits + (uint64_t)j * 1200 / w.yres;
  if (x > 0xFFFFFFFFull || y > 0xFFFFFFFFull) return Rgb();
  return m_bed.At((uint32_t)x, (uint32_t)y);
}

// Brightness and contrast of 0 mean the neutral 128, which returns v unchanged. Contrast scales
// the distance from mid grey: v = 200 with brightness 148 and contrast 64 gives 148 + 72 * 64 /
// 128 = 184.
uint8_t CSimScanner::Adjust(const Window& w, uint8_t v) {
  const int b = w.brightness ? w.brightness : 128;
  const int c = w.contrast ? w.contrast : 128;
  const int out = b + ((int)v - 128) * c / 128;
  return (uint8_t)std::clamp(out, 0, 255);
}

void CSimScanner::RenderLine(uint32_t j, uint8_t* out) {
  const Window& w = m_scan.window;
  // The bit and nibble formats below only OR into the buffer, so remains of the previous line
  // would show through.
  std::memset(out, 0, w.bytesPerLine);
  switch (w.composition) {
    case 0:
    case 1: {
      const bool reversed = (w.rifPadding & 0x80) != 0;
      const int threshold = w.threshold ? w.threshold : 128;
      for (uint32_t i = 0; i < w.pixels; ++i) {
        const int v = Adjust(w, Grey(Sample(w, i, j)));
        const bool black = w.composition == 0 ? v < threshold : v < kDither[j % 4][i % 4] * 16 + 8;
        // A set bit means black unless bit 7 of the padding byte reverses it. Bits past the last
        // pixel stay 0 either way.
        if (black != reversed) out[i / 8] |= (uint8_t)(0x80 >> (i % 8));
      }
      break;
    }
    case 2:
      for (uint32_t i = 0; i < w.pixels; ++i) {
        const uint8_t v = Adjust(w, Grey(Sample(w, i, j)));
        // At 4 bits the even pixel takes the high half: 0xB7 followed by 0x5C packs into 0xB5.
        if (w.bpp == 8) out[i] = v;
        else out[i / 2] |= (uint8_t)(i % 2 ? v >> 4 : v & 0xF0);
      }
      break;
    case 5:
      for (uint32_t i = 0; i < w.pixels; ++i) {
        const Rgb c = Sample(w, i, j);
        if (w.bpp == 24) {
          out[3 * i] = Adjust(w, c.r);
          out[3 * i + 1] = Adjust(w, c.g);
          out[3 * i + 2] = Adjust(w, c.b);
        } else {
          const uint8_t v = m_scan.plane == 0 ? c.r : m_scan.plane == 1 ? c.g : c.b;
          out[i] = Adjust(w, v);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace zqsim
