// A library shaped like a device module as far as the controls and the
// progress dialog go: it carries them, exports the framework's entry points
// at the device ordinals and frees its window classes when it is unloaded.
#include <windows.h>

#include "afx/catchall.h"
#include "devframe/controls.h"
#include "devframe/progress_exports.h"
#include "devframe/progressdlg.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // Only when the library is being freed, not when the process ends.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) afx::UnregisterWindowClasses();
  return TRUE;
}

extern "C" BOOL WINAPI ZBTEST_REGISTER() {
  return afx::CatchAll(FALSE, [] { return RegisterSliderBarClass() && ProgressBar::RegisterProgressClass(); });
}

extern "C" int WINAPI ZBTEST_UNREGISTER() {
  return afx::CatchAll(-1, [] { return afx::UnregisterWindowClasses(); });
}

extern "C" ProgressObjectRecord* WINAPI ZBTEST_NEWPROGRESS(BOOL cancelEnabled) {
  return afx::CatchAll<ProgressObjectRecord*>(
      nullptr, [&] { return (new CProgressDlg(nullptr, cancelEnabled))->GetProgressObject(); });
}

extern "C" BOOL WINAPI ZBTEST_DELETEPROGRESS(ProgressObjectRecord* progress) {
  return afx::CatchAll(FALSE, [&] {
    CProgressDlgBase* dlg = CProgressDlgBase::FromProgressObject(progress);
    delete dlg;
    return dlg != nullptr;
  });
}

extern "C" HWND WINAPI ZBTEST_PROGRESSWINDOW(ProgressObjectRecord* progress) {
  return afx::CatchAll<HWND>(nullptr, [&]() -> HWND {
    CProgressDlgBase* dlg = CProgressDlgBase::FromProgressObject(progress);
    return dlg ? dlg->m_hWnd : nullptr;
  });
}
