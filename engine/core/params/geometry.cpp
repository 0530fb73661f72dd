#include "params/geometry.h"

#include <cstring>

#include "params/scan_parameters.h"
#include "win16/kernel.h"

const PaperSizeExtent PaperSizeTable[kPaperSizeCodes] = {
    {0, 0},          // none: no fixed size
    {9921, 14031},   // A4
    {8598, 12141},   // B5
    {10199, 13199},  // US Letter
    {10199, 16799},  // US Legal
    {6987, 9921},    // A5
};

namespace {

PageHostLookup g_pageHostLookup = nullptr;

}  // namespace

void SetPageHostLookup(PageHostLookup lookup) { g_pageHostLookup = lookup; }
PageHostLookup GetPageHostLookup() { return g_pageHostLookup; }

// ---- lengths ------------------------------------------------------------------------

WORD CGeometry::UnitResolution() {
  CScanParameters* parameters = m_pOwner->GetScanParameters();
  return parameters ? parameters->GetXResolution() : 0;
}

void CGeometry::LengthToFix32(LONG length, TW_FIX32* out) {
  // Each step is stored in single precision, as the figures the
  // applications have always seen were computed.
  float x = static_cast<float>(static_cast<double>(length) / 1200.0);
  if (m_pOwner->GetUnits() == TWUN_PIXELS) x = x * static_cast<float>(UnitResolution());
  double scaled = static_cast<double>(x) * 65536.0 + 0.5;
  // Beyond what 32 bits hold the value is saturated, not left undefined.
  if (scaled >= 2147483647.0) scaled = 2147483647.0;
  if (scaled <= -2147483648.0) scaled = -2147483648.0;
  int32_t n = static_cast<int32_t>(scaled);
  out->Whole = static_cast<TW_INT16>(n >> 16);
  out->Frac = static_cast<TW_UINT16>(n & 0xFFFF);
}

void CGeometry::LengthToFix32(int16_t length, TW_FIX32* out) { LengthToFix32(static_cast<LONG>(length), out); }

void CGeometry::Fix32ToLength(const TW_FIX32& value, int16_t* out) {
  float x = static_cast<float>(value.Whole + value.Frac / 65536.0);
  if (m_pOwner->GetUnits() == TWUN_PIXELS) {
    WORD resolution = UnitResolution();
    if (resolution == 0) {
      *out = 0;
      return;
    }
    x = x / static_cast<float>(resolution);
  }
  // The product is exact in double precision and truncated toward zero; a
  // length beyond the 16-bit range is saturated rather than wrapped to the
  // other end of the bed.
  double length = static_cast<double>(x) * 1200.0;
  if (length >= 32767.0)
    *out = 32767;
  else if (length <= -32768.0)
    *out = -32768;
  else
    *out = static_cast<int16_t>(static_cast<int32_t>(length));
}

void CGeometry::Fix32ToLength(const TW_FIX32& value, LONG* out) {
  int16_t length;
  Fix32ToLength(value, &length);
  *out = length;
}

// ---- the layout frame ---------------------------------------------------------------------

void CGeometry::GetLayoutFrame(TW_FRAME* frame) {
  std::memset(frame, 0, sizeof *frame);
  CScanParameters* parameters = m_pOwner->GetScanParameters();
  if (!parameters) return;
  parameters->SetPixelUnits(0);
  parameters->SetRotated(1);
  LengthToFix32(parameters->GetXOrigin(), &frame->Left);
  LengthToFix32(parameters->GetYOrigin(), &frame->Top);
  LengthToFix32(parameters->GetRight(), &frame->Right);
  LengthToFix32(parameters->GetBottom(), &frame->Bottom);
}

void CGeometry::GetDefaultLayoutFrame(TW_FRAME* frame) {
  std::memset(frame, 0, sizeof *frame);
  CScanParameters* parameters = m_pOwner->GetScanParameters();
  if (!parameters) return;
  LONG width = parameters->GetBedWidth();
  LONG length = parameters->GetBedHeight();
  WORD rotation = parameters->GetRotation();
  bool quarter = rotation == 1 || rotation == 3;
  LengthToFix32(quarter ? length : width, &frame->Right);
  LengthToFix32(quarter ? width : length, &frame->Bottom);
}

