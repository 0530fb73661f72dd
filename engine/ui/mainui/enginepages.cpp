// The engine pages of the main dialog, on their templates 8 (Layout), 5
// (scan settings) and 6 (system).
#include "enginepages.h"

#include "afx/module.h"
#include "engine/basepage.h"
#include "except/zexception.h"
#include "mainui.h"
#include "page_services.h"

CTABPage* NewLayoutPage(CMainUI* dialog) { return NewEngineLayoutPage(dialog); }

CBasePage* NewScanSettingsPage(CMainUI* dialog) {
  return static_cast<CBasePage*>(NewEngineScanSettingsPage(dialog));
}

CTABPage* NewSystemPage(CMainUI* dialog) { return NewEngineSystemPage(dialog); }

// ---------------------------------------------------------------------------
// The dialog's side

void CMainUI::AddEnginePage(UINT textId, CTABPage* page) {
  const std::string text = zb::GuardMemory([&] { return afx::LoadString(textId); });
  AddPage(text.c_str(), page);
}

void CMainUI::CreateEnginePages() {
  // Once per dialog object: a window made again from the same object keeps
  // its pages (asking the device again would delete the pages its proxies
  // hold).
  if (m_pLayoutPage || m_pScanSettingsPage) return;
  // Notifications sent before a page is in the list do not reach it: the
  // Layout page is built first, the scan settings page after it, the device
  // pages after both.
  m_pLayoutPage = NewLayoutPage(this);
  AddEnginePage(IDS_MAINUI_TAB_LAYOUT, m_pLayoutPage);
  m_pScanSettingsPage = NewScanSettingsPage(this);
  AddEnginePage(IDS_MAINUI_TAB_CUSTOM, m_pScanSettingsPage);
  AddDevicePages();
}

void CMainUI::DeleteEnginePages() {
  // Out of the page list first: nothing may reach a deleted page.
  auto drop = [&](CTABPage* page) {
    if (!page) return;
    for (CTABPage*& entry : m_pages)
      if (entry == page) entry = nullptr;
    if (m_pCurrentPage == page) m_pCurrentPage = nullptr;
    delete page;
  };
  drop(m_pLayoutPage);
  m_pLayoutPage = nullptr;
  drop(m_pScanSettingsPage);
  m_pScanSettingsPage = nullptr;
  drop(m_pSystemPage);
  m_pSystemPage = nullptr;
}
