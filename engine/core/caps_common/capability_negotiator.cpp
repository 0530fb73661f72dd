/*
 * Turns one capability message into a call of the matching virtual handler and cleans up after it.
 * The state, the record and the id are checked in that order; a table lookup then gives the
 * handler, while CAP_XFERCOUNT goes straight to its own. Handlers share four wrapper fields: the
 * guards vet an incoming container, the reply makers fill a field, and the end of the call empties
 * them and settles which memory blocks survive. The condition code starts as TWCC_BADCAP and stays
 * so until something replaces it, so a handler that succeeds must set it itself.
 */
#include "caps_common/capability_negotiator.h"

#include "afx/pointers.h"
#include "except/zexception.h"

IMPLEMENT_DYNAMIC(CCapabilityNegotiator, CObject)

namespace {

typedef CCapabilityNegotiator N;

// The capability id each handler serves, in the order of the ids within
// their three ranges (CAP_AUTHOR .. CAP_INDICATORS, ICAP_AUTOBRIGHT ..
// ICAP_BITDEPTHREDUCTION, ICAP_COMPRESSION .. ICAP_XFERMECH); a row's
// position is its index. Pointers to virtual members, so a row reaches the
// derived class's override.
const N::HandlerRow kHandlerRows[N::kHandlerCount] = {
    {CAP_AUTHOR, &N::OnAuthor},
    {CAP_CAPTION, &N::OnCaption},
    {CAP_FEEDERENABLED, &N::OnFeederEnabled},
    {CAP_FEEDERLOADED, &N::OnFeederLoaded},
    {CAP_TIMEDATE, &N::OnTimeDate},
    {CAP_SUPPORTEDCAPS, &N::OnSupportedCaps},
    {CAP_EXTENDEDCAPS, &N::OnExtendedCaps},
    {CAP_AUTOFEED, &N::OnAutoFeed},
    {CAP_CLEARPAGE, &N::OnClearPage},
    {CAP_FEEDPAGE, &N::OnFeedPage},
    {CAP_REWINDPAGE, &N::OnRewindPage},
    {CAP_INDICATORS, &N::OnIndicators},
    {ICAP_AUTOBRIGHT, &N::OnAutoBright},
    {ICAP_BRIGHTNESS, &N::OnBrightness},
    {0x1102, &N::OnUnknownCap},  // unassigned
    {ICAP_CONTRAST, &N::OnContrast},
    {ICAP_CUSTHALFTONE, &N::OnCustHalftone},
    {ICAP_EXPOSURETIME, &N::OnExposureTime},
    {ICAP_FILTER, &N::OnFilter},
    {ICAP_FLASHUSED, &N::OnFlashUsed},
    {ICAP_GAMMA, &N::OnGamma},
    {ICAP_HALFTONES, &N::OnHalftones},
    {ICAP_HIGHLIGHT, &N::OnHighlight},
    {0x110B, &N::OnUnknownCap},  // unassigned
    {ICAP_IMAGEFILEFORMAT, &N::OnImageFileFormat},
    {ICAP_LAMPSTATE, &N::OnLampState},
    {ICAP_LIGHTSOURCE, &N::OnLightSource},
    {0x110F, &N::OnUnknownCap},  // unassigned
    {ICAP_ORIENTATION, &N::OnOrientation},
    {ICAP_PHYSICALWIDTH, &N::OnPhysicalWidth},
    {ICAP_PHYSICALHEIGHT, &N::OnPhysicalHeight},
    {ICAP_SHADOW, &N::OnShadow},
    {ICAP_FRAMES, &N::OnFrames},
    {0x1115, &N::OnUnknownCap},  // unassigned
    {ICAP_XNATIVERESOLUTION, &N::OnXNativeResolution},
    {ICAP_YNATIVERESOLUTION, &N::OnYNativeResolution},
    {ICAP_XRESOLUTION, &N::OnXResolution},
    {ICAP_YRESOLUTION, &N::OnYResolution},
    {ICAP_MAXFRAMES, &N::OnMaxFrames},
    {ICAP_TILES, &N::OnTiles},
    {ICAP_BITORDER, &N::OnBitOrder},
    {ICAP_CCITTKFACTOR, &N::OnCcittKFactor},
    {ICAP_LIGHTPATH, &N::OnLightPath},
    {ICAP_PIXELFLAVOR, &N::OnPixelFlavor},
    {ICAP_PLANARCHUNKY, &N::OnPlanarChunky},
    {ICAP_ROTATION, &N::OnRotation},
    {ICAP_SUPPORTEDSIZES, &N::OnSupportedSizes},
    {ICAP_THRESHOLD, &N::OnThreshold},
    {ICAP_XSCALING, &N::OnXScaling},
    {ICAP_YSCALING, &N::OnYScaling},
    {ICAP_BITORDERCODES, &N::OnBitOrderCodes},
    {ICAP_PIXELFLAVORCODES, &N::OnPixelFlavorCodes},
    {ICAP_JPEGPIXELTYPE, &N::OnJpegPixelType},
    {0x1129, &N::OnUnknownCap},  // unassigned
    {ICAP_TIMEFILL, &N::OnTimeFill},
    {ICAP_BITDEPTH, &N::OnBitDepth},
    {ICAP_BITDEPTHREDUCTION, &N::OnBitDepthReduction},
    {ICAP_COMPRESSION, &N::OnCompression},
    {ICAP_PIXELTYPE, &N::OnPixelType},
    {ICAP_UNITS, &N::OnUnits},
    {ICAP_XFERMECH, &N::OnXferMech},
};

template <class W>
void DropWrapper(W*& wrapper) {
  // A pointer that fails the readability test is cleared but not deleted. The parameter is a
  // reference, so the assignment below clears the caller's own field and a repeated drop finds
  // null.
  if (afx::IsReadable(wrapper)) delete wrapper;
  wrapper = nullptr;
}

}  // namespace

