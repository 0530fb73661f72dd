// Where diagnostic lines go. The engine's error log is one sink; in a device
// module the driver log is another, which hands each line to the engine's
// exported LOGSTRING together with the log pointer the engine gave the device
// object.
#pragma once

#include <windows.h>

class ILogSink {
 public:
  // Writes one text unchanged (no line end added); answers 1 when the text
  // was written or handled, 0 when it was dropped. Never throws.
  virtual int WriteLine(const char* text) = 0;

 protected:
  ~ILogSink() = default;
};

// The engine's LOGSTRING export (ordinal 21, bound as "LogString"): the log
// pointer is the engine's CErrorLog object itself, opaque to the caller.
typedef BOOL(WINAPI* LOGSTRINGPROC)(void* log, LPCSTR text);
