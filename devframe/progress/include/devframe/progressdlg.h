// The device modules' own progress dialog (template 112, bar 4100), shown
// during their own long operations such as the search for the scanner. It
// always dispatches pending messages while its progress changes.
#pragma once

#include "devframe/progress_base.h"
#include "devframe/progress_res.h"

class CProgressDlg : public CProgressDlgBase {
  DECLARE_DYNAMIC(CProgressDlg)
 public:
  // Creates the hidden dialog at once; `cancelEnabled` 0 disables Cancel.
  explicit CProgressDlg(CWnd* parent = nullptr, BOOL cancelEnabled = TRUE);

  // Bar total 100 and position 0, value 0, abort word 0.
  using CProgressDlgBase::Reset;
};
