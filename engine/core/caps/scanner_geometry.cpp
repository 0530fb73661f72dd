// The engine's geometry capabilities: orientation, the scan frame, the size
// of the bed, the X and Y resolutions and the fixed page sizes. Their values
// live in the "FINAL" set and are converted at the TWAIN boundary by the
// instance's unit and page-size services.
#include <algorithm>

#include "caps/caps_ids.h"
#include "caps/scanner_negotiator.h"
#include "except/zexception.h"
#include "params/geometry.h"
#include "params/scan_device.h"
#include "params/scan_parameters.h"

namespace {

constexpr WORD kHighestPageCode = 8;
constexpr float kUnitsPerInch = 1200.0f;

// The FINAL frame in the device orientation, kept across a probe of the
// sheet-feeder page sizes: selecting a page size clamps the frame to the bed
// the device then reports, and selecting the old page size again does not
// give back what was cut.
class CFrameKeeper {
 public:
  explicit CFrameKeeper(CScanParameters& parameters) : m_params(parameters) {
    Views off(parameters, false);
    m_x = parameters.GetXOrigin();
    m_y = parameters.GetYOrigin();
    m_width = parameters.GetWidth();
    m_height = parameters.GetHeight();
  }
  void Restore() {
    Views off(m_params, true);
    m_params.SetXOrigin(m_x);
    m_params.SetYOrigin(m_y);
    m_params.SetWidth(m_width);
    m_params.SetHeight(m_height);
  }

 private:
  // Both views (and, for a restore, the bounds check) off for the scope.
  class Views {
   public:
    Views(CScanParameters& p, bool noBounds)
        : m_p(p), m_rotated(p.GetRotated()), m_pixels(p.GetPixelUnits()), m_bounds(p.GetBoundsCheck()) {
      p.SetRotated(0);
      p.SetPixelUnits(0);
      if (noBounds) p.SetBoundsCheck(0);
    }
    ~Views() {
      m_p.SetRotated(m_rotated);
      m_p.SetPixelUnits(m_pixels);
      m_p.SetBoundsCheck(m_bounds);
    }

   private:
    CScanParameters& m_p;
    WORD m_rotated, m_pixels, m_bounds;
  };

  CScanParameters& m_params;
  LONG m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

// A resolution as TWAIN gives it: Whole = dots per inch, Frac 0.
TW_FIX32 Dpi(WORD dpi) { return WholeFix32(static_cast<int16_t>(dpi)); }

}  // namespace

DWORD CScannerCapabilityNegotiator::GetPaperSizeExtent(WORD code) {
  switch (code) {
    case TWSS_A4LETTER:
      return MAKELONG(14031, 9921);
    case TWSS_B5LETTER:
      return MAKELONG(12141, 8598);
    case TWSS_USLETTER:
      return MAKELONG(13199, 10199);
    case TWSS_USLEGAL:
      return MAKELONG(16799, 10199);
    case TWSS_A5:
      return MAKELONG(9921, 6987);
    case TWSS_B4:
      return MAKELONG(16724, 11810);
    default:
      return 0;
  }
}

// ---- orientation ---------------------------------------------------------------------------

WORD CScannerCapabilityNegotiator::OnOrientation(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_ORIENTATION);
  if (!CheckEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  CScanParameters& params = Params();
  switch (msg) {
    case MSG_GET:
      return AnswerEnumeration(capability, TWTY_UINT16, {TWOR_ROT0, TWOR_ROT90, TWOR_ROT180, TWOR_ROT270},
                               params.GetRotation());
    case MSG_GETCURRENT:
      return AnswerValue(capability, TWTY_UINT16, params.GetRotation());
    case MSG_GETDEFAULT:
      return AnswerValue(capability, TWTY_UINT16, TWOR_ROT0);
    case MSG_RESET:
      params.SetRotation(TWOR_ROT0);
      return AnswerValue(capability, TWTY_UINT16, params.GetRotation());
    case MSG_SET:
      break;
    default:
      return BadValue();
  }
  if (capability->ConType == TWON_ONEVALUE) {
    DWORD item = 0;
    if (!ReadOneValue(capability, &item)) return BadValue();
    params.SetRotation(LOWORD(item));
    return params.GetRotation() == LOWORD(item) ? WORD(TWRC_SUCCESS) : BadValue();
  }
  std::vector<WORD>& accepted = Host().GetAccepted(ICapabilityHost::kOrientations);
  accepted.clear();
  for (WORD rotation : ReadWords(AttachList(capability)))
    if (rotation <= TWOR_ROT270) zb::GuardMemory([&] { accepted.push_back(rotation); });
  if (accepted.empty()) return BadValue();
  params.SetRotation(accepted.front());
  return TWRC_SUCCESS;
}

// ---- the frame -----------------------------------------------------------------------------

WORD CScannerCapabilityNegotiator::OnFrames(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_FRAMES);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  TW_FRAME frame = {};
  switch (msg) {
    case MSG_GET:
    case MSG_GETDEFAULT:
      Geometry().GetDefaultLayoutFrame(&frame);
      break;
    case MSG_GETCURRENT:
      Geometry().GetLayoutFrame(&frame);
      break;
    case MSG_RESET:
      Geometry().GetDefaultLayoutFrame(&frame);
      Geometry().SetLayoutFrame(frame);
      Geometry().GetLayoutFrame(&frame);
      break;
    case MSG_SET:
      ReplyOneValue(capability, kTwAttach);
      // Only a frame is a frame; any other item would set edges nobody asked for.
      if (!m_pOneValue->GetFrame(&frame)) return BadValue();
      // A frame that had to be clamped to the bed is still taken.
      Geometry().SetLayoutFrame(frame);
      return TWRC_SUCCESS;
    default:
      return BadValue();
  }
  ReplyOneValue(capability, TWTY_FRAME);
  m_pOneValue->SetFrame(frame);
  return TWRC_SUCCESS;
}

