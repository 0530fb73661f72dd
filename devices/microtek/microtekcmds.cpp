#include "microtekcmds.h"

#include <algorithm>
#include <memory>
#include <string>

#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/seams.h"
#include "devframe/scsi_res.h"
#include "except/zexception.h"
#include "linebuffer.h"

namespace {

// The scanner's own operation codes.
constexpr BYTE kOpScanFrame = 0x04;
constexpr BYTE kOpScanStatus = 0x0F;
constexpr BYTE kOpAccessory = 0x10;
constexpr BYTE kOpSetup = 0x16;
constexpr BYTE kOpDiagnostic = 0x1D;

constexpr DWORD kMaxLength = 0xFFFFFF;
constexpr DWORD kHeaderBytes = 6;  // two per colour line

}  // namespace

// --- status poll ---------------------------------------------------------------

CMicrotekScanStatusCmd::CMicrotekScanStatusCmd() : CScsiCommand(6, {kOpScanStatus, 0, 0, 0, 6, 0}) {
  SetSwapBytes(0);
  if (!AllocateData(6)) throw std::bad_alloc();
}

bool CMicrotekScanStatusCmd::IsReady() { return m_pData[0] == 0; }

DWORD CMicrotekScanStatusCmd::GetLineWidth() { return m_pData[1] | (m_pData[2] << 8); }

DWORD CMicrotekScanStatusCmd::GetLineCount() { return m_pData[3] | (m_pData[4] << 8) | (DWORD(m_pData[5]) << 16); }

// --- image data ----------------------------------------------------------------

CMicrotekReadCmd::CMicrotekReadCmd()
    : m_wColor(0), m_wOnePass(0), m_dwLineSize(1), m_pLineBuffer(nullptr), m_dwExtraLength(0), m_dwTransferred(0) {
  SetCdbLength(6);
  SetCdbByte(0, kOpRead6);
}

void CMicrotekReadCmd::SetTransferBuffer(void* buffer, DWORD length) {
  const DWORD line = m_dwLineSize ? m_dwLineSize : 1;
  unsigned long long total = length;
  if (OnePassColor()) total += static_cast<unsigned long long>(length / line) * kHeaderBytes;
  if (total > kMaxLength) total = OnePassColor() ? (line + kHeaderBytes) * (kMaxLength / (line + kHeaderBytes)) : kMaxLength;
  AttachData(buffer, static_cast<DWORD>(total));
}

WORD CMicrotekReadCmd::AttachData(void* buffer, DWORD length) {
  if (length > kMaxLength) length = kMaxLength;
  const DWORD unit = std::max<DWORD>(1, OnePassColor() ? m_dwLineSize + kHeaderBytes : m_dwLineSize);
  const DWORD lines = length / unit;
  SetCdbByte(2, static_cast<BYTE>(lines >> 16));
  SetCdbByte(3, static_cast<BYTE>(lines >> 8));
  SetCdbByte(4, static_cast<BYTE>(lines));
  return CScsiCommand::AttachData(buffer, length);
}

