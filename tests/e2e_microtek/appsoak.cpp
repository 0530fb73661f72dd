// A TWAIN application that does one thing many times in one process, for the
// soak tests: loads twain_32.dll from its own folder and, after a few warm-up
// rounds, measures what the process holds before and after the rounds.
//
//   appsoak open N   MSG_OPENDS and MSG_CLOSEDS of the named source, N times
//   appsoak list N   MSG_GETFIRST/GETNEXT over every source, N times
//   appsoak fuzz SEED N   N random triplets to the named source (below);
//                         prints "opened O enabled E transferred T"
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
#include <vector>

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

// --- the random-triplet run ---------------------------------------------------
//
// Triplets of every data argument the source knows (and a few it does not)
// with records that are null, shorter than their type (ending at an
// unreadable page), garbage, all zeros, all ones, or well formed; between
// them the well-formed road through states 4 to 7 (enable without the
// dialog, the event that brings MSG_XFERREADY, a transfer, its end), so the
// random calls meet the source in every state. The source must answer each
// call and never crash or hang; the run ends with the source closed.

struct Rng {
  uint32_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

struct Triplet {
  TW_UINT32 dg;
  TW_UINT16 dat, msg;
  size_t size;  // the record's type size
};

const Triplet kTriplets[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, sizeof(TW_CAPABILITY)},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, sizeof(TW_CAPABILITY)},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, sizeof(TW_CAPABILITY)},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, sizeof(TW_CAPABILITY)},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, sizeof(TW_CAPABILITY)},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, sizeof(TW_EVENT)},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, sizeof(TW_PENDINGXFERS)},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, sizeof(TW_PENDINGXFERS)},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, sizeof(TW_PENDINGXFERS)},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, sizeof(TW_SETUPMEMXFER)},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, sizeof(TW_SETUPFILEXFER)},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, sizeof(TW_SETUPFILEXFER)},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, sizeof(TW_SETUPFILEXFER)},
    {DG_CONTROL, DAT_STATUS, MSG_GET, sizeof(TW_STATUS)},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, sizeof(TW_USERINTERFACE)},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, sizeof(TW_USERINTERFACE)},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, sizeof(TW_UINT32)},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, sizeof(TW_IDENTITY)},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, sizeof(TW_IMAGEINFO)},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, sizeof(TW_IMAGELAYOUT)},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, sizeof(TW_IMAGELAYOUT)},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, sizeof(TW_IMAGELAYOUT)},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, sizeof(TW_IMAGELAYOUT)},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, sizeof(TW_IMAGEMEMXFER)},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, sizeof(TW_UINT32)},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 0},
    {DG_IMAGE, DAT_PALETTE8, MSG_GET, sizeof(TW_PALETTE8)},
    {DG_IMAGE, DAT_PALETTE8, MSG_SET, sizeof(TW_PALETTE8)},
    {DG_IMAGE, DAT_GRAYRESPONSE, MSG_SET, 256 * 4},
    {DG_IMAGE, DAT_RGBRESPONSE, MSG_RESET, 256 * 4},
    {DG_IMAGE, DAT_CIECOLOR, MSG_GET, 512},
    {DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_GET, 512},
};

// Capabilities the source answers, and some it does not.
const TW_UINT16 kCaps[] = {CAP_XFERCOUNT,     ICAP_PIXELTYPE,  ICAP_UNITS,       ICAP_XFERMECH,   ICAP_XRESOLUTION,
                           ICAP_YRESOLUTION,  ICAP_BITDEPTH,   ICAP_FRAMES,      ICAP_ORIENTATION, ICAP_SUPPORTEDSIZES,
                           ICAP_PHYSICALWIDTH, CAP_SUPPORTEDCAPS, CAP_INDICATORS, ICAP_COMPRESSION, 0x7777};
const TW_UINT16 kConTypes[] = {TWON_ONEVALUE, TWON_ENUMERATION, TWON_RANGE, TWON_ARRAY, TWON_DONTCARE16, 0x1234};

class Fuzzer {
 public:
  Fuzzer(uint32_t seed, HWND parent, const char* product) : rng_{seed ? seed : 1}, parent_(parent) {
    lstrcpynA(product_, product, sizeof product_);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    page_ = si.dwPageSize;
    // A page to write records into, and an unreadable page after it.
    pages_ = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (pages_) VirtualProtect(pages_ + page_, page_, PAGE_NOACCESS, &old);
  }
  ~Fuzzer() {
    Close();
    for (HGLOBAL h : handles_) GlobalFree(h);
    if (pages_) VirtualFree(pages_, 0, MEM_RELEASE);
  }
  bool ready() const { return pages_ != nullptr; }
  int opened() const { return opened_; }
  int enabled() const { return enabled_; }
  int done() const { return done_; }

