// Reading, the feeder, the ready wait and the SCSI error report of the
// M309x.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "devframe/driverlog.h"
#include "m309x_ids.h"
#include "m309xscanner.h"

namespace {

constexpr DWORD kUserCancel = 11;
const char kCancelled[] = "User has cancelled the Scan";

// Ready-wait states: not yet known (also not ready or BUSY), ready.
constexpr UINT kWaiting = IDS_M309X_SENSE_NOT_READY;
constexpr UINT kReady = IDS_M309X_SENSE_NONE;

// TEST UNIT READY tries of the ready wait (x 250 ms = 30 s).
constexpr int kM309xReadyTries = 120;

struct SenseEntry {
  WORD key, asc, ascq;
  UINT id;
};

const SenseEntry kSense[] = {
    {2, 0x00, 0x00, IDS_M309X_SENSE_NOT_READY},    {3, 0x80, 0x01, IDS_M309X_SENSE_JAM},
    {3, 0x80, 0x02, IDS_M309X_SENSE_OPEN},         {3, 0x80, 0x03, IDS_M309X_SENSE_EMPTY},
    {4, 0x80, 0x01, IDS_M309X_SENSE_FUSE_CARRIER}, {4, 0x80, 0x02, IDS_M309X_SENSE_FUSE_HEATER},
    {4, 0x80, 0x04, IDS_M309X_SENSE_FUSE_ADF},     {4, 0x80, 0x05, IDS_M309X_SENSE_TRANSPORT},
    {4, 0x80, 0x06, IDS_M309X_SENSE_LIGHT},        {4, 0x44, 0x00, IDS_M309X_SENSE_TARGET},
    {4, 0x47, 0x00, IDS_M309X_SENSE_PARITY},       {5, 0x20, 0x00, IDS_M309X_SENSE_COMMAND},
    {5, 0x24, 0x00, IDS_M309X_SENSE_CDB},          {5, 0x25, 0x00, IDS_M309X_SENSE_LUN},
    {5, 0x26, 0x00, IDS_M309X_SENSE_PARAMETER},    {5, 0x2C, 0x02, IDS_M309X_SENSE_WINDOWS},
    {5, 0x43, 0x00, IDS_M309X_SENSE_MESSAGE},      {6, 0x00, 0x00, IDS_M309X_SENSE_ATTENTION},
    {11, 0x43, 0x00, IDS_M309X_SENSE_UNIT_MESSAGE}, {11, 0x80, 0x01, IDS_M309X_SENSE_TRANSFER},
};

}  // namespace

// --- sense and status texts ------------------------------------------------------

UINT CM309xScanner::SenseText(WORD key, WORD asc, WORD ascq) {
  if (key == 0) return IDS_M309X_SENSE_NONE;
  for (const SenseEntry& e : kSense)
    if (e.key == key && e.asc == asc && e.ascq == ascq) return e.id;
  return IDS_M309X_SENSE_UNKNOWN;
}

UINT CM309xScanner::SenseTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  if (!library || !library->GetStatus(&status)) return IDS_M309X_SENSE_UNKNOWN;
  return SenseText(status.wSenseKey, status.wAdditionalSenseCode, status.wAdditionalSenseQualifier);
}

UINT CM309xScanner::HostStatusTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  if (library) library->GetStatus(&status);
  switch (status.wHostStatus) {
    case ZQ_HOST_OK: return IDS_M309X_HOST_OK;
    case ZQ_HOST_SELECTION_TIMEOUT: return IDS_M309X_HOST_TIMEOUT;
    case ZQ_HOST_DATA_RUN: return IDS_M309X_HOST_DATA_RUN;
    default: return IDS_M309X_HOST_UNKNOWN;
  }
}

UINT CM309xScanner::TargetStatusTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  if (library) library->GetStatus(&status);
  switch (status.wTargetStatus) {
    case ZQ_TARGET_GOOD: return IDS_M309X_TARGET_OK;
    case ZQ_TARGET_CHECK_CONDITION: return IDS_M309X_TARGET_CHECK;
    case ZQ_TARGET_BUSY: return IDS_M309X_TARGET_BUSY;
    default: return IDS_M309X_TARGET_UNKNOWN;
  }
}

void CM309xScanner::ReportScsiError() {
  const UINT id = GetSenseTextId();
  LogSenseData(id);
  LogTransportInfo();
  ShowSenseMessage(id);
}

// --- waiting and the feeder -------------------------------------------------------

void CM309xScanner::WaitForReady() {
  UINT state = kWaiting;
  std::unique_ptr<CTestUnitReadyCmd> cmd(NewCommand<CTestUnitReadyCmd>());
  // BUSY is this wait's to repeat, with the same bound as not ready.
  cmd->SetRetryOnBusy(0);
  for (int tries = 1; state == kWaiting; ++tries) {
    if (cmd->Send()) {
      state = kReady;
      break;
    }
    ScsiStatus status = {};
    m_pLibrary->GetStatus(&status);
    state = status.wTargetStatus == kTargetBusy ? kWaiting : GetSenseTextId();
    if (state != kWaiting || tries >= kM309xReadyTries) break;
    Delay(kReadyPollMs);
  }
  if (state != kReady) ReportScsiError();
}

