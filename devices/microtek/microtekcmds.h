// The Microtek ScanMaker II/III command set. Every command is made for one
// operation, given the scanner's SCSI library, executed and deleted. The
// status, frame and mode-select commands and the first vendor set-up command
// carry little-endian fields; the read command writes its line count most
// significant byte first. BUSY retry stays on for all of them.
#pragma once

#include <windows.h>

#include <memory>

#include "devframe/scsicommand.h"
#include "devframe/setwindowcmd.h"

class CMicrotekLineBuffer;

// Status poll: 0F 00 00 00 06 00, 6 bytes in.
class CMicrotekScanStatusCmd : public CScsiCommand {
 public:
  CMicrotekScanStatusCmd();
  WORD Send() { return Execute(kScsiModeDataIn); }
  // Byte 0 = 0.
  bool IsReady();
  // Bytes 1-2: line width in bytes.
  DWORD GetLineWidth();
  // Bytes 3-5: lines.
  DWORD GetLineCount();
};

// Image data: 08 00 n2 n1 n0 00, n lines. In one-pass colour every line
// arrives as three tagged raw colour lines of (line size / 3) + 2 bytes,
// which the line buffer sorts into the caller's buffer.
class CMicrotekReadCmd : public CReadCmd {
 public:
  CMicrotekReadCmd();

  void SetColor(WORD color) { m_wColor = color; }
  void SetOnePass(WORD onePass) { m_wOnePass = onePass; }
  void SetLineBuffer(CMicrotekLineBuffer* buffer) { m_pLineBuffer = buffer; }
  void SetLineSize(DWORD bytes) { m_dwLineSize = bytes; }

  // The caller's buffer; in one-pass colour the length grows by the six
  // header bytes of every line.
  void SetTransferBuffer(void* buffer, DWORD length);
  // Writes the line count of `length` bytes into the CDB.
  WORD AttachData(void* buffer, DWORD length) override;
  WORD TransferInChunks(DWORD unit, SCSIPROGRESSPROC progress, SCSICANCELPROC cancel, void* context,
                        WORD mode) override;
  // The size of a line-completing read of `fill` image bytes.
  void SetExtraLength(DWORD fill);
  // One read of the extra length into the line buffer: 1 done (or nothing
  // to read), 0 failed or not possible (the error word tells why).
  WORD ReadExtraLines(DWORD unit, SCSIPROGRESSPROC progress, SCSICANCELPROC cancel, void* context, WORD mode);
  // Image bytes the last transfer delivered.
  DWORD GetTransferredBytes() const { return m_dwTransferred; }

 private:
  bool OnePassColor() const { return m_wColor && m_wOnePass; }
  // Cancel check before an execution: 1 go on, 0 the transfer was cancelled.
  bool CheckCancel(SCSICANCELPROC cancel, void* context, bool* ask);
  // One execution of `length` bytes into `raw`, sorted into the line
  // buffer; 0 with the error word set when it failed.
  WORD ExecuteSorted(BYTE* raw, DWORD length, WORD mode);
  // Readies a sorted read of at most `length` raw bytes: the CDB to the
  // library, the library's transfer buffer and `raw`, a block of whole raw
  // lines (`unit` image bytes and the line header) no larger than that
  // buffer. Answers the block's size; 0 with the error word set when any of
  // them is refused.
  DWORD OpenSorted(DWORD unit, DWORD length, std::unique_ptr<BYTE[]>& raw);
  // However a sorted read ends: the command's own data block back, the
  // library's transfer buffer let go.
  struct SortedReadScope {
    CMicrotekReadCmd* cmd;
    BYTE* start;
    DWORD length;
    ~SortedReadScope();
  };

  WORD m_wColor;
  WORD m_wOnePass;
  DWORD m_dwLineSize;
  CMicrotekLineBuffer* m_pLineBuffer;
  DWORD m_dwExtraLength;
  DWORD m_dwTransferred;
};

// Start and stop: 1B 00 00 00 flags 00, no data; built with flags 1.
class CMicrotekStartScanCmd : public CScsiCommand {
 public:
  CMicrotekStartScanCmd();
  void SetFlags(BYTE flags) { SetCdbByte(4, flags); }
  BYTE GetFlags() { return GetCdbByte(4); }
  void SetColorCode(BYTE code) { m_byColorCode = code; }
  BYTE GetColorCode() const { return m_byColorCode; }
  WORD Send() { return Execute(kScsiModeNoData); }

 private:
  BYTE m_byColorCode;
};

