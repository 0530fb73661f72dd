#include "afx/module.h"

#include <vector>

namespace afx {

static const char s_anchor = 0;

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     &s_anchor, &module);
  return module;
}

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(module ? module : ThisModule(), path, MAX_PATH);
  return std::string(path, n);
}

std::string LoadString(UINT id, HINSTANCE module) {
  // LoadStringA truncates silently, so grow until the text fits.
  std::vector<char> buf(256);
  for (;;) {
    int n = LoadStringA(module ? module : ThisModule(), id, buf.data(), (int)buf.size());
    if (n <= 0) return std::string();
    if (n < (int)buf.size() - 1) return std::string(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
}

}  // namespace afx
