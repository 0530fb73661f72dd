#include "afx/help.h"

#include <cstdio>
#include <string>

namespace afx {

static WinHelpHook s_winHelp = nullptr;

void SetWinHelpHook(WinHelpHook hook) { s_winHelp = hook; }

BOOL WinHelp(HWND window, const char* helpFile, UINT command, ULONG_PTR data) {
  if (s_winHelp) return s_winHelp(window, helpFile, command, data);
  char log[1024];
  DWORD n = GetEnvironmentVariableA("ZB_WINHELP_LOG", log, sizeof log);
  if (n > 0 && n < sizeof log) {
    if (FILE* f = std::fopen(log, "ab")) {
      std::fprintf(f, "%s\t%u\t%lu\n", helpFile ? helpFile : "", command, static_cast<unsigned long>(data));
      std::fclose(f);
    }
    return TRUE;
  }
  return ::WinHelpA(window, helpFile, command, data);
}

}  // namespace afx
