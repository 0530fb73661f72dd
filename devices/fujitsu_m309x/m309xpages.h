// The tab pages of the M309x: "Image" (the Adjust page: brightness,
// threshold, contrast, gamma and white page follower), "Custom" (the SCSI
// bus, shared with the ScanPartner module), and with the image-processing
// option "IPC" (outline, automatic separation, image emphasis, simplified
// DTC) and "DTC" (the threshold curve). The pages write straight into the
// scanner object; the values reach the scanner with the next window and the
// module profile when the scanner object goes.
#pragma once

#include <windows.h>

#include <vector>

#include "devframe/sliderpage.h"

class CM309xScanner;

// Builds the scanner's pages into its (empty) page list; a failure throws.
void CreateM309xPages(CM309xScanner* scanner, CTabPageDialog* host);

// The M309x's image pages: slider pages on the M309x scanner.
class CM309xPage : public CSliderPage {
  DECLARE_DYNAMIC(CM309xPage)
 public:
  // `vertical`: the sliders report WM_VSCROLL as well.
  CM309xPage(UINT templateId, UINT nameId, CTabPageDialog* host, bool vertical);
  CM309xScanner* Scanner() const;
};

class CM309xAdjustPage : public CM309xPage {
  DECLARE_DYNAMIC(CM309xAdjustPage)
  DECLARE_MESSAGE_MAP()
 public:
  CM309xAdjustPage(UINT templateId, CTabPageDialog* host);

  void OnInitPage() override;
  void OnDestroyPage() override;

  void OnGammaChange();
  void OnPageFollower();
  // The sliders, then the gamma pattern and the page follower.
  void OnRestore();
  void OnDefaults();

 private:
  void ShowGamma();
};

class CM309xIpcPage : public CM309xPage {
  DECLARE_DYNAMIC(CM309xIpcPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CM309xIpcPage(CTabPageDialog* host);

  // Flips bit 7 of a setting byte.
  virtual void ToggleOption(BYTE* setting);

  void SetIpcFlag(WORD on) { m_bIpc = on; }
  void OnInitPage() override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;

  void OnOutline();
  void OnAutoSeparation();
  void OnEmphasisChange();
  void OnSimpleDtc();
  void OnRestore();
  void OnDefaults();

  WORD m_bIpc;
  WORD m_bBW;
  WORD m_bHalftone;

 protected:
  LRESULT OnOtherScroll(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowSettings();
  void ApplyOutlineRules();
};

class CM309xThresholdCurvePage : public CM309xPage {
  DECLARE_DYNAMIC(CM309xThresholdCurvePage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CM309xThresholdCurvePage(CTabPageDialog* host);

  void SetIpcFlag(WORD on) { m_bIpc = on; }
  void OnInitPage() override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  // The radio buttons and the noise check boxes by their ids.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  void OnRadio(UINT id);
  void OnNoise(UINT id);
  void OnEnable();
  void OnRestore();
  void OnDefaults();

  WORD m_bIpc;
  WORD m_bBW;
  WORD m_bHalftone;
  BYTE m_byCurve;  // the page's copy of the curve (bits 0-2)

 private:
  void ShowBits();
  void EnableControls(bool on);
  // A curve into bits 0 to 2 of the DTC mode byte, the other bits kept.
  void TakeCurve(short curve);
};