// ---- the bed -------------------------------------------------------------------------------

WORD CScannerCapabilityNegotiator::OnPhysicalWidth(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_PHYSICALWIDTH);
  return PhysicalSize(msg, capability, false);
}

WORD CScannerCapabilityNegotiator::OnPhysicalHeight(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_PHYSICALHEIGHT);
  return PhysicalSize(msg, capability, true);
}

WORD CScannerCapabilityNegotiator::PhysicalSize(WORD msg, pTW_CAPABILITY capability, bool vertical) {
  SetConditionCode(TWCC_SUCCESS);
  if (!IsRead(msg)) return BadValue();
  DWORD bed = Device().GetBedSize();
  double length = vertical ? LOWORD(bed) : HIWORD(bed);
  double value;
  if (Host().GetUnits() == TWUN_INCHES) {
    value = length / kUnitsPerInch;
  } else {
    // Pixels at the device's highest resolution: the last entry of the list.
    WORD dpi = vertical ? LOWORD(Geometry().GetLastResolutionValue()) : Geometry().GetLastXResolution();
    value = length * dpi / kUnitsPerInch;
  }
  return AnswerFloat(capability, static_cast<float>(value));
}

// ---- resolutions ---------------------------------------------------------------------------

WORD CScannerCapabilityNegotiator::OnXResolution(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_XRESOLUTION);
  return Resolution(msg, capability, false);
}

WORD CScannerCapabilityNegotiator::OnYResolution(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_YRESOLUTION);
  return Resolution(msg, capability, true);
}

DWORD CScannerCapabilityNegotiator::ResolutionList(const DWORD** list) {
  DWORD count = Host().GetCustomResList(list);
  if (count && *list) return count;
  count = Host().GetStdResList(list);
  if (count && *list) return count;
  *list = nullptr;
  return 0;
}

