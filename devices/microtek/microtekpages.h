// The Microtek module's own tab pages, both slider pages of the framework
// (CSliderPage) on the module's templates: "Color" (template 6999) sets the
// colour balance, brightness and contrast the scan's mode select carries;
// "Adjust" (template 7000) the velocity, shadow, highlight and grain. They
// write into the scanner object; the scanner writes the module profile when
// it goes.
#pragma once

#include <windows.h>

#include "devframe/sliderpage.h"

class CMicrotekScanner;

class CMicrotekBalancingPage : public CSliderPage {
  DECLARE_DYNAMIC(CMicrotekBalancingPage)
 public:
  explicit CMicrotekBalancingPage(CTabPageDialog* host);
  // A scanner without colour set-up: red, green and blue are shown disabled
  // and Defaults and Restore leave them alone.
  virtual void SetGrayOnly();
  bool IsGrayOnly() const { return m_bGrayOnly != 0; }

 private:
  WORD m_bGrayOnly;
};

class CMicrotekAdjustPage : public CSliderPage {
  DECLARE_DYNAMIC(CMicrotekAdjustPage)
 public:
  explicit CMicrotekAdjustPage(CTabPageDialog* host);

 private:
  CMicrotekScanner* Scanner() const;
};
