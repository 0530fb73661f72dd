// Tab pages and their host: the one declaration that the engine and every
// device module build.
//
// A page (CTABPage) is a windowless command target that creates the controls
// of its own dialog template directly on the host dialog when its tab is
// chosen and destroys them when another tab is chosen. The host
// (CTabPageDialog) is a dialog with a tab strip, a list of pages, a current
// page and a broadcast of page notifications from any page to the host and
// to every page.
//
// A device page lives in its device module but creates its controls on the
// engine's host: it reads the host's window handle and m_bPagesLockUpdate and
// calls the host's virtual operations; the engine reads a device page's
// m_bSending and PageKind in place. Both sides compile this header with the
// same class library, so the layouts and the order of the virtual operations
// below are the contract. The static_asserts at the end pin the offsets the
// other side reads; tests check the virtual slots.
//
// CTABPage layout (32-bit Windows, 2-byte packing):
//   offset  field                 width
//        0  virtual table pointer     4
//        4  m_lpszTemplateName        4   resource name, or id in resource-id form
//        8  m_pControls               4   HWND array ended by 0; null without controls
//       12  m_hControls               4   local-memory handle of that array
//       16  m_nControls               2   item count of the template
//       18  m_pHost                   4
//       22  m_bSending                2   read by the engine
//       24  m_hInstance               4   module of the template
//       28  PageKind                  2   read by the engine
//       30  m_bDestroying             2
//       32  (size)
// Win32 handles are 32 bits wide; the flags and counts keep their 16 bits.
//
// CTabPageDialog: the class library's CDialog, then (2-byte packing)
// m_bPagesLockUpdate, m_bBoxedPageArea, m_nPageAreaId, m_nTabListId (16-bit
// each), m_pages, m_pCurrentPage, m_tabList, m_bSending, m_bOwnsPages, and
// behind them what only the engine uses. The window handle is the CWnd
// part's m_hWnd.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "afx/cmdtarget.h"
#include "afx/dialog.h"
#include "pages/tablist.h"

class CTabPageDialog;

// Page notifications: a 16-bit code, a 16-bit wParam and a 32-bit lParam (a
// number, or a pointer to the sender's data valid during the delivery).
constexpr WORD kPageNotifyFirst = 4096;
constexpr WORD kPageNotifyLast = 4137;

// PageKind values.
constexpr WORD kPageKindPlain = 0;       // a tab of its own
constexpr WORD kPageKindComposite = 1;   // an engine page that takes sub-pages
constexpr WORD kPageKindJoin = 2;        // a device page shown in the engine page of its name
constexpr WORD kPageKindHasSubPages = 0x80;
constexpr WORD kPageKindProxy = 0x81;

// Window message of a help request and the form a page receives it in:
// (kWmHelp, VK_F1, 0). Windows delivers WM_HELP with a HELPINFO pointer in
// lParam, which is not a page's help request.
constexpr UINT kWmHelp = 0x0053;
// Resource type of help maps.
constexpr WORD kHelpMapType = 4096;

namespace pages {

// Window-update locks of pages and hosts (LockWindowUpdate; null unlocks).
// A test may install a hook in its module to see them.
using LockUpdateHook = BOOL (*)(HWND window);
void SetLockUpdateHook(LockUpdateHook hook);
BOOL LockUpdates(HWND window);

// The top-left corner of the host's control `placeholderId` in the host's
// client coordinates: where a page's template origin goes. False when the
// host has no such control.
bool PlaceholderCorner(HWND host, UINT placeholderId, POINT* corner);

// A sending flag (a page's or the host's) set for one broadcast and cleared
// however the broadcast ends.
class SendingScope {
 public:
  explicit SendingScope(WORD& flag) : m_flag(flag) { m_flag = 1; }
  ~SendingScope() { m_flag = 0; }
  SendingScope(const SendingScope&) = delete;
  SendingScope& operator=(const SendingScope&) = delete;

 private:
  WORD& m_flag;
};

}  // namespace pages

#pragma pack(push, 2)

