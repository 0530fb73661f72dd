// CM309xScanner: the device object of devsuda, driving the Fujitsu M3093,
// M3096 and M3097 document scanners (flatbed and document chute, 1-bit and,
// but on the M3097, 8-bit grey) with SET WINDOW and READ; no SCAN command.
//
// The model family and the image-processing option ("i" in the product)
// come from the INQUIRY product; they fix resolutions, bed, depths, page
// sizes and halftones at construction. The image-processing settings are
// the module profile's (sections "IPC" and "DTC") and reach the scanner in
// the window's vendor bytes.
//
// Reading, the feeder, the ready wait and the sense report are those of
// every Fujitsu document scanner (CFujitsuScanner).
#pragma once

#include <windows.h>

#include "devcommon/fujitsuscanner.h"
#include "m309xwindowcmd.h"

class CM309xScanner : public CFujitsuScanner {
 public:
  explicit CM309xScanner(const char* engineName);
  ~CM309xScanner() override;

  WORD StartScan() override;
  WORD SetADFPageSize(WORD index) override;
  WORD CreatePages(CTabPageDialog* host) override;
  // The shared sense table and the M309x's own entries.
  UINT SenseText(WORD key, WORD asc, WORD ascq) override;

  static DWORD NearestGrayResolution(DWORD resolution);
  void SetFeederPaperSize() override;

  bool IsPlainM3096() const { return m_bM3096 && !m_bM3096GX; }
  bool HasIpcOption() const { return m_bIpcOption != 0; }
  // The M3093, M3096GX and M3097: the families with contrast, gamma, error
  // diffusion and the threshold curve.
  bool IsAdvanced() const { return m_bM3093 || m_bM3096GX || m_bM3097; }

  void ReadSettings();
  void WriteSettings();

  WORD m_bM3093;
  WORD m_bM3096;
  WORD m_bM3097;
  WORD m_bM3096GX;
  WORD m_bIpcOption;
  BYTE m_byGammaPattern;
  BYTE m_byImageEmphasis;
  BYTE m_byVarianceRate;
  BYTE m_byOutline;
  BYTE m_byPageFollower;
  BYTE m_byMixScan;
  BYTE m_byAutoSeparation;
  BYTE m_byDtcMode0;
  BYTE m_byDtcMode1;
  WORD m_wDtcOn;
  WORD m_wSimpleDtcOn;
  CM309xWindowCmd m_windowCmd;

 private:
  void Construct();
  void InitCommonCapabilities();
  void InitM3093Family();
  void InitM3096Family();
  void InitM3097Family();
  void InitFamily(WORD* flag, DWORD bed, bool grey);
  // The window's steps of StartScan; false with m_dwError set.
  bool FitWindowToResolution();
};
