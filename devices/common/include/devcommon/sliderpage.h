// Device pages of the modules: the page list's append, and the page whose
// settings sit on sliders with their number edits: the
// sliders and edits attached to the template's items and linked to each
// other, thumb tracking that moves a slider and its edit, the end of a
// scroll that hands the edits to the page (SaveControlValues), and small
// helpers for the page's other controls.
#pragma once

#include <windows.h>

#include <vector>

#include "devframe/devicepage.h"
#include "devframe/slider.h"

class CDeviceDriver;

// Appends a new page to the driver's page list under the title of a module
// string, with the driver and its broadcast entry; the list then owns it.
// Out of memory: the page is deleted and the memory exception thrown.
void AddDevicePage(CDeviceDriver* driver, CDevicePage* page, UINT titleId);

class CSliderEditPage : public CDevicePage {
  DECLARE_DYNAMIC(CSliderEditPage)
 public:
  CSliderEditPage(UINT templateId, UINT nameId, CTabPageDialog* host);
  ~CSliderEditPage() override;

  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Unlinks the edits from their sliders.
  void OnDestroyPage() override;
  virtual void SaveControlValues() = 0;

 protected:
  struct Slider {
    UINT slider, edit;
    short minimum, maximum;
    CSliderBar* bar;
    CNumberEdit* number;
  };
  // Made in the constructor: an allocation failure is page error 1 and
  // passes on. The edit keeps its number within the slider's range.
  void AddSlider(UINT slider, UINT edit, short minimum, short maximum);
  // The host, the edits and the sliders of the template attached; false
  // with the page error set (2 no host, 3 an item missing).
  bool AttachControls();
  void InitSlider(size_t i, short position);
  void MoveSlider(size_t i, short position);
  // The edit's number, within the slider's range.
  short EditValue(size_t i) const;
  // Answered for scroll codes other than tracking and its end.
  virtual LRESULT OtherScroll(UINT message, WPARAM wParam, LPARAM lParam);

  HWND Item(UINT id) const;
  bool IsChecked(UINT id) const;
  void Check(UINT id, bool on);
  void Enable(UINT id, bool on);
  bool Usable() const { return m_dwPageError == kPageGood; }

  std::vector<Slider> m_sliders;
  // Vertical sliders report WM_VSCROLL as well.
  bool m_bVerticalScrolls;
};
