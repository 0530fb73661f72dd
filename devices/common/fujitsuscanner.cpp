#include "devcommon/fujitsuscanner.h"

#include <algorithm>
#include <memory>

#include "devcommon/fujitsu_ids.h"
#include "devcommon/readybussearch.h"
#include "devframe/driverlog.h"

namespace {

const char kCancelled[] = "User has cancelled the Scan";

// Ready-wait states: not yet known (also not ready or BUSY), ready.
constexpr UINT kWaiting = IDS_FJ_SENSE_NOT_READY;
constexpr UINT kReady = IDS_FJ_SENSE_NONE;

const CFujitsuScanner::SenseEntry kSense[] = {
    {2, 0x00, 0x00, IDS_FJ_SENSE_NOT_READY},  {3, 0x80, 0x01, IDS_FJ_SENSE_JAM},
    {3, 0x80, 0x02, IDS_FJ_SENSE_OPEN},       {3, 0x80, 0x03, IDS_FJ_SENSE_EMPTY},
    {4, 0x44, 0x00, IDS_FJ_SENSE_TARGET},     {4, 0x47, 0x00, IDS_FJ_SENSE_PARITY},
    {5, 0x20, 0x00, IDS_FJ_SENSE_COMMAND},    {5, 0x24, 0x00, IDS_FJ_SENSE_CDB},
    {5, 0x25, 0x00, IDS_FJ_SENSE_LUN},        {5, 0x26, 0x00, IDS_FJ_SENSE_PARAMETER},
    {6, 0x00, 0x00, IDS_FJ_SENSE_ATTENTION},  {11, 0x43, 0x00, IDS_FJ_SENSE_UNIT_MESSAGE},
};

}  // namespace

CFujitsuScanner::CFujitsuScanner(const char* engineName) : CScsiScanner(engineName), m_dwMaxTransfer(0) {}

// --- sense and status texts ------------------------------------------------------

UINT CFujitsuScanner::SenseText(WORD key, WORD asc, WORD ascq) {
  if (key == 0) return IDS_FJ_SENSE_NONE;
  const UINT id = FindSense(kSense, key, asc, ascq);
  return id ? id : IDS_FJ_SENSE_UNKNOWN;
}

UINT CFujitsuScanner::SenseTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  if (!library || !library->GetStatus(&status)) return IDS_FJ_SENSE_UNKNOWN;
  return SenseText(status.wSenseKey, status.wAdditionalSenseCode, status.wAdditionalSenseQualifier);
}

UINT CFujitsuScanner::HostStatusTextId(CScsiInterface* library) {
  return HostStatusText(library, {IDS_FJ_HOST_OK, IDS_FJ_HOST_TIMEOUT, IDS_FJ_HOST_DATA_RUN, IDS_FJ_HOST_UNKNOWN});
}

UINT CFujitsuScanner::TargetStatusTextId(CScsiInterface* library) {
  return TargetStatusText(library, {IDS_FJ_TARGET_OK, IDS_FJ_TARGET_CHECK, IDS_FJ_TARGET_BUSY, IDS_FJ_TARGET_UNKNOWN});
}

void CFujitsuScanner::ReportScsiError() {
  const UINT id = GetSenseTextId();
  LogSenseData(id);
  LogTransportInfo();
  ShowSenseMessage(id);
}

// --- waiting and the feeder -------------------------------------------------------

void CFujitsuScanner::WaitForReady() {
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
    if (state != kWaiting || tries >= kFujitsuReadyTries) break;
    Delay(kReadyPollMs);
  }
  if (state != kReady) ReportScsiError();
}

