#include "hppages.h"

#include <string>

#include "afx/ddx.h"
#include "afx/module.h"
#include "except/zexception.h"
#include "hpscanner.h"
#include "scanjet_ids.h"

IMPLEMENT_DYNAMIC(CHpControlsPage, CDevicePage)

BEGIN_MESSAGE_MAP(CHpControlsPage, CDevicePage)
  ON_BN_CLICKED(IDC_HP_RESTORE, CHpControlsPage::OnRestore)
  ON_BN_CLICKED(IDC_HP_DEFAULTS, CHpControlsPage::OnDefaults)
  ON_CBN_SELCHANGE(IDC_HP_FILTER, CHpControlsPage::OnFilterChange)
  ON_BN_CLICKED(IDC_HP_INVERSE, CHpControlsPage::OnInverseImage)
  ON_BN_CLICKED(IDC_HP_AUTOBK, CHpControlsPage::OnAutoBackground)
END_MESSAGE_MAP()

namespace {
constexpr WORD kNeutral = 128;
}

CHpControlsPage::CHpControlsPage(CTabPageDialog* host)
    : CDevicePage(IDD_HP_CONTROLS, host),
      m_nFilter(-1),
      m_nInverse(0),
      m_nAutoBackground(0),
      m_pIntensity(nullptr),
      m_pContrast(nullptr),
      m_pIntensityEdit(nullptr),
      m_pContrastEdit(nullptr) {
  SetPageName(IDS_HP_PAGE_COLOR);
  try {
    m_pIntensity = zb::NewOrThrow<CSliderBar>();
    m_pContrast = zb::NewOrThrow<CSliderBar>();
    m_pIntensityEdit = zb::NewOrThrow<CNumberEdit>();
    m_pContrastEdit = zb::NewOrThrow<CNumberEdit>();
  } catch (CException* e) {
    if (zb::IsMemoryException(e)) {
      m_dwPageError = kPageNoMemory;
      Log("Memory exception during item allocation.");
    }
    delete m_pIntensity;
    delete m_pContrast;
    delete m_pIntensityEdit;
    delete m_pContrastEdit;
    throw;
  }
  RegisterSliderBarClass();
}

CHpControlsPage::~CHpControlsPage() {
  delete m_pIntensity;
  delete m_pContrast;
  delete m_pIntensityEdit;
  delete m_pContrastEdit;
}

CHpScanner* CHpControlsPage::Scanner() const { return static_cast<CHpScanner*>(m_pDriver); }

