// The ScanJet's Color page (template 6999): inverse image, automatic
// background and the filter choice, intensity and contrast on two sliders
// with their number edits, Defaults and Restore. The page writes straight
// into its scanner object; the values reach the scanner with the next scan
// and the module profile when the scanner object goes.
#pragma once

#include <windows.h>

#include "devframe/sliderpage.h"

class CHpScanner;

class CHpControlsPage : public CSliderPage {
  DECLARE_DYNAMIC(CHpControlsPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CHpControlsPage(CTabPageDialog* host);

  void OnInitPage() override;
  void DoDataExchange(CDataExchange* pDX) override;

  void OnFilterChange();
  void OnInverseImage();
  void OnAutoBackground();

  int m_nFilter;        // combo box 7008; -1 until the page is first shown
  int m_nInverse;       // check box 7028
  int m_nAutoBackground;  // check box 7029

 private:
  CHpScanner* Scanner() const;
};
