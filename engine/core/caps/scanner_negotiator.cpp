#include "caps/scanner_negotiator.h"

#include <cstring>
#include <functional>
#include <string>

#include "afx/module.h"
#include "caps/caps_ids.h"
#include "except/zexception.h"
#include "params/geometry.h"
#include "params/scan_device.h"
#include "params/scan_parameters.h"

IMPLEMENT_DYNAMIC(CScannerCapabilityNegotiator, CCapabilityNegotiator)

namespace {

// The depth flags' bits of the three modes: bit n set = n bits per pixel.
constexpr DWORD kBitsBW = 1u << 1;
constexpr DWORD kBitsGray = 1u << 8;
constexpr DWORD kBitsColor = 1u << 24;

// TWSX_*, TWUN_*, TWFF_BMP, TWBO_MSBFIRST as the handlers answer them.
constexpr WORD kMechNative = 0;
constexpr WORD kMechFile = 1;
constexpr WORD kMechMemory = 2;
constexpr WORD kFileFormatBmp = 2;
constexpr WORD kBitOrderMsbFirst = 1;

}  // namespace

CScannerCapabilityNegotiator::CScannerCapabilityNegotiator(ICapabilityHost* host) : m_pHost(host) {
  ReadOfferedPixelTypes();
}

CScannerCapabilityNegotiator::~CScannerCapabilityNegotiator() { delete m_pOwnHost; }

void CScannerCapabilityNegotiator::ReadOfferedPixelTypes() {
  IScanDevice& device = Device();
  if (device.GetBWDepth()) m_offered.push_back(TWPT_BW);
  if (device.GetGrayScaleDepth()) m_offered.push_back(TWPT_GRAY);
  if (device.GetColorDepth()) {
    m_offered.push_back(TWPT_RGB);
    m_offered.push_back(TWPT_PALETTE);
  }
}

WORD CScannerCapabilityNegotiator::SetConditionCode(WORD code) {
  CCapabilityNegotiator::SetConditionCode(code);
  Host().SetConditionCode(code);
  return code;
}

WORD CScannerCapabilityNegotiator::GetState() { return Host().GetState(); }

const std::vector<WORD>& CScannerCapabilityNegotiator::SupportedCaps() { return EngineCapabilityList(); }

// ---- what the handlers share -------------------------------------------------------------

bool CScannerCapabilityNegotiator::IsRead(WORD msg) {
  return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT || msg == MSG_RESET;
}

CScanParameters& CScannerCapabilityNegotiator::Params() {
  CScanParameters* parameters = Host().GetScanParameters();
  if (!parameters) throw new CZException(this, 0x200);  // EX_NOT_INITIALIZED: no device bound
  return *parameters;
}

IScanDevice& CScannerCapabilityNegotiator::Device() { return *Host().GetDevice(); }

CGeometry& CScannerCapabilityNegotiator::Geometry() { return *Host().GetGeometry(); }

WORD CScannerCapabilityNegotiator::AnswerValue(pTW_CAPABILITY capability, WORD itemType, int value) {
  ReplyOneValue(capability, itemType);
  DWORD item = itemType == TWTY_INT16 ? static_cast<DWORD>(static_cast<int32_t>(static_cast<int16_t>(value)))
                                      : static_cast<DWORD>(value);
  m_pOneValue->SetValue(item);
  return TWRC_SUCCESS;
}

WORD CScannerCapabilityNegotiator::AnswerFloat(pTW_CAPABILITY capability, float value) {
  ReplyOneValue(capability, TWTY_FIX32);
  m_pOneValue->SetFloat(value);
  return TWRC_SUCCESS;
}

WORD CScannerCapabilityNegotiator::AnswerEnumeration(pTW_CAPABILITY capability, WORD itemType,
                                                     const std::vector<WORD>& items, DWORD current) {
  ReplyEnumeration(capability, itemType, static_cast<DWORD>(items.size()));
  for (WORD item : items) m_pEnumeration->AppendItem(item);
  m_pEnumeration->SetDefaultIndex(0);
  m_pEnumeration->SetCurrentIndex(current);
  return TWRC_SUCCESS;
}

bool CScannerCapabilityNegotiator::ReadOneValue(pTW_CAPABILITY capability, DWORD* value) {
  ReplyOneValue(capability, kTwAttach);
  return m_pOneValue->GetValue(value) != FALSE;
}

