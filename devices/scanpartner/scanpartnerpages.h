// The ScanPartner's pages: "Image" (the Balancing page: red, green and blue
// plane brightness on the colour model, brightness and threshold) and
// "Custom" (the SCSI bus, shared with the M309x module).
#pragma once

#include "devframe/sliderpage.h"

class CScanPartnerScanner;
class CTabPageDialog;

// Builds the scanner's pages into its (empty) page list; a failure throws.
void CreateScanPartnerPages(CScanPartnerScanner* scanner, CTabPageDialog* host);

class CScanPartnerBalancingPage : public CSliderPage {
  DECLARE_DYNAMIC(CScanPartnerBalancingPage)
 public:
  // Template 6999 (five sliders) for the colour model, else 4999 (two).
  CScanPartnerBalancingPage(UINT templateId, CTabPageDialog* host);
};
