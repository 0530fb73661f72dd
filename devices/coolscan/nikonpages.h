// The CoolScan's tab pages: Tools (film type, exposure, averaging, analog
// gamma, measure, reset, eject), Color (per-channel brightness and
// contrast), Film (balance and shift) and Gray (gray balance, shift,
// brightness and contrast). Each slider has a number edit as its buddy; the
// pages write into the scanner's fields, which reach the profile only when
// the scanner goes.
#pragma once

#include <windows.h>

#include <vector>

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
class CNikonSliderPage : public CDevicePage {
  DECLARE_DYNAMIC(CNikonSliderPage)
  DECLARE_MESSAGE_MAP()
 public:
  // `scrollMessage`: WM_VSCROLL for vertical sliders, WM_HSCROLL else.
  CNikonSliderPage(UINT templateId, CTabPageDialog* host, UINT nameId, UINT scrollMessage,
                   std::vector<NikonSliderRow> rows);
  ~CNikonSliderPage() override;

  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitPage() override;
  void OnDestroyPage() override;
  // The edits' numbers into the scanner fields.
  void SaveControlValues();

  CNikonScanner* Scanner() const;
  CSliderBar* Slider(size_t row) const { return row < m_sliders.size() ? m_sliders[row] : nullptr; }

 protected:
  void OnDefaults();
  void OnRestore();
  // Stores the value and moves the row's slider there.
  void SetRow(size_t row, WORD value);

  std::vector<NikonSliderRow> m_rows;
  std::vector<CSliderBar*> m_sliders;  // owned
  std::vector<CNumberEdit*> m_edits;   // owned
  UINT m_scrollMessage;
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

class CNikonToolsPage : public CDevicePage {
  DECLARE_DYNAMIC(CNikonToolsPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CNikonToolsPage(CTabPageDialog* host);
  ~CNikonToolsPage() override;

  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitPage() override;
  void OnDestroyPage() override;
  void SaveControlValues();
  CNikonScanner* Scanner() const;

  CWnd* m_pFilmTypes;       // owned: the drop-down list
  CNumberEdit* m_pEdit;     // owned
  CSliderBar* m_pSlider;    // owned

 protected:
  void OnAveraging();
  void OnAnalogGamma();
  void OnFilmType();
  void OnMeasure();
  void OnReset();
  void OnEject();
};