class CTABPage : public CCmdTarget {
  DECLARE_DYNAMIC(CTABPage)
 public:
  // The template by name or by id; the host is remembered, not attached (the
  // host's AddPage does that). The resource module is the module this code
  // is built into unless one is given.
  CTABPage(LPCSTR templateName, CTabPageDialog* host);
  CTABPage(UINT templateId, CTabPageDialog* host);
  CTABPage(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule);
  // Destroys controls that still exist.
  ~CTABPage() override;
  CTABPage(const CTABPage&) = delete;
  CTABPage& operator=(const CTABPage&) = delete;

  // --- virtual operations, in their slot order --------------------------------
  // A control just created from the template: hands it to the host's
  // PrepareControl.
  virtual void PrepareControl(HWND control);
  // The controls at the position of the host's control `placeholderId` (a
  // non-null host replaces the stored one): 1 created, 0 when the host has
  // no such control or the creation failed.
  virtual BOOL CreateAtPlaceholder(UINT placeholderId, CTabPageDialog* host);
  // The controls with the template's origin at (x, y) in host client pixels:
  // OnBeforeCreate, the controls, dialog-init data, OnInitPage. 1 created.
  virtual BOOL CreateControls(int x, int y, CTabPageDialog* host);
  // Data exchange with the controls (save: controls to fields); 0 while the
  // controls are being destroyed, after a failed validation or an error.
  virtual BOOL UpdateData(BOOL save);
  // DoDataExchange with an exchange the caller built.
  virtual void SettingsDoData(CDataExchange* pDX);
  // OnDestroyPage, the controls destroyed, OnAfterDestroy; always 1.
  virtual WORD DestroyControls();
  // A window message of the host: -1 = not handled.
  virtual LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnBeforeCreate();
  virtual void OnInitPage();
  virtual void OnDestroyPage();
  virtual void OnAfterDestroy();
  virtual void ProcessNotification(WORD code, WORD wParam, DWORD lParam);
  // Broadcasts through the host with m_bSending set.
  virtual void NotifyParent(WORD code, WORD wParam, DWORD lParam);
  // ProcessNotification unless this page is the sender.
  virtual void ReceiveNotify(WORD code, WORD wParam, DWORD lParam);
  // Points the exchange at the host, so that control ids resolve there.
  virtual void DoDataExchange(CDataExchange* pDX);

  // --- other operations ---------------------------------------------------------
  LPCSTR GetTemplateName() const { return m_lpszTemplateName; }
  CTabPageDialog* GetHost() const { return m_pHost; }
  bool HasControls() const { return m_pControls != nullptr; }
  // The controls in template order (null entries for controls that could not
  // be made), empty without controls.
  std::vector<HWND> GetControls() const;

  // --- fields (order and widths are the contract) -----------------------------
  LPCSTR m_lpszTemplateName;
  HWND* m_pControls;
  HLOCAL m_hControls;
  WORD m_nControls;
  CTabPageDialog* m_pHost;
  WORD m_bSending;
  HINSTANCE m_hInstance;
  WORD PageKind;
  WORD m_bDestroying;

 protected:
  // The template-to-controls step of CreateControls: 1 built.
  BOOL CreateControlsFromTemplate(int x, int y);
};

class CTabPageDialog : public CDialog {
  DECLARE_DYNAMIC(CTabPageDialog)
 public:
  // The dialog part with that template and parent; no window yet. The tab
  // strip object registers its window class, so the template's strip can be
  // created.
  CTabPageDialog(UINT templateId, CWnd* parent);
  // Destroys the window while this object is still whole (the current page's
  // controls go with WM_DESTROY), then deletes the pages when it owns them.
  ~CTabPageDialog() override;

  // --- virtual operations added to the dialog's, in their slot order ---------
  // The frame around the page area (device context, page-area rectangle).
  virtual void DrawPageFrame(HDC dc, const RECT& rect);
  // A notification to OnPageNotify (unless the dialog itself sends it) and
  // then to every page, last first; the sending page skips itself.
  virtual void Broadcast(WORD code, WORD wParam, DWORD lParam);
  // The dialog's own handling of notifications: nothing here.
  virtual void OnPageNotify(WORD code, WORD wParam, DWORD lParam);
  // A control an engine page has just created: nothing here.
  virtual void PrepareControl(HWND control);
  // Command routing to the current page when the dialog does not handle the
  // command itself: the page's answer.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

