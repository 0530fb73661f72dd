// An engine of the stub test's own: records what the stub passes to
// "Register" and "DS_Entry" so the test can check the forwarding.
#include <windows.h>

#include <cstring>

#include "fake_engine.h"
#include "twain.h"

extern "C" {


static FakeEngineLog g_log = {0, 0, {}, {}, nullptr, 0, 0, 0, nullptr, 1, TWRC_SUCCESS};

__declspec(dllexport) FakeEngineLog* FakeLog() { return &g_log; }

TW_UINT16 WINAPI FakeRegister(pTW_IDENTITY, const char* path, const char* product) {
  ++g_log.registers;
  std::strncpy(g_log.devicePath, path, sizeof g_log.devicePath - 1);
  std::strncpy(g_log.productName, product, sizeof g_log.productName - 1);
  return g_log.registerAnswer;
}

TW_UINT16 WINAPI FakeDsEntry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                             TW_MEMREF data) {
  ++g_log.entries;
  g_log.origin = origin;
  g_log.dg = dg;
  g_log.dat = dat;
  g_log.msg = msg;
  g_log.data = data;
  return g_log.entryAnswer;
}
}
