// The engine's "Layout" tab page (template 8): the scan frame in the user's
// unit with its edits, spins and crop sizes ("Location"), and the output
// depth, resolution, halftone, rotation and mirror ("Output"). The page
// changes nothing itself: it announces each choice as a page notification
// and the main dialog applies it to the FINAL set; it keeps a copy of what
// it shows. The one value it writes is the instance's paper-size code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "afx/controls.h"
#include "engine/page_device_services.h"
#include "engine/spin.h"
#include "pages/tabpage.h"

// What the page reads from (and the little it writes to) the main dialog,
// the data-source instance and the device, beside what both engine pages
// read (IPageDeviceServices). Rectangles in 1/1200 inch.
class ILayoutServices : public IPageDeviceServices {
 public:
  // ---- the FINAL set ----
  virtual WORD FinalPixelType() = 0;
  virtual WORD FinalRotation() = 0;  // 0..3
  virtual WORD FinalMirror() = 0;
  virtual WORD FinalXResolution() = 0;
  // The FINAL frame in the output view (rotatedView) or the bed view.
  virtual RECT FinalFrame(bool rotatedView) = 0;
  virtual void SetFinalFrame(const RECT& frame, bool rotatedView) = 0;
  // ---- the bed and the preview ----
  // The device's bed size: width in the high word, length in the low word.
  virtual DWORD BedSize() = 0;
  // The preview's image area (client pixels) and the right and bottom edges
  // of the image it shows.
  virtual RECT PreviewImageRect() = 0;
  virtual POINT ShownImageEdges() = 0;
  // ---- the instance ----
  virtual bool HasDevice() = 0;
  virtual WORD PaperSizeCode() = 0;
  virtual void SetPaperSizeCode(WORD code) = 0;
  virtual bool IsPaperSizeAllowed(WORD code) = 0;
  // What the application negotiated (empty: nothing).
  virtual std::vector<WORD> NegotiatedXResolutions() = 0;
  virtual std::vector<WORD> NegotiatedPixelTypes() = 0;
  virtual std::vector<WORD> NegotiatedPageSizes() = 0;
  // ---- the device ----
  virtual DWORD StdResList(const DWORD** list) = 0;
  virtual DWORD CustomResList(const DWORD** list) = 0;

 protected:
  ~ILayoutServices() = default;
};

class CLayoutPage : public CTABPage {
 public:
  CLayoutPage(CTabPageDialog* host, ILayoutServices* services);
  ~CLayoutPage() override;

  void OnInitPage() override;
  void OnDestroyPage() override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;

  // ---- state, for the dialog and the tests ----
  const RECT& Frame() const { return m_frame; }
  int UnitsIndex() const { return m_nUnits; }
  int ResolutionRow() const { return m_nResRow; }
  WORD Transform() const { return m_nTransform; }
  WORD Mirror() const { return m_bMirror; }
  bool PaperChosen() const { return m_bPaperChosen != 0; }
  bool UseCustomRes() const { return m_bUseCustomRes != 0; }
  bool FrameEditing() const { return m_bFrameEditing != 0; }
  const std::string& DepthName() const { return m_strDepth; }
  const std::string& HalftoneName() const { return m_strHalftone; }
  const std::string& CropSizeName() const { return m_strCropSize; }
  const std::string& UnitsName() const { return m_strUnits; }
  // The X resolution the pixel unit converts with.
  WORD UnitResolution() const;
  bool IsActive() const;

  // ---- the Location group ----
  void ShowFrame(const RECT& frame);
  void BuildCropSizeList();
  void ApplyCropSize();
  void BuildUnitsList();
  bool FrameIsAcceptable(const RECT& frame);

 protected:
  // Command handlers.
  void OnUnitsChange();
  void OnResolutionChange();
  void OnDepthChange();
  void OnHalftoneChange();
  void OnFrameSpin();
  void OnCustomResSpin();
  void OnCropSizeChange();
  void OnFrameEdit();
  void OnCustomResEdit();
  void OnMirrorChange();
  void OnRotationChange();

  DECLARE_MESSAGE_MAP()

 private:
  HWND Item(int id) const;
  void EnableItem(int id, bool enable);
  void EnableFrameControls(bool enable);
  void SetFrameSpinRanges(LONG width, LONG length);
  void BuildResolutionList();
  void BuildDepthList();
  void BuildHalftoneList();
  void ApplyCustomRes();
  void CustomResStep();
  void SelectRotationRow();
  void ApplyFrame(const RECT& frame);
  void SendFrameNotices(const RECT& frame);
  DWORD StdEntry(int row) const;
  UINT CurrentCommandId() const;

  ILayoutServices* m_pServices;
  int m_nResRow = -1;
  std::string m_strLeft, m_strTop, m_strCustomRes, m_strHeight, m_strWidth;
  std::string m_strDepth, m_strHalftone, m_strUnits, m_strCropSize;
  int m_bMirror = 0;
  WORD m_nTransform = 0;
  WORD m_bControls = 0;
  WORD m_bUseCustomRes = 0;
  int m_nUnits = 0;
  WORD m_bPaperChosen = 0;
  WORD m_bFrameEditing = 0;
  const DWORD* m_pStdList = nullptr;
  DWORD m_nStdCount = 0;
  const DWORD* m_pCustomList = nullptr;
  DWORD m_nCustomCount = 0;
  std::vector<DWORD> m_ownLists;  // built from the application's X resolutions
  WORD m_bFeederOff = 1;
  WORD m_bFirstDisplay = 1;
  WORD m_bCustomSizeOffered = 1;
  RECT m_frame = {0, 0, 0, 0};
  CWnd m_edits[5];       // 4400, 4401, 4402, 4403, 4414
  CSpinWnd m_spins[5];   // 4404, 4405, 4406, 4407, 4415
  UINT m_nCommandId = 0;  // the control of the command being handled
  friend class CLayoutCommandScope;

 public:
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};
