// What the page entry points (FUNC10 .. FUNC13, FUNC17, FUNC18) run on a
// device page. The device's page list holds each page by its CObject root;
// a device page class derives from this interface as well, and the entry
// points find it through the page's run-time type. A page object without it
// answers every page entry point with its fallback (0, or -1 for FUNC17).
#pragma once

#include <windows.h>

class CWnd;
class CDataExchange;
struct AFX_CMDHANDLERINFO;

class CPageEntryTarget {
 public:
  // The controls of the page's template on `parent` at (x, y): 1 created.
  virtual WORD CreateControls(int x, int y, CWnd* parent) = 0;
  // 1 when the controls are gone.
  virtual WORD DestroyControls() = 0;
  virtual void SettingsDoData(CDataExchange* exchange) = 0;
  // Command routing: non-zero when the page handled the command.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) = 0;
  // A window message the host passes on: its result, or -1 when not handled.
  virtual LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual void ProcessNotification(WORD code, WORD wParam, DWORD lParam) = 0;

 protected:
  ~CPageEntryTarget() = default;
};