WORD CScannerCapabilityNegotiator::Resolution(WORD msg, pTW_CAPABILITY capability, bool vertical) {
  if (!CheckArrayEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  CScanParameters& params = Params();
  auto dpiOf = [vertical](DWORD entry) { return vertical ? LOWORD(entry) : HIWORD(entry); };
  auto current = [&] { return vertical ? params.GetYResolution() : params.GetXResolution(); };
  auto set = [&](WORD dpi) { return vertical ? params.SetYResolution(dpi) : params.SetXResolution(dpi); };
  auto answerCurrent = [&] {
    ReplyOneValue(capability, TWTY_FIX32);
    m_pOneValue->SetFix32(Dpi(current()));
    return WORD(TWRC_SUCCESS);
  };
  const DWORD* list = nullptr;
  DWORD count = ResolutionList(&list);

  switch (msg) {
    case MSG_GET: {
      // One item per entry in list order (the same X value may come more
      // than once); the current one is the last entry that matches.
      ReplyEnumeration(capability, TWTY_FIX32, count);
      DWORD at = 0;
      for (DWORD i = 0; i < count; ++i) {
        m_pEnumeration->AppendFix32(Dpi(dpiOf(list[i])));
        if (dpiOf(list[i]) == current()) at = i;
      }
      m_pEnumeration->SetDefaultIndex(0);
      m_pEnumeration->SetCurrentIndex(at);
      return TWRC_SUCCESS;
    }
    case MSG_GETCURRENT:
      return answerCurrent();
    case MSG_GETDEFAULT:
      ReplyOneValue(capability, TWTY_FIX32);
      m_pOneValue->SetFix32(Dpi(count ? dpiOf(list[0]) : 0));
      return TWRC_SUCCESS;
    case MSG_RESET:
      Host().GetAccepted(ICapabilityHost::kXResolutions).clear();
      Host().GetAccepted(ICapabilityHost::kYResolutions).clear();
      if (vertical)
        params.SetYResolution(LOWORD(Geometry().GetFirstResolutionValue()));
      else
        params.SetXResolution(Geometry().GetFirstXResolution());
      return answerCurrent();
    case MSG_SET:
      break;
    default:
      return BadValue();
  }

  std::vector<WORD>& accepted =
      Host().GetAccepted(vertical ? ICapabilityHost::kYResolutions : ICapabilityHost::kXResolutions);
  accepted.clear();
  if (capability->ConType == TWON_ONEVALUE) {
    ReplyOneValue(capability, kTwAttach);
    TW_FIX32 asked;
    if (!m_pOneValue->GetFix32(&asked) || asked.Frac != 0) return BadValue();
    // The setter snaps; a refused value leaves the snapped resolution set.
    return set(static_cast<WORD>(asked.Whole)) ? WORD(TWRC_SUCCESS) : BadValue();
  }
  CTwItemList* items = AttachList(capability);
  if (!items || items->GetItemType() != TWTY_FIX32) return BadValue();
  DWORD n = std::min<DWORD>(items->GetNumItems(), 0xFFFF);
  for (DWORD i = 0; i < n; ++i) {
    TW_FIX32 asked;
    if (!items->GetFix32(static_cast<WORD>(i), &asked)) continue;
    WORD dpi = static_cast<WORD>(asked.Whole);
    // Every item is snapped in turn: the resolution that stays is the last one's.
    if (set(dpi)) zb::GuardMemory([&] { accepted.push_back(dpi); });
  }
  return accepted.empty() ? BadValue() : WORD(TWRC_SUCCESS);
}

// ---- page sizes ----------------------------------------------------------------------------

WORD CScannerCapabilityNegotiator::OnSupportedSizes(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_SUPPORTEDSIZES);
  if (!CheckArrayEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  switch (msg) {
    case MSG_GET:
      return SupportedSizesGet(capability);
    case MSG_GETCURRENT:
      return AnswerValue(capability, TWTY_UINT16, Host().GetPageSizeCode());
    case MSG_GETDEFAULT:
      return AnswerValue(capability, TWTY_UINT16, TWSS_NONE);
    case MSG_RESET:
      Host().GetAccepted(ICapabilityHost::kPageSizes).clear();
      Geometry().ApplyPaperSize(TWSS_NONE);
      return AnswerValue(capability, TWTY_UINT16, TWSS_NONE);
    case MSG_SET:
      return capability->ConType == TWON_ONEVALUE ? SupportedSizesSetOne(capability)
                                                  : SupportedSizesSetList(capability);
    default:
      return BadValue();
  }
}

WORD CScannerCapabilityNegotiator::SupportedSizesGet(pTW_CAPABILITY capability) {
  CScanParameters& params = Params();
  CGeometry& geometry = Geometry();
  bool allowed[kHighestPageCode + 1] = {};
  auto collect = [&] {
    for (WORD code = 0; code <= kHighestPageCode; ++code)
      if (geometry.IsPaperSizeAllowed(code)) allowed[code] = true;
  };
  if (!params.GetSheetFeeder()) {
    collect();
  } else {
    // Every page size of the feeder in turn; the bed is read anew under each.
    CFrameKeeper frame(params);
    WORD selected = params.GetPaperSize();
    WORD pages = Device().GetNumADFPageSizes();
    for (WORD page = 0; page < pages; ++page) {
      params.SetPaperSize(page);
      collect();
    }
    params.SetPaperSize(selected);
    frame.Restore();
  }
  std::vector<WORD> codes;
  for (WORD code = 0; code <= kHighestPageCode; ++code)
    if (allowed[code]) zb::GuardMemory([&] { codes.push_back(code); });
  DWORD at = 0;
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == Host().GetPageSizeCode()) {
      at = static_cast<DWORD>(i);
      break;
    }
  return AnswerEnumeration(capability, TWTY_UINT16, codes, at);
}

