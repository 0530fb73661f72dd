// CSliderPage: a device page whose settings are sliders, each with a buddy
// number edit, plus Defaults and Restore buttons. The page writes straight
// into the device object; the values reach the scanner with the next scan
// and the module profile when the device object goes.
//
// How a family's page uses it:
//
//   class CMyAdjustPage : public CSliderPage {
//    public:
//     explicit CMyAdjustPage(CTabPageDialog* host) : CSliderPage(IDD_MY_ADJUST, host) {
//       SetPageName(IDS_MY_ADJUST);             // the page's log name
//       SetRestoreSection(IDS_MY_SECTION);      // profile section of Restore
//       SetButtons(IDC_DEFAULTS, IDC_RESTORE);  // 0 for a button the page lacks
//       AddSlider({IDC_BRIGHT_SLIDER, IDC_BRIGHT_EDIT, 0, 255, 128, IDS_KEY_BRIGHT},
//                 [this] { return Scanner()->m_byBright; },
//                 [this](short v) { Scanner()->m_byBright = static_cast<BYTE>(v); });
//     }
//   };
//
// AddSlider in the constructor, in the order the values are saved; the
// getter and setter run only once the device is set (SetDriver). A slider
// made inactive (SetSliderActive, for instance the colour sliders of a grey
// scanner) is disabled with its edit and left alone by Defaults and Restore.
//
// The page does, for every slider of its table:
// - OnInitPage: the edits and sliders attached to the host's items and
//   linked to each other, each slider at its range and the device's value,
//   the edit limited to the slider's range; "No parent." (error 2) without a
//   host window, "Failed to access visual item." (error 3) without an item.
// - While a thumb is dragged (SB_THUMBTRACK) the slider follows the track
//   position; each slider report ending a move (SB_ENDSCROLL, also after
//   SetPos) stores every edit's value, limited to its slider's range, into
//   the device. Both WM_HSCROLL and WM_VSCROLL are taken.
// - OnDestroyPage: the values stored once more, the objects unlinked and
//   detached.
// - Defaults: each active slider's default; Restore: each active slider's
//   profile key (default: its default), both stored and shown.
// A derived page may add its own controls: override OnInitPage /
// OnDestroyPage / DoDataExchange and call the base first; Item, IsChecked,
// Check and Enable reach the host's other items.
//
// Where a family's page differs:
// - SetVerticalScrolls(false): only WM_HSCROLL is the sliders' (a page of
//   horizontal sliders that leaves WM_VSCROLL to the host).
// - SetUncheckedValues(true): edits and Restore's profile keys are stored
//   as they read, not held to the slider's range (the edit itself still
//   pulls a typed number into range when it loses the focus).
// - SetLifecycleLog(false): no "Creation OK." / "Destruction OK." lines.
// - OnOtherScroll: the answer to the sliders' other scroll codes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "devframe/devicepage.h"
#include "devframe/slider.h"

class CSliderPage : public CDevicePage {
  DECLARE_DYNAMIC(CSliderPage)
 public:
  struct SliderSpec {
    UINT sliderId;
    UINT editId;
    short minimum;
    short maximum;
    short defaultValue;
    UINT profileKeyId;  // module string of Restore's key; 0: Restore leaves it
  };
  // A row of a page's table of sliders on WORD settings of the device object.
  struct DeviceSlider {
    SliderSpec spec;
    WORD CDeviceDriver::*field;
  };
  using Getter = std::function<short()>;
  using Setter = std::function<void(short)>;

  CSliderPage(UINT templateId, CTabPageDialog* host);
  ~CSliderPage() override;

  // Registers one slider with its value in the device; answers its index.
  // A memory failure sets page error 1 and logs it, then passes on.
  int AddSlider(const SliderSpec& spec, Getter get, Setter set);
  // A slider on a WORD setting of the device object (m_nBrightness, ...).
  int AddSlider(const SliderSpec& spec, WORD CDeviceDriver::*field);
  // The same showing the setting's low byte; a value is stored whole.
  int AddLowByteSlider(const SliderSpec& spec, WORD CDeviceDriver::*field);
  void SetSliderActive(int index, bool active);
  // The buttons that run Defaults and Restore (0: none).
  void SetButtons(UINT defaultsId, UINT restoreId);
  void SetRestoreSection(UINT sectionId) { m_nRestoreSection = sectionId; }
  void SetVerticalScrolls(bool taken) { m_bVerticalScrolls = taken; }
  void SetUncheckedValues(bool unchecked) { m_bUncheckedValues = unchecked; }
  void SetLifecycleLog(bool on) { m_bLifecycleLog = on; }

  // The slider's value as the device holds it, and the value stored into it.
  short GetValue(int index) const;
  void StoreValue(int index, short value);
  int GetSliderCount() const { return static_cast<int>(m_sliders.size()); }
  const SliderSpec& GetSpec(int index) const { return m_sliders[static_cast<size_t>(index)]->spec; }
  CSliderBar* GetSlider(int index) const { return m_sliders[static_cast<size_t>(index)]->slider.get(); }

  void OnInitPage() override;
  void OnDestroyPage() override;
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // Every edit's number, limited to its slider's range, into the device.
  void SaveControlValues();
  void OnDefaults();
  void OnRestore();

 protected:
  // Shows a value on the slider (and through it in the edit) with redraw.
  void ShowValue(int index, short value);
  // What a slider's scroll codes other than tracking and its end answer.
  virtual LRESULT OnOtherScroll(UINT message, WPARAM wParam, LPARAM lParam);

  bool Usable() const { return m_dwPageError == kPageGood; }
  // The host's item (null without a host window) and button helpers that
  // do nothing without it.
  HWND Item(UINT id) const;
  bool IsChecked(UINT id) const;
  void Check(UINT id, bool on);
  void Enable(UINT id, bool on);

 private:
  struct Entry {
    SliderSpec spec;
    Getter get;
    Setter set;
    bool active = true;
    std::unique_ptr<CSliderBar> slider;
    std::unique_ptr<CNumberEdit> edit;
  };
  int FindSlider(HWND window) const;
  bool ControlsAttached() const;
  void DetachControls();

  std::vector<std::unique_ptr<Entry>> m_sliders;
  UINT m_nDefaultsId = 0;
  UINT m_nRestoreId = 0;
  UINT m_nRestoreSection = 0;
  bool m_bAttached = false;
  bool m_bVerticalScrolls = true;
  bool m_bUncheckedValues = false;
  bool m_bLifecycleLog = true;
};
