// The device module's application object: one per module, started by the
// first call into the module. It names the module's profile file after the
// module itself (its path with the extension replaced by "INI") and keeps
// the dialog colours of the module's dialogs.
#pragma once

#include <windows.h>

#include <string>

class CDriverApp {
 public:
  CDriverApp();

  // The system's button-face and button-text colours for the dialogs, the
  // profile name, and the module's compilation of the exception family.
  BOOL InitInstance();
  // The text behind the last point of the path becomes "INI"; an empty path
  // or one without a point sets nothing.
  void SetProfileName(const char* modulePath);

  // The module's profile file; every profile access of the module uses it.
  const std::string& GetProfileName() const;
  COLORREF GetDialogBkColor() const { return m_crDialogBk; }
  COLORREF GetDialogTextColor() const { return m_crDialogText; }

 private:
  COLORREF m_crDialogBk;
  COLORREF m_crDialogText;
};

// The module's application object; InitInstance has run once it is returned.
CDriverApp& DriverApp();
