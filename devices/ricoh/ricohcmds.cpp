/*
 * Fills CDBs and parameter lists byte by byte and picks the replies apart at fixed offsets. An
 * object can serve several commands in turn: the inquiry object fetches the page list and then
 * single pages, while the MODE SELECT and SET WINDOW objects become their reading counterparts
 * once the opcode in CDB byte 0 is overwritten. A list has to be allocated before its fields are
 * put in. The reply readers answer 0 for what a reply does not reach, so a short reply looks like
 * an absent feature.
 */
#include "ricohcmds.h"

namespace {
constexpr BYTE kPageFormat = 0x10;
constexpr BYTE kFeederPage = 0x26;
}  // namespace

// --- INQUIRY of the vital product data --------------------------------------------

CRicohVpdInquiryCmd::CRicohVpdInquiryCmd() : CInquiryCmd(0x00, kPageListLength), m_pages{}, m_nPages(0) {}

// The count is cleared first, so a failed command leaves an empty list; the answer is 0 either way
// and callers go by GetPageCount. Byte 3 counts the codes that start at byte 4: a count of 5 is
// cut to 3, bytes 4 to 6, the last of the 7 asked for.
WORD CRicohVpdInquiryCmd::ReadPageList() {
  m_nPages = 0;
  SetCdbByte(2, 0x00);
  SetAllocLength(kPageListLength);
  if (!Execute(kScsiModeDataIn)) return 0;
  int n = Byte(3);
  if (n > kMaxPages) n = kMaxPages;
  for (int i = 0; i < n; ++i) m_pages[i] = Byte(4 + i);
  m_nPages = n;
  return 0;
}

// The codes in m_pages outlive this call, but the previous page's reply does not: take what is
// needed from one page before reading the next.
WORD CRicohVpdInquiryCmd::ReadPage(BYTE page, BYTE length) {
  SetCdbByte(0, kOpInquiry);
  SetCdbByte(1, 0x01);
  SetCdbByte(2, page);
  SetAllocLength(length);
  return Execute(kScsiModeDataIn);
}

BYTE CRicohVpdInquiryCmd::Byte(DWORD offset) {
  BYTE* data = GetData();
  return data && offset < GetDataLength() ? data[offset] : 0;
}

// High byte first: 01 2C reads as 300.
WORD CRicohVpdInquiryCmd::Word(DWORD offset) { return static_cast<WORD>((Byte(offset) << 8) | Byte(offset + 1)); }

DWORD CRicohVpdInquiryCmd::Long(DWORD offset) { return (static_cast<DWORD>(Word(offset)) << 16) | Word(offset + 2); }

WORD CRicohVpdInquiryCmd::HasFeeder() { return Byte(1) == 0xC0 && Byte(4) != 0 ? 1 : 0; }
WORD CRicohVpdInquiryCmd::HasColour() { return Byte(1) == 0xC0 && (Byte(7) & 0x08) ? 1 : 0; }
WORD CRicohVpdInquiryCmd::HasHalftones() { return Byte(1) == 0xC0 && (Byte(7) & 0x02) ? 1 : 0; }

// --- GET DATA BUFFER STATUS --------------------------------------------------------

CRicohBufferStatusCmd::CRicohBufferStatusCmd() : CScsiCommand(10, {kOpGetBufferStatus}) {
  SetCdbByte(8, kReplyLength);
  AllocateData(kReplyLength);
  SetSwapBytes(0);
}

// The whole field must lie inside the reply: the one at offset 9 needs 12 bytes. 00 80 00 reads as
// 32768.
DWORD CRicohBufferStatusCmd::Field24(DWORD offset) {
  const BYTE* d = GetData();
  if (!d || GetDataLength() < offset + 3) return 0;
  return (static_cast<DWORD>(d[offset]) << 16) | (d[offset + 1] << 8) | d[offset + 2];
}

DWORD CRicohBufferStatusCmd::GetAvailableBytes() { return Field24(6); }
DWORD CRicohBufferStatusCmd::GetFilledBytes() { return Field24(9); }

