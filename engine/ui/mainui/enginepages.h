// The engine's own pages of the main dialog: "Layout", "Custom" (the scan
// settings, a composite page that device pages may join) and "About" (the
// system page). Each is made for the dialog here and deleted by it.
#pragma once

class CBasePage;
class CMainUI;
class CTABPage;

CTABPage* NewLayoutPage(CMainUI* dialog);
CBasePage* NewScanSettingsPage(CMainUI* dialog);
CTABPage* NewSystemPage(CMainUI* dialog);
