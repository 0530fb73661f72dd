#include "target.h"

#include <algorithm>
#include <cstring>

namespace zqsim {

uint32_t CRequest::CdbField(size_t i, size_t n) const {
  uint32_t v = 0;
  for (size_t k = 0; k < n; ++k) v = (v << 8) | CdbByte(i + k);
  return v;
}

size_t CRequest::Send(const void* data, size_t n) {
  if (n > SendRoom()) n = SendRoom();
  if (n == 0) return 0;
  m_sent += n;
  m_moving = Direction::In;
  if (m_host == Direction::Out || m_host == Direction::None) {
    m_overrun = true;
    return n;
  }
  size_t room = m_length - m_moved;
  size_t take = n < room ? n : room;
  if (take) std::memcpy(m_buffer + m_moved, data, take);
  m_moved += (uint32_t)take;
  if (take < n) m_overrun = true;
  return n;
}

bool CRequest::Receive(size_t n, std::vector<uint8_t>& out) {
  out.clear();
  if (n == 0) return true;
  m_moving = Direction::Out;
  if (m_host == Direction::In || m_host == Direction::None) {
    m_overrun = true;
    return false;
  }
  size_t room = m_length - m_moved;
  size_t take = n < room ? n : room;
  out.assign(m_buffer + m_moved, m_buffer + m_moved + take);
  m_moved += (uint32_t)take;
  // The trace shows at most kTraceDataMax bytes of the data to the device.
  const size_t keep = m_received.size() < kTraceDataMax ? kTraceDataMax - m_received.size() : 0;
  m_received.insert(m_received.end(), out.begin(), out.begin() + (take < keep ? take : keep));
  if (take < n) {
    m_overrun = true;
    return false;
  }
  return true;
}

std::vector<uint8_t> Sense::Bytes() const {
  if (!vendor.empty()) return vendor;
  std::vector<uint8_t> b(18, 0);
  b[0] = 0x70 | (infoValid ? 0x80 : 0);
  b[2] = (key & 0x0F) | (eom ? 0x40 : 0) | (ili ? 0x20 : 0);
  b[3] = (uint8_t)(info >> 24);
  b[4] = (uint8_t)(info >> 16);
  b[5] = (uint8_t)(info >> 8);
  b[6] = (uint8_t)info;
  b[7] = 10;  // additional sense length
  b[12] = asc;
  b[13] = ascq;
  if (fieldValid) {
    b[15] = 0x80 | (fieldInCdb ? 0x40 : 0) | (fieldBit < 8 ? 0x08 | fieldBit : 0);
    b[16] = (uint8_t)(fieldByte >> 8);
    b[17] = (uint8_t)fieldByte;
  }
  return b;
}

CSimTarget::CSimTarget() = default;
CSimTarget::~CSimTarget() = default;

bool CSimTarget::Configure(const CConfig& config, std::string* error) {
  std::string trace = config.Get("Trace");
  if (!trace.empty()) {
    bool on = false;
    if (!ParseSwitch(trace, on)) {
      if (error) *error = "Trace=" + trace + " is neither On nor Off";
      return false;
    }
    m_trace = on ? 1 : 0;
  }
  m_traceFile = config.ResolvePath(config.Get("TraceFile"));
  std::string faults = config.Get("Faults");
  if (!faults.empty() && !m_faults.Add(faults, error)) return false;
  return m_unitAttention.Configure(config, error);
}

void CSimTarget::Handle(uint8_t opcode, Handler handler) { m_handlers[opcode] = std::move(handler); }

uint8_t CSimTarget::Execute(CRequest& request) {
  const uint8_t op = request.Opcode();
  ++m_commands;
  ++m_opcodeCounts[op];
  if (m_faults.AnswerBusy(op)) return kBusy;
  // Sense data lives until the next command; REQUEST SENSE reads it.
  if (op != 0x03) m_sense = Sense();
  if (m_unitAttention.Take(op)) return CheckCondition(kUnitAttention, 0x29, 0x00);
  if (m_faults.AnswerNotReady(op)) return CheckCondition(kNotReady, 0x04, 0x01);
  bool check = false, shortened = false;
  SenseCode code;
  uint32_t limit = 0;
  m_faults.TakeUp(op, check, code, shortened, limit);
  if (m_faults.AnswerRefused(op)) return InvalidCdbField(0);
  if (check) return CheckCondition(code.key, code.asc, code.ascq);
  if (shortened) request.LimitSend(limit);
  auto it = m_handlers.find(op);
  if (it == m_handlers.end()) return OnUnknownCommand(request);
  return it->second(request);
}

bool CSimTarget::Abort() {
  if (!m_faults.AcceptAbort()) return false;
  OnAbort();
  return true;
}

bool CSimTarget::Query(const std::string& key, uint32_t& value) const {
  if (EqualsNoCase(key, "unitattention")) {
    value = m_unitAttention.Pending();
    return true;
  }
  if (EqualsNoCase(key, "commands")) {
    value = m_commands;
    return true;
  }
  if (Upper(key).rfind("COUNT.", 0) == 0) {
    uint32_t op = 0;
    if (!ParseNumber(key.substr(6), op, 16) || op > 0xFF) return false;
    auto it = m_opcodeCounts.find((uint8_t)op);
    value = it == m_opcodeCounts.end() ? 0 : it->second;
    return true;
  }
  return false;
}

uint8_t CSimTarget::OnUnknownCommand(CRequest&) {
  Sense s;
  s.key = kIllegalRequest;
  s.asc = 0x20;
  s.fieldValid = true;
  s.fieldInCdb = true;
  return CheckCondition(s);
}

uint8_t CSimTarget::CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
  Sense s;
  s.key = key;
  s.asc = asc;
  s.ascq = ascq;
  return CheckCondition(s);
}

uint8_t CSimTarget::CheckCondition(const Sense& sense) {
  m_sense = sense;
  return kCheckCondition;
}

uint8_t CSimTarget::InvalidCdbField(uint16_t byte, uint8_t bit) {
  Sense s;
  s.key = kIllegalRequest;
  s.asc = 0x24;
  s.fieldValid = true;
  s.fieldInCdb = true;
  s.fieldByte = byte;
  s.fieldBit = bit;
  return CheckCondition(s);
}

uint8_t CSimTarget::InvalidParameter(uint16_t byte, uint8_t bit) {
  Sense s;
  s.key = kIllegalRequest;
  s.asc = 0x26;
  s.fieldValid = true;
  s.fieldByte = byte;
  s.fieldBit = bit;
  return CheckCondition(s);
}

}  // namespace zqsim
