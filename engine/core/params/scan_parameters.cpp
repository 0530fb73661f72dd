#include "params/scan_parameters.h"

#include <cstdint>

#include "afx/pointers.h"
#include "params/params_ids.h"
#include "params/scan_device.h"
#include "twain.h"

namespace {

// Depth flags: bit n set means n bits per pixel.
const DWORD kDepth1 = 1u << 1;
const DWORD kDepth8 = 1u << 8;
const DWORD kDepth24 = 1u << 24;

// Ten pixels, in 1/1200 inch times dots per inch.
const LONG kMinExtentTimesResolution = 12000;

// Switches a mode flag for the rest of a call and puts it back afterwards,
// also when the device binding throws.
class FlagScope {
 public:
  FlagScope(WORD& flag, WORD value) : m_flag(flag), m_saved(flag) { m_flag = value; }
  ~FlagScope() { m_flag = m_saved; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  WORD& m_flag;
  WORD m_saved;
};

LONG Clamp32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(value);
}

// The entry before the first one whose Y resolution (low word) lies above
// the request; the first entry when already that one does, the last when
// none does.
WORD Candidate(const DWORD* list, DWORD count, WORD request) {
  DWORD i = 0;
  while (i < count && LOWORD(list[i]) <= request) ++i;
  return LOWORD(list[i == 0 ? 0 : i - 1]);
}

}  // namespace

CScanParameters::CScanParameters(IScanDevice* device) {
  if (afx::IsReadable(device)) m_pDevice = device;
}

CScanParameters::~CScanParameters() { delete m_pOwnDevice; }

// ---- getters -------------------------------------------------------------------

WORD CScanParameters::GetXResolution() { return HaveOwner() ? m_wXResolution : 0; }
WORD CScanParameters::GetYResolution() { return HaveOwner() ? m_wYResolution : 0; }

LONG CScanParameters::GetXOrigin() {
  if (!HaveOwner()) return 0;
  LONG value = ViewOrigin(false);
  return m_bPixelUnits ? ToPixels(value) : value;
}

LONG CScanParameters::GetYOrigin() {
  if (!HaveOwner()) return 0;
  LONG value = ViewOrigin(true);
  return m_bPixelUnits ? ToPixels(value) : value;
}

LONG CScanParameters::GetRight() {
  if (!HaveOwner()) return 0;
  return GetWidth() + GetXOrigin();
}

LONG CScanParameters::GetBottom() {
  if (!HaveOwner()) return 0;
  return GetHeight() + GetYOrigin();
}

LONG CScanParameters::GetWidth() {
  if (!HaveOwner()) return 0;
  LONG value = ViewExtent(false);
  return m_bPixelUnits ? ToPixels(value) : value;
}

LONG CScanParameters::GetHeight() {
  if (!HaveOwner()) return 0;
  LONG value = ViewExtent(true);
  return m_bPixelUnits ? ToPixels(value) : value;
}

WORD CScanParameters::GetSamplesPerPixel() { return HaveOwner() ? m_wSamplesPerPixel : 0; }
WORD CScanParameters::GetBitsPerSample() { return HaveOwner() ? m_wBitsPerSample : 0; }
WORD CScanParameters::GetBitsPerPixel() { return HaveOwner() ? m_wBitsPerPixel : 0; }
WORD CScanParameters::GetPlanarMode() { return HaveOwner() ? m_wPlanarMode : 0; }
WORD CScanParameters::GetPixelType() { return HaveOwner() ? m_wPixelType : 0; }
WORD CScanParameters::GetCompression() { return HaveOwner() ? m_wCompression : 0; }
WORD CScanParameters::GetPaperSize() { return HaveOwner() ? m_wPaperSize : 0; }
WORD CScanParameters::GetSheetFeeder() { return HaveOwner() ? m_bSheetFeeder : 0; }
WORD CScanParameters::GetRotation() { return HaveOwner() ? m_wRotation : 0; }
WORD CScanParameters::GetMirror() { return HaveOwner() ? m_wMirror : 0; }
WORD CScanParameters::GetBatchMode() { return HaveOwner() ? m_bBatchMode : 0; }

