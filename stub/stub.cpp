// A data-source stub: what the Source Manager finds and lists. It knows only
// its product name, the engine's file name and its device module's file name;
// it loads the engine from its own directory, announces the device module and
// product name before every call and forwards the call unchanged.
#include <windows.h>

#include <cstring>

#include "twain.h"

#ifndef STUB_PRODUCT_NAME
#error "STUB_PRODUCT_NAME, STUB_ENGINE_FILE and STUB_DEVICE_FILE come from the build"
#endif

namespace {

typedef TW_UINT16(WINAPI* RegisterProc)(pTW_IDENTITY, const char*, const char*);

const char kProductName[] = STUB_PRODUCT_NAME;
const char kEngineFile[] = STUB_ENGINE_FILE;
const char kDeviceFile[] = STUB_DEVICE_FILE;

constexpr size_t kPathSize = 260;

HMODULE g_engine = nullptr;
DSENTRYPROC g_dsEntry = nullptr;
RegisterProc g_register = nullptr;
char g_ownDir[kPathSize];
char g_enginePath[kPathSize];
char g_devicePath[kPathSize];
bool g_pathsFit = false;

// dir + file into out; false when it does not fit (the engine then counts as
// missing instead of being looked for under a truncated name).
bool JoinPath(char* out, const char* dir, const char* file) {
  size_t d = std::strlen(dir), f = std::strlen(file);
  if (d + f + 1 > kPathSize) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, dir, d);
  std::memcpy(out + d, file, f + 1);
  return true;
}

void ComputePaths(HINSTANCE self) {
  char own[kPathSize] = {};
  DWORD n = GetModuleFileNameA(self, own, kPathSize - 1);
  own[n < kPathSize ? n : kPathSize - 1] = '\0';
  char* slash = std::strrchr(own, '\\');
  if (slash)
    slash[1] = '\0';
  else if (own[0])
    own[1] = '\0';  // no backslash: keep the first character
  std::strcpy(g_ownDir, own);
  g_pathsFit = JoinPath(g_enginePath, g_ownDir, kEngineFile) &&
               JoinPath(g_devicePath, g_ownDir, kDeviceFile);
}

void ReleaseEngine() {
  if (g_engine) FreeLibrary(g_engine);
  g_engine = nullptr;
  g_dsEntry = nullptr;
  g_register = nullptr;
}

// Loads and binds the engine; on any failure nothing stays held and the next
// call tries the whole load again.
bool EngineUsable() {
  if (g_engine) return true;
  if (!g_pathsFit) return false;
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE engine = LoadLibraryA(g_enginePath);
  SetErrorMode(oldMode);
  if (!engine) return false;
  auto dsEntry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(engine, "DS_Entry"));
  auto reg = reinterpret_cast<RegisterProc>(GetProcAddress(engine, "Register"));
  if (!dsEntry || !reg) {
    FreeLibrary(engine);
    return false;
  }
  g_engine = engine;
  g_dsEntry = dsEntry;
  g_register = reg;
  return true;
}

}  // namespace

extern "C" TW_UINT16 WINAPI DS_ENTRY(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT,
                                     TW_UINT16 MSG, TW_MEMREF pData) {
  if (!EngineUsable()) return TWRC_FAILURE;
  if (g_register(pOrigin, g_devicePath, kProductName) == 0) return TWRC_FAILURE;
  return g_dsEntry(pOrigin, DG, DAT, MSG, pData);
}

// The Windows 3.1 library end; on Win32 DllMain calls the same release.
extern "C" int WINAPI WEP(int) {
  ReleaseEngine();
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(self);
    ComputePaths(self);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Freed by FreeLibrary: release the engine. At process end the engine
    // goes away by itself and must not be freed from here.
    ReleaseEngine();
  }
  return TRUE;
}
