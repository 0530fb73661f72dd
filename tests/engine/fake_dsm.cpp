// A Source Manager of the tests' own, loaded as twain_32.dll before the
// engine needs one: records the notifications a source sends to its
// application and answers them as told.
#include <windows.h>

#include <cstring>

#include "fake_dsm.h"
#include "twain.h"

namespace {

FakeDsmState g_dsm = {0, 0, 0, 0, nullptr, {}, {}, 0, TWRC_SUCCESS, 0, 0};

void CopyName(char* out, const pTW_IDENTITY identity) {
  out[0] = '\0';
  if (!identity || IsBadReadPtr(identity, sizeof *identity)) return;
  std::memcpy(out, identity->ProductName, sizeof identity->ProductName);
  out[sizeof identity->ProductName - 1] = '\0';
}

}  // namespace

extern "C" {

FakeDsmState* WINAPI ZbFakeDsm() { return &g_dsm; }

TW_UINT16 WINAPI FakeDsmEntry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                              TW_UINT16 msg, TW_MEMREF data) {
  ++g_dsm.calls;
  g_dsm.lastDg = dg;
  g_dsm.lastDat = dat;
  g_dsm.lastMsg = msg;
  g_dsm.lastData = data;
  CopyName(g_dsm.originProduct, origin);
  CopyName(g_dsm.destProduct, dest);
  g_dsm.destId = dest && !IsBadReadPtr(dest, sizeof *dest) ? dest->Id : 0;
  if (msg == MSG_XFERREADY) ++g_dsm.xferReady;
  if (msg == MSG_CLOSEDSREQ) ++g_dsm.closeRequests;
  return g_dsm.answer;
}

}  // extern "C"
