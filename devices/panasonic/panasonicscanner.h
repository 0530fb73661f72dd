// CPanasonicScanner: the device object of devwurl, driving a Panasonic
// FX-RS308C flatbed scanner, alone or with its sheet feeder, with SCSI-2
// scanner commands and the scanner's own window, SCAN and buffer-status
// blocks (panasoniccmds.h).
//
// Image layouts handed to the engine: black-and-white packed with white = 1
// (the window asks for reversed 1-bit data), grey one byte a pixel, colour
// red, green, blue a pixel (interleave 8).
//
// Every wait is a busy wait on the tick-count seam and bounded: the
// readiness test (kCheckReadyTries), the status rounds of a read that find no
// data (kIdleStatusRounds).
#pragma once

#include <windows.h>

#include "devframe/scsiscanner.h"

// TEST UNIT READY tries of one readiness test, and the wait after a unit
// attention.
constexpr int kCheckReadyTries = 30;
constexpr DWORD kUnitAttentionWaitMs = 250;
// Status rounds of one read that may find no whole line ready before the read
// is given up, and the wait between them (x 50 ms = 60 s).
constexpr int kIdleStatusRounds = 1200;
constexpr DWORD kIdleStatusWaitMs = 50;
// The feeder scans at no more than this many dots per inch.
constexpr WORD kFeederMaxDpi = 300;
// Edge emphasis levels the scanner takes.
constexpr BYTE kMaxEdgeEmphasis = 4;

class CPanasonicScanner : public CScsiScanner {
 public:
  explicit CPanasonicScanner(const char* engineName);
  ~CPanasonicScanner() override;

  DWORD GetColorInterleave() override;
  WORD StartScan() override;
  DWORD Read(void* buffer, DWORD count) override;
  WORD StopScan() override;
  WORD SetADFPageSize(WORD index) override;
  WORD CreatePages(CTabPageDialog* host) override;
  WORD StartNextPass(WORD passNumber) override;
  void InitCapabilities() override;
  UINT SenseTextId(CScsiInterface* library) override;

  virtual WORD SetScanWindow();
  virtual WORD CheckReady();
  virtual WORD ScanSequence();
  virtual WORD SendScan();
  virtual WORD SendSelfTest();
  virtual void LoadPaperSizeNames();

  // The text of a hardware-error detail code.
  static UINT HardwareTextId(BYTE detail);
  // An edge emphasis as the scanner takes it: above the largest level, the
  // largest.
  static BYTE LimitEdgeEmphasis(int value);

  BYTE m_byEdgeEmphasis;
  DWORD m_dwFeederBedSize;
  ScsiStatus m_status;
  WORD m_bReadFailed = 0;  // the last Read failed: the stop runs the self-test
  DWORD m_dwBufferedBytes;

 private:
  void Construct();
  // Logs the failed transfer's report and sets the error code by its error
  // word (with a box for the memory and unknown errors).
  void ReadError(WORD error);
  // A status round that moved nothing: the cancel check, the bound on such
  // rounds (EX_ERROR past it), then a short wait.
  void IdleRound(CScsiCommand* read, int& idle);
};
