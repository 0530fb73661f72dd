// A library that carries the Windows 3.1 layer the way the engine does: its
// DllMain notes ended threads, its entry points deliver the notifications.
// It also carries the 3-D controls exports, through the shared fragment.
#include <windows.h>

#include "ctl3d/ctl3d.h"
#include "win16/toolhelp.h"

extern "C" {

BOOL WINAPI PROBE_REGISTER(LPFNNOTIFYCALLBACK callback) {
  win16::DeliverPendingNotifications();
  return NotifyRegister(nullptr, callback, NF_NORMAL);
}

BOOL WINAPI PROBE_UNREGISTER() {
  win16::DeliverPendingNotifications();
  return NotifyUnRegister(nullptr);
}

void WINAPI PROBE_DELIVER() { win16::DeliverPendingNotifications(); }

HTASK WINAPI PROBE_CURRENTTASK() { return GetCurrentTask(); }

void WINAPI PROBE_SETPOLLING(BOOL enabled) { win16::SetExitPolling(enabled != FALSE); }

DWORD WINAPI PROBE_COUNT() { return static_cast<DWORD>(win16::RegisteredTaskCount()); }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_THREAD_DETACH) win16::NoteThreadDetach();
  return TRUE;
}
