// The common file dialogs, loaded the first time one is shown. A library
// that imported comdlg32 would load it, and the shell libraries behind it,
// each time it is loaded itself, and Wine's leave a handle behind every
// time they are unloaded again: an application that opens and closes a
// source a few hundred times would run out. Loaded on first use and then
// kept, they cost nothing to a source that never shows one.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace afx {

BOOL GetOpenFileName(OPENFILENAMEA* ofn);
BOOL GetSaveFileName(OPENFILENAMEA* ofn);
// 0 too when the library could not be loaded (the dialog then answers FALSE).
DWORD CommDlgExtendedError();

}  // namespace afx
