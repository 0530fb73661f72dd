#include "afx/help.h"

#include <cstdio>
#include <string>

namespace afx {

BOOL WinHelp(HWND window, const char* helpFile, UINT command, ULONG_PTR data) {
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
