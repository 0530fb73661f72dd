#include "coolscan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zqsim {

namespace {

// A decimal number with an optional sign, the whole text.
bool ParseSigned(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i >= text.size() || text.size() - i > 9) return false;
  int32_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

// Comma-separated numbers; false unless there are exactly `count` of them.
bool ParseList(const std::string& text, size_t count, int32_t* out) {
  size_t start = 0;
  for (size_t n = 0; n < count; ++n) {
    const size_t comma = text.find(',', start);
    const bool last = n + 1 == count;
    if (last != (comma == std::string::npos)) return false;
    const std::string item = text.substr(start, last ? std::string::npos : comma - start);
    if (!ParseSigned(item, out[n])) return false;
    start = comma + 1;
  }
  return true;
}

bool Starts(const std::string& text, const char* prefix, std::string& rest) {
  const size_t n = std::strlen(prefix);
  if (text.compare(0, n, prefix) != 0) return false;
  rest = text.substr(n);
  return true;
}

bool Unsigned(const std::string& text, uint32_t& value) {
  int32_t v = 0;
  if (text.empty() || text[0] == '+' || text[0] == '-' || !ParseSigned(text, v)) return false;
  value = (uint32_t)v;
  return true;
}

}  // namespace

CSimCoolScan::CSimCoolScan() {
  Handle(kOpSend10, [this](CRequest& r) { return OnSend(r); });
  // The scanner speaks its texts, not the SCSI-2 scanner commands.
  for (uint8_t op : {kOpReserveUnit, kOpReleaseUnit, kOpScan, kOpSetWindow, kOpObjectPosition})
    Handle(op, [this](CRequest& r) { return OnUnknownCommand(r); });
}

bool CSimCoolScan::Configure(const CConfig& config, std::string* error) {
  if (!CSimScanner::Configure(config, error)) return false;
  if (!config.Has("Vendor")) m_vendor = "Nikon";
  if (!config.Has("Product")) m_product = "COOLSCAN";
  if (!config.GetNumber("BaseResolution", 2700, 1, 65535, m_base, error)) return false;
  if (!config.GetNumber("FilmLength", 3890, 3, 99999, m_filmLength, error)) return false;
  if (!config.GetNumber("FilmWidth", 2590, 3, 99999, m_filmWidth, error)) return false;
  m_version = config.Get("Version", "1.00");
  if (m_version.size() > 60) {
    if (error) *error = "Version is longer than 60 characters";
    return false;
  }
  if (!config.GetNumber("Measured", 60, 0, 65535, m_measured, error)) return false;
  if (!config.GetNumber("AckByte", 6, 0, 255, m_ackByte, error)) return false;
  if (!config.GetNumber("ReadyPolls", 0, 0, 100000, m_readyPolls, error)) return false;
  if (!config.GetNumber("BlockBytes", 16384, 1, 0xFFFF, m_blockBytes, error)) return false;
  // The bed is the film area.
  m_bed.SetSize((uint32_t)((uint64_t)(m_filmWidth - 1) * 1200 / m_base),
                (uint32_t)((uint64_t)(m_filmLength - 2) * 1200 / m_base));
  return true;
}

bool CSimCoolScan::Query(const std::string& key, uint32_t& value) const {
  const std::string k = Upper(key);
  auto four = [&](const char* prefix, const int32_t* v) {
    const std::string p = prefix;
    if (k.rfind(p, 0) != 0) return false;
    const std::string c = k.substr(p.size());
    const int i = c == "GRAY" ? 0 : c == "RED" ? 1 : c == "GREEN" ? 2 : c == "BLUE" ? 3 : -1;
    if (i < 0) return false;
    value = (uint32_t)v[i];
    return true;
  };
  if (four("SHIFT.", m_shift) || four("BRIGHTNESS.", m_brightness) || four("CONTRAST.", m_contrast)) return true;
  if (k == "TEXTS") value = m_texts;
  else if (k == "FILM.COLOUR") value = m_colourFilm;
  else if (k == "FILM.NEGATIVE") value = m_negative;
  else if (k == "BALANCE.RED") value = m_balance[0];
  else if (k == "BALANCE.GREEN") value = m_balance[1];
  else if (k == "BALANCE.BLUE") value = m_balance[2];
  else if (k == "BALANCE.FILM") value = m_balanceFilm;
  else if (k == "US") value = m_us;
  else if (k == "EXPOSURE") value = m_exposure;
  else if (k == "GAIN") value = m_gain;
  else if (k == "AVERAGE") value = m_average;
  else if (k == "MODE") value = m_colourMode;
  else if (k == "IF") value = m_if;
  else if (k.size() == 5 && k.rfind("BOX.", 0) == 0 && k[4] >= '0' && k[4] <= '5') value = (uint32_t)m_box[k[4] - '0'];
  else if (k == "POSITION") value = m_position;
  else if (k == "MOVES") value = m_moves;
  else if (k == "MEASURES") value = m_measures;
  else if (k == "EJECTS") value = m_ejects;
  else if (k == "RESETS") value = m_resets;
  else if (k == "SCANS") value = m_boxScans;
  else if (k == "SCAN.ACTIVE") value = m_run.active;
  else if (k == "REMAINING")
    value = m_run.active ? (m_run.lines - m_run.nextLine) * m_run.lineBytes : 0;
  else if (k == "ACK") value = m_ackPending;
  else return CSimScanner::Query(key, value);
  return true;
}

