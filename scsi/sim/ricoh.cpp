/*
 * Answers the SCSI commands of several flatbed scanners that share one command set and differ only
 * in a table of defaults. Configure picks a table row, lets the settings override it, and leaves
 * members from which the INQUIRY pages, the window checks and the rendering all work, so what a
 * page reports and what SET WINDOW accepts come from the same values. A scan depends on state left
 * by earlier commands: MODE SELECT stores the feeder mode that SCAN checks, and SET WINDOW has its
 * descriptor checked by ParseWindow and sized by Measure. RenderLine then computes each line from
 * the window held in m_scan and the bed.
 */
#include "ricoh.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace zqsim {

namespace {

uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
// The first byte is widened before the shift because a value of 0x80 or more, shifted by 24 as an
// int, would reach the sign bit.
uint32_t Be32(const uint8_t* p) { return ((uint32_t)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
// Stores the low 16 bits, high byte first; higher bits are dropped, so Configure caps at 65535 the
// settings that pages C0 and F0 write with it.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 8);
  p[1] = (uint8_t)v;
}
void Put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

// Holds each value 0 to 15 once. RenderLine turns a cell into the threshold cell * 16 + 8, which
// gives 16 evenly spaced levels from 8 to 248.
const uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The standard resolutions of page F0, bytes 18 and 19, bit 7 first.
const uint32_t kStandardBits[16] = {60, 75, 100, 120, 150, 160, 180, 200, 240, 300, 320, 400, 480, 600, 800, 1200};

// The 8-byte list header plus one descriptor of kDescriptorLength bytes: 8 + 320.
constexpr size_t kListLength = 328;
constexpr uint32_t kDescriptorLength = 320;

// Defaults of one model. The bed is in 1/1200 inch while maxLine is in pixels at the basic
// resolution; Configure uses a field only where the settings give no value of their own.
struct ModelSpec {
  const char* name;
  const char* vendor;
  const char* product;
  uint32_t basic, minRes, maxRes, step;
  const char* standard;
  uint32_t bedWidth, bedLength;
  bool grey, colour, halftones, feeder, widthIn8;
  uint32_t maxLine;
};

const char kStd400[] = "100 150 200 300 400";
// In each row maxLine equals bedWidth * basic / 1200, for example 10320 * 400 / 1200 = 3440 for
// the IS50. Keep them in step when adding a row, or full-width windows at the basic resolution may
// be refused.
const ModelSpec kModels[] = {
    {"FS2", "RICOH", "FS2", 400, 100, 400, 0, kStd400, 10200, 13200, true, true, true, false, false, 3400},
    {"IS11", "RICOH", "IS11", 300, 75, 300, 0, "75 100 150 200 300", 10200, 14025, true, false, false, false, false,
     2550},
    {"IS40", "RICOH", "IS40", 400, 100, 400, 0, kStd400, 10200, 16800, true, false, true, false, false, 3400},
    {"IS410", "RICOH", "IS410", 400, 100, 400, 1, kStd400, 10200, 16800, true, true, true, false, false, 3400},
    {"IS50", "RICOH", "IS50", 400, 100, 400, 0, kStd400, 10320, 17100, true, true, true, true, true, 3440},
    {"IS60", "RICOH", "IS60", 400, 100, 400, 0, kStd400, 10320, 17100, true, true, true, true, true, 3440},
    {"2456", "IBM", "2456-001", 400, 100, 400, 1, kStd400, 10200, 16800, true, true, true, false, false, 3400},
};

// Parses blank-separated hex bytes. Empty text succeeds with an empty list; a word that is no
// number or exceeds FF fails and leaves the bytes before it in out.
bool HexBytes(const std::string& text, std::vector<uint8_t>& out, std::string* error, const char* key) {
  out.clear();
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    uint32_t v = 0;
    if (!ParseNumber(word, v, 16) || v > 0xFF) {
      if (error) *error = std::string(key) + ": \"" + word + "\" is no hex byte";
      return false;
    }
    out.push_back((uint8_t)v);
  }
  return true;
}

// The decimal counterpart of HexBytes. It sets no range of its own, so the caller has to check the
// values.
bool Numbers(const std::string& text, std::vector<uint32_t>& out, std::string* error, const char* key) {
  out.clear();
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    uint32_t v = 0;
    if (!ParseNumber(word, v, 10)) {
      if (error) *error = std::string(key) + ": \"" + word + "\" is no number";
      return false;
    }
    out.push_back(v);
  }
  return true;
}

}  // namespace

