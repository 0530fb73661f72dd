// The engine's progress dialog (template 12 "Progress", bar 4221, Cancel 2).
// Every long operation of the engine shows one; a scan hands its progress
// record (GetProgressObject, or the dialog pointer itself converted to
// ProgressObjectRecord*) and the address of CHECKPROGRESSSTATUS to the device
// object, which reports through it and reads the abort word in place.
#pragma once

#include <cstdint>

#include "devframe/progress_base.h"
#include "devframe/progress_exports.h"
#include "engine/progress_res.h"

// The engine's yield flag: non-zero while the progress dialog dispatches
// pending messages. The data-source core owns the flag (library-wide, 1 when
// the library is loaded, 0 after "YieldDisable" or for the applications that
// need it) and binds it once with BindYieldFlag(&flag); until then, and
// after binding null, the dialog reads a flag of its own that is 1.
void BindYieldFlag(const int16_t* flag);
int16_t GetYieldFlag();

class CEngineProgressDlg : public CProgressDlgBase {
  DECLARE_DYNAMIC(CEngineProgressDlg)
 public:
  // Creates the hidden dialog at once; a null parent means the active window,
  // else the desktop. `cancelEnabled` 0 disables Cancel.
  explicit CEngineProgressDlg(CWnd* parent = nullptr, int16_t cancelEnabled = 1);
};
