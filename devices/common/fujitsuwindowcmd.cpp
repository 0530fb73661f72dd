#include "devcommon/fujitsuwindowcmd.h"

namespace {
constexpr DWORD kPaperSize = 61;
constexpr DWORD kOffsetX = 62;
constexpr DWORD kOffsetY = 66;
}  // namespace

CFujitsuWindowCmd::CFujitsuWindowCmd() : CSetWindowCmd(kListLength) { SetDescriptorLength(kDescriptorLength); }

WORD CFujitsuWindowCmd::SetPaperSize(BYTE code) {
  Put8(kPaperSize, code);
  return 1;
}

WORD CFujitsuWindowCmd::SetOffsetX(DWORD offset) {
  Put32(kOffsetX, offset);
  return 1;
}

WORD CFujitsuWindowCmd::SetOffsetY(DWORD offset) {
  Put32(kOffsetY, offset);
  return 1;
}
