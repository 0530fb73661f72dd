#include <memory>
#include <string>

#include "afx/module.h"
#include "coolscan_ids.h"
#include "devframe/devicepage.h"
#include "devframe/driverlog.h"
#include "nikonscanner.h"

WORD CNikonScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  try {
    // Each dialog gets pages of its own: the pages of an earlier dialog
    // belonged to its host.
    CPageListNode* fresh = Guarded([] { return new CPageListNode; });
    delete m_pPageList;
    m_pPageList = fresh;
    auto add = [&](UINT caption, CObject* page) {
      const std::string text = Guarded([&] { return afx::LoadString(caption); });
      if (!page || !m_pPageList->Add(text.c_str(), page)) {
        delete page;
        zb::ThrowMemoryException();
      }
    };
    add(IDS_NK_CUSTOM, CreateLogoPage(host, this, m_pfnBroadcast));
    m_pDriverLog->WriteDriverLine("Created pages OK.");
    return 1;
  } catch (CException* e) {
    if (!zb::IsMemoryException(e)) throw;
    e->Delete();
  } catch (const std::bad_alloc&) {
  }
  m_dwError = kExPageFailed;
  m_pDriverLog->DumpSettings("Failed to load a page.");
  return 0;
}