uint8_t CSimCoolScan::OnTestUnitReady(CRequest&) {
  if (m_notReady > 0) {
    --m_notReady;
    return CheckCondition(kNotReady, 0x04, 0x01);
  }
  return Good();
}

void CSimCoolScan::OnAbort() {
  m_run.active = false;
  m_answerPending = false;
}

uint8_t CSimCoolScan::OnSend(CRequest& r) {
  if (r.CdbByte(2) != 0) return InvalidCdbField(2);
  const uint32_t length = r.CdbField(6, 3);
  std::vector<uint8_t> data;
  if (!r.Receive(length, data)) return DataPhaseError();
  std::string text(data.begin(), data.end());
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return Command(text);
}

void CSimCoolScan::Answer(std::vector<uint8_t> content) {
  content.push_back(0);  // the closing byte
  m_body = std::move(content);
  m_answerPending = true;
  m_headerSent = false;
}

uint8_t CSimCoolScan::Command(const std::string& t) {
  std::string rest;
  int32_t v[6] = {};
  uint32_t u = 0;
  auto bad = [&] { return InvalidParameter(0); };
  auto ok = [&] {
    ++m_texts;
    return Good();
  };
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Texts without arguments.
  if (t == "RER") {
    Answer({0});
  } else if (t == "RMI") {
    char b[32];
    std::snprintf(b, sizeof b, "%05u%05u%05u", m_base, m_filmLength, m_filmWidth);
    Answer(text(b));
  } else if (t == "RVER") {
    Answer(text(m_version));
  } else if (t == "RCND") {
    std::vector<uint8_t> c(100, 0);
    c[16] = (uint8_t)(m_rcndExposure & 0xFF);
    c[17] = (uint8_t)(m_rcndExposure >> 8);
    Answer(c);
  } else if (t == "RLUT") {
    std::vector<uint8_t> c(256);
    for (int i = 0; i < 256; ++i) c[i] = (uint8_t)i;
    Answer(c);
  } else if (t == "PR,R") {
    ++m_measures;
    m_rcndExposure = m_measured;
    Moved();
    Acknowledge();
  } else if (t == "EJ,R") {
    ++m_ejects;
    m_run.active = false;
    Moved();
    Acknowledge();
  } else if (t == "CN" || t == "CP" || t == "MN" || t == "MP") {
    m_colourFilm = t[0] == 'C';
    m_negative = t[1] == 'N';
  } else if (t == "APIN") {
  } else if (t == "AGON" || t == "AGOFF") {
    m_gain = t == "AGON";
  } else if (t == "AVON" || t == "AVOF") {
    m_average = t == "AVON";
  } else if (t == "INT") {
    ++m_resets;
    m_run.active = false;
    m_answerPending = m_ackPending = false;
    Moved();
  } else if (t == "INM" || t == "CIC" || t == "CICOF" || t == "GMA8-" || t == "GMA8" || t == "GML8-" ||
             t == "GML8") {
  } else if (t == "S_RGBD" || t == "S_RGBL") {
    m_colourMode = t == "S_RGBD";
  } else if (Starts(t, "GMSW", rest)) {
    if (rest.size() != 1) return bad();
  } else if (Starts(t, "RCB", rest)) {
    if (!Unsigned(rest, u) || u > 0xFFFF) return bad();
    Answer({(uint8_t)(u & 0xFF), (uint8_t)(u >> 8), 0, 0, 0});
  } else if (Starts(t, "MV", rest) || Starts(t, "F", rest)) {
    if (rest.size() < 3 || rest.compare(rest.size() - 2, 2, ",R") != 0 ||
        !Unsigned(rest.substr(0, rest.size() - 2), u))
      return bad();
    if (t[0] == 'M') {
      m_position = u;
      ++m_moves;
      Moved();
    }
    Acknowledge();
  } else if (Starts(t, "CB", rest)) {
    // CB0,r,g,b,USd or CB1,...
    const size_t us = rest.find(",US");
    uint32_t film = 0;
    if (us == std::string::npos || !Unsigned(rest.substr(us + 3), u)) return bad();
    int32_t list[4];
    if (!ParseList(rest.substr(0, us), 4, list) || list[0] < 0 || list[0] > 1) return bad();
    for (int i = 1; i < 4; ++i)
      if (list[i] < 25 || list[i] > 100) return bad();
    film = (uint32_t)list[0];
    m_balanceFilm = film;
    for (int i = 0; i < 3; ++i) m_balance[i] = (uint32_t)list[i + 1];
    m_us = u;
  } else if (Starts(t, "US", rest) || Starts(t, "IF", rest)) {
    if (!Unsigned(rest, u)) return bad();
    (t[0] == 'U' ? m_us : m_if) = u;
  } else if (Starts(t, "AP", rest)) {
    if (!Unsigned(rest, u) || u > 65535) return bad();
    m_exposure = u;
    m_rcndExposure = u;
  } else if (Starts(t, "SFT", rest) || Starts(t, "BRT", rest) || Starts(t, "CNT", rest)) {
    int32_t* target = t[0] == 'S' ? m_shift : t[0] == 'B' ? m_brightness : m_contrast;
    if (ParseList(rest, 1, v)) {
      target[0] = v[0];
    } else if (ParseList(rest, 3, v)) {
      for (int i = 0; i < 3; ++i) target[i + 1] = v[i];
    } else {
      return bad();
    }
  } else if (Starts(t, "BX ", rest)) {
    if (!ParseList(rest, 6, v)) return bad();
    return StartBox(v) == kGood ? ok() : bad();
  } else {
    return CheckCondition(kIllegalRequest, 0x20, 0x00);
  }
  return ok();
}

