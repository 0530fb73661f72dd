#include "ricohpage.h"

#include <string>

#include "afx/module.h"
#include "except/zexception.h"
#include "ricoh_ids.h"
#include "ricohscanner.h"

IMPLEMENT_DYNAMIC(CRicohAdjustPage, CDevicePage)

BEGIN_MESSAGE_MAP(CRicohAdjustPage, CDevicePage)
  ON_BN_CLICKED(IDC_RICOH_RESTORE, CRicohAdjustPage::OnRestore)
  ON_BN_CLICKED(IDC_RICOH_DEFAULTS, CRicohAdjustPage::OnDefaults)
  ON_CBN_SELCHANGE(IDC_RICOH_GAMMA, CRicohAdjustPage::OnGammaSelChange)
END_MESSAGE_MAP()

namespace {

constexpr int kGammaPatterns = 5;
constexpr short kNeutral = 128;

WORD EditValue(CNumberEdit* edit) {
  char text[32] = {};
  if (edit && edit->m_hWnd) GetWindowTextA(edit->m_hWnd, text, sizeof text);
  return static_cast<WORD>(CNumberEdit::ParseNumber(text));
}

}  // namespace

CRicohAdjustPage::CRicohAdjustPage(CTabPageDialog* host)
    : CDevicePage(IDD_RICOH_ADJUST, host),
      m_pGammaList(nullptr),
      m_pThresholdSlider(nullptr),
      m_pBrightnessSlider(nullptr),
      m_pContrastSlider(nullptr),
      m_pThresholdEdit(nullptr),
      m_pBrightnessEdit(nullptr),
      m_pContrastEdit(nullptr) {
  try {
    SetPageName(IDS_RICOH_ADJUST);
    m_pGammaList = zb::NewOrThrow<CWnd>();
    m_pThresholdSlider = zb::NewOrThrow<CSliderBar>();
    m_pBrightnessSlider = zb::NewOrThrow<CSliderBar>();
    m_pContrastSlider = zb::NewOrThrow<CSliderBar>();
    m_pThresholdEdit = zb::NewOrThrow<CNumberEdit>();
    m_pBrightnessEdit = zb::NewOrThrow<CNumberEdit>();
    m_pContrastEdit = zb::NewOrThrow<CNumberEdit>();
    RegisterSliderBarClass();
  } catch (CException* e) {
    if (zb::IsMemoryException(e)) {
      m_dwPageError = kPageNoMemory;
      Log("Memory exception during item allocation.");
    }
    throw;
  }
}

CRicohAdjustPage::~CRicohAdjustPage() {
  Detach();
  delete m_pGammaList;
  delete m_pThresholdSlider;
  delete m_pBrightnessSlider;
  delete m_pContrastSlider;
  delete m_pThresholdEdit;
  delete m_pBrightnessEdit;
  delete m_pContrastEdit;
}

CRicohScanner* CRicohAdjustPage::Scanner() const { return static_cast<CRicohScanner*>(m_pDriver); }

void CRicohAdjustPage::Detach() {
  CWnd* const objects[7] = {m_pGammaList,     m_pThresholdSlider, m_pBrightnessSlider, m_pContrastSlider,
                            m_pThresholdEdit, m_pBrightnessEdit,  m_pContrastEdit};
  for (CWnd* w : objects)
    if (w && w->m_hWnd) w->UnsubclassWindow();
}

void CRicohAdjustPage::OnInitPage() {
  if (m_dwPageError != kPageGood) return;
  if (!m_pHost || !m_pHost->m_hWnd || !IsWindow(m_pHost->m_hWnd)) {
    m_dwPageError = kPageNoParent;
    Log("No parent.");
    return;
  }
  // Objects of an earlier showing named controls that are gone.
  Detach();
  if (!m_pGammaList->SubclassDlgItem(IDC_RICOH_GAMMA, m_pHost)) {
    m_dwPageError = kPageNoControl;
    Log("Failed to access visual item.");
    return;
  }
  FillGammaPatterns();
  struct Pair {
    CNumberEdit* edit;
    UINT editId;
    CSliderBar* slider;
    UINT sliderId;
    WORD value;
  };
  CDeviceDriver* d = m_pDriver;
  const Pair pairs[3] = {
      {m_pThresholdEdit, IDC_RICOH_THRESHOLD_EDIT, m_pThresholdSlider, IDC_RICOH_THRESHOLD, d ? d->m_nThreshold : WORD(kNeutral)},
      {m_pBrightnessEdit, IDC_RICOH_BRIGHTNESS_EDIT, m_pBrightnessSlider, IDC_RICOH_BRIGHTNESS,
       d ? d->m_nBrightness : WORD(kNeutral)},
      {m_pContrastEdit, IDC_RICOH_CONTRAST_EDIT, m_pContrastSlider, IDC_RICOH_CONTRAST, d ? d->m_nContrast : WORD(kNeutral)},
  };
  for (const Pair& p : pairs) {
    if (!p.edit->SubclassDlgItem(p.editId, m_pHost)) {
      m_dwPageError = kPageNoControl;
      Log("Failed to access visual item.");
      return;
    }
    p.edit->SetSlider(p.slider);
  }
  for (const Pair& p : pairs) p.slider->SetBuddy(p.edit);
  for (const Pair& p : pairs) {
    if (!p.slider->SubclassDlgItem(p.sliderId, m_pHost)) {
      m_dwPageError = kPageNoControl;
      Log("Failed to access visual item.");
      return;
    }
    CSliderBar::InitDlgSlider(m_pHost->m_hWnd, p.sliderId, 0, 255, static_cast<short>(p.value), p.slider);
  }
  Log("Creation OK.");
}

