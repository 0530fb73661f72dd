#include "afx/commdlg.h"

namespace afx {

namespace {

// comdlg32, pinned once loaded: it stays for the rest of the process, so
// freeing and loading us again never loads it again.
HMODULE Library() {
  static HMODULE library = nullptr;
  if (!library) {
    HMODULE loaded = LoadLibraryA("comdlg32.dll");
    if (!loaded) return nullptr;
    HMODULE pinned = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, "comdlg32.dll", &pinned);
    library = loaded;
  }
  return library;
}

template <class Fn>
Fn Entry(const char* name) {
  HMODULE library = Library();
  return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

using FileDialog = BOOL(WINAPI*)(OPENFILENAMEA*);
using ExtendedError = DWORD(WINAPI*)();

}  // namespace

BOOL GetOpenFileName(OPENFILENAMEA* ofn) {
  FileDialog f = Entry<FileDialog>("GetOpenFileNameA");
  return f ? f(ofn) : FALSE;
}

BOOL GetSaveFileName(OPENFILENAMEA* ofn) {
  FileDialog f = Entry<FileDialog>("GetSaveFileNameA");
  return f ? f(ofn) : FALSE;
}

DWORD CommDlgExtendedError() {
  ExtendedError f = Entry<ExtendedError>("CommDlgExtendedError");
  return f ? f() : 0;
}

}  // namespace afx
