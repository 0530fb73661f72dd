// The scan start of the M309x: the window fitted to the scanner, the
// standard and vendor fields of SET WINDOW, the feeder checks and the byte
// counters Read works down.
#include <algorithm>

#include "devframe/driverlog.h"
#include "m309x_ids.h"
#include "m309xscanner.h"

namespace {

constexpr WORD kWidthLimit = 4764, kLengthLimit = 6600;
constexpr WORD kM3093WidthLimit = 3456, kM3093LengthLimit = 5600;

const DWORD kGrayResolutions[] = {MAKELONG(200, 200), MAKELONG(240, 240), MAKELONG(300, 300), MAKELONG(400, 400)};

const BYTE kM3093PaperCodes[] = {0x84, 0x85, 0x87, 0x8D, 0x8F};
const BYTE kOtherPaperCodes[] = {0x83, 0x84, 0x85, 0x86, 0x87, 0x8C, 0x8D, 0x8F};

DWORD Distance(DWORD a, DWORD b) { return a > b ? a - b : b - a; }

}  // namespace

DWORD CM309xScanner::NearestGrayResolution(DWORD r) {
  const size_t n = sizeof kGrayResolutions / sizeof *kGrayResolutions;
  if (r <= kGrayResolutions[0]) return kGrayResolutions[0];
  if (r >= kGrayResolutions[n - 1]) return kGrayResolutions[n - 1];
  DWORD best = kGrayResolutions[0];
  for (size_t i = 0; i < n; ++i) {
    if (kGrayResolutions[i] == r) return r;
    if (Distance(kGrayResolutions[i], r) < Distance(best, r)) best = kGrayResolutions[i];
  }
  return best;
}

void CM309xScanner::SetFeederPaperSize() {
  const BYTE* codes = m_bM3093 ? kM3093PaperCodes : kOtherPaperCodes;
  const size_t count = m_bM3093 ? sizeof kM3093PaperCodes : sizeof kOtherPaperCodes;
  if (m_nPaperSize < count) m_windowCmd.SetPaperSize(codes[m_nPaperSize]);
  m_windowCmd.SetOffsetX(0);
  m_windowCmd.SetOffsetY(0);
}

