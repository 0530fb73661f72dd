// Without the engine's progress dialog in the build a scan runs without one.
#include "entry/links.h"

namespace dslink {

CEngineProgressDlg* NewProgressDialog() { return nullptr; }
void DeleteProgressDialog(CEngineProgressDlg*) {}
void SetProgressTitle(CEngineProgressDlg*, const char*) {}
void SetProgressPercent(CEngineProgressDlg*, long) {}
void BindEngineYield(const int16_t*) {}

}  // namespace dslink
