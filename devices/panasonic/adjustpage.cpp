#include "adjustpage.h"

#include <algorithm>

#include "afx/module.h"
#include "except/zexception.h"
#include "panasonic_ids.h"
#include "panasonicscanner.h"

IMPLEMENT_DYNAMIC(CPanasonicAdjustPage, CDevicePage)

BEGIN_MESSAGE_MAP(CPanasonicAdjustPage, CDevicePage)
  ON_BN_CLICKED(IDC_PAN_RESTORE, CPanasonicAdjustPage::OnRestore)
  ON_BN_CLICKED(IDC_PAN_DEFAULTS, CPanasonicAdjustPage::OnDefaults)
END_MESSAGE_MAP()

namespace {

struct Control {
  UINT slider, edit;
  short maximum;
  UINT key;         // profile key
  short fallback;   // default
};

// By Setting: contrast, brightness, threshold, edge emphasis.
const Control kControls[CPanasonicAdjustPage::kSettings] = {
    {IDC_PAN_CONTRAST, IDC_PAN_CONTRAST_EDIT, 255, IDS_PAN_CONTRAST, 128},
    {IDC_PAN_BRIGHTNESS, IDC_PAN_BRIGHTNESS_EDIT, 255, IDS_PAN_BRIGHTNESS, 128},
    {IDC_PAN_THRESHOLD, IDC_PAN_THRESHOLD_EDIT, 255, IDS_PAN_THRESHOLD, 128},
    {IDC_PAN_EDGE, IDC_PAN_EDGE_EDIT, kMaxEdgeEmphasis, IDS_PAN_EDEMP, 0},
};

// Restore reads the settings in this order.
const CPanasonicAdjustPage::Setting kRestoreOrder[] = {CPanasonicAdjustPage::kContrast,
                                                      CPanasonicAdjustPage::kBrightness,
                                                      CPanasonicAdjustPage::kThreshold, CPanasonicAdjustPage::kEdge};

}  // namespace

CPanasonicAdjustPage::CPanasonicAdjustPage(CTabPageDialog* host) : CDevicePage(IDD_PAN_ADJUST, host) {
  for (int s = 0; s < kSettings; ++s) m_pSlider[s] = nullptr, m_pEdit[s] = nullptr;
  RegisterSliderBarClass();
  try {
    for (int s = 0; s < kSettings; ++s) {
      m_pSlider[s] = zb::NewOrThrow<CSliderBar>();
      m_pEdit[s] = zb::NewOrThrow<CNumberEdit>();
      // The edit holds what its slider can show: edge emphasis 0 to 4.
      m_pEdit[s]->m_nMax = kControls[s].maximum;
    }
  } catch (CException* e) {
    if (zb::IsMemoryException(e)) {
      m_dwPageError = kPageNoMemory;
      Log("Memory exception during item allocation.");
    }
    for (int s = 0; s < kSettings; ++s) {
      delete m_pSlider[s];
      delete m_pEdit[s];
      m_pSlider[s] = nullptr;
      m_pEdit[s] = nullptr;
    }
    throw;
  }
}

CPanasonicAdjustPage::~CPanasonicAdjustPage() {
  for (int s = 0; s < kSettings; ++s) {
    delete m_pSlider[s];
    delete m_pEdit[s];
  }
}

CPanasonicScanner* CPanasonicAdjustPage::Scanner() const { return static_cast<CPanasonicScanner*>(m_pDriver); }

int CPanasonicAdjustPage::Value(Setting s) const {
  const CPanasonicScanner* scanner = Scanner();
  if (!scanner) return kControls[s].fallback;
  switch (s) {
    case kContrast: return scanner->m_nContrast;
    case kBrightness: return scanner->m_nBrightness;
    case kThreshold: return scanner->m_nThreshold;
    default: return scanner->m_byEdgeEmphasis;
  }
}

