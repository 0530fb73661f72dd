// Tasks and task-exit notifications on Win32 threads.
#include <atomic>
#include <map>
#include <vector>

#include "afx/catchall.h"
#include "lock.h"
#include "win16/toolhelp.h"

namespace {

using win16::Lock;

struct Registration {
  LPFNNOTIFYCALLBACK callback;
  WORD flags;
  HANDLE thread;     // held open so the thread id is not reused meanwhile
  bool detached;     // noted by NoteThreadDetach
  bool delivering;   // claimed by a delivery that runs now
};

class Registry {
 public:
  Registry() {
    InitializeCriticalSection(&lock);
    InitializeCriticalSection(&delivery);
  }
  ~Registry() {
    for (auto& entry : tasks) CloseHandle(entry.second.thread);
    DeleteCriticalSection(&delivery);
    DeleteCriticalSection(&lock);
  }
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  CRITICAL_SECTION lock;      // guards tasks; never held while calling out
  CRITICAL_SECTION delivery;  // held by the one thread delivering
  int depth = 0;              // delivery nesting, under `delivery`
  std::map<DWORD, Registration> tasks;
  std::atomic<size_t> count{0};
  std::atomic<bool> polling{true};
};

Registry& Tasks() {
  static Registry registry;
  return registry;
}

// The task reported as current on the thread that delivers a notification.
std::atomic<DWORD> g_deliveringThread{0};
std::atomic<DWORD> g_deliveredTask{0};

struct Pending {
  DWORD thread;
  LPFNNOTIFYCALLBACK callback;
  DWORD data;
};

bool HasEnded(HANDLE thread) { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

}  // namespace

HTASK WINAPI GetCurrentTask() {
  DWORD self = GetCurrentThreadId();
  if (g_deliveringThread.load() == self) return win16::TaskOfThread(g_deliveredTask.load());
  return win16::TaskOfThread(self);
}

BOOL WINAPI NotifyRegister(HTASK hTask, LPFNNOTIFYCALLBACK lpfnCallback, WORD wFlags) {
  return afx::CatchAll(FALSE, [&]() -> BOOL {
    if (!lpfnCallback) return FALSE;
    DWORD id = win16::ThreadOfTask(hTask ? hTask : GetCurrentTask());
    Registry& r = Tasks();
    Lock lock(r.lock);
    auto it = r.tasks.find(id);
    if (it != r.tasks.end()) {
      it->second.callback = lpfnCallback;
      it->second.flags = wFlags;
      return TRUE;
    }
    HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!thread) return FALSE;
    if (HasEnded(thread)) {
      CloseHandle(thread);
      return FALSE;
    }
    try {
      r.tasks.emplace(id, Registration{lpfnCallback, wFlags, thread, false, false});
    } catch (...) {
      CloseHandle(thread);
      throw;
    }
    r.count = r.tasks.size();
    return TRUE;
  });
}

BOOL WINAPI NotifyUnRegister(HTASK hTask) {
  DWORD id = win16::ThreadOfTask(hTask ? hTask : GetCurrentTask());
  Registry& r = Tasks();
  Lock lock(r.lock);
  auto it = r.tasks.find(id);
  if (it == r.tasks.end()) return FALSE;
  CloseHandle(it->second.thread);
  r.tasks.erase(it);
  r.count = r.tasks.size();
  return TRUE;
}

namespace win16 {

void NoteThreadDetach() {
  Registry& r = Tasks();
  if (r.count.load() == 0) return;
  Lock lock(r.lock);
  auto it = r.tasks.find(GetCurrentThreadId());
  if (it != r.tasks.end()) it->second.detached = true;
}

void DeliverPendingNotifications() {
  Registry& r = Tasks();
  if (r.count.load() == 0) return;
  // One thread delivers at a time; the others go on without waiting.
  if (!TryEnterCriticalSection(&r.delivery)) return;
  if (r.depth > 0) {  // called again from inside a callback
    LeaveCriticalSection(&r.delivery);
    return;
  }
  ++r.depth;
  afx::CatchAllVoid([&] {
    std::vector<Pending> due;
    const DWORD self = GetCurrentThreadId();
    {
      Lock lock(r.lock);
      bool polling = r.polling.load();
      for (auto& entry : r.tasks) {
        Registration& reg = entry.second;
        if (reg.delivering) continue;
        // The calling thread runs: its handle need not be asked (each ask
        // is a trip to the system, and an application's every call comes
        // through here, a memory transfer's strips twice).
        const bool running = entry.first == self;
        if (!reg.detached && (!polling || running)) continue;
        bool ended = !running && HasEnded(reg.thread);
        if (!reg.detached && !ended) continue;
        DWORD code = 0;
        if (!ended || !GetExitCodeThread(reg.thread, &code)) code = 0;
        due.push_back(Pending{entry.first, reg.callback, code & 0xFF});
        reg.delivering = true;
      }
    }
    for (const Pending& p : due) {
      g_deliveredTask = p.thread;
      g_deliveringThread = self;
      afx::CatchAllVoid([&] { p.callback(NFY_EXITTASK, p.data); });
      g_deliveringThread = 0;
      g_deliveredTask = 0;
      // A task ends once: its registration goes unless the callback has
      // already dropped it (a new registration under the same id stays).
      Lock lock(r.lock);
      auto it = r.tasks.find(p.thread);
      if (it != r.tasks.end() && it->second.delivering) {
        CloseHandle(it->second.thread);
        r.tasks.erase(it);
        r.count = r.tasks.size();
      }
    }
  });
  --r.depth;
  LeaveCriticalSection(&r.delivery);
}

void SetExitPolling(bool enabled) { Tasks().polling = enabled; }

size_t RegisteredTaskCount() { return Tasks().count.load(); }

}  // namespace win16