bool CMicrotekReadCmd::CheckCancel(SCSICANCELPROC cancel, void* context, bool* ask) {
  if (!*ask || !cancel || !cancel(context)) return true;
  for (;;) {
    if (m_pLibrary->AbortCommand()) return false;
    const std::string text = zb::GuardMemory([] { return afx::LoadString(IDS_SCSI_CANCEL_FAILED); });
    const std::string caption = zb::GuardMemory([] { return afx::LoadString(IDS_SCSI_CANCEL_CAPTION); });
    if (afx::MessageBox(nullptr, text.c_str(), caption.c_str(), MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
      // The transfer runs to its end, asked no more.
      *ask = false;
      return true;
    }
  }
}

WORD CMicrotekReadCmd::ExecuteSorted(BYTE* raw, DWORD length, WORD mode) {
  AttachData(raw, length);
  m_pLibrary->SetDataBuffer(raw, length);
  if (!m_pLibrary->SetCdb(m_pCdb, m_dwCdbLength)) {
    m_wError = kScsiErrCdbRefused;
    return 0;
  }
  if (!ExecuteRetryBusy(mode)) {
    m_wError = kScsiErrExecute;
    return 0;
  }
  // A piece that came short is a failed read: its lines would be torn.
  ScsiStatus status = {};
  if (m_pLibrary->GetStatus(&status) && status.dwResidual != 0) {
    m_wError = kScsiErrExecute;
    return 0;
  }
  m_dwMoved += length;
  m_pLineBuffer->AddRawLines(raw, length);
  return 1;
}

CMicrotekReadCmd::SortedReadScope::~SortedReadScope() {
  cmd->CScsiCommand::AttachData(start, length);
  cmd->m_pLibrary->ReleaseTransfer();
}

DWORD CMicrotekReadCmd::OpenSorted(DWORD unit, DWORD length, std::unique_ptr<BYTE[]>& raw) {
  const DWORD rawUnit = unit + kHeaderBytes;
  if (!m_pLibrary->SetCdb(m_pCdb, m_dwCdbLength)) return m_wError = kScsiErrCdbRefused, 0;
  const DWORD wanted = m_dwMaxTransfer != 0 && m_dwMaxTransfer < length ? m_dwMaxTransfer : length;
  const DWORD offer = std::min(m_pLibrary->AllocTransferBuffer(wanted), wanted);
  if (offer == 0) return m_wError = kScsiErrNoBuffer, 0;
  if (offer < rawUnit) return m_wError = kScsiErrSmallBuffer, 0;
  const DWORD size = rawUnit * (offer / rawUnit);
  raw.reset(new (std::nothrow) BYTE[size]);
  if (!raw) return m_wError = kScsiErrNoBuffer, 0;
  return size;
}

WORD CMicrotekReadCmd::TransferInChunks(DWORD unit, SCSIPROGRESSPROC progress, SCSICANCELPROC cancel, void* context,
                                        WORD mode) {
  m_dwTransferred = 0;
  if (!OnePassColor()) {
    m_dwLineSize = unit ? unit : 1;
    const WORD ok = CScsiCommand::TransferInChunks(unit, progress, cancel, context, mode);
    // What the scanner moved, never the length that was asked for.
    if (ok) m_dwTransferred = GetBytesMoved();
    return ok;
  }
  m_dwMoved = 0;
  if (!afx::IsReadable(m_pLibrary, sizeof(CScsiInterface)) || !m_pLineBuffer) return 0;
  const DWORD length = m_dwDataLength;
  const SortedReadScope scope{this, m_pData, length};

  m_dwLineSize = unit;
  const DWORD rawUnit = unit + kHeaderBytes;
  const DWORD total = rawUnit * (length / rawUnit);
  if (total == 0) return 1;
  std::unique_ptr<BYTE[]> raw;
  const DWORD piece = OpenSorted(unit, total, raw);
  if (piece == 0) return 0;
  const DWORD lines = piece / rawUnit;
  const DWORD n = total / piece;

  bool ask = cancel != nullptr;
  for (DWORD k = 0; k < n; ++k) {
    if (!CheckCancel(cancel, context, &ask)) return m_wError = kScsiErrCancelled, 0;
    if (!ExecuteSorted(raw.get(), piece, mode)) return 0;
    m_dwTransferred += piece - kHeaderBytes * lines;
    if (progress) progress(n <= 1 ? 0 : static_cast<LONG>(static_cast<LONGLONG>(k) * 100 / n - 1), 100, context);
  }
  const DWORD remainder = total - n * piece;
  if (remainder != 0) {
    if (!CheckCancel(cancel, context, &ask)) return m_wError = kScsiErrCancelled, 0;
    if (!ExecuteSorted(raw.get(), remainder, mode)) return 0;
    m_dwTransferred += m_pLineBuffer->GetConvertedBytes();
  }
  if (progress) progress(100, 100, context);
  return 1;
}

void CMicrotekReadCmd::SetExtraLength(DWORD fill) {
  const DWORD line = m_dwLineSize ? m_dwLineSize : 1;
  m_dwExtraLength = OnePassColor() ? fill + (fill / line) * kHeaderBytes : 0;
}

WORD CMicrotekReadCmd::ReadExtraLines(DWORD unit, SCSIPROGRESSPROC, SCSICANCELPROC cancel, void* context,
                                      WORD mode) {
  if (m_dwExtraLength == 0) return 1;
  if (!OnePassColor() || !m_pLineBuffer || m_pLineBuffer->IsComplete()) return 0;
  if (!afx::IsReadable(m_pLibrary, sizeof(CScsiInterface))) return 0;
  m_dwTransferred = 0;
  const SortedReadScope scope{this, m_pData, m_dwDataLength};

  m_dwLineSize = unit;
  std::unique_ptr<BYTE[]> raw;
  const DWORD size = OpenSorted(unit, m_dwExtraLength, raw);
  if (size == 0) return 0;
  bool ask = cancel != nullptr;
  if (!CheckCancel(cancel, context, &ask)) return m_wError = kScsiErrCancelled, 0;
  if (!ExecuteSorted(raw.get(), size, mode)) return 0;
  m_dwTransferred = m_pLineBuffer->GetConvertedBytes();
  return 1;
}

// --- start and stop ------------------------------------------------------------

CMicrotekStartScanCmd::CMicrotekStartScanCmd() : CScsiCommand(6, {kOpScan, 0, 0, 0, 1, 0}), m_byColorCode(0) {}

// --- scanning frame --------------------------------------------------------------

CMicrotekFrameCmd::CMicrotekFrameCmd()
    : CSetWindowCmd(9), m_wXRes(0), m_wYRes(0), m_bPixelUnits(false), m_wBase(600), m_dwMaxX(4979), m_dwMaxY(8399) {
  SetCdbLength(6);
  SetCdbBytes({kOpScanFrame, 0, 0, 0, 9, 0});
  SetSwapBytes(0);
  SetBaseUnits(0);
}

void CMicrotekFrameCmd::PutWord(DWORD offset, DWORD value) {
  m_pData[offset] = static_cast<BYTE>(value);
  m_pData[offset + 1] = static_cast<BYTE>(value >> 8);
}

DWORD CMicrotekFrameCmd::Word(DWORD offset) const { return m_pData[offset] | (m_pData[offset + 1] << 8); }

DWORD CMicrotekFrameCmd::Convert(DWORD pixels, WORD dpi) const {
  if (dpi == 0) return 0;
  return m_bPixelUnits ? pixels * m_wBase / dpi : (pixels / dpi) * 8;
}

WORD CMicrotekFrameCmd::SetXResolution(WORD dpi) {
  m_wXRes = dpi;
  return 1;
}

WORD CMicrotekFrameCmd::SetYResolution(WORD dpi) {
  m_wYRes = dpi;
  return 1;
}

WORD CMicrotekFrameCmd::SetUpperLeftY(DWORD pixels) {
  PutWord(3, Convert(pixels, m_wYRes));
  return 1;
}

WORD CMicrotekFrameCmd::SetUpperLeftX(DWORD pixels) {
  PutWord(1, Convert(pixels, m_wXRes));
  return 1;
}

WORD CMicrotekFrameCmd::SetWidth(DWORD pixels) {
  const WORD right = static_cast<WORD>(Word(1) + Convert(pixels, m_wXRes));
  PutWord(5, std::min<WORD>(right, static_cast<WORD>(m_dwMaxX)));
  return 1;
}

WORD CMicrotekFrameCmd::SetLength(DWORD pixels) {
  const WORD bottom = static_cast<WORD>(Word(3) + Convert(pixels, m_wYRes));
  PutWord(7, std::min<WORD>(bottom, static_cast<WORD>(m_dwMaxY)));
  return 1;
}

void CMicrotekFrameCmd::SetFlagBit0(bool on) {
  m_pData[0] = static_cast<BYTE>(on ? (m_pData[0] | 1) : (m_pData[0] & ~1));
}

void CMicrotekFrameCmd::SetPixelUnits() {
  m_bPixelUnits = true;
  m_pData[0] |= 0x08;
}

// --- mode select -----------------------------------------------------------------

CMicrotekModeSelectCmd::CMicrotekModeSelectCmd() : CScsiCommand(6, {kOpModeSelect6, 0, 0, 0, 10, 0}) {
  SetSwapBytes(0);
  if (!AllocateData(10)) throw std::bad_alloc();
}

void CMicrotekModeSelectCmd::SetParameterLength(BYTE n) {
  SetCdbByte(4, n);
  if (!AllocateData(n)) throw std::bad_alloc();
}

void CMicrotekModeSelectCmd::Put(DWORD index, BYTE value) {
  if (m_pData && index < m_dwDataLength) m_pData[index] = value;
}

void CMicrotekModeSelectCmd::SetPaperLength(WORD length) {
  Put(8, LOBYTE(length));
  Put(9, HIBYTE(length));
}

// --- vendor set-up, diagnostics, identification -----------------------------------

CMicrotekCmd16::CMicrotekCmd16() : CScsiCommand(6, {kOpSetup, 0, 0, 0, 10, 0}) {
  SetSwapBytes(0);
  if (!AllocateData(10)) throw std::bad_alloc();
}

CMicrotekCmd10::CMicrotekCmd10() : CScsiCommand(6, {kOpAccessory, 0, 0, 0, 0xFA, 0}) {}

CMicrotekDiagnosticResultCmd::CMicrotekDiagnosticResultCmd() : CScsiCommand(6, {kOpDiagnostic, 0, 0, 0, 1, 0}) {
  if (!AllocateData(1)) throw std::bad_alloc();
}

CMicrotekInquiryCmd::CMicrotekInquiryCmd() : CInquiryCmd(96) {}

CMicrotekRequestSenseCmd::CMicrotekRequestSenseCmd() : CScsiCommand(6, {kOpRequestSense, 0, 0, 0, 4, 0}) {
  if (!AllocateData(4)) throw std::bad_alloc();
}
