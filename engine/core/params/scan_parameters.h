// One complete set of scan settings: resolution, frame, pixel type with its
// depth, planar mode, compression, the sheet-feeder page size, sheet feeder
// and batch mode, rotation and mirroring. Each data-source instance keeps one
// under the profile prefix "FINAL" (the scan the application receives); the
// main dialog keeps a second one under "PRES" for the prescan.
//
// Every value is checked against the device: resolutions snap to the
// device's lists, the pixel type falls back to one the device offers, the
// frame stays inside the bed. The frame is stored in the device's own
// orientation in 1/1200 inch; two views change how the frame accessors take
// and give it:
//   - the pixel view: pixels at the current X resolution;
//   - the rotated view: the orientation of the delivered image, which is the
//     scanned frame mirrored across its vertical axis (mirror 128) and then
//     turned `rotation` quarter turns counter-clockwise.
// The views and the bounds check are modes: whoever switches them leaves
// them switched.
//
// Frame setters in the rotated view: an origin setter places that output
// edge (where the output edge is the device's origin the extent stays, where
// it is the device's far edge the opposite edge stays); the extent setters,
// and right and bottom, keep the output origin. So a frame given as origin
// and extent, or as its four edges, reads back as it was given in every
// rotation and mirror. Origins never lie before the bed; with the bounds
// check on they leave ten pixels before its far side, and extents end at it.
//
// A set without an owner (an unreadable instance or device) answers 0 from
// every getter and FALSE from every setter. Calls into the device binding
// throw its exception when the device refuses; it passes through unchanged.
#pragma once

#include <windows.h>

#include <cstdint>

#include "afx/object.h"
#include "support/profile.h"

class CDataSourceInstance;
class IScanDevice;

class CScanParameters : public CObject {
 public:
  // The set of a data-source instance: it reaches the device through the
  // instance's binding at every call (a binding that is not there refuses
  // as a binding that never loaded does).
  explicit CScanParameters(CDataSourceInstance* instance);
  // A set on any other source of the device operations (not owned).
  explicit CScanParameters(IScanDevice* device);
  ~CScanParameters() override;
  CScanParameters(const CScanParameters&) = delete;
  CScanParameters& operator=(const CScanParameters&) = delete;

  // The profile key builder: the owner gives it the prefix ("FINAL", "PRES").
  CProfileKey& GetProfileKey() { return m_profileKey; }
  // The owning instance (null for a set on a device of its own, or when the
  // instance was not readable).
  CDataSourceInstance* GetInstance() const { return m_pInstance; }

  // ---- virtual accessors, in their declaration order ----------------------
  virtual WORD GetXResolution();
  virtual WORD GetYResolution();
  virtual LONG GetXOrigin();
  virtual LONG GetYOrigin();
  virtual LONG GetRight();
  virtual LONG GetBottom();
  virtual LONG GetWidth();
  virtual LONG GetHeight();
  virtual WORD GetSamplesPerPixel();
  virtual WORD GetBitsPerSample();
  virtual WORD GetBitsPerPixel();
  virtual WORD GetPlanarMode();
  virtual WORD GetPixelType();
  virtual WORD GetCompression();
  virtual WORD GetPaperSize();
  virtual WORD GetSheetFeeder();
  virtual WORD GetRotation();
  virtual WORD GetMirror();
  virtual WORD GetBatchMode();
  virtual BOOL SetXResolution(WORD resolution);
  virtual BOOL SetYResolution(WORD resolution);
  virtual BOOL SetXOrigin(LONG value);
  virtual BOOL SetYOrigin(LONG value);
  virtual BOOL SetRight(LONG value);
  virtual BOOL SetBottom(LONG value);
  virtual BOOL SetWidth(LONG value);
  virtual BOOL SetHeight(LONG value);
  virtual BOOL SetSamplesPerPixel(WORD value);
  virtual BOOL SetBitsPerSample(WORD value);
  virtual BOOL SetBitsPerPixel(WORD value);
  virtual BOOL SetPlanarMode(WORD value);
  virtual BOOL SetPixelType(WORD type);
  virtual BOOL SetCompression(WORD value);
  virtual BOOL SetSheetFeeder(WORD flag);
  virtual BOOL SetRotation(WORD rotation);
  virtual BOOL SetMirror(WORD flag);
  virtual BOOL SetBatchMode(WORD flag);
  virtual BOOL SetPaperSize(WORD index);

