// The SCSI commands of the Ricoh IS/FS2 and IBM 2456 scanners that the
// framework does not have: INQUIRY of the vital-product-data pages, GET DATA
// BUFFER STATUS, MODE SELECT with the vendor feeder page, the vendor SET
// WINDOW (positions in pixels, a 328-byte list with gamma and vendor bytes)
// and RECEIVE DIAGNOSTIC RESULTS. Every multi-byte field is big-endian.
#pragma once

#include <windows.h>

#include "devframe/scsicommand.h"
#include "devframe/setwindowcmd.h"

// INQUIRY with EVPD: the supported-page list (page 00, 7 bytes) at
// construction, then one page at a time.
class CRicohVpdInquiryCmd : public CInquiryCmd {
 public:
  static constexpr BYTE kPageListLength = 7;
  static constexpr BYTE kPageC0Length = 16;
  static constexpr BYTE kPageF0Length = 30;
  // At most the codes a 7-byte reply can hold.
  static constexpr int kMaxPages = 3;

  CRicohVpdInquiryCmd();

  // Reads page 00: on failure the list is empty. Answers 0.
  WORD ReadPageList();
  int GetPageCount() const { return m_nPages; }
  BYTE GetPageCode(int i) const { return i >= 0 && i < m_nPages ? m_pages[i] : 0; }

  // Reads one page into a new buffer of that length; the execution's result.
  WORD ReadPage(BYTE page, BYTE length);

  // The reply of the last page read; 0 beyond its end.
  BYTE Byte(DWORD offset);
  WORD Word(DWORD offset);
  DWORD Long(DWORD offset);

  // Page C0: bytes 4 and 7 count only in a reply that names page C0.
  WORD HasFeeder();
  WORD HasColour();
  WORD HasHalftones();
  WORD GetMaxLinePixels() { return Word(14); }

 private:
  BYTE m_pages[kMaxPages];
  int m_nPages;
};

// GET DATA BUFFER STATUS: 10-byte CDB 34, no wait, a 12-byte reply (bytes
// 6-8 available buffer, 9-11 filled buffer).
class CRicohBufferStatusCmd : public CScsiCommand {
 public:
  // The reply must reach byte 11: the whole 12 bytes are asked for.
  static constexpr BYTE kReplyLength = 12;

  CRicohBufferStatusCmd();
  WORD Send() { return Execute(kScsiModeDataIn); }
  DWORD GetAvailableBytes();
  DWORD GetFilledBytes();

 private:
  DWORD Field24(DWORD offset);
};

// MODE SELECT(6) with page format; an empty list, the feeder page 26, or the
// standard pages.
class CRicohModeSelectCmd : public CScsiCommand {
 public:
  CRicohModeSelectCmd();
  // The 12-byte list: header, page 26 of 6 bytes with the feeder mode.
  WORD SetFeederMode(WORD mode);
  // The 36-byte list of the pages 03 (units 1/1200 inch), 22, 23 and 25.
  WORD SetStandardPages();
  WORD Send() { return Execute(kScsiModeDataOut); }
  // The same object as MODE SENSE(6) of page 26: the feeder mode, 0 on failure.
  BYTE ReadFeederMode();
};

// SET WINDOW in Ricoh's form.
class CRicohWindowCmd : public CSetWindowCmd {
 public:
  static constexpr DWORD kListLength = 328;
  static constexpr WORD kDescriptorLength = 320;
  static constexpr DWORD kGammaOffset = 52;
  static constexpr DWORD kVendorOffset = 264;

  CRicohWindowCmd();

  // A new zeroed list of n bytes, n also in CDB bytes 6-8.
  WORD SetListLength(DWORD n);
  // Positions and sizes go out in pixels as given.
  WORD SetUpperLeftY(DWORD pixels) override;
  WORD SetUpperLeftX(DWORD pixels) override;
  WORD SetWidth(DWORD pixels) override;
  WORD SetLength(DWORD pixels) override;
  DWORD GetUpperLeftY() override { return Get32(18); }
  DWORD GetUpperLeftX() override { return Get32(14); }
  DWORD GetWidth() override { return Get32(22); }
  DWORD GetLength() override { return Get32(26); }
  WORD SetGammaPattern(BYTE pattern);
  BYTE GetGammaPattern() { return static_cast<BYTE>(Get8(kGammaOffset)); }
  WORD SetVendorByte();
  // GET WINDOW on the same object: a 327-byte reply.
  WORD ReadWindow();
};

// RECEIVE DIAGNOSTIC RESULTS: 6-byte CDB 1C, allocation length 0, no data.
class CReceiveDiagnosticCmd : public CScsiCommand {
 public:
  CReceiveDiagnosticCmd();
  WORD Send() { return Execute(kScsiModeNoData); }
};
