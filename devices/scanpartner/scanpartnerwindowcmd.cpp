#include "scanpartnerwindowcmd.h"

namespace {
constexpr DWORD kMarker = 48, kCode = 49, kPlaneFlags = 50, kByte51 = 51, kPixels = 53, kLines = 55;
constexpr DWORD kExtensionEnd = 58;
constexpr BYTE kPlaneBits = 0x38;
}  // namespace

WORD CScanPartnerWindowCmd::SetVendorExtension(WORD on) {
  const WORD previous = m_wVendorExtension;
  m_wVendorExtension = on;
  if (on) {
    SetListByte(kMarker, 0xFF);
    SetVendorByte51(0xFF);
    SetListByte(kCode, 9);
  } else {
    for (DWORD i = kMarker; i <= kExtensionEnd; ++i) SetListByte(i, 0);
  }
  return previous;
}

WORD CScanPartnerWindowCmd::SetVendorByte51(BYTE value) {
  if (!m_wVendorExtension) return 0;
  SetListByte(kByte51, value);
  return 1;
}

WORD CScanPartnerWindowCmd::SetPlanePixels(WORD pixels) {
  if (!m_wVendorExtension) return 0;
  Put16(kPixels, pixels);
  return 1;
}

WORD CScanPartnerWindowCmd::SetPlaneLines(WORD lines) {
  if (!m_wVendorExtension) return 0;
  Put16(kLines, lines);
  return 1;
}

WORD CScanPartnerWindowCmd::SetPlaneBit(BYTE bit, WORD on) {
  if (!m_wVendorExtension) return 0;
  const BYTE flags = GetListByte(kPlaneFlags);
  SetListByte(kPlaneFlags, static_cast<BYTE>(on ? flags | bit : flags & ~bit));
  return 1;
}

WORD CScanPartnerWindowCmd::SetPlaneFlag7(WORD on) { return SetPlaneBit(0x80, on); }

WORD CScanPartnerWindowCmd::SetPlaneFlag6(WORD on) { return SetPlaneBit(0x40, on); }

WORD CScanPartnerWindowCmd::SetColorPlane(WORD code) {
  if (!m_wVendorExtension) return 0;
  const BYTE flags = static_cast<BYTE>(GetListByte(kPlaneFlags) & ~kPlaneBits);
  SetListByte(kPlaneFlags, code <= 4 ? static_cast<BYTE>(flags | code * 8) : flags);
  return code <= 4 ? 1 : 0;
}
