// ScannerDS: the engine's binding to one device module. It loads the module
// registered for the instance, binds its nineteen entry points by the names
// in the engine's string table, creates the device object through FUNC1 and
// offers one method per device operation. A method either calls one entry
// point with the device object (entry method) or reads or writes fields of
// the device object in place (field method).
//
// After every entry point the device's error code is copied into the binding
// (m_dwLastError); a non-zero code is thrown as a CZScannerDSException with
// that code, logged to the binding's log first. Every refusal of the binding
// itself is thrown the same way: 0x200 before the module is loaded, 0x300 for
// a value the device does not offer, 0x100 for a missing entry point, 10 for
// a module that gives no device object, 2/4/6/8 for a module that cannot be
// loaded.
#pragma once

#include <windows.h>

#include "devframe/deviceentry.h"
#include "except/log_sink.h"
#include "twain.h"

class CErrorLog;
class CZScannerDSException;

class ScannerDS {
 public:
  ScannerDS();
  // When loaded: FUNC2 with the device object, FreeLibrary, "Driver
  // unloaded." to the log.
  ~ScannerDS();
  ScannerDS(const ScannerDS&) = delete;
  ScannerDS& operator=(const ScannerDS&) = delete;

  // Loads the module at path, binds it and creates the device object: 1, or
  // a CZScannerDSException. On failure the module is released again.
  WORD InitLibrary(const char* path);

  WORD SetLog(CErrorLog* log);
  // The last device code; when loaded also clears it and the device's copy.
  DWORD GetLastError();
  // The last device code, left as it is (and setting it), for callers that
  // keep a code across a clean-up.
  DWORD PeekLastError() const { return m_dwLastError; }
  void SetLastError(DWORD code) { m_dwLastError = code; }

  // Field methods.
  DWORD GetStdRes(DWORD** list);
  DWORD GetCustRes(DWORD** list);
  WORD GetScannerType();
  DWORD GetBedSize();
  DWORD GetMinSize();
  DWORD GetBWDepth();
  DWORD GetGrayScaleDepth();
  DWORD GetColorDepth();
  DWORD GetTransformCaps();
  const char* GetVendorID();
  const char* GetProductID();
  WORD SetWindow(DeviceWindow window);
  WORD SetColorMode(WORD mode, DWORD depthFlag);
  WORD SetInterleave(DWORD interleave);
  WORD SetRes(DWORD resolution);
  WORD SetTransform(DWORD transform);
  WORD SetADFMode(WORD mode);
  WORD GetADFMode();
  DeviceWindow GetWindow();
  void SetProgressObject(ProgressObjectRecord* progress, PFNCHECKPROGRESSSTATUS callback);
  WORD GetConditionCode();
  WORD GetTabPageCount();
  // Copies the names (the pages) of the page list into consecutive
  // elements; the caller sizes the array with GetTabPageCount.
  void GetPageNames(char** names);
  void GetTabPages(CObject** pages);
  WORD GetNum256ColorHalftones();
  char** Get256ColorHalftones();
  WORD GetNumBWHalftones();
  char** GetBWHalftones();
  void Set256ColorHalftone(WORD index);
  void SetBWHalftone(WORD index);
  WORD GetNumADFPageSizes();
  char** GetADFPageSizeNames();

  // Entry methods.
  DWORD GetColorInterleave();
  WORD GetNumPages();
  WORD StartScan();
  DWORD GetAvailBytes();
  DWORD Read(void* buffer, DWORD count);
  WORD StopScan();
  void CreatePages(CTabPageDialog* host);
  WORD CreateControls(CObject* page, int x, int y, CWnd* parent);
  WORD DestroyControls(CObject* page);
  void SettingsDoData(CObject* page, CDataExchange* exchange);
  WORD OnCommandMsg(CObject* page, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
  WORD Negotiate(WORD msg, pTW_CAPABILITY capability);
  WORD GetThumbCount();
  WORD GetThumbImage(WORD index);
  LRESULT ProcessExtraMsg(CObject* page, UINT message, WPARAM wParam, LPARAM lParam);
  void ProcessNotification(CObject* page, WORD code, WORD wParam, DWORD lParam);
  void SetADFPageSize(WORD index);

  // Work without the loaded test.
  DWORD GetCurrentRes() const;
  void SetYield(WORD flag);

  // State for the callers' benefit.
  bool IsLoaded() const { return m_bLoaded != 0; }
  bool IsScanning() const { return m_bScanning != 0; }
  CDeviceDriver* GetDevice() const { return m_pDevice; }
  CErrorLog* GetLog() const { return m_pLog; }

  // What the exception family asks of its owner: the binding's log.
  ILogSink* GetExceptionLog() const;

  // A new exception with this binding as owner and the culprit of the
  // engine string id; clears the device's error code when loaded. The caller
  // logs and throws it.
  CZScannerDSException* MakeException(DWORD code, UINT culpritId);
  CZScannerDSException* MakeExceptionText(DWORD code, const char* culprit);

  // The name FUNC1 receives: the engine module's file name without
  // directory and extension, then ".DLL", upper-cased.
  static std::string EngineLibraryName(HMODULE engine);
  // The library whose name FUNC1 receives: the module the binding is built
  // into (dscore), unless a host names another one (null: back to that).
  static void SetEngineModule(HMODULE engine);
  // The code thrown for a module that could not be loaded, from the Win32
  // loader's error (GetLastError after LoadLibrary).
  static DWORD LoadFailureCode(DWORD loaderError);

 private:
  // Throws code (logged, with this binding as owner); m_dwLastError is left
  // as the caller set it.
  [[noreturn]] void Throw(DWORD code, UINT culpritId);
  void RequireLoaded(UINT culpritId);
  // After an entry point: copy the device's code, throw it when non-zero.
  void CheckDevice(UINT culpritId);
  // An entry method: the loaded test, the entry point, the device's code.
  template <class Fn, class... Args>
  auto Call(int entry, UINT culpritId, Args... args);
  void RescaleWindow(DWORD previous);
  void WriteLog(const char* text) const;
  void Bind(const char* path);
  void Release();

  DWORD m_dwLastError;
  WORD m_bScanning;
  FARPROC m_pfnEntry[kDeviceEntryCount];
  CDeviceDriver* m_pDevice;
  WORD m_bLoaded;
  CErrorLog* m_pLog;
  HMODULE m_hModule;
};
