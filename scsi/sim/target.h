// A device on the simulated bus: it receives each executed command as a
// CRequest, answers with a SCSI status byte, keeps its sense data, and runs
// the faults injected into it. Commands go to per-opcode handlers; a device
// class installs its handlers with Handle, and a family derived from it
// replaces a handler by overriding the virtual operation behind it or by
// installing a handler of its own for the opcode.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "faults.h"
#include "feeder.h"
#include "opcodes.h"

namespace zqsim {

// SCSI status bytes.
enum : uint8_t { kGood = 0x00, kCheckCondition = 0x02, kBusy = 0x08 };

// Sense keys.
enum : uint8_t {
  kNoSense = 0x0,
  kNotReady = 0x2,
  kMediumError = 0x3,
  kHardwareError = 0x4,
  kIllegalRequest = 0x5,
  kUnitAttention = 0x6,
  kAbortedCommand = 0xB,
};

enum class Direction { None, In, Out, Any };

// Data bytes to the device a request keeps for the trace (TraceData is at
// most this).
constexpr size_t kTraceDataMax = 512;

// One execution as the device sees it: the CDB and the host's data buffer.
class CRequest {
 public:
  CRequest(const uint8_t* cdb, size_t cdbLength, uint8_t* buffer, uint32_t length, Direction hostDirection)
      : m_cdb(cdb), m_cdbLength(cdbLength), m_buffer(buffer), m_length(buffer ? length : 0), m_host(hostDirection) {}

  uint8_t Opcode() const { return m_cdbLength ? m_cdb[0] : 0; }
  size_t CdbLength() const { return m_cdbLength; }
  uint8_t CdbByte(size_t i) const { return i < m_cdbLength ? m_cdb[i] : 0; }
  // Big-endian field of n bytes from CDB byte i.
  uint32_t CdbField(size_t i, size_t n) const;
  uint32_t BufferLength() const { return m_length; }

  // Data to the host. Answers the bytes the device put on the bus (after a
  // short-transfer fault's limit): what the buffer cannot take is lost and the
  // host reports an overrun.
  size_t Send(const void* data, size_t n);
  // The most bytes Send still puts on the bus in this command.
  size_t SendRoom() const { return m_sendLimit - m_sent; }
  // Data from the host: false when the host does not offer n bytes (against
  // the mode's direction or longer than the buffer); the command must then end.
  bool Receive(size_t n, std::vector<uint8_t>& out);

  // Set by the fault stage before the handler runs.
  void LimitSend(size_t bytes) { m_sendLimit = bytes; }

  uint32_t Moved() const { return m_moved; }
  bool Overrun() const { return m_overrun; }
  Direction Moving() const { return m_moving; }
  // The first bytes the device received (at most kTraceDataMax), for the
  // trace.
  const std::vector<uint8_t>& Received() const { return m_received; }

 private:
  const uint8_t* m_cdb;
  size_t m_cdbLength;
  uint8_t* m_buffer;
  uint32_t m_length;
  Direction m_host;
  size_t m_sendLimit = (size_t)-1;
  size_t m_sent = 0;
  uint32_t m_moved = 0;
  bool m_overrun = false;
  Direction m_moving = Direction::None;
  std::vector<uint8_t> m_received;
};

// Sense data as REQUEST SENSE reports it (fixed format).
struct Sense {
  uint8_t key = 0, asc = 0, ascq = 0;
  bool eom = false, ili = false;
  bool infoValid = false;
  uint32_t info = 0;
  // Sense-key specific field pointer: valid, in the CDB (else in the data),
  // byte and bit (bit 8 = none).
  bool fieldValid = false, fieldInCdb = false;
  uint16_t fieldByte = 0;
  uint8_t fieldBit = 8;
  // Sense data in a family's own format: when not empty, REQUEST SENSE
  // answers these bytes instead of the fixed format.
  std::vector<uint8_t> vendor;
  std::vector<uint8_t> Bytes() const;  // 18 bytes, or the vendor's own
};

class CSimTarget {
 public:
  CSimTarget();
  virtual ~CSimTarget();
  CSimTarget(const CSimTarget&) = delete;
  CSimTarget& operator=(const CSimTarget&) = delete;

  // Reads the device's settings; a family reads its own after the base's.
  // False with a reason for a value that is not valid.
  virtual bool Configure(const CConfig& config, std::string* error);

  // The library's side.
  uint8_t Execute(CRequest& request);
  bool SelectionTimesOut() { return m_faults.SelectionTimesOut(); }
  bool AcceptCdb(uint8_t opcode) { return m_faults.AcceptCdb(opcode); }
  bool Abort();
  const Sense& LastSense() const { return m_sense; }
  // The bytes REQUEST SENSE would answer now, in the device's own format.
  virtual std::vector<uint8_t> SenseBytes() const { return m_sense.Bytes(); }
  bool AddFaults(const std::string& spec, std::string* error) { return m_faults.Add(spec, error); }

  // A number of the device's state for SimQuery; false for an unknown key.
  virtual bool Query(const std::string& key, uint32_t& value) const;

  bool TraceOn(bool libraryTrace) const { return m_trace < 0 ? libraryTrace : m_trace > 0; }
  const std::string& TraceFile() const { return m_traceFile; }

 protected:
  using Handler = std::function<uint8_t(CRequest&)>;
  // Installs (or replaces) the handler of an opcode.
  void Handle(uint8_t opcode, Handler handler);

  // An opcode without a handler: 5/20/00 (invalid command operation code).
  virtual uint8_t OnUnknownCommand(CRequest& request);
  // An accepted cancel of the transfer in progress.
  virtual void OnAbort() {}

  uint8_t Good() { return kGood; }
  uint8_t CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq);
  uint8_t CheckCondition(const Sense& sense);
  // ILLEGAL REQUEST with the field pointer set: 5/24/00 for a CDB field,
  // 5/26/00 for a field of the parameter list.
  uint8_t InvalidCdbField(uint16_t byte, uint8_t bit = 8);
  uint8_t InvalidParameter(uint16_t byte, uint8_t bit = 8);
  // ABORTED COMMAND 0B/4B/00: the data phase to the device did not complete.
  uint8_t DataPhaseError() { return CheckCondition(kAbortedCommand, 0x4B, 0x00); }
  // Sense for the next REQUEST SENSE; cleared when the next command arrives.
  Sense& PendingSense() { return m_sense; }
  // A family's reset command: the next command reports the unit attention.
  void RaiseUnitAttention() { m_unitAttention.Raise(); }

 private:
  std::map<uint8_t, Handler> m_handlers;
  CFaultSet m_faults;
  CUnitAttention m_unitAttention;
  Sense m_sense;
  uint32_t m_commands = 0;
  std::map<uint8_t, uint32_t> m_opcodeCounts;
  int m_trace = -1;  // -1: as the library's trace
  std::string m_traceFile;
};

// Family registry: creates the device of a family ("Generic", ...) and
// configures it; null with a reason for an unknown family or bad settings.
std::unique_ptr<CSimTarget> CreateTarget(const std::string& family, const CConfig& config, std::string* error);

}  // namespace zqsim
