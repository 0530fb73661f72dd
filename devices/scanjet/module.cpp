// devtorn: the HP ScanJet device module behind the framework's exports.
#include <windows.h>

#include "afx/wnd.h"
#include "devframe/exports.h"
#include "hpscanner.h"
#include "scanjet_ids.h"

CDeviceDriver* CreateDeviceObject(const char* engineName) {
  // Strings 117 to 119 of this module hold filter names; its colour keys
  // are elsewhere.
  static const UINT kKeys[6] = {IDS_HP_RED, IDS_HP_GREEN, IDS_HP_BLUE, IDS_HP_BRIGHTNESS, IDS_HP_CONTRAST,
                                IDS_HP_THRESHOLD};
  CDeviceDriver::SetColorProfileIds(IDS_HP_ADJUST, kKeys);
  return new CHpScanner(engineName);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(self);
  // Freed by FreeLibrary: the window classes the module registered (the
  // slider and the progress bar) must not outlive its code.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) afx::UnregisterWindowClasses();
  return TRUE;
}