// Scanning frame: 04 00 00 00 09 00, 9 bytes out: flags, X1, Y1, X2, Y2.
// Positions and sizes are given in pixels at the frame's resolution; set
// the resolutions first, then top and left, then width and length.
class CMicrotekFrameCmd : public CSetWindowCmd {
 public:
  CMicrotekFrameCmd();

  WORD SetXResolution(WORD dpi) override;
  WORD SetYResolution(WORD dpi) override;
  WORD SetUpperLeftY(DWORD pixels) override;
  WORD SetUpperLeftX(DWORD pixels) override;
  WORD SetWidth(DWORD pixels) override;
  WORD SetLength(DWORD pixels) override;
  WORD GetXResolution() override { return m_wXRes; }
  WORD GetYResolution() override { return m_wYRes; }
  DWORD GetUpperLeftY() override { return Word(3); }
  DWORD GetUpperLeftX() override { return Word(1); }
  // Byte 0 bit 0.
  void SetFlagBit0(bool on);
  BYTE GetFlags() { return m_pData[0]; }
  DWORD GetRight() { return Word(5); }
  DWORD GetBottom() { return Word(7); }

  void SetPixelUnits();
  void SetBaseResolution(WORD dpi) { m_wBase = dpi; }
  void SetMaxX(DWORD limit) { m_dwMaxX = limit; }
  void SetMaxY(DWORD limit) { m_dwMaxY = limit; }

 private:
  DWORD Convert(DWORD pixels, WORD dpi) const;
  void PutWord(DWORD offset, DWORD value);
  DWORD Word(DWORD offset) const;

  WORD m_wXRes;
  WORD m_wYRes;
  bool m_bPixelUnits;
  WORD m_wBase;
  DWORD m_dwMaxX;
  DWORD m_dwMaxY;
};

// Scan settings: 15 00 00 00 n 00, n = 10 or 11 bytes out.
class CMicrotekModeSelectCmd : public CScsiCommand {
 public:
  CMicrotekModeSelectCmd();
  // n bytes, all zero (the 11-byte list ends in 0x80, set by the caller).
  void SetParameterLength(BYTE n);
  void SetModeByte(BYTE value) { Put(0, value); }
  void SetResolutionPercent(BYTE value) { Put(1, value); }
  void SetBrightness(BYTE value) { Put(2, value); }
  void SetContrast(BYTE value) { Put(3, value); }
  void SetGrain(BYTE value) { Put(4, value); }
  void SetSpeed(BYTE value) { Put(5, value); }
  void SetShadow(BYTE value) { Put(6, value); }
  void SetHighlight(BYTE value) { Put(7, value); }
  void SetPaperLength(WORD length);
  void SetByte(DWORD index, BYTE value) { Put(index, value); }
  WORD Send() { return Execute(kScsiModeDataOut); }

 private:
  void Put(DWORD index, BYTE value);
};

// First vendor set-up command: 16 00 00 00 0A 00, ten zero bytes out.
class CMicrotekCmd16 : public CScsiCommand {
 public:
  CMicrotekCmd16();
  WORD Send() { return Execute(kScsiModeDataOut); }
};

// Second vendor set-up command: 10 00 00 00 FA 00, no data.
class CMicrotekCmd10 : public CScsiCommand {
 public:
  CMicrotekCmd10();
  WORD Send() { return Execute(kScsiModeNoData); }
};

// Diagnostic result: 1D 00 00 00 01 00, one byte in (0 = passed).
class CMicrotekDiagnosticResultCmd : public CScsiCommand {
 public:
  CMicrotekDiagnosticResultCmd();
  WORD Send() { return Execute(kScsiModeDataIn); }
  BYTE GetResult() { return m_pData ? m_pData[0] : 0xFF; }
};

// Extended identification: INQUIRY with 96 bytes.
class CMicrotekInquiryCmd : public CInquiryCmd {
 public:
  CMicrotekInquiryCmd();
  WORD Send() { return Execute(kScsiModeDataIn); }
  BYTE GetDocSizeCode() { return Byte(60); }
  BYTE GetByte65() { return Byte(65); }
  BYTE GetByte67() { return Byte(67); }
  BYTE GetByte69() { return Byte(69); }
  BYTE GetByte71() { return Byte(71); }

 private:
  BYTE Byte(DWORD index) { return m_pData && index < m_dwDataLength ? m_pData[index] : 0; }
};

// REQUEST SENSE for the scanner's four vendor sense bytes: 03 00 00 00 04 00.
class CMicrotekRequestSenseCmd : public CScsiCommand {
 public:
  CMicrotekRequestSenseCmd();
  WORD Send() { return Execute(kScsiModeDataIn); }
  BYTE Byte(DWORD index) { return m_pData && index < m_dwDataLength ? m_pData[index] : 0; }
};