void CRicohAdjustPage::FillGammaPatterns() {
  if (!m_pHost || !m_pHost->m_hWnd) return;
  HWND list = GetDlgItem(m_pHost->m_hWnd, IDC_RICOH_GAMMA);
  if (!list) return;
  if (SendMessageA(list, CB_GETCOUNT, 0, 0) <= 0) {
    for (int i = 0; i < kGammaPatterns; ++i) {
      const std::string name = afx::LoadString(IDS_RICOH_GAMMA_FIRST + i);
      SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
  const BYTE pattern = Scanner() ? Scanner()->m_nGammaPattern : 0;
  if (SendMessageA(list, CB_GETCURSEL, 0, 0) != pattern) SendMessageA(list, CB_SETCURSEL, pattern, 0);
}

LRESULT CRicohAdjustPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    CSliderBar* const sliders[3] = {m_pThresholdSlider, m_pBrightnessSlider, m_pContrastSlider};
    for (CSliderBar* s : sliders) {
      if (!s || !s->m_hWnd || s->m_hWnd != from) continue;
      if (LOWORD(wParam) == SB_THUMBTRACK) {
        s->SetPos(SliderGetTrackPos(s->m_hWnd), TRUE);
        return 0;
      }
      if (LOWORD(wParam) == SB_ENDSCROLL) {
        SaveControlValues();
        return 0;
      }
    }
  }
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

void CRicohAdjustPage::SaveControlValues() {
  if (m_dwPageError != kPageGood || !m_pDriver) return;
  m_pDriver->m_nThreshold = EditValue(m_pThresholdEdit);
  m_pDriver->m_nBrightness = EditValue(m_pBrightnessEdit);
  m_pDriver->m_nContrast = EditValue(m_pContrastEdit);
}

void CRicohAdjustPage::OnDestroyPage() {
  if (m_dwPageError != kPageGood) return;
  SaveControlValues();
  if (m_pThresholdEdit) m_pThresholdEdit->SetSlider(nullptr);
  if (m_pBrightnessEdit) m_pBrightnessEdit->SetSlider(nullptr);
  if (m_pContrastEdit) m_pContrastEdit->SetSlider(nullptr);
  Detach();
  Log("Destruction OK.");
}

void CRicohAdjustPage::DoDataExchange(CDataExchange* pDX) { CDevicePage::DoDataExchange(pDX); }

void CRicohAdjustPage::OnRestore() {
  if (m_dwPageError != kPageGood || !m_pDriver) return;
  SetSection(IDS_RICOH_COLOR);
  if (Scanner()) Scanner()->m_nGammaPattern = LOBYTE(ReadInt(0, IDS_RICOH_GAMMA_KEY));
  FillGammaPatterns();
  m_pDriver->m_nThreshold = ReadInt(kNeutral, IDS_RICOH_THRESHOLD);
  if (m_pThresholdSlider->m_hWnd) m_pThresholdSlider->SetPos(static_cast<short>(m_pDriver->m_nThreshold), TRUE);
  m_pDriver->m_nBrightness = ReadInt(kNeutral, IDS_RICOH_BRIGHTNESS);
  if (m_pBrightnessSlider->m_hWnd) m_pBrightnessSlider->SetPos(static_cast<short>(m_pDriver->m_nBrightness), TRUE);
  m_pDriver->m_nContrast = ReadInt(kNeutral, IDS_RICOH_CONTRAST);
  if (m_pContrastSlider->m_hWnd) m_pContrastSlider->SetPos(static_cast<short>(m_pDriver->m_nContrast), TRUE);
}

void CRicohAdjustPage::OnDefaults() {
  if (m_dwPageError != kPageGood || !m_pDriver) return;
  if (Scanner()) Scanner()->m_nGammaPattern = 0;
  FillGammaPatterns();
  m_pDriver->m_nThreshold = m_pDriver->m_nBrightness = m_pDriver->m_nContrast = kNeutral;
  CSliderBar* const sliders[3] = {m_pThresholdSlider, m_pBrightnessSlider, m_pContrastSlider};
  for (CSliderBar* s : sliders)
    if (s->m_hWnd) s->SetPos(kNeutral, TRUE);
}

void CRicohAdjustPage::OnGammaSelChange() {
  if (!m_pHost || !m_pHost->m_hWnd || !Scanner()) return;
  HWND list = GetDlgItem(m_pHost->m_hWnd, IDC_RICOH_GAMMA);
  const LRESULT selection = list ? SendMessageA(list, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (selection != CB_ERR) Scanner()->m_nGammaPattern = LOBYTE(selection);
}