const std::vector<WORD>& EngineCapabilityList() {
  // Built on the first call and kept from then on, so callers may hold on to the returned
  // reference.
  static const std::vector<WORD> caps = {
      CAP_XFERCOUNT,     CAP_FEEDERENABLED,    CAP_INDICATORS,      CAP_SUPPORTEDCAPS,  ICAP_COMPRESSION,
      ICAP_PIXELTYPE,    ICAP_UNITS,           ICAP_XFERMECH,       ICAP_BITORDER,      ICAP_PHYSICALHEIGHT,
      ICAP_PHYSICALWIDTH, ICAP_PIXELFLAVOR,    ICAP_XRESOLUTION,    ICAP_YRESOLUTION,   ICAP_BITDEPTH,
      ICAP_FRAMES,       ICAP_HALFTONES,       ICAP_IMAGEFILEFORMAT, ICAP_MAXFRAMES,    ICAP_ORIENTATION,
      ICAP_PLANARCHUNKY, ICAP_SUPPORTEDSIZES};
  return caps;
}

CCapabilityNegotiator::CCapabilityNegotiator() = default;

CCapabilityNegotiator::~CCapabilityNegotiator() { FreeReplyContainers(); }

int CCapabilityNegotiator::HandlerIndex(WORD id) {
  // The ids lie in three separate ranges, so an index cannot be had by subtracting a base from the
  // id; the search compares row by row. ICAP_AUTOBRIGHT, for example, gives 12 because the twelve
  // CAP rows come before it.
  for (int i = 0; i < kHandlerCount; ++i)
    if (kHandlerRows[i].id == id) return i;
  return -1;
}

// The index is used unchecked and must lie in 0..60; Negotiate tests for the -1 of HandlerIndex
// before it calls this.
CCapabilityNegotiator::Handler CCapabilityNegotiator::GetHandler(int index) { return kHandlerRows[index].handler; }

// Virtual, and the dispatcher, the guards and BadValue all store their codes through it, so an
// override sees those codes as well as the ones handlers set.
WORD CCapabilityNegotiator::SetConditionCode(WORD code) {
  m_wConditionCode = code;
  return code;
}

WORD CCapabilityNegotiator::GetState() { return kStateManagerOpen; }

