#include "bus.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "afx/module.h"

namespace zqsim {

namespace {

const uint32_t kDefaultTransferBuffer = 65536;
const uint32_t kMaxAdapters = 8;
const uint32_t kDefaultTraceData = 16;

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    out += b;
  }
  return out;
}

const char* DirectionName(Direction d) {
  switch (d) {
    case Direction::In:
      return "IN";
    case Direction::Out:
      return "OUT";
    default:
      return "NONE";
  }
}

// A whole profile section as GetPrivateProfileSection answers it.
std::string ReadSection(const std::string& file, const char* section) {
  std::vector<char> buf(4096);
  for (;;) {
    DWORD n = GetPrivateProfileSectionA(section, buf.data(), (DWORD)buf.size(), file.c_str());
    if (n < buf.size() - 2 || buf.size() >= (1u << 24)) return std::string(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
}

std::vector<std::string> SectionNames(const std::string& file) {
  std::vector<char> buf(4096);
  DWORD n;
  for (;;) {
    n = GetPrivateProfileSectionNamesA(buf.data(), (DWORD)buf.size(), file.c_str());
    if (n < buf.size() - 2 || buf.size() >= (1u << 24)) break;
    buf.resize(buf.size() * 4);
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < n;) {
    std::string name(buf.data() + i);
    i += name.size() + 1;
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// "Device H:T:L" -> address; false for any other section name.
bool DeviceSection(const std::string& name, ScsiAddress& a) {
  std::string t = Trim(name);
  if (t.size() < 6 || !EqualsNoCase(t.substr(0, 6), "Device")) return false;
  std::string rest = Trim(t.substr(6));
  uint32_t v[3];
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    size_t end = k < 2 ? rest.find(':', start) : rest.size();
    if (end == std::string::npos || !ParseNumber(rest.substr(start, end - start), v[k]) || v[k] > 0xFFFF) return false;
    start = end + 1;
  }
  a.wHost = (uint16_t)v[0];
  a.wTarget = (uint16_t)v[1];
  a.wLun = (uint16_t)v[2];
  return true;
}

// A connection as before its first execution. The sense bytes themselves stay
// until the next execution, so a status record copied before still reads them.
void ForgetLastExecution(Connection& c) {
  c.status = ScsiStatus{};
  c.opcode = 0;
  c.flags = 0;
  c.libraryStatus = ZQ_OK;
}

std::string AddressText(const ScsiAddress& a) {
  return std::to_string(a.wHost) + ":" + std::to_string(a.wTarget) + ":" + std::to_string(a.wLun);
}

}  // namespace

CBus& CBus::Instance() {
  static CBus bus;
  return bus;
}

std::string CBus::DefaultProfilePath() {
  std::string path = afx::ModulePath();
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".INI";
}

void CBus::EnsureConfigured() {
  if (m_configured) return;
  LoadProfile(DefaultProfilePath(), nullptr);
}

void CBus::Reset() {
  m_configured = true;
  m_targets.clear();
  m_adapters = 1;
  m_transferBuffer = kDefaultTransferBuffer;
  m_startupStatus = 0;
  m_trace = false;
  m_traceFile.clear();
  m_traceData = kDefaultTraceData;
  for (auto& entry : m_connections) {
    Connection& c = entry.second;
    c.addressed = false;
    c.cdb.clear();
    c.buffer = nullptr;
    c.length = 0;
    ForgetLastExecution(c);
  }
}

bool CBus::LoadProfile(const std::string& path, std::string* error) {
  Reset();
  char full[MAX_PATH + 1] = {};
  DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) {
    if (error) *error = path + ": not a usable path";
    return false;
  }
  DWORD attributes = GetFileAttributesA(full);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (error) *error = std::string(full) + ": no such file";
    return false;
  }
  const std::string file(full), dir = FolderOf(file);
  bool ok = true;
  std::string why;
  auto note = [&](const std::string& text) {
    if (ok && error) *error = text;
    ok = false;
  };

  CConfig library;
  library.SetBaseDir(dir);
  std::string items = ReadSection(file, "ZQJASP16");
  if (!library.AddItems(items.data(), items.size(), false, &why)) note(why);
  uint32_t adapters = 1, transfer = kDefaultTransferBuffer, startup = 0;
  bool trace = false;
  if (library.GetNumber("Adapters", 1, 0, kMaxAdapters, adapters, &why)) m_adapters = adapters;
  else note(why);
  if (library.GetNumber("TransferBuffer", kDefaultTransferBuffer, 0, 0xFFFFFFFFu, transfer, &why)) m_transferBuffer = transfer;
  else note(why);
  if (library.GetNumber("StartupStatus", 0, 0, 0xFFFF, startup, &why)) m_startupStatus = (uint16_t)startup;
  else note(why);
  if (library.GetSwitch("Trace", false, trace, &why)) m_trace = trace;
  else note(why);
  m_traceFile = library.ResolvePath(library.Get("TraceFile", "ZQJASP16.TRC"));
  uint32_t traceData = kDefaultTraceData;
  if (library.GetNumber("TraceData", kDefaultTraceData, 1, kTraceDataMax, traceData, &why)) m_traceData = traceData;
  else note(why);

  for (const std::string& name : SectionNames(file)) {
    ScsiAddress a{};
    if (!DeviceSection(name, a)) continue;
    CConfig device;
    device.SetBaseDir(dir);
    std::string section = ReadSection(file, name.c_str());
    if (!device.AddItems(section.data(), section.size(), false, &why) || !AddTarget(a, device.Get("Family"), device, &why))
      note("[" + name + "] " + why);
  }
  return ok;
}

