// The framework's standard commands.
#include <cstring>
#include <new>

#include "afx/pointers.h"
#include "devframe/scsicommand.h"

namespace {

constexpr BYTE kDefaultInquiryLength = 36;

}  // namespace

// --- INQUIRY -----------------------------------------------------------------

CInquiryCmd::CInquiryCmd() : CInquiryCmd(kDefaultInquiryLength) {}

CInquiryCmd::CInquiryCmd(BYTE allocLength) : CScsiCommand(6, {kOpInquiry}) { SetAllocLength(allocLength); }

// The 1 in the second byte is the EVPD bit: the device answers with the page named by pageCode
// instead of the standard data, so the vendor, product and revision offsets do not apply to the
// reply.
CInquiryCmd::CInquiryCmd(BYTE pageCode, BYTE allocLength) : CScsiCommand(6, {kOpInquiry, 1, pageCode}) {
  SetAllocLength(allocLength);
}

// The length told to the device and the buffer size are set together and must stay equal.
void CInquiryCmd::SetAllocLength(BYTE length) {
  SetCdbByte(4, length);
  AllocateData(length);
}

// Trailing blanks stay in the text, which the padded search lists rely on. The pointer refers to
// the string passed in and holds until the same field is read again; an empty field gives null.
const char* CInquiryCmd::Field(std::string& out, DWORD offset, DWORD width) {
  out.clear();
  if (m_dwDataLength == 0 || !afx::IsReadable(m_pData, m_dwDataLength)) return nullptr;
  // Only what the buffer holds; a zero byte ends the text.
  for (DWORD i = offset; i < offset + width && i < m_dwDataLength && m_pData[i]; ++i)
    out += static_cast<char>(m_pData[i]);
  return out.empty() ? nullptr : out.c_str();
}

const char* CInquiryCmd::GetVendorId() { return Field(m_strVendor, 8, 8); }

const char* CInquiryCmd::GetProductId() { return Field(m_strProduct, 16, 16); }

// Bytes 32 to 35, so the default length of 36 just covers this last field.
const char* CInquiryCmd::GetRevision() { return Field(m_strRevision, 32, 4); }

// Returns the whole first byte: the device type in the low five bits and the peripheral qualifier
// above it. An empty buffer also gives 0.
BYTE CInquiryCmd::GetDeviceType() {
  if (m_dwDataLength == 0 || !afx::IsReadable(m_pData, 1)) return 0;
  return m_pData[0];
}

// --- TEST UNIT READY, RESERVE UNIT, RELEASE UNIT, OBJECT POSITION ----------

CTestUnitReadyCmd::CTestUnitReadyCmd() : CScsiCommand(6, {kOpTestUnitReady}), m_wTries(1) {}

// Zero is ignored, so Send runs the command at least once.
void CTestUnitReadyCmd::SetTries(WORD n) {
  if (n > 0) m_wTries = n;
}

// There is no early exit: all tries run and the last one alone decides the result.
WORD CTestUnitReadyCmd::Send() {
  WORD result = 0;
  for (WORD i = 0; i < m_wTries; ++i) result = Execute(kScsiModeNoData);
  return result;
}

CReserveUnitCmd::CReserveUnitCmd() : CScsiCommand(6, {kOpReserveUnit}) {}

CReleaseUnitCmd::CReleaseUnitCmd() : CScsiCommand(6, {kOpReleaseUnit}) {}

CObjectPositionCmd::CObjectPositionCmd() : CScsiCommand(10, {kOpObjectPosition}) {}

BYTE CObjectPositionCmd::SetPositionType(BYTE type) {
  SetCdbByte(1, type);
  return type;
}

// --- READ(10) ----------------------------------------------------------------

CReadCmd::CReadCmd()
    : CScsiCommand(10, {kOpRead10}), m_dwLines(255), m_dwBytesPerLine(1), m_bLinesGiven(false), m_bBytesGiven(false) {
  // The constructors that take a buffer or a length write the real transfer length over this.
  WriteTransferLength(0);
}

CReadCmd::CReadCmd(void* buffer, DWORD length) : CReadCmd() { AttachData(buffer, length); }

CReadCmd::CReadCmd(DWORD length) : CReadCmd() {
  if (!AllocateData(length)) throw std::bad_alloc();
}

CReadCmd::CReadCmd(BYTE dataTypeCode, WORD qualifier, DWORD length) : CReadCmd(length) {
  SetDataTypeCode(dataTypeCode);
  SetDataTypeQualifier(qualifier);
}

// The CDB has three bytes for the length, high byte first: 70000 is 0x011170 and gives 01 11 70.
// Larger values are capped in the CDB only.
void CReadCmd::WriteTransferLength(DWORD length) {
  if (length > 0xFFFFFF) length = 0xFFFFFF;
  SetCdbByte(6, static_cast<BYTE>(length >> 16));
  SetCdbByte(7, static_cast<BYTE>(length >> 8));
  SetCdbByte(8, static_cast<BYTE>(length));
}

// Goes through here, not straight to the base class, so that the CDB length follows the buffer.
WORD CReadCmd::AttachData(void* buffer, DWORD length) {
  WriteTransferLength(length);
  return CScsiCommand::AttachData(buffer, length);
}

WORD CReadCmd::AllocateData(DWORD length) {
  WriteTransferLength(length);
  return CScsiCommand::AllocateData(length);
}

void CReadCmd::SetDataTypeCode(BYTE code) { SetCdbByte(2, code); }

void CReadCmd::SetDataTypeQualifier(WORD qualifier) {
  SetCdbByte(4, static_cast<BYTE>(qualifier >> 8));
  SetCdbByte(5, static_cast<BYTE>(qualifier));
}

void CReadCmd::SetLineCount(DWORD lines) {
  m_dwLines = lines;
  m_bLinesGiven = true;
}

void CReadCmd::SetBytesPerLine(DWORD bytes) {
  m_dwBytesPerLine = bytes;
  m_bBytesGiven = true;
}

// One of the two values is enough; the other keeps its default of 255 lines or 1 byte. 100 bytes
// per line alone gives 25500. The product is formed in 64 bits so that an overflow is refused, not
// wrapped.
WORD CReadCmd::AllocateForLines() {
  if (!m_bLinesGiven && !m_bBytesGiven) return 0;
  const unsigned long long bytes = static_cast<unsigned long long>(m_dwLines) * m_dwBytesPerLine;
  if (bytes > 0xFFFFFFFFull) return 0;
  return AllocateData(static_cast<DWORD>(bytes));
}

// --- SCAN --------------------------------------------------------------------

CScanCmd::CScanCmd() : CScsiCommand(6, {kOpScan}) {}

// The data of SCAN is a list of window identifiers, here one byte long; CDB byte 4 holds that
// length.
void CScanCmd::SetWindowId(BYTE id) {
  if (!AllocateData(1)) throw std::bad_alloc();
  m_pData[0] = id;
  SetCdbByte(4, 1);
}
