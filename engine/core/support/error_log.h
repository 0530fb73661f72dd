// The engine's one diagnostic log. Every text is written unchanged (no line
// end is added; texts that need one carry "\n"), one text per call:
//   mode 0  to the debugger output
//   mode 1  appended to the log file (opened, positioned at the end, written
//           and closed per text; a text file, so "\n" becomes CR LF)
//   mode 2  nowhere
//   mode 3  the log switches itself off at the next write
// Its settings live in the engine profile's section "Error Logging":
// "LogFileName" (default "zembrads.log" beside the engine, written back at
// once), "LOGMODE" (default 3) and "Debug" (the log is enabled only when it
// reads exactly "On").
//
// Device modules write into it through the export LOGSTRING with the pointer
// of this object, which the engine hands to their device object.
#pragma once

#include <windows.h>

#include <string>

#include "afx/object.h"
#include "except/log_sink.h"

class CErrorLog : public CObject, public ILogSink {
 public:
  // Mode 3, file "c:\temp\zemds.log", disabled; then LoadSettings.
  CErrorLog();
  // SaveSettings.
  ~CErrorLog() override;

  void LoadSettings();
  // "LogFileName", "LOGMODE", and "Debug" = "Off" for mode 3, else "On".
  void SaveSettings();

  int SetMode(WORD mode);
  WORD GetMode() const { return m_wMode; }
  void SetFileName(const char* name);
  std::string GetFileName() const { return m_strFileName; }
  int Enable();
  int Disable();
  bool IsEnabled() const { return m_bEnabled != 0; }

  // 1 written (or the mode handled), 0 dropped: an unreadable log object, a
  // disabled log, a null text, or a log file that can be neither opened nor
  // created. Never throws.
  int WriteLine(const char* text) override;
  // The string-table text of the id, or "unknown error!" when it has none; 1.
  int WriteStringId(UINT id);
  // The number as "    %d".
  int WriteNumber(short number);

  // WriteLine on a log pointer that may be null or stale (LOGSTRING's path):
  // the object is tested for readability before it is used.
  static int WriteLineTo(const void* log, const char* text);

 private:
  int WriteToFile(const char* text);

  WORD m_wMode;
  std::string m_strFileName;
  WORD m_bEnabled;
};

// Export (ordinal 21; device modules bind it as "LogString"): writes the text
// to that log; answers what CErrorLog::WriteLine answers, 0 for a null or
// unreadable log.
extern "C" BOOL WINAPI LOGSTRING(void* log, LPCSTR text);
