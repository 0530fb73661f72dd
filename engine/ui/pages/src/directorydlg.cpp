#include "engine/directorydlg.h"

#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "afx/module.h"

CDirectoryDialog::CDirectoryDialog(LPCSTR templateName, DWORD flags, HWND parent) : m_ofn(), m_szFile() {
  std::strcpy(m_szFile, "Z");
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent;
  m_ofn.hInstance = afx::ThisModule();
  m_ofn.lpstrFile = m_szFile;
  m_ofn.nMaxFile = sizeof m_szFile;
  m_ofn.Flags = flags | OFN_ENABLETEMPLATE;
  m_ofn.lpTemplateName = templateName;
}

BOOL CommonFileDialog(OPENFILENAMEA* ofn, bool save) {
  // Loaded for the one dialog: importing it would load the common dialogs
  // (and the shell under them) with the engine each time, and they do not
  // give everything back when they are freed.
  HMODULE library = LoadLibraryA("comdlg32.dll");
  if (!library) return FALSE;
  using Proc = BOOL(WINAPI*)(OPENFILENAMEA*);
  auto proc = reinterpret_cast<Proc>(GetProcAddress(library, save ? "GetSaveFileNameA" : "GetOpenFileNameA"));
  const BOOL chosen = proc ? proc(ofn) : FALSE;
  FreeLibrary(library);
  return chosen;
}

int CDirectoryDialog::DoModal() { return CommonFileDialog(&m_ofn, true) ? IDOK : IDCANCEL; }

std::string CDirectoryDialog::GetDirectory() const {
  std::string path = m_szFile;
  std::transform(path.begin(), path.end(), path.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  if (!path.empty()) path.pop_back();
  return path;
}
