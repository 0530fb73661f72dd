// Dialog-initialisation data: a resource of type RT_DLGINIT (240) named like
// a dialog template, holding strings for the dialog's list and combo boxes.
// Layout: records of (16-bit control id, 16-bit message, 32-bit length,
// length bytes of a zero-terminated text), ended by a 16-bit 0. The messages
// are the list and combo boxes' add-string messages, in their Win32 values
// or in the Windows 3.1 ones (WM_USER + 1 for a list box, WM_USER + 3 for a
// combo box).
#pragma once

#include <windows.h>

namespace afx {

// Sends every record's text to the control of `dialog` it names. TRUE when
// the module has no such resource or every record was delivered; FALSE
// when a record runs past the resource's end, names another message, or
// its control refused the text (or does not exist). Records before a
// malformed one have been delivered.
BOOL ExecuteDlgInit(HWND dialog, HINSTANCE module, LPCSTR templateName);

// The same on data in memory.
BOOL ExecuteDlgInitData(HWND dialog, const void* data, DWORD size);

}  // namespace afx