WORD CCapabilityNegotiator::Negotiate(WORD msg, pTW_CAPABILITY capability) {
  // The default for the whole call: an id without a row and a base handler both return
  // TWRC_FAILURE without setting a code, and this is the one the caller then reads.
  SetConditionCode(TWCC_BADCAP);
  // Tested before the record is looked at, so a MSG_SET in the wrong state answers TWCC_SEQERROR
  // even when the record is unusable too. Other messages pass in every state.
  if ((msg == MSG_SET || msg == MSG_RESET) && GetState() != kStateSourceOpen) {
    SetConditionCode(TWCC_SEQERROR);
    return TWRC_FAILURE;
  }
  // A record that cannot be read and written holds no capability to answer.
  if (!afx::IsWritable(capability)) {
    SetConditionCode(TWCC_BADVALUE);
    return TWRC_FAILURE;
  }
  WORD id = capability->Cap;
  // A first, coarse test: 0x8001 lies above 0x112C and is refused here. An id in a gap between the
  // ranges, such as 0x0104, passes and is caught by HandlerIndex below.
  if (id == 0 || id > kLastCapability) {
    SetConditionCode(TWCC_BADCAP);
    return TWRC_FAILURE;
  }
  // Stays null for CAP_XFERCOUNT, which has no row; the call below takes null to mean OnXferCount.
  Handler handler = nullptr;
  if (id != CAP_XFERCOUNT) {
    int index = HandlerIndex(id);
    if (index < 0) return TWRC_FAILURE;  // TWCC_BADCAP from above
    handler = GetHandler(index);
  }

  // Saved before the handler runs, because creating a reply container overwrites both members of
  // the record.
  HGLOBAL originalHandle = capability->hContainer;
  WORD originalType = capability->ConType;
  WORD rc = TWRC_FAILURE;
  // CAP_XFERCOUNT runs in the same frame as every other handler, so that an
  // exception there leaves no block locked and no reply behind either.
  try {
    rc = handler ? (this->*handler)(msg, capability) : OnXferCount(msg, capability);
  } catch (CException* e) {
    // The exception arrives by pointer and belongs to whoever catches it, hence the Delete.
    if (e) e->Delete();
    rc = TWRC_FAILURE;
    SetConditionCode(TWCC_LOWMEMORY);
  } catch (...) {
    rc = TWRC_FAILURE;
    // Set after the handler has stopped, so it replaces a TWCC_SUCCESS the handler may have stored
    // before the exception.
    SetConditionCode(TWCC_LOWMEMORY);
  }
  // Reached on the normal path and from both catch blocks, so the wrappers go and unwanted blocks
  // are freed however the handler ended.
  EndCall(capability, originalHandle, originalType, rc == TWRC_FAILURE);
  return rc;
}

void CCapabilityNegotiator::EndCall(pTW_CAPABILITY capability, HGLOBAL originalHandle, WORD originalType,
                                    bool failed) {
  // The blocks made during this call, taken before their wrappers go.
  HGLOBAL made[4] = {};
  // At most four, one for each reply field, which is the size of the array above.
  int count = 0;
  // IsCreated keeps attached wrappers out of the list: their block came in with the application's
  // record and must not be freed here.
  const CTwContainer* wrappers[4] = {m_pOneValue, m_pEnumeration, m_pArray, m_pRange};
  for (const CTwContainer* w : wrappers)
    if (afx::IsReadable(w) && w->IsCreated() && w->GetHandle()) made[count++] = w->GetHandle();
  // Has to come before the GlobalFree calls: deleting a wrapper unlocks its block, and a block
  // should not be freed while it is locked. The handles were copied above because the wrappers are
  // gone after this.
  FreeReplyContainers();
  for (int i = 0; i < count; ++i) {
    // The application receives the block its record holds, and only when the
    // call succeeds; any other block made here would be lost to everybody.
    if (failed || made[i] != capability->hContainer) GlobalFree(made[i]);
  }
  // With no block made, the reply makers have not changed the record and there is nothing to put
  // back. With one made and freed, the record would otherwise still name the freed block.
  if (failed && count) {
    capability->hContainer = originalHandle;
    capability->ConType = originalType;
  }
}

// ---- guards ---------------------------------------------------------------------------------

