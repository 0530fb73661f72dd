#include "devcommon/senddiagnosticcmd.h"

namespace {
constexpr BYTE kSelfTest = 0x04;
}  // namespace

CSendDiagnosticCmd::CSendDiagnosticCmd() : CScsiCommand(6, {kOpSendDiagnostic, kSelfTest}) {}

WORD CSendDiagnosticCmd::Send() { return Execute(kScsiModeNoData); }