bool CBus::SetAdapters(uint32_t count) {
  if (count > kMaxAdapters) return false;
  m_adapters = count;
  return true;
}

bool CBus::AddTarget(const ScsiAddress& a, const std::string& family, const CConfig& config, std::string* error) {
  if (!ValidAddress(a, kMaxAdapters)) {
    if (error) *error = "address " + AddressText(a) + " is out of range";
    return false;
  }
  std::unique_ptr<CSimTarget> target = CreateTarget(family, config, error);
  if (!target) return false;
  m_targets[KeyOf(a)] = std::move(target);
  return true;
}

bool CBus::RemoveTarget(const ScsiAddress& a) { return m_targets.erase(KeyOf(a)) != 0; }

bool CBus::SetFault(const ScsiAddress& a, const std::string& spec, std::string* error) {
  CSimTarget* target = TargetAt(a);
  if (!target) {
    if (error) *error = "no device at " + AddressText(a);
    return false;
  }
  return target->AddFaults(spec, error);
}

void CBus::SetTrace(bool on, const std::string& path) {
  m_trace = on;
  m_traceFile = path;
}

bool CBus::Query(const ScsiAddress& a, const std::string& key, uint32_t& value) {
  CSimTarget* target = TargetAt(a);
  return target && target->Query(key, value);
}

bool CBus::QueryLibrary(const std::string& key, uint32_t& value) {
  const std::string k = Upper(key);
  if (k == "CONNECTIONS") value = (uint32_t)m_connections.size();
  else if (k == "MODE") value = m_lastModeWord;
  else if (k == "ADAPTERS") value = m_adapters;
  else if (k == "TRANSFERBUFFER") value = m_transferBuffer;
  else if (k == "STARTUP") value = m_startupStatus;
  else return false;
  return true;
}

bool CBus::QueryConnection(const Connection& c, const std::string& key, uint32_t& value) {
  const std::string k = Upper(key);
  if (k == "OPCODE") value = c.opcode;
  else if (k == "FLAGS") value = c.flags;
  else if (k == "STATUS") value = c.libraryStatus;
  else if (k == "SENSELENGTH") value = c.status.lpSenseData ? (uint32_t)c.sense.size() : 0;
  else return false;
  return true;
}

CSimTarget* CBus::TargetAt(const ScsiAddress& a) {
  auto it = m_targets.find(KeyOf(a));
  return it == m_targets.end() ? nullptr : it->second.get();
}

uint32_t CBus::Open() {
  if (m_startupStatus != 0) return 0;
  uint32_t handle = m_nextHandle++;
  if (handle == 0) handle = m_nextHandle++;
  m_connections[handle] = Connection();
  return handle;
}

bool CBus::Close(uint32_t handle) { return m_connections.erase(handle) != 0; }

Connection* CBus::Find(uint32_t handle) {
  auto it = m_connections.find(handle);
  return it == m_connections.end() ? nullptr : &it->second;
}

bool CBus::Select(Connection& c, const ScsiAddress& a) {
  if (!ValidAddress(a, m_adapters)) {
    c.addressed = false;
    return false;
  }
  c.address = a;
  c.addressed = true;
  return true;
}

bool CBus::SetCdb(Connection& c, const uint8_t* cdb, uint32_t length) {
  c.cdb.clear();
  if (!cdb || length == 0 || length > 16) return false;
  if (c.addressed) {
    CSimTarget* target = TargetAt(c.address);
    if (target && !target->AcceptCdb(cdb[0])) return false;
  }
  c.cdb.assign(cdb, cdb + length);
  return true;
}

bool CBus::SetBuffer(Connection& c, void* buffer, uint32_t length) {
  if (!buffer && length) {
    c.buffer = nullptr;
    c.length = 0;
    return false;
  }
  c.buffer = length ? static_cast<uint8_t*>(buffer) : nullptr;
  c.length = c.buffer ? length : 0;
  return true;
}

