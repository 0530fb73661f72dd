#include "devcommon/addpage.h"

#include <memory>
#include <string>

#include "afx/module.h"
#include "devframe/devicepage.h"
#include "except/zexception.h"

void AddDevicePage(CDeviceDriver* driver, CDevicePage* page, UINT titleId) {
  std::unique_ptr<CDevicePage> owned(page);
  page->SetDriver(driver);
  page->SetBroadcast(driver->m_pfnBroadcast);
  const std::string title = zb::GuardMemory([&] { return afx::LoadString(titleId); });
  if (!driver->m_pPageList || !driver->m_pPageList->Add(title.c_str(), page)) zb::ThrowMemoryException();
  owned.release();
}