WORD CCapabilityNegotiator::Guard(WORD msg, pTW_CAPABILITY capability, WORD accepted) {
  // Other messages bring no container to be read, so ConType and hContainer are not looked at for
  // them.
  if (msg != MSG_SET) return 1;
  // Zero stands for an unknown container type and shares no bit with any mask, so such a type is
  // refused below.
  WORD kind = 0;
  switch (capability->ConType) {
    case TWON_ONEVALUE:
      kind = kOneValue;
      break;
    case TWON_ENUMERATION:
      kind = kEnumeration;
      break;
    case TWON_ARRAY:
      kind = kArray;
      break;
    case TWON_RANGE:
      kind = kRange;
      break;
    default:
      break;
  }
  // The bit test goes first, so the block is opened only for an accepted type. With
  // CheckEnumOrOneValue the mask is 2 | 1 = 3; a range gives 8, 8 & 3 is 0, and the set is
  // refused.
  if ((kind & accepted) && IsWellFormedContainer(*capability)) return 1;
  SetConditionCode(TWCC_BADVALUE);
  return 0;
}

WORD CCapabilityNegotiator::CheckOneValue(WORD msg, pTW_CAPABILITY capability) {
  return Guard(msg, capability, kOneValue);
}

WORD CCapabilityNegotiator::CheckEnumOrOneValue(WORD msg, pTW_CAPABILITY capability) {
  return Guard(msg, capability, kEnumeration | kOneValue);
}

WORD CCapabilityNegotiator::CheckEnumOneValueOrRange(WORD msg, pTW_CAPABILITY capability) {
  return Guard(msg, capability, kEnumeration | kOneValue | kRange);
}

WORD CCapabilityNegotiator::CheckArray(WORD msg, pTW_CAPABILITY capability) {
  return Guard(msg, capability, kArray);
}

WORD CCapabilityNegotiator::CheckArrayOrOneValue(WORD msg, pTW_CAPABILITY capability) {
  return Guard(msg, capability, kArray | kOneValue);
}

WORD CCapabilityNegotiator::CheckArrayEnumOrOneValue(WORD msg, pTW_CAPABILITY capability) {
  return Guard(msg, capability, kArray | kEnumeration | kOneValue);
}

// ---- reply makers ---------------------------------------------------------------------------

WORD CCapabilityNegotiator::ReplyOneValue(pTW_CAPABILITY capability, WORD itemType) {
  // The early return keeps a wrapper already made in this call from being overwritten and lost.
  // The field is assigned only once construction has succeeded, so an exception leaves it null and
  // EndCall sees no half-made reply.
  if (m_pOneValue) return 0;
  m_pOneValue = itemType == kTwAttach ? zb::NewOrThrow<CTwOneValue>(capability)
                                      : zb::NewOrThrow<CTwOneValue>(capability, itemType);
  return 1;
}

WORD CCapabilityNegotiator::ReplyRange(pTW_CAPABILITY capability, WORD itemType) {
  if (m_pRange) return 0;
  m_pRange = itemType == kTwAttach ? zb::NewOrThrow<CTwRange>(capability)
                                   : zb::NewOrThrow<CTwRange>(capability, itemType);
  return 1;
}

WORD CCapabilityNegotiator::ReplyEnumeration(pTW_CAPABILITY capability, WORD itemType, DWORD count) {
  if (m_pEnumeration) return 0;
  m_pEnumeration = itemType == kTwAttach ? zb::NewOrThrow<CTwEnumeration>(capability)
                                         : zb::NewOrThrow<CTwEnumeration>(capability, itemType, count);
  return 1;
}

WORD CCapabilityNegotiator::ReplyArray(pTW_CAPABILITY capability, WORD itemType, DWORD count) {
  if (m_pArray) return 0;
  m_pArray = itemType == kTwAttach ? zb::NewOrThrow<CTwArray>(capability)
                                   : zb::NewOrThrow<CTwArray>(capability, itemType, count);
  return 1;
}

// Deletes the wrappers but does not free the memory blocks behind them; that decision is
// EndCall's, which therefore collects the handles first.
WORD CCapabilityNegotiator::FreeReplyContainers() {
  DropWrapper(m_pOneValue);
  DropWrapper(m_pEnumeration);
  DropWrapper(m_pArray);
  DropWrapper(m_pRange);
  return 1;
}

WORD CCapabilityNegotiator::BadValue() {
  SetConditionCode(TWCC_BADVALUE);
  return TWRC_FAILURE;
}

