// The preview of the scanner bed with the crop frame (window class
// "QZPreviewButton"). CPreview shows the last prescan image scaled into the
// image area and lets the user drag the frame by its edges and corner
// handles or move it whole; it converts between client pixels and bed units
// (1/1200 inch) and reports every change through OnFrameChanged.
#pragma once

#include <windows.h>

#include "afx/wnd.h"
#include "except/zexception.h"

class CDataSourceInstance;
class CPreview;

#define PREVIEW_CLASS_NAME "QZPreviewButton"

// Where a client point lies.
enum PreviewHitZone : WORD {
  kZoneOutsideImage = 0,
  kZoneTopLeft = 1,
  kZoneTopRight = 2,
  kZoneBottomRight = 3,
  kZoneBottomLeft = 4,
  kZoneOutsideFrame = 5,
  kZoneOutsideClient = 6,
  kZoneTop = 7,
  kZoneBottom = 8,
  kZoneLeft = 9,
  kZoneRight = 10,
  kZoneMove = 11,
};

class CZPreviewException : public CZException {
  DECLARE_DYNAMIC(CZPreviewException)
 public:
  enum : DWORD { EX_IMAGE = 0x10000 };
  CZPreviewException(CPreview* owner, DWORD code);
  ~CZPreviewException() override;
  const char* GetErrorName() const override;
  ILogSink* GetLog() const override;
  void LogDetails() override;
};

// Registers "QZPreviewButton" for this library (a repeated registration does
// nothing); true when the class exists.
bool RegisterPreviewClass();

class CPreview : public CWnd {
 public:
  CPreview();
  // Frees the image.
  ~CPreview() override;

  // --- virtual operations, in their slot order --------------------------------
  // Handle size (capped at 10), frame and bed in bed units.
  virtual void SetBedAndFrame(int handleSize, const RECT& frame, const RECT& bed);
  // A new frame in bed units, constrained to the image area and redrawn.
  virtual void SetFrame(const RECT& frame);
  virtual RECT GetBedRect(RECT* out = nullptr) const;
  virtual RECT GetFrameRect(RECT* out = nullptr) const;
  virtual RECT GetBoundsRect(RECT* out = nullptr) const;
  virtual RECT GetTrackRect(RECT* out = nullptr) const;
  virtual void OnFrameChanging(int x, int y);
  // The frame in bed units as the owner keeps it.
  virtual RECT GetSelection();
  // The frame in bed units changed (by the mouse or by a new frame).
  virtual void OnFrameChanged(RECT selection);
  virtual void DrawFrame(const DRAWITEMSTRUCT* item);
  // The log of the preview's exceptions (none here).
  virtual ILogSink* GetExceptionLog() const;

  // --- other operations ---------------------------------------------------------
  // Takes the packed DIB (global handle, or null for none); the preview owns
  // it from now on. The handle it already holds is kept, not freed.
  void SetPreviewDib(HGLOBAL dib);
  HGLOBAL GetPreviewDib() const { return m_hDib; }
  void SetInstance(CDataSourceInstance* instance) { m_pInstance = instance; }
  CDataSourceInstance* GetInstance() const { return m_pInstance; }

  // Geometry (public for the dialog and the tests).
  void InitGeometry();
  void SetAspect(float ratio);
  void SelectionToFrame();
  void FrameToSelection();
  void ConstrainFrame(const RECT& previous);
  static void MoveFrame(RECT& frame, const RECT& image, int dx, int dy);
  WORD HitTest(POINT point) const;
  WORD HitTestEdges(POINT point) const;
  void TrackCropFrame();
  bool IsTracking() const { return m_bTracking != 0; }
  WORD GetHitZone() const { return m_nHitZone; }
  int GetHandleSize() const { return m_nHandleSize; }
  float GetAspect() const { return m_fAspect; }
  DWORD GetCursorId() const { return m_idCursor; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnPaint() override;
  void OnMouseMove(POINT point);
  void OnLButtonDown();
  // True when the main dialog has a fixed page size chosen: the frame can
  // then only be moved.
  virtual bool FrameSizeLocked();
  void DrawFrameXor(HDC dc, const RECT& frame);
  void PaintDib(HDC dc);

  CDataSourceInstance* m_pInstance = nullptr;
  HGLOBAL m_hDib = nullptr;
  RECT m_rcImage = {};
  float m_fAspect = 0.0f;
  RECT m_rcFrame = {};
  RECT m_rcSelection = {};
  RECT m_rcBed = {};
  RECT m_rcClient = {};
  WORD m_nHandleSize = 8;
  WORD m_bTracking = 0;
  WORD m_bGeometrySet = 0;
  RECT m_rcHandles[4] = {};
  WORD m_nHitZone = 0;
  DWORD m_idCursor = 0;
};
