#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "win16/toolhelp.h"

namespace {

// What the callbacks saw.
struct Call {
  WORD id;
  DWORD data;
  HTASK current;   // GetCurrentTask() inside the callback
  DWORD thread;    // the thread that ran the callback
};
std::vector<Call> g_calls;
HTASK (*g_currentTask)() = nullptr;  // how the callback asks for the current task
std::function<void()> g_inside;       // extra work inside the callback

HTASK LocalCurrentTask() { return GetCurrentTask(); }

BOOL CALLBACK Record(WORD id, DWORD data) {
  g_calls.push_back(Call{id, data, g_currentTask ? g_currentTask() : nullptr, GetCurrentThreadId()});
  if (g_inside) g_inside();
  return TRUE;
}

// A thread that runs body, then ends with the given code.
struct Worker {
  HANDLE handle = nullptr;
  DWORD id = 0;
  std::function<void()> body;
  DWORD code = 0;
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // released by Finish
  bool waitForGo = false;

  static DWORD WINAPI Run(void* p) {
    auto* w = static_cast<Worker*>(p);
    if (w->body) w->body();
    if (w->waitForGo) WaitForSingleObject(w->go, INFINITE);
    return w->code;
  }
  void Start() { handle = CreateThread(nullptr, 0, Run, this, 0, &id); }
  void Finish() {
    SetEvent(go);
    WaitForSingleObject(handle, INFINITE);
  }
  ~Worker() {
    if (handle) CloseHandle(handle);
    CloseHandle(go);
  }
  HTASK Task() const { return win16::TaskOfThread(id); }
};

int g_firstCalls = 0;
BOOL CALLBACK First(WORD, DWORD) {
  ++g_firstCalls;
  return TRUE;
}

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_currentTask = LocalCurrentTask;
    g_inside = nullptr;
    win16::SetExitPolling(true);
  }
  void TearDown() override {
    g_inside = nullptr;
    win16::SetExitPolling(true);
    win16::DeliverPendingNotifications();
    EXPECT_EQ(0u, win16::RegisteredTaskCount());
  }
};

TEST_F(NotifyTest, TaskIsTheCallingThread) {
  EXPECT_EQ(win16::TaskOfThread(GetCurrentThreadId()), GetCurrentTask());
  Worker w;
  HTASK seen = nullptr;
  w.body = [&] { seen = GetCurrentTask(); };
  w.Start();
  w.Finish();
  EXPECT_EQ(w.Task(), seen);
  EXPECT_NE(GetCurrentTask(), seen);
  EXPECT_EQ(w.id, win16::ThreadOfTask(seen));
}

TEST_F(NotifyTest, EndedThreadGetsExitTaskOnceAsTheCurrentTask) {
  Worker w;
  w.code = 0x1234;
  w.body = [] { EXPECT_TRUE(NotifyRegister(nullptr, Record, NF_NORMAL)); };
  w.Start();
  w.Finish();
  EXPECT_TRUE(g_calls.empty());  // nothing is called back before an entry delivers
  win16::DeliverPendingNotifications();
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ(NFY_EXITTASK, g_calls[0].id);
  EXPECT_EQ(0x34u, g_calls[0].data);  // the low byte of the exit code
  EXPECT_EQ(w.Task(), g_calls[0].current);
  EXPECT_EQ(GetCurrentThreadId(), g_calls[0].thread);
  // After the callback the delivering thread is itself again, and the task is gone.
  EXPECT_EQ(win16::TaskOfThread(GetCurrentThreadId()), GetCurrentTask());
  EXPECT_EQ(0u, win16::RegisteredTaskCount());
  win16::DeliverPendingNotifications();
  EXPECT_EQ(1u, g_calls.size());
}

