// The ScanPartner's pages: "Image" (the Balancing page: red, green and blue
// plane brightness on the colour model, brightness and threshold) and
// "Custom" (the SCSI bus, shared with the M309x module).
#pragma once

#include "devcommon/sliderpage.h"

class CScanPartnerScanner;
class CTabPageDialog;

// Builds the scanner's pages into its (empty) page list; a failure throws.
void CreateScanPartnerPages(CScanPartnerScanner* scanner, CTabPageDialog* host);

class CScanPartnerBalancingPage : public CSliderEditPage {
  DECLARE_DYNAMIC(CScanPartnerBalancingPage)
  DECLARE_MESSAGE_MAP()
 public:
  // Template 6999 (five sliders) for the colour model, else 4999 (two).
  CScanPartnerBalancingPage(UINT templateId, CTabPageDialog* host);

  void OnInitPage() override;
  void OnDestroyPage() override;
  void SaveControlValues() override;

  void OnDefaults();
  void OnRestore();

 private:
  // The device settings of the sliders, in their order.
  std::vector<WORD*> Settings() const;
  std::vector<UINT> Keys() const;
};
