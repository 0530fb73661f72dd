// CPanasonicAdjustPage: the "Adjust" tab page of devwurl, a slider page of
// the framework (CSliderPage) on template 6999: contrast, brightness and
// threshold 0 to 255 and the edge emphasis 0 to 4, with Defaults and
// Restore. It writes into the scanner object; the values reach the scanner
// with the next window and the module profile when the scanner object goes.
#pragma once

#include <windows.h>

#include "devframe/sliderpage.h"

class CPanasonicScanner;

class CPanasonicAdjustPage : public CSliderPage {
  DECLARE_DYNAMIC(CPanasonicAdjustPage)
 public:
  explicit CPanasonicAdjustPage(CTabPageDialog* host);

 private:
  CPanasonicScanner* Scanner() const;
};
