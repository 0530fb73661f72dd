// What the engine's test build (the real entry linked with fakes of the
// engine's other parts) and the fake Source Manager share with the test: the
// scripts the fakes follow and what they saw. The test reaches it through the
// exports "ZbFakeState" of the test engine and "ZbFakeDsm" of the fake
// twain_32.dll.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr WORD kNegotiateThrows = 0xFFFF;

struct FakeEngineState {
  // ---- device binding -----------------------------------------------------
  int initAnswer;        // InitLibrary: 1 bind, 0 refuse, -1 raise
  int bindingsLive;      // bindings that exist now
  int bindingsMade;
  int loads;             // successful InitLibrary calls
  char lastPath[260];    // path of the last InitLibrary
  int yield;             // last SetYield value, -1 before any
  int scanning;          // what IsScanning answers
  int stops;             // StopScan calls
  WORD negotiateAnswer;  // the device's answer to a capability (kNegotiateThrows: it throws)
  WORD negotiateCode;    // the condition code it leaves
  int negotiations;
  WORD numPages;         // GetNumPages

  // ---- scan parameters ------------------------------------------------------
  int paramsLive;
  int paramsSaved;
  int batch;
  int feeder;

  // ---- acquisition job ------------------------------------------------------
  int jobsLive;
  int startAnswer;       // StartScan: 1 started, 0 not, -1 raise
  int starts;
  DWORD rowBytes;
  char tempDir[260];     // what the instance gave the last job

  // ---- progress dialog ------------------------------------------------------
  int progressLive;
  int progressMade;
  char progressTitle[64];
  long progressPercent;

  // ---- main dialog ----------------------------------------------------------
  int haveUI;            // HaveMainUI
  int uiLive;
  int uiWindows;         // CreateModeless calls
  int uiBegin, uiEnd, uiDisable, uiScan;
  int notifyDuringScan;  // the instance's notify flag while OnScan ran

  // ---- capabilities, image handlers, page host -------------------------------
  WORD engineAnswer;
  WORD engineCode;
  int engineNegotiations;
  int capsLive;
  int imageLive;
  int imageCalls;
  int cancelNextTransfer;  // the next native transfer ends with the user's cancel
  int broadcasts;
  WORD lastBroadcast;

  // The order in which the instance destroyed its objects ("UI DEV JOB ...").
  char destroyed[512];

  // The engine's capability handlers set this transfer limit (0: none).
  int16_t xferLimit;
  // So many instance creations run out of memory.
  int failInstances;

  // Looks at the engine from inside (the test calls them between TWAIN calls).
  size_t (*taskCount)();
  // State and condition code of the calling thread's instance; -1 without one.
  int (*stateOfTask)(DWORD threadId);
  int (*conditionOfTask)(DWORD threadId);
  int (*notifyOfTask)(DWORD threadId);
  int (*yieldFlag)();
  int (*stackSwitch)();
  // Product name of the thread's instance's own identity (empty without one).
  void (*productOfTask)(DWORD threadId, char* out, size_t size);
  // The log object, as a device module would get it.
  void* (*errorLog)();
  // The user presses Scan or Cancel in the thread's instance's dialog.
  void (*pressScan)(DWORD threadId);
  void (*pressCancel)(DWORD threadId);
};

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

typedef FakeEngineState*(WINAPI* FakeEngineStateProc)();
typedef FakeDsmState*(WINAPI* FakeDsmStateProc)();
