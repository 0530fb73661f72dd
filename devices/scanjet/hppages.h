// The ScanJet's Color page (template 6999): inverse image, automatic
// background and the filter choice, intensity and contrast on two sliders
// with their number edits, Defaults and Restore. The page writes straight
// into its scanner object; the values reach the scanner with the next scan
// and the module profile when the scanner object goes.
#pragma once

#include <windows.h>

#include "devframe/devicepage.h"
#include "devframe/slider.h"

class CHpScanner;

class CHpControlsPage : public CDevicePage {
  DECLARE_DYNAMIC(CHpControlsPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CHpControlsPage(CTabPageDialog* host);
  ~CHpControlsPage() override;

  // A slider's tracking moves it (and its edit); the end of a scroll takes
  // the edits' values into the scanner.
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitPage() override;
  void OnDestroyPage() override;
  void DoDataExchange(CDataExchange* pDX) override;

  void OnRestore();
  void OnDefaults();
  void OnFilterChange();
  void OnInverseImage();
  void OnAutoBackground();

  int m_nFilter;        // combo box 7008; -1 until the page is first shown
  int m_nInverse;       // check box 7028
  int m_nAutoBackground;  // check box 7029
  CSliderBar* m_pIntensity;  // owned, slider 102
  CSliderBar* m_pContrast;   // owned, slider 105
  CNumberEdit* m_pIntensityEdit;  // owned, edit 7017
  CNumberEdit* m_pContrastEdit;   // owned, edit 7018

 private:
  CHpScanner* Scanner() const;
  void SaveEdits();
  void SetSliders(WORD intensity, WORD contrast);
};