WORD CCapabilityNegotiator::AnswerArray(pTW_CAPABILITY capability, WORD itemType, const std::vector<WORD>& items) {
  // The array is made with exactly as many slots as there are items. AppendItem widens each WORD
  // with zeros and stores as many bytes as the item type has.
  ReplyArray(capability, itemType, static_cast<DWORD>(items.size()));
  for (WORD item : items) m_pArray->AppendItem(item);
  return TWRC_SUCCESS;
}

// ---- the base handlers: none serves its capability --------------------------------------------

#define ZB_BASE_HANDLER(name) \
  WORD CCapabilityNegotiator::name(WORD, pTW_CAPABILITY) { return TWRC_FAILURE; }
// None of these bodies sets a condition code, so the TWCC_BADCAP from the start of Negotiate
// stands. Dispatch follows the table, not the order of this list.
ZB_BASE_HANDLER(OnAuthor)
ZB_BASE_HANDLER(OnAutoFeed)
ZB_BASE_HANDLER(OnCaption)
ZB_BASE_HANDLER(OnClearPage)
ZB_BASE_HANDLER(OnExtendedCaps)
ZB_BASE_HANDLER(OnFeederEnabled)
ZB_BASE_HANDLER(OnFeederLoaded)
ZB_BASE_HANDLER(OnFeedPage)
ZB_BASE_HANDLER(OnIndicators)
ZB_BASE_HANDLER(OnRewindPage)
ZB_BASE_HANDLER(OnSupportedCaps)
ZB_BASE_HANDLER(OnTimeDate)
ZB_BASE_HANDLER(OnXferCount)
ZB_BASE_HANDLER(OnAutoBright)
ZB_BASE_HANDLER(OnBitDepth)
ZB_BASE_HANDLER(OnBitDepthReduction)
ZB_BASE_HANDLER(OnBitOrder)
ZB_BASE_HANDLER(OnBitOrderCodes)
ZB_BASE_HANDLER(OnBrightness)
ZB_BASE_HANDLER(OnCcittKFactor)
ZB_BASE_HANDLER(OnCompression)
ZB_BASE_HANDLER(OnContrast)
ZB_BASE_HANDLER(OnCustHalftone)
ZB_BASE_HANDLER(OnExposureTime)
ZB_BASE_HANDLER(OnFilter)
ZB_BASE_HANDLER(OnFlashUsed)
ZB_BASE_HANDLER(OnFrames)
ZB_BASE_HANDLER(OnGamma)
ZB_BASE_HANDLER(OnHalftones)
ZB_BASE_HANDLER(OnHighlight)
ZB_BASE_HANDLER(OnImageFileFormat)
ZB_BASE_HANDLER(OnJpegPixelType)
ZB_BASE_HANDLER(OnLampState)
ZB_BASE_HANDLER(OnLightPath)
ZB_BASE_HANDLER(OnLightSource)
ZB_BASE_HANDLER(OnMaxFrames)
ZB_BASE_HANDLER(OnOrientation)
ZB_BASE_HANDLER(OnPhysicalHeight)
ZB_BASE_HANDLER(OnPhysicalWidth)
ZB_BASE_HANDLER(OnPixelFlavor)
ZB_BASE_HANDLER(OnPixelFlavorCodes)
ZB_BASE_HANDLER(OnPixelType)
ZB_BASE_HANDLER(OnPlanarChunky)
ZB_BASE_HANDLER(OnRotation)
ZB_BASE_HANDLER(OnShadow)
ZB_BASE_HANDLER(OnSupportedSizes)
ZB_BASE_HANDLER(OnThreshold)
ZB_BASE_HANDLER(OnTiles)
ZB_BASE_HANDLER(OnTimeFill)
ZB_BASE_HANDLER(OnUnits)
ZB_BASE_HANDLER(OnXferMech)
ZB_BASE_HANDLER(OnXNativeResolution)
ZB_BASE_HANDLER(OnXResolution)
ZB_BASE_HANDLER(OnXScaling)
ZB_BASE_HANDLER(OnYNativeResolution)
ZB_BASE_HANDLER(OnYResolution)
ZB_BASE_HANDLER(OnYScaling)
ZB_BASE_HANDLER(OnUnknownCap)
#undef ZB_BASE_HANDLER
