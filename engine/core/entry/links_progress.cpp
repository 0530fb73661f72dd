// The engine's progress dialog, as the entry uses it.
#include "entry/links.h"

#include "afx/pointers.h"
#include "engine/progressdlg.h"
#include "except/zexception.h"

namespace dslink {

CEngineProgressDlg* NewProgressDialog() { return zb::NewOrThrow<CEngineProgressDlg>(nullptr, 1); }

void DeleteProgressDialog(CEngineProgressDlg* dialog) {
  if (afx::IsReadable(dialog)) delete dialog;
}

void SetProgressTitle(CEngineProgressDlg* dialog, const char* title) {
  if (dialog) dialog->SetWindowText(title);
}

void SetProgressPercent(CEngineProgressDlg* dialog, long percent) {
  if (dialog) dialog->SetPercent(percent);
}

}  // namespace dslink
