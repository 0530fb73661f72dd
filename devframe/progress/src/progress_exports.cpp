#include "devframe/progress_exports.h"

#include "afx/catchall.h"
#include "devframe/progress_base.h"

extern "C" int16_t WINAPI CHECKPROGRESSSTATUS(int32_t done, int32_t total, ProgressObjectRecord* progress) {
  return afx::CatchAll<int16_t>(0, [&] { return CProgressDlgBase::CheckProgressStatus(done, total, progress); });
}

extern "C" int16_t WINAPI CHECKABORT(ProgressObjectRecord* progress) {
  return afx::CatchAll<int16_t>(0, [&] { return CProgressDlgBase::CheckAbort(progress); });
}
