#include "afx/dlginit.h"

#include <cstring>
#include <string>

namespace afx {

namespace {

constexpr UINT kWin16ListAddString = WM_USER + 1;
constexpr UINT kWin16ComboAddString = WM_USER + 3;

}  // namespace

BOOL ExecuteDlgInitData(HWND dialog, const void* data, DWORD size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  const BYTE* end = p + size;
  if (!p) return size == 0;
  BOOL ok = TRUE;
  for (;;) {
    if (end - p < 2) return FALSE;  // no terminating 0
    WORD id;
    std::memcpy(&id, p, 2);
    if (id == 0) return ok;
    if (end - p < 8) return FALSE;
    WORD message;
    DWORD length;
    std::memcpy(&message, p + 2, 2);
    std::memcpy(&length, p + 4, 4);
    p += 8;
    if (length > static_cast<DWORD>(end - p)) return FALSE;
    UINT send;
    if (message == LB_ADDSTRING || message == kWin16ListAddString)
      send = LB_ADDSTRING;
    else if (message == CB_ADDSTRING || message == kWin16ComboAddString)
      send = CB_ADDSTRING;
    else
      return FALSE;
    const char* text = reinterpret_cast<const char*>(p);
    std::string copy(text, strnlen(text, length));
    p += length;
    HWND control = GetDlgItem(dialog, id);
    LRESULT r = control ? SendMessageA(control, send, 0, reinterpret_cast<LPARAM>(copy.c_str())) : LB_ERR;
    if (r == LB_ERR || r == LB_ERRSPACE) ok = FALSE;
  }
}

BOOL ExecuteDlgInit(HWND dialog, HINSTANCE module, LPCSTR templateName) {
  HRSRC found = FindResourceA(module, templateName, MAKEINTRESOURCEA(240));
  if (!found) return TRUE;
  HGLOBAL block = LoadResource(module, found);
  const void* data = block ? LockResource(block) : nullptr;
  if (!data) return FALSE;
  return ExecuteDlgInitData(dialog, data, SizeofResource(module, found));
}

}  // namespace afx
