// SEND DIAGNOSTIC with the self-test bit: 6-byte CDB 1D 04 00 00 00 00, no
// data. The scanner runs its own test; its result is read with a command of
// the family's own.
#pragma once

#include "devframe/scsicommand.h"

class CSendDiagnosticCmd : public CScsiCommand {
 public:
  CSendDiagnosticCmd();
  // Execute with no data phase; non-zero = the scanner accepted it.
  WORD Send();
};
