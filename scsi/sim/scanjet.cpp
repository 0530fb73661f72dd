/*
 * Simulates a scanner that is driven by escape sequences instead of scanner commands. SEND hands
 * its text to Interpret, which splits it into single commands; Command changes the settings in
 * m_s, moves sheets, queues inquiry replies or starts an image. RECEIVE then returns queued
 * replies first and image data after that. StartImage copies the settings into m_run, so later
 * sequences affect only the next image. A faulty sequence does not fail the SEND: it leaves a code
 * in m_error, which the host has to ask for.
 */
#include "scanjet.h"

#include <algorithm>
#include <cstring>

namespace zqsim {

namespace {

const uint8_t kEsc = 0x1B;
const uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Scanner error codes of inquiry 259.
enum : int32_t { kNoError = 0, kCommandError = 1, kPaperJam = 1024, kCoverOpen = 1025, kNoPaper = 1026 };

// Defaults of one model: the largest resolutions in dpi and the scan area in 1/300 inch, so an
// xExtent of 2550 is 8.5 inches.
struct ModelInfo {
  const char* name;
  const char* product;
  uint32_t maxX, maxY, xExtent, yExtent;
};
const ModelInfo kModels[] = {
    {"IIc", "C1750A", 1600, 1600, 2550, 3300},
    {"IIcx", "C2500A", 1600, 1600, 2550, 4200},
    {"IIIc", "C2520A", 1200, 1600, 2550, 4200},
    {"4p", "C1130A", 1200, 1200, 2550, 3508},
};

// Removes spaces only, so that "ScanJet 4p" and "ScanJet4p" compare equal.
std::string Compact(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Adds to the set without clearing it, so the caller must empty it first. Blanks and commas both
// separate, empty items are skipped, and duplicates collapse in the set.
bool NumberList(const CConfig& config, const char* key, std::set<int32_t>& out, std::string* error) {
  std::string item;
  // The added comma makes the loop flush the last number, which would otherwise never be inserted.
  const std::string text = config.Get(key) + ",";
  for (char c : text) {
    if (c != ',' && c != ' ') {
      item += c;
      continue;
    }
    if (item.empty()) continue;
    uint32_t v = 0;
    if (!ParseNumber(item, v) || v > 65535) {
      if (error) *error = std::string(key) + ": " + item + " is not an inquiry number";
      return false;
    }
    out.insert((int32_t)v);
    item.clear();
  }
  return true;
}

// If high were below low, low would win; the callers keep the bounds in order.
int32_t Clamp(int32_t v, int32_t low, int32_t high) { return std::max(low, std::min(high, v)); }

}  // namespace

CSimScanJet::CSimScanJet() {
  Handle(kOpSend6, [this](CRequest& r) { return OnSend(r); });
  // On a processor device RECEIVE has the same operation code as READ(6), hence the constant.
  Handle(kOpRead6, [this](CRequest& r) { return OnReceive(r); });
  // A processor device: none of the scanner commands of SCSI-2.
  for (uint8_t op : {kOpReserveUnit, kOpReleaseUnit, kOpScan, kOpSetWindow, kOpRead10, kOpObjectPosition})
    Handle(op, [this](CRequest& r) { return OnUnknownCommand(r); });
}

// Reads the model first, since its row supplies the defaults for the product text, the resolutions
// and the scan area. It returns false at the first bad setting, without undoing what has been
// assigned by then.
bool CSimScanJet::Configure(const CConfig& config, std::string* error) {
  if (!CSimScanner::Configure(config, error)) return false;
  std::string model = Compact(config.Get("Model", "IIcx"));
  // Cuts the seven letters of the family name: "ScanJet IIcx" has become "ScanJetIIcx" by now and
  // ends as "IIcx".
  if (Upper(model).rfind("SCANJET", 0) == 0) model = model.substr(7);
  const ModelInfo* info = nullptr;
  for (const ModelInfo& m : kModels)
    if (EqualsNoCase(model, m.name)) info = &m;
  if (!info) {
    if (error) *error = "unknown ScanJet model " + model;
    return false;
  }
  m_model = info->name;
  m_vendor = config.Get("Vendor", "HP");
  m_product = config.Get("Product", info->product);
  // Type 3 is the SCSI processor device, which fits the SEND and RECEIVE transport used here.
  uint32_t type = 3;
  if (!config.GetNumber("DeviceType", 3, 0, 255, type, error)) return false;
  m_deviceType = (uint8_t)type;
  if (!config.GetNumber("MinResolution", 12, 1, 65535, m_minRes, error)) return false;
  if (!config.GetNumber("MaxXResolution", info->maxX, 1, 65535, m_maxX, error)) return false;
  if (!config.GetNumber("MaxYResolution", info->maxY, 1, 65535, m_maxY, error)) return false;
  // Command clamps both resolutions between these limits, and a minimum above a maximum would
  // leave no valid range.
  if (m_minRes > m_maxX || m_minRes > m_maxY) {
    if (error) *error = "MinResolution is above a largest resolution";
    return false;
  }
  if (!config.GetNumber("XExtent", info->xExtent, 1, 60000, m_xExtent, error)) return false;
  if (!config.GetNumber("YExtent", info->yExtent, 1, 60000, m_yExtent, error)) return false;
  // Converts 1/300 inch to the 1/1200 inch of the bed: 2550 becomes 10200.
  m_bed.SetSize(m_xExtent * 4, m_yExtent * 4);
  if (!config.GetSwitch("Grey", true, m_grey, error)) return false;
  if (!config.GetSwitch("Colour", true, m_colour, error)) return false;
  m_unanswered.clear();
  m_noEscape.clear();
  if (!NumberList(config, "Unanswered", m_unanswered, error)) return false;
  if (!NumberList(config, "NoEscape", m_noEscape, error)) return false;
  // The window starts as the whole scan area, so this has to follow the reading of the extents.
  // Reset restores the same state.
  m_s = Settings();
  m_s.w = (int32_t)m_xExtent;
  m_s.h = (int32_t)m_yExtent;
  return true;
}

// Looks up its own keys before the generic ones, so the SCAN and REMAINING values come from m_run
// and not from the generic scan state.
bool CSimScanJet::Query(const std::string& key, uint32_t& value) const {
  const std::string k = Upper(key);
  const Settings& s = m_s;
  struct Field {
    const char* key;
    int32_t v;
  };
  // Brightness and contrast run from -127 to 128 and are shifted by 128, so that the unsigned
  // result lies between 1 and 256.
  const Field fields[] = {{"A.R", s.xres},       {"A.S", s.yres},      {"A.E", s.xscale},       {"A.F", s.yscale},
                          {"A.T", s.type},       {"A.G", s.width},     {"A.J", s.halftone},     {"A.I", s.inverse},
                          {"A.B", s.background}, {"A.L", s.brightness + 128}, {"A.K", s.contrast + 128},
                          {"A.M", s.mirror},     {"F.X", s.x},         {"F.Y", s.y},            {"F.P", s.w},
                          {"F.Q", s.h},          {"F.L", s.fl}};
  for (const Field& f : fields)
    if (k == f.key) {
      value = (uint32_t)f.v;
      return true;
    }
  if (k == "ERROR") value = (uint32_t)m_error;
  else if (k == "SEQUENCES") value = m_sequences;
  else if (k == "RESETS") value = m_resets;
  else if (k == "SCANS") value = m_starts;
  else if (k == "SCAN.ACTIVE") value = m_run.active;
  else if (k == "SCAN.PIXELS") value = m_run.pixels;
  else if (k == "SCAN.LINES") value = m_run.lines;
  else if (k == "SCAN.BYTESPERLINE") value = m_run.bytesPerLine;
  else if (k == "REMAINING") value = m_run.active ? (uint32_t)(m_run.total - m_run.position) : 0;
  else return CSimScanner::Query(key, value);
  return true;
}

// Stops the image but keeps the settings, the error code and any unread replies.
void CSimScanJet::OnAbort() { m_run.active = false; }

// --- the transport --------------------------------------------------------------------

uint8_t CSimScanJet::OnSend(CRequest& r) {
  // Each SEND is parsed on its own, so a sequence split across two of them is an error in both
  // parts.
  const uint32_t length = r.CdbField(2, 3);
  if (length == 0) return Good();
  std::vector<uint8_t> text;
  if (!r.Receive(length, text)) return DataPhaseError();
  Interpret(text);
  return Good();
}

uint8_t CSimScanJet::OnReceive(CRequest& r) {
  const uint32_t length = r.CdbField(2, 3);
  // Replies go ahead of image data and do not move the image position, so an image interrupted by
  // an inquiry continues with the next RECEIVE. What does not fit the requested length is
  // discarded with the clear.
  if (!m_reply.empty()) {
    r.Send(m_reply.data(), std::min<size_t>(length, m_reply.size()));
    m_reply.clear();
    return Good();
  }
  // With neither a reply nor an image there is nothing to send, which is reported as a command
  // sequence error.
  if (!m_run.active) return CheckCondition(kIllegalRequest, 0x2C, 0x00);
  const uint64_t send = std::min<uint64_t>({length, m_run.total - m_run.position, r.SendRoom()});
  const uint32_t bpl = m_run.bytesPerLine;
  for (uint64_t sent = 0; sent < send;) {
    const uint32_t line = (uint32_t)(m_run.position / bpl);
    const uint32_t offset = (uint32_t)(m_run.position % bpl);
    // Keeps the rendered line between calls, so that a line read in several pieces is computed
    // once.
    if (m_lineIndex != line) {
      RenderImageLine(line, m_line.data());
      m_lineIndex = line;
    }
    const uint64_t piece = std::min<uint64_t>(bpl - offset, send - sent);
    r.Send(&m_line[offset], (size_t)piece);
    m_run.position += piece;
    sent += piece;
  }
  // After the last byte the image is over and the feeder is told; a further RECEIVE without a
  // queued reply is refused.
  if (m_run.position >= m_run.total) {
    m_run.active = false;
    m_feeder.ScanDone();
  }
  return Good();
}

// --- the escape-sequence language -------------------------------------------------------------

void CSimScanJet::Interpret(const std::vector<uint8_t>& t) {
  size_t i = 0;
  const size_t n = t.size();
  while (i < n) {
    // A byte outside a sequence records an error and is skipped alone, so parsing picks up again
    // at the next escape character.
    if (t[i] != kEsc) {
      m_error = kCommandError;
      ++i;
      continue;
    }
    if (i + 1 < n && t[i + 1] == 'E') {
      ++m_sequences;
      Reset();
      i += 2;
      continue;
    }
    // Needs an escape character, an asterisk and a lower-case group letter. On a mismatch only the
    // escape character is skipped, and the following bytes are examined afresh.
    if (i + 2 >= n || t[i + 1] != '*' || t[i + 2] < 'a' || t[i + 2] > 'z') {
      m_error = kCommandError;
      ++i;
      continue;
    }
    ++m_sequences;
    const char group = (char)t[i + 2];
    i += 3;
    // One sequence can carry several commands of the same group: a lower-case letter continues it,
    // a capital ends it. Thus "*a300r300S" after the escape character sets both resolutions and
    // counts as one sequence.
    for (;;) {
      bool negative = false, digits = false;
      int64_t value = 0;
      if (i < n && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
      while (i < n && t[i] >= '0' && t[i] <= '9') {
        // The value stops at the largest 32-bit integer, so long digit strings cannot overflow and
        // the negated value still fits the cast below.
        value = std::min<int64_t>(value * 10 + (t[i++] - '0'), 0x7FFFFFFF);
        digits = true;
      }
      // The offending byte is not consumed, so an escape character here can begin a new sequence.
      // Commands already carried out from this sequence stay in effect.
      if (i >= n || !((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= 'A' && t[i] <= 'Z'))) {
        m_error = kCommandError;
        break;
      }
      const char letter = (char)t[i++];
      const bool last = letter >= 'A' && letter <= 'Z';
      Command(group, digits, (int32_t)(negative ? -value : value), (char)(last ? letter : letter - 'a' + 'A'));
      if (last) break;
    }
  }
}

// Carries out one command, its letter already in upper case. Numbers out of range are mostly
// clamped, not refused, so the host has to read a setting back to learn the value used. Success
// does not clear an earlier error; only the reset and the command for that purpose do.
void CSimScanJet::Command(char group, bool hasValue, int32_t v, char letter) {
  Settings& s = m_s;
  // Group o may omit the number. Group s is let through as well, but without a number it ends in
  // the error at the bottom.
  const bool valued = hasValue || group == 'o';
  if (!valued && group != 's') {
    m_error = kCommandError;
    return;
  }
  switch (group) {
    case 'a':
      switch (letter) {
        case 'R': s.xres = Clamp(v, (int32_t)m_minRes, (int32_t)m_maxX); return;
        case 'S': s.yres = Clamp(v, (int32_t)m_minRes, (int32_t)m_maxY); return;
        case 'E': s.xscale = Clamp(v, 1, 400); return;
        case 'F': s.yscale = Clamp(v, 1, 400); return;
        case 'T':
          // Unlike the clamped settings, an unknown type or one switched off in the configuration
          // is refused and the old type stays.
          if ((v != 0 && v != 3 && v != 4 && v != 5) || (v == 4 && !m_grey) || (v == 5 && !m_colour)) {
            m_error = kCommandError;
            return;
          }
          s.type = v;
          s.width = TypeWidth(v);
          return;
        case 'G': s.width = TypeWidth(s.type); return;  // each type has one width
        case 'J': s.halftone = Clamp(v, 0, 3); return;
        case 'I': s.inverse = v != 0; return;
        case 'B': s.background = v != 0; return;
        case 'L': s.brightness = Clamp(v, -127, 128); return;
        case 'K': s.contrast = Clamp(v, -127, 128); return;
        case 'M': s.mirror = v != 0; return;
        default: break;
      }
      break;
    case 'f':
      switch (letter) {
        case 'X':
          // Moving the origin shrinks the window so that it stays inside the scan area: on a width
          // of 2550, x = 500 cuts w to 2050. Moving back to 0 does not widen it again, so the host
          // should send the position before the size.
          s.x = Clamp(v, 0, (int32_t)m_xExtent - 1);
          s.w = Clamp(s.w, 1, (int32_t)m_xExtent - s.x);
          return;
        case 'Y':
          s.y = Clamp(v, 0, (int32_t)m_yExtent - 1);
          s.h = Clamp(s.h, 1, (int32_t)m_yExtent - s.y);
          return;
        case 'P': s.w = Clamp(v, 1, (int32_t)m_xExtent - s.x); return;
        case 'Q': s.h = Clamp(v, 1, (int32_t)m_yExtent - s.y); return;
        case 'L': s.fl = v; return;
        case 'S': StartImage(); return;
        default: break;
      }
      break;
    case 'u':
      switch (letter) {
        case 'X': {
          if (!m_feeder.Present()) {
            m_error = kCommandError;
            return;
          }
          // Clears the scanning position first, so the command always moves on to the next sheet.
          if (m_feeder.Loaded()) m_feeder.Eject();
          switch (m_feeder.Load()) {
            case CSheetFeeder::Status::Ready: return;
            case CSheetFeeder::Status::Jam: m_error = kPaperJam; return;
            case CSheetFeeder::Status::CoverOpen: m_error = kCoverOpen; return;
            default: m_error = kNoPaper; return;
          }
        }
        case 'U':
          if (!m_feeder.Present()) m_error = kCommandError;
          else m_feeder.Eject();
          return;
        case 'S':
          if (!m_feeder.Present()) m_error = kCommandError;
          else if (!m_feeder.Loaded()) m_error = kNoPaper;
          else StartImage();
          return;
        default: break;
      }
      break;
    case 'o':
      if (letter == 'E') {
        m_error = kNoError;
        return;
      }
      break;
    case 's':
      if (hasValue && (letter == 'E' || letter == 'H' || letter == 'L')) {
        Inquire(v, letter);
        return;
      }
      break;
    default: break;
  }
  // Handled commands return from inside the switch, so only unknown groups and letters reach this
  // line.
  m_error = kCommandError;
}

// Appends the reply to one inquiry, where kind selects the current (E), highest (H) or lowest (L)
// value. At 300 dpi on a IIcx, 10323 gives "*s10323d300V" for E and "*s10323g1600V" for H, after
// the escape character; an unknown inquiry ends in N with no value.
void CSimScanJet::Inquire(int32_t number, char kind) {
  bool known = true;
  std::string value;
  auto num = [&](int64_t v) { value = std::to_string(v); };
  uint32_t pixels = 0, lines = 0, bpl = 0;
  // Measures the present settings, so inquiries 1024 to 1026 foretell the next image and do not
  // describe one already running.
  Measure(m_s, pixels, lines, bpl);
  const int32_t lowWidth = TypeWidth(m_s.type), highWidth = TypeWidth(m_s.type);
  switch (number) {
    case 1024: known = kind == 'E'; num(pixels); break;
    case 1025: known = kind == 'E'; num(bpl); break;
    case 1026: known = kind == 'E'; num(lines); break;
    case 24: known = kind == 'E'; num(m_feeder.Present()); break;
    case 25: known = kind == 'E'; num(m_feeder.SheetsLeft() > 0); break;
    case 259: known = kind == 'E'; num(m_error); break;
    case 10323: num(kind == 'E' ? m_s.xres : kind == 'H' ? (int32_t)m_maxX : (int32_t)m_minRes); break;
    case 10324: num(kind == 'E' ? m_s.yres : kind == 'H' ? (int32_t)m_maxY : (int32_t)m_minRes); break;
    case 10481: num(kind == 'L' ? 0 : m_xExtent); break;
    case 10482: num(kind == 'L' ? 0 : m_yExtent); break;
    case 10312: num(kind == 'E' ? m_s.width : kind == 'H' ? highWidth : lowWidth); break;
    case 3: known = kind == 'E'; value = m_product; break;
    default: known = false; break;
  }
  // Comes after the switch so that the configuration can suppress the answer to any number, even a
  // supported one.
  if (m_unanswered.count(number)) known = false;
  const char answer = kind == 'E' ? 'd' : kind == 'H' ? 'g' : 'k';
  std::string reply = m_noEscape.count(number) ? "" : std::string(1, (char)kEsc);
  reply += "*s" + std::to_string(number);
  reply += known ? std::string(1, answer) + value + "V" : std::string("N");
  // Appending keeps the replies to several inquiries in the order asked; the next RECEIVE returns
  // them as one string.
  m_reply += reply;
}

// Also drops the running image and any unread replies, but leaves a loaded sheet where it is and
// the other counters as they are.
void CSimScanJet::Reset() {
  ++m_resets;
  m_s = Settings();
  m_s.w = (int32_t)m_xExtent;
  m_s.h = (int32_t)m_yExtent;
  m_run.active = false;
  m_error = kNoError;
  m_reply.clear();
}

// --- the image ---------------------------------------------------------------------------

void CSimScanJet::Measure(const Settings& s, uint32_t& pixels, uint32_t& lines, uint32_t& bpl) const {
  // The divisor is 300 units per inch times 100 percent: 2550 units at 300 dpi and 100 percent
  // give 2550 pixels. The 64-bit product matters, since 4200 * 1600 * 400 exceeds a signed 32-bit
  // integer.
  pixels = (uint32_t)((uint64_t)s.w * s.xres * s.xscale / 30000);
  lines = (uint32_t)((uint64_t)s.h * s.yres * s.yscale / 30000);
  bpl = s.type == 5 ? 3 * pixels : s.type == 4 ? pixels : (pixels + 7) / 8;
}

// Replaces any image in progress, whose unread rest is lost.
void CSimScanJet::StartImage() {
  m_run = Run();
  m_run.s = m_s;
  Measure(m_s, m_run.pixels, m_run.lines, m_run.bytesPerLine);
  m_run.total = (uint64_t)m_run.bytesPerLine * m_run.lines;
  // A tiny window at low resolution or scale can round down to no pixels or lines. Such an image
  // never becomes active, though the start is still counted.
  m_run.active = m_run.total > 0;
  m_line.assign(m_run.bytesPerLine, 0);
  m_lineIndex = -1;
  ++m_starts;
}

void CSimScanJet::RenderImageLine(uint32_t j, uint8_t* out) {
  const Settings& s = m_run.s;
  std::memset(out, 0, m_run.bytesPerLine);
  const uint64_t y = (uint64_t)s.y * 4 + (uint64_t)j * 120000 / ((uint64_t)s.yres * s.yscale);
  auto tone = [&](int v) {
    // Contrast 0 leaves the slope at 1 and 128 doubles it; brightness is added afterwards. For v =
    // 200, contrast 64 and brightness 10 the result is 128 + 108 + 10 = 246.
    const int t = 128 + (v - 128) * (128 + s.contrast) / 128 + s.brightness;
    return std::clamp(t, 0, 255);
  };
  for (uint32_t i = 0; i < m_run.pixels; ++i) {
    // Mirroring reverses only the sampling position; the output and the dither pattern still run
    // from left to right.
    const uint32_t src = s.mirror ? m_run.pixels - 1 - i : i;
    const uint64_t x = (uint64_t)s.x * 4 + (uint64_t)src * 120000 / ((uint64_t)s.xres * s.xscale);
    const Rgb c = m_bed.At((uint32_t)x, (uint32_t)y);
    if (s.type == 5) {
      const int ch[3] = {tone(c.r), tone(c.g), tone(c.b)};
      // The three colours of a pixel lie side by side. Without the inverse setting, values are
      // complemented, so full white is sent as 0.
      for (int k = 0; k < 3; ++k) out[3 * i + k] = (uint8_t)(s.inverse ? ch[k] : 255 - ch[k]);
    } else if (s.type == 4) {
      const int t = tone(Grey(c));
      out[i] = (uint8_t)(s.inverse ? t : 255 - t);
    } else {
      const int t = tone(Grey(c));
      // Type 0 uses the fixed middle threshold; the other one-bit type takes its threshold from
      // the dither cell, between 8 and 248.
      const bool black = s.type == 0 ? t < 128 : t < kDither[j % 4][i % 4] * 16 + 8;
      if (black != (s.inverse != 0)) out[i / 8] |= (uint8_t)(0x80 >> (i % 8));
    }
  }
}

}  // namespace zqsim
