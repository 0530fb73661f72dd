// ZQJASP16.DLL: the entry points "FUNC1".."FUNC26" and the control exports
// of the simulated bus. Each export locks the bus, runs inside a catch-all
// frame and answers 0 on any failure; nothing runs in DllMain.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "afx/catchall.h"
#include "sim/bus.h"
#include "zqjasp/zqjasp.h"

using zqsim::CBus;
using zqsim::Connection;

namespace {

// Runs body(bus) under the bus lock, with the bus configured.
template <class R, class Body>
R WithBus(R failure, Body&& body) noexcept {
  return afx::CatchAll(failure, [&]() -> R {
    CBus& bus = CBus::Instance();
    std::lock_guard<std::recursive_mutex> lock(bus.Mutex());
    bus.EnsureConfigured();
    return body(bus);
  });
}

// The same for a control export, which records why it failed.
template <class Body>
uint16_t Control(Body&& body) noexcept {
  return WithBus<uint16_t>(0, [&](CBus& bus) -> uint16_t {
    bus.LastError().clear();
    const bool ok = body(bus, bus.LastError());
    if (!ok && bus.LastError().empty()) bus.LastError() = "refused";
    return ok ? 1 : 0;
  });
}

// The same for an entry that needs an open connection.
template <class R, class Body>
R WithConnection(uint32_t handle, R failure, Body&& body) noexcept {
  return WithBus(failure, [&](CBus& bus) -> R {
    Connection* c = bus.Find(handle);
    if (!c) return failure;
    return body(bus, *c);
  });
}

const char* StatusText(uint16_t code) {
  switch (code) {
    case ZQ_OK: return "No error.";
    case ZQ_ERR_NOT_INSTALLED: return "The SCSI manager is not installed.";
    case ZQ_ERR_NO_ADAPTER: return "No SCSI host adapter was found.";
    case ZQ_ERR_MANAGER_BUSY: return "The SCSI manager is busy.";
    case ZQ_ERR_NO_MEMORY: return "Not enough memory for the SCSI manager.";
    case ZQ_ERR_NO_CONNECTION: return "The connection is not open.";
    case ZQ_ERR_NO_CDB: return "No command was prepared.";
    case ZQ_ERR_BAD_ADDRESS: return "No device address is selected.";
    case ZQ_ERR_SELECTION: return "The device did not answer the selection.";
    case ZQ_ERR_DATA_RUN: return "The data phase did not fit the buffer.";
    case ZQ_ERR_CHECK: return "The device reported a check condition.";
    case ZQ_ERR_BUSY: return "The device is busy.";
    case ZQ_ERR_ABORTED: return "The command was cancelled.";
    default: return nullptr;
  }
}

ScsiAddress Address(uint16_t host, uint16_t target, uint16_t lun) {
  ScsiAddress a;
  a.wHost = host;
  a.wTarget = target;
  a.wLun = lun;
  return a;
}

}  // namespace

extern "C" {

uint16_t WINAPI FUNC1(uint16_t, uint16_t) { return 0; }

uint32_t WINAPI FUNC2() {
  return WithBus<uint32_t>(0, [](CBus& bus) { return bus.Open(); });
}

uint16_t WINAPI FUNC3(uint32_t conn) {
  return WithBus<uint16_t>(0, [&](CBus& bus) -> uint16_t { return bus.Close(conn) ? 1 : 0; });
}

uint16_t WINAPI FUNC4(uint16_t* count) {
  return WithBus<uint16_t>(0, [&](CBus& bus) -> uint16_t {
    if (!count) return 0;
    *count = bus.Adapters();
    return 1;
  });
}

uint16_t WINAPI FUNC5(uint32_t conn) {
  // Without a connection the library's start-up status; a handle that is not
  // open is a connection that failed: it cannot be ready.
  return WithBus<uint16_t>(ZQ_ERR_NO_CONNECTION, [&](CBus& bus) -> uint16_t {
    if (conn == 0) return bus.StartupStatus();
    Connection* c = bus.Find(conn);
    return c ? c->libraryStatus : ZQ_ERR_NO_CONNECTION;
  });
}

char* WINAPI FUNC6(uint16_t code) {
  return afx::CatchAll<char*>(nullptr, [&]() -> char* {
    char text[64];
    const char* known = StatusText(code);
    if (!known) {
      std::snprintf(text, sizeof text, "Unknown SCSI library status %u.", (unsigned)code);
      known = text;
    }
    const size_t n = std::strlen(known) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, known, n);
    return copy;
  });
}