uint8_t CSimCoolScan::StartBox(const int32_t box[6]) {
  for (int i = 0; i < 6; ++i)
    if (box[i] < 0) return kCheckCondition;
  const uint64_t y0 = (uint32_t)box[0], x0 = (uint32_t)box[1];
  const uint64_t ystep = (uint32_t)box[2], xstep = (uint32_t)box[3];
  const uint64_t lines = (uint32_t)box[4], pixels = (uint32_t)box[5];
  const uint64_t width = m_filmWidth - 1, length = m_filmLength - 2;
  if (ystep == 0 || xstep == 0 || lines == 0 || pixels == 0) return kCheckCondition;
  if (x0 + (pixels - 1) * xstep >= width || y0 + (lines - 1) * ystep >= length) return kCheckCondition;
  std::copy(box, box + 6, m_box);
  m_run = Run();
  m_run.active = true;
  m_run.x0 = (uint32_t)x0;
  m_run.y0 = (uint32_t)y0;
  m_run.xstep = (uint32_t)xstep;
  m_run.ystep = (uint32_t)ystep;
  m_run.lines = (uint32_t)lines;
  m_run.pixels = (uint32_t)pixels;
  m_run.colour = m_colourMode;
  m_run.lineBytes = (uint32_t)pixels * (m_colourMode ? 3 : 1);
  ++m_boxScans;
  Moved();
  return kGood;
}

void CSimCoolScan::NextBlock() {
  const uint32_t perBlock = std::max<uint32_t>(1, m_blockBytes / m_run.lineBytes);
  const uint32_t n = std::min(perBlock, m_run.lines - m_run.nextLine);
  std::vector<uint8_t> c((size_t)n * m_run.lineBytes);
  uint8_t* out = c.data();
  for (uint32_t j = m_run.nextLine; j < m_run.nextLine + n; ++j) {
    const uint64_t y = (uint64_t)(m_run.y0 + j * m_run.ystep) * 1200 / m_base;
    for (uint32_t i = 0; i < m_run.pixels; ++i) {
      const uint64_t x = (uint64_t)(m_run.x0 + i * m_run.xstep) * 1200 / m_base;
      const Rgb colour = m_bed.At((uint32_t)x, (uint32_t)y);
      if (m_run.colour) {
        *out++ = colour.r;
        *out++ = colour.g;
        *out++ = colour.b;
      } else {
        *out++ = Grey(colour);
      }
    }
  }
  m_run.nextLine += n;
  if (m_run.nextLine >= m_run.lines) m_run.active = false;
  Answer(std::move(c));
}

uint8_t CSimCoolScan::OnRead(CRequest& r) {
  const uint32_t length = r.CdbField(6, 3);
  if (r.CdbByte(2) == 1) {
    if (!m_ackPending) return CheckCondition(kIllegalRequest, 0x2C, 0x00);
    m_ackPending = false;
    const uint8_t ack = (uint8_t)m_ackByte;
    if (length > 0) r.Send(&ack, 1);
    return Good();
  }
  if (r.CdbByte(2) != 0) return InvalidCdbField(2);
  if (!m_answerPending) {
    if (!m_run.active) return CheckCondition(kIllegalRequest, 0x2C, 0x00);
    NextBlock();
  }
  if (!m_headerSent) {
    const uint8_t header[4] = {0, (uint8_t)(m_body.size() >> 8), (uint8_t)(m_body.size() & 0xFF), 0};
    r.Send(header, std::min<size_t>(length, 4));
    m_headerSent = true;
    return Good();
  }
  r.Send(m_body.data(), std::min<size_t>(length, m_body.size()));
  m_answerPending = false;
  m_body.clear();
  return Good();
}

}  // namespace zqsim