WORD CFujitsuScanner::PositionPaper(WORD type) {
  if (type == 1 && m_wADFMode == 0) return kFeederOff;
  for (;;) {
    if (ObjectPosition(static_cast<BYTE>(type))) return kPaperDone;
    const UINT id = GetSenseTextId();
    LogSenseData(id);
    if (id == IDS_FJ_SENSE_EMPTY) return kPaperNone;
    const UINT text = id == IDS_FJ_SENSE_JAM ? IDS_FJ_ADF_JAM : id == IDS_FJ_SENSE_OPEN ? IDS_FJ_ADF_OPEN : id;
    const int answer = MessageBoxFromIds(IDS_FJ_ADF_PROBLEM, text, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDRETRY) continue;
    if (answer == IDCANCEL) return kPaperNone;
    return kPaperDone;
  }
}

bool CFujitsuScanner::CheckFlatbedFeeder() {
  while (ObjectPosition(1)) {
    if (MessageBoxFromIds(IDS_FJ_ADF_PROBLEM, IDS_FJ_REMOVE_PAPER, MB_RETRYCANCEL) != IDRETRY) {
      m_dwError = kExUserCancel;
      return false;
    }
  }
  return true;
}

bool CFujitsuScanner::PositionForScan(CFujitsuWindowCmd& window, bool feeder) {
  if (feeder) {
    SetFeederPaperSize();
    return true;
  }
  window.SetPaperSize(0);
  window.SetOffsetX(0);
  window.SetOffsetY(0);
  return CheckFlatbedFeeder();
}

void CFujitsuScanner::FitLineArtWidth(long* width, long* left, long available) {
  CorrectWidth(width, left, available, 32);
  *width -= *width % 8;
  m_dwBytesPerLine = static_cast<DWORD>(*width / 8);
}

void CFujitsuScanner::PlaceWindow(CFujitsuWindowCmd& window, long left, long width, long length) {
  m_window.left = static_cast<int16_t>(left);
  m_window.right = static_cast<int16_t>(left + width);
  window.SetUpperLeftY(static_cast<DWORD>(std::max<long>(0, m_window.top)));
  window.SetUpperLeftX(static_cast<DWORD>(std::max<long>(0, left)));
  window.SetWidth(static_cast<DWORD>(std::max<long>(0, width)));
  window.SetLength(static_cast<DWORD>(std::max<long>(0, length)));
  window.SetBitOrderingHigh(0);
  window.SetBitOrderingLow(0);
}

bool CFujitsuScanner::SendScanWindow(CFujitsuWindowCmd& window) {
  WaitForReady();
  if (!window.Send()) {
    m_pDriverLog->DumpSettings("Failed to set the window.");
    ReportScsiError();
    m_dwError = kExError;
    return false;
  }
  WaitForReady();
  m_pDriverLog->DumpSettings("Starting a scan.");
  m_dwError = 0;
  return true;
}