bool CBus::Execute(Connection& c, uint16_t mode) {
  // A new execution ends the life of the previous one's sense bytes.
  ForgetLastExecution(c);
  c.sense.clear();
  ScsiStatus& s = c.status;
  if (c.cdb.empty()) {
    c.libraryStatus = ZQ_ERR_NO_CDB;
    return false;
  }
  c.opcode = c.cdb[0];
  if (!c.addressed) {
    c.libraryStatus = ZQ_ERR_BAD_ADDRESS;
    return false;
  }
  const Direction host = mode == 1 ? Direction::Out : mode == 3 ? Direction::None : Direction::Any;
  CSimTarget* target = TargetAt(c.address);
  std::string line = AddressText(c.address) + " CDB=" + Hex(c.cdb.data(), c.cdb.size());
  char tail[160];
  if (!target || target->SelectionTimesOut()) {
    s.wHostStatus = ZQ_HOST_SELECTION_TIMEOUT;
    s.dwResidual = c.length;
    c.libraryStatus = ZQ_ERR_SELECTION;
    std::snprintf(tail, sizeof tail, " DIR=NONE LEN=%lu HOST=11 TARGET=00 SENSE=0/00/00 MOVED=0", (unsigned long)c.length);
    Trace(target, c.address, line + tail);
    return false;
  }
  CRequest request(c.cdb.data(), c.cdb.size(), c.buffer, c.length, host);
  const uint8_t st = target->Execute(request);
  s.wHostStatus = request.Overrun() ? ZQ_HOST_DATA_RUN : ZQ_HOST_OK;
  s.wTargetStatus = st;
  s.dwResidual = c.length - request.Moved();
  if (st == kCheckCondition) {
    const Sense& sense = target->LastSense();
    s.wSenseKey = sense.key;
    s.wAdditionalSenseCode = sense.asc;
    s.wAdditionalSenseQualifier = sense.ascq;
    c.sense = target->SenseBytes();
    s.lpSenseData = c.sense.empty() ? nullptr : c.sense.data();
    c.flags = ZQ_STATUS_SENSE_VALID | (sense.eom ? ZQ_STATUS_EOM : 0) | (sense.ili ? ZQ_STATUS_ILI : 0);
  }
  if (request.Overrun()) c.libraryStatus = ZQ_ERR_DATA_RUN;
  else if (st == kBusy) c.libraryStatus = ZQ_ERR_BUSY;
  else if (st != kGood) c.libraryStatus = ZQ_ERR_CHECK;

  std::snprintf(tail, sizeof tail, " DIR=%s LEN=%lu", DirectionName(request.Moving()), (unsigned long)c.length);
  line += tail;
  if (request.Moving() == Direction::Out && !request.Received().empty())
    line += " DATA=" + Hex(request.Received().data(), std::min<size_t>(request.Received().size(), m_traceData));
  std::snprintf(tail, sizeof tail, " HOST=%02X TARGET=%02X SENSE=%X/%02X/%02X MOVED=%lu", s.wHostStatus, s.wTargetStatus,
                s.wSenseKey, s.wAdditionalSenseCode, s.wAdditionalSenseQualifier, (unsigned long)request.Moved());
  Trace(target, c.address, line + tail);
  return c.libraryStatus == ZQ_OK;
}

void CBus::EndCommand(Connection& c) {
  c.cdb.clear();
  c.buffer = nullptr;
  c.length = 0;
}

bool CBus::Abort(Connection& c) {
  CSimTarget* target = c.addressed ? TargetAt(c.address) : nullptr;
  if (!target) return false;
  const bool accepted = target->Abort();
  Trace(target, c.address, AddressText(c.address) + (accepted ? " ABORT ACCEPTED" : " ABORT REFUSED"));
  if (accepted) {
    EndCommand(c);
    c.flags |= ZQ_STATUS_ABORTED;
    c.libraryStatus = ZQ_ERR_ABORTED;
  }
  return accepted;
}

uint16_t CBus::SetMode(Connection& c, uint16_t mode) {
  uint16_t previous = c.modeWord;
  c.modeWord = mode;
  m_lastModeWord = mode;
  return previous;
}

void CBus::Trace(CSimTarget* target, const ScsiAddress&, const std::string& line) {
  const bool on = target ? target->TraceOn(m_trace) : m_trace;
  if (!on) return;
  std::string file = target && !target->TraceFile().empty() ? target->TraceFile() : m_traceFile;
  if (file.empty()) file = FolderOf(afx::ModulePath()) + "\\ZQJASP16.TRC";
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "ab"), &std::fclose);
  if (!f) return;
  std::fputs(line.c_str(), f.get());
  std::fputs("\r\n", f.get());
}

}  // namespace zqsim