uint16_t WINAPI FUNC7(ScsiStatus* status, uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus&, Connection& c) -> uint16_t {
    if (!status) return 0;
    *status = c.status;
    return 1;
  });
}

uint16_t WINAPI FUNC8(ScsiAddress* address, uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus& bus, Connection& c) -> uint16_t {
    if (!address) return 0;
    return bus.Select(c, *address) ? 1 : 0;
  });
}

uint16_t WINAPI FUNC9(uint16_t, uint16_t, uint32_t) { return 0; }

uint16_t WINAPI FUNC10(const uint8_t* cdb, uint32_t length, uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus& bus, Connection& c) -> uint16_t {
    return bus.SetCdb(c, cdb, length) ? 1 : 0;
  });
}

uint16_t WINAPI FUNC11(void* buffer, uint32_t length, uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus& bus, Connection& c) -> uint16_t {
    return bus.SetBuffer(c, buffer, length) ? 1 : 0;
  });
}

uint16_t WINAPI FUNC12(uint16_t mode, uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus& bus, Connection& c) -> uint16_t {
    return bus.Execute(c, mode) ? 1 : 0;
  });
}

uint32_t WINAPI FUNC13(uint32_t wanted, uint32_t conn) {
  return WithConnection<uint32_t>(conn, 0, [&](CBus& bus, Connection&) { return bus.TransferSize(wanted); });
}

uint16_t WINAPI FUNC14(uint16_t, uint16_t, uint32_t) { return 0; }
uint16_t WINAPI FUNC15(uint16_t, uint16_t, uint32_t) { return 0; }
uint16_t WINAPI FUNC16(uint16_t, uint16_t, uint32_t) { return 0; }

uint16_t WINAPI FUNC17(uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus& bus, Connection& c) -> uint16_t {
    bus.EndCommand(c);
    return 1;
  });
}

uint16_t WINAPI FUNC18(uint16_t, uint32_t) { return 0; }
uint16_t WINAPI FUNC19(uint32_t) { return 0; }
uint16_t WINAPI FUNC20(uint32_t) { return 0; }

uint16_t WINAPI FUNC21(uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus& bus, Connection& c) -> uint16_t {
    return bus.Abort(c) ? 1 : 0;
  });
}

uint16_t WINAPI FUNC22(uint16_t, uint16_t, uint16_t, uint16_t, uint32_t) { return 0; }
uint16_t WINAPI FUNC23(uint16_t, uint16_t, uint32_t) { return 0; }

uint16_t WINAPI FUNC24(uint16_t mode, uint32_t conn) {
  return WithConnection<uint16_t>(conn, 0, [&](CBus& bus, Connection& c) { return bus.SetMode(c, mode); });
}

uint16_t WINAPI FUNC25(uint32_t) { return 0; }
uint16_t WINAPI FUNC26() { return 0; }

// ---- control exports -------------------------------------------------------

uint16_t WINAPI SimReset() {
  return Control([](CBus& bus, std::string&) {
    bus.Reset();
    return true;
  });
}

uint16_t WINAPI SimLoadProfile(const char* path) {
  return afx::CatchAll<uint16_t>(0, [&]() -> uint16_t {
    CBus& bus = CBus::Instance();
    std::lock_guard<std::recursive_mutex> lock(bus.Mutex());
    std::string error;
    const bool ok = bus.LoadProfile(path ? std::string(path) : CBus::DefaultProfilePath(), &error);
    bus.LastError() = ok ? std::string() : error;
    return ok ? 1 : 0;
  });
}