TEST_F(NotifyTest, UnregisteredThreadGetsNothing) {
  Worker w;
  BOOL registered = FALSE, unregistered = FALSE, again = TRUE;
  w.body = [&] {
    registered = NotifyRegister(nullptr, Record, NF_NORMAL);
    unregistered = NotifyUnRegister(nullptr);
    again = NotifyUnRegister(nullptr);
  };
  w.Start();
  w.Finish();
  EXPECT_TRUE(registered);
  EXPECT_TRUE(unregistered);
  EXPECT_FALSE(again);
  win16::DeliverPendingNotifications();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(NotifyTest, RegistrationForAnotherTaskWaitsForItsEnd) {
  Worker w;
  w.waitForGo = true;
  w.Start();
  ASSERT_TRUE(NotifyRegister(w.Task(), Record, NF_NORMAL));
  win16::DeliverPendingNotifications();
  EXPECT_TRUE(g_calls.empty());  // still running
  w.Finish();
  win16::DeliverPendingNotifications();
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ(w.Task(), g_calls[0].current);
}

TEST_F(NotifyTest, RefusesNullCallbackAndMissingThreads) {
  EXPECT_FALSE(NotifyRegister(nullptr, nullptr, NF_NORMAL));
  Worker w;
  w.Start();
  WaitForSingleObject(w.handle, INFINITE);  // ended, but its id is still held by our handle
  EXPECT_FALSE(NotifyRegister(w.Task(), Record, NF_NORMAL));
  EXPECT_FALSE(NotifyUnRegister(w.Task()));
  EXPECT_FALSE(NotifyRegister(win16::TaskOfThread(0xFFFFFFF0u), Record, NF_NORMAL));
  EXPECT_EQ(0u, win16::RegisteredTaskCount());
}

TEST_F(NotifyTest, SecondRegistrationReplacesTheFirst) {
  g_firstCalls = 0;
  Worker w;
  w.body = [&] {
    EXPECT_TRUE(NotifyRegister(nullptr, First, NF_NORMAL));
    EXPECT_TRUE(NotifyRegister(nullptr, Record, NF_NORMAL));
  };
  w.Start();
  w.Finish();
  EXPECT_EQ(1u, win16::RegisteredTaskCount());
  win16::DeliverPendingNotifications();
  EXPECT_EQ(0, g_firstCalls);
  EXPECT_EQ(1u, g_calls.size());
}

// The engine's callback removes the task, which unregisters it, and calls
// into the engine again (which delivers again) while the notification runs.
TEST_F(NotifyTest, CallbackMayUnregisterAndReenter) {
  Worker a, b;
  a.body = b.body = [] { NotifyRegister(nullptr, Record, NF_NORMAL); };
  a.Start();
  a.Finish();
  b.Start();
  b.Finish();
  std::vector<BOOL> unregistered;
  g_inside = [&] {
    unregistered.push_back(NotifyUnRegister(GetCurrentTask()));
    win16::DeliverPendingNotifications();  // nested: does nothing
  };
  win16::DeliverPendingNotifications();
  ASSERT_EQ(2u, g_calls.size());
  EXPECT_NE(g_calls[0].current, g_calls[1].current);
  for (const Call& c : g_calls) EXPECT_TRUE(c.current == a.Task() || c.current == b.Task());
  EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE}), unregistered);
  EXPECT_EQ(0u, win16::RegisteredTaskCount());
}

TEST_F(NotifyTest, TerminatedThreadIsFoundByItsHandle) {
  Worker w;
  w.waitForGo = true;
  HANDLE registered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  w.body = [&] {
    NotifyRegister(nullptr, Record, NF_NORMAL);
    SetEvent(registered);
  };
  w.Start();
  WaitForSingleObject(registered, INFINITE);
  CloseHandle(registered);
  TerminateThread(w.handle, 0x77);
  WaitForSingleObject(w.handle, INFINITE);
  win16::DeliverPendingNotifications();
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ(0x77u, g_calls[0].data);
  EXPECT_EQ(w.Task(), g_calls[0].current);
}

TEST_F(NotifyTest, WithoutDllMainAndPollingNothingIsNoticed) {
  // This program's copy of the layer has no DllMain: with the handle check
  // off an ended thread stays unnoticed until it is switched on again.
  win16::SetExitPolling(false);
  Worker w;
  w.body = [] { NotifyRegister(nullptr, Record, NF_NORMAL); };
  w.Start();
  w.Finish();
  win16::DeliverPendingNotifications();
  EXPECT_TRUE(g_calls.empty());
  win16::SetExitPolling(true);
  win16::DeliverPendingNotifications();
  EXPECT_EQ(1u, g_calls.size());
}