// ---- views -----------------------------------------------------------------------

void CScanParameters::MapAxis(bool vertical, Axis* axis, bool* farEdge) const {
  if (!m_bRotated) {
    *axis = vertical ? kAxisY : kAxisX;
    *farEdge = false;
    return;
  }
  // The delivered image is the frame mirrored across its vertical axis, then
  // turned counter-clockwise. A quarter turn puts the device's Y axis across
  // the output; an edge lands on the opposite side of the bed when the
  // mirror and the turn together flip that axis.
  bool mirror = m_wMirror != 0;
  switch (m_wRotation) {
    case 1:
      *axis = vertical ? kAxisX : kAxisY;
      *farEdge = vertical ? !mirror : false;
      break;
    case 2:
      *axis = vertical ? kAxisY : kAxisX;
      *farEdge = vertical ? true : !mirror;
      break;
    case 3:
      *axis = vertical ? kAxisX : kAxisY;
      *farEdge = vertical ? mirror : true;
      break;
    default:
      *axis = vertical ? kAxisY : kAxisX;
      *farEdge = vertical ? false : mirror;
      break;
  }
}

LONG CScanParameters::ViewOrigin(bool vertical) {
  Axis axis;
  bool farEdge;
  MapAxis(vertical, &axis, &farEdge);
  if (!farEdge) return Origin(axis);
  return Clamp32(int64_t(Bed(axis)) - Origin(axis) - Extent(axis));
}

LONG CScanParameters::ViewExtent(bool vertical) {
  Axis axis;
  bool farEdge;
  MapAxis(vertical, &axis, &farEdge);
  return Extent(axis);
}

LONG CScanParameters::ToPixels(LONG length) const {
  return static_cast<LONG>(static_cast<DWORD>(length) * static_cast<DWORD>(m_wXResolution) / 1200u);
}

// ---- the stored frame ----------------------------------------------------------------

BOOL CScanParameters::StoreOrigin(Axis axis, LONG value) {
  LONG& origin = Origin(axis);
  BOOL result = TRUE;
  origin = value;
  if (m_bBoundsCheck) {
    LONG bed = Bed(axis);
    LONG least = MinExtent(axis);
    if (int64_t(origin) + least > bed) {
      origin = bed - least;
      result = FALSE;
    }
  }
  // A frame never starts before the bed: a negative edge would reach the
  // device's scan window.
  if (origin < 0) {
    origin = 0;
    result = FALSE;
  }
  return result;
}

void CScanParameters::StoreExtent(Axis axis, LONG value) {
  LONG& extent = Extent(axis);
  extent = value;
  if (!m_bBoundsCheck) return;
  LONG origin = Origin(axis);
  LONG bed = Bed(axis);
  if (int64_t(origin) + extent > bed) extent = Clamp32(int64_t(bed) - origin);
  LONG least = MinExtent(axis);
  if (extent <= least) extent = least;
}

BOOL CScanParameters::SetViewOrigin(bool vertical, LONG value) {
  Axis own = vertical ? kAxisY : kAxisX;
  if (!m_bRotated) return StoreOrigin(own, value);
  Axis axis;
  bool farEdge;
  MapAxis(vertical, &axis, &farEdge);
  BOOL result = TRUE;
  {
    FlagScope rotated(m_bRotated, 0);
    if (!farEdge) {
      result = axis == kAxisX ? SetXOrigin(value) : SetYOrigin(value);
    } else if (axis == kAxisX) {
      // The output edge is the device's far edge: it moves, the output's
      // other edge stays.
      SetRight(Clamp32(int64_t(GetBedWidth()) - value));
    } else {
      SetBottom(Clamp32(int64_t(GetBedHeight()) - value));
    }
  }
  // The origin of this accessor's own device axis is checked once more.
  if (!StoreOrigin(own, Origin(own))) result = FALSE;
  return result;
}

