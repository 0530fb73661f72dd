#include "engine/basepage.h"

#include "afx/catchall.h"

IMPLEMENT_DYNAMIC(CBasePage, CTABPage)

CBasePage::CBasePage(LPCSTR templateName, CTabPageDialog* host) : CTABPage(templateName, host) {
  PageKind = kPageKindComposite;
}

CBasePage::CBasePage(UINT templateId, CTabPageDialog* host) : CTABPage(templateId, host) {
  PageKind = kPageKindComposite;
}

CBasePage::CBasePage(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule)
    : CTABPage(templateId, host, resourceModule) {
  PageKind = kPageKindComposite;
}

CBasePage::~CBasePage() {
  // The sub-pages' controls go before the sub-pages themselves.
  if (m_pControls) afx::CatchAllVoid([&] { CBasePage::DestroyControls(); });
  for (CTABPage* page : m_subPages) delete page;
  m_subPages.clear();
}

void CBasePage::AddSubPage(CTABPage* page) {
  if (!page) return;
  m_subPages.push_back(page);
  PageKind |= kPageKindHasSubPages;
}

BOOL CBasePage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CTABPage::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  for (CTABPage* page : m_subPages)
    if (page && page->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return FALSE;
}

BOOL CBasePage::CreateAtPlaceholder(UINT placeholderId, CTabPageDialog* host) {
  if (!CTABPage::CreateAtPlaceholder(placeholderId, host)) return FALSE;
  for (CTABPage* page : m_subPages)
    if (page && !page->CreateAtPlaceholder(placeholderId, host)) return FALSE;
  return TRUE;
}

WORD CBasePage::DestroyControls() {
  if (!CTABPage::DestroyControls()) return 0;
  for (CTABPage* page : m_subPages)
    if (page && !page->DestroyControls()) return 0;
  return 1;
}

LRESULT CBasePage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CTABPage::ProcessExtraMsg(message, wParam, lParam) != 0 ? -1 : 0;
  for (CTABPage* page : m_subPages)
    if (page && page->ProcessExtraMsg(message, wParam, lParam) == 0) result = 0;
  return result;
}

void CBasePage::ReceiveNotify(WORD code, WORD wParam, DWORD lParam) {
  CTABPage::ReceiveNotify(code, wParam, lParam);
  for (CTABPage* page : m_subPages)
    if (page) page->ReceiveNotify(code, wParam, lParam);
}

void CBasePage::DoDataExchange(CDataExchange* pDX) {
  CTABPage::DoDataExchange(pDX);
  for (CTABPage* page : m_subPages)
    if (page) page->DoDataExchange(pDX);
}