// Registers the commands that have no virtual method here; INQUIRY, SET WINDOW and SCAN arrive
// through the overrides instead.
CSimRicoh::CSimRicoh() {
  Handle(kOpModeSelect6, [this](CRequest& r) { return OnModeSelect(r); });
  Handle(kOpModeSense6, [this](CRequest& r) { return OnModeSense(r); });
  Handle(kOpReceiveDiagnostic, [this](CRequest& r) { return OnReceiveDiagnostic(r); });
  Handle(kOpSendDiagnostic, [this](CRequest& r) { return OnSendDiagnostic(r); });
  Handle(kOpGetBufferStatus, [this](CRequest& r) { return OnBufferStatus(r); });
}

// Stops at the first bad setting and returns false; members assigned before that point keep their
// new values, so a refused configuration is not rolled back.
bool CSimRicoh::Configure(const CConfig& config, std::string* error) {
  if (!CSimScanner::Configure(config, error)) return false;
  const std::string model = config.Get("Model", "IS410");
  const ModelSpec* spec = nullptr;
  // Both the short name and the product text select a row, so "2456" and "2456-001" mean the same
  // model.
  for (const ModelSpec& m : kModels)
    if (EqualsNoCase(model, m.name) || EqualsNoCase(model, m.product)) spec = &m;
  if (!spec) {
    if (error) *error = "unknown Ricoh model " + model;
    return false;
  }
  m_model = spec->name;
  // A model with a feeder has it unless the settings say otherwise.
  if (spec->feeder && !config.Has("Feeder")) {
    // The caller's configuration is const, so the added switch goes into a copy that only the
    // feeder reads.
    CConfig withFeeder = config;
    withFeeder.Set("Feeder", "On");
    if (!m_feeder.Configure(withFeeder, error)) return false;
  }
  m_widthIn8 = spec->widthIn8;
  m_vendor = config.Get("Vendor", spec->vendor);
  m_product = config.Get("Product", spec->product);
  uint32_t width = 0, length = 0;
  if (!config.GetNumber("BedWidth", spec->bedWidth, 1, 65535, width, error)) return false;
  if (!config.GetNumber("BedLength", spec->bedLength, 1, 65535, length, error)) return false;
  m_bed.SetSize(width, length);
  if (!config.GetNumber("Basic", spec->basic, 1, 65535, m_basic, error)) return false;
  if (!config.GetNumber("MinResolution", spec->minRes, 1, 65535, m_minResolution, error)) return false;
  if (!config.GetNumber("MaxResolution", spec->maxRes, 1, 65535, m_maxResolution, error)) return false;
  // The limit of 15 comes from page F0, which packs the step into one nibble per axis.
  if (!config.GetNumber("Step", spec->step, 0, 15, m_step, error)) return false;
  if (!Numbers(config.Get("Standard", spec->standard), m_standard, error, "Standard")) return false;
  // Page F0 can report only the 16 resolutions that have a bit, so any other value is refused here
  // instead of being accepted silently and never reported.
  for (uint32_t dpi : m_standard)
    if (std::find(std::begin(kStandardBits), std::end(kStandardBits), dpi) == std::end(kStandardBits)) {
      if (error) *error = "Standard: " + std::to_string(dpi) + " dpi is no standard resolution";
      return false;
    }
  if (!config.GetSwitch("Grey", spec->grey, m_grey, error)) return false;
  if (!config.GetSwitch("Colour", spec->colour, m_colour, error)) return false;
  if (!config.GetSwitch("Halftones", spec->halftones, m_halftones, error)) return false;
  if (!config.GetNumber("MaxLinePixels", spec->maxLine, 0, 65535, m_maxLine, error)) return false;
  // The upper limit is what fits the three-byte buffer fields of OnBufferStatus.
  if (!config.GetNumber("Buffer", 262144, 1, 0xFFFFFF, m_buffer, error)) return false;
  if (!HexBytes(config.Get("Pages", "00 C0 F0"), m_pages, error, "Pages")) return false;
  if (!HexBytes(config.Get("BadPages"), m_badPages, error, "BadPages")) return false;
  const char* const raw[3] = {"Page00", "PageC0", "PageF0"};
  // The order of the names fixes the index that Page uses: 0 for 00, 1 for C0, 2 for F0. The flag
  // is set anew on each run, so a page whose setting has gone is built from the members again.
  for (int k = 0; k < 3; ++k) {
    m_haveRaw[k] = config.Has(raw[k]);
    if (m_haveRaw[k] && !HexBytes(config.Get(raw[k]), m_rawPages[k], error, raw[k])) return false;
  }
  return true;
}