CTwItemList* CScannerCapabilityNegotiator::AttachList(pTW_CAPABILITY capability) {
  if (capability->ConType == TWON_ENUMERATION) {
    ReplyEnumeration(capability, kTwAttach, 0);
    return m_pEnumeration;
  }
  if (capability->ConType == TWON_ARRAY) {
    ReplyArray(capability, kTwAttach, 0);
    return m_pArray;
  }
  return nullptr;
}

std::vector<WORD> CScannerCapabilityNegotiator::ReadWords(CTwItemList* list) {
  std::vector<WORD> words;
  if (!list) return words;
  DWORD count = list->GetNumItems();
  if (count > 0xFFFF) count = 0xFFFF;  // the index of a read is 16-bit
  for (DWORD i = 0; i < count; ++i) {
    WORD word;
    if (list->GetItemWord(static_cast<WORD>(i), &word)) zb::GuardMemory([&] { words.push_back(word); });
  }
  return words;
}

WORD CScannerCapabilityNegotiator::AcceptsWord(pTW_CAPABILITY capability, WORD wanted) {
  if (capability->ConType == TWON_ONEVALUE) {
    DWORD item = 0;
    if (!ReadOneValue(capability, &item)) return BadValue();
    return LOWORD(item) == wanted ? WORD(TWRC_SUCCESS) : BadValue();
  }
  for (WORD asked : ReadWords(AttachList(capability)))
    if (asked == wanted) return TWRC_SUCCESS;
  return BadValue();
}

WORD CScannerCapabilityNegotiator::LogOnly(UINT logId) {
  Host().LogStringId(logId);
  return TWRC_FAILURE;
}

bool CScannerCapabilityNegotiator::IsPositionalApplication() {
  const TW_IDENTITY* app = Host().GetAppIdentity();
  if (!app) return false;
  std::string name(app->ProductName, strnlen(app->ProductName, sizeof app->ProductName));
  return name == afx::LoadString(IDS_APP_LOTUS_NOTES);
}

WORD CScannerCapabilityNegotiator::FixedOneValue(WORD msg, pTW_CAPABILITY capability, UINT logId, WORD itemType,
                                                 WORD value, bool wholeItem) {
  Host().LogStringId(logId);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  if (IsRead(msg)) return AnswerValue(capability, itemType, value);
  if (msg != MSG_SET) return BadValue();
  DWORD item = 0;
  if (!ReadOneValue(capability, &item)) return BadValue();
  DWORD asked = wholeItem ? item : LOWORD(item);
  return asked == value ? WORD(TWRC_SUCCESS) : BadValue();
}

WORD CScannerCapabilityNegotiator::StoredOneValue(WORD msg, pTW_CAPABILITY capability, UINT logId,
                                                  WORD itemType, int defaultValue, const std::function<int()>& get,
                                                  const std::function<void(WORD)>& set) {
  Host().LogStringId(logId);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  switch (msg) {
    case MSG_GET:
    case MSG_GETDEFAULT:
      return AnswerValue(capability, itemType, defaultValue);
    case MSG_GETCURRENT:
      return AnswerValue(capability, itemType, get());
    case MSG_RESET:
      set(static_cast<WORD>(defaultValue));
      return AnswerValue(capability, itemType, get());
    case MSG_SET: {
      DWORD item = 0;
      if (!ReadOneValue(capability, &item)) return BadValue();
      set(LOWORD(item));  // unchecked
      return TWRC_SUCCESS;
    }
    default:
      return BadValue();
  }
}

// ---- transfer count, feeder, indicators, supported capabilities ----------------------------

WORD CScannerCapabilityNegotiator::OnXferCount(WORD msg, pTW_CAPABILITY capability) {
  return StoredOneValue(
      msg, capability, IDS_LOG_CAP_XFERCOUNT, TWTY_INT16, -1, [&] { return int(Host().GetXferLimit()); },
      [&](WORD limit) { Host().SetXferLimit(static_cast<int16_t>(limit)); });
}

WORD CScannerCapabilityNegotiator::OnFeederEnabled(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_CAP_FEEDERENABLED);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  auto current = [&] { return Device().GetADFMode() != 0 || Params().GetBatchMode() != 0 ? TRUE : FALSE; };
  switch (msg) {
    case MSG_GET:
      return AnswerValue(capability, TWTY_BOOL, TRUE);
    case MSG_GETDEFAULT:
      return AnswerValue(capability, TWTY_BOOL, FALSE);
    case MSG_GETCURRENT:
      return AnswerValue(capability, TWTY_BOOL, current());
    case MSG_RESET:
      // Only the application's "off" is forgotten; the feeder stays as it is.
      Host().SetFeederOff(0);
      return AnswerValue(capability, TWTY_BOOL, current());
    case MSG_SET: {
      DWORD item = 0;
      if (!ReadOneValue(capability, &item)) return BadValue();
      if (item) {
        Host().SetFeederOff(0);
        return Params().SetSheetFeeder(1) ? WORD(TWRC_SUCCESS) : BadValue();
      }
      // A feeder-only scanner cannot be switched to a flatbed.
      if (Device().GetScannerType() == 4) return BadValue();
      Host().SetFeederOff(1);
      Params().SetSheetFeeder(0);
      Params().SetBatchMode(0);
      return TWRC_SUCCESS;
    }
    default:
      return BadValue();
  }
}

