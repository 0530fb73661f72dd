// The engine's scan settings page (template 5, the "Custom" tab): the sheet
// feeder and flatbed batch mode with the feeder's page size, and the depth
// and halftone of the prescan, which can follow the output depth ("Match
// O/P"). Device pages may join it (the page host's composite page); it
// changes settings through page notifications, except batch mode, which it
// writes into both parameter sets.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/basepage.h"
#include "engine/page_device_services.h"

// What the page reads from (and writes to) the parameter sets, the device,
// the instance and the main dialog, beside what both engine pages read
// (IPageDeviceServices).
class IScanSettingsServices : public IPageDeviceServices {
 public:
  virtual WORD PresPixelType() = 0;
  virtual WORD FinalSheetFeeder() = 0;
  virtual WORD FinalBatch() = 0;
  virtual WORD FinalFeederPageSize() = 0;
  virtual WORD FinalBitsPerPixel() = 0;
  // FINAL batch mode = batch, PRES batch mode = 0.
  virtual void SetBatch(WORD batch) = 0;
  // ScannerDS: type (2 or 4: a sheet feeder; exactly 4: only a feeder),
  // the feeder's page sizes.
  virtual WORD ScannerType() = 0;
  virtual std::vector<std::string> FeederPageSizes() = 0;
  virtual void SetFeederPageSize(WORD index) = 0;
  // The application negotiated supported sizes; the instance's paper-size
  // code is allowed on the device's present bed.
  virtual bool ApplicationSizesNegotiated() = 0;
  virtual bool InstancePaperAllowed() = 0;

 protected:
  ~IScanSettingsServices() = default;
};

class CScanSettingsPage : public CBasePage {
 public:
  CScanSettingsPage(CTabPageDialog* host, IScanSettingsServices* services);
  ~CScanSettingsPage() override;

  void OnInitPage() override;
  void OnDestroyPage() override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;

  const std::string& PrescanDepth() const { return m_strDepth; }
  const std::string& PrescanHalftone() const { return m_strHalftone; }
  bool SheetFeeder() const { return m_bFeeder != 0; }
  bool Batch() const { return m_bBatch != 0; }
  bool MatchOutput() const { return m_bMatch != 0; }
  // The display shows "16 Million" (not a palette device, or no 24-bit colour).
  bool DisplayShows16M() const;
  bool IsActive() const;

 protected:
  void OnMatchOutput();
  void OnDepthChange();
  void OnHalftoneChange();
  void OnFeederChange();
  void OnBatchChange();
  void OnPageSizeChange();

  DECLARE_MESSAGE_MAP()

 private:
  HWND Item(int id) const;
  void EnableItem(int id, bool enable);
  void BuildDepthList();
  void BuildHalftoneList();
  void BuildPageSizeList();
  bool FeederPossible() const;

  IScanSettingsServices* m_pServices;
  WORD m_bFirstDisplay = 1;
  std::string m_strDepth;
  std::string m_strHalftone;
  int m_bFeeder = 0;
  int m_bBatch = 0;
  std::string m_strPageSize;
  int m_bMatch = 1;
  int m_nLastPageSize = -1;
  WORD m_bControls = 0;
  WORD m_bLayoutPaperChosen = 0;
};
