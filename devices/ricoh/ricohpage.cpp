/*
 * Keeps the controls of the page and the fields of the device object in step. The base class looks
 * after the three sliders, each tied to a driver field; the code here adds the gamma list, whose
 * selected index is the pattern number itself. The list control is subclassed at each showing and
 * released when the page goes away, while its wrapper object lives as long as the page. Restore
 * and Defaults change the device's pattern first, then show it, then let the base class do the
 * sliders.
 */
#include "ricohpage.h"

#include <string>

#include "afx/module.h"
#include "except/zexception.h"
#include "ricoh_ids.h"
#include "ricohscanner.h"

IMPLEMENT_DYNAMIC(CRicohAdjustPage, CSliderPage)

BEGIN_MESSAGE_MAP(CRicohAdjustPage, CSliderPage)
  ON_BN_CLICKED(IDC_RICOH_RESTORE, CRicohAdjustPage::OnRestore)
  ON_BN_CLICKED(IDC_RICOH_DEFAULTS, CRicohAdjustPage::OnDefaults)
  ON_CBN_SELCHANGE(IDC_RICOH_GAMMA, CRicohAdjustPage::OnGammaSelChange)
END_MESSAGE_MAP()

namespace {

// The names are consecutive string ids from IDS_RICOH_GAMMA_FIRST, so index 2 is string 7064.
constexpr int kGammaPatterns = 5;
constexpr short kNeutral = 128;

}  // namespace

CRicohAdjustPage::CRicohAdjustPage(CTabPageDialog* host) : CSliderPage(IDD_RICOH_ADJUST, host), m_pGammaList(nullptr) {
  SetPageName(IDS_RICOH_ADJUST);
  SetRestoreSection(IDS_RICOH_COLOR);
  // Defaults and Restore are the page's own: the gamma pattern goes first.
  // The sliders are horizontal; the edits' and the profile's numbers are
  // taken as they read.
  SetVerticalScrolls(false);
  SetUncheckedValues(true);
  static const DeviceSlider kRows[] = {
      {{IDC_RICOH_THRESHOLD, IDC_RICOH_THRESHOLD_EDIT, 0, 255, kNeutral, IDS_RICOH_THRESHOLD},
       &CDeviceDriver::m_nThreshold},
      {{IDC_RICOH_BRIGHTNESS, IDC_RICOH_BRIGHTNESS_EDIT, 0, 255, kNeutral, IDS_RICOH_BRIGHTNESS},
       &CDeviceDriver::m_nBrightness},
      {{IDC_RICOH_CONTRAST, IDC_RICOH_CONTRAST_EDIT, 0, 255, kNeutral, IDS_RICOH_CONTRAST},
       &CDeviceDriver::m_nContrast},
  };
  for (const DeviceSlider& row : kRows) AddSlider(row.spec, row.field);
  // Only the wrapper object is made here; it gets its window in OnInitPage. Running out of memory
  // is noted in the page's error before the exception goes on, and other exceptions pass
  // unchanged.
  try {
    m_pGammaList = zb::NewOrThrow<CWnd>();
  } catch (CException* e) {
    if (zb::IsMemoryException(e)) {
      m_dwPageError = kPageNoMemory;
      Log("Memory exception during item allocation.");
    }
    throw;
  }
}

// The control belongs to the dialog, so the wrapper lets go of it before it is deleted.
CRicohAdjustPage::~CRicohAdjustPage() {
  if (m_pGammaList && m_pGammaList->m_hWnd) m_pGammaList->UnsubclassWindow();
  delete m_pGammaList;
}

// The cast is unchecked: the page must be attached to a CRicohScanner. A null driver stays null,
// and callers test for it.
CRicohScanner* CRicohAdjustPage::Scanner() const { return static_cast<CRicohScanner*>(m_pDriver); }

// The list is hooked and filled before the base class sets up the sliders. If the control is
// missing, that is reported and the sliders are not set up at all.
void CRicohAdjustPage::OnInitPage() {
  if (!Usable()) return;
  if (m_pHost && m_pHost->m_hWnd && IsWindow(m_pHost->m_hWnd)) {
    // The object of an earlier showing named a list that is gone.
    if (m_pGammaList->m_hWnd) m_pGammaList->UnsubclassWindow();
    if (!m_pGammaList->SubclassDlgItem(IDC_RICOH_GAMMA, m_pHost)) {
      ControlMissing();
      return;
    }
    FillGammaPatterns();
  }
  CSliderPage::OnInitPage();
}

void CRicohAdjustPage::OnDestroyPage() {
  if (!Usable()) return;
  CSliderPage::OnDestroyPage();
  if (m_pGammaList->m_hWnd) m_pGammaList->UnsubclassWindow();
}

void CRicohAdjustPage::FillGammaPatterns() {
  if (!m_pHost || !m_pHost->m_hWnd) return;
  HWND list = GetDlgItem(m_pHost->m_hWnd, IDC_RICOH_GAMMA);
  if (!list) return;
  // Names are added only to an empty list; a second call would otherwise double them. CB_ERR is
  // negative and counts as empty too.
  if (SendMessageA(list, CB_GETCOUNT, 0, 0) <= 0) {
    for (int i = 0; i < kGammaPatterns; ++i) {
      const std::string name = afx::LoadString(IDS_RICOH_GAMMA_FIRST + i);
      SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
  const BYTE pattern = Scanner() ? Scanner()->m_nGammaPattern : 0;
  if (SendMessageA(list, CB_GETCURSEL, 0, 0) != pattern) SendMessageA(list, CB_SETCURSEL, pattern, 0);
}

void CRicohAdjustPage::OnRestore() {
  if (!Usable() || !m_pDriver) return;
  // The section has to be chosen before ReadInt, and it is the one the scanner's destructor writes
  // the pattern to.
  SetSection(IDS_RICOH_COLOR);
  if (Scanner()) Scanner()->m_nGammaPattern = LOBYTE(ReadInt(0, IDS_RICOH_GAMMA_KEY));
  FillGammaPatterns();
  CSliderPage::OnRestore();
}

void CRicohAdjustPage::OnDefaults() {
  if (!Usable() || !m_pDriver) return;
  if (Scanner()) Scanner()->m_nGammaPattern = 0;
  FillGammaPatterns();
  CSliderPage::OnDefaults();
}

void CRicohAdjustPage::OnGammaSelChange() {
  if (!m_pHost || !m_pHost->m_hWnd || !Scanner()) return;
  HWND list = GetDlgItem(m_pHost->m_hWnd, IDC_RICOH_GAMMA);
  // With nothing selected CB_GETCURSEL gives CB_ERR, and the device keeps its pattern.
  const LRESULT selection = list ? SendMessageA(list, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (selection != CB_ERR) Scanner()->m_nGammaPattern = LOBYTE(selection);
}
