// The directory chooser: the system's common file dialog in its Save As
// form on the engine's template 16, which shows only the directory and
// drive lists. The file name stays "Z", so the chosen path is the directory
// with that name behind it.
//
//   CDirectoryDialog dialog(MAKEINTRESOURCEA(IDD_DIRECTORY_DIALOG), 0x46, parent);
//   if (dialog.DoModal() == IDOK) directory = dialog.GetDirectory();  // "C:\TEMP\"
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

// The common Save As (save) or Open dialog, the library loaded only for it;
// TRUE with a choice.
BOOL CommonFileDialog(OPENFILENAMEA* ofn, bool save);

class CDirectoryDialog {
 public:
  // The template of the engine's resources; OFN_ENABLETEMPLATE is added to
  // the flags.
  CDirectoryDialog(LPCSTR templateName, DWORD flags, HWND parent);
  CDirectoryDialog(const CDirectoryDialog&) = delete;
  CDirectoryDialog& operator=(const CDirectoryDialog&) = delete;

  // IDOK with a choice, IDCANCEL when cancelled (or the dialog could not be
  // shown: CommDlgExtendedError tells).
  int DoModal();
  // The chosen path upper-cased, without its last character (after IDOK).
  std::string GetDirectory() const;
  // The whole path the dialog answered.
  const char* GetPathName() const { return m_szFile; }

 private:
  OPENFILENAMEA m_ofn;
  char m_szFile[MAX_PATH];
};