// Returns the whole page; the caller cuts it to the allocation length. Any code other than 00 and
// C0 is built as F0, so OnInquiry must filter unknown codes first. Bytes given in the settings are
// returned as they are, with no check of their length or header.
std::vector<uint8_t> CSimRicoh::Page(uint8_t code) const {
  const int k = code == 0x00 ? 0 : code == 0xC0 ? 1 : 2;
  if (m_haveRaw[k]) return m_rawPages[k];
  std::vector<uint8_t> d;
  if (code == 0x00) {
    d = {m_deviceType, 0x00, 0x00, (uint8_t)m_pages.size()};
    d.insert(d.end(), m_pages.begin(), m_pages.end());
  } else if (code == 0xC0) {
    d.assign(16, 0);
    d[0] = m_deviceType;
    d[1] = 0xC0;
    // Counts the bytes after the four-byte page header: 16 - 4 here, and 30 - 4 = 26 in page F0.
    d[3] = 12;
    d[4] = FeederPresent() ? 1 : 0;
    d[7] = (uint8_t)((m_colour ? 0x08 : 0) | (m_halftones ? 0x02 : 0));
    Put16(&d[14], m_maxLine);
  } else {
    d.assign(30, 0);
    d[0] = m_deviceType;
    d[1] = 0xF0;
    d[3] = 26;
    Put16(&d[5], m_basic);
    Put16(&d[7], m_basic);
    d[9] = (uint8_t)((m_step << 4) | m_step);
    Put16(&d[10], m_maxResolution);
    Put16(&d[12], m_maxResolution);
    Put16(&d[14], m_minResolution);
    Put16(&d[16], m_minResolution);
    // The table index picks byte and bit: 300 dpi has index 9, so it sets 0x40 in byte 19. The
    // list 100 150 200 300 400 gives 0x29 and 0x50. A duplicate does no harm, since the bits are
    // ORed.
    for (uint32_t dpi : m_standard)
      for (int bit = 0; bit < 16; ++bit)
        if (kStandardBits[bit] == dpi) d[18 + bit / 8] |= (uint8_t)(0x80 >> (bit % 8));
    // For a bed of 10320 at 400 dpi this gives 3440 pixels, reported as 430 when the width counts
    // in eights.
    uint32_t width = (uint32_t)((uint64_t)m_bed.Width() * m_basic / 1200);
    if (m_widthIn8) width /= 8;
    Put32(&d[20], width);
    Put32(&d[24], (uint32_t)((uint64_t)m_bed.Length() * m_basic / 1200));
    d[28] = m_grey ? 0x08 : 0;
  }
  return d;
}

uint8_t CSimRicoh::OnInquiry(CRequest& r) {
  const uint8_t flags = r.CdbByte(1);
  if (!(flags & 0x01)) return CSimScanner::OnInquiry(r);
  if (flags & 0x02) return InvalidCdbField(1, 1);
  const uint8_t page = r.CdbByte(2);
  // Page 00 is answered even if the configured list leaves it out, but an entry in the bad list
  // overrides that too.
  const bool listed = page == 0x00 || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
  const bool known = page == 0x00 || page == 0xC0 || page == 0xF0;
  const bool bad = std::find(m_badPages.begin(), m_badPages.end(), page) != m_badPages.end();
  // A listed code is not enough: one that Page cannot build would otherwise be answered with the
  // contents of F0.
  if (!listed || !known || bad) return InvalidCdbField(2);
  const std::vector<uint8_t> data = Page(page);
  r.Send(data.data(), std::min<size_t>(r.CdbByte(4), data.size()));
  return Good();
}

