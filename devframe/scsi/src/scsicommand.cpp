// The command base: CDB and data buffer, one execution with the BUSY retry,
// and the chunked transfer.
#include "devframe/scsicommand.h"

#include <cstring>
#include <new>

#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/seams.h"
#include "devframe/scsi_res.h"
#include "except/zexception.h"

namespace {

// Bytes the device filled of a piece of `length`: the residual the library
// reports for the execution is what it did not move. Without a status the
// piece counts as moved whole.
DWORD MovedOf(CScsiInterface* library, DWORD length) {
  ScsiStatus status = {};
  if (!library->GetStatus(&status)) return length;
  return status.dwResidual <= length ? length - status.dwResidual : 0;
}

}  // namespace

void ScsiBusyWait(DWORD ms) {
  const DWORD start = afx::GetTickCount();
  // Unsigned difference: the tick count may wrap during the wait. The clock
  // is read again after each short sleep, so a virtual clock (the tests')
  // ends the wait at once.
  for (DWORD gone = afx::GetTickCount() - start; gone < ms; gone = afx::GetTickCount() - start)
    Sleep(ms - gone < 10 ? ms - gone : 10);
}

DWORD ScsiElapsed(DWORD start) { return afx::GetTickCount() - start; }

void CScsiCommand::Init(DWORD cdbLength) {
  m_wSwap = 1;
  m_pLibrary = nullptr;
  m_pCdb = nullptr;
  m_pData = nullptr;
  m_dwCdbLength = 0;
  m_dwDataLength = 0;
  m_wError = 0;
  m_wOwnsData = 1;
  m_dwMaxTransfer = 0;
  m_wRetryOnBusy = 1;
  m_dwMoved = 0;
  NewCdb(cdbLength);
}

CScsiCommand::CScsiCommand() { Init(6); }

CScsiCommand::CScsiCommand(DWORD cdbLength) { Init(cdbLength); }

CScsiCommand::CScsiCommand(DWORD cdbLength, std::initializer_list<BYTE> bytes) {
  Init(cdbLength);
  SetCdbBytes(bytes);
}

CScsiCommand::CScsiCommand(DWORD cdbLength, const BYTE* bytes) {
  Init(cdbLength);
  CopyToCdb(bytes, cdbLength);
}

CScsiCommand::~CScsiCommand() {
  delete[] m_pCdb;
  m_pCdb = nullptr;
  DropData();
}

void CScsiCommand::NewCdb(DWORD length) {
  BYTE* cdb = length ? new BYTE[length]() : nullptr;
  delete[] m_pCdb;
  m_pCdb = cdb;
  m_dwCdbLength = length;
}

void CScsiCommand::DropData() {
  if (m_wOwnsData && m_pData) delete[] m_pData;
  m_pData = nullptr;
  m_dwDataLength = 0;
}

void CScsiCommand::SetScsiLibrary(CScsiInterface* library) { m_pLibrary = library; }

CScsiInterface* CScsiCommand::GetScsiLibrary() { return m_pLibrary; }

WORD CScsiCommand::AttachData(void* buffer, DWORD length) {
  if (m_pData != buffer) DropData();
  m_pData = static_cast<BYTE*>(buffer);
  m_dwDataLength = length;
  m_wOwnsData = 0;
  return 1;
}

WORD CScsiCommand::AllocateData(DWORD length) {
  BYTE* block = nullptr;
  if (length) {
    block = new (std::nothrow) BYTE[length]();
    if (!block) return 0;
  }
  DropData();
  m_wOwnsData = 1;
  m_pData = block;
  m_dwDataLength = length;
  return 1;
}

DWORD CScsiCommand::GetDataLength() { return m_dwDataLength; }

BYTE* CScsiCommand::GetData() { return m_pData; }

DWORD CScsiCommand::GetCdbLength() { return m_dwCdbLength; }

void CScsiCommand::SetCdbByte(DWORD index, BYTE value) {
  if (index < m_dwCdbLength) m_pCdb[index] = value;
}

BYTE* CScsiCommand::GetCdb() { return m_pCdb; }

BYTE CScsiCommand::GetCdbByte(DWORD index) { return index < m_dwCdbLength ? m_pCdb[index] : 0; }

void CScsiCommand::SetCdbLength(DWORD length) { NewCdb(length); }

void CScsiCommand::SetCdbBytes(std::initializer_list<BYTE> bytes) {
  if (bytes.size() > m_dwCdbLength) return;
  DWORD i = 0;
  for (BYTE b : bytes) m_pCdb[i++] = b;
}

void CScsiCommand::ZeroCdb(DWORD count) {
  if (count <= m_dwCdbLength && count) std::memset(m_pCdb, 0, count);
}

void CScsiCommand::CopyToCdb(const BYTE* bytes, DWORD count) {
  if (bytes && count && count <= m_dwCdbLength) std::memcpy(m_pCdb, bytes, count);
}

WORD CScsiCommand::SetSwapBytes(WORD swap) {
  const WORD previous = m_wSwap;
  m_wSwap = swap;
  return previous;
}

WORD CScsiCommand::SwapWord(WORD value) { return static_cast<WORD>((value >> 8) | (value << 8)); }

