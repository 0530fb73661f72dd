// The engine's stand-in for one page of the device module. The page object
// lives in the module and is reached only through the device binding's page
// entry points; the proxy is an engine page (template 9, which it never
// builds) that forwards each page operation there. It belongs to the main
// dialog, or to the composite page that adopted it.
#pragma once

#include <windows.h>

#include "pages/tabpage.h"

class CDataSourceInstance;
class CObject;

class CDevicePageProxy : public CTABPage {
 public:
  // The proxy's own template id: the engine carries no such template and no
  // help map of that name.
  static constexpr UINT kTemplateId = 9;

  CDevicePageProxy(CDataSourceInstance* instance, CTabPageDialog* host);
  ~CDevicePageProxy() override;

  void SetDevicePage(CObject* page) { m_pDevicePage = page; }
  CObject* GetDevicePage() const { return m_pDevicePage; }
  bool IsNotCreated() const { return m_bNotCreated != 0; }

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  // The device page's controls at the placeholder's corner, on the proxy's
  // current host (handed to the device page every time).
  BOOL CreateAtPlaceholder(UINT placeholderId, CTabPageDialog* host) override;
  WORD DestroyControls() override;
  // -1 until the page was first created; then the device page's answer.
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  // Skipped while the device page itself is broadcasting.
  void ReceiveNotify(WORD code, WORD wParam, DWORD lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The device page's PageKind, read in place; 0 when the object is not
  // readable as a page.
  static WORD DevicePageKind(CObject* page);

 private:
  // The device page's sending flag, read in place (0 when not readable).
  WORD DevicePageSending() const;
  bool Usable() const;

  CObject* m_pDevicePage;
  CDataSourceInstance* m_pInstance;
  WORD m_bNotCreated;
};