// Walks the list of 8-byte pages and gathers the feeder mode in a local variable, so a bad page
// later in the list leaves the mode in force untouched. The counter includes refused lists, but
// not commands refused for CDB byte 1.
uint8_t CSimRicoh::OnModeSelect(CRequest& r) {
  if (r.CdbByte(1) != 0x10) return InvalidCdbField(1);
  const uint32_t n = r.CdbByte(4);
  ++m_modeSelects;
  if (n == 0) return Good();
  std::vector<uint8_t> d;
  if (!r.Receive(n, d)) return DataPhaseError();
  // The length test comes first so that the header byte is read only if it arrived. A list of just
  // the four header bytes is accepted and changes nothing.
  if (n < 4 || d[3] != 0) return InvalidParameter(3);
  uint8_t mode = m_feederMode;
  for (size_t at = 4; at < n;) {
    // Checks that the whole page lies within the list before reading its length byte. With n = 12
    // one page fits; with n = 13 the second pass starts at 12 and fails.
    if (at + 8 > n || d[at + 1] != 6) return InvalidParameter((uint16_t)(at + 1));
    const uint8_t code = d[at] & 0x3F;
    if (code == 0x26) {
      const uint8_t m = d[at + 2];
      if (m > 1 || (m == 1 && !FeederPresent())) return InvalidParameter((uint16_t)(at + 2));
      mode = m;
    } else if (code != 0x03 && code != 0x22 && code != 0x23 && code != 0x25) {
      return InvalidParameter((uint16_t)at);
    }
    at += 8;
  }
  m_feederMode = mode;
  return Good();
}

uint8_t CSimRicoh::OnModeSense(CRequest& r) {
  // The mask drops the two page-control bits, so current, default and changeable values all get
  // the same answer.
  if ((r.CdbByte(2) & 0x3F) != 0x26) return InvalidCdbField(2);
  uint8_t d[12] = {11, 0, 0, 0, 0x26, 6, m_feederMode, 0, 0, 0, 0, 0};
  r.Send(d, std::min<size_t>(r.CdbByte(4), sizeof d));
  return Good();
}

uint8_t CSimRicoh::OnBufferStatus(CRequest& r) {
  ++m_bufferStatus;
  uint8_t d[12] = {0, 0, 9};
  const uint64_t left = m_scan.active ? m_scan.total - m_scan.position : 0;
  // The cap keeps the count within 24 bits: with a buffer of 262144 and 1000000 bytes left, the
  // reply says 262144.
  const uint32_t filled = (uint32_t)std::min<uint64_t>(left, m_buffer);
  d[6] = (uint8_t)(m_buffer >> 16);
  d[7] = (uint8_t)(m_buffer >> 8);
  d[8] = (uint8_t)m_buffer;
  d[9] = (uint8_t)(filled >> 16);
  d[10] = (uint8_t)(filled >> 8);
  d[11] = (uint8_t)filled;
  r.Send(d, std::min<size_t>(r.CdbField(7, 2), sizeof d));
  return Good();
}

// Ending the scan here also makes OnBufferStatus report no waiting bytes.
uint8_t CSimRicoh::OnSendDiagnostic(CRequest& r) {
  if (r.CdbByte(1) != 0x04 || r.CdbField(3, 2) != 0) return InvalidCdbField(1);
  m_scan.active = false;
  ++m_selfTests;
  return Good();
}

uint8_t CSimRicoh::OnReceiveDiagnostic(CRequest& r) {
  ++m_diagResults;
  const uint8_t passed = 0;
  if (r.CdbField(3, 2) != 0) r.Send(&passed, 1);
  return Good();
}

