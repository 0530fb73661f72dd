// Dialog data exchange beyond DDX_Control: fields to controls and back, the
// validators, and the user exception a failed validation throws once it has
// told the user. A control that the dialog does not have is skipped: its
// field keeps its value.
#pragma once

#include <windows.h>

#include <string>

#include "afx/exception.h"
#include "afx/wnd.h"

// Thrown (as a pointer, like every exception of the class library) when a
// value failed validation and the user has been told; callers drop it
// quietly.
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
 public:
  CUserException() = default;
};

[[noreturn]] void AfxThrowUserException();

namespace afx {

// Gives the focus to the control last prepared (selecting an edit's text)
// and throws a CUserException.
[[noreturn]] void FailExchange(CDataExchange* pDX);

// While an object lives, control notifications (WM_COMMAND from a control)
// that reach `window` are to be ignored: the window's own data exchange is
// writing into its controls. The mark is a property of the window, so the
// window's object in another library sees it too. Nested marks restore the
// previous state.
class CNotifyLockout {
 public:
  explicit CNotifyLockout(HWND window);
  ~CNotifyLockout();
  CNotifyLockout(const CNotifyLockout&) = delete;
  CNotifyLockout& operator=(const CNotifyLockout&) = delete;

 private:
  HWND m_hWnd;
  HANDLE m_hPrevious;
};

bool IsNotifyLockedOut(HWND window);

}  // namespace afx

// Text of an edit (or any control) and a field. The numeric forms read a
// decimal number (blanks around it allowed); anything else tells the user
// "Please enter an integer." and fails the exchange.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, short& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, WORD& value);
void DDX_Text(CDataExchange* pDX, int id, DWORD& value);
// Check box state: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* pDX, int id, int& value);
// Selected index of a combo box, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// A combo box's text; loading selects the first item that begins with it
// (or sets the edit text of a combo box without a matching item).
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);

// Range checks, run after the DDX_ of the same control when saving:
// "Please enter an integer between <min> and <max>." and the exchange fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
