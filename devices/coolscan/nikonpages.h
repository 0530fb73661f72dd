// The CoolScan's tab pages: Tools (film type, exposure, averaging, analog
// gamma, measure, reset, eject), Color (per-channel brightness and
// contrast), Film (balance and shift) and Gray (gray balance, shift,
// brightness and contrast). Each slider has a number edit as its buddy; the
// pages write into the scanner's fields, which reach the profile only when
// the scanner goes.
#pragma once

#include <windows.h>

#include <vector>

#include "devcommon/sliderpage.h"
#include "devframe/devicepage.h"
#include "devframe/slider.h"

class CNikonScanner;

// One slider with its edit and the scanner field it shows.
struct NikonSliderRow {
  UINT slider;
  UINT edit;
  short minimum;
  short maximum;
  WORD& (*field)(CNikonScanner&);
  WORD defaultValue;  // what Defaults sets
  UINT restoreKey;    // the key of "Adjust" Restore reads
  WORD restoreDefault;
};

// A page of sliders with Defaults and Restore buttons.
class CNikonSliderPage : public CSliderEditPage {
  DECLARE_DYNAMIC(CNikonSliderPage)
  DECLARE_MESSAGE_MAP()
 public:
  // `vertical`: the sliders report WM_VSCROLL (the Color and Film pages).
  CNikonSliderPage(UINT templateId, CTabPageDialog* host, UINT nameId, bool vertical,
                   std::vector<NikonSliderRow> rows);

  void OnInitPage() override;
  void OnDestroyPage() override;
  // The edits' numbers into the scanner fields, as they stand.
  void SaveControlValues() override;

  CNikonScanner* Scanner() const;

 protected:
  void OnDefaults();
  void OnRestore();
  // Stores the value and moves the row's slider there.
  void SetRow(size_t row, WORD value);

  std::vector<NikonSliderRow> m_rows;
};

class CNikonAdjustPage : public CNikonSliderPage {
 public:
  explicit CNikonAdjustPage(CTabPageDialog* host);
};

class CNikonBalancePage : public CNikonSliderPage {
 public:
  explicit CNikonBalancePage(CTabPageDialog* host);
};

class CNikonMonoImagePage : public CNikonSliderPage {
 public:
  explicit CNikonMonoImagePage(CTabPageDialog* host);
};

class CNikonToolsPage : public CSliderEditPage {
  DECLARE_DYNAMIC(CNikonToolsPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CNikonToolsPage(CTabPageDialog* host);
  ~CNikonToolsPage() override;

  void OnInitPage() override;
  void OnDestroyPage() override;
  void SaveControlValues() override;
  CNikonScanner* Scanner() const;

  CWnd* m_pFilmTypes;  // owned: the drop-down list

 protected:
  void OnAveraging();
  void OnAnalogGamma();
  void OnFilmType();
  void OnMeasure();
  void OnReset();
  void OnEject();
};
