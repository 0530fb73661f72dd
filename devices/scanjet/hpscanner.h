// CHpScanner: the device object of devtorn, driving an HP ScanJet IIc, IIcx,
// IIIc or 4p with escape sequences (hpcmds.h). It learns resolutions, bed,
// data widths and the sheet feeder from the scanner's inquiries, programs a
// scan from the device object's settings and window, reads back what the
// scanner made of the window and brings the image in with RECEIVE: line art
// packed with 1 = white, grey one byte a pixel, colour red, green, blue a
// pixel (interleave 8: the engine swaps red and blue).
//
// The scanner measures darkness; the inverse-image switch of the Color page
// is sent the other way round, so that by default the image comes in the
// engine's sense.
//
// Waits: none of its own; the BUSY retry of every command is bounded. The
// line-art width fix-up asks the scanner at most kWidthFixRounds times.
#pragma once

#include <windows.h>

#include "devframe/scsiscanner.h"

class CHpSettingsCommand;
class CHpInquiryCommand;
class CHpErrorCommand;
class CHpResetCommand;

// Rounds of the line-art width fix-up before the scan is refused.
constexpr int kWidthFixRounds = 16;

class CHpScanner : public CScsiScanner {
 public:
  explicit CHpScanner(const char* engineName);
  ~CHpScanner() override;

  WORD GetNumPages() override;
  DWORD GetColorInterleave() override;
  WORD StartScan() override;
  DWORD Read(void* buffer, DWORD count) override;
  WORD StopScan() override;
  WORD SetADFPageSize(WORD index) override;
  WORD CreatePages(CTabPageDialog* host) override;
  // This class reads through its own Read, which needs no passes.
  WORD StartNextPass(WORD) override { return 1; }
  void InitCapabilities() override;
  UINT SenseTextId(CScsiInterface* library) override;

  // Called at the start of every scan; 1 = go on.
  virtual WORD OnScanStarting() { return 1; }
  // The scanner has a sheet feeder: scanner type 5 and the four page sizes.
  virtual void LoadPaperSizeNames();

  // Loads the next sheet until the feeder has one or the user gives up:
  // paper state (inquiry 25), 0 when the user cancelled.
  LONG PrepareFeeder(WORD flag);

  CHpSettingsCommand* Settings() const { return m_pSettings; }
  CHpInquiryCommand* Inquiry() const { return m_pInquiry; }

  // --- fields ----------------------------------------------------------------
  WORD m_nInverseState;   // "InverseState"
  WORD m_nAutoBkState;    // "AutoBkState"
  WORD m_nFilterIndex;    // "FilterIndex" (no command carries it)
  DWORD m_dwResolutionCeiling;  // highest resolution x 100, by model
  DWORD m_dwPaperSize;    // flatbed, or the page size of a feeder scan

 private:
  void Construct();
  WORD Started(WORD result);
  void ReadError(WORD error);

  CHpSettingsCommand* m_pSettings;  // owned
  CHpInquiryCommand* m_pInquiry;    // owned
  CHpErrorCommand* m_pError;        // owned
  CHpResetCommand* m_pReset;        // owned
  bool m_bProfileRead;              // the "HPSpecial" keys were read
};