uint16_t WINAPI SimSetAdapters(uint16_t count) {
  return Control([&](CBus& bus, std::string& error) {
    if (bus.SetAdapters(count)) return true;
    error = "at most 8 host adapters";
    return false;
  });
}

uint16_t WINAPI SimSetTransferBuffer(uint32_t bytes) {
  return Control([&](CBus& bus, std::string&) {
    bus.SetTransferBuffer(bytes);
    return true;
  });
}

uint16_t WINAPI SimSetStartupStatus(uint16_t code) {
  return Control([&](CBus& bus, std::string&) {
    bus.SetStartupStatus(code);
    return true;
  });
}

uint16_t WINAPI SimAddTarget(uint16_t host, uint16_t target, uint16_t lun, const char* family, const char* settings) {
  return Control([&](CBus& bus, std::string& error) {
    zqsim::CConfig config;
    if (settings && !config.AddItems(settings, std::strlen(settings), true, &error)) return false;
    std::string name = family ? family : "";
    if (name.empty()) name = config.Get("Family");
    return bus.AddTarget(Address(host, target, lun), name, config, &error);
  });
}

uint16_t WINAPI SimRemoveTarget(uint16_t host, uint16_t target, uint16_t lun) {
  return Control([&](CBus& bus, std::string& error) {
    if (bus.RemoveTarget(Address(host, target, lun))) return true;
    error = "no device there";
    return false;
  });
}

uint16_t WINAPI SimSetFault(uint16_t host, uint16_t target, uint16_t lun, const char* spec) {
  return Control([&](CBus& bus, std::string& error) {
    if (!spec) return false;
    return bus.SetFault(Address(host, target, lun), spec, &error);
  });
}

uint16_t WINAPI SimTrace(const char* path) {
  return Control([&](CBus& bus, std::string&) {
    const bool on = path && *path;
    bus.SetTrace(on, on ? std::string(path) : std::string());
    return true;
  });
}

uint16_t WINAPI SimQuery(uint16_t host, uint16_t target, uint16_t lun, const char* key, uint32_t* value) {
  return Control([&](CBus& bus, std::string& error) {
    if (!key || !value) return false;
    uint32_t v = 0;
    const bool known = host == ZQ_SIM_LIBRARY ? bus.QueryLibrary(key, v) : bus.Query(Address(host, target, lun), key, v);
    if (!known) {
      error = std::string("no value ") + key;
      return false;
    }
    *value = v;
    return true;
  });
}

uint16_t WINAPI SimQueryConnection(uint32_t conn, const char* key, uint32_t* value) {
  return Control([&](CBus& bus, std::string& error) {
    if (!key || !value) return false;
    const Connection* c = bus.Find(conn);
    if (!c) {
      error = "the connection is not open";
      return false;
    }
    uint32_t v = 0;
    if (!CBus::QueryConnection(*c, key, v)) {
      error = std::string("no value ") + key;
      return false;
    }
    *value = v;
    return true;
  });
}

uint32_t WINAPI SimLastError(char* text, uint32_t size) {
  return WithBus<uint32_t>(0, [&](CBus& bus) -> uint32_t {
    const std::string& error = bus.LastError();
    if (text && size) {
      const size_t n = std::min<size_t>(error.size(), size - 1);
      std::memcpy(text, error.data(), n);
      text[n] = '\0';
    }
    return (uint32_t)error.size();
  });
}

}  // extern "C"