  void Run(int count) {
    for (int i = 0; i < count; ++i) {
      if (!open_) Open();
      if (rng_.Below(4) == 0)
        Road();
      else
        Random();
      Pump();
    }
  }

 private:
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    const TW_UINT16 rc = g_entry(&g_app, &source_, dg, dat, msg, data);
    if (rc == TWRC_XFERDONE) ++done_;
    if (rc == TWRC_SUCCESS && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS) ++enabled_;
    return rc;
  }

  void Open() {
    std::memset(&source_, 0, sizeof source_);
    lstrcpynA(source_.ProductName, product_, sizeof source_.ProductName);
    open_ = g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_) == TWRC_SUCCESS;
    if (open_) ++opened_;
  }
  void Close() {
    if (!open_) return;
    TW_PENDINGXFERS pending = {};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    TW_USERINTERFACE ui = {0, 0, parent_};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    open_ = false;
  }

  // The application's messages, through the source as an application
  // passes them.
  void Pump() {
    MSG msg;
    for (int n = 0; n < 20 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
      TW_EVENT event = {&msg, MSG_NULL};
      if (open_ && Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
        if (event.TWMessage == MSG_CLOSEDSREQ) Close();
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // One step of the well-formed road: what the state calls for.
  void Road() {
    TW_UINT16 rc;
    switch (rng_.Below(6)) {
      case 0: {
        TW_USERINTERFACE ui = {0, 0, parent_};
        rc = Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        if (rc == TWRC_SUCCESS) {
          MSG msg = {parent_, WM_NULL, 0, 0, 0, {0, 0}};
          TW_EVENT event = {&msg, MSG_NULL};
          Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        }
        break;
      }
      case 1: {
        TW_UINT32 handle = 0;
        if (Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) == TWRC_XFERDONE && handle)
          GlobalFree(reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle)));
        break;
      }
      case 2: {
        static BYTE strip[0x8000];
        TW_IMAGEMEMXFER xfer = {};
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = 1024 + rng_.Below(sizeof strip - 1024);
        xfer.Memory.TheMem = strip;
        for (int n = 0; n < 1 + static_cast<int>(rng_.Below(8)); ++n)
          if (Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer) != TWRC_SUCCESS) break;
        break;
      }
      case 3:
        Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        break;
      case 4: {
        TW_PENDINGXFERS pending = {};
        Call(DG_CONTROL, DAT_PENDINGXFERS, rng_.Below(2) ? MSG_ENDXFER : MSG_RESET, &pending);
        break;
      }
      default: {
        TW_USERINTERFACE ui = {0, 0, parent_};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        if (rng_.Below(8) == 0) Close();
        break;
      }
    }
  }

  void Random() {
    Triplet t = kTriplets[rng_.Below(sizeof kTriplets / sizeof kTriplets[0])];
    // Now and then a data argument or a message the source does not know.
    if (rng_.Below(20) == 0) t.dat = static_cast<TW_UINT16>(rng_.Below(0x120));
    if (rng_.Below(20) == 0) t.msg = static_cast<TW_UINT16>(rng_.Below(0x0A10));
    const size_t size = t.size ? t.size : 16;
    const uint32_t kind = rng_.Below(6);
    TW_MEMREF data = nullptr;
    if (kind == 1) {
      // Shorter than its type: the record ends at the unreadable page.
      const size_t have = rng_.Below(static_cast<uint32_t>(size));
      data = pages_ + page_ - have;
      Fill(static_cast<BYTE*>(data), have);
    } else if (kind != 0) {
      BYTE* at = pages_ + page_ - size;
      if (kind == 2) Fill(at, size);
      if (kind == 3) std::memset(at, 0, size);
      if (kind == 4) std::memset(at, 0xFF, size);
      if (kind == 5) WellFormed(t, at, size);
      data = at;
    }
    Call(t.dg, t.dat, t.msg, data);
    // Whatever the source answered with, a container is the application's.
    if (kind == 5 && t.dat == DAT_CAPABILITY) {
      auto* cap = reinterpret_cast<TW_CAPABILITY*>(pages_ + page_ - size);
      Keep(cap->hContainer);
    }
  }

  void Fill(BYTE* at, size_t n) {
    for (size_t i = 0; i < n; ++i) at[i] = static_cast<BYTE>(rng_.Next());
  }

  // A record as an application fills it, with edge values here and there.
  void WellFormed(const Triplet& t, BYTE* at, size_t size) {
    std::memset(at, 0, size);
    switch (t.dat) {
      case DAT_CAPABILITY: {
        auto* cap = reinterpret_cast<TW_CAPABILITY*>(at);
        cap->Cap = kCaps[rng_.Below(sizeof kCaps / sizeof kCaps[0])];
        cap->ConType = kConTypes[rng_.Below(sizeof kConTypes / sizeof kConTypes[0])];
        if (t.msg == MSG_SET) {
          // A container of a random size with random or edge contents.
          const SIZE_T bytes = rng_.Below(64);
          HGLOBAL h = GlobalAlloc(GHND, bytes ? bytes : 1);
          if (h) {
            BYTE* p = static_cast<BYTE*>(GlobalLock(h));
            if (rng_.Below(2)) Fill(p, bytes);
            if (bytes >= 2) p[0] = static_cast<BYTE>(rng_.Below(13)), p[1] = 0;  // an item type
            GlobalUnlock(h);
          }
          cap->hContainer = h;
          Keep(h);
        }
        break;
      }
      case DAT_EVENT: {
        static MSG msg;
        msg = {parent_, static_cast<UINT>(rng_.Below(0x500)), rng_.Next(), static_cast<LPARAM>(rng_.Next()), 0, {0, 0}};
        reinterpret_cast<TW_EVENT*>(at)->pEvent = &msg;
        break;
      }
      case DAT_USERINTERFACE: {
        auto* ui = reinterpret_cast<TW_USERINTERFACE*>(at);
        ui->ShowUI = 0;
        ui->hParent = parent_;
        break;
      }
      case DAT_SETUPFILEXFER: {
        auto* setup = reinterpret_cast<TW_SETUPFILEXFER*>(at);
        lstrcpynA(setup->FileName, rng_.Below(2) ? "fuzz.bmp" : "", sizeof setup->FileName);
        setup->Format = static_cast<TW_UINT16>(rng_.Below(2) ? TWFF_BMP : rng_.Below(20));
        break;
      }
      case DAT_IMAGELAYOUT: {
        auto* layout = reinterpret_cast<TW_IMAGELAYOUT*>(at);
        TW_FIX32* edges = &layout->Frame.Left;
        static const TW_INT16 kEdge[] = {0, 1, -1, 2, 32767, -32768, 100};
        for (int e = 0; e < 4; ++e) {
          edges[e].Whole = kEdge[rng_.Below(sizeof kEdge / sizeof kEdge[0])];
          edges[e].Frac = static_cast<TW_UINT16>(rng_.Next());
        }
        break;
      }
      case DAT_IMAGEMEMXFER: {
        static BYTE strip[0x4000];
        auto* xfer = reinterpret_cast<TW_IMAGEMEMXFER*>(at);
        xfer->Memory.Flags = rng_.Below(2) ? TWMF_APPOWNS | TWMF_POINTER : TWMF_APPOWNS | TWMF_HANDLE;
        xfer->Memory.Length = rng_.Below(2) ? sizeof strip : rng_.Below(2048);
        xfer->Memory.TheMem = strip;
        if (xfer->Memory.Flags & TWMF_HANDLE) {
          HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, xfer->Memory.Length ? xfer->Memory.Length : 1);
          Keep(h);
          xfer->Memory.TheMem = h;
        }
        break;
      }
      default:
        Fill(at, size);
        break;
    }
  }

  // Global blocks of this run, freed at its end (a handle may be freed at
  // most once, so the reply containers are collected as well).
  void Keep(HGLOBAL h) {
    if (!h || !GlobalSize(h)) return;
    for (HGLOBAL k : handles_)
      if (k == h) return;
    handles_.push_back(h);
  }

  Rng rng_;
  HWND parent_;
  char product_[34] = {};
  TW_IDENTITY source_ = {};
  bool open_ = false;
  DWORD page_ = 4096;
  BYTE* pages_ = nullptr;
  std::vector<HGLOBAL> handles_;
  int opened_ = 0, enabled_ = 0, done_ = 0;
};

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

  if (mode == "fuzz") {
    const int count = argc > 3 ? std::atoi(argv[3]) : 0;
    {
      Fuzzer fuzz(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0)), parent, product);
      if (!fuzz.ready()) return 1;
      fuzz.Run(count);
      std::printf("opened %d enabled %d transferred %d\n", fuzz.opened(), fuzz.enabled(), fuzz.done());
    }
    g_entry(&g_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    DestroyWindow(parent);
    FreeLibrary(dsm);
    std::printf("done %d\n", count);
    return 0;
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
