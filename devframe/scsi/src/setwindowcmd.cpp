// SET WINDOW with the SCSI-2 window layout.
#include "devframe/setwindowcmd.h"

#include <new>

namespace {

constexpr BYTE kDefaultListLength = 36;
// Room for every field offset below, the highest being 41; the Put methods drop what falls outside
// the buffer.
constexpr DWORD kDefaultBufferBytes = 256;

// Field offsets of the parameter list.
enum : DWORD {
  // Offsets count from the start of the parameter list: an eight-byte header that ends with this
  // word, then the window descriptor from offset 8. Positions and sizes take four bytes,
  // resolutions and the halftone two.
  kDescriptorLength = 6,
  kWindowId = 8,
  kXResolution = 10,
  kYResolution = 12,
  kUpperLeftX = 14,
  kUpperLeftY = 18,
  kWidth = 22,
  kLength = 26,
  kBrightness = 30,
  kThreshold = 31,
  kContrast = 32,
  kComposition = 33,
  kBitsPerPixel = 34,
  kHalftone = 35,
  kPadding = 37,
  kBitOrderingHigh = 38,
  kBitOrderingLow = 39,
  kCompressionType = 40,
  kCompressionArgument = 41,
};

}  // namespace

CSetWindowCmd::CSetWindowCmd() : CScsiCommand(10, {kOpSetWindow}), m_dwBaseUnits(0) {
  SetCdbByte(8, kDefaultListLength);
  if (!AllocateData(kDefaultBufferBytes)) throw std::bad_alloc();
}

// The buffer is just as long as the length announced in the CDB. With 36, the halftone word at 35
// would end at 37, so its setter stores nothing and its getter returns 0.
CSetWindowCmd::CSetWindowCmd(BYTE parameterLength) : CScsiCommand(10, {kOpSetWindow}), m_dwBaseUnits(0) {
  SetCdbByte(8, parameterLength);
  if (!AllocateData(parameterLength)) throw std::bad_alloc();
}

// Call this before the field setters, as no field is carried over here. A failed allocation is
// reported by the return value, where the constructors throw.
WORD CSetWindowCmd::SetParameterLength(BYTE n) {
  SetCdbByte(8, n);
  return AllocateData(n);
}

// Only the low byte is kept: 0x1FF is stored as 0xFF.
void CSetWindowCmd::Put8(DWORD offset, WORD value) {
  if (m_pData && offset < m_dwDataLength) m_pData[offset] = static_cast<BYTE>(value);
}

// Stores the whole field or nothing. Bytes go out low first, so the swap gives the high-first
// order of SCSI: 300 is 0x012C and lands as 01 2C.
void CSetWindowCmd::Put16(DWORD offset, WORD value) {
  if (!m_pData || offset + 2 > m_dwDataLength) return;
  const WORD stored = m_wSwap ? SwapWord(value) : value;
  m_pData[offset] = static_cast<BYTE>(stored);
  m_pData[offset + 1] = static_cast<BYTE>(stored >> 8);
}

// Same rule for four bytes: with the swap, 3600 lands as 00 00 0E 10.
void CSetWindowCmd::Put32(DWORD offset, DWORD value) {
  if (!m_pData || offset + 4 > m_dwDataLength) return;
  const DWORD stored = m_wSwap ? SwapLong(value) : value;
  for (int i = 0; i < 4; ++i) m_pData[offset + i] = static_cast<BYTE>(stored >> (8 * i));
}

WORD CSetWindowCmd::Get8(DWORD offset) const {
  return m_pData && offset < m_dwDataLength ? m_pData[offset] : 0;
}

// Undoes Put16, provided m_wSwap has not changed in between. A field outside the buffer reads as
// 0, just like a stored 0.
WORD CSetWindowCmd::Get16(DWORD offset) const {
  if (!m_pData || offset + 2 > m_dwDataLength) return 0;
  const WORD stored = static_cast<WORD>(m_pData[offset] | (m_pData[offset + 1] << 8));
  return m_wSwap ? SwapWord(stored) : stored;
}

DWORD CSetWindowCmd::Get32(DWORD offset) const {
  if (!m_pData || offset + 4 > m_dwDataLength) return 0;
  DWORD stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<DWORD>(m_pData[offset + i]) << (8 * i);
  return m_wSwap ? SwapLong(stored) : stored;
}

DWORD CSetWindowCmd::ToBaseUnits(DWORD pixels, WORD dpi) const {
  // Without base units or a resolution there is nothing to convert by, so the value passes
  // unchanged.
  if (m_dwBaseUnits == 0 || dpi == 0) return pixels;
  // The smallest b with (b x R) / B >= a is a x B / R rounded up; in 64
  // bits, so large positions do not wrap on the way.
  const unsigned long long units =
      (static_cast<unsigned long long>(pixels) * m_dwBaseUnits + dpi - 1) / dpi;
  // With 1000 units per inch and 300 dpi, 1 pixel gives (1000 + 299) / 300 = 4, and 4 units lead
  // back to 1 pixel. Results beyond 32 bits stop at the largest DWORD.
  return units > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<DWORD>(units);
}

