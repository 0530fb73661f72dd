/*
 * Builds the scanner's two property pages. The template chosen for the first page also decides its
 * sliders, since the page's constructor compares the template id to leave out the colour rows.
 * Each slider is tied to a driver field that the scan start reads, so page and scan share the same
 * values.
 */
#include "scanpartnerpages.h"

#include <memory>
#include <string>

#include "afx/module.h"
#include "devcommon/addpage.h"
#include "devcommon/fujitsubuspage.h"
#include "devframe/scsi_res.h"
#include "except/zexception.h"
#include "scanpartner_ids.h"
#include "scanpartnerscanner.h"

namespace {
// Equals the default the capability handlers store on a reset; change both together.
constexpr short kNeutral = 128;
}

IMPLEMENT_DYNAMIC(CScanPartnerBalancingPage, CSliderPage)

CScanPartnerBalancingPage::CScanPartnerBalancingPage(UINT templateId, CTabPageDialog* host)
    : CSliderPage(templateId, host) {
  SetPageName(IDS_FJ_PAGE_IMAGE);
  SetRestoreSection(IDS_FJ_COLOR);
  SetButtons(IDC_SP_DEFAULTS, IDC_SP_RESTORE);
  SetVerticalScrolls(false);
  // The three planes only on the colour model's template.
  static const DeviceSlider kRows[] = {
      {{IDC_SP_RED, IDC_SP_RED_EDIT, 0, 255, kNeutral, IDS_FJ_RED}, &CDeviceDriver::m_nRed},
      {{IDC_SP_GREEN, IDC_SP_GREEN_EDIT, 0, 255, kNeutral, IDS_FJ_GREEN}, &CDeviceDriver::m_nGreen},
      {{IDC_SP_BLUE, IDC_SP_BLUE_EDIT, 0, 255, kNeutral, IDS_FJ_BLUE}, &CDeviceDriver::m_nBlue},
      {{IDC_SP_BRIGHTNESS, IDC_SP_BRIGHTNESS_EDIT, 0, 255, kNeutral, IDS_FJ_BRIGHTNESS}, &CDeviceDriver::m_nBrightness},
      {{IDC_SP_THRESHOLD, IDC_SP_THRESHOLD_EDIT, 0, 255, kNeutral, IDS_SP_THRESHOLD}, &CDeviceDriver::m_nThreshold},
  };
  // On the two-slider template the colour controls do not exist, so their three rows are skipped
  // and only brightness and threshold are added.
  for (const DeviceSlider& row : kRows) {
    if (templateId != IDD_SP_BALANCING && row.spec.sliderId != IDC_SP_BRIGHTNESS &&
        row.spec.sliderId != IDC_SP_THRESHOLD)
      continue;
    AddSlider(row.spec, row.field);
  }
}

// --- the page list --------------------------------------------------------------------

namespace {

const FujitsuBusPageIds kBusPage = {IDD_SP_BUS,        IDC_SP_LOGO,          IDC_SP_RESCAN,
                                    IDS_SCSI_SECTION,  IDS_SCSI_KEY_HOSTS,   IDS_SCSI_KEY_DEVICES,
                                    IDS_SCSI_KEY_LUNS};

}  // namespace

void CreateScanPartnerPages(CScanPartnerScanner* scanner, CTabPageDialog* host) {
  // Must remain one of the two templates the page's constructor tells apart.
  const UINT balancing = scanner->ScansColour() ? IDD_SP_BALANCING : IDD_SP_ADJUST;
  // Pages are added in this order, image first. CreatePages empties the list beforehand and
  // handles exceptions from here.
  AddDevicePage(scanner, zb::NewOrThrow<CScanPartnerBalancingPage>(balancing, host), IDS_FJ_PAGE_IMAGE);
  AddFujitsuBusPage(scanner, kBusPage, host);
}
