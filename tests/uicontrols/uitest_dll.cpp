// A library that carries the engine's custom controls as dscore does and
// frees their window classes when it is unloaded.
#include <windows.h>

#include "afx/catchall.h"
#include "engine/rulers.h"
#include "engine/spin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) afx::UnregisterWindowClasses();
  return TRUE;
}

extern "C" BOOL WINAPI ZBUI_REGISTER() {
  return afx::CatchAll(FALSE, [] {
    EnsureSpinClass();
    return RegisterRulerClasses();
  });
}
