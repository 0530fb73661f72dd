// Three seams that tests control and production leaves alone: every message
// box, the tick-count clock of busy waits, and the free-memory figure.
//
// In one module a test may install a hook. Across modules and processes the
// environment steers them (unset means the real call):
//   ZB_MSGBOX_LOG     file to which every box appends "caption\ttext\n"; when
//                     set, no box is shown and the answer below is returned;
//                     "-" writes each box to standard error instead, as
//                     'message box "CAPTION": TEXT [answered BUTTON]
//   ZB_MSGBOX_ANSWER  the answer (IDOK=1, IDCANCEL=2, IDABORT=3, IDRETRY=4,
//                     IDIGNORE=5, IDYES=6, IDNO=7); default: the box's default
//                     button
//   ZB_VIRTUAL_CLOCK  milliseconds the clock advances at every reading, so
//                     busy waits finish at once on virtual time
//   ZB_FREE_MEMORY    free memory in bytes
#pragma once

#include <windows.h>
#include <cstdint>

namespace afx {

using MessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT type);
using TickHook = DWORD (*)();
using FreeMemoryHook = uint64_t (*)();

void SetMessageBoxHook(MessageBoxHook hook);
void SetTickHook(TickHook hook);
void SetFreeMemoryHook(FreeMemoryHook hook);

int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
DWORD GetTickCount();
uint64_t FreeMemory();

// The button a box of this type answers when nobody is there to press one.
int DefaultAnswer(UINT type);

}  // namespace afx
