// The help seam: every WinHelp call of the system goes through afx::WinHelp,
// so tests can record what F1 and the Help buttons ask for without starting
// the help viewer.
//
// The environment steers it, across modules and processes (unset means the
// real call):
//   ZB_WINHELP_LOG   file to which every call appends
//                    "<help file>\t<command>\t<data>\n" (command and data in
//                    decimal); when set, WinHelp is not called and the
//                    answer is TRUE
#pragma once

#include <windows.h>

namespace afx {

BOOL WinHelp(HWND window, const char* helpFile, UINT command, ULONG_PTR data);

}  // namespace afx
