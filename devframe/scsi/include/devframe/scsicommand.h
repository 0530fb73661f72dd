// SCSI commands: the command base CScsiCommand and the framework's standard
// commands (INQUIRY, TEST UNIT READY, RESERVE UNIT, RELEASE UNIT, OBJECT
// POSITION, READ(10), SCAN). SET WINDOW is in setwindowcmd.h.
//
// A command owns its CDB, refers to a data buffer (its own or the caller's)
// and executes itself through a CScsiInterface it does not own. Failures are
// results, never exceptions: 0 from Execute, ExecuteRetryBusy, Send and
// TransferInChunks; after a chunked transfer the error word tells why. The
// library's GetStatus still describes the failed execution afterwards.
//
// Two policies every command shares:
// - BUSY retry: an execution the device answers with BUSY is repeated after a
//   250 ms busy wait on the tick count (no messages pumped), at most
//   kBusyRetryLimit times; a device still BUSY then fails the command.
// - Chunked transfer: data that does not fit the library's transfer buffer
//   moves in pieces of whole units (for a scanner: image lines), with a
//   progress report after each piece and a cancel check before it.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

#include "devframe/aspilibrary.h"

// Callbacks of TransferInChunks; both receive the context last. Progress:
// (value, range, context); cancel: non-zero = the user asked to cancel.
typedef void(WINAPI* SCSIPROGRESSPROC)(LONG value, LONG range, void* context);
typedef WORD(WINAPI* SCSICANCELPROC)(void* context);

// Operation codes of the standard SCSI-2 commands the modules send (a
// device's own codes are named in its module).
enum : BYTE {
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
  kOpGetWindow = 0x25,
  kOpRead10 = 0x28,
  kOpSend10 = 0x2A,
  kOpObjectPosition = 0x31,
  kOpGetBufferStatus = 0x34,
};

// Execution modes handed to the library.
enum : WORD {
  kScsiModeDataIn = 0,   // INQUIRY, READ(10), SCAN: the command's own direction
  kScsiModeDataOut = 1,  // SET WINDOW
  kScsiModeNoData = 3,   // TEST UNIT READY, RESERVE/RELEASE UNIT, OBJECT POSITION
};

// Error words of TransferInChunks.
enum : WORD {
  kScsiErrNoBuffer = 1,     // the library offers no transfer buffer
  kScsiErrSmallBuffer = 2,  // the transfer buffer is smaller than one unit
  kScsiErrCdbRefused = 4,   // the library refused the CDB
  kScsiErrCancelled = 5,    // the transfer was cancelled
  kScsiErrExecute = 6,      // an execution failed
};

// The BUSY retry: the wait between tries and the most re-executions of one
// command (40 x 250 ms = 10 s of waiting).
constexpr DWORD kBusyWaitMs = 250;
constexpr int kBusyRetryLimit = 40;

// The SCSI status byte of a device that is busy.
constexpr WORD kTargetBusy = 8;

// A wait of `ms` milliseconds on the tick-count seam; pumps no messages and
// gives the processor back (it sleeps between readings of the clock).
void ScsiBusyWait(DWORD ms);

// The longest a poll of the scanner (ready, scan status, stop) goes on, in
// milliseconds of the tick-count seam, whatever its count of tries allows:
// with BUSY retries of up to 10 s inside each try, the source fails an open
// or a start within a minute.
constexpr DWORD kScsiPollLimitMs = 30000;

// Milliseconds of the tick-count seam since `start`.
DWORD ScsiElapsed(DWORD start);

class CScsiCommand {
 public:
  // A 6-byte zeroed CDB.
  CScsiCommand();
  // A zeroed CDB of that length.
  explicit CScsiCommand(DWORD cdbLength);
  // A CDB of that length holding the given bytes from its start (a list
  // longer than the CDB is not copied).
  CScsiCommand(DWORD cdbLength, std::initializer_list<BYTE> bytes);
  // A CDB of that length copied from `bytes`.
  CScsiCommand(DWORD cdbLength, const BYTE* bytes);
  CScsiCommand(const CScsiCommand&) = delete;
  CScsiCommand& operator=(const CScsiCommand&) = delete;

