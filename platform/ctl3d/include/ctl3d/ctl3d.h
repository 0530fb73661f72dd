// The 3-D controls entry points: registration per module instance, 3-D look
// for dialog controls (a sunken frame for edits and list boxes, grey
// backgrounds through the WM_CTLCOLOR* answers) and automatic subclassing of
// the controls of every dialog a registered thread creates.
//
// The upper-case names are the exports (stdcall, undecorated through the
// .def fragment ctl3d_exports.def.in); the mixed-case inline names below are
// for callers in C++.
#pragma once

#include <windows.h>

// Control kinds for Ctl3dSubclassDlg / Ctl3dSubclassDlgEx.
#define CTL3D_BUTTONS 0x0001
#define CTL3D_LISTBOXES 0x0002
#define CTL3D_EDITS 0x0004
#define CTL3D_COMBOS 0x0008
#define CTL3D_STATICTEXTS 0x0010
#define CTL3D_STATICFRAMES 0x0020
#define CTL3D_ALL 0xFFFF
// Ctl3dSubclassDlgEx only: leave the dialog window itself alone (no grey
// background answers from it; the caller answers WM_CTLCOLOR* itself).
#define CTL3D_NODLGWINDOW 0x00010000

// The version Ctl3dGetVer answers: 2.31 (major in the high byte).
#define CTL3D_VERSION 0x0231

extern "C" {

// Counts a registration of the instance; TRUE (FALSE for a null instance).
BOOL WINAPI CTL3DREGISTER(HINSTANCE hinst);
// Drops one registration of the instance; its last one also removes its
// automatic subclassing, and the last registration of all restores every
// subclassed window and frees the brushes. FALSE when not registered.
BOOL WINAPI CTL3DUNREGISTER(HINSTANCE hinst);
// Subclasses the controls of every dialog that the calling thread creates
// from now on (a WH_CBT hook on this thread); FALSE when the instance is not
// registered or the hook cannot be set.
BOOL WINAPI CTL3DAUTOSUBCLASS(HINSTANCE hinst);
// Gives one control (button, edit, list box, combo box, static) the 3-D look
// and makes its parent answer its colours. FALSE when no instance is
// registered, the window is not a control of this process, or of another
// class.
BOOL WINAPI CTL3DSUBCLASSCTL(HWND hwnd);
BOOL WINAPI CTL3DSUBCLASSDLG(HWND hwndDlg, WORD grbit);
BOOL WINAPI CTL3DSUBCLASSDLGEX(HWND hwndDlg, DWORD grbit);
// The 3-D colours for a control: lParam is the control's window handle (the
// Windows 3.1 packing of handle and type does not fit Win32). Sets the text
// and background colours of hdc and answers the brush; null when no instance
// is registered.
HBRUSH WINAPI CTL3DCTLCOLOR(HDC hdc, LONG lParam);
// The same for a WM_CTLCOLOR* message; null for any other message, for
// WM_CTLCOLORSCROLLBAR, or when no instance is registered.
HBRUSH WINAPI CTL3DCTLCOLOREX(UINT wm, WPARAM wParam, LPARAM lParam);
// Dialog frames are drawn in 3-D by Win32 itself: the default processing.
LRESULT WINAPI CTL3DDLGFRAMEPAINT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A dialog procedure that gives its dialog the 3-D look: subclasses every
// control at WM_INITDIALOG and answers the colour messages.
INT_PTR CALLBACK CTL3DDLGPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The system colours changed: the brushes follow. FALSE when not registered.
BOOL WINAPI CTL3DCOLORCHANGE(void);
// TRUE while any instance is registered.
BOOL WINAPI CTL3DENABLED(void);
WORD WINAPI CTL3DGETVER(void);
// Custom check-box bitmaps are not supported (Win32 draws check boxes and
// radio buttons in 3-D itself): always FALSE.
BOOL WINAPI CTL3DSETSTYLE(HANDLE hinst, LPSTR lpszName, WORD wStyle);
// The desktop settings changed: as Ctl3dColorChange.
void WINAPI CTL3DWININICHANGE(void);

// Window procedures of the subclassed controls. Called for a window that is
// not subclassed here, each hands the message to its class's system
// procedure.
LRESULT CALLBACK BTNWNDPROC3D(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EDITWNDPROC3D(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LISTWNDPROC3D(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK COMBOWNDPROC3D(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK STATICWNDPROC3D(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // extern "C"

// What a module binds by name ("Ctl3dSubclassCtl").
typedef BOOL(WINAPI* LPFNCTL3DSUBCLASSCTL)(HWND);

inline BOOL Ctl3dRegister(HINSTANCE h) { return CTL3DREGISTER(h); }
inline BOOL Ctl3dUnregister(HINSTANCE h) { return CTL3DUNREGISTER(h); }
inline BOOL Ctl3dAutoSubclass(HINSTANCE h) { return CTL3DAUTOSUBCLASS(h); }
inline BOOL Ctl3dSubclassCtl(HWND w) { return CTL3DSUBCLASSCTL(w); }
inline BOOL Ctl3dSubclassDlg(HWND w, WORD bits) { return CTL3DSUBCLASSDLG(w, bits); }
inline BOOL Ctl3dSubclassDlgEx(HWND w, DWORD bits) { return CTL3DSUBCLASSDLGEX(w, bits); }
inline HBRUSH Ctl3dCtlColor(HDC dc, LONG l) { return CTL3DCTLCOLOR(dc, l); }
inline HBRUSH Ctl3dCtlColorEx(UINT m, WPARAM w, LPARAM l) { return CTL3DCTLCOLOREX(m, w, l); }
inline LRESULT Ctl3dDlgFramePaint(HWND h, UINT m, WPARAM w, LPARAM l) { return CTL3DDLGFRAMEPAINT(h, m, w, l); }
inline BOOL Ctl3dColorChange() { return CTL3DCOLORCHANGE(); }
inline BOOL Ctl3dEnabled() { return CTL3DENABLED(); }
inline WORD Ctl3dGetVer() { return CTL3DGETVER(); }
inline BOOL Ctl3dSetStyle(HANDLE h, LPSTR n, WORD s) { return CTL3DSETSTYLE(h, n, s); }
inline void Ctl3dWinIniChange() { CTL3DWININICHANGE(); }
