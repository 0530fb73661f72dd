// Units and geometry at the TWAIN boundary: lengths in 1/1200 inch to and
// from TW_FIX32 in the current ICAP_UNITS, the image-layout frame of
// DAT_IMAGELAYOUT, the fixed page sizes and their test against the bed, the
// searches in the device's resolution lists, and the free memory and disk
// figures.
//
// These are services of a data-source instance. CGeometry works on what an
// owner (IGeometryOwner) gives it; CInstanceGeometry is the owner that a
// CDataSourceInstance is: its units, its "FINAL" set, its page code, its
// resolution lists and its main dialog.
#pragma once

#include <windows.h>

#include <cstdint>

#include "twain.h"

class CScanParameters;
class CDataSourceInstance;
class CMainUI;

// ---- page sizes ------------------------------------------------------------------
// Extents of the ICAP_SUPPORTEDSIZES codes 1 to 5 in 1/1200 inch, indexed by
// code; code 0 (no fixed size) has none.
struct PaperSizeExtent {
  WORD width;
  WORD length;
};
constexpr WORD kPaperSizeCodes = 6;
extern const PaperSizeExtent PaperSizeTable[kPaperSizeCodes];

// Notifications the layout frame sends to the page host: the new frame (lParam:
// four 16-bit values left, top, right, bottom, 1/1200 inch, output
// orientation), then "redraw the preview's crop frame" (no data).
constexpr WORD kNotifyLayoutFrame = 4130;
constexpr WORD kNotifyCropFrameChanged = 4128;

// ---- the page host -------------------------------------------------------------------
// The main dialog as the layout frame reaches it: its window, and its
// broadcast of a page notification to itself and every page it hosts.
class IPageHost {
 public:
  virtual HWND GetHostWindow() = 0;
  virtual void Broadcast(WORD code, WORD wParam, DWORD lParam) = 0;

 protected:
  ~IPageHost() = default;
};

// How an instance's main dialog is found as a page host. The dialog's part
// of the engine installs the lookup; without one nothing is broadcast.
using PageHostLookup = IPageHost* (*)(CMainUI* dialog);
void SetPageHostLookup(PageHostLookup lookup);
PageHostLookup GetPageHostLookup();

// ---- what the services need of their instance --------------------------------------------
class IGeometryOwner {
 public:
  // ICAP_UNITS: TWUN_PIXELS converts in pixels at the X resolution, every
  // other value as inches.
  virtual WORD GetUnits() = 0;
  // The "FINAL" set; null when there is none.
  virtual CScanParameters* GetScanParameters() = 0;
  // The page code last applied (ICAP_SUPPORTEDSIZES).
  virtual WORD GetPageSizeCode() = 0;
  virtual void SetPageSizeCode(WORD code) = 0;
  // The device's resolution lists as the instance read them: the count, and
  // *list the first entry (X resolution in the high word).
  virtual DWORD GetStdResList(const DWORD** list) = 0;
  virtual DWORD GetCustomResList(const DWORD** list) = 0;
  // The page host while there is a main dialog; null otherwise.
  virtual IPageHost* GetPageHost() = 0;

 protected:
  ~IGeometryOwner() = default;
};

class CGeometry {
 public:
  explicit CGeometry(IGeometryOwner* owner) : m_pOwner(owner) {}

  // ---- lengths ----------------------------------------------------------------------
  // A length in 1/1200 inch as TW_FIX32 in the current unit, rounded to the
  // nearest 1/65536.
  void LengthToFix32(LONG length, TW_FIX32* out);
  void LengthToFix32(int16_t length, TW_FIX32* out);
  // A TW_FIX32 in the current unit as 1/1200 inch, truncated toward zero
  // and saturated to the 16-bit range; the 32-bit form sign-extends it.
  void Fix32ToLength(const TW_FIX32& value, int16_t* out);
  void Fix32ToLength(const TW_FIX32& value, LONG* out);

  // ---- the frame of DAT_IMAGELAYOUT ----------------------------------------------------
  // The frame in the orientation of the delivered image. Leaves the set in
  // 1/1200 inch and in the rotated view.
  void GetLayoutFrame(TW_FRAME* frame);
  // The whole bed at 0,0; width and length change places for a quarter turn.
  void GetDefaultLayoutFrame(TW_FRAME* frame);
  // Takes the frame (right and bottom cut to the bed) into the set and tells
  // the page host; FALSE when an origin had to be clamped.
  BOOL SetLayoutFrame(const TW_FRAME& frame);
  // The default frame, into `frame` and into the set.
  BOOL ResetLayoutFrame(TW_FRAME* frame);
  DWORD GetDocumentNumber() const { return 1; }
  DWORD GetPageNumber() const { return 1; }
  DWORD GetFrameNumber() const { return 1; }
  DWORD GetDefaultDocumentNumber() const { return 1; }
  DWORD GetDefaultPageNumber() const { return 1; }
  DWORD GetDefaultFrameNumber() const { return 1; }
  // The application's numbers are accepted and not kept.
  void SetDocumentNumber(DWORD) {}
  void SetPageNumber(DWORD) {}
  void SetFrameNumber(DWORD) {}

  // ---- page sizes ----------------------------------------------------------------------
  // Code 0 always; 1 to 5 when the page fits the bed; nothing else.
  BOOL IsPaperSizeAllowed(WORD code);
  // Origin to the bed corner (device orientation), the page's extent for
  // codes 1 to 5, and the code kept as the page code; FALSE and nothing
  // changed for a code the bed cannot hold.
  BOOL ApplyPaperSize(WORD code);

  // ---- resolution lists ------------------------------------------------------------------
  // The index of the first entry not below (x, y), X compared first; the
  // count when there is none.
  WORD FindCustomResIndex(WORD x, WORD y);
  WORD FindStdResIndex(WORD x, WORD y);
  // First and last entry of the custom list, or of the standard list when
  // the custom one is empty; 0 when both are.
  WORD GetFirstXResolution();
  WORD GetLastXResolution();
  DWORD GetFirstResolutionValue();
  DWORD GetLastResolutionValue();

 private:
  // The list the first/last lookups use.
  DWORD ResolutionList(const DWORD** list);
  // The current resolution the pixel unit converts with.
  WORD UnitResolution();

  IGeometryOwner* m_pOwner;
};

// The services of one data-source instance. An instance that is not readable
// for its full size has no units, no set, no lists and no dialog.
class CInstanceGeometry : private IGeometryOwner, public CGeometry {
 public:
  explicit CInstanceGeometry(CDataSourceInstance* instance);

 private:
  WORD GetUnits() override;
  CScanParameters* GetScanParameters() override;
  WORD GetPageSizeCode() override;
  void SetPageSizeCode(WORD code) override;
  DWORD GetStdResList(const DWORD** list) override;
  DWORD GetCustomResList(const DWORD** list) override;
  IPageHost* GetPageHost() override;

  CDataSourceInstance* m_pInstance;
};

// ---- free memory and disk space ----------------------------------------------------------
// The free global memory in bytes after compacting the heap, saturated at
// 0xFFFFFFFF.
DWORD GetFreeGlobalMemory();
// The free space of the drive a path starts with ("C:..."): available
// clusters times sectors per cluster times bytes per sector, saturated at
// 0xFFFFFFFF; 0 for a path without a drive letter or a drive that cannot
// be asked.
DWORD GetPathDiskFreeSpace(const char* path);
