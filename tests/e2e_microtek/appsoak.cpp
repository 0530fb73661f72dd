// A TWAIN application that does one thing many times in one process, for the
// soak tests: loads twain_32.dll from its own folder and, after a few warm-up
// rounds, measures what the process holds before and after the rounds.
//
//   appsoak open N   MSG_OPENDS and MSG_CLOSEDS of the named source, N times
//   appsoak list N   MSG_GETFIRST/GETNEXT over every source, N times
//
// The source is named by the environment variable ZB_SOAK_SOURCE. Output, one
// line each: "before handles=H tls=T heap=B", "after handles=H tls=T heap=B",
// then "done N"; "failed ROUND WHAT" when a call failed.
#include <windows.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "twain.h"

namespace {

// What the process holds: open handles, TLS slots still free, bytes in use on
// the C run time's heap and the process heap.
struct Held {
  unsigned handles = 0, freeTls = 0;
  size_t heap = 0;
};

Held Measure() {
  Held held;
  for (ULONG_PTR h = 4; h < 0x10000; h += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) ++held.handles;
  }
  static DWORD slots[64 + 1024];
  while (held.freeTls < sizeof slots / sizeof slots[0]) {
    DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) break;
    slots[held.freeTls++] = slot;
  }
  for (unsigned i = 0; i < held.freeTls; ++i) TlsFree(slots[i]);
  _HEAPINFO info = {};
  while (_heapwalk(&info) == _HEAPOK)
    if (info._useflag == _USEDENTRY) held.heap += info._size;
  HANDLE process = GetProcessHeap();
  PROCESS_HEAP_ENTRY entry = {};
  HeapLock(process);
  while (HeapWalk(process, &entry))
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) held.heap += entry.cbData;
  HeapUnlock(process);
  return held;
}

std::string Describe(const Held& h) {
  char line[96];
  std::snprintf(line, sizeof line, "handles=%u tls=%u heap=%lu", h.handles, h.freeTls, (unsigned long)h.heap);
  return line;
}

DSMENTRYPROC g_entry = nullptr;
TW_IDENTITY g_app = {};

bool OpenClose(const char* product) {
  TW_IDENTITY source = {};
  lstrcpynA(source.ProductName, product, sizeof source.ProductName);
  if (g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS) return false;
  return g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source) == TWRC_SUCCESS;
}

bool List() {
  TW_IDENTITY source = {};
  int found = 0;
  for (TW_UINT16 rc = g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source);
       rc == TWRC_SUCCESS; rc = g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source))
    ++found;
  return found > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  const int rounds = std::atoi(argv[2]);
  char product[64] = {};
  GetEnvironmentVariableA("ZB_SOAK_SOURCE", product, sizeof product);

  HMODULE dsm = LoadLibraryA("twain_32.dll");
  g_entry = dsm ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(dsm, "DSM_Entry")) : nullptr;
  if (!g_entry) {
    std::printf("failed 0 twain_32.dll\n");
    return 1;
  }
  g_app.Version.MajorNum = 1;
  g_app.ProtocolMajor = 1;
  g_app.ProtocolMinor = 5;
  g_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  lstrcpynA(g_app.Manufacturer, "Zembra Tests", sizeof g_app.Manufacturer);
  lstrcpynA(g_app.ProductFamily, "Soak", sizeof g_app.ProductFamily);
  lstrcpynA(g_app.ProductName, "appsoak", sizeof g_app.ProductName);
  HWND parent = CreateWindowExA(0, "STATIC", "appsoak", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (g_entry(&g_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) {
    std::printf("failed 0 MSG_OPENDSM\n");
    return 1;
  }

  auto round = [&](int i) {
    bool ok = mode == "open" ? OpenClose(product) : List();
    if (!ok) std::printf("failed %d %s\n", i, mode.c_str());
    return ok;
  };
  // Whatever is created once per process (the first load's own caches) is
  // made before the first measurement.
  for (int i = 0; i < 3; ++i)
    if (!round(i)) return 1;
  Held before = Measure();
  std::printf("before %s\n", Describe(before).c_str());
  std::fflush(stdout);
  for (int i = 0; i < rounds; ++i)
    if (!round(i)) return 1;
  Held after = Measure();
  std::printf("after %s\n", Describe(after).c_str());
  g_entry(&g_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
  DestroyWindow(parent);
  FreeLibrary(dsm);
  std::printf("done %d\n", rounds);
  return 0;
}