void CPanasonicAdjustPage::Store(Setting s, int value) {
  CPanasonicScanner* scanner = Scanner();
  if (!scanner) return;
  value = std::max(0, std::min<int>(value, kControls[s].maximum));
  switch (s) {
    case kContrast: scanner->m_nContrast = static_cast<WORD>(value); break;
    case kBrightness: scanner->m_nBrightness = static_cast<WORD>(value); break;
    case kThreshold: scanner->m_nThreshold = static_cast<WORD>(value); break;
    default: scanner->m_byEdgeEmphasis = CPanasonicScanner::LimitEdgeEmphasis(value); break;
  }
}

void CPanasonicAdjustPage::OnInitPage() {
  if (m_dwPageError != kPageGood) return;
  if (!m_pHost || !m_pHost->m_hWnd || !IsWindow(m_pHost->m_hWnd)) {
    m_dwPageError = kPageNoParent;
    Log("No parent.");
    return;
  }
  CDevicePage::OnInitPage();
  bool attached = true;
  for (int s = 0; s < kSettings; ++s) {
    if (m_pEdit[s]->m_hWnd) m_pEdit[s]->UnsubclassWindow();
    attached = m_pEdit[s]->SubclassDlgItem(kControls[s].edit, m_pHost) && attached;
    m_pEdit[s]->SetSlider(m_pSlider[s]);
  }
  for (int s = 0; s < kSettings; ++s) {
    if (m_pSlider[s]->m_hWnd) m_pSlider[s]->UnsubclassWindow();
    attached = m_pSlider[s]->SubclassDlgItem(kControls[s].slider, m_pHost) && attached;
    m_pSlider[s]->SetBuddy(m_pEdit[s]);
  }
  if (!attached) {
    m_dwPageError = kPageNoControl;
    Log("Failed to access visual item.");
    return;
  }
  for (int s = 0; s < kSettings; ++s)
    CSliderBar::InitDlgSlider(m_pHost->m_hWnd, kControls[s].slider, 0, kControls[s].maximum,
                              static_cast<short>(Value(static_cast<Setting>(s))), m_pSlider[s]);
  Log("Creation OK.");
}

void CPanasonicAdjustPage::OnDestroyPage() {
  if (m_dwPageError != kPageGood) return;
  SaveControlValues();
  for (int s = 0; s < kSettings; ++s) {
    m_pEdit[s]->SetSlider(nullptr);
    m_pSlider[s]->SetBuddy(nullptr);
    if (m_pSlider[s]->m_hWnd) m_pSlider[s]->UnsubclassWindow();
    if (m_pEdit[s]->m_hWnd) m_pEdit[s]->UnsubclassWindow();
  }
  Log("Destruction OK.");
}

void CPanasonicAdjustPage::SaveControlValues() {
  if (m_dwPageError != kPageGood) return;
  for (int s = 0; s < kSettings; ++s) {
    if (!m_pEdit[s]->m_hWnd) continue;
    char text[16] = {};
    GetWindowTextA(m_pEdit[s]->m_hWnd, text, sizeof text);
    Store(static_cast<Setting>(s), CNumberEdit::ParseNumber(text));
  }
}

LRESULT CPanasonicAdjustPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    for (int s = 0; s < kSettings; ++s) {
      CSliderBar* slider = m_pSlider[s];
      if (!slider || !slider->m_hWnd || slider->m_hWnd != from) continue;
      if (LOWORD(wParam) == SB_THUMBTRACK) {
        slider->SetPos(SliderGetTrackPos(slider->m_hWnd), TRUE);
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

void CPanasonicAdjustPage::Move(Setting s, int value) {
  Store(s, value);
  if (m_pSlider[s] && m_pSlider[s]->m_hWnd) m_pSlider[s]->SetPos(static_cast<short>(Value(s)), TRUE);
}

void CPanasonicAdjustPage::OnRestore() {
  if (m_dwPageError != kPageGood) return;
  SetSection(IDS_PAN_ADJUST);
  for (Setting s : kRestoreOrder) Move(s, static_cast<short>(ReadInt(kControls[s].fallback, kControls[s].key)));
}

void CPanasonicAdjustPage::OnDefaults() {
  if (m_dwPageError != kPageGood) return;
  for (Setting s : kRestoreOrder) Move(s, kControls[s].fallback);
}
