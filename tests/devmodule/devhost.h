// What the stand-in engine (devhost.dll) records of a device module's calls;
// its export "HostRecord" answers the record.
#pragma once

#include <windows.h>

struct DevHostRecord {
  int broadcasts;
  void* host;
  WORD code;
  WORD wParam;
  DWORD lParam;
  int logLines;
  char lastLine[512];
  int ctl3dCalls;
  HWND control;
};

typedef DevHostRecord* (*DEVHOSTRECORDPROC)();
