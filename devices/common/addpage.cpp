/*
 * Attaches a page to its driver and adds it under a title.
 */
#include "devcommon/addpage.h"

#include "devframe/devicepage.h"

void AddDevicePage(CDeviceDriver* driver, CDevicePage* page, UINT titleId) {
  driver->AddTitledPage(titleId, CDevicePage::Attach(page, driver, driver->m_pfnBroadcast));
}
