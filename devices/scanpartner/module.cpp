// devpaxi: the Fujitsu ScanPartner device module behind the framework's
// exports.
#include <windows.h>

#include "afx/wnd.h"
#include "devframe/exports.h"
#include "scanpartnerscanner.h"

CDeviceDriver* CreateDeviceObject(const char* engineName) { return new CScanPartnerScanner(engineName); }

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(self);
  // Freed by FreeLibrary: the window classes the module registered must not
  // outlive its code.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) afx::UnregisterWindowClasses();
  return TRUE;
}