BOOL CGeometry::SetLayoutFrame(const TW_FRAME& frame) {
  CScanParameters* parameters = m_pOwner->GetScanParameters();
  if (!parameters) return FALSE;
  int16_t edges[4];  // left, top, right, bottom
  Fix32ToLength(frame.Left, &edges[0]);
  Fix32ToLength(frame.Top, &edges[1]);
  Fix32ToLength(frame.Right, &edges[2]);
  Fix32ToLength(frame.Bottom, &edges[3]);
  // An empty or inverted frame is no frame: refused, nothing stored.
  if (edges[2] <= edges[0] || edges[3] <= edges[1]) return FALSE;
  // Right and bottom are cut to the bed's width and length whatever the
  // rotation.
  LONG bedWidth = parameters->GetBedWidth();
  LONG bedLength = parameters->GetBedHeight();
  if (edges[2] > bedWidth) edges[2] = static_cast<int16_t>(bedWidth);
  if (edges[3] > bedLength) edges[3] = static_cast<int16_t>(bedLength);

  parameters->SetPixelUnits(0);
  parameters->SetRotated(1);
  BOOL left = parameters->SetXOrigin(edges[0]);
  BOOL top = parameters->SetYOrigin(edges[1]);
  BOOL width = parameters->SetWidth(LONG(edges[2]) - edges[0]);
  BOOL height = parameters->SetHeight(LONG(edges[3]) - edges[1]);

  IPageHost* host = m_pOwner->GetPageHost();
  if (host && IsWindow(host->GetHostWindow())) {
    host->Broadcast(kNotifyLayoutFrame, 0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(edges)));
    host->Broadcast(kNotifyCropFrameChanged, 0, 0);
  }
  return left && top && width && height;
}

BOOL CGeometry::ResetLayoutFrame(TW_FRAME* frame) {
  GetDefaultLayoutFrame(frame);
  return SetLayoutFrame(*frame);
}

// ---- page sizes ---------------------------------------------------------------------------

BOOL CGeometry::IsPaperSizeAllowed(WORD code) {
  if (code == 0) return TRUE;
  if (code >= kPaperSizeCodes) return FALSE;
  CScanParameters* parameters = m_pOwner->GetScanParameters();
  if (!parameters) return FALSE;
  DWORD width = static_cast<DWORD>(parameters->GetBedWidth());
  DWORD length = static_cast<DWORD>(parameters->GetBedHeight());
  return width >= PaperSizeTable[code].width && length >= PaperSizeTable[code].length;
}

BOOL CGeometry::ApplyPaperSize(WORD code) {
  if (!IsPaperSizeAllowed(code)) return FALSE;
  CScanParameters* parameters = m_pOwner->GetScanParameters();
  if (!parameters) return FALSE;
  parameters->SetRotated(0);
  parameters->SetPixelUnits(0);
  parameters->SetXOrigin(0);
  parameters->SetYOrigin(0);
  m_pOwner->SetPageSizeCode(code);
  if (code != 0) {
    parameters->SetWidth(PaperSizeTable[code].width);
    parameters->SetHeight(PaperSizeTable[code].length);
  }
  return TRUE;
}

// ---- resolution lists ---------------------------------------------------------------------

namespace {

WORD FirstNotBelow(const DWORD* list, DWORD count, WORD x, WORD y) {
  if (!list) return 0;
  DWORD value = (DWORD(x) << 16) | y;
  DWORD i = 0;
  while (i < count && list[i] < value) ++i;
  return static_cast<WORD>(i);
}

}  // namespace

WORD CGeometry::FindCustomResIndex(WORD x, WORD y) {
  const DWORD* list = nullptr;
  DWORD count = m_pOwner->GetCustomResList(&list);
  return FirstNotBelow(list, count, x, y);
}

WORD CGeometry::FindStdResIndex(WORD x, WORD y) {
  const DWORD* list = nullptr;
  DWORD count = m_pOwner->GetStdResList(&list);
  return FirstNotBelow(list, count, x, y);
}

DWORD CGeometry::ResolutionList(const DWORD** list) {
  DWORD count = m_pOwner->GetCustomResList(list);
  if (count && *list) return count;
  count = m_pOwner->GetStdResList(list);
  if (count && *list) return count;
  *list = nullptr;
  return 0;
}

DWORD CGeometry::GetFirstResolutionValue() {
  const DWORD* list = nullptr;
  DWORD count = ResolutionList(&list);
  return count ? list[0] : 0;
}

DWORD CGeometry::GetLastResolutionValue() {
  const DWORD* list = nullptr;
  DWORD count = ResolutionList(&list);
  return count ? list[count - 1] : 0;
}

WORD CGeometry::GetFirstXResolution() { return HIWORD(GetFirstResolutionValue()); }
WORD CGeometry::GetLastXResolution() { return HIWORD(GetLastResolutionValue()); }

// ---- free memory and disk space -------------------------------------------------------------

DWORD GetFreeGlobalMemory() {
  GlobalCompact(0);
  return GetFreeSpace(0);
}

DWORD GetPathDiskFreeSpace(const char* path) {
  if (!path || std::strlen(path) < 2 || path[1] != ':') return 0;
  char letter = path[0];
  unsigned drive;
  if (letter >= 'A' && letter <= 'Z')
    drive = unsigned(letter - 'A') + 1;
  else if (letter >= 'a' && letter <= 'z')
    drive = unsigned(letter - 'a') + 1;
  else
    return 0;
  win16::DiskFree free;
  if (win16::GetDiskFree(drive, &free) != 0) return 0;
  uint64_t bytes = uint64_t(free.availClusters) * free.sectorsPerCluster * free.bytesPerSector;
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}