  // Virtual operations in their declaration order.
  virtual void SetScsiLibrary(CScsiInterface* library);
  virtual CScsiInterface* GetScsiLibrary();
  // The caller's buffer: data and length set, not owned; answers 1.
  virtual WORD AttachData(void* buffer, DWORD length);
  // An owned, zeroed buffer of that length (none for 0); the previous buffer
  // is freed when owned. 1, or 0 when the allocation fails.
  virtual WORD AllocateData(DWORD length);
  virtual DWORD GetDataLength();
  virtual BYTE* GetData();
  virtual DWORD GetCdbLength();
  // Sets the byte when the index is below the CDB length.
  virtual void SetCdbByte(DWORD index, BYTE value);
  virtual BYTE* GetCdb();
  // The byte; 0 when the index is not below the CDB length.
  virtual BYTE GetCdbByte(DWORD index);
  virtual ~CScsiCommand();
  // Moves the data buffer in pieces that are whole multiples of `unit`:
  // 1 done, 0 failed (the error word tells why). After success the command
  // refers to the whole buffer again: its start and the length rounded down
  // to whole units; GetBytesMoved tells how much of it the device filled.
  virtual WORD TransferInChunks(DWORD unit, SCSIPROGRESSPROC progress, SCSICANCELPROC cancel, void* context,
                                WORD mode);
  // One execution (CDB, data buffer, BUSY retry, release); non-zero = success.
  virtual WORD Execute(WORD mode);
  // The error word, which is then reset to 0.
  virtual WORD GetLastError();
  // The execution with the BUSY retry.
  virtual WORD ExecuteRetryBusy(WORD mode);

  // A new zeroed CDB of that length.
  void SetCdbLength(DWORD length);
  // Copies the bytes to the CDB from its start when there are no more of
  // them than the CDB length.
  void SetCdbBytes(std::initializer_list<BYTE> bytes);
  void ZeroCdb(DWORD count);
  void CopyToCdb(const BYTE* bytes, DWORD count);
  // Answers the previous value.
  WORD SetSwapBytes(WORD swap);
  WORD GetSwapBytes() const { return m_wSwap; }
  void SetRetryOnBusy(WORD retry) { m_wRetryOnBusy = retry; }
  void SetMaxTransfer(DWORD largest) { m_dwMaxTransfer = largest; }
  void SetOwnsData(WORD owns) { m_wOwnsData = owns; }
  static WORD SwapWord(WORD value);
  static DWORD SwapLong(DWORD value);

  // Bytes the device actually moved in the last TransferInChunks: the sum of
  // the pieces, each less the residual the library reports for it. A piece
  // that came short ends the transfer there.
  DWORD GetBytesMoved() const { return m_dwMoved; }

 protected:
  // Frees an owned buffer and forgets the buffer.
  void DropData();
  void NewCdb(DWORD length);

  WORD m_wSwap;              // 1 = multi-byte parameter fields big-endian
  CScsiInterface* m_pLibrary;
  BYTE* m_pCdb;              // owned
  BYTE* m_pData;             // null = no data phase
  DWORD m_dwCdbLength;
  DWORD m_dwDataLength;
  WORD m_wError;             // error word of the last failed chunked transfer
  WORD m_wOwnsData;          // 1 = m_pData is freed with the command
  DWORD m_dwMaxTransfer;     // largest piece; 0 = no limit of its own
  WORD m_wRetryOnBusy;       // 1 = ExecuteRetryBusy repeats on BUSY
  DWORD m_dwMoved;

 private:
  // "Fail" of a chunked transfer: release, error word, 0.
  WORD FailTransfer(WORD error);
  void Init(DWORD cdbLength);
};

