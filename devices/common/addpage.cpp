#include "devcommon/addpage.h"

#include "devframe/devicepage.h"

void AddDevicePage(CDeviceDriver* driver, CDevicePage* page, UINT titleId) {
  page->SetDriver(driver);
  page->SetBroadcast(driver->m_pfnBroadcast);
  driver->AddTitledPage(titleId, page);
}
