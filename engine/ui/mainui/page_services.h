// What the engine's own pages read from the main dialog, the data-source
// instance and the device, answered for one CMainUI. Each page is made with
// its services object beside it (EnginePage below), so the services live
// exactly as long as the page.
#pragma once

#include "engine/layout_page.h"
#include "engine/scansettings_page.h"
#include "engine/system_page.h"

class CMainUI;
class CScanParameters;
class ScannerDS;

class CMainUIServices {
 public:
  explicit CMainUIServices(CMainUI* dialog) : m_pDialog(dialog) {}

 protected:
  CScanParameters* Final() const;
  CScanParameters* Pres() const;
  ScannerDS* Driver() const;  // null unless loaded
  std::vector<std::string> Names(char** names, WORD count) const;

  CMainUI* m_pDialog;
};

// What both pages' services answer alike (IPageDeviceServices), for either
// page's interface.
template <class Interface>
class CPageDeviceServices : public Interface, protected CMainUIServices {
 public:
  explicit CPageDeviceServices(CMainUI* dialog) : CMainUIServices(dialog) {}
  DWORD BWDepth() override;
  DWORD GrayDepth() override;
  DWORD ColorDepth() override;
  std::vector<std::string> BWHalftones() override;
  std::vector<std::string> Color256Halftones() override;
  RECT OutputBed() override;
  std::string ReadProfile(UINT keyId) override;
  LONG ReadProfileLong(UINT keyId, LONG fallback) override;
  void WriteProfile(UINT keyId, const std::string& value) override;
};

class CLayoutServices : public CPageDeviceServices<ILayoutServices> {
 public:
  explicit CLayoutServices(CMainUI* dialog) : CPageDeviceServices(dialog) {}
  WORD FinalPixelType() override;
  WORD FinalRotation() override;
  WORD FinalMirror() override;
  WORD FinalXResolution() override;
  RECT FinalFrame(bool rotatedView) override;
  void SetFinalFrame(const RECT& frame, bool rotatedView) override;
  DWORD BedSize() override;
  RECT PreviewImageRect() override;
  POINT ShownImageEdges() override;
  bool HasDevice() override;
  WORD PaperSizeCode() override;
  void SetPaperSizeCode(WORD code) override;
  bool IsPaperSizeAllowed(WORD code) override;
  std::vector<WORD> NegotiatedXResolutions() override;
  std::vector<WORD> NegotiatedPixelTypes() override;
  std::vector<WORD> NegotiatedPageSizes() override;
  DWORD StdResList(const DWORD** list) override;
  DWORD CustomResList(const DWORD** list) override;
};

class CScanSettingsServices : public CPageDeviceServices<IScanSettingsServices> {
 public:
  explicit CScanSettingsServices(CMainUI* dialog) : CPageDeviceServices(dialog) {}
  WORD PresPixelType() override;
  WORD FinalSheetFeeder() override;
  WORD FinalBatch() override;
  WORD FinalFeederPageSize() override;
  WORD FinalBitsPerPixel() override;
  void SetBatch(WORD batch) override;
  WORD ScannerType() override;
  std::vector<std::string> FeederPageSizes() override;
  void SetFeederPageSize(WORD index) override;
  bool ApplicationSizesNegotiated() override;
  bool InstancePaperAllowed() override;
};

class CSystemServices : public ISystemServices, private CMainUIServices {
 public:
  explicit CSystemServices(CMainUI* dialog) : CMainUIServices(dialog) {}
  WORD LogMode() override;
  std::string LogFileName() override;
  std::string TempDir() override;
  WORD GdiFreePercent() override;
  WORD UserFreePercent() override;
  uint64_t LowMemory() override;
  bool ChooseLogFile(HWND owner, std::string* path) override;
  bool ChooseDirectory(HWND owner, std::string* directory) override;
  void ShowAbout(HWND owner, const char* caption, const char* text) override;
};

// The engine pages, each with its services object made before it (the
// page's destructor still writes the profile through them).
CTABPage* NewEngineLayoutPage(CMainUI* dialog);
CTABPage* NewEngineScanSettingsPage(CMainUI* dialog);
CTABPage* NewEngineSystemPage(CMainUI* dialog);