WORD CScannerCapabilityNegotiator::OnIndicators(WORD msg, pTW_CAPABILITY capability) {
  return StoredOneValue(
      msg, capability, IDS_LOG_CAP_INDICATORS, TWTY_BOOL, TRUE, [&] { return int(Host().GetIndicators()); },
      [&](WORD on) { Host().SetIndicators(on); });
}

WORD CScannerCapabilityNegotiator::OnSupportedCaps(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_CAP_SUPPORTEDCAPS);
  SetConditionCode(TWCC_SUCCESS);
  if (!IsRead(msg)) return BadValue();
  return AnswerArray(capability, TWTY_UINT16, SupportedCaps());
}

// ---- fixed values --------------------------------------------------------------------------

WORD CScannerCapabilityNegotiator::OnCompression(WORD msg, pTW_CAPABILITY capability) {
  return FixedOneValue(msg, capability, IDS_LOG_ICAP_COMPRESSION, TWTY_INT16, TWCP_NONE, false);
}

WORD CScannerCapabilityNegotiator::OnBitOrder(WORD msg, pTW_CAPABILITY capability) {
  return FixedOneValue(msg, capability, IDS_LOG_ICAP_BITORDER, TWTY_UINT16, kBitOrderMsbFirst, true);
}

WORD CScannerCapabilityNegotiator::OnPixelFlavor(WORD msg, pTW_CAPABILITY capability) {
  return FixedOneValue(msg, capability, IDS_LOG_ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_CHOCOLATE, true);
}

WORD CScannerCapabilityNegotiator::OnPlanarChunky(WORD msg, pTW_CAPABILITY capability) {
  return FixedOneValue(msg, capability, IDS_LOG_ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY, false);
}

WORD CScannerCapabilityNegotiator::OnMaxFrames(WORD msg, pTW_CAPABILITY capability) {
  return FixedOneValue(msg, capability, IDS_LOG_ICAP_MAXFRAMES, TWTY_UINT16, 1, false);
}

WORD CScannerCapabilityNegotiator::OnImageFileFormat(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_IMAGEFILEFORMAT);
  if (!CheckEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  if (IsRead(msg)) return AnswerValue(capability, TWTY_UINT16, kFileFormatBmp);
  if (msg != MSG_SET) return BadValue();
  return AcceptsWord(capability, kFileFormatBmp);
}

// ---- pixel type, depth, units, transfer mechanism -------------------------------------------

WORD CScannerCapabilityNegotiator::OnPixelType(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_PIXELTYPE);
  if (!CheckEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  const bool positional = IsPositionalApplication();
  const WORD first = m_offered.empty() ? WORD(TWPT_BW) : m_offered.front();
  auto position = [&](WORD type) -> DWORD {
    for (size_t i = 0; i < m_offered.size(); ++i)
      if (m_offered[i] == type) return static_cast<DWORD>(i);
    return static_cast<DWORD>(m_offered.size());
  };
  auto current = [&] {
    WORD type = Params().GetPixelType();
    return AnswerValue(capability, TWTY_UINT16, positional ? static_cast<int>(position(type)) : type);
  };
  switch (msg) {
    case MSG_GET: {
      DWORD at = position(Params().GetPixelType());
      return AnswerEnumeration(capability, TWTY_UINT16, m_offered, at < m_offered.size() ? at : 0);
    }
    case MSG_GETCURRENT:
      return current();
    case MSG_GETDEFAULT:
      return AnswerValue(capability, TWTY_INT16, positional ? 0 : first);
    case MSG_RESET:
      Params().SetPixelType(first);
      return current();
    case MSG_SET:
      break;
    default:
      return BadValue();
  }

  std::vector<WORD>& accepted = Host().GetAccepted(ICapabilityHost::kPixelTypes);
  accepted.clear();
  if (capability->ConType == TWON_ONEVALUE) {
    DWORD item = 0;
    if (!ReadOneValue(capability, &item)) return BadValue();
    WORD type = LOWORD(item);
    if (positional) {
      if (type >= m_offered.size()) return BadValue();
      type = m_offered[type];
    }
    return Params().SetPixelType(type) ? WORD(TWRC_SUCCESS) : BadValue();
  }
  // An enumeration: the types the device can do, in the application's order;
  // exactly one of them decides.
  IScanDevice& device = Device();
  const DWORD bw = device.GetBWDepth();
  const DWORD gray = device.GetGrayScaleDepth();
  const DWORD color = device.GetColorDepth();
  for (WORD type : ReadWords(AttachList(capability))) {
    bool can = (type == TWPT_BW && (bw & kBitsBW)) || (type == TWPT_GRAY && (gray & kBitsGray)) ||
               ((type == TWPT_RGB || type == TWPT_PALETTE) && (color & kBitsColor));
    if (can) zb::GuardMemory([&] { accepted.push_back(type); });
  }
  if (accepted.size() != 1) return BadValue();
  Params().SetPixelType(accepted.front());
  return TWRC_SUCCESS;
}

