// The device modules' tab pages. A device page creates the controls of one
// of its module's templates on the engine's page host; the engine reaches it
// only through the page entry points (FUNC10 .. FUNC13, FUNC17, FUNC18),
// which find it as a CPageEntryTarget.
//
// CDevicePage knows its device object, logs through the device log, sends
// notifications through the engine's broadcast entry (EXBROADCASTMSG), gives
// its controls the device font and the 3-D look, answers F1 with its help
// map's context and passes other host messages to the module's own control
// objects. CDevicePageEx is a page shown inside the engine page of the same
// tab name (PageKind 2); CLogoPage is the framework's picture page.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "afx/controls.h"
#include "devframe/devicedriver.h"
#include "devframe/pageentry.h"
#include "devframe/profilesection.h"
#include "pages/tabpage.h"

class CLogoButton;

// A window object without state of its own whose default window procedure
// answers -1: the page's stand-in for the host window while it passes a
// message to its control objects, and the temporary object of a handle the
// page does not hold.
class TmpDllDlg : public CWnd {
  DECLARE_DYNCREATE(TmpDllDlg)
 public:
  TmpDllDlg() = default;
  // Names a window without holding it (never destroys it).
  void Name(HWND hWnd) {
    m_hWnd = hWnd;
    m_bTemporary = true;
  }

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Page status codes (m_dwPageError).
constexpr DWORD kPageGood = 0;
constexpr DWORD kPageNoMemory = 1;   // "Memory exception during item allocation."
constexpr DWORD kPageNoParent = 2;   // "No parent."
constexpr DWORD kPageNoControl = 3;  // "Failed to access visual item."

class CDevicePage : public CTABPage, public CProfileSection, public CPageEntryTarget {
  DECLARE_DYNAMIC(CDevicePage)
 public:
  CDevicePage(LPCSTR templateName, CTabPageDialog* host);
  CDevicePage(UINT templateId, CTabPageDialog* host);
  CDevicePage(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule);
  ~CDevicePage() override;

  // --- CTABPage operations it replaces -----------------------------------------
  // The device font and, when the engine offers it, the 3-D look; the host's
  // PrepareControl is not called.
  void PrepareControl(HWND control) override;
  // F1 (kWmHelp, VK_F1, 0): WinHelp with the help map's dialog context on the
  // module's help file, 1; 0 without a map, controls or host window. Any
  // other message goes to the module's control objects: their answer, -1
  // when none takes it.
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Through the engine's broadcast entry with the host; without one a
  // warning line in the device log.
  void NotifyParent(WORD code, WORD wParam, DWORD lParam) override;
  // One override for both bases (the page mechanics and the entry target).
  WORD DestroyControls() override;
  void SettingsDoData(CDataExchange* pDX) override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // --- what the page entry points call -------------------------------------------
  // FUNC10: the controls at (x, y); a null parent keeps the page's host.
  WORD CreateControls(int x, int y, CWnd* parent) override;
  using CTABPage::CreateControls;

  // --- virtual operations of its own ---------------------------------------------
  // The window object of a handle: the one this module holds for it, else a
  // temporary TmpDllDlg of the page's own map.
  virtual CWnd* WndFromHandle(HWND hWnd);
  virtual void SetDriver(CDeviceDriver* driver);

  // --- other operations ------------------------------------------------------------
  CDeviceDriver* GetDriver() const { return m_pDriver; }
  void SetBroadcast(EXBROADCASTPROC broadcast) { m_pfnBroadcast = broadcast; }
  // A module's new page: its device object and the host's broadcast, both at
  // once; answers the page.
  static CDevicePage* Attach(CDevicePage* page, CDeviceDriver* driver, EXBROADCASTPROC broadcast) {
    page->SetDriver(driver);
    page->SetBroadcast(broadcast);
    return page;
  }
  // The page name: a text of the module's string table.
  void SetPageName(UINT id);
  const std::string& GetPageName() const { return m_strPageName; }
  // "<name>: <status>" and "<name>: <text>" through the device log.
  void Log(const char* text);
  // The locked help map of the page's template (type 4096) while it is held:
  // null when one is held already or the module has none.
  const void* LoadHelpMap();
  void FreeHelpMap();
  // The module's help file: its path with the extension "HLP".
  static std::string HelpFilePath();

  // --- fields ----------------------------------------------------------------------
  TmpDllDlg* m_pMessageWnd;              // owned
  CDeviceDriver* m_pDriver;
  std::map<HWND, TmpDllDlg*>* m_pHandleMap;  // owned: temporary objects by handle
  std::string m_strPageName;
  HGLOBAL m_hHelpMap;                    // while F1 help is shown
  EXBROADCASTPROC m_pfnBroadcast;
  DWORD m_dwPageError;
  DWORD m_dwHelpMapSize;                 // bytes of the held help map

 protected:
  // The temporary objects go with the controls they named.
  void OnAfterDestroy() override;
  // Whether a page's showing can go on: false when the page is in error or
  // its host has no window (then status kPageNoParent, logged).
  bool HostWindowReady();
  // A control of the page's template that cannot be reached: status
  // kPageNoControl, logged.
  void ControlMissing();

 private:
  void DropTemporaries();
};

class CDevicePageEx : public CDevicePage {
  DECLARE_DYNAMIC(CDevicePageEx)
 public:
  CDevicePageEx(LPCSTR templateName, CTabPageDialog* host);
  CDevicePageEx(UINT templateId, CTabPageDialog* host);
  CDevicePageEx(UINT templateId, CTabPageDialog* host, HINSTANCE resourceModule);
};

// The logo page: template 7025 of the module with the logo button 7023 (its
// bitmaps LOGOU, LOGOD, LOGOF, LOGOX where the module has them) in a group
// box 1078.
class CLogoPage : public CDevicePageEx {
  DECLARE_DYNAMIC(CLogoPage)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CLogoPage(CTabPageDialog* host);
  ~CLogoPage() override;

  void OnInitPage() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CLogoButton* m_pButton;  // owned
};

// The logo page for a device on a host, with the device object and its
// broadcast entry set: what the SCSI scanner's CreatePages adds to its page
// list. Null when memory ran out.
CObject* CreateLogoPage(CTabPageDialog* host, CDeviceDriver* device, EXBROADCASTPROC broadcast);
