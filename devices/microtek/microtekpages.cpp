#include "microtekpages.h"

#include "except/zexception.h"

#include "microtek_ids.h"
#include "microtekscanner.h"

IMPLEMENT_DYNAMIC(CMicrotekBalancingPage, CSliderPage)
IMPLEMENT_DYNAMIC(CMicrotekAdjustPage, CSliderPage)

// --- Color -------------------------------------------------------------------------

CMicrotekBalancingPage::CMicrotekBalancingPage(CTabPageDialog* host)
    : CSliderPage(IDD_MTK_BALANCING, host), m_bGrayOnly(0) {
  SetPageName(IDS_MTK_PAGE_COLOR);
  SetRestoreSection(IDS_MTK_ADJUST);
  SetButtons(IDC_MTK_DEFAULTS, IDC_MTK_RESTORE);
  static const DeviceSlider kRows[] = {
      {{IDC_MTK_RED_SLIDER, IDC_MTK_RED_EDIT, 0, 255, 128, IDS_MTK_RED}, &CDeviceDriver::m_nRed},
      {{IDC_MTK_GREEN_SLIDER, IDC_MTK_GREEN_EDIT, 0, 255, 128, IDS_MTK_GREEN}, &CDeviceDriver::m_nGreen},
      {{IDC_MTK_BLUE_SLIDER, IDC_MTK_BLUE_EDIT, 0, 255, 128, IDS_MTK_BLUE}, &CDeviceDriver::m_nBlue},
      {{IDC_MTK_BRIGHTNESS_SLIDER, IDC_MTK_BRIGHTNESS_EDIT, 0, 255, 128, IDS_MTK_BRIGHTNESS},
       &CDeviceDriver::m_nBrightness},
      {{IDC_MTK_CONTRAST_SLIDER, IDC_MTK_CONTRAST_EDIT, 0, 255, 128, IDS_MTK_CONTRAST}, &CDeviceDriver::m_nContrast},
  };
  for (const DeviceSlider& row : kRows) AddLowByteSlider(row.spec, row.field);
}

void CMicrotekBalancingPage::SetGrayOnly() {
  m_bGrayOnly = 1;
  for (int i = 0; i < 3; ++i) SetSliderActive(i, false);
}

// --- Adjust ------------------------------------------------------------------------

CMicrotekAdjustPage::CMicrotekAdjustPage(CTabPageDialog* host) : CSliderPage(IDD_MTK_ADJUST, host) {
  SetPageName(IDS_MTK_PAGE_ADJUST);
  SetRestoreSection(IDS_MTK_ADJUST);
  SetButtons(IDC_MTK_DEFAULTS, IDC_MTK_RESTORE);
  struct Row {
    SliderSpec spec;
    BYTE CMicrotekScanner::*field;
  };
  static const Row kRows[] = {
      {{IDC_MTK_VELOCITY_SLIDER, IDC_MTK_VELOCITY_EDIT, 1, 7, 7, IDS_MTK_VELOCITY}, &CMicrotekScanner::m_byVelocity},
      {{IDC_MTK_SHADOW_SLIDER, IDC_MTK_SHADOW_EDIT, 0, 255, 0, IDS_MTK_SHADOW}, &CMicrotekScanner::m_byShadow},
      {{IDC_MTK_HIGHLIGHT_SLIDER, IDC_MTK_HIGHLIGHT_EDIT, 0, 255, 0, IDS_MTK_HIGHLIGHT},
       &CMicrotekScanner::m_byHighlight},
      {{IDC_MTK_GRAIN_SLIDER, IDC_MTK_GRAIN_EDIT, 0, 11, 0, IDS_MTK_GRAIN_KEY}, &CMicrotekScanner::m_byGrain},
  };
  for (const Row& row : kRows) {
    BYTE CMicrotekScanner::*field = row.field;
    AddSlider(
        row.spec, [this, field] { return static_cast<short>(Scanner()->*field); },
        [this, field](short v) { Scanner()->*field = static_cast<BYTE>(v); });
  }
}

CMicrotekScanner* CMicrotekAdjustPage::Scanner() const { return static_cast<CMicrotekScanner*>(m_pDriver); }

// --- the scanner's pages -------------------------------------------------------------

WORD CMicrotekScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  auto own = [&](CDevicePage* page) { return CDevicePage::Attach(page, this, m_pfnBroadcast); };
  return MakePages("Created pages OK.", [&] {
    AddTitledPage(IDS_MTK_PAGE_CUSTOM, CreateLogoPage(host, this, m_pfnBroadcast));
    CMicrotekBalancingPage* balancing = zb::NewOrThrow<CMicrotekBalancingPage>(host);
    own(balancing);
    if (m_wColorSetup == 0) balancing->SetGrayOnly();
    AddTitledPage(IDS_MTK_PAGE_COLOR, balancing);
    AddTitledPage(IDS_MTK_PAGE_ADJUST, own(zb::NewOrThrow<CMicrotekAdjustPage>(host)));
  });
}
