// What the application object, the data-source instance and the DG_CONTROL
// handlers need of the engine's other parts: the device binding, the scan
// parameter set, the acquisition job, the DG_IMAGE handlers, the capability
// negotiator, the image store and the dialogs.
//
// The instance keeps each object by its own class; every call the core makes
// on one of them goes through a function here, defined beside the class it
// calls (links_<group>.cpp). The engine's test build defines the groups with
// fakes of its own.
//
// Every Delete* function accepts null and leaves an object alone that is not
// readable for its full size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "twain.h"

class CDataSourceInstance;
class CErrorLog;
class ScannerDS;
class CScanParameters;
class CImageInfo;
class CImageTriplets;
class CScannerCapabilityNegotiator;
class CMainUI;
class CEngineProgressDlg;
class CTabPageDialog;

namespace dslink {

// ---- device binding ----------------------------------------------------------
// A new, empty binding with the engine's log; null when this build carries no
// binding (the instance then reports the module as not loadable).
ScannerDS* NewBinding(CErrorLog* log);
// Releases the device module (when one was bound) and the binding.
void DeleteBinding(ScannerDS* binding);
// Binds the module at path: 1, or a CZScannerDSException thrown.
WORD InitLibrary(ScannerDS* binding, const char* path);
// The device's resolution lists (32-bit entries, X in the high word): the
// count, and *list the first entry (null when none).
DWORD GetStdRes(ScannerDS* binding, DWORD** list);
DWORD GetCustRes(ScannerDS* binding, DWORD** list);
void SetYield(ScannerDS* binding, WORD yield);
// True between a successful start and a successful stop of a scan.
bool IsScanning(ScannerDS* binding);
WORD StopScan(ScannerDS* binding);
// The device's answer to a capability call, and the condition code it left.
WORD Negotiate(ScannerDS* binding, WORD msg, pTW_CAPABILITY capability);
WORD GetConditionCode(ScannerDS* binding);
WORD GetNumPages(ScannerDS* binding);

// ---- scan parameters ---------------------------------------------------------
// The instance's "FINAL" set, created and loaded from the profile; null when
// this build carries no scan parameters.
CScanParameters* NewFinalParameters(CDataSourceInstance* instance);
// Saves the set to the profile, then destroys it.
void SaveAndDeleteParameters(CScanParameters* parameters);
bool GetBatchMode(CScanParameters* parameters);
bool GetSheetFeeder(CScanParameters* parameters);

// ---- acquisition job ---------------------------------------------------------
// A new job with the engine's log, bound to the device and the parameter
// set; null when this build carries no acquisition job.
CImageInfo* NewImageInfo(CErrorLog* log, ScannerDS* binding, CScanParameters* parameters);
void DeleteImageInfo(CImageInfo* job);
void SetJobParameters(CImageInfo* job, CScanParameters* parameters);
void SetJobTempDir(CImageInfo* job, const std::string& directory);
std::string GetJobTempDir(CImageInfo* job);
void SetJobProgress(CImageInfo* job, CEngineProgressDlg* dialog);
CEngineProgressDlg* GetJobProgress(CImageInfo* job);
// TRUE when the scan started; FALSE (or an exception) when it did not.
BOOL StartScan(CImageInfo* job);
// DIB row bytes of the current image.
DWORD GetRowBytes(CImageInfo* job);

// ---- DG_IMAGE handlers -------------------------------------------------------
// Null when this build carries none; DS_ENTRY then refuses DG_IMAGE itself.
CImageTriplets* NewImageTriplets(CDataSourceInstance* instance);
void DeleteImageTriplets(CImageTriplets* triplets);
WORD DispatchImage(CImageTriplets* triplets, pTW_IDENTITY origin, WORD dat, WORD msg,
                   TW_MEMREF data);

// ---- engine capability negotiation -------------------------------------------
// Null when this build carries none; the call then answers TWCC_BADCAP.
CScannerCapabilityNegotiator* NewCapabilities(CDataSourceInstance* instance);
void DeleteCapabilities(CScannerCapabilityNegotiator* negotiator);
// The negotiator's answer; *conditionCode receives the condition code the
// negotiation left.
WORD NegotiateEngine(CScannerCapabilityNegotiator* negotiator, WORD msg,
                     pTW_CAPABILITY capability, WORD* conditionCode);

// ---- main dialog -------------------------------------------------------------
// False when this build carries no main dialog: MSG_ENABLEDS with ShowUI is
// then refused.
bool HaveMainUI();
// A dialog object (no window yet) for the instance, writing to log.
CMainUI* NewMainUI(CDataSourceInstance* instance, CErrorLog* log);
// Destroys the window (when there is one), then the object.
void DeleteMainUI(CMainUI* dialog);
BOOL CreateModeless(CMainUI* dialog);
void DestroyMainUIWindow(CMainUI* dialog);
BOOL BeginScanUI(CMainUI* dialog);
BOOL EndScanUI(CMainUI* dialog);
void DisableScanButtons(CMainUI* dialog);
void OnScan(CMainUI* dialog);

// ---- progress dialog ---------------------------------------------------------
// A progress dialog without parent window and with its Cancel button
// enabled; null when this build carries none.
CEngineProgressDlg* NewProgressDialog();
void DeleteProgressDialog(CEngineProgressDlg* dialog);
void SetProgressTitle(CEngineProgressDlg* dialog, const char* title);
void SetProgressPercent(CEngineProgressDlg* dialog, long percent);

// ---- page host ---------------------------------------------------------------
// The host's broadcast of a page notification (EXBROADCASTMSG). False when
// the host is not readable as a page host.
bool Broadcast(CTabPageDialog* host, WORD code, WORD wParam, DWORD lParam);

}  // namespace dslink
