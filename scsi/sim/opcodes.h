// Operation codes of the SCSI-2 commands the simulated devices answer or
// refuse (a scanner's own codes are named in its simulator).
#pragma once

#include <cstdint>

namespace zqsim {

enum : uint8_t {
  kOpTestUnitReady = 0x00,
  kOpRequestSense = 0x03,
  kOpRead6 = 0x08,  // a processor device's RECEIVE
  kOpSend6 = 0x0A,  // a processor device's SEND
  kOpInquiry = 0x12,
  kOpModeSelect6 = 0x15,
  kOpReserveUnit = 0x16,
  kOpReleaseUnit = 0x17,
  kOpModeSense6 = 0x1A,
  kOpScan = 0x1B,
  kOpReceiveDiagnostic = 0x1C,
  kOpSendDiagnostic = 0x1D,
  kOpSetWindow = 0x24,
  kOpRead10 = 0x28,
  kOpSend10 = 0x2A,
  kOpObjectPosition = 0x31,
  kOpGetBufferStatus = 0x34,
};

}  // namespace zqsim