  // --- other operations ---------------------------------------------------------
  BOOL SetTabListId(UINT id);
  BOOL SetPageAreaId(UINT id);
  // A tab with the text, and the page behind it (tab index = page index).
  void AddPage(const char* tabText, CTABPage* page);
  CTABPage* GetPage(int index) const;
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  // The page of the first tab with exactly that text, or null.
  CTABPage* FindPageByName(const char* text) const;
  // Without a current page the page at index becomes current and gets its
  // controls; the strip then selects the tab (whose notification switches
  // pages when another page was current).
  void SelectPage(int index);
  // The strip's selection changed: leaves the current page (when its values
  // pass) and shows the page of the new tab.
  void SwitchPage();
  // A notification the dialog itself originates: reaches the pages only.
  void SendNotify(WORD code, WORD wParam, DWORD lParam);
  // Deletes the pages, last first; 0 (and the rest kept) at a null page.
  BOOL DeleteAllPages();
  CTABPage* GetCurrentPage() const { return m_pCurrentPage; }
  CTabList& GetTabList() { return m_tabList; }

  // F1: the help map of the current page when the focus is in the page area
  // or on the tab strip, else the dialog's own; WinHelp with the map's
  // dialog context. Without a map the current page answers (kWmHelp, VK_F1,
  // 0). TRUE when either handled it.
  BOOL OnHelpKey();
  // The help file F1 opens (default: the module's path with the extension
  // "hlp").
  void SetHelpFile(const std::string& path) { m_strHelpFile = path; }
  const std::string& GetHelpFile() const { return m_strHelpFile; }
  // A copy of the help map of this library named `name` (type 4096); empty
  // when there is none.
  static std::vector<DWORD> LoadHelpMap(LPCSTR name);

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- fields (order and widths are the contract) -----------------------------
  WORD m_bPagesLockUpdate;
  WORD m_bBoxedPageArea;
  WORD m_nPageAreaId;
  WORD m_nTabListId;
  std::vector<CTABPage*> m_pages;
  CTABPage* m_pCurrentPage;
  CTabList m_tabList;
  WORD m_bSending;
  WORD m_bOwnsPages;
  // Behind the shared fields: the engine's own.
  std::string m_strHelpFile;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
};

#pragma pack(pop)

// Every offset the other side reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CTABPage, m_lpszTemplateName) == 4, "page: template name");
static_assert(offsetof(CTABPage, m_pControls) == 8, "page: control array");
static_assert(offsetof(CTABPage, m_hControls) == 12, "page: control block");
static_assert(offsetof(CTABPage, m_nControls) == 16, "page: control count");
static_assert(offsetof(CTABPage, m_pHost) == 18, "page: host");
static_assert(offsetof(CTABPage, m_bSending) == 22, "page: sending flag");
static_assert(offsetof(CTABPage, m_hInstance) == 24, "page: resource module");
static_assert(offsetof(CTABPage, PageKind) == 28, "page: kind");
static_assert(offsetof(CTABPage, m_bDestroying) == 30, "page: destroying flag");
static_assert(sizeof(CTABPage) == 32, "page: size");
static_assert(offsetof(CTabPageDialog, m_hWnd) == 4, "host: window handle");
static_assert(offsetof(CTabPageDialog, m_bPagesLockUpdate) == sizeof(CDialog), "host: pages-lock flag");
static_assert(offsetof(CTabPageDialog, m_bPagesLockUpdate) == 52, "host: pages-lock flag");
static_assert(offsetof(CTabPageDialog, m_bBoxedPageArea) == 54, "host: boxed page area");
static_assert(offsetof(CTabPageDialog, m_nPageAreaId) == 56, "host: page area id");
static_assert(offsetof(CTabPageDialog, m_nTabListId) == 58, "host: tab strip id");
#pragma GCC diagnostic pop
