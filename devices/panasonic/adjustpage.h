// CPanasonicAdjustPage: the "Adjust" tab page of devwurl. Four sliders with
// number edits (brightness, threshold, contrast 0 to 255, edge emphasis 0 to
// 4) that write straight into the scanner object, and Defaults and Restore
// buttons. The values reach the scanner with the next window; the profile
// when the scanner object goes.
#pragma once

#include <windows.h>

#include "devframe/devicepage.h"
#include "devframe/slider.h"

class CPanasonicScanner;

class CPanasonicAdjustPage : public CDevicePage {
  DECLARE_DYNAMIC(CPanasonicAdjustPage)
  DECLARE_MESSAGE_MAP()

 public:
  // The slider and edit of each setting, in this order.
  enum Setting { kContrast, kBrightness, kThreshold, kEdge, kSettings };

  explicit CPanasonicAdjustPage(CTabPageDialog* host);
  ~CPanasonicAdjustPage() override;

  void OnInitPage() override;
  void OnDestroyPage() override;
  // Thumb tracking shows the value under the thumb; the end of a scroll
  // saves the edits into the scanner.
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The four edit values into the scanner fields.
  void SaveControlValues();
  void OnRestore();
  void OnDefaults();

  CSliderBar* m_pSlider[kSettings];  // owned
  CNumberEdit* m_pEdit[kSettings];   // owned

 private:
  CPanasonicScanner* Scanner() const;
  // The scanner's value of a setting, and the value written back.
  int Value(Setting s) const;
  void Store(Setting s, int value);
  // Moves the slider (redrawn), which writes its edit and saves.
  void Move(Setting s, int value);
};