WORD CScannerCapabilityNegotiator::OnBitDepth(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_BITDEPTH);
  if (!CheckEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  switch (msg) {
    case MSG_GET: {
      WORD type = Params().GetPixelType();
      DWORD at = type == TWPT_BW ? 0 : type == TWPT_GRAY ? 1 : 2;
      return AnswerEnumeration(capability, TWTY_UINT16, {1, 8, 24}, at);
    }
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
    case MSG_RESET:
      return AnswerValue(capability, TWTY_UINT16, Params().GetBitsPerPixel());
    case MSG_SET:
      break;
    default:
      return BadValue();
  }
  // The depth follows the pixel type: nothing is stored, and a depth is
  // accepted when it is the one the current pixel type has.
  return AcceptsWord(capability, Params().GetBitsPerPixel());
}

WORD CScannerCapabilityNegotiator::OnUnits(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_UNITS);
  if (!CheckEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  auto known = [](WORD units) { return units == TWUN_INCHES || units == TWUN_PIXELS; };
  switch (msg) {
    case MSG_GET:
      return AnswerEnumeration(capability, TWTY_INT16, {TWUN_INCHES, TWUN_PIXELS},
                               Host().GetUnits() == TWUN_PIXELS ? 1 : 0);
    case MSG_GETCURRENT:
    case MSG_RESET:  // the units stay as the application set them
      return AnswerValue(capability, TWTY_INT16, Host().GetUnits());
    case MSG_GETDEFAULT:
      return AnswerValue(capability, TWTY_INT16, TWUN_INCHES);
    case MSG_SET:
      break;
    default:
      return BadValue();
  }
  if (capability->ConType == TWON_ONEVALUE) {
    DWORD item = 0;
    if (!ReadOneValue(capability, &item) || !known(LOWORD(item))) return BadValue();
    Host().SetUnits(LOWORD(item));
    return TWRC_SUCCESS;
  }
  // An enumeration is checked and not stored.
  for (WORD units : ReadWords(AttachList(capability)))
    if (!known(units)) return BadValue();
  return TWRC_SUCCESS;
}

WORD CScannerCapabilityNegotiator::OnXferMech(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_XFERMECH);
  if (!CheckEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  switch (msg) {
    case MSG_GET: {
      WORD mech = Host().GetXferMech();
      DWORD at = mech == kMechNative ? 0 : mech == kMechFile ? 1 : 2;
      return AnswerEnumeration(capability, TWTY_INT16, {kMechNative, kMechFile, kMechMemory}, at);
    }
    case MSG_GETCURRENT:
      return AnswerValue(capability, TWTY_INT16, Host().GetXferMech());
    case MSG_GETDEFAULT:
      return AnswerValue(capability, TWTY_INT16, kMechNative);
    case MSG_RESET:
      Host().SetXferMech(kMechNative);
      return AnswerValue(capability, TWTY_INT16, Host().GetXferMech());
    case MSG_SET:
      break;
    default:
      return BadValue();
  }
  if (capability->ConType == TWON_ONEVALUE) {
    DWORD item = 0;
    if (!ReadOneValue(capability, &item)) return BadValue();
    // Only the three mechanisms there are.
    if (item != kMechNative && item != kMechFile && item != kMechMemory) return BadValue();
    Host().SetXferMech(LOWORD(item));
  }
  // An enumeration is accepted and changes nothing.
  return TWRC_SUCCESS;
}

// ---- capabilities that are listed but refuse every message -------------------------------