// INQUIRY: 6-byte CDB 0x12, byte 4 = allocation length (36 by default), an
// owned buffer of that length; sent with Execute(0).
class CInquiryCmd : public CScsiCommand {
 public:
  CInquiryCmd();
  explicit CInquiryCmd(BYTE allocLength);
  // Byte 1 = 1 (EVPD), byte 2 = page code.
  CInquiryCmd(BYTE pageCode, BYTE allocLength);

  // Byte 4 and a new owned buffer of that length.
  void SetAllocLength(BYTE length);

  // The standard data: vendor (bytes 8-15), product (16-31), revision
  // (32-35), characters as they stand, trailing blanks included. Null when
  // the data length is 0, the buffer is not readable or the text is empty.
  const char* GetVendorId();
  const char* GetProductId();
  const char* GetRevision();
  // Data byte 0 (peripheral qualifier and device type); 0 without data.
  BYTE GetDeviceType();

 private:
  const char* Field(std::string& out, DWORD offset, DWORD width);

  std::string m_strVendor;
  std::string m_strProduct;
  std::string m_strRevision;
};

// TEST UNIT READY: 6-byte CDB 0x00, no data.
class CTestUnitReadyCmd : public CScsiCommand {
 public:
  CTestUnitReadyCmd();
  // Takes n only when it is above 0.
  void SetTries(WORD n);
  WORD GetTries() const { return m_wTries; }
  // Execute(3) try-count times in a row, whatever each answers; the answer
  // of the last.
  WORD Send();

 private:
  WORD m_wTries;
};

// RESERVE UNIT (0x16), RELEASE UNIT (0x17): 6-byte CDB, no data; Send is
// Execute(3).
class CReserveUnitCmd : public CScsiCommand {
 public:
  CReserveUnitCmd();
  WORD Send() { return Execute(kScsiModeNoData); }
};

class CReleaseUnitCmd : public CScsiCommand {
 public:
  CReleaseUnitCmd();
  WORD Send() { return Execute(kScsiModeNoData); }
};

// OBJECT POSITION: 10-byte CDB 0x31, byte 1 = position type; no data.
class CObjectPositionCmd : public CScsiCommand {
 public:
  CObjectPositionCmd();
  BYTE SetPositionType(BYTE type);
  WORD Send() { return Execute(kScsiModeNoData); }
};

// READ(10): 10-byte CDB 0x28; byte 2 = data type code, bytes 4-5 = data type
// qualifier, bytes 6-8 = transfer length (big-endian; above 0xFFFFFF written
// as FF FF FF), written whenever the data buffer changes. Moved with
// TransferInChunks(mode 0).
class CReadCmd : public CScsiCommand {
 public:
  CReadCmd();
  // The caller's buffer, not owned.
  CReadCmd(void* buffer, DWORD length);
  // An owned buffer.
  explicit CReadCmd(DWORD length);
  CReadCmd(BYTE dataTypeCode, WORD qualifier, DWORD length);

  WORD AttachData(void* buffer, DWORD length) override;
  WORD AllocateData(DWORD length) override;

  void SetDataTypeCode(BYTE code);
  void SetDataTypeQualifier(WORD qualifier);

  // A second way to size the buffer: lines x bytes per line, once at least
  // one of the two was given (1 allocated, 0 when nothing was given or the
  // allocation failed).
  void SetLineCount(DWORD lines);
  void SetBytesPerLine(DWORD bytes);
  WORD AllocateForLines();

 private:
  void WriteTransferLength(DWORD length);

  DWORD m_dwLines;
  DWORD m_dwBytesPerLine;
  bool m_bLinesGiven;
  bool m_bBytesGiven;
};

// SCAN: 6-byte CDB 0x1B; byte 4 = length of the window list (0, or 1 after
// SetWindowId, which gives the command an owned one-byte list); Execute(0).
class CScanCmd : public CScsiCommand {
 public:
  CScanCmd();
  void SetWindowId(BYTE id);
};