WORD CScannerCapabilityNegotiator::SupportedSizesSetList(pTW_CAPABILITY capability) {
  CScanParameters& params = Params();
  CGeometry& geometry = Geometry();
  std::vector<WORD>& accepted = Host().GetAccepted(ICapabilityHost::kPageSizes);
  accepted.clear();
  std::vector<WORD> asked = ReadWords(AttachList(capability));
  const WORD pageCode = Host().GetPageSizeCode();
  bool currentAccepted = false;
  auto accept = [&](WORD code) {
    zb::GuardMemory([&] { accepted.push_back(code); });
    if (code == pageCode) currentAccepted = true;
  };
  WORD pages = Device().GetNumADFPageSizes();
  if (pages == 0) {
    // A device without sheet-feeder page sizes: the codes are tried
    // against its bed as it is.
    for (WORD code : asked)
      if (geometry.IsPaperSizeAllowed(code)) accept(code);
  } else {
    CFrameKeeper frame(params);
    WORD selected = params.GetPaperSize();
    for (WORD code : asked) {
      for (WORD page = 0; page < pages; ++page) {
        params.SetPaperSize(page);
        if (geometry.IsPaperSizeAllowed(code)) {
          accept(code);
          break;
        }
      }
    }
    params.SetPaperSize(selected);
    frame.Restore();
  }
  if (accepted.empty()) return BadValue();
  if (!currentAccepted) geometry.ApplyPaperSize(accepted.front());
  return TWRC_SUCCESS;
}

WORD CScannerCapabilityNegotiator::SupportedSizesSetOne(pTW_CAPABILITY capability) {
  DWORD item = 0;
  if (!ReadOneValue(capability, &item)) return BadValue();
  const WORD code = LOWORD(item);
  CScanParameters& params = Params();
  CGeometry& geometry = Geometry();
  if (!params.GetSheetFeeder()) {
    if (!geometry.IsPaperSizeAllowed(code)) return BadValue();
    geometry.ApplyPaperSize(code);
    return TWRC_SUCCESS;
  }
  // The feeder's page size that fits the code: the first whose bed is the
  // page's extent, else the first under which the code is allowed.
  CFrameKeeper frame(params);
  const WORD selected = params.GetPaperSize();
  const WORD pages = Device().GetNumADFPageSizes();
  const DWORD extent = GetPaperSizeExtent(code);
  bool found = false;
  for (WORD page = 0; page < pages && !found; ++page) {
    params.SetPaperSize(page);
    found = Device().GetBedSize() == extent;
  }
  for (WORD page = 0; page < pages && !found; ++page) {
    params.SetPaperSize(page);
    found = geometry.IsPaperSizeAllowed(code) != FALSE;
  }
  if (!geometry.IsPaperSizeAllowed(code)) {
    // Refused: the feeder keeps the page size and the frame it had.
    params.SetPaperSize(selected);
    frame.Restore();
    return BadValue();
  }
  geometry.ApplyPaperSize(code);
  return TWRC_SUCCESS;
}
