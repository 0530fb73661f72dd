#include "scanpartnerpages.h"

#include <memory>
#include <string>

#include "afx/module.h"
#include "devcommon/fujitsubuspage.h"
#include "devframe/scsi_res.h"
#include "except/zexception.h"
#include "scanpartner_ids.h"
#include "scanpartnerscanner.h"

namespace {
constexpr WORD kNeutral = 128;
}

IMPLEMENT_DYNAMIC(CScanPartnerBalancingPage, CSliderEditPage)

BEGIN_MESSAGE_MAP(CScanPartnerBalancingPage, CSliderEditPage)
  ON_BN_CLICKED(IDC_SP_DEFAULTS, CScanPartnerBalancingPage::OnDefaults)
  ON_BN_CLICKED(IDC_SP_RESTORE, CScanPartnerBalancingPage::OnRestore)
END_MESSAGE_MAP()

CScanPartnerBalancingPage::CScanPartnerBalancingPage(UINT templateId, CTabPageDialog* host)
    : CSliderEditPage(templateId, IDS_FJ_PAGE_IMAGE, host) {
  if (templateId == IDD_SP_BALANCING) {
    AddSlider(IDC_SP_RED, IDC_SP_RED_EDIT, 0, 255);
    AddSlider(IDC_SP_GREEN, IDC_SP_GREEN_EDIT, 0, 255);
    AddSlider(IDC_SP_BLUE, IDC_SP_BLUE_EDIT, 0, 255);
  }
  AddSlider(IDC_SP_BRIGHTNESS, IDC_SP_BRIGHTNESS_EDIT, 0, 255);
  AddSlider(IDC_SP_THRESHOLD, IDC_SP_THRESHOLD_EDIT, 0, 255);
}

std::vector<WORD*> CScanPartnerBalancingPage::Settings() const {
  CDeviceDriver* d = m_pDriver;
  if (m_sliders.size() == 5) return {&d->m_nRed, &d->m_nGreen, &d->m_nBlue, &d->m_nBrightness, &d->m_nThreshold};
  return {&d->m_nBrightness, &d->m_nThreshold};
}

std::vector<UINT> CScanPartnerBalancingPage::Keys() const {
  if (m_sliders.size() == 5) return {IDS_FJ_RED, IDS_FJ_GREEN, IDS_FJ_BLUE, IDS_FJ_BRIGHTNESS, IDS_SP_THRESHOLD};
  return {IDS_FJ_BRIGHTNESS, IDS_SP_THRESHOLD};
}

void CScanPartnerBalancingPage::OnInitPage() {
  if (!Usable() || !AttachControls()) return;
  CSliderEditPage::OnInitPage();
  const std::vector<WORD*> settings = Settings();
  for (size_t i = 0; i < settings.size(); ++i) InitSlider(i, static_cast<short>(*settings[i]));
  Log("Creation OK.");
}

void CScanPartnerBalancingPage::SaveControlValues() {
  if (!Usable() || !m_pHost || !m_pHost->m_hWnd) return;
  const std::vector<WORD*> settings = Settings();
  for (size_t i = 0; i < settings.size(); ++i)
    if (Item(m_sliders[i].edit)) *settings[i] = static_cast<WORD>(EditValue(i));
}

void CScanPartnerBalancingPage::OnDestroyPage() {
  SaveControlValues();
  CSliderEditPage::OnDestroyPage();
}

void CScanPartnerBalancingPage::OnDefaults() {
  if (!Usable()) return;
  const std::vector<WORD*> settings = Settings();
  for (size_t i = 0; i < settings.size(); ++i) {
    *settings[i] = kNeutral;
    MoveSlider(i, kNeutral);
  }
}

void CScanPartnerBalancingPage::OnRestore() {
  if (!Usable()) return;
  SetSection(IDS_FJ_COLOR);
  const std::vector<WORD*> settings = Settings();
  const std::vector<UINT> keys = Keys();
  for (size_t i = 0; i < settings.size(); ++i) {
    *settings[i] = static_cast<WORD>(ReadInt(kNeutral, keys[i]));
    MoveSlider(i, static_cast<short>(*settings[i]));
  }
}

// --- the page list --------------------------------------------------------------------

namespace {

const FujitsuBusPageIds kBusPage = {IDD_SP_BUS,        IDC_SP_LOGO,          IDC_SP_RESCAN,
                                    IDS_SCSI_SECTION,  IDS_SCSI_KEY_HOSTS,   IDS_SCSI_KEY_DEVICES,
                                    IDS_SCSI_KEY_LUNS};

}  // namespace

void CreateScanPartnerPages(CScanPartnerScanner* scanner, CTabPageDialog* host) {
  const UINT balancing = scanner->ScansColour() ? IDD_SP_BALANCING : IDD_SP_ADJUST;
  AddDevicePage(scanner, zb::NewOrThrow<CScanPartnerBalancingPage>(balancing, host), IDS_FJ_PAGE_IMAGE);
  CFujitsuScsiBusPage* bus = zb::NewOrThrow<CFujitsuScsiBusPage>(kBusPage, host);
  bus->SetPageName(IDS_FJ_PAGE_CUSTOM);
  bus->SetSearch(scanner->GetSearch());
  AddDevicePage(scanner, bus, IDS_FJ_PAGE_CUSTOM);
}