  // ---- modes ------------------------------------------------------------------
  void SetRotated(WORD flag) { m_bRotated = flag; }
  void SetPixelUnits(WORD flag) { m_bPixelUnits = flag; }
  void SetBoundsCheck(WORD flag) { m_bBoundsCheck = flag; }
  WORD GetRotated() const { return m_bRotated; }
  WORD GetPixelUnits() const { return m_bPixelUnits; }
  WORD GetBoundsCheck() const { return m_bBoundsCheck; }

  // ---- helpers ------------------------------------------------------------------
  // The smallest length in 1/1200 inch that covers `pixels` pixels at the X
  // (Y) resolution; with the rotated view on and a quarter turn, a
  // horizontal count belongs to the device's vertical axis and the two
  // resolutions change places.
  LONG PixelsToUnitsX(LONG pixels);
  LONG PixelsToUnitsY(LONG pixels);
  // The bed from the device: width and length, 1/1200 inch.
  LONG GetBedWidth();
  LONG GetBedHeight();
  // Ten pixels at the X (Y) resolution, in 1/1200 inch: the smallest frame
  // extent (0 while the resolution is 0).
  LONG GetMinFrameWidth();
  LONG GetMinFrameHeight();

  // The defaults: the device's first resolution, no page size, no feeder,
  // black and white, no rotation or mirror, the whole bed. Then the rotated
  // view is on.
  BOOL SetDefaults();
  // The defaults, then every key of this set's prefix that the profile
  // holds, each through its setter. Leaves both views off but the rotated
  // view as it was.
  BOOL Load();
  // Writes every value (frame in 1/1200 inch, device orientation); leaves
  // both views off.
  BOOL Save();

 private:
  // The frame values of one axis of the device: origin, extent, bed.
  enum Axis { kAxisX, kAxisY };
  bool HaveOwner() const { return m_pDevice != nullptr; }
  // What an output-view accessor of the horizontal (vertical) axis works on:
  // the device axis, and whether the output's near edge is the device's far
  // edge (bed minus origin minus extent).
  void MapAxis(bool vertical, Axis* axis, bool* farEdge) const;
  LONG& Origin(Axis axis) { return axis == kAxisX ? m_lXOrigin : m_lYOrigin; }
  LONG& Extent(Axis axis) { return axis == kAxisX ? m_lWidth : m_lHeight; }
  LONG Bed(Axis axis) { return axis == kAxisX ? GetBedWidth() : GetBedHeight(); }
  LONG MinExtent(Axis axis) { return axis == kAxisX ? GetMinFrameWidth() : GetMinFrameHeight(); }
  // The stored frame in the device orientation, with the bounds check.
  BOOL StoreOrigin(Axis axis, LONG value);
  void StoreExtent(Axis axis, LONG value);
  // The output-view value of an origin or an extent.
  LONG ViewOrigin(bool vertical);
  LONG ViewExtent(bool vertical);
  // Setters in the current rotated view, arguments in 1/1200 inch.
  BOOL SetViewOrigin(bool vertical, LONG value);
  void SetViewExtent(bool vertical, LONG value);
  // A length as the pixel view gives it.
  LONG ToPixels(LONG length) const;
  LONG PixelsToUnits(LONG pixels, WORD resolution) const;
  // Both resolutions from the device's lists.
  BOOL SnapResolution(WORD resolution);
  void SetDepth(WORD samples, WORD bitsPerSample, WORD bitsPerPixel);

  CProfileKey m_profileKey;
  CDataSourceInstance* m_pInstance = nullptr;
  WORD m_bRotated = 0;
  WORD m_bBoundsCheck = 1;
  WORD m_bPixelUnits = 0;
  WORD m_wPaperSize = 0;
  WORD m_bBatchMode = 0;
  WORD m_bSheetFeeder = 0;
  WORD m_wMirror = 0;
  WORD m_wRotation = 0;
  WORD m_wXResolution = 0;
  WORD m_wYResolution = 0;
  LONG m_lXOrigin = 0;
  LONG m_lYOrigin = 0;
  LONG m_lWidth = 0;
  LONG m_lHeight = 0;
  WORD m_wSamplesPerPixel = 0;
  WORD m_wBitsPerSample = 0;
  WORD m_wBitsPerPixel = 0;
  WORD m_wPlanarMode = 0;
  WORD m_wPixelType = 0;
  WORD m_wCompression = 0;
  // Where the device operations come from, and the adapter the set owns
  // when it reaches them through its instance.
  IScanDevice* m_pDevice = nullptr;
  IScanDevice* m_pOwnDevice = nullptr;
};
