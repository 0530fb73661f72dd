// The simulated SCSI bus behind ZQJASP16.DLL: host adapters with a device
// per host, target id and LUN, the library's connections with the command
// each prepares, and the trace. The library's entry points lock the bus and
// call it; nothing here throws across them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "target.h"
#include "zqjasp/zqjasp.h"

namespace zqsim {

struct Connection {
  ScsiAddress address{};
  bool addressed = false;
  std::vector<uint8_t> cdb;
  uint8_t* buffer = nullptr;
  uint32_t length = 0;
  // The last execution: the record FUNC7 copies, whose sense pointer points
  // into `sense`, and what the library keeps beside it.
  ScsiStatus status{};
  std::vector<uint8_t> sense;
  uint8_t opcode = 0;
  uint8_t flags = 0;             // ZQ_STATUS_*
  uint16_t libraryStatus = 0;    // what FUNC5 answers
  uint16_t modeWord = 1;
};

class CBus {
 public:
  static CBus& Instance();
  std::recursive_mutex& Mutex() { return m_mutex; }

  // Configuration. The default profile is read on first use unless a test
  // set the bus up before.
  void EnsureConfigured();
  void Reset();
  bool LoadProfile(const std::string& path, std::string* error);
  static std::string DefaultProfilePath();
  bool SetAdapters(uint32_t count);
  void SetTransferBuffer(uint32_t bytes) { m_transferBuffer = bytes; }
  void SetStartupStatus(uint16_t code) { m_startupStatus = code; }
  bool AddTarget(const ScsiAddress& a, const std::string& family, const CConfig& config, std::string* error);
  bool RemoveTarget(const ScsiAddress& a);
  bool SetFault(const ScsiAddress& a, const std::string& spec, std::string* error);
  void SetTrace(bool on, const std::string& path);
  bool Query(const ScsiAddress& a, const std::string& key, uint32_t& value);
  bool QueryLibrary(const std::string& key, uint32_t& value);
  static bool QueryConnection(const Connection& c, const std::string& key, uint32_t& value);
  // Why the last control call failed ("" after one that succeeded).
  std::string& LastError() { return m_lastError; }

  // The entry points' work.
  uint16_t StartupStatus() const { return m_startupStatus; }
  uint16_t Adapters() const { return (uint16_t)m_adapters; }
  uint32_t Open();
  bool Close(uint32_t handle);
  Connection* Find(uint32_t handle);
  bool Select(Connection& c, const ScsiAddress& a);
  bool SetCdb(Connection& c, const uint8_t* cdb, uint32_t length);
  bool SetBuffer(Connection& c, void* buffer, uint32_t length);
  bool Execute(Connection& c, uint16_t mode);
  uint32_t TransferSize(uint32_t wanted) const { return wanted < m_transferBuffer ? wanted : m_transferBuffer; }
  void EndCommand(Connection& c);
  bool Abort(Connection& c);
  uint16_t SetMode(Connection& c, uint16_t mode);

  static bool ValidAddress(const ScsiAddress& a, uint32_t adapters) {
    return a.wHost < adapters && a.wTarget <= 7 && a.wLun <= 7;
  }

 private:
  CBus() = default;
  using Key = std::tuple<uint16_t, uint16_t, uint16_t>;
  static Key KeyOf(const ScsiAddress& a) { return Key(a.wHost, a.wTarget, a.wLun); }
  CSimTarget* TargetAt(const ScsiAddress& a);
  void Trace(CSimTarget* target, const ScsiAddress& a, const std::string& line);

  std::recursive_mutex m_mutex;
  bool m_configured = false;
  uint32_t m_adapters = 1;
  uint32_t m_transferBuffer = 65536;
  uint16_t m_startupStatus = 0;
  bool m_trace = false;
  std::string m_traceFile;
  size_t m_traceData = 16;  // DATA bytes a trace line shows (TraceData)
  std::map<Key, std::unique_ptr<CSimTarget>> m_targets;
  std::map<uint32_t, Connection> m_connections;
  uint32_t m_nextHandle = 0x5A510001;
  uint16_t m_lastModeWord = 1;
  std::string m_lastError;
};

}  // namespace zqsim