// The resolution a grey scan runs at and the window the scanner can take
// above 400 dpi; false when the user cancels the crop.
bool CM309xScanner::FitWindowToResolution() {
  if (m_dwColorBits == 256) {
    const DWORD nearest = NearestGrayResolution(m_dwResolution);
    if (nearest != m_dwResolution) {
      const DWORD from = LOWORD(m_dwResolution), to = LOWORD(nearest);
      auto scale = [&](int16_t& v) { v = static_cast<int16_t>(static_cast<DWORD>(static_cast<WORD>(v)) * to / from); };
      scale(m_window.left);
      scale(m_window.right);
      scale(m_window.top);
      scale(m_window.bottom);
      m_dwResolution = nearest;
    }
  }
  m_windowCmd.SetXResolution(HIWORD(m_dwResolution));
  m_windowCmd.SetYResolution(LOWORD(m_dwResolution));
  if (LOWORD(m_dwResolution) <= 400) return true;
  const long widthLimit = m_bM3093 ? kM3093WidthLimit : kWidthLimit;
  const long lengthLimit = m_bM3093 ? kM3093LengthLimit : kLengthLimit;
  const bool wide = m_window.right - m_window.left > widthLimit;
  const bool tall = m_window.bottom - m_window.top > lengthLimit;
  if (!wide && !tall) return true;
  if (MessageBoxFromIds(IDS_M309X_CROP_CAPTION, IDS_M309X_CROP_TEXT, MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL) {
    m_dwError = kExUserCancel;
    return false;
  }
  if (wide) m_window.right = static_cast<int16_t>(m_window.left + widthLimit);
  if (tall) m_window.bottom = static_cast<int16_t>(m_window.top + lengthLimit);
  return true;
}

WORD CM309xScanner::StartScan() {
  if (!AddressScan(m_windowCmd)) return 0;
  m_windowCmd.SetDtcSelect(0);
  if (!FitWindowToResolution()) return 0;

  long left = m_window.left;
  long available = static_cast<long>(static_cast<DWORD>(HIWORD(m_dwBedSize)) * LOWORD(m_dwResolution) / 1200) - left;
  m_windowCmd.SetBaseUnits(1200);
  m_windowCmd.SetWindowId(0);
  long width = m_window.right - m_window.left;
  const long length = m_window.bottom - m_window.top;

  if (!PositionForScan(m_windowCmd, m_wADFMode != 0)) return 0;

  const BYTE brightness = LOBYTE(m_nBrightness), contrast = LOBYTE(m_nContrast), threshold = LOBYTE(m_nThreshold);
  if (m_dwColorBits == 256) {
    m_dwInterleave = m_dwInterleaveCaps = 1;
    m_wPasses = 1;
    m_windowCmd.SetImageComposition(2);
    m_windowCmd.SetBitsPerPixel(8);
    CorrectWidth(&width, &left, available, 2);
    m_windowCmd.SetHalftonePattern(0);
    m_windowCmd.SetBrightness(brightness);
    m_windowCmd.SetContrast(contrast);
    m_windowCmd.SetThreshold(threshold);
    m_windowCmd.SetPaddingType(0x80);
    m_dwBytesPerLine = static_cast<DWORD>(width);
  } else if (m_dwColorBits == 2) {
    if (IsAdvanced()) m_windowCmd.SetGammaPattern(m_byGammaPattern);
    m_windowCmd.SetThreshold(threshold);
    if (m_bIpcOption) {
      m_windowCmd.SetGammaPattern(m_byGammaPattern);
      m_windowCmd.SetOutline(m_byOutline);
      m_windowCmd.SetAutoSeparation(0);
      m_windowCmd.SetImageEmphasis(0);
      if (m_byOutline == 0) {
        m_windowCmd.SetAutoSeparation(m_byAutoSeparation);
        m_windowCmd.SetImageEmphasis(m_byImageEmphasis);
      }
      if (IsAdvanced()) {
        m_windowCmd.SetDtcMode0(m_byDtcMode0);
        m_windowCmd.SetDtcMode1(m_byDtcMode1);
        m_windowCmd.SetVarianceRate(0);
        if (m_byOutline == 0) {
          if (m_wSimpleDtcOn) {
            m_windowCmd.SetVarianceRate(m_byVarianceRate);
            m_windowCmd.SetDtcSelect(0x80);
            m_windowCmd.SetThreshold(0);
          } else if (m_wDtcOn) {
            m_windowCmd.SetDtcSelect(0x40);
            m_windowCmd.SetThreshold(0);
          }
        }
      }
      if (m_nBWHalftone != 0) {
        m_windowCmd.SetDtcSelect(0);
        m_windowCmd.SetThreshold(threshold);
      }
    }
    m_dwInterleave = m_dwInterleaveCaps = 1;
    m_wPasses = 1;
    if (m_nBWHalftone != 0) {
      m_windowCmd.SetImageComposition(1);
      m_windowCmd.SetHalftonePattern(m_nBWHalftone == 5 ? 0x200 : m_nBWHalftone - 1);
      m_windowCmd.SetBrightness(IsAdvanced() ? 255 - brightness : 0);
    } else {
      m_windowCmd.SetImageComposition(0);
      m_windowCmd.SetHalftonePattern(0);
      m_windowCmd.SetBrightness(brightness);
    }
    m_windowCmd.SetBitsPerPixel(1);
    FitLineArtWidth(&width, &left, available);
    m_windowCmd.SetPaddingType(0);
  }

  PlaceWindow(m_windowCmd, left, width, length);
  m_windowCmd.SetPageFollower(m_byPageFollower);
  if (!IsAdvanced()) m_windowCmd.SetContrast(0);
  if (!SendScanWindow(m_windowCmd)) return 0;
  WaitForReady();
  if (m_wADFMode && !FeedFirstSheet()) return 0;

  m_dwBytesPerPass = m_dwImageBytes = static_cast<DWORD>(std::max<long>(0, length)) * m_dwBytesPerLine;
  m_dwPassBytesRead = 0;
  m_wPassNumber = 0;
  m_dwBytesRead = 0;
  return 1;
}
