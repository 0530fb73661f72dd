// Window objects: a C++ object bound to a window handle.
//
// Each module that links this layer keeps its own map from window handles to
// the objects it attached, so the objects of one library never meet the
// window procedure of another. A window is bound either by Attach (the
// object answers FromHandle for that handle, messages still go to the window's
// own procedure) or by subclassing (the window's messages then run through
// the object's WindowProc, and Default() passes them on to the procedure the
// window had before).
//
// Messages reach the object through a virtual WindowProc. The few handlers
// the system's windows override are virtual functions below; notifications a
// child sends to its parent (WM_COMMAND, WM_DRAWITEM, scroll and control-
// colour messages) are first offered to the child's own object through
// OnChildNotify, so a control object can draw or answer for itself.
#pragma once

#include <windows.h>

#include <string>

#include "afx/object.h"

class CWnd;

// What a dialog and its controls exchange data through.
class CDataExchange {
 public:
  CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}

  // The handle of the dialog's control with that id, or null.
  HWND PrepareCtrl(int id);

  BOOL m_bSaveAndValidate;  // TRUE: controls to fields; FALSE: fields to controls
  CWnd* m_pDlgWnd;          // the window whose controls are exchanged
  HWND m_hWndLastControl = nullptr;
};

class CWnd : public CObject {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd() = default;
  // Destroys a window the object still holds (a temporary object only lets go).
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The object this module holds for the handle; for a handle it does not
  // hold, a temporary object that lives until the window is gone (or the
  // module ends). Null for a null handle.
  static CWnd* FromHandle(HWND hWnd);
  // Only an object attached or subclassed in this module, else null.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Binds the object to the handle without touching the window procedure.
  BOOL Attach(HWND hWnd);
  HWND Detach();
  // Binds the object and routes the window's messages through WindowProc.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // Gives the window its previous procedure back and detaches the object.
  HWND UnsubclassWindow();

  virtual BOOL DestroyWindow();

  // Thin window operations (nothing happens without a window).
  void SetWindowText(const char* text);
  int GetWindowText(char* buffer, int maxCount) const;
  std::string GetWindowText() const;
  int GetWindowTextLength() const;
  BOOL ShowWindow(int cmdShow);
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  void UpdateWindow();
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  BOOL BringWindowToTop();
  CWnd* SetFocus();
  CWnd* GetParent() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  DWORD GetStyle() const;
  void GetClientRect(RECT* rect) const;
  void GetWindowRect(RECT* rect) const;
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Centres the window over alternateOwner, else its owner (or parent for a
  // child), else the screen's work area, and keeps it inside the work area.
  void CenterWindow(CWnd* alternateOwner = nullptr);

  static CWnd* GetActiveWindow();
  static CWnd* GetDesktopWindow();

  // Data exchange between the window's controls and the object's fields.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX);

  // A message of the caller's loop before it is dispatched: TRUE when this
  // window took it (keyboard navigation, accelerators); the default takes
  // nothing.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // The walk of one message from its window up through its parents, up to
  // and including `stop` (null: the top-level window): each window this
  // module holds an object for is offered the message in turn; TRUE at the
  // first that takes it.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

  // The message dispatch. Handlers run inside the caller's catch-all frame.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // A notification from this window's parent about this window: answer TRUE
  // (and *result) when handled, FALSE to leave it to the parent.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Offers a child notification to the object of the child it names.
  static BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 protected:
  // Where unhandled messages go: the previous procedure of a subclassed
  // window, else the system's default window procedure.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The message being dispatched, passed to DefWindowProc unchanged.
  LRESULT Default();

  // Handlers. Each default passes the message on (Default()).
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);  // TRUE when handled
  virtual void OnPaint();
  virtual void OnKillFocus(CWnd* newWnd);
  // After the last message of the window (the object is already detached).
  virtual void PostNcDestroy();

  WNDPROC m_pfnSuper = nullptr;  // the window's procedure before subclassing
  bool m_bTemporary = false;     // made by FromHandle for a handle nobody held

  MSG m_current = {};            // the message being dispatched (for Default)

  friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
};

// Runs one message through an object's WindowProc as the dispatcher does:
// Default() then refers to this message; nothing thrown leaves (the answer is
// then 0).
LRESULT AfxCallWndProc(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window procedure of every subclassed window of this module.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Binds `control` to the dialog's control with that id (once: an object that
// holds a window already is left alone).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

namespace afx {

// The module's main-window object: what code that asks for "the main window"
// finds (null: none). Not owned.
void SetMainWnd(CWnd* wnd);
CWnd* GetMainWnd();

// Window classes, per module. RegisterWindowClass registers `cls` (with this
// module as instance when hInstance is null) unless a class of that name is
// already known to the process (registered by this module before, or a global
// class of another library, which then serves both); it remembers what it
// registered itself. True when the class exists afterwards.
bool RegisterWindowClass(const WNDCLASSA& cls);
// True when a class of that name is usable by this module now.
bool IsWindowClassRegistered(const char* className);
// Unregisters every class this module registered; answers how many could not
// be (a class that still has windows stays). A library calls it when it is
// being freed, so a library loaded again registers afresh instead of meeting
// a procedure of the code that was unloaded.
int UnregisterWindowClasses();

}  // namespace afx