WORD CM309xScanner::PositionPaper(WORD type) {
  if (type == 1 && m_wADFMode == 0) return kFeederOff;
  for (;;) {
    if (ObjectPosition(static_cast<BYTE>(type))) return kPaperDone;
    const UINT id = GetSenseTextId();
    LogSenseData(id);
    if (id == IDS_M309X_SENSE_EMPTY) return kPaperNone;
    const UINT text = id == IDS_M309X_SENSE_JAM ? IDS_M309X_ADF_JAM : id == IDS_M309X_SENSE_OPEN ? IDS_M309X_ADF_OPEN : id;
    const int answer = MessageBoxFromIds(IDS_M309X_ADF_PROBLEM, text, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDRETRY) continue;
    if (answer == IDCANCEL) return kPaperNone;
    return kPaperDone;
  }
}

WORD CM309xScanner::GetNumPages() {
  if (m_dwError != 0) return 0;
  const WORD r = PositionPaper(1);
  return r == kPaperNone ? 0 : r;
}

WORD CM309xScanner::StopScan() {
  if (m_nHost == -1) {
    m_dwError = kExError;
    return 0;
  }
  m_dwInterleaveCaps = 1;
  m_dwInterleave = 1;
  WaitForReady();
  if (m_wADFMode) PositionPaper(0);
  if (m_dwError != 0) return 0;
  m_pDriverLog->WriteDriverLine("Stopped the scan.");
  return 1;
}

// --- reading ----------------------------------------------------------------------

void CM309xScanner::InvertBytes(BYTE* buffer, DWORD count) {
  for (DWORD i = 0; i < count; ++i) buffer[i] = static_cast<BYTE>(~buffer[i]);
}

void CM309xScanner::ReadFailed(WORD error) {
  UINT text = 0;
  DWORD code = kExError;
  bool box = true;
  switch (error) {
    case 0: text = IDS_M309X_NO_STATUS; box = false; break;
    case 1: text = IDS_M309X_NO_MEMORY; code = kExMemory; break;
    case 2: text = IDS_M309X_LOW_MEMORY; code = kExMemory; break;
    case 4: text = IDS_M309X_ALLOC_FAILED; code = kExMemory; break;
    case kScsiErrCancelled: code = kUserCancel; box = false; break;
    default: text = IDS_M309X_UNKNOWN_ERROR; break;
  }
  if (text) m_pDriverLog->WriteStringId(text);
  else m_pDriverLog->WriteLine(kCancelled);
  m_dwError = code;
  if (box) MessageBoxFromIds(IDS_M309X_SCSI_ERROR_CAPTION, text, MB_OK | MB_ICONINFORMATION);
  if (error != kScsiErrCancelled) ReportScsiError();
}

DWORD CM309xScanner::Read(void* buffer, DWORD count) {
  if (m_dwError != 0) return 0;
  try {
    if (m_dwPassBytesRead == 0) WaitForReady();
    std::unique_ptr<CReadCmd> cmd(NewCommand<CReadCmd>());
    BYTE* const out = static_cast<BYTE*>(buffer);
    m_dwDelivered = 0;
    m_dwChunk = 0;
    m_dwRequest = count;
    while (m_dwDelivered < count) {
      const DWORD left = m_dwImageBytes > m_dwPassBytesRead ? m_dwImageBytes - m_dwPassBytesRead : 0;
      m_dwChunk = std::min(count - m_dwDelivered, left);
      // The image is complete: what was read is all there is.
      if (m_dwChunk == 0) break;
      cmd->AttachData(out + m_dwDelivered, m_dwChunk);
      cmd->SetDataTypeCode(0);
      cmd->SetMaxTransfer(m_dwMaxTransfer);
      if (!cmd->TransferInChunks(std::min(m_dwBytesPerLine, m_dwChunk), ScsiProgressCallback, ScsiAbortCallback,
                                 static_cast<void*>(this), kScsiModeDataIn)) {
        // What came before the failure is delivered.
        const DWORD moved = cmd->GetBytesMoved();
        m_dwDelivered += moved;
        m_dwPassBytesRead += moved;
        m_dwBytesRead += moved;
        ReadFailed(LogReadFailure(cmd.get()));
        return m_dwDelivered;
      }
      const DWORD moved = cmd->GetBytesMoved();
      m_dwDelivered += moved;
      m_dwPassBytesRead += moved;
      m_dwBytesRead += moved;
      // The scanner ended the image early.
      if (moved < m_dwChunk) break;
    }
    if (m_dwColorBits == 2) InvertBytes(out, m_dwDelivered);
    return m_dwDelivered;
  } catch (CException* e) {
    if (m_dwError == 0) m_dwError = zb::IsMemoryException(e) ? kExMemory : kExError;
    if (e) e->Delete();
    return 0;
  }
}
