/*
 * Lends out the owner's resolution lists as pointer and count, and keeps broadcasts by value so
 * that a test can inspect them later.
 */
#include "params_fixture.h"

#include <cstring>

namespace paramstest {

namespace {

template <class List>
DWORD ExposeConst(const List& list, const DWORD** out) {
  *out = list.empty() ? nullptr : list.data();
  return static_cast<DWORD>(list.size());
}

}  // namespace

DWORD FakeOwner::GetStdResList(const DWORD** list) { return ExposeConst(standard, list); }
DWORD FakeOwner::GetCustomResList(const DWORD** list) { return ExposeConst(custom, list); }

RecordingHost::RecordingHost() {
  window = CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

RecordingHost::~RecordingHost() {
  if (window) DestroyWindow(window);
}

void RecordingHost::Broadcast(WORD code, WORD wParam, DWORD lParam) {
  Call call{code, wParam, lParam != 0, {0, 0, 0, 0}};
  // lParam carries the address of four 16-bit edges; they are copied at once, since the sender's
  // array need not outlive the call.
  if (lParam) std::memcpy(call.edges, reinterpret_cast<const void*>(static_cast<uintptr_t>(lParam)), sizeof call.edges);
  calls.push_back(call);
}

}  // namespace paramstest
