// A library that exports LOGSTRING from the engine's support code with the
// engine's .def lines, so the tests can meet the export as a device module
// does. Two helpers of its own open and close a log in append mode.
#include "afx/catchall.h"
#include "support/error_log.h"

extern "C" void* WINAPI FixtureOpenLog(const char* file) {
  return afx::CatchAll<void*>(nullptr, [&]() -> void* {
    CErrorLog* log = new CErrorLog;
    log->SetFileName(file);
    log->SetMode(1);
    log->Enable();
    return log;
  });
}

extern "C" void WINAPI FixtureCloseLog(void* log) {
  afx::CatchAllVoid([&] { delete static_cast<CErrorLog*>(log); });
}