void CHpControlsPage::OnInitPage() {
  if (m_dwPageError != kPageGood) return;
  if (!m_pHost || !m_pHost->m_hWnd || !IsWindow(m_pHost->m_hWnd)) {
    m_dwPageError = kPageNoParent;
    Log("No parent.");
    return;
  }
  CDevicePage::OnInitPage();
  // The objects of an earlier showing went with their controls.
  for (CWnd* w : {static_cast<CWnd*>(m_pIntensityEdit), static_cast<CWnd*>(m_pContrastEdit),
                  static_cast<CWnd*>(m_pIntensity), static_cast<CWnd*>(m_pContrast)})
    if (w->m_hWnd) w->UnsubclassWindow();
  const BOOL edits = m_pIntensityEdit->SubclassDlgItem(IDC_HP_INTENSITY_EDIT, m_pHost) &
                     m_pContrastEdit->SubclassDlgItem(IDC_HP_CONTRAST_EDIT, m_pHost);
  m_pIntensity->SetBuddy(m_pIntensityEdit);
  m_pContrast->SetBuddy(m_pContrastEdit);
  if (!edits) {
    m_dwPageError = kPageNoControl;
    Log("Failed to access visual item.");
    return;
  }
  m_pIntensityEdit->SetSlider(m_pIntensity);
  m_pContrastEdit->SetSlider(m_pContrast);
  if (!(m_pIntensity->SubclassDlgItem(IDC_HP_INTENSITY, m_pHost) &
        m_pContrast->SubclassDlgItem(IDC_HP_CONTRAST, m_pHost))) {
    m_dwPageError = kPageNoControl;
    Log("Failed to access visual item.");
    return;
  }
  const HWND host = m_pHost->m_hWnd;
  CSliderBar::InitDlgSlider(host, IDC_HP_INTENSITY, 0, 255, static_cast<short>(m_pDriver->m_nBrightness),
                            m_pIntensity);
  CSliderBar::InitDlgSlider(host, IDC_HP_CONTRAST, 0, 255, static_cast<short>(m_pDriver->m_nContrast), m_pContrast);
  if (HWND combo = GetDlgItem(host, IDC_HP_FILTER)) {
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (UINT id = IDS_HP_FILTER_1; id < IDS_HP_FILTER_1 + 4; ++id) {
      const std::string name = zb::GuardMemory([&] { return afx::LoadString(id); });
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
  CHpScanner* scanner = Scanner();
  m_nFilter = static_cast<short>(scanner->m_nFilterIndex);
  m_nInverse = scanner->m_nInverseState;
  m_nAutoBackground = scanner->m_nAutoBkState;
  UpdateData(FALSE);
  Log("Creation OK.");
}

void CHpControlsPage::DoDataExchange(CDataExchange* pDX) {
  CDevicePage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_HP_FILTER, m_nFilter);
  DDX_Check(pDX, IDC_HP_INVERSE, m_nInverse);
  DDX_Check(pDX, IDC_HP_AUTOBK, m_nAutoBackground);
}

void CHpControlsPage::SaveEdits() {
  if (m_dwPageError != kPageGood || !m_pHost || !m_pHost->m_hWnd) return;
  char text[16];
  GetDlgItemTextA(m_pHost->m_hWnd, IDC_HP_INTENSITY_EDIT, text, sizeof text);
  m_pDriver->m_nBrightness = static_cast<WORD>(CNumberEdit::ParseNumber(text));
  GetDlgItemTextA(m_pHost->m_hWnd, IDC_HP_CONTRAST_EDIT, text, sizeof text);
  m_pDriver->m_nContrast = static_cast<WORD>(CNumberEdit::ParseNumber(text));
}

LRESULT CHpControlsPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL && lParam) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    CSliderBar* slider = from == m_pIntensity->m_hWnd ? m_pIntensity : from == m_pContrast->m_hWnd ? m_pContrast : nullptr;
    if (slider) {
      const int code = LOWORD(wParam);
      if (code == SB_THUMBTRACK) {
        slider->SetPos(SliderGetTrackPos(from), TRUE);
        return 0;
      }
      if (code == SB_ENDSCROLL) {
        SaveEdits();
        return 0;
      }
    }
  }
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

void CHpControlsPage::OnDestroyPage() {
  if (m_dwPageError == kPageGood) {
    SaveEdits();
    m_pIntensityEdit->SetSlider(nullptr);
    m_pContrastEdit->SetSlider(nullptr);
    Log("Destruction OK.");
  }
  CDevicePage::OnDestroyPage();
}

void CHpControlsPage::SetSliders(WORD intensity, WORD contrast) {
  m_pDriver->m_nBrightness = intensity;
  m_pDriver->m_nContrast = contrast;
  if (m_pIntensity->m_hWnd) m_pIntensity->SetPos(static_cast<short>(intensity), TRUE);
  if (m_pContrast->m_hWnd) m_pContrast->SetPos(static_cast<short>(contrast), TRUE);
}

void CHpControlsPage::OnRestore() {
  if (m_dwPageError != kPageGood) return;
  SetSection(IDS_HP_ADJUST);
  const WORD intensity = static_cast<WORD>(ReadInt(kNeutral, IDS_HP_BRIGHTNESS));
  const WORD contrast = static_cast<WORD>(ReadInt(kNeutral, IDS_HP_CONTRAST));
  SetSliders(intensity, contrast);
}

void CHpControlsPage::OnDefaults() {
  if (m_dwPageError != kPageGood) return;
  SetSliders(kNeutral, kNeutral);
}

void CHpControlsPage::OnFilterChange() {
  if (m_dwPageError != kPageGood) return;
  UpdateData(TRUE);
  Scanner()->m_nFilterIndex = static_cast<WORD>(m_nFilter);
}

void CHpControlsPage::OnInverseImage() {
  if (m_dwPageError != kPageGood) return;
  UpdateData(TRUE);
  Scanner()->m_nInverseState = static_cast<WORD>(m_nInverse);
}

void CHpControlsPage::OnAutoBackground() {
  if (m_dwPageError != kPageGood) return;
  UpdateData(TRUE);
  Scanner()->m_nAutoBkState = static_cast<WORD>(m_nAutoBackground);
}