bool CFujitsuScanner::FeedFirstSheet() {
  while (PositionPaper(1) == kPaperNone) {
    if (MessageBoxFromIds(IDS_FJ_SCSI_ERROR, IDS_FJ_ADF_EMPTY, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
      m_dwError = kExUserCancel;
      return false;
    }
  }
  return true;
}

WORD CFujitsuScanner::GetNumPages() {
  if (m_dwError != 0) return 0;
  const WORD r = PositionPaper(1);
  return r == kPaperNone ? 0 : r;
}

WORD CFujitsuScanner::StopScan() {
  if (m_nHost == -1) {
    m_dwError = kExError;
    return 0;
  }
  m_dwInterleaveCaps = 1;
  m_dwInterleave = 1;
  WaitForReady();
  if (m_wADFMode) PositionPaper(0);
  return ScanStopped();
}

void CFujitsuScanner::CorrectWidth(long* width, long* left, long available, long decrement) {
  if (*width <= available) return;
  const long excess = *width - available;
  if (*left >= excess) {
    *left -= excess;
    return;
  }
  const long shrink = (excess + decrement - 1) / decrement * decrement;
  *width = std::max(0L, *width - shrink);
  *left += (shrink - excess) / 2;
}

// --- reading ----------------------------------------------------------------------

void CFujitsuScanner::ReadFailureText(WORD error, UINT* text, DWORD* code, bool* box) {
  *code = kExError;
  *box = true;
  switch (error) {
    case 0: *text = IDS_FJ_NO_STATUS; *box = false; break;
    case 1: *text = IDS_FJ_NO_MEMORY; *code = kExMemory; break;
    case 2: *text = IDS_FJ_LOW_MEMORY; *code = kExMemory; break;
    case 4: *text = IDS_FJ_ALLOC_FAILED; *code = kExMemory; break;
    case kScsiErrCancelled: *text = 0; *code = kExUserCancel; *box = false; break;
    default: *text = IDS_FJ_UNKNOWN_ERROR; break;
  }
}

void CFujitsuScanner::ReadFailed(WORD error) {
  UINT text = 0;
  DWORD code = kExError;
  bool box = false;
  ReadFailureText(error, &text, &code, &box);
  if (text) m_pDriverLog->WriteStringId(text);
  else m_pDriverLog->WriteLine(kCancelled);
  m_dwError = code;
  if (box && text) MessageBoxFromIds(IDS_FJ_SCSI_ERROR_CAPTION, text, MB_OK | MB_ICONINFORMATION);
  if (error != kScsiErrCancelled) ReportScsiError();
}

bool CFujitsuScanner::StartPassIfDue(CReadCmd*) { return true; }

DWORD CFujitsuScanner::Read(void* buffer, DWORD count) {
  if (m_dwError != 0) return 0;
  try {
    if (m_dwPassBytesRead == 0) WaitForReady();
    std::unique_ptr<CReadCmd> cmd(NewCommand<CReadCmd>());
    BYTE* const out = static_cast<BYTE*>(buffer);
    BeginRequest(count);
    while (m_dwDelivered < count) {
      if (!StartPassIfDue(cmd.get())) return m_dwDelivered;
      const DWORD left = m_dwBytesPerPass > m_dwPassBytesRead ? m_dwBytesPerPass - m_dwPassBytesRead : 0;
      m_dwChunk = std::min(count - m_dwDelivered, left);
      // The image is complete: what was read is all there is.
      if (m_dwChunk == 0) break;
      cmd->AttachData(out + m_dwDelivered, m_dwChunk);
      cmd->SetMaxTransfer(m_dwMaxTransfer);
      m_pDriverLog->WriteLabelNumber("Trying to read ", m_dwChunk);
      if (!TransferWithProgress(cmd.get(), std::min(m_dwBytesPerLine, m_dwChunk))) {
        // What came before the failure is delivered.
        CountMoved(cmd->GetBytesMoved());
        ReadFailed(LogReadFailure(cmd.get()));
        return m_dwDelivered;
      }
      // The scanner ended the image early.
      if (CountMoved(cmd->GetBytesMoved()) < m_dwChunk) break;
    }
    if (m_dwColorBits == 2) InvertBytes(out, m_dwDelivered);
    return m_dwDelivered;
  } catch (CException* e) {
    if (m_dwError == 0) m_dwError = zb::IsMemoryException(e) ? kExMemory : kExError;
    if (e) e->Delete();
    return 0;
  }
}

void CFujitsuScanner::FreshPageList() {
  if (m_pPageList && m_pPageList->m_nCount != 0) {
    delete m_pPageList;
    m_pPageList = nullptr;
  }
  if (!m_pPageList) m_pPageList = zb::NewOrThrow<CPageListNode>();
}

CScsiDeviceSearch* CFujitsuScanner::UseReadyBusSearch() {
  CReadyBusSearch* search = zb::NewOrThrow<CReadyBusSearch>(IDS_FJ_SCSI_ERROR, IDS_FJ_INIT_FAILED, IDS_FJ_NO_SCANNER);
  delete m_pSearch;
  m_pSearch = search;
  return search;
}

bool CFujitsuScanner::AddressScan(CFujitsuWindowCmd& window) {
  if (m_nHost == -1) {
    m_dwError = kExError;
    return false;
  }
  window.SetScsiLibrary(m_pLibrary);
  SelectDevice();
  return true;
}