void CScanParameters::SetViewExtent(bool vertical, LONG value) {
  Axis own = vertical ? kAxisY : kAxisX;
  if (m_bRotated) {
    Axis axis;
    bool farEdge;
    MapAxis(vertical, &axis, &farEdge);
    FlagScope rotated(m_bRotated, 0);
    if (!farEdge) {
      if (axis == kAxisX)
        SetWidth(value);
      else
        SetHeight(value);
    } else {
      // The output's origin is the device's far edge: it stays where it
      // is, and the device's origin moves to make the extent. (Keeping the
      // device's origin instead would move the output origin, so that a
      // frame set as origin, then extent, lands elsewhere on the page.)
      int64_t edge = int64_t(Origin(axis)) + Extent(axis);
      if (axis == kAxisX) {
        SetXOrigin(Clamp32(edge - value));
        SetWidth(Clamp32(edge - m_lXOrigin));
      } else {
        SetYOrigin(Clamp32(edge - value));
        SetHeight(Clamp32(edge - m_lYOrigin));
      }
    }
    value = Extent(own);
  }
  StoreExtent(own, value);
}

// ---- frame setters -----------------------------------------------------------------

BOOL CScanParameters::SetXOrigin(LONG value) {
  if (!HaveOwner()) return FALSE;
  if (m_bPixelUnits) value = PixelsToUnitsX(value);
  FlagScope pixels(m_bPixelUnits, 0);
  return SetViewOrigin(false, value);
}

BOOL CScanParameters::SetYOrigin(LONG value) {
  if (!HaveOwner()) return FALSE;
  if (m_bPixelUnits) value = PixelsToUnitsY(value);
  FlagScope pixels(m_bPixelUnits, 0);
  return SetViewOrigin(true, value);
}

BOOL CScanParameters::SetWidth(LONG value) {
  if (!HaveOwner()) return FALSE;
  if (m_bPixelUnits) value = PixelsToUnitsX(value);
  FlagScope pixels(m_bPixelUnits, 0);
  SetViewExtent(false, value);
  return TRUE;
}

BOOL CScanParameters::SetHeight(LONG value) {
  if (!HaveOwner()) return FALSE;
  if (m_bPixelUnits) value = PixelsToUnitsY(value);
  FlagScope pixels(m_bPixelUnits, 0);
  SetViewExtent(true, value);
  return TRUE;
}

// The right (bottom) edge: the extent from the origin, both in the current
// view; the origin stays.
BOOL CScanParameters::SetRight(LONG value) {
  if (!HaveOwner()) return FALSE;
  if (m_bPixelUnits) value = PixelsToUnitsX(value);
  FlagScope pixels(m_bPixelUnits, 0);
  return SetWidth(Clamp32(int64_t(value) - GetXOrigin()));
}

BOOL CScanParameters::SetBottom(LONG value) {
  if (!HaveOwner()) return FALSE;
  if (m_bPixelUnits) value = PixelsToUnitsY(value);
  FlagScope pixels(m_bPixelUnits, 0);
  return SetHeight(Clamp32(int64_t(value) - GetYOrigin()));
}

// ---- units, bed, minimum ---------------------------------------------------------------

LONG CScanParameters::PixelsToUnits(LONG pixels, WORD resolution) const {
  if (resolution == 0) return 0;
  int64_t units = int64_t(pixels) * 1200 / resolution;
  while (units * resolution / 1200 < pixels) ++units;
  return Clamp32(units);
}

LONG CScanParameters::PixelsToUnitsX(LONG pixels) {
  bool quarter = m_bRotated && (m_wRotation == 1 || m_wRotation == 3);
  return PixelsToUnits(pixels, quarter ? m_wYResolution : m_wXResolution);
}

LONG CScanParameters::PixelsToUnitsY(LONG pixels) {
  bool quarter = m_bRotated && (m_wRotation == 1 || m_wRotation == 3);
  return PixelsToUnits(pixels, quarter ? m_wXResolution : m_wYResolution);
}

