// CMicrotekScanner: the device object of devbanu, driving a Microtek
// ScanMaker III (one-pass colour, 600/1200 dpi) or ScanMaker II (three-pass
// colour, 300/600 dpi) with the scanners' own commands (microtekcmds.h).
//
// Colour layouts handed to the engine: B/W packed and inverted to the
// engine's sense, grey one byte a pixel, one-pass colour per line all blue,
// then green, then red samples (interleave 2), three-pass colour the whole
// blue, green and red planes in turn (interleave 4).
//
// Waits sleep on the tick-count seam. The ready, status and stop polls are
// bounded in count (kReadyTries, kStatusPolls, kStopRetries) and in time
// (kScsiPollLimitMs); a scanner that never gets ready fails the pass.
#pragma once

#include <windows.h>

#include "devframe/scsiscanner.h"

class CMicrotekLineBuffer;

// Status polls of one pass before it is given up (x 250 ms = 60 s).
constexpr int kStatusPolls = 240;
// Stop retries before the recovery sequence.
constexpr int kStopRetries = 14;

class CMicrotekScanner : public CScsiScanner {
 public:
  explicit CMicrotekScanner(const char* engineName);
  ~CMicrotekScanner() override;

  DWORD GetColorInterleave() override;
  WORD StartScan() override;
  DWORD Read(void* buffer, DWORD count) override;
  WORD StopScan() override;
  WORD StartNextPass(WORD passNumber) override;
  void InitCapabilities() override;
  UINT SenseTextId(CScsiInterface* library) override;
  // The logo page ("Custom"), "Color" and "Adjust" (microtekpages.cpp).
  WORD CreatePages(CTabPageDialog* host) override;

  virtual WORD SendScanFrame();
  virtual WORD ReadScanStatus();
  virtual WORD StartPass();
  virtual DWORD ReadLines(void* buffer, DWORD count);
  virtual void InvertData(BYTE* buffer, DWORD count);
  virtual WORD StartScanner(WORD start);
  virtual WORD SendModeSelect();
  virtual WORD SendVendorSetup();
  virtual WORD SelfTest();
  virtual WORD ReadDiagnosticResult();
  virtual void EnableFeeder();

  // The sense text for four vendor sense bytes.
  static UINT SenseTextFromBytes(BYTE b0, BYTE b1, BYTE b2);

  BYTE m_byVelocity;
  BYTE m_byShadow;
  BYTE m_byHighlight;
  BYTE m_byGrain;
  CMicrotekLineBuffer* m_pLineBuffer;
  DWORD m_dwFrameLineBytes;
  DWORD m_dwFrameWidth;
  DWORD m_dwFrameLength;
  DWORD m_dwSavedWidth;
  DWORD m_dwSavedLength;
  DWORD m_dwReadCalls;
  DWORD m_dwFillBytes;
  DWORD m_dwMaxChunk;
  WORD m_wBaseResolution;
  WORD m_wOpticalRes;
  WORD m_wMaxRes;
  WORD m_wColorSetup;
  WORD m_wScanMakerII;
  WORD m_wLongModeSelect;
  BYTE m_byColorPass;

 private:
  void Construct();
  void ReadError(WORD error);
  bool OnePassColour() const { return m_wColorMode == kColorModeColour && m_wPasses == 1; }
  DWORD Resolution() const { return LOWORD(m_dwResolution); }
};
