// The engine's entry points owned by the application object: every TWAIN
// call of every stub, the stubs' announcement before each call, page
// notifications from device modules and task-exit notifications. Each runs
// under the library's lock and inside its own catch-all frame; the
// application object starts on the first of them.
#include <windows.h>

#include "acquire/image_triplets.h"
#include "afx/catchall.h"
#include "afx/pointers.h"
#include "afx/wnd.h"
#include "entry/app.h"
#include "entry/control_triplets.h"
#include "entry/instance.h"
#include "entry/texts.h"
#include "pages/tabpage.h"
#include "support/twain_log.h"
#include "twain.h"
#include "win16/toolhelp.h"

namespace {

// What every entry does first: start the library, then hand out the task
// ends noticed since the last call.
void EnterLibrary() {
  EnsureAppStarted();
  win16::DeliverPendingNotifications();
}

TW_UINT16 DispatchTriplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                          TW_MEMREF data) {
  CDataSourceApp& app = TheApp();
  CTwainLogFormatter* twainLog = app.GetTwainLog();
  // Events and memory strips come too often to be dumped.
  bool dump = twainLog && afx::IsReadable(origin) && dat != DAT_EVENT && dat != DAT_IMAGEMEMXFER;
  if (dump) {
    twainLog->LogTriplet(dg, dat, msg);
    twainLog->LogIdentity(origin);
  }
  HTASK task = GetCurrentTask();
  CDataSourceInstance* instance = app.FindTask(task);
  if (!afx::IsReadable(instance)) {
    EngineLog(texts::kInvalidInstance);
    return TWRC_FAILURE;
  }
  TW_UINT16 rc = TWRC_FAILURE;
  if (dg == DG_CONTROL) {
    if (!instance->GetControlTriplets()) instance->CreateControlTriplets();
    rc = instance->GetControlTriplets()->Dispatch(origin, dat, msg, data);
  } else if (dg == DG_IMAGE) {
    if (!instance->GetImageTriplets()) instance->CreateImageTriplets();
    rc = instance->GetImageTriplets()->Dispatch(origin, dat, msg, data);
  }
  if (dump) twainLog->LogReturnCode(rc);
  if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS && rc == TWRC_SUCCESS) {
    // The next call of this task (after its REGISTER) meets a new instance.
    app.RemoveTask(task);
  }
  if (!afx::IsReadable(origin)) app.RemoveTask(task);
  return rc;
}

}  // namespace

extern "C" {

TW_UINT16 WINAPI DS_ENTRY(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                          TW_MEMREF pData) {
  CEntryLock lock;
  return afx::CatchAll<TW_UINT16>(
      TWRC_FAILURE,
      [&] {
        EnterLibrary();
        return DispatchTriplet(pOrigin, DG, DAT, MSG, pData);
      },
      [] { EngineLog(texts::kExceptionCaught); });
}

TW_UINT16 WINAPI REGISTER(pTW_IDENTITY identity, const char* path, const char* product) {
  CEntryLock lock;
  return afx::CatchAll<TW_UINT16>(
      1,
      [&] {
        EnterLibrary();
        return TheApp().Register(identity, path, product);
      },
      [] { EngineLog(texts::kExceptionCaught); });
}

void WINAPI UNREGISTER(void*) {
  CEntryLock lock;
  afx::CatchAllVoid([] { EnterLibrary(); });
}

void WINAPI EXBROADCASTMSG(CTabPageDialog* host, WORD code, WORD wParam, DWORD lParam) {
  CEntryLock lock;
  afx::CatchAll<int>(
      0,
      [&] {
        EnterLibrary();
        if (!host)
          EngineLog(texts::kBroadcastNoHost);
        else if (afx::IsReadable(host, sizeof(CTabPageDialog)))
          host->Broadcast(code, wParam, lParam);
        return 0;
      },
      [] { EngineLog(texts::kExceptionCaught); });
}

// Exported as CALLBACK: the tool-help layer calls it with NFY_EXITTASK while
// the ended task is current.
BOOL WINAPI DsTaskNotify(WORD id, DWORD) {
  CEntryLock lock;
  return afx::CatchAll<BOOL>(
      FALSE,
      [&] {
        EnsureAppStarted();
        if (id != NFY_EXITTASK) return FALSE;
        TheApp().RemoveTask(GetCurrentTask());
        return TRUE;
      },
      [] { EngineLog(texts::kExceptionCaught); });
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      CEntryLock::Initialize();
      break;
    case DLL_THREAD_DETACH:
      win16::NoteThreadDetach();
      break;
    case DLL_PROCESS_DETACH:
      // Freed by FreeLibrary: shut the application object down. At process
      // end nothing is shut down (other libraries may be gone already).
      if (reserved == nullptr) {
        EndApp();
        // Window classes outlive FreeLibrary; a reloaded engine must not meet
        // a class whose window procedure points into the freed image.
        afx::UnregisterWindowClasses();
      }
      CEntryLock::Destroy();
      break;
    default:
      break;
  }
  return TRUE;
}
