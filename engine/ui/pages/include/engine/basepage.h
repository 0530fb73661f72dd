// The composite tab page: a page that carries sub-pages. Its own controls
// and those of every sub-page are created in the same page area, each
// template placed at the same corner, and every request of the host goes to
// the page itself first and then to the sub-pages in the order they were
// added. The engine's "Custom" page (the scan settings) is one; device pages
// that ask to join it become its sub-pages through their proxies.
#pragma once

#include <windows.h>

#include <vector>

#include "pages/tabpage.h"

class CBasePage : public CTABPage {
  DECLARE_DYNAMIC(CBasePage)
 public:
  CBasePage(LPCSTR templateName, CTabPageDialog* host);
  CBasePage(UINT templateId, CTabPageDialog* host);
  CBasePage(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule);
  // Deletes the sub-pages, first to last.
  ~CBasePage() override;

  // Takes ownership of the sub-page and marks this page as holding one.
  void AddSubPage(CTABPage* page);
  const std::vector<CTABPage*>& GetSubPages() const { return m_subPages; }

  // Itself, then the sub-pages; the first failure ends with 0.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL CreateAtPlaceholder(UINT placeholderId, CTabPageDialog* host) override;
  WORD DestroyControls() override;
  // -1 (not handled) only when itself and every sub-page answer non-zero; a
  // sub-page that answers 0 (handled, answer 0) makes it 0.
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ReceiveNotify(WORD code, WORD wParam, DWORD lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  std::vector<CTABPage*> m_subPages;
};
