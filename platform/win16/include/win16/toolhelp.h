// The tool-help services of Windows 3.1 that the engine relies on, rebuilt on
// Win32: task-exit notifications, the free-resource figures and the walk of
// the global heap.
//
// A task is a thread here: the task handle of a thread is its thread id
// (cast to HTASK), so two threads of one program are two tasks.
//
// Task-exit notifications. NotifyRegister(task, callback, flags) asks for
// NFY_EXITTASK when that thread has ended. The end of a thread is noticed two
// ways: win16::NoteThreadDetach(), which the DllMain of the library carrying
// this layer calls at DLL_THREAD_DETACH (it only marks the thread), and a
// check of every registered thread's handle (so threads that never passed
// through that DllMain, or were terminated, are caught as well). Nothing is
// called back from DllMain: the callbacks run at the next
// win16::DeliverPendingNotifications(), which the library calls at the start
// of every entry point, on whatever thread made that call. While a callback
// runs, GetCurrentTask() on the delivering thread answers the ended task, as
// the tool-help layer made the exiting task current for its notification.
// After delivery the registration is gone (a task ends only once).
#pragma once

#include <windows.h>
#include <cstddef>
#include <cstdint>

// Notification ids (the only one delivered here is NFY_EXITTASK; its data is
// the low byte of the thread's exit code when known, else 0).
#define NFY_EXITTASK 5

// NotifyRegister flags; NF_NORMAL asks for nothing beyond the usual ids.
#define NF_NORMAL 0
#define NF_TASKSWITCH 1
#define NF_RIP 2

typedef BOOL(CALLBACK* LPFNNOTIFYCALLBACK)(WORD wID, DWORD dwData);

// The calling thread's task handle (during a delivery on this thread: the
// task being notified).
HTASK WINAPI GetCurrentTask();

// Registers callback for task (null: the current task). A second
// registration of the same task replaces the first. FALSE for a null
// callback or a thread that does not exist (any more).
BOOL WINAPI NotifyRegister(HTASK hTask, LPFNNOTIFYCALLBACK lpfnCallback, WORD wFlags);

// Drops the registration of task (null: the current task); FALSE when there
// was none.
BOOL WINAPI NotifyUnRegister(HTASK hTask);

// Free-resource record. dwSize must be 12 before the call.
#pragma pack(push, 2)
struct SYSHEAPINFO {
  DWORD dwSize;
  WORD wUserFreePercent;
  WORD wGDIFreePercent;
  WORD hUserSegment;  // no such segments on Win32: always 0
  WORD hGDISegment;
};
#pragma pack(pop)
static_assert(sizeof(SYSHEAPINFO) == 12, "SYSHEAPINFO is 12 bytes");

// Win32 has no 64 KB USER and GDI heaps. Both percentages are the share of
// physical memory that is free: afx::FreeMemory() (the free-memory seam, by
// default the available physical memory) against the total physical memory
// from GlobalMemoryStatusEx, 0 to 100. FALSE for a null record or a dwSize
// other than 12; the record is then untouched.
BOOL WINAPI SystemHeapInfo(SYSHEAPINFO* lpSysHeap);

// One block of the global heap.
#pragma pack(push, 2)
struct GLOBALENTRY {
  DWORD dwSize;        // 36, set by the caller
  DWORD dwAddress;     // linear address of the block
  DWORD dwBlockSize;   // bytes
  WORD hBlock;         // handle; 0 for a free block, odd for a fixed block
  WORD wcLock;         // lock count
  WORD wcPageLock;     // page-lock count
  WORD wFlags;         // GF_* of the block (none are used here: 0)
  WORD wHeapPresent;   // TRUE when the block holds a local heap
  WORD hOwner;         // owning module or task, 0 for free blocks
  WORD wType;          // GT_*
  WORD wData;          // segment number for code and data, else 0
  DWORD dwNext;        // walk position (private to GlobalNext)
  DWORD dwNextAlt;     // walk generation (private to GlobalNext)
};
#pragma pack(pop)
static_assert(sizeof(GLOBALENTRY) == 36, "GLOBALENTRY is 36 bytes");
static_assert(offsetof(GLOBALENTRY, hBlock) == 12, "GLOBALENTRY.hBlock");
static_assert(offsetof(GLOBALENTRY, wType) == 24, "GLOBALENTRY.wType");
static_assert(offsetof(GLOBALENTRY, dwNext) == 28, "GLOBALENTRY.dwNext");

// Block types.
#define GT_UNKNOWN 0
#define GT_DGROUP 1
#define GT_DATA 2
#define GT_CODE 3
#define GT_TASK 4
#define GT_RESOURCE 5
#define GT_MODULE 6
#define GT_FREE 7
#define GT_INTERNAL 8
#define GT_SENTINEL 9
#define GT_BURGERMASTER 10

// Walk filters.
#define GLOBAL_ALL 0
#define GLOBAL_LRU 1
#define GLOBAL_FREE 2

// The walk of the global heap. Win32 has no such heap; the walk shows a
// model of a heap without holes in which the only free conventional memory
// is one block, as large as the free-memory figure allows:
//   0x00000 .. 0x12000          fixed: DOS, drivers and the system (72 KB)
//   0x12000 .. 0x12000 + free   GT_FREE: the free conventional memory
//   ..      .. 0xA0000          fixed: programs (omitted when empty)
//   0xA0000 .. 0x100000         fixed: adapter ROM and RAM
//   0x100000 ..                 GT_FREE: extended memory (the rest of the
//                               free figure, at most to 4 GB)
//   end                         GT_SENTINEL, size 0
// "free" is afx::FreeMemory() in whole paragraphs, at most 0x8E000 bytes
// (581,632). The figure is taken once per walk, at GlobalFirst.
// FALSE for a null record, a dwSize other than 36, or when no block (of the
// filter's kind) is left; the record then keeps its last block.
BOOL WINAPI GlobalFirst(GLOBALENTRY* lpGlobal, WORD wFlags);
BOOL WINAPI GlobalNext(GLOBALENTRY* lpGlobal, WORD wFlags);

namespace win16 {

// Runs the pending NFY_EXITTASK callbacks. Call it at the start of every
// entry point of the library, never from DllMain. Cheap when nothing is
// registered; a nested call (from inside a callback) or a call while another
// thread is delivering returns at once.
void DeliverPendingNotifications();

// For the DllMain of the library carrying this layer, at DLL_THREAD_DETACH:
// marks the calling thread as ended when it is registered. Takes a short
// lock and calls nothing else.
void NoteThreadDetach();

// Tests: switches the check of the registered threads' handles off (true
// again restores it), so that only NoteThreadDetach reports ended threads.
void SetExitPolling(bool enabled);

// Tests: the number of tasks registered now.
size_t RegisteredTaskCount();

// Tests: replaces the modelled heap by the given blocks (copied; walked in
// this order; dwSize, dwNext and dwNextAlt are filled in by the walk).
// A null pointer restores the model.
void SetGlobalHeapBlocks(const GLOBALENTRY* blocks, size_t count);

// The task handle of a thread id and back.
inline HTASK TaskOfThread(DWORD threadId) { return reinterpret_cast<HTASK>(static_cast<UINT_PTR>(threadId)); }
inline DWORD ThreadOfTask(HTASK task) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(task)); }

}  // namespace win16
