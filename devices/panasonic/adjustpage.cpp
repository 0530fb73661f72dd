/*
 * Builds a slider page whose controls read and write the scanner object directly. The first three
 * rows bind to fields of the base driver class, while the edge emphasis goes through two small
 * functions because its field is a BYTE of the derived scanner.
 */
#include "adjustpage.h"

#include "panasonic_ids.h"
#include "panasonicscanner.h"

IMPLEMENT_DYNAMIC(CPanasonicAdjustPage, CSliderPage)

CPanasonicAdjustPage::CPanasonicAdjustPage(CTabPageDialog* host) : CSliderPage(IDD_PAN_ADJUST, host) {
  SetPageName(IDS_PAN_ADJUST_PAGE);
  SetRestoreSection(IDS_PAN_ADJUST);
  SetButtons(IDC_PAN_DEFAULTS, IDC_PAN_RESTORE);
  // Saved, restored and set to their defaults in this order.
  static const DeviceSlider kRows[] = {
      {{IDC_PAN_CONTRAST, IDC_PAN_CONTRAST_EDIT, 0, 255, 128, IDS_PAN_CONTRAST}, &CDeviceDriver::m_nContrast},
      {{IDC_PAN_BRIGHTNESS, IDC_PAN_BRIGHTNESS_EDIT, 0, 255, 128, IDS_PAN_BRIGHTNESS}, &CDeviceDriver::m_nBrightness},
      {{IDC_PAN_THRESHOLD, IDC_PAN_THRESHOLD_EDIT, 0, 255, 128, IDS_PAN_THRESHOLD}, &CDeviceDriver::m_nThreshold},
  };
  for (const DeviceSlider& row : kRows) AddLowByteSlider(row.spec, row.field);
  // The edge emphasis within the levels the scanner takes, the edit too.
  AddSlider({IDC_PAN_EDGE, IDC_PAN_EDGE_EDIT, 0, kMaxEdgeEmphasis, 0, IDS_PAN_EDEMP},
            [this] { return static_cast<short>(Scanner()->m_byEdgeEmphasis); },
            [this](short v) { Scanner()->m_byEdgeEmphasis = CPanasonicScanner::LimitEdgeEmphasis(v); });
}

// The cast is unchecked, so the page must be attached to a CPanasonicScanner before a slider is
// used, as CreatePages does.
CPanasonicScanner* CPanasonicAdjustPage::Scanner() const { return static_cast<CPanasonicScanner*>(m_pDriver); }