// --- MODE SELECT -------------------------------------------------------------------

CRicohModeSelectCmd::CRicohModeSelectCmd() : CScsiCommand(6, {kOpModeSelect6, kPageFormat}) { SetSwapBytes(0); }

// 12 bytes are a 4-byte header, the page's code and length, and 6 bytes of page data. Only the low
// byte of the mode is sent.
WORD CRicohModeSelectCmd::SetFeederMode(WORD mode) {
  if (!AllocateData(12)) return 0;
  SetCdbByte(4, 12);
  BYTE* d = GetData();
  d[4] = kFeederPage;
  d[5] = 6;
  d[6] = LOBYTE(mode);
  return 1;
}

// A 4-byte header and four pages of 8 bytes each, starting at 4, 12, 20 and 28.
WORD CRicohModeSelectCmd::SetStandardPages() {
  if (!AllocateData(36)) return 0;
  SetCdbByte(4, 36);
  BYTE* d = GetData();
  // Measurement units: inch, 1200 units a unit.
  d[4] = 0x03;
  d[5] = 6;
  d[8] = 1200 >> 8;
  d[9] = 1200 & 0xFF;
  d[12] = 0x22;
  d[13] = 6;
  d[20] = 0x23;
  d[21] = 6;
  d[22] = 1;
  d[28] = 0x25;
  d[29] = 6;
  d[30] = 2;
  return 1;
}

BYTE CRicohModeSelectCmd::ReadFeederMode() {
  SetCdbByte(0, kOpModeSense6);
  SetCdbByte(2, kFeederPage);
  // SetFeederMode serves here for its 12-byte buffer and the length in CDB byte 4.
  if (!GetData() && !SetFeederMode(0)) return 0;
  if (!Execute(kScsiModeDataIn)) return 0;
  return GetData()[4];
}

// --- SET WINDOW ------------------------------------------------------------------------

CRicohWindowCmd::CRicohWindowCmd() : CSetWindowCmd() {}

// Call this before any field is set, since the list starts afresh. 328 is 0x000148 and goes out as
// 00 01 48.
WORD CRicohWindowCmd::SetListLength(DWORD n) {
  if (!AllocateData(n)) return 0;
  SetCdbByte(6, static_cast<BYTE>(n >> 16));
  SetCdbByte(7, static_cast<BYTE>(n >> 8));
  SetCdbByte(8, static_cast<BYTE>(n));
  return 1;
}

// Offsets count from the start of the list, whose header takes 8 bytes: 18 is byte 10 of the
// window descriptor.
WORD CRicohWindowCmd::SetUpperLeftY(DWORD pixels) {
  Put32(18, pixels);
  return 1;
}
WORD CRicohWindowCmd::SetUpperLeftX(DWORD pixels) {
  Put32(14, pixels);
  return 1;
}
WORD CRicohWindowCmd::SetWidth(DWORD pixels) {
  Put32(22, pixels);
  return 1;
}
WORD CRicohWindowCmd::SetLength(DWORD pixels) {
  Put32(26, pixels);
  return 1;
}

WORD CRicohWindowCmd::SetGammaPattern(BYTE pattern) {
  Put8(kGammaOffset, pattern);
  return 1;
}

WORD CRicohWindowCmd::SetVendorByte() {
  Put8(kVendorOffset, 1);
  return 1;
}

// The window built so far is given up for the reply buffer, and the opcode stays GET WINDOW
// afterwards.
WORD CRicohWindowCmd::ReadWindow() {
  SetCdbByte(0, kOpGetWindow);
  if (!SetListLength(327)) return 0;
  return Execute(kScsiModeDataIn);
}

// --- RECEIVE DIAGNOSTIC RESULTS -----------------------------------------------------------

CReceiveDiagnosticCmd::CReceiveDiagnosticCmd() : CScsiCommand(6, {kOpReceiveDiagnostic}) {}
