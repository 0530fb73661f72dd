/*
 * Fills the colour page from the scanner object and writes each change by the user straight back
 * into it. Opening the page copies the scanner's states into the page's members and from there
 * into the controls; a click or a new choice runs the other way through UpdateData. The two
 * sliders are bound to driver fields and need no handler here.
 */
#include "hppages.h"

#include <string>

#include "afx/ddx.h"
#include "afx/module.h"
#include "except/zexception.h"
#include "hpscanner.h"
#include "scanjet_ids.h"

IMPLEMENT_DYNAMIC(CHpControlsPage, CSliderPage)

BEGIN_MESSAGE_MAP(CHpControlsPage, CSliderPage)
  ON_CBN_SELCHANGE(IDC_HP_FILTER, CHpControlsPage::OnFilterChange)
  ON_BN_CLICKED(IDC_HP_INVERSE, CHpControlsPage::OnInverseImage)
  ON_BN_CLICKED(IDC_HP_AUTOBK, CHpControlsPage::OnAutoBackground)
END_MESSAGE_MAP()

CHpControlsPage::CHpControlsPage(CTabPageDialog* host)
    : CSliderPage(IDD_HP_CONTROLS, host), m_nFilter(-1), m_nInverse(0), m_nAutoBackground(0) {
  SetPageName(IDS_HP_PAGE_COLOR);
  SetRestoreSection(IDS_HP_ADJUST);
  SetButtons(IDC_HP_DEFAULTS, IDC_HP_RESTORE);
  // The sliders are horizontal; the edits' and the profile's numbers are
  // taken as they read.
  SetVerticalScrolls(false);
  SetUncheckedValues(true);
  AddSlider({IDC_HP_INTENSITY, IDC_HP_INTENSITY_EDIT, 0, 255, 128, IDS_HP_BRIGHTNESS}, &CDeviceDriver::m_nBrightness);
  AddSlider({IDC_HP_CONTRAST, IDC_HP_CONTRAST_EDIT, 0, 255, 128, IDS_HP_CONTRAST}, &CDeviceDriver::m_nContrast);
}

CHpScanner* CHpControlsPage::Scanner() const { return static_cast<CHpScanner*>(m_pDriver); }

void CHpControlsPage::OnInitPage() {
  CSliderPage::OnInitPage();
  // On an unusable page the members keep the constructor's values and the scanner object is not
  // touched.
  if (!Usable()) return;
  const HWND host = m_pHost->m_hWnd;
  if (HWND combo = GetDlgItem(host, IDC_HP_FILTER)) {
    // Emptied first, so that a repeated initialisation does not list the names twice. The entries'
    // order gives the index kept in the scanner object.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (UINT id = IDS_HP_FILTER_1; id < IDS_HP_FILTER_1 + 4; ++id) {
      const std::string name = zb::GuardMemory([&] { return afx::LoadString(id); });
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
  CHpScanner* scanner = Scanner();
  // Through short, a stored 0xFFFF comes back as -1, which the combo box shows as no selection.
  m_nFilter = static_cast<short>(scanner->m_nFilterIndex);
  m_nInverse = scanner->m_nInverseState;
  m_nAutoBackground = scanner->m_nAutoBkState;
  UpdateData(FALSE);
}

void CHpControlsPage::DoDataExchange(CDataExchange* pDX) {
  CSliderPage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_HP_FILTER, m_nFilter);
  DDX_Check(pDX, IDC_HP_INVERSE, m_nInverse);
  DDX_Check(pDX, IDC_HP_AUTOBK, m_nAutoBackground);
}

void CHpControlsPage::OnFilterChange() {
  if (m_dwPageError != kPageGood) return;
  // This refreshes all the page's members, but each handler passes on just the one its control
  // belongs to.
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