LONG CScanParameters::GetBedWidth() { return HaveOwner() ? LONG(HIWORD(m_pDevice->GetBedSize())) : 0; }
LONG CScanParameters::GetBedHeight() { return HaveOwner() ? LONG(LOWORD(m_pDevice->GetBedSize())) : 0; }

LONG CScanParameters::GetMinFrameWidth() {
  return m_wXResolution ? kMinExtentTimesResolution / m_wXResolution : 0;
}

LONG CScanParameters::GetMinFrameHeight() {
  return m_wYResolution ? kMinExtentTimesResolution / m_wYResolution : 0;
}

// ---- resolution ------------------------------------------------------------------------

BOOL CScanParameters::SnapResolution(WORD request) {
  DWORD* custom = nullptr;
  DWORD customCount = m_pDevice->GetCustRes(&custom);
  if (!custom) customCount = 0;
  DWORD* standard = nullptr;
  DWORD standardCount = m_pDevice->GetStdRes(&standard);
  if (!standard) standardCount = 0;
  // A device without any resolution keeps what the set has.
  if (customCount == 0 && standardCount == 0) return FALSE;

  WORD best = 0;
  WORD distance = request;
  if (customCount) {
    best = Candidate(custom, customCount, request);
    distance = static_cast<WORD>(request - best);
  }
  // The standard candidate wins when it lies above the request or nearer
  // below it; on equal distance the custom one stays.
  if (standardCount) {
    WORD s = Candidate(standard, standardCount, request);
    if (!customCount || request < s || static_cast<WORD>(request - s) < distance) best = s;
  }
  m_wXResolution = best;
  m_wYResolution = best;
  return best == request;
}

BOOL CScanParameters::SetXResolution(WORD resolution) {
  if (!HaveOwner()) return FALSE;
  return SnapResolution(resolution);
}

BOOL CScanParameters::SetYResolution(WORD resolution) {
  if (!HaveOwner()) return FALSE;
  return SnapResolution(resolution);
}

// ---- depth and pixel type ------------------------------------------------------------------

void CScanParameters::SetDepth(WORD samples, WORD bitsPerSample, WORD bitsPerPixel) {
  m_wSamplesPerPixel = samples;
  m_wBitsPerSample = bitsPerSample;
  m_wBitsPerPixel = bitsPerPixel;
}

// The depth follows from the pixel type; these only tell whether a value
// matches it.
BOOL CScanParameters::SetSamplesPerPixel(WORD value) {
  return HaveOwner() && value == m_wSamplesPerPixel;
}

BOOL CScanParameters::SetBitsPerSample(WORD value) { return HaveOwner() && value == m_wBitsPerSample; }

BOOL CScanParameters::SetBitsPerPixel(WORD value) { return HaveOwner() && value == m_wBitsPerPixel; }

BOOL CScanParameters::SetPlanarMode(WORD value) {
  if (!HaveOwner()) return FALSE;
  m_wPlanarMode = 0;  // always chunky
  return value == 0;
}

BOOL CScanParameters::SetCompression(WORD value) {
  if (!HaveOwner()) return FALSE;
  m_wCompression = 0;  // TWCP_NONE
  return value == 0;
}

BOOL CScanParameters::SetPixelType(WORD requested) {
  if (!HaveOwner()) return FALSE;
  WORD type = requested > TWPT_PALETTE ? WORD(TWPT_BW) : requested;
  bool settled = false;
  // Black and white, grey, palette, colour: each falls back to the next the
  // device may offer, and colour without 24-bit depth to black and white.
  if (type == TWPT_BW) {
    if (m_pDevice->GetBWDepth() & kDepth1) {
      SetDepth(1, 1, 1);
      settled = true;
    } else {
      type = TWPT_GRAY;
    }
  }
  if (!settled && type == TWPT_GRAY) {
    if (m_pDevice->GetGrayScaleDepth() & kDepth8) {
      SetDepth(1, 8, 8);
      settled = true;
    } else {
      type = TWPT_PALETTE;
    }
  }
  if (!settled && type == TWPT_PALETTE) {
    // The acquisition job makes the palette image from a 24-bit scan when
    // the device cannot deliver 8-bit colour itself.
    if (m_pDevice->GetColorDepth() & kDepth24) {
      SetDepth(1, 8, 8);
      settled = true;
    } else {
      type = TWPT_RGB;
    }
  }
  if (!settled && type == TWPT_RGB) {
    if (m_pDevice->GetColorDepth() & kDepth24) {
      SetDepth(3, 8, 24);
    } else {
      // The chain ends at black and white; the depth goes with it, so that
      // type and depth never disagree.
      type = TWPT_BW;
      SetDepth(1, 1, 1);
    }
  }
  m_wPixelType = type;
  return type == requested;
}

