#include "devframe/driverapp.h"

#include "afx/module.h"
#include "except/zexception.h"
#include "support/profile.h"

CDriverApp::CDriverApp() : m_crDialogBk(RGB(192, 192, 192)), m_crDialogText(RGB(0, 0, 0)) {}

BOOL CDriverApp::InitInstance() {
  m_crDialogBk = GetSysColor(COLOR_BTNFACE);
  m_crDialogText = GetSysColor(COLOR_BTNTEXT);
  SetProfileName(afx::ModulePath().c_str());
  // Only the device's own exception class writes log lines in a module.
  zb::SetExceptionCompilation(zb::ExceptionCompilation::DeviceModule);
  return TRUE;
}

void CDriverApp::SetProfileName(const char* modulePath) {
  if (!modulePath || !*modulePath) return;
  std::string name = zb::ProfileNameFromModulePath(modulePath);
  if (!name.empty()) zb::SetProfileFile(name);
}

const std::string& CDriverApp::GetProfileName() const { return zb::GetProfileFile(); }

CDriverApp& DriverApp() {
  // Started on first use (the first call into the module), never inside
  // DllMain.
  static CDriverApp app;
  static const BOOL started = app.InitInstance();
  (void)started;
  return app;
}
