/*
 * Lays this scanner's vendor bytes over the framework's command blocks. Each command attaches a
 * buffer that is its own member, so the object must outlive the transfer.
 */
#include "panasoniccmds.h"

#include <cstring>

namespace {
// The 8 header bytes plus the 48 descriptor bytes.
constexpr BYTE kListLength = 56;
constexpr WORD kDescriptorLength = 48;
constexpr DWORD kImageType = 48;
constexpr DWORD kEdgeEmphasis = 49;
}  // namespace

CPanasonicWindowCmd::CPanasonicWindowCmd() : CSetWindowCmd(kListLength) { SetDescriptorLength(kDescriptorLength); }

void CPanasonicWindowCmd::SetPhotoInt(BYTE imageType) { Put8(kImageType, imageType); }

void CPanasonicWindowCmd::SetEdgeEmph(BYTE edge) { Put8(kEdgeEmphasis, edge); }

CPanasonicStartScanCmd::CPanasonicStartScanCmd() : CScsiCommand(6, {kOpScan, 0, 0, 0, 1, 0}), m_windowId(0) {
  AttachData(&m_windowId, 1);
}

void CPanasonicStartScanCmd::SetFeederBit() { SetCdbByte(5, 0x80); }

void CPanasonicStartScanCmd::SetFlatbedBit() { SetCdbByte(5, 0x40); }

CPanasonicBufferStatusCmd::CPanasonicBufferStatusCmd()
    : CScsiCommand(10, {kOpGetBufferStatus, 0, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(kLength), 0}) {
  std::memset(m_reply, 0, sizeof m_reply);
  AttachData(m_reply, kLength);
}

// Sets bit 0 alone and keeps the rest of CDB byte 1.
void CPanasonicBufferStatusCmd::SetWait() { SetCdbByte(1, GetCdbByte(1) | 0x01); }

WORD CPanasonicBufferStatusCmd::Send() {
  std::memset(m_reply, 0, sizeof m_reply);
  return Execute(kScsiModeDataIn);
}

// The count is big-endian: bytes 00 01 40 00 give 81920. Before a successful Send it is 0.
DWORD CPanasonicBufferStatusCmd::GetFilledBytes() const {
  return (DWORD(m_reply[8]) << 24) | (DWORD(m_reply[9]) << 16) | (DWORD(m_reply[10]) << 8) | m_reply[11];
}
