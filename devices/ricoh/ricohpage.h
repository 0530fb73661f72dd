// The "Adjust" page of devkelm (template 6999): threshold, brightness and
// contrast each on a slider with a number edit, and the gamma pattern in a
// drop-down list. The values go straight into the device object; the next
// scan sends them in its window.
#pragma once

#include <windows.h>

#include "devframe/devicepage.h"
#include "devframe/slider.h"

class CRicohAdjustPage : public CDevicePage {
  DECLARE_DYNAMIC(CRicohAdjustPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CRicohAdjustPage(CTabPageDialog* host);
  ~CRicohAdjustPage() override;

  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitPage() override;
  void OnDestroyPage() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The five names when the list is empty; the device's pattern selected.
  virtual void FillGammaPatterns();

  // The three edits' numbers into the device object.
  void SaveControlValues();
  void OnRestore();
  void OnDefaults();
  void OnGammaSelChange();

  CWnd* m_pGammaList;
  CSliderBar* m_pThresholdSlider;
  CSliderBar* m_pBrightnessSlider;
  CSliderBar* m_pContrastSlider;
  CNumberEdit* m_pThresholdEdit;
  CNumberEdit* m_pBrightnessEdit;
  CNumberEdit* m_pContrastEdit;

 private:
  class CRicohScanner* Scanner() const;
  void Detach();
};