bool CSimRicoh::FeederPresent() const { return m_feeder.Present(); }
bool CSimRicoh::FeederLoaded() const { return m_feeder.Loaded(); }

// Maps a feeder status to sense data. Only a jam is a medium error; every status without a case of
// its own is reported as medium not present.
uint8_t CSimRicoh::FeederCondition(CSheetFeeder::Status status) {
  switch (status) {
    case CSheetFeeder::Status::Jam: return CheckCondition(kMediumError, 0x89, 0x02);
    case CSheetFeeder::Status::CoverOpen: return CheckCondition(kNotReady, 0x89, 0x00);
    default: return CheckCondition(kNotReady, 0x3A, 0x00);
  }
}

// Standard resolutions pass even outside the range. The range test must precede the subtraction,
// which would wrap below the minimum, and the test for step 0 must precede the modulo. With
// minimum 100 and step 5, 105 passes and 103 does not.
bool CSimRicoh::ResolutionAllowed(uint32_t dpi) const {
  if (std::find(m_standard.begin(), m_standard.end(), dpi) != m_standard.end()) return true;
  if (dpi < m_minResolution || dpi > m_maxResolution) return false;
  return m_step != 0 && (dpi - m_minResolution) % m_step == 0;
}

uint8_t CSimRicoh::OnSetWindow(CRequest& r) {
  const uint32_t length = r.CdbField(6, 3);
  std::vector<uint8_t> list;
  // The data is taken before the length is judged, so a list that is too short is still received
  // in full before the command fails.
  if (length && !r.Receive(length, list)) return DataPhaseError();
  if (length < kListLength) return CheckCondition(kIllegalRequest, 0x1A, 0x00);
  const uint8_t status = TakeSingleWindow(list, kDescriptorLength);
  if (status != kGood) return status;
  // List byte 52 is descriptor byte 44 behind the 8-byte header, the one ParseWindow limits to 4.
  // It is stored, like the list, only after the window has been accepted.
  m_gamma = list[52] & 0x7F;
  m_list = list;
  m_scan.active = false;
  return Good();
}

// Checks one descriptor field by field and returns at the first failure. The offset is where the
// descriptor starts in the list, so the field pointers count from the start of the list.
uint8_t CSimRicoh::ParseWindow(const uint8_t* d, size_t n, size_t offset, Window& w) {
  const uint16_t at = (uint16_t)offset;
  ReadWindowFields(d, n, w);

  if (w.id != 0) return InvalidParameter(at);
  if (!ResolutionAllowed(w.xres)) return InvalidParameter(at + 2);
  if (!ResolutionAllowed(w.yres)) return InvalidParameter(at + 4);
  const bool bw = w.composition == 0 && w.bpp == 1;
  // The halftone word needs 2 in its high byte and 1 to 10 in its low byte: 0x0203 passes, 0x020B
  // does not. A wrong depth or pattern is also reported at the composition byte.
  const bool halftone = w.composition == 1 && w.bpp == 1 && m_halftones && (w.halftone >> 8) == 2 &&
                        (w.halftone & 0xFF) >= 1 && (w.halftone & 0xFF) <= 10;
  const bool grey = w.composition == 2 && w.bpp == 8 && m_grey;
  const bool colour = w.composition == 5 && w.bpp == 24 && m_colour;
  if (!bw && !halftone && !grey && !colour) return InvalidParameter(at + 25);
  if (w.threshold == 0) return InvalidParameter(at + 23);
  if (w.contrast == 0) return InvalidParameter(at + 24);
  if ((d[44] & 0x7F) > 4) return InvalidParameter(at + 44);
  if (w.width == 0 || (m_maxLine != 0 && w.width > m_maxLine)) return InvalidParameter(at + 14);
  if (w.length == 0) return InvalidParameter(at + 18);
  // At 300 dpi a bed 10200 wide holds 2550 pixels, so a window of 2550 fits at left 0 but not at
  // left 1. The sums below are 64-bit because left and width together could wrap in 32 bits.
  const uint64_t maxX = (uint64_t)m_bed.Width() * w.xres / 1200;
  const uint64_t maxY = (uint64_t)m_bed.Length() * w.yres / 1200;
  if ((uint64_t)w.x + w.width > maxX) return InvalidParameter(at + 6);
  if ((uint64_t)w.y + w.length > maxY) return InvalidParameter(at + 10);
  Measure(w);
  return kGood;
}