// The layer inside a library: DLL_THREAD_DETACH notes the end, the next
// entry point delivers.
class ProbeTest : public NotifyTest {
 protected:
  void SetUp() override {
    NotifyTest::SetUp();
    before.waitForGo = true;
    before.body = [this] { WaitForSingleObject(loaded, INFINITE); reg = registerFn ? registerFn(Record) : FALSE; };
    before.Start();  // a thread older than the library
    lib = LoadLibraryA("win16probe.dll");
    ASSERT_NE(nullptr, lib);
    registerFn = reinterpret_cast<BOOL(WINAPI*)(LPFNNOTIFYCALLBACK)>(GetProcAddress(lib, "PROBE_REGISTER"));
    unregisterFn = reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(lib, "PROBE_UNREGISTER"));
    deliver = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(lib, "PROBE_DELIVER"));
    currentTask = reinterpret_cast<HTASK(WINAPI*)()>(GetProcAddress(lib, "PROBE_CURRENTTASK"));
    setPolling = reinterpret_cast<void(WINAPI*)(BOOL)>(GetProcAddress(lib, "PROBE_SETPOLLING"));
    count = reinterpret_cast<DWORD(WINAPI*)()>(GetProcAddress(lib, "PROBE_COUNT"));
    ASSERT_TRUE(registerFn && unregisterFn && deliver && currentTask && setPolling && count);
    s_currentTask = currentTask;
    g_currentTask = [] { return s_currentTask(); };
  }
  void TearDown() override {
    SetEvent(loaded);
    before.Finish();
    if (deliver) deliver();
    if (count) {
      EXPECT_EQ(0u, count());
    }
    if (setPolling) setPolling(TRUE);
    if (lib) FreeLibrary(lib);
    CloseHandle(loaded);
    NotifyTest::TearDown();
  }

  static HTASK(WINAPI* s_currentTask)();
  HANDLE loaded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Worker before;
  BOOL reg = FALSE;
  HMODULE lib = nullptr;
  BOOL(WINAPI* registerFn)(LPFNNOTIFYCALLBACK) = nullptr;
  BOOL(WINAPI* unregisterFn)() = nullptr;
  void(WINAPI* deliver)() = nullptr;
  HTASK(WINAPI* currentTask)() = nullptr;
  void(WINAPI* setPolling)(BOOL) = nullptr;
  DWORD(WINAPI* count)() = nullptr;
};
HTASK(WINAPI* ProbeTest::s_currentTask)() = nullptr;

TEST_F(ProbeTest, DllMainNotesTheEndWithoutHandleChecks) {
  setPolling(FALSE);
  Worker w;
  w.body = [this] { EXPECT_TRUE(registerFn(Record)); };
  w.Start();
  w.Finish();
  EXPECT_TRUE(g_calls.empty());
  deliver();
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ(NFY_EXITTASK, g_calls[0].id);
  EXPECT_EQ(w.Task(), g_calls[0].current);  // the library's GetCurrentTask during delivery
  EXPECT_EQ(win16::TaskOfThread(GetCurrentThreadId()), currentTask());
}

TEST_F(ProbeTest, ThreadOlderThanTheLibraryIsCovered) {
  SetEvent(loaded);  // the old thread registers now, then ends
  before.Finish();
  EXPECT_TRUE(reg);
  deliver();
  ASSERT_EQ(1u, g_calls.size());
  EXPECT_EQ(before.Task(), g_calls[0].current);
}

TEST_F(ProbeTest, UnregisteredThreadGetsNothingThroughTheLibrary) {
  Worker w;
  w.body = [this] {
    EXPECT_TRUE(registerFn(Record));
    EXPECT_TRUE(unregisterFn());
  };
  w.Start();
  w.Finish();
  deliver();
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