// The exports keep the shapes the shared header gives their callers.
static_assert(std::is_same<decltype(&FUNC1), PFN_ZQ_FUNC1>::value, "FUNC1");
static_assert(std::is_same<decltype(&FUNC2), PFN_ZQ_FUNC2>::value, "FUNC2");
static_assert(std::is_same<decltype(&FUNC3), PFN_ZQ_FUNC3>::value, "FUNC3");
static_assert(std::is_same<decltype(&FUNC4), PFN_ZQ_FUNC4>::value, "FUNC4");
static_assert(std::is_same<decltype(&FUNC5), PFN_ZQ_FUNC5>::value, "FUNC5");
static_assert(std::is_same<decltype(&FUNC6), PFN_ZQ_FUNC6>::value, "FUNC6");
static_assert(std::is_same<decltype(&FUNC7), PFN_ZQ_FUNC7>::value, "FUNC7");
static_assert(std::is_same<decltype(&FUNC8), PFN_ZQ_FUNC8>::value, "FUNC8");
static_assert(std::is_same<decltype(&FUNC9), PFN_ZQ_FUNC9>::value, "FUNC9");
static_assert(std::is_same<decltype(&FUNC10), PFN_ZQ_FUNC10>::value, "FUNC10");
static_assert(std::is_same<decltype(&FUNC11), PFN_ZQ_FUNC11>::value, "FUNC11");
static_assert(std::is_same<decltype(&FUNC12), PFN_ZQ_FUNC12>::value, "FUNC12");
static_assert(std::is_same<decltype(&FUNC13), PFN_ZQ_FUNC13>::value, "FUNC13");
static_assert(std::is_same<decltype(&FUNC14), PFN_ZQ_FUNC14>::value, "FUNC14");
static_assert(std::is_same<decltype(&FUNC15), PFN_ZQ_FUNC15>::value, "FUNC15");
static_assert(std::is_same<decltype(&FUNC16), PFN_ZQ_FUNC16>::value, "FUNC16");
static_assert(std::is_same<decltype(&FUNC17), PFN_ZQ_FUNC17>::value, "FUNC17");
static_assert(std::is_same<decltype(&FUNC18), PFN_ZQ_FUNC18>::value, "FUNC18");
static_assert(std::is_same<decltype(&FUNC19), PFN_ZQ_FUNC19>::value, "FUNC19");
static_assert(std::is_same<decltype(&FUNC20), PFN_ZQ_FUNC20>::value, "FUNC20");
static_assert(std::is_same<decltype(&FUNC21), PFN_ZQ_FUNC21>::value, "FUNC21");
static_assert(std::is_same<decltype(&FUNC22), PFN_ZQ_FUNC22>::value, "FUNC22");
static_assert(std::is_same<decltype(&FUNC23), PFN_ZQ_FUNC23>::value, "FUNC23");
static_assert(std::is_same<decltype(&FUNC24), PFN_ZQ_FUNC24>::value, "FUNC24");
static_assert(std::is_same<decltype(&FUNC25), PFN_ZQ_FUNC25>::value, "FUNC25");
static_assert(std::is_same<decltype(&FUNC26), PFN_ZQ_FUNC26>::value, "FUNC26");
static_assert(std::is_same<decltype(&SimReset), PFN_ZQ_SimReset>::value, "SimReset");
static_assert(std::is_same<decltype(&SimLoadProfile), PFN_ZQ_SimLoadProfile>::value, "SimLoadProfile");
static_assert(std::is_same<decltype(&SimSetAdapters), PFN_ZQ_SimSetAdapters>::value, "SimSetAdapters");
static_assert(std::is_same<decltype(&SimSetTransferBuffer), PFN_ZQ_SimSetTransferBuffer>::value, "SimSetTransferBuffer");
static_assert(std::is_same<decltype(&SimSetStartupStatus), PFN_ZQ_SimSetStartupStatus>::value, "SimSetStartupStatus");
static_assert(std::is_same<decltype(&SimAddTarget), PFN_ZQ_SimAddTarget>::value, "SimAddTarget");
static_assert(std::is_same<decltype(&SimRemoveTarget), PFN_ZQ_SimRemoveTarget>::value, "SimRemoveTarget");
static_assert(std::is_same<decltype(&SimSetFault), PFN_ZQ_SimSetFault>::value, "SimSetFault");
static_assert(std::is_same<decltype(&SimTrace), PFN_ZQ_SimTrace>::value, "SimTrace");
static_assert(std::is_same<decltype(&SimQuery), PFN_ZQ_SimQuery>::value, "SimQuery");
static_assert(std::is_same<decltype(&SimQueryConnection), PFN_ZQ_SimQueryConnection>::value, "SimQueryConnection");
static_assert(std::is_same<decltype(&SimLastError), PFN_ZQ_SimLastError>::value, "SimLastError");
