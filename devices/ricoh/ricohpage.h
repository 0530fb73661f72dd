// The "Adjust" page of devkelm (template 6999): threshold, brightness and
// contrast each on a slider with a number edit, and the gamma pattern in a
// drop-down list. The values go straight into the device object; the next
// scan sends them in its window.
#pragma once

#include <windows.h>

#include "devframe/sliderpage.h"

class CRicohAdjustPage : public CSliderPage {
  DECLARE_DYNAMIC(CRicohAdjustPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CRicohAdjustPage(CTabPageDialog* host);
  ~CRicohAdjustPage() override;

  void OnInitPage() override;
  void OnDestroyPage() override;
  // The five names when the list is empty; the device's pattern selected.
  virtual void FillGammaPatterns();

  // The gamma pattern, then the sliders.
  void OnRestore();
  void OnDefaults();
  void OnGammaSelChange();

  CWnd* m_pGammaList;

 private:
  class CRicohScanner* Scanner() const;
};
