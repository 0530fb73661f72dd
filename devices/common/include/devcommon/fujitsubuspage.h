// The SCSI-bus page of Fujitsu's document-scanner modules (M309x and
// ScanPartner), tab "Custom" inside the engine's page of that name: the
// module logo and a rescan button. The rescan probes the whole bus again
// with the scanner's search (only devices that answer TEST UNIT READY) and,
// when it finds more than one supported scanner, writes their addresses to
// the module profile for the next start. The scanner being driven keeps its
// address. The ids of the template, its buttons and the profile's section
// and keys are each module's own.
#pragma once

#include <windows.h>

#include "devframe/devicepage.h"

class CLogoButton;
class CScsiDeviceSearch;
class CScsiScanner;

struct FujitsuBusPageIds {
  UINT templateId;
  UINT logoButton;
  UINT rescanButton;
  UINT section;   // "SCSI"
  UINT hostsKey;  // "ValidHostIDs"
  UINT devicesKey;  // "ValidDeviceIDs"
  UINT lunsKey;   // "ValidLuns"
};

class CFujitsuScsiBusPage : public CDevicePageEx {
  DECLARE_DYNAMIC(CFujitsuScsiBusPage)
 public:
  CFujitsuScsiBusPage(const FujitsuBusPageIds& ids, CTabPageDialog* host);
  ~CFujitsuScsiBusPage() override;

  // The scanner's search (not owned).
  void SetSearch(CScsiDeviceSearch* search) { m_pSearch = search; }

  void OnInitPage() override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // The rescan of the button (its boxes, the probe, the profile lists).
  void OnRescan();

  CLogoButton* m_pLogoButton;  // owned; null when it could not be made
  CScsiDeviceSearch* m_pSearch;
  FujitsuBusPageIds m_ids;
};

// The bus page with the module's ids appended to the scanner's page list
// under the tab "Custom", with the scanner's search.
void AddFujitsuBusPage(CScsiScanner* scanner, const FujitsuBusPageIds& ids, CTabPageDialog* host);
