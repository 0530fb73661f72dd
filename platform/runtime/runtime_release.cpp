// Linked into every library we build. The C++ run time is linked statically
// (see the top-level CMakeLists.txt), so each library carries its own copy of
// winpthread and of the C++ support library, and every load of a library
// starts them afresh: the unwinder's first lock creates a winpthread record
// for the loading thread (a duplicated thread handle and an event, kept in a
// TLS slot of winpthread's own), and the C++ support library reserves its
// emergency exception pool on the heap. Neither is given back when the
// library is freed, so an application that opens and closes a source, or
// lists the sources, a few dozen times ran out of TLS slots and died. This
// object gives them back as the library goes.
//
// It is the first object of the library to be constructed, so its
// destructor is the last of the library's to run: nothing of ours touches
// winpthread or throws after it.
#include <windows.h>
#include <pthread.h>

#include <cstdlib>

extern "C" {
// winpthread's own TLS callback: at DLL_THREAD_DETACH it closes and frees the
// calling thread's record and clears its TLS slot.
extern PIMAGE_TLS_CALLBACK __xl_f;
// The record of a thread, by id.
void* __pth_gpointer_locked(pthread_t id);
}

namespace __gnu_cxx {
void __freeres() throw();
}

// Every pthread_mutex_lock of the library comes here first (the link wraps
// it). winpthread gives a statically initialised mutex its record at the
// first lock and frees it only when the mutex is destroyed, which the run
// time's own static mutexes (the unwinder's, the emulated TLS's) never are:
// the ones that lie in this library's image are remembered and destroyed as
// the library goes.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __real_pthread_mutex_unlock(pthread_mutex_t* mutex);

namespace {

HMODULE ThisModule();

pthread_mutex_t* s_staticMutexes[16];
LONG s_staticCount = 0;
// Set once they are destroyed: what still runs of the library's unloading
// (the unwinder giving back its frames) runs alone, under the loader lock,
// and takes them without a record being made again.
bool s_released = false;

bool InThisImage(const void* p) {
  static const BYTE* base = nullptr;
  static SIZE_T size = 0;
  if (!base) {
    const BYTE* image = reinterpret_cast<const BYTE*>(ThisModule());
    if (!image) return false;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    size = nt->OptionalHeader.SizeOfImage;
    base = image;
  }
  const BYTE* at = static_cast<const BYTE*>(p);
  return at >= base && at < base + size;
}

bool Known(pthread_mutex_t* mutex) {
  const LONG count = InterlockedCompareExchange(&s_staticCount, 0, 0);
  for (LONG i = 0; i < count; ++i)
    if (s_staticMutexes[i] == mutex) return true;
  return false;
}

// Two threads may meet a new static mutex at once: the list grows under a
// spin lock of its own (a few times in a library's life).
void Remember(pthread_mutex_t* mutex) {
  static LONG busy = 0;
  while (InterlockedCompareExchange(&busy, 1, 0) != 0) Sleep(0);
  if (!Known(mutex) && s_staticCount < LONG(sizeof s_staticMutexes / sizeof s_staticMutexes[0])) {
    s_staticMutexes[s_staticCount] = mutex;
    InterlockedIncrement(&s_staticCount);
  }
  InterlockedExchange(&busy, 0);
}

}  // namespace

extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
  if (InThisImage(mutex)) {
    if (s_released) return 0;
    if (!Known(mutex)) Remember(mutex);
  }
  return __real_pthread_mutex_lock(mutex);
}

extern "C" int __wrap_pthread_mutex_unlock(pthread_mutex_t* mutex) {
  if (s_released && InThisImage(mutex)) return 0;
  return __real_pthread_mutex_unlock(mutex);
}

namespace {

HMODULE ThisModule() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &self);
  return self;
}

// The TLS slot that holds `record` for the calling thread. Slots are numbered
// from 0 up to the 64 fixed and 1024 expansion slots of Windows.
DWORD SlotHolding(void* record) {
  if (!record) return TLS_OUT_OF_INDEXES;
  for (DWORD slot = 0; slot < 64 + 1024; ++slot)
    if (TlsGetValue(slot) == record) return slot;
  return TLS_OUT_OF_INDEXES;
}

struct RuntimeRelease {
  ~RuntimeRelease() {
    void* record = __pth_gpointer_locked(pthread_self());
    const DWORD slot = SlotHolding(record);
    if (__xl_f) __xl_f(ThisModule(), DLL_THREAD_DETACH, nullptr);
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
    // winpthread keeps the released record for reuse by this library's
    // next thread; there is none.
    std::free(record);
    for (LONG i = 0; i < s_staticCount; ++i) pthread_mutex_destroy(s_staticMutexes[i]);
    s_staticCount = 0;
    s_released = true;
    __gnu_cxx::__freeres();
  }
};

__attribute__((init_priority(101))) RuntimeRelease s_release;

}  // namespace