DWORD CScsiCommand::SwapLong(DWORD value) {
  return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

WORD CScsiCommand::GetLastError() {
  const WORD error = m_wError;
  m_wError = 0;
  return error;
}

WORD CScsiCommand::Execute(WORD mode) {
  if (!afx::IsReadable(m_pLibrary, sizeof(CScsiInterface))) return 0;
  m_pLibrary->SetCdb(m_pCdb, m_dwCdbLength);
  if (m_dwDataLength != 0)
    m_pLibrary->SetDataBuffer(m_pData, m_dwDataLength);
  else
    m_pLibrary->SetDataBuffer(nullptr, 0);
  const WORD result = ExecuteRetryBusy(mode);
  m_pLibrary->ReleaseTransfer();
  return result;
}

WORD CScsiCommand::ExecuteRetryBusy(WORD mode) {
  if (!afx::IsReadable(m_pLibrary, sizeof(CScsiInterface))) return 0;
  WORD result = m_pLibrary->ExecuteCommand(mode);
  if (result != 0 || m_wRetryOnBusy == 0) return result;
  for (int retries = 0;;) {
    ScsiStatus status = {};
    m_pLibrary->GetStatus(&status);
    ScsiBusyWait(kBusyWaitMs);
    if (status.wTargetStatus != kTargetBusy) return 0;
    // Still BUSY after the last retry allowed: the command fails with the
    // BUSY status in place for the error report.
    if (retries == kBusyRetryLimit) return 0;
    ++retries;
    result = m_pLibrary->ExecuteCommand(mode);
    if (result != 0) return result;
  }
}

WORD CScsiCommand::FailTransfer(WORD error) {
  m_pLibrary->ReleaseTransfer();
  if (error) m_wError = error;
  return 0;
}

WORD CScsiCommand::TransferInChunks(DWORD unit, SCSIPROGRESSPROC progress, SCSICANCELPROC cancel, void* context,
                                    WORD mode) {
  // A unit of 0 would divide by zero: every byte is then a unit.
  if (unit == 0) unit = 1;
  BYTE* const start = m_pData;
  const DWORD length = m_dwDataLength;
  const DWORD whole = length - length % unit;
  m_dwMoved = 0;
  if (!afx::IsReadable(m_pLibrary, sizeof(CScsiInterface))) return 0;
  if (!afx::IsCallable(reinterpret_cast<const void*>(progress))) progress = nullptr;
  if (!afx::IsCallable(reinterpret_cast<const void*>(cancel))) cancel = nullptr;

  // The pieces are views into the buffer: while they are attached the
  // command must not free (an owned) buffer, and whatever way the transfer
  // ends, the command refers to its buffer from the start again, owned as
  // before (the whole-unit length after success, the full length after a
  // failure).
  struct Restore {
    CScsiCommand* cmd;
    BYTE* start;
    DWORD length;
    WORD owned;
    ~Restore() {
      cmd->m_pData = start;
      cmd->m_dwDataLength = length;
      cmd->m_wOwnsData = owned;
    }
  } restore{this, start, length, m_wOwnsData};
  m_wOwnsData = 0;

  try {
    if (!m_pLibrary->SetCdb(m_pCdb, m_dwCdbLength)) return FailTransfer(kScsiErrCdbRefused);
    const DWORD wanted = m_dwMaxTransfer != 0 && m_dwMaxTransfer < length ? m_dwMaxTransfer : length;
    DWORD chunk = m_pLibrary->AllocTransferBuffer(wanted);
    if (chunk > wanted) chunk = wanted;  // never more than was asked
    if (chunk == 0) return FailTransfer(kScsiErrNoBuffer);
    if (chunk < unit) return FailTransfer(kScsiErrSmallBuffer);
    chunk -= chunk % unit;
    const DWORD n = length / chunk;
    m_pLibrary->SetDataBuffer(m_pData, chunk);

    BYTE* pointer = start;
    bool askCancel = cancel != nullptr;
    bool shortPiece = false;
    for (DWORD k = 0; k < n && !shortPiece; ++k) {
      if (askCancel && cancel(context)) {
        for (;;) {
          if (m_pLibrary->AbortCommand()) return FailTransfer(kScsiErrCancelled);
          const std::string text = zb::GuardMemory([] { return afx::LoadString(IDS_SCSI_CANCEL_FAILED); });
          const std::string caption = zb::GuardMemory([] { return afx::LoadString(IDS_SCSI_CANCEL_CAPTION); });
          if (afx::MessageBox(nullptr, text.c_str(), caption.c_str(), MB_RETRYCANCEL | MB_ICONEXCLAMATION) !=
              IDRETRY) {
            // Cancel: the transfer runs to its end, asked no more.
            askCancel = false;
            break;
          }
        }
      }
      if (k > 0) pointer += chunk;
      AttachData(pointer, chunk);
      m_pLibrary->SetDataBuffer(pointer, chunk);
      if (!m_pLibrary->SetCdb(m_pCdb, m_dwCdbLength)) return FailTransfer(kScsiErrCdbRefused);
      if (!ExecuteRetryBusy(mode)) return FailTransfer(kScsiErrExecute);
      const DWORD moved = MovedOf(m_pLibrary, chunk);
      m_dwMoved += moved;
      shortPiece = moved < chunk;
      if (progress) progress(static_cast<LONG>(static_cast<LONGLONG>(k) * 100 / n - 1), 100, context);
    }

    const DWORD remainder = whole - n * chunk;
    if (remainder != 0 && !shortPiece) {
      pointer += chunk;
      AttachData(pointer, remainder);
      m_pLibrary->SetDataBuffer(pointer, remainder);
      if (!m_pLibrary->SetCdb(m_pCdb, m_dwCdbLength)) return FailTransfer(kScsiErrCdbRefused);
      if (!ExecuteRetryBusy(mode)) return FailTransfer(kScsiErrExecute);
      m_dwMoved += MovedOf(m_pLibrary, remainder);
      if (progress) progress(100, 100, context);
    }

    AttachData(start, whole);
    restore.length = whole;
    m_pLibrary->ReleaseTransfer();
    return 1;
  } catch (CException* e) {
    if (!zb::IsMemoryException(e)) throw;
    return FailTransfer(0);
  } catch (const std::bad_alloc&) {
    return FailTransfer(0);
  }
}
