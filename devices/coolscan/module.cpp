// devorla: the Nikon CoolScan device module behind the framework's exports.
#include <windows.h>

#include "afx/wnd.h"
#include "devframe/exports.h"
#include "nikonscanner.h"

CDeviceDriver* CreateDeviceObject(const char* engineName) { return new CNikonScanner(engineName); }

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(self);
  // Freed by FreeLibrary: the window classes the module registered (the
  // progress bar of the bus search, the sliders of the pages) must not
  // outlive its code.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) afx::UnregisterWindowClasses();
  return TRUE;
}
