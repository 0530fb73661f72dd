// The CoolScan's tab pages: Tools (film type, exposure, averaging, analog
// gamma, measure, reset, eject), Color (per-channel brightness and
// contrast), Film (balance and shift) and Gray (gray balance, shift,
// brightness and contrast). Each slider has a number edit as its buddy; the
// pages write into the scanner's fields, which reach the profile only when
// the scanner goes.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "devframe/sliderpage.h"

class CNikonScanner;

// One slider of a page: its controls, range, default and Restore's key, and
// the scanner field it shows.
struct NikonSliderRow {
  CSliderPage::SliderSpec spec;
  WORD& (*field)(CNikonScanner&);
};

// A page of sliders with Defaults and Restore buttons. The edits' numbers
// and the profile's values reach the scanner fields as they stand, not held
// to the sliders' ranges.
class CNikonSliderPage : public CSliderPage {
  DECLARE_DYNAMIC(CNikonSliderPage)
 public:
  // `vertical`: the sliders report WM_VSCROLL (the Color and Film pages).
  CNikonSliderPage(UINT templateId, CTabPageDialog* host, UINT nameId, bool vertical,
                   std::initializer_list<NikonSliderRow> rows);

  CNikonScanner* Scanner() const;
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

// Tools: the exposure slider, averaging, analog gamma, the film type and
// the film commands. It has no log name and logs nothing on success.
class CNikonToolsPage : public CSliderPage {
  DECLARE_DYNAMIC(CNikonToolsPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CNikonToolsPage(CTabPageDialog* host);
  ~CNikonToolsPage() override;

  void OnInitPage() override;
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
