// The data source's own scanning dialog (template 7): the scanner's vendor
// and product, three status lines, the preview of the bed with the crop
// frame, and the Scan, Prescan, Cancel and Help buttons. One object per
// data-source instance, which creates, shows, disables and deletes it; all
// of its work runs inside the calling application's message loop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pages/tabpage.h"
#include "except/zexception.h"
#include "params/geometry.h"
#include "mainui_ids.h"
#include "preview.h"
#include "engine/rulers.h"

class CBasePage;
class CDataSourceInstance;
class CDevicePageProxy;
class CErrorLog;
class CMainUI;
class CScanParameters;

class CZMainUIException : public CZException {
  DECLARE_DYNAMIC(CZMainUIException)
 public:
  enum : DWORD { EX_INITIALIZE = 256, EX_PREVIEW = 512, EX_IMAGE_TOO_BIG = 768, EX_IMAGE_INFO = 65536 };
  CZMainUIException(CMainUI* owner, DWORD code);
  ~CZMainUIException() override;
  const char* GetErrorName() const override;
  ILogSink* GetLog() const override;
  void LogDetails() override;
};

// The preview of the main dialog: its frame is the instance's FINAL frame.
class CExPreview : public CPreview {
 public:
  void SetDialog(CMainUI* dialog) { m_pDialog = dialog; }
  RECT GetSelection() override;
  void OnFrameChanged(RECT selection) override;
  ILogSink* GetExceptionLog() const override;

 protected:
  bool FrameSizeLocked() override;

 private:
  CMainUI* m_pDialog = nullptr;
};

class CMainUI : public CTabPageDialog {
 public:
  CMainUI(CDataSourceInstance* instance, CWnd* parent = nullptr);
  ~CMainUI() override;

  // --- called by the data-source instance ---------------------------------------
  void SetLog(CErrorLog* log) { m_pLog = log; }
  CErrorLog* GetLog() const { return m_pLog; }
  ILogSink* GetExceptionLog() const;
  // The window of template 7, modeless, owned by the desktop.
  BOOL CreateModeless();
  BOOL BeginScanUI();
  BOOL EndScanUI();
  void DisableScanButtons();
  // Scan with the FINAL set; the application is told when the image is ready.
  void OnScan();
  // The whole bed at the prescan resolution into the preview file.
  void Prescan();

  // --- page host ------------------------------------------------------------------
  // A notification from a page, the preview or the instance.
  void OnPageNotify(WORD code, WORD wParam, DWORD lParam) override;
  // Every control a page creates gets the dialog font and the 3-D look.
  void PrepareControl(HWND control) override;
  // The device module's pages for this dialog: each behind a proxy, with a
  // tab of its own or (PageKind 2) inside the engine's composite page of the
  // same tab text. Only the pages this call made are adopted.
  void AddDevicePages();
  // The own-tab proxies, last first (the device pages stay the module's).
  void DeleteDeviceProxies();
  const std::vector<CDevicePageProxy*>& GetDeviceProxies() const { return m_deviceProxies; }
  CTABPage* GetLayoutPage() const { return m_pLayoutPage; }
  CBasePage* GetScanSettingsPage() const { return m_pScanSettingsPage; }
  CTABPage* GetSystemPage() const { return m_pSystemPage; }

  // --- parameter sets ----------------------------------------------------------
  // The depth name of a set's pixel type ("B/W" for any unknown type).
  std::string GetDepthName(CScanParameters* set) const;
  // The pixel type of the depth name into the set; another text changes
  // nothing.
  void SetDepthByName(CScanParameters* set, const char* name);
  // One resolution in dots per inch in each word: X in the high word, Y in
  // the low word, as every resolution list of the system holds them.
  void SetResolutionFromEntry(CScanParameters* set, DWORD entry);
  // The FINAL rotation as a transform code (0, 1, 2 or 4).
  WORD GetRotationCode() const;
  void SetRotationCode(WORD code);
  void SetMirrorFlag(WORD mirror);
  CScanParameters* GetPrescanParameters() const { return m_pPrescanParams; }
  CScanParameters* GetScanParameters() const { return m_pScanParams; }
  const std::string& GetTempDir() const { return m_strTempDir; }

  // --- status lines ---------------------------------------------------------------
  void UpdateFreeMemory();
  void UpdateFreeDisk(const std::string& directory);
  void UpdateImageSize();
  // The value in decimal with a comma between groups of three digits.
  static std::string FormatThousands(uint64_t value);

  // --- help -----------------------------------------------------------------------
  // (F1 is the page host's: the help maps and the engine's help file.)
  // The Help button and the help commands: the index of the device module's
  // help file.
  void OnHelpIndex();
  // Keyboard pre-translation: F1 on key-up, then the dialog's navigation.
  BOOL PreTranslateMessage(MSG* msg);

