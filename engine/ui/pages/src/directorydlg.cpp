#include "engine/directorydlg.h"

#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "afx/module.h"
#include "afx/commdlg.h"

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

int CDirectoryDialog::DoModal() { return afx::GetSaveFileName(&m_ofn) ? IDOK : IDCANCEL; }

std::string CDirectoryDialog::GetDirectory() const {
  std::string path = m_szFile;
  std::transform(path.begin(), path.end(), path.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  if (!path.empty()) path.pop_back();
  return path;
}