// ---- orientation -------------------------------------------------------------------------

BOOL CScanParameters::SetRotation(WORD rotation) {
  if (!HaveOwner()) return FALSE;
  m_wRotation = 0;
  if (rotation > 3) return FALSE;
  m_wRotation = rotation;
  return TRUE;
}

BOOL CScanParameters::SetMirror(WORD flag) {
  if (!HaveOwner()) return FALSE;
  m_wMirror = flag ? 128 : 0;
  return TRUE;
}

// ---- sheet feeder, batch, page size ----------------------------------------------------------

BOOL CScanParameters::SetBatchMode(WORD flag) {
  if (!HaveOwner()) return FALSE;
  if (flag) SetSheetFeeder(0);
  m_bBatchMode = flag;
  return TRUE;
}

BOOL CScanParameters::SetSheetFeeder(WORD flag) {
  if (!HaveOwner()) return FALSE;
  m_bSheetFeeder = 0;
  WORD type = m_pDevice->GetScannerType();
  if (!(type & 0x4) && !(type & 0x2)) return FALSE;  // no sheet feeder
  if (!(type & 0x1)) {
    // Without a flatbed the feeder is the only way to scan.
    m_pDevice->SetADFMode(1);
  } else {
    if (flag) SetBatchMode(0);
    m_pDevice->SetADFMode(flag);
  }
  m_bSheetFeeder = m_pDevice->GetADFMode();
  if (m_bSheetFeeder) SetBatchMode(0);
  // The device gets the page size that matches the new feeder state.
  SetPaperSize(m_wPaperSize);
  return TRUE;
}

BOOL CScanParameters::SetPaperSize(WORD index) {
  if (!HaveOwner()) return FALSE;
  m_wPaperSize = index < m_pDevice->GetNumADFPageSizes() ? index : 0;
  m_pDevice->SetADFPageSize(m_bSheetFeeder ? m_wPaperSize : WORD(0xFFFF));
  {
    // The bed may have changed with the page size: clamp the frame again.
    FlagScope rotated(m_bRotated, 0);
    FlagScope pixels(m_bPixelUnits, 0);
    SetWidth(m_lWidth);
    SetHeight(m_lHeight);
  }
  return m_wPaperSize == index;
}

// ---- defaults and profile ------------------------------------------------------------------

BOOL CScanParameters::SetDefaults() {
  if (!HaveOwner()) return FALSE;
  // Resolution 0 snaps to the device's first resolution.
  SetXResolution(0);
  SetYResolution(0);
  SetPaperSize(0);
  SetSheetFeeder(0);
  SetSamplesPerPixel(0);
  SetBitsPerSample(0);
  SetBitsPerPixel(0);
  SetPlanarMode(0);
  SetPixelType(TWPT_BW);
  SetCompression(0);
  SetRotation(0);
  SetMirror(0);
  SetRotated(0);
  SetXOrigin(0);
  SetYOrigin(0);
  SetWidth(GetBedWidth());
  SetHeight(GetBedHeight());
  SetBatchMode(0);
  SetRotated(1);
  return TRUE;
}

