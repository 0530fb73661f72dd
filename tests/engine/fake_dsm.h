// What the Source Manager of the tests' own (twain_32.dll in bin/enginetest)
// shares with the tests: what it saw of the engine's notifications and what
// it answers. The test reaches it through the export "ZbFakeDsm".
#pragma once

#include <windows.h>

#include <cstdint>

// The fake Source Manager: every DSM_Entry call is recorded and answered.
struct FakeDsmState {
  int calls;
  WORD lastMsg;
  WORD lastDat;
  DWORD lastDg;
  void* lastData;
  char originProduct[34];  // the source's identity as it sent it
  char destProduct[34];    // the application it addressed
  DWORD destId;
  WORD answer;             // what DSM_Entry answers
  int xferReady, closeRequests;
};

typedef FakeDsmState*(WINAPI* FakeDsmStateProc)();