// Like the other setters it returns 1 in every case, which does not tell whether the field fitted
// the buffer.
WORD CSetWindowCmd::SetDescriptorLength(WORD length) {
  Put16(kDescriptorLength, length);
  return 1;
}

WORD CSetWindowCmd::SetXResolution(WORD dpi) {
  Put16(kXResolution, dpi);
  return 1;
}

WORD CSetWindowCmd::SetYResolution(WORD dpi) {
  Put16(kYResolution, dpi);
  return 1;
}

WORD CSetWindowCmd::SetImageComposition(WORD composition) {
  Put8(kComposition, composition);
  return 1;
}

WORD CSetWindowCmd::SetBitsPerPixel(WORD bits) {
  Put8(kBitsPerPixel, bits);
  return 1;
}

// The resolution is read back from the buffer, so set it and the base units first. A later change
// of either does not convert a stored position or size again.
WORD CSetWindowCmd::SetUpperLeftY(DWORD pixels) {
  Put32(kUpperLeftY, ToBaseUnits(pixels, GetYResolution()));
  return 1;
}

WORD CSetWindowCmd::SetUpperLeftX(DWORD pixels) {
  Put32(kUpperLeftX, ToBaseUnits(pixels, GetXResolution()));
  return 1;
}

// Width goes by the X resolution, length by the Y resolution.
WORD CSetWindowCmd::SetWidth(DWORD pixels) {
  Put32(kWidth, ToBaseUnits(pixels, GetXResolution()));
  return 1;
}

WORD CSetWindowCmd::SetLength(DWORD pixels) {
  Put32(kLength, ToBaseUnits(pixels, GetYResolution()));
  return 1;
}

WORD CSetWindowCmd::SetBitOrderingHigh(WORD value) {
  Put8(kBitOrderingHigh, value);
  return 1;
}

WORD CSetWindowCmd::SetBitOrderingLow(WORD value) {
  Put8(kBitOrderingLow, value);
  return 1;
}

WORD CSetWindowCmd::SetWindowId(WORD id) {
  Put8(kWindowId, id);
  return 1;
}

WORD CSetWindowCmd::SetBrightness(WORD value) {
  Put8(kBrightness, value);
  return 1;
}

WORD CSetWindowCmd::SetThreshold(WORD value) {
  Put8(kThreshold, value);
  return 1;
}

WORD CSetWindowCmd::SetContrast(WORD value) {
  Put8(kContrast, value);
  return 1;
}

// The word starts at an odd offset; Put16 writes it byte by byte, so alignment does not matter.
WORD CSetWindowCmd::SetHalftonePattern(WORD pattern) {
  Put16(kHalftone, pattern);
  return 1;
}

WORD CSetWindowCmd::SetPaddingType(WORD value) {
  Put8(kPadding, value);
  return 1;
}

WORD CSetWindowCmd::SetCompressionType(WORD type) {
  Put8(kCompressionType, type);
  return 1;
}

WORD CSetWindowCmd::SetCompressionArgument(WORD argument) {
  Put8(kCompressionArgument, argument);
  return 1;
}

// The getters read the parameter list itself; no second copy of the values can get out of step.
WORD CSetWindowCmd::GetXResolution() { return Get16(kXResolution); }
WORD CSetWindowCmd::GetYResolution() { return Get16(kYResolution); }
WORD CSetWindowCmd::GetImageComposition() { return Get8(kComposition); }
WORD CSetWindowCmd::GetBitsPerPixel() { return Get8(kBitsPerPixel); }
// Positions and sizes come back as stored, in base units when these are set, not in the pixels
// given to the setter.
DWORD CSetWindowCmd::GetUpperLeftY() { return Get32(kUpperLeftY); }
DWORD CSetWindowCmd::GetUpperLeftX() { return Get32(kUpperLeftX); }
DWORD CSetWindowCmd::GetWidth() { return Get32(kWidth); }
DWORD CSetWindowCmd::GetLength() { return Get32(kLength); }
WORD CSetWindowCmd::GetBitOrderingHigh() { return Get8(kBitOrderingHigh); }
WORD CSetWindowCmd::GetBitOrderingLow() { return Get8(kBitOrderingLow); }
WORD CSetWindowCmd::GetWindowId() { return Get8(kWindowId); }
WORD CSetWindowCmd::GetBrightness() { return Get8(kBrightness); }
WORD CSetWindowCmd::GetThreshold() { return Get8(kThreshold); }
WORD CSetWindowCmd::GetContrast() { return Get8(kContrast); }
WORD CSetWindowCmd::GetHalftonePattern() { return Get16(kHalftone); }
WORD CSetWindowCmd::GetPaddingType() { return Get8(kPadding); }
WORD CSetWindowCmd::GetCompressionType() { return Get8(kCompressionType); }
WORD CSetWindowCmd::GetCompressionArgument() { return Get8(kCompressionArgument); }

// Affects only positions and sizes set afterwards; 0 turns the conversion off.
WORD CSetWindowCmd::SetBaseUnits(DWORD unitsPerInch) {
  m_dwBaseUnits = unitsPerInch;
  return 1;
}

// Sends the parameter list as it stands, so all fields must be set before.
WORD CSetWindowCmd::Send() { return Execute(kScsiModeDataOut); }