BOOL CScanParameters::Load() {
  if (!HaveOwner()) return FALSE;
  SetDefaults();
  FlagScope rotated(m_bRotated, 0);
  m_bPixelUnits = 0;
  // Each key with the current value as its default, through its setter.
  auto read = [this](UINT keyId, LONG current) {
    LONG value = current;
    m_profileKey.ReadLong(&value, keyId);
    return value;
  };
  SetXResolution(static_cast<WORD>(read(IDS_KEY_XRESOLUTION, GetXResolution())));
  SetYResolution(static_cast<WORD>(read(IDS_KEY_YRESOLUTION, GetYResolution())));
  SetBatchMode(static_cast<WORD>(read(IDS_KEY_BATCHMODE, GetBatchMode())));
  SetSheetFeeder(static_cast<WORD>(read(IDS_KEY_SHEETFEEDER, GetSheetFeeder())));
  SetPaperSize(static_cast<WORD>(read(IDS_KEY_PAPERSIZE, GetPaperSize())));
  SetXOrigin(read(IDS_KEY_XORIGIN, GetXOrigin()));
  SetYOrigin(read(IDS_KEY_YORIGIN, GetYOrigin()));
  SetWidth(read(IDS_KEY_IMAGEWIDTH, GetWidth()));
  SetHeight(read(IDS_KEY_IMAGEHEIGHT, GetHeight()));
  SetPixelType(static_cast<WORD>(read(IDS_KEY_PIXELTYPE, GetPixelType())));
  SetSamplesPerPixel(static_cast<WORD>(read(IDS_KEY_SAMPLESPERPIX, GetSamplesPerPixel())));
  SetBitsPerSample(static_cast<WORD>(read(IDS_KEY_BITSPERSAMPLE, GetBitsPerSample())));
  SetBitsPerPixel(static_cast<WORD>(read(IDS_KEY_BITSPERPIX, GetBitsPerPixel())));
  SetPlanarMode(static_cast<WORD>(read(IDS_KEY_PLANARMODE, GetPlanarMode())));
  SetCompression(static_cast<WORD>(read(IDS_KEY_COMPRESSION, GetCompression())));
  SetRotation(static_cast<WORD>(read(IDS_KEY_ROTATION, GetRotation())));
  SetMirror(static_cast<WORD>(read(IDS_KEY_MIRROR, GetMirror())));
  return TRUE;
}

BOOL CScanParameters::Save() {
  // A set without its device has nothing true to write: the stored
  // settings stay as they are.
  if (!HaveOwner()) return FALSE;
  m_bRotated = 0;
  m_bPixelUnits = 0;
  m_profileKey.WriteLong(GetXResolution(), IDS_KEY_XRESOLUTION);
  m_profileKey.WriteLong(GetYResolution(), IDS_KEY_YRESOLUTION);
  m_profileKey.WriteLong(GetXOrigin(), IDS_KEY_XORIGIN);
  m_profileKey.WriteLong(GetYOrigin(), IDS_KEY_YORIGIN);
  m_profileKey.WriteLong(GetWidth(), IDS_KEY_IMAGEWIDTH);
  m_profileKey.WriteLong(GetHeight(), IDS_KEY_IMAGEHEIGHT);
  m_profileKey.WriteLong(GetSamplesPerPixel(), IDS_KEY_SAMPLESPERPIX);
  m_profileKey.WriteLong(GetBitsPerSample(), IDS_KEY_BITSPERSAMPLE);
  m_profileKey.WriteLong(GetBitsPerPixel(), IDS_KEY_BITSPERPIX);
  m_profileKey.WriteLong(GetPlanarMode(), IDS_KEY_PLANARMODE);
  m_profileKey.WriteLong(GetPixelType(), IDS_KEY_PIXELTYPE);
  m_profileKey.WriteLong(GetCompression(), IDS_KEY_COMPRESSION);
  m_profileKey.WriteLong(GetPaperSize(), IDS_KEY_PAPERSIZE);
  m_profileKey.WriteLong(GetSheetFeeder(), IDS_KEY_SHEETFEEDER);
  m_profileKey.WriteLong(GetBatchMode(), IDS_KEY_BATCHMODE);
  m_profileKey.WriteLong(GetRotation(), IDS_KEY_ROTATION);
  m_profileKey.WriteLong(GetMirror(), IDS_KEY_MIRROR);
  return TRUE;
}
