/*
 * Answers the ScanMaker's own commands with image data sampled from the simulated bed. OnFrame and
 * OnModeSelect check and store the host's wishes in m_frame and m_mode; BeginScan turns both into
 * m_run, so later changes to them wait for the next start. OnReadLines then walks m_run.position
 * through the data, with RenderUnit building one unit at a time from Row, Tone and PackBits. A
 * frame has to precede a start, and a start has to precede a read. Refusals go through WithVendor,
 * which adds the ScanMaker's own sense bytes to the generic sense.
 */
#include "microtek.h"

#include <algorithm>
#include <cstring>

namespace zqsim {

namespace {

// Microtek sense classes and their detail bits.
enum : uint8_t { kOther = 0x80, kCommandError = 0x81, kHardware = 0x82, kOperation = 0x83 };
enum : uint8_t {
  kUnknownCommand = 0x01,  // byte 1 of class 81
  kTooManyLines = 0x02,
  kInvalidField = 0x04,
  kOutOfSequence = 0x08,
  kBadGrain = 0x01,  // byte 1 of class 83
  kBadResolution = 0x02,
  kBadFrame = 0x04,
  kBadContrast = 0x10,
  kBadPaperLength = 0x20,
  kBadHighlight = 0x40,
  kBadExposure = 0x80,
  kBadBitsPerPixel = 0x08,  // byte 2 of class 83
};

// A document-size code of INQUIRY byte 60 and its bed in 1/1200 inch: 10200 by 16800 is 8.5 by 14
// inches.
struct DocSize {
  uint8_t code;
  uint32_t width, length;
};
const DocSize kDocSizes[] = {{0x00, 10200, 16800}, {0x01, 10200, 13200}, {0x02, 10200, 14027},
                             {0x03, 10200, 15600}, {0x04, 9600, 12000},  {0x05, 9960, 16800},
                             {0x80, 1650, 1650},   {0x81, 6000, 6000},   {0x82, 1700, 1700}};

const uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
const char kLetters[3] = {'R', 'G', 'B'};
const uint32_t kMaxSkew = 1000;

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A setting as a number, decimal or hexadecimal with "0x".
bool Number(const CConfig& config, const std::string& key, uint32_t fallback, uint32_t high, uint32_t& value,
            std::string* error) {
  // A missing or blank setting takes the fallback, which is not checked against high. On failure
  // value stays as it was.
  const std::string text = Trim(config.Get(key));
  if (text.empty()) {
    value = fallback;
    return true;
  }
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  uint32_t v = 0;
  if (!ParseNumber(text, v, hex ? 16 : 10) || v > high) {
    if (error) *error = key + "=" + text + " is not a number from 0 to " + std::to_string(high);
    return false;
  }
  value = v;
  return true;
}

bool Given(const CConfig& config, const char* key) { return !Trim(config.Get(key)).empty(); }

// out(v) of one channel: levels between shadow and highlight, then the
// brightness and contrast steps.
void BuildTable(uint8_t* table, uint8_t shadow, uint8_t highlight, uint8_t brightnessStep, uint8_t contrastStep) {
  // Step 7 is neutral: b and c are both 128, and with shadow 0 and highlight 255 each value maps
  // to itself. Contrast step 14 gives c = 254, so level 64 becomes 128 - 64 * 254 / 128 = 1.
  const int b = 128 + (brightnessStep - 7) * 18;
  const int c = 128 + (contrastStep - 7) * 18;
  for (int v = 0; v < 256; ++v) {
    int level;
    // The two outer tests come first, so the division runs only for a v strictly between shadow
    // and highlight and its divisor cannot be 0. With shadow 50 and highlight 150, v = 100 gives
    // 50 * 255 / 100 = 127.
    if (v <= shadow) level = 0;
    else if (v >= highlight) level = 255;
    else level = (v - shadow) * 255 / (highlight - shadow);
    table[v] = (uint8_t)std::clamp(b + (level - 128) * c / 128, 0, 255);
  }
}

// The ScanMaker's own operation codes.
enum : uint8_t { kOpFrame = 0x04, kOpStatus = 0x0F, kOpAccessory = 0x10, kOpSetup = 0x16, kOpDiagnostic = 0x1D };

}  // namespace

CSimMicrotek::CSimMicrotek() {
  Handle(kOpFrame, [this](CRequest& r) { return OnFrame(r); });
  Handle(kOpRead6, [this](CRequest& r) { return OnReadLines(r); });
  Handle(kOpStatus, [this](CRequest& r) { return OnStatus(r); });
  Handle(kOpAccessory, [this](CRequest& r) { return OnAccessory(r); });
  Handle(kOpModeSelect6, [this](CRequest& r) { return OnModeSelect(r); });
  Handle(kOpSetup, [this](CRequest& r) { return OnSetup(r); });
  Handle(kOpScan, [this](CRequest& r) { return OnStartStop(r); });
  Handle(kOpDiagnostic, [this](CRequest& r) { return OnDiagnostic(r); });
  // The SCSI-2 scanner commands of the generic scanner are not the ScanMaker's.
  for (uint8_t op : {kOpReleaseUnit, kOpSetWindow, kOpRead10, kOpObjectPosition}) Handle(op, [this](CRequest& r) { return OnUnknownCommand(r); });
}

bool CSimMicrotek::Configure(const CConfig& config, std::string* error) {
  if (!CSimScanner::Configure(config, error)) return false;
  // Blanks and case are dropped before comparing, so "ScanMaker III" and "scanmakeriii" are the
  // same model. No model at all means the ScanMakerIII.
  std::string model;
  for (char ch : Upper(m_model))
    if (ch != ' ' && ch != '\t') model += ch;
  bool two;
  if (model.empty() || model == "SCANMAKERIII") two = false;
  else if (model == "SCANMAKERII") two = true;
  else {
    if (error) *error = "Model=" + m_model + " is neither ScanMakerIII nor ScanMakerII";
    return false;
  }
  m_optical = two ? 300 : 600;
  m_largest = two ? 600 : 1200;
  if (!config.Has("Vendor")) m_vendor = "MICROTEK";
  if (!config.Has("Product")) m_product = two ? "ScanMaker II" : "ScanMakerIII";

  uint32_t v = 0;
  for (int n = 36; n < 96; ++n) {
    // These bytes also steer the simulation: bit 1 of byte 65 admits the 11-byte mode list, and
    // byte 71 other than 0 enables OnSetup and OnAccessory. By default the ScanMakerIII has both
    // and the ScanMaker II neither; Inquiry65 and Inquiry71 override that.
    const uint32_t fallback = n == 65 ? (two ? 0 : 2) : n == 71 ? (two ? 0 : 1) : 0;
    if (!Number(config, "Inquiry" + std::to_string(n), fallback, 255, v, error)) return false;
    m_inquiry[n] = (uint8_t)v;
  }
  // The document-size code and the bed size follow each other unless both
  // are given.
  const bool codeGiven = Given(config, "Inquiry60");
  const bool bedGiven = Given(config, "BedWidth") || Given(config, "BedLength");
  // A code given alone sets the bed, so Inquiry60=0x81 makes it 6000 by 6000; a code not in the
  // table leaves the bed as it is. Without a code, the bed has to match a table entry in both
  // width and length, or Configure fails. When both are given neither is changed, even if they
  // disagree.
  if (codeGiven && !bedGiven) {
    for (const DocSize& d : kDocSizes)
      if (d.code == m_inquiry[60]) m_bed.SetSize(d.width, d.length);
  } else if (!codeGiven) {
    const DocSize* match = nullptr;
    for (const DocSize& d : kDocSizes)
      if (d.width == m_bed.Width() && d.length == m_bed.Length()) match = &d;
    if (!match) {
      if (error)
        *error = "a bed of " + std::to_string(m_bed.Width()) + " by " + std::to_string(m_bed.Length()) +
                 " is no ScanMaker document size; give Inquiry60";
      return false;
    }
    m_inquiry[60] = match->code;
  }
  if (!Number(config, "ColorSkew", 0, kMaxSkew, m_skew, error)) return false;
  if (!Number(config, "BusyPolls", 0, 0xFFFFFFFFu, m_busyPolls, error)) return false;
  if (!Number(config, "Diagnostic", 0, 255, v, error)) return false;
  m_diagnostic = (uint8_t)v;
  // Paper length counts optical dots, so a bed of 16800 at 600 dpi gives 8400. This has to follow
  // the bed-size step above, which may still change the length. Until a mode select sets another
  // length, a scan can reach the end of the bed.
  m_mode.paperLength = m_bed.Length() * m_optical / 1200;
  return true;
}

std::vector<uint8_t> CSimMicrotek::InquiryData() const {
  std::vector<uint8_t> d = CSimScanner::InquiryData();
  d.resize(96, 0);
  // INQUIRY's additional length counts the bytes after byte 4: 96 - 5 = 91. The value must follow
  // the resize, or a host that trusts it would stop short of the ScanMaker's own bytes.
  d[4] = (uint8_t)(d.size() - 5);
  std::memcpy(&d[36], &m_inquiry[36], 96 - 36);
  return d;
}

std::array<uint8_t, 4> CSimMicrotek::VendorSense(const Sense& s) {
  std::array<uint8_t, 4> b{};
  // Bytes attached by WithVendor win. What follows derives them for conditions raised without it,
  // such as those of the generic code.
  if (!s.vendor.empty()) {
    std::copy_n(s.vendor.begin(), std::min<size_t>(s.vendor.size(), b.size()), b.begin());
    return b;
  }
  if (s.key == kNoSense && s.asc == 0 && s.ascq == 0 && !s.eom && !s.ili) return b;  // nothing pending
  // A sense code from 80 to 83 is taken as the class itself and its qualifier as byte 1, so 83/04
  // reads as a bad frame. Other conditions are translated by key: 5/24 becomes 81 04, a medium or
  // hardware error becomes 82 00, and the rest become 80 00.
  if (s.asc >= 0x80 && s.asc <= 0x83) {
    b[0] = s.asc;
    b[1] = s.ascq;
  } else if (s.key == kIllegalRequest) {
    b[0] = kCommandError;
    if (s.asc == 0x20) b[1] = kUnknownCommand;
    else if (s.asc == 0x1A || s.asc == 0x24 || s.asc == 0x26) b[1] = kInvalidField;
    else if (s.asc == 0x2C) b[1] = kOutOfSequence;
  } else if (s.key == kMediumError || s.key == kHardwareError) {
    b[0] = kHardware;
  } else {
    b[0] = kOther;
  }
  return b;
}

uint8_t CSimMicrotek::WithVendor(uint8_t status, uint8_t cls, uint8_t byte1, uint8_t byte2) {
  // The status argument, for example InvalidCdbField(4), is evaluated before this body runs, so
  // the vendor bytes are added after that call has done its work.
  PendingSense().vendor = {cls, byte1, byte2, 0};
  return status;
}

std::vector<uint8_t> CSimMicrotek::SenseBytes() const {
  const std::array<uint8_t, 4> b = VendorSense(LastSense());
  return std::vector<uint8_t>(b.begin(), b.end());
}

uint8_t CSimMicrotek::OnUnknownCommand(CRequest& r) {
  return WithVendor(CSimScanner::OnUnknownCommand(r), kCommandError, kUnknownCommand);
}

void CSimMicrotek::OnAbort() { EndScan(); }

uint8_t CSimMicrotek::OnFrame(CRequest& r) {
  if (r.CdbByte(4) != 9) return WithVendor(InvalidCdbField(4), kCommandError, kInvalidField);
  std::vector<uint8_t> d;
  if (!r.Receive(9, d)) return WithVendor(DataPhaseError(), kCommandError, kInvalidField);
  const uint8_t flags = d[0];
  // Bits 0 and 3 are the only ones accepted. Bit 3 selects the unit of the coordinates; bit 0 is
  // merely stored and reported.
  if (flags & ~0x09) return WithVendor(InvalidParameter(0), kCommandError, kInvalidField);
  // Units per inch: optical dots with bit 3, otherwise eighths of an inch. A bed 10200 wide at 600
  // dpi is thus 5100 dots or 68 eighths.
  const uint32_t units = (flags & 0x08) ? m_optical : 8;
  const uint32_t x1 = Le16(&d[1]), y1 = Le16(&d[3]), x2 = Le16(&d[5]), y2 = Le16(&d[7]);
  const uint32_t maxX = m_bed.Width() * units / 1200, maxY = m_bed.Length() * units / 1200;
  // The right and lower edges are exclusive, so x2 may equal maxX while x1 has to lie below x2.
  // Nothing is stored until both axes pass, so a refused frame leaves the earlier one in force.
  if (x1 >= x2 || x2 > maxX) return WithVendor(InvalidParameter(5), kOperation, kBadFrame);
  if (y1 >= y2 || y2 > maxY) return WithVendor(InvalidParameter(7), kOperation, kBadFrame);
  m_frame.set = true;
  m_frame.flags = flags;
  m_frame.x1 = x1;
  m_frame.y1 = y1;
  m_frame.x2 = x2;
  m_frame.y2 = y2;
  return Good();
}

uint8_t CSimMicrotek::OnModeSelect(CRequest& r) {
  const uint32_t n = r.CdbByte(4);
  const bool longForm = (m_inquiry[65] & 0x02) != 0;
  if (n != 10 && !(n == 11 && longForm)) return WithVendor(InvalidCdbField(4), kCommandError, kInvalidField);
  std::vector<uint8_t> d;
  if (!r.Receive(n, d)) return WithVendor(DataPhaseError(), kCommandError, kInvalidField);
  // The mask leaves out bits 5 and 6, which name the colour channel: 0xAB passes as 0x8B and
  // selects channel 1, red.
  if ((d[0] & 0x9F) != 0x8B) return WithVendor(InvalidParameter(0), kCommandError, kInvalidField);
  const uint32_t paper = Le16(&d[8]);
  const uint32_t maxPaper = m_bed.Length() * m_optical / 1200;
  uint8_t bits = 0;
  int first = -1;
  // Collects the detail bits of all wrong fields but remembers only the first field for the sense
  // pointer. If bytes 1 and 3 are both 0, the pointer is 1 and the bits are 0x02 | 0x10 = 0x12.
  auto wrong = [&](int field, uint8_t bit) {
    if (first < 0) first = field;
    bits |= bit;
  };
  if (d[1] < 1 || d[1] > 100) wrong(1, kBadResolution);
  if (d[2] < 1 || d[2] > 14) wrong(2, kBadExposure);
  if (d[3] < 1 || d[3] > 14) wrong(3, kBadContrast);
  if (d[4] > 11) wrong(4, kBadGrain);
  if (d[5] < 1 || d[5] > 7) wrong(5, 0);
  // Keeps shadow below highlight, as BuildTable's scaling expects.
  if (d[6] >= d[7]) wrong(6, kBadHighlight);
  if (paper < 1 || paper > maxPaper) wrong(8, kBadPaperLength);
  // Tests first rather than bits, because a wrong speed in byte 5 has no detail bit and would
  // otherwise pass.
  if (first >= 0) return WithVendor(InvalidParameter((uint16_t)first), kOperation, bits);

  const int channel = (d[0] >> 5) & 3;  // 0 all, 1 red, 2 green, 3 blue
  // Channel 0 sets all four entries; another channel sets just its own. The values below are
  // shared, so when a host sends one list per colour, the last list decides percent, grain, speed,
  // shadow, highlight and paper length.
  for (int k = 0; k < 4; ++k) {
    if (channel != 0 && k != channel) continue;
    m_mode.brightness[k] = d[2];
    m_mode.contrast[k] = d[3];
  }
  m_mode.percent = d[1];
  m_mode.grain = d[4];
  m_mode.speed = d[5];
  m_mode.shadow = d[6];
  m_mode.highlight = d[7];
  m_mode.paperLength = paper;
  m_mode.list = d;
  return Good();
}

uint8_t CSimMicrotek::OnSetup(CRequest& r) {
  if (m_inquiry[71] == 0) return OnUnknownCommand(r);
  if (r.CdbByte(4) != 10) return WithVendor(InvalidCdbField(4), kCommandError, kInvalidField);
  std::vector<uint8_t> d;
  if (!r.Receive(10, d)) return WithVendor(DataPhaseError(), kCommandError, kInvalidField);
  m_setup = d;
  return Good();
}

uint8_t CSimMicrotek::OnAccessory(CRequest& r) {
  if (m_inquiry[71] == 0) return OnUnknownCommand(r);
  m_accessory = r.CdbByte(4);
  return Good();
}

uint8_t CSimMicrotek::OnStartStop(CRequest& r) {
  const uint8_t flags = r.CdbByte(4);
  // Bit 0 clear means stop. It succeeds and is counted even when no scan is running.
  if (!(flags & 0x01)) {
    EndScan();
    m_startFlags = flags;
    ++m_stops;
    return Good();
  }
  return BeginScan(flags);
}

uint8_t CSimMicrotek::BeginScan(uint8_t flags) {
  // Bits 3 and 4 give the colour of a single-plane scan, 1 to 3 for red, green and blue. Bit 5
  // asks for all colours in one pass, which needs colour 0 and the 8-bit flag, bit 6.
  const uint8_t code = (flags >> 3) & 3;
  const bool onePass = (flags & 0x20) != 0, eightBit = (flags & 0x40) != 0;
  if (flags & 0x02) return WithVendor(InvalidCdbField(4, 1), kCommandError, kInvalidField);
  if (onePass && code != 0) return WithVendor(InvalidCdbField(4, 3), kCommandError, kInvalidField);
  if (onePass && !eightBit) return WithVendor(InvalidCdbField(4, 6), kCommandError, kInvalidField);
  if (onePass && ScanMakerII()) return WithVendor(InvalidCdbField(4, 5), kOperation, 0, kBadBitsPerPixel);
  if (!m_frame.set) return WithVendor(CheckCondition(kIllegalRequest, 0x2C, 0x00), kOperation, kBadFrame);

  Kind kind;
  if (onePass) kind = kOnePass;
  else if (code != 0) kind = eightBit ? kPlane8 : kPlane1;
  else kind = eightBit ? kGrey : kLineArt;
  // Percent refers to the largest resolution with bit 7, else to the optical one: 50 percent on a
  // ScanMakerIII is 600 or 300 dpi. The division rounds down.
  const uint32_t resolution = m_mode.percent * ((flags & 0x80) ? m_largest : m_optical) / 100;
  const uint32_t units = (m_frame.flags & 0x08) ? m_optical : 8;
  // Ends the scan at the paper's end, after converting the paper length from optical dots to the
  // frame's units. Paper of 3300 dots at 600 dpi is 44 eighths, so a frame reaching to 88 is cut
  // there. A frame starting below the paper gets 0 lines and is refused further on.
  const uint32_t bottom = std::min<uint32_t>(m_frame.y2, m_mode.paperLength * units / m_optical);
  const uint32_t pixels = (m_frame.x2 - m_frame.x1) * resolution / units;
  const uint32_t lines = bottom > m_frame.y1 ? (bottom - m_frame.y1) * resolution / units : 0;
  uint32_t width = pixels;
  // Only whole bytes are sent for 1-bit data: 1004 pixels give 125 bytes, and the last 4 pixels
  // are dropped.
  if (kind == kLineArt || kind == kPlane1) width = pixels / 8;
  else if (kind == kOnePass) width = pixels + 2;
  // The upper limit matters because OnStatus reports the width in two bytes.
  if (width == 0 || pixels == 0 || lines == 0 || width > 0xFFFF)
    return WithVendor(CheckCondition(kIllegalRequest, 0x26, 0x00), kOperation, kBadFrame);

  // All refusals lie above, so a refused start leaves a running scan as it was.
  EndScan();
  Run& s = m_run;
  s.kind = kind;
  s.colour = code;
  s.resolution = resolution;
  s.x0 = m_frame.x1 * 1200 / units;
  s.y0 = m_frame.y1 * 1200 / units;
  s.pixels = pixels;
  s.lines = lines;
  s.width = width;
  s.busyPolls = m_busyPolls;
  // LineBytes reads kind and width from m_run, so both have to be assigned before this.
  s.total = (uint64_t)lines * LineBytes();
  s.position = 0;
  s.grain = m_mode.grain;
  for (int k = 0; k < 4; ++k) {
    BuildTable(s.table[k], m_mode.shadow, m_mode.highlight, m_mode.brightness[k], m_mode.contrast[k]);
    // Notes whether the table changes nothing, which lets Tone copy instead of looking up each
    // value.
    s.identity[k] = true;
    for (int v = 0; v < 256; ++v) s.identity[k] = s.identity[k] && s.table[k][v] == v;
  }

  // The pixels a line samples: all of them, or the whole bytes of 1-bit data.
  const uint32_t sampled = (kind == kLineArt || kind == kPlane1) ? width * 8 : pixels;
  std::vector<uint32_t> xs(sampled);
  // Maps pixels to bed positions in 1/1200 inch: at 300 dpi neighbours lie 4 apart.
  for (uint32_t i = 0; i < sampled; ++i) xs[i] = s.x0 + i * 1200 / resolution;
  m_columns.Set(xs.data(), xs.size());
  s.order.clear();
  uint32_t skew = 0;
  if (kind == kOnePass) {
    skew = m_skew;
    s.order.reserve((size_t)lines * 3);
    // Green trails red by skew lines and blue trails by twice that, so the lines overlap in time
    // but each colour stays in sequence. With 3 lines and a skew of 2 the order is R0, R1, R2, G0,
    // G1, G2, B0, B1, B2. The 2 * skew extra steps let blue finish, giving 3 units per line in
    // total.
    for (uint64_t t = 0; t < (uint64_t)lines + 2 * skew; ++t)
      for (uint8_t c = 0; c < 3; ++c) {
        const int64_t line = (int64_t)t - (int64_t)c * skew;
        if (line >= 0 && line < lines) s.order.emplace_back(c, (uint32_t)line);
      }
  }
  // One step of the pass touches lines up to 2 * skew apart, so this many slots keep a line cached
  // from its red use to its blue one. The other kinds go down line by line and need one slot.
  m_rows.assign(kind == kOnePass ? 2 * skew + 2 : 1, CachedRow());
  m_unit.assign(width, 0);
  // Marks the unit buffer as empty; otherwise the first read could take unit 0 of the previous
  // scan for its own.
  m_unitIndex = -1;
  m_values.resize(sampled);
  s.active = true;
  m_startFlags = flags;
  ++m_starts;
  return Good();
}

// Sizes and kind stay in m_run, so Query can still report them after a stop, while the remaining
// amounts read as 0.
void CSimMicrotek::EndScan() {
  m_run.active = false;
  m_run.order.clear();
  m_unitIndex = -1;
}

// In one pass a line is three units, each with its own 2 leading bytes: 100 pixels make units of
// 102 bytes and a line of 306.
uint32_t CSimMicrotek::LineBytes() const { return m_run.kind == kOnePass ? 3 * m_run.width : m_run.width; }

uint8_t CSimMicrotek::OnStatus(CRequest& r) {
  uint8_t reply[6] = {};
  if (m_run.active) {
    // Each status command uses up one busy poll, and while busy the width and line count stay 0.
    if (m_run.busyPolls > 0) {
      --m_run.busyPolls;
      reply[0] = 1;
    } else {
      // Rounds down, so a line already read in part no longer counts as remaining.
      const uint32_t lines = (uint32_t)((m_run.total - m_run.position) / LineBytes());
      reply[1] = (uint8_t)m_run.width;
      reply[2] = (uint8_t)(m_run.width >> 8);
      reply[3] = (uint8_t)lines;
      reply[4] = (uint8_t)(lines >> 8);
      reply[5] = (uint8_t)(lines >> 16);
    }
  }
  r.Send(reply, std::min<size_t>(r.CdbByte(4), sizeof reply));
  return Good();
}

uint8_t CSimMicrotek::OnReadLines(CRequest& r) {
  if (!m_run.active) return WithVendor(CheckCondition(kIllegalRequest, 0x2C, 0x00), kCommandError, kOutOfSequence);
  const uint64_t wanted = (uint64_t)r.CdbField(2, 3) * LineBytes();
  // Asking for more lines than are left is refused as a whole; no data is sent and the position
  // stays.
  if (wanted > m_run.total - m_run.position)
    return WithVendor(InvalidCdbField(2), kCommandError, kTooManyLines);
  // The position moves only by what the host has room for, so a short transfer can end inside a
  // unit. With units of 102 bytes and room for 150, the next read resumes at unit 1, offset 48.
  const uint64_t send = std::min<uint64_t>(wanted, r.SendRoom());
  const uint32_t unitBytes = UnitBytes();
  for (uint64_t sent = 0; sent < send;) {
    const uint64_t unit = m_run.position / unitBytes;
    const uint32_t offset = (uint32_t)(m_run.position % unitBytes);
    // A unit is rendered once and kept, so a read that resumes inside it does not render it again.
    if (m_unitIndex != (int64_t)unit) {
      RenderUnit(unit, m_unit.data());
      m_unitIndex = (int64_t)unit;
    }
    const uint64_t piece = std::min<uint64_t>(unitBytes - offset, send - sent);
    r.Send(&m_unit[offset], (size_t)piece);
    m_run.position += piece;
    sent += piece;
  }
  return Good();
}

uint8_t CSimMicrotek::OnDiagnostic(CRequest& r) {
  const uint8_t flags = r.CdbByte(1);
  const uint8_t length = r.CdbByte(4);
  // The self-test takes no data and ends a running scan. With flags 0 the command returns the one
  // configured diagnostic byte, however large the length, and none for length 0.
  if (flags == 0x04) {
    if (length != 0) return WithVendor(InvalidCdbField(4), kCommandError, kInvalidField);
    EndScan();
    ++m_selfTests;
    return Good();
  }
  if (flags != 0) return WithVendor(InvalidCdbField(1), kCommandError, kInvalidField);
  if (length) r.Send(&m_diagnostic, 1);
  return Good();
}

const uint8_t* CSimMicrotek::Row(uint32_t line) {
  // Slots are reused by line number modulo the cache size, so the returned pointer holds only
  // until another line falls on the same slot. A row stores its red, green and blue planes one
  // after another, n bytes each.
  CachedRow& row = m_rows[line % m_rows.size()];
  if (row.line != line) {
    const uint32_t y = m_run.y0 + (uint32_t)((uint64_t)line * 1200 / m_run.resolution);
    const size_t n = m_columns.Size();
    row.planes.resize(3 * n);
    m_bed.SampleRow(m_columns, y, &row.planes[0], &row.planes[n], &row.planes[2 * n]);
    row.line = line;
  }
  return row.planes.data();
}

void CSimMicrotek::PackBits(const uint8_t* values, uint32_t line, uint8_t* out) const {
  std::memset(out, 0, m_run.width);
  const uint8_t* dither = kDither[line % 4];
  for (uint32_t i = 0; i < m_run.width * 8; ++i) {
    const int level = m_run.grain == 0 ? 128 : dither[i % 4] * 16 + 8;
    if (values[i] < level) out[i / 8] |= (uint8_t)(0x80 >> (i % 8));
  }
}

void CSimMicrotek::Tone(int channel, const uint8_t* in, size_t n, uint8_t* out) const {
  if (m_run.identity[channel]) {
    std::memcpy(out, in, n);
    return;
  }
  const uint8_t* table = m_run.table[channel];
  for (size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

void CSimMicrotek::RenderUnit(uint64_t unit, uint8_t* out) {
  const Run& s = m_run;
  const size_t n = m_columns.Size();
  if (s.kind == kOnePass) {
    // In one pass the unit number indexes the transfer order, not the bed line; for the other
    // kinds unit and line are the same.
    const auto& which = s.order[unit];
    const int c = which.first;
    out[0] = 0;
    out[1] = (uint8_t)kLetters[c];
    // Table 0 belongs to grey and line art, so colour c, counted from 0, uses table c + 1.
    Tone(1 + c, Row(which.second) + c * n, n, out + 2);
    return;
  }
  const uint32_t line = (uint32_t)unit;
  const uint8_t* planes = Row(line);
  const bool bits = s.kind == kLineArt || s.kind == kPlane1;
  // 1-bit kinds need their values in a scratch buffer of 8 per output byte before packing; 8-bit
  // kinds write straight to the output.
  uint8_t* values = bits ? m_values.data() : out;
  if (s.kind == kGrey || s.kind == kLineArt) {
    for (size_t i = 0; i < n; ++i) {
      Rgb c;
      c.r = planes[i];
      c.g = planes[n + i];
      c.b = planes[2 * n + i];
      values[i] = s.table[0][Grey(c)];
    }
  } else {
    // The colour counts from 1, which fits the tables directly but is one too high for the planes.
    Tone(s.colour, planes + (s.colour - 1) * n, n, values);
  }
  if (bits) PackBits(values, line, out);
}

bool CSimMicrotek::Query(const std::string& key, uint32_t& value) const {
  // Calls CSimTarget's version directly, passing over the generic scanner's, and a key answered
  // there is not looked up below.
  if (CSimTarget::Query(key, value)) return true;
  const std::string k = Upper(key);
  // Accepts a prefix followed by a number below count. An index in range but beyond the stored
  // list answers 0, so MODE.10 succeeds after a 10-byte list, while MODE.11 is an unknown key.
  auto indexed = [&](const char* prefix, uint32_t count, uint32_t& index) {
    const size_t n = std::strlen(prefix);
    return k.compare(0, n, prefix) == 0 && ParseNumber(k.substr(n), index) && index < count;
  };
  static const char* const kChannels[4] = {"GREY", "RED", "GREEN", "BLUE"};
  uint32_t i = 0;
  if (indexed("SENSE.", 4, i)) value = VendorSense(LastSense())[i];
  else if (k == "MODE.LENGTH") value = (uint32_t)m_mode.list.size();
  else if (indexed("MODE.", 11, i)) value = i < m_mode.list.size() ? m_mode.list[i] : 0;
  else if (indexed("SETUP.", 10, i)) value = i < m_setup.size() ? m_setup[i] : 0;
  else if (k.rfind("BRIGHTNESS.", 0) == 0 || k.rfind("CONTRAST.", 0) == 0) {
    const bool brightness = k[0] == 'B';
    const std::string channel = k.substr(k.find('.') + 1);
    int c = 0;
    while (c < 4 && channel != kChannels[c]) ++c;
    if (c == 4) return false;
    value = brightness ? m_mode.brightness[c] : m_mode.contrast[c];
  } else if (k == "FRAME.FLAGS") value = m_frame.flags;
  else if (k == "FRAME.X1") value = m_frame.x1;
  else if (k == "FRAME.Y1") value = m_frame.y1;
  else if (k == "FRAME.X2") value = m_frame.x2;
  else if (k == "FRAME.Y2") value = m_frame.y2;
  else if (k == "ACCESSORY") value = m_accessory;
  else if (k == "START.FLAGS") value = m_startFlags;
  else if (k == "SCANS") value = m_starts;
  else if (k == "STOPS") value = m_stops;
  else if (k == "SELFTESTS") value = m_selfTests;
  else if (k == "SCAN.ACTIVE") value = m_run.active;
  else if (k == "SCAN.KIND") value = m_run.kind;
  else if (k == "SCAN.COLOUR") value = m_run.colour;
  else if (k == "SCAN.RESOLUTION") value = m_run.resolution;
  else if (k == "SCAN.PIXELS") value = m_run.pixels;
  else if (k == "SCAN.LINES") value = m_run.lines;
  else if (k == "SCAN.WIDTH") value = m_run.width;
  else if (k == "SCAN.LINEBYTES") value = m_run.width ? LineBytes() : 0;
  else if (k == "REMAINING") value = m_run.active ? (uint32_t)(m_run.total - m_run.position) : 0;
  else if (k == "REMAINING.LINES") value = m_run.active ? (uint32_t)((m_run.total - m_run.position) / LineBytes()) : 0;
  else return false;
  return true;
}

}  // namespace zqsim