WORD CScannerCapabilityNegotiator::OnHalftones(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_HALFTONES);
  if (!CheckArrayEnumOrOneValue(msg, capability)) return TWRC_FAILURE;
  return BadValue();
}

WORD CScannerCapabilityNegotiator::OnTiles(WORD msg, pTW_CAPABILITY capability) {
  Host().LogStringId(IDS_LOG_ICAP_TILES);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  return BadValue();
}

// ---- capabilities that only log ------------------------------------------------------------

#define ZB_LOG_ONLY(handler, id) \
  WORD CScannerCapabilityNegotiator::handler(WORD, pTW_CAPABILITY) { return LogOnly(id); }
ZB_LOG_ONLY(OnAuthor, IDS_LOG_CAP_AUTHOR)
ZB_LOG_ONLY(OnAutoFeed, IDS_LOG_CAP_AUTOFEED)
ZB_LOG_ONLY(OnCaption, IDS_LOG_CAP_CAPTION)
ZB_LOG_ONLY(OnClearPage, IDS_LOG_CAP_CLEARPAGE)
ZB_LOG_ONLY(OnExtendedCaps, IDS_LOG_CAP_EXTENDEDCAPS)
ZB_LOG_ONLY(OnFeederLoaded, IDS_LOG_CAP_FEEDERLOADED)
ZB_LOG_ONLY(OnFeedPage, IDS_LOG_CAP_FEEDPAGE)
ZB_LOG_ONLY(OnRewindPage, IDS_LOG_CAP_REWINDPAGE)
ZB_LOG_ONLY(OnTimeDate, IDS_LOG_CAP_TIMEDATE)
ZB_LOG_ONLY(OnAutoBright, IDS_LOG_ICAP_AUTOBRIGHT)
ZB_LOG_ONLY(OnBitDepthReduction, IDS_LOG_ICAP_BITDEPTHREDUCTION)
ZB_LOG_ONLY(OnBitOrderCodes, IDS_LOG_ICAP_BITORDERCODES)
ZB_LOG_ONLY(OnBrightness, IDS_LOG_ICAP_BRIGHTNESS)
ZB_LOG_ONLY(OnCcittKFactor, IDS_LOG_ICAP_CCITTKFACTOR)
ZB_LOG_ONLY(OnContrast, IDS_LOG_ICAP_CONTRAST)
ZB_LOG_ONLY(OnCustHalftone, IDS_LOG_ICAP_CUSTHALFTONE)
ZB_LOG_ONLY(OnExposureTime, IDS_LOG_ICAP_EXPOSURETIME)
ZB_LOG_ONLY(OnFilter, IDS_LOG_ICAP_FILTER)
ZB_LOG_ONLY(OnFlashUsed, IDS_LOG_ICAP_FLASHUSED)
ZB_LOG_ONLY(OnGamma, IDS_LOG_ICAP_GAMMA)
ZB_LOG_ONLY(OnHighlight, IDS_LOG_ICAP_HIGHLIGHT)
ZB_LOG_ONLY(OnJpegPixelType, IDS_LOG_ICAP_JPEGPIXELTYPE)
ZB_LOG_ONLY(OnLampState, IDS_LOG_ICAP_LAMPSTATE)
ZB_LOG_ONLY(OnLightPath, IDS_LOG_ICAP_LIGHTPATH)
ZB_LOG_ONLY(OnLightSource, IDS_LOG_ICAP_LIGHTSOURCE)
ZB_LOG_ONLY(OnPixelFlavorCodes, IDS_LOG_ICAP_PIXELFLAVORCODES)
ZB_LOG_ONLY(OnRotation, IDS_LOG_ICAP_ROTATION)
ZB_LOG_ONLY(OnShadow, IDS_LOG_ICAP_SHADOW)
ZB_LOG_ONLY(OnThreshold, IDS_LOG_ICAP_THRESHOLD)
ZB_LOG_ONLY(OnTimeFill, IDS_LOG_ICAP_TIMEFILL)
ZB_LOG_ONLY(OnXNativeResolution, IDS_LOG_ICAP_XNATIVERESOLUTION)
ZB_LOG_ONLY(OnXScaling, IDS_LOG_ICAP_XSCALING)
ZB_LOG_ONLY(OnYNativeResolution, IDS_LOG_ICAP_YNATIVERESOLUTION)
ZB_LOG_ONLY(OnYScaling, IDS_LOG_ICAP_YSCALING)
ZB_LOG_ONLY(OnUnknownCap, IDS_LOG_UNKNOWNCAP)
#undef ZB_LOG_ONLY
