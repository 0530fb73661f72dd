// CScanPartnerScanner: the device object of devpaxi, driving the Fujitsu
// ScanPartner 10 (flatbed with a sheet feeder), the ScanPartner 10C (the
// colour model: three passes, blue, green and red planes, on the flatbed
// only) and the ScanPartner Jr (sheet feeder only). B/W and grey are read
// with READ after SET WINDOW alone; each colour plane is started with its
// own SET WINDOW and SCAN. Reading, the feeder, the ready wait and the sense
// report are those of every Fujitsu document scanner (CFujitsuScanner).
#pragma once

#include <windows.h>

#include "devcommon/fujitsuscanner.h"
#include "scanpartnerwindowcmd.h"

class CScanPartnerScanner : public CFujitsuScanner {
 public:
  explicit CScanPartnerScanner(const char* engineName);
  ~CScanPartnerScanner() override;

  WORD GetNumPages() override;
  WORD StartScan() override;
  WORD SetADFPageSize(WORD index) override;
  WORD CreatePages(CTabPageDialog* host) override;

  // Byte 61 by the feeder page size; offsets 0.
  void SetFeederPaperSize() override;
  // The small window the feeder capabilities send before they move paper.
  WORD SendFeedWindow();
  bool ScansColour() const { return m_dwColorDepthFlatbed == 16777216; }

  WORD m_wPassesLeft;
  WORD m_bFeedWindowSet;
  WORD m_bAutoFeed;
  WORD m_bPaperLoaded;
  WORD m_bJunior;
  CScanPartnerWindowCmd m_windowCmd;
  DWORD m_dwColorDepthFeeder;
  DWORD m_dwColorDepthFlatbed;

 protected:
  bool StartPassIfDue(CReadCmd* read) override;
  void ReadFailureText(WORD error, UINT* text, DWORD* code, bool* box) override;

 private:
  void Construct();
  // Grey, 8 bits, and none of the scanner's adjustments (vendor extension,
  // halftone, brightness, contrast, threshold, padding): the feed window's
  // and the grey scan's settings.
  void SetPlainGreyWindow();
  void CommonSetup();
  void SetupJunior();
  void Setup10(bool probe);
  void Setup10C();
};
