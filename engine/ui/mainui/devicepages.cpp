// The adoption of the device module's pages by the main dialog.
#include <memory>
#include <new>
#include <vector>

#include "afx/pointers.h"
#include "binding/scannerds.h"
#include "deviceproxy.h"
#include "engine/basepage.h"
#include "entry/instance.h"
#include "mainui.h"
#include "support/scanner_ds_exception.h"

namespace {

void LogAndThrow(CMainUI* owner, DWORD code) {
  CZMainUIException* e = new CZMainUIException(owner, code);
  e->Log();
  throw e;
}

}  // namespace

void CMainUI::AddDevicePages() {
  ScannerDS* driver = m_pInstance ? m_pInstance->GetDriver() : nullptr;
  if (!driver || !driver->IsLoaded()) return;
  CDevicePageProxy* pending = nullptr;
  try {
    // Pages left in the module's list by an earlier dialog belong to a host
    // that is gone: only what this call made is adopted. A module that
    // empties its list first (the framework's do) leaves no more pages than
    // before, and all of them are new; one that appends leaves the earlier
    // dialog's pages in front.
    const WORD before = driver->GetTabPageCount();
    driver->CreatePages(this);
    const WORD count = driver->GetTabPageCount();
    if (count == 0) return;
    const WORD first = count > before ? before : 0;
    std::vector<char*> names(count, nullptr);
    std::vector<CObject*> pages(count, nullptr);
    driver->GetPageNames(names.data());
    driver->GetTabPages(pages.data());
    for (WORD i = first; i < count; ++i) {
      if (!pages[i]) continue;
      pending = zb::NewOrThrow<CDevicePageProxy>(m_pInstance, this);
      pending->SetDevicePage(pages[i]);
      const char* name = afx::IsReadableText(names[i], 256) ? names[i] : "";
      if (CDevicePageProxy::DevicePageKind(pages[i]) == kPageKindJoin) {
        // Only an engine composite page takes sub-pages (a proxy's kind
        // looks alike, but it is none).
        CTABPage* engine = FindPageByName(name);
        CBasePage* composite = engine && engine->IsKindOf(RUNTIME_CLASS(CBasePage)) ? static_cast<CBasePage*>(engine)
                                                                                      : nullptr;
        if (composite) {
          zb::GuardMemory([&] { composite->AddSubPage(pending); });
        } else {
          delete pending;
        }
        pending = nullptr;
        continue;
      }
      zb::GuardMemory([&] { m_deviceProxies.push_back(pending); });
      CDevicePageProxy* proxy = pending;
      pending = nullptr;
      try {
        AddPage(name, proxy);
      } catch (...) {
        m_deviceProxies.pop_back();
        delete proxy;
        throw;
      }
    }
  } catch (CException* e) {
    delete pending;
    if (e && e->IsKindOf(RUNTIME_CLASS(CZScannerDSException))) {
      e->Delete();
      LogAndThrow(this, CZMainUIException::EX_PREVIEW);
    }
    if (zb::IsMemoryException(e)) {
      e->Delete();
      LogAndThrow(this, 2);
    }
    throw;
  } catch (const std::bad_alloc&) {
    delete pending;
    LogAndThrow(this, 2);
  }
}

void CMainUI::DeleteDeviceProxies() {
  while (!m_deviceProxies.empty()) {
    CDevicePageProxy* proxy = m_deviceProxies.back();
    m_deviceProxies.pop_back();
    for (CTABPage*& entry : m_pages)
      if (entry == proxy) entry = nullptr;
    if (m_pCurrentPage == proxy) m_pCurrentPage = nullptr;
    delete proxy;
  }
}