// Window sizes are already in pixels, so they are copied without scaling. One-bit lines are
// rounded up to whole bytes: 2550 pixels take 319.
void CSimRicoh::Measure(Window& w) const {
  w.pixels = w.width;
  w.lines = w.length;
  if (w.composition == 5) w.bytesPerLine = 3 * w.pixels;
  else if (w.composition == 2) w.bytesPerLine = w.pixels;
  else w.bytesPerLine = (w.pixels + 7) / 8;
}

uint8_t CSimRicoh::OnScan(CRequest& r) {
  // The sheet must have been loaded beforehand; SCAN does not feed one itself.
  if (m_feederMode && !FeederLoaded()) return CheckCondition(kNotReady, 0x3A, 0x00);
  return CSimScanner::OnScan(r);
}

// Fills one line of bytesPerLine bytes, with j counted from the top of the window. The buffer is
// cleared first because the one-bit branch only sets bits.
void CSimRicoh::RenderLine(uint32_t j, uint8_t* out) {
  const Window& w = m_scan.window;
  std::memset(out, 0, w.bytesPerLine);
  const uint32_t y = (uint32_t)(((uint64_t)w.y + j) * 1200 / w.yres);
  // Works on a copy so that inverting the brightness for a black-and-white window does not alter
  // the window of the running scan.
  Window adjust = w;
  const bool bw = w.composition == 0 || w.composition == 1;
  if (bw && m_widthIn8) adjust.brightness = (uint8_t)(255 - w.brightness);
  for (uint32_t i = 0; i < w.pixels; ++i) {
    const uint32_t x = (uint32_t)(((uint64_t)w.x + i) * 1200 / w.xres);
    const Rgb c = m_bed.At(x, y);
    if (w.composition == 5) {
      // The colours are stored one after another, not pixel by pixel: at 2550 pixels green starts
      // at byte 2550 and blue at 5100.
      out[i] = Adjust(adjust, c.r);
      out[w.pixels + i] = Adjust(adjust, c.g);
      out[2 * w.pixels + i] = Adjust(adjust, c.b);
    } else if (w.composition == 2) {
      out[i] = (uint8_t)(255 - Adjust(adjust, Grey(c)));
    } else {
      const int v = Adjust(adjust, Grey(c));
      // With v = 100 the first row has thresholds 8, 136, 40 and 168, so the second and fourth
      // pixels turn black.
      const bool black = w.composition == 0 ? v < w.threshold : v < kDither[j % 4][i % 4] * 16 + 8;
      const bool reversed = (w.rifPadding & 0x80) != 0;
      if (black != reversed) out[i / 8] |= (uint8_t)(0x80 >> (i % 8));
    }
  }
}

// Generic keys are tried first, so a name used there cannot be redefined here. A list index past
// the end, or asked before any window was accepted, gives 0 and still counts as a known key.
bool CSimRicoh::Query(const std::string& key, uint32_t& value) const {
  if (CSimScanner::Query(key, value)) return true;
  const std::string k = Upper(key);
  uint32_t i = 0;
  if (k.rfind("LIST.", 0) == 0 && ParseNumber(k.substr(5), i)) value = i < m_list.size() ? m_list[i] : 0;
  else if (k == "WINDOW.GAMMA") value = m_gamma;
  else if (k == "FEEDER.MODE") value = m_feederMode;
  else if (k == "MODESELECTS") value = m_modeSelects;
  else if (k == "SELFTESTS") value = m_selfTests;
  else if (k == "DIAGRESULTS") value = m_diagResults;
  else if (k == "BUFFERSTATUS") value = m_bufferStatus;
  else if (k == "IS50OR60") value = m_widthIn8;
  else return false;
  return true;
}

}  // namespace zqsim
