// A stand-in for the engine that a device module binds back to by name: the
// entries "ExBroadCastMsg", "LogString" and "Ctl3dSubclassCtl" (variants of
// the library leave some out). It records what the module calls and hands
// log lines on to the engine log object the module was given, as the
// engine's LOGSTRING does.
#include <windows.h>

#include <cstring>

#include "devhost.h"
#include "support/error_log.h"

namespace {
DevHostRecord g_record;
}

extern "C" {

void WINAPI HostBroadcast(void* host, WORD code, WORD wParam, DWORD lParam) {
  ++g_record.broadcasts;
  g_record.host = host;
  g_record.code = code;
  g_record.wParam = wParam;
  g_record.lParam = lParam;
}

BOOL WINAPI HostLogString(void* log, LPCSTR text) {
  ++g_record.logLines;
  if (text) lstrcpynA(g_record.lastLine, text, sizeof g_record.lastLine);
  if (!log || !text || IsBadReadPtr(log, sizeof(CErrorLog))) return FALSE;
  ILogSink* sink = static_cast<CErrorLog*>(log);
  return sink->WriteLine(text);
}

BOOL WINAPI HostCtl3dSubclassCtl(HWND control) {
  ++g_record.ctl3dCalls;
  g_record.control = control;
  return TRUE;
}

DevHostRecord* HostRecord() { return &g_record; }

}  // extern "C"