  // --- frame and preview ------------------------------------------------------------
  // The FINAL frame in 1/1200 inch (output view); empty without a set.
  RECT GetFrameRect();
  // Writes the frame into the FINAL set: in the output view (turned by the
  // output rotation) or, with rotatedView false, in the bed view.
  void SetFrameRect(const RECT& frame, bool rotatedView = true);
  // The bed in the output view: width and length exchanged for a quarter
  // turn.
  RECT GetBedRect();
  // Loads the preview image file into the preview (when it exists).
  void LoadPreviewImage();
  // Gives the preview the bed and the FINAL frame and repaints it.
  void RefreshPreview();
  // The preview's crop frame from the FINAL set.
  void SetPreviewFrame();
  void InvalidatePreview();
  // When the device's bed changed: the old preview image goes, the FINAL
  // frame is clipped to the new bed and the pages are told the new frame.
  void CheckBed();
  // The device's halftone for a set's depth from the profile keys of 256
  // colours and black and white; "Ordered" at 256 colours is the engine's
  // own dither. Every other choice is reset first.
  void SelectHalftones(const std::string& depthName, const char* key256, const char* keyBW);
  // The rulers beside the preview, from the corner box's place.
  void LayoutRulers();
  // The rulers (controls 4108, 4109, 4110) by their messages.
  void SetRulersUnits(WORD unitsIndex);
  void SetRulersResolution(WORD dpi);
  void ScaleRulers(WORD rotationCode);

  // --- state (read by the links and the tests) -------------------------------------
  CDataSourceInstance* GetInstance() const { return m_pInstance; }
  CExPreview& GetPreview() { return m_preview; }
  const std::string& GetPreviewImagePath() const { return m_strPreviewImage; }
  bool IsInitialised() const { return m_bInitialised != 0; }
  bool IsPaperChosen() const { return m_bPaperChosen != 0; }
  bool IsScanning() const { return m_bScanning != 0; }
  // While the dialog hands the preview the FINAL frame, the preview's report
  // of the frame it now shows (rounded to its pixels) is no new frame.
  bool IsShowingFrame() const { return m_bShowingFrame != 0; }
  std::string HelpFilePath() const;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Palette: the shared display palette realised for the dialog.
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(HWND changedBy);
  HPALETTE GetPalette() const { return m_pPalette; }

  // The dialog as the instance's geometry reaches it (frames the application
  // sets through TWAIN).
  IPageHost* GetGeometryHost() { return &m_geometryHost; }

 protected:
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void SetDialogFont(HWND control, BOOL redraw);
  void SetItemText(int id, const std::string& text);
  void EnableItem(int id, BOOL enable);
  // Scan, Cancel and Prescan together.
  void SetScanButtons(BOOL enable);
  // A scan or prescan begins (true) or ends: the preview, the tab strip and
  // the scan buttons off or on, the pages told, the status lines updated.
  void ShowScanning(bool scanning);
  // The two notifications of the bed check: the one that comes first runs
  // the check and marks itself, the other only clears that mark.
  void CheckBedOnce(WORD& ownMark, WORD& otherMark);
  // Runs the body; an exception of the family becomes a logged dialog
  // exception with the code the mapping gives (Scan: true, Prescan: false).
  template <class Body>
  void Guarded(bool scan, Body body);
  void PrescanBody();
  DWORD PrescanResolution();
  // The engine's Layout, Custom (composite) and About pages.
  void CreateEnginePages();
  void AddEnginePage(UINT textId, CTABPage* page);
  void DeleteEnginePages();
  // The 4137 handling: a depth by its index for FINAL or PRES.
  void ChooseDepthByIndex(WORD forPrescan, DWORD index);
  void RealizePalette();

 private:
  class GeometryHost : public IPageHost {
   public:
    explicit GeometryHost(CMainUI* dialog) : m_pDialog(dialog) {}
    HWND GetHostWindow() override { return m_pDialog->m_hWnd; }
    void Broadcast(WORD code, WORD wParam, DWORD lParam) override { m_pDialog->Broadcast(code, wParam, lParam); }

   private:
    CMainUI* m_pDialog;
  };

  CExPreview m_preview;
  CRulerWnd* m_pCornerRuler = nullptr;
  CHRulerWnd* m_pHRuler = nullptr;
  CVRulerWnd* m_pVRuler = nullptr;
  std::string m_strPreviewImage;
  std::string m_strTempDir;
  std::string m_strShownImage;
  // The status values last shown: 64 bits, so figures above 4 GB do not wrap.
  uint64_t m_dwFreeMemory = 0;
  uint64_t m_dwFreeDisk = 0;
  uint64_t m_dwImageSize = 0;
  WORD m_bInitialised = 0;
  std::string m_depthNames[4];
  WORD m_bPaperChosen = 0;
  DWORD m_dwBedSize = 0;
  CErrorLog* m_pLog = nullptr;
  CScanParameters* m_pPrescanParams = nullptr;
  CScanParameters* m_pScanParams = nullptr;
  WORD m_bScanning = 0;
  WORD m_bClosing = 0;
  WORD m_bShowingFrame = 0;
  WORD m_bCheckedOn4096 = 0;
  WORD m_bCheckedOn4097 = 0;
  HFONT m_hFont = nullptr;
  bool m_bOwnsFont = false;
  CTABPage* m_pLayoutPage = nullptr;
  CBasePage* m_pScanSettingsPage = nullptr;
  CTABPage* m_pSystemPage = nullptr;
  HPALETTE m_pPalette = nullptr;  // not owned
  std::vector<CDevicePageProxy*> m_deviceProxies;
  CDataSourceInstance* m_pInstance = nullptr;
  GeometryHost m_geometryHost{this};
};
