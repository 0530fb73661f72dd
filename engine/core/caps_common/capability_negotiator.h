// The one design by which both sides of the device interface answer
// DAT_CAPABILITY: the engine's capability object and the device modules'
// derive from CCapabilityNegotiator. Negotiate checks the TWAIN state for the
// message, maps the capability id to its handler through the handler table,
// runs the handler inside an exception frame and frees the reply wrappers
// afterwards. Every handler of the base fails (TWRC_FAILURE, leaving the
// TWCC_BADCAP that Negotiate set), so a derived class answers exactly the
// capabilities whose handlers it overrides.
//
// Built into the engine and into every device module (one source).
//
// A handler that does work follows one pattern: its log line, the MSG_SET
// container guard, SetConditionCode(TWCC_SUCCESS), the reply container for
// the read messages (MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET) or
// the application's container for MSG_SET, the answer by message; every
// other message answers TWCC_BADVALUE with TWRC_FAILURE.
//
// Around every handler: an exception (chiefly the memory exception of a
// failed allocation) becomes TWRC_FAILURE with TWCC_LOWMEMORY. Whatever the
// way a call ends, no block stays locked; and a call that answers
// TWRC_FAILURE leaves no reply behind: a block made for it is freed and the
// application's TW_CAPABILITY gets back the handle and container type it
// came with.
#pragma once

#include <windows.h>

#include <vector>

#include "afx/object.h"
#include "caps_common/tw_container.h"
#include "twain.h"
#include "twain_states.h"

class CCapabilityNegotiator : public CObject {
  DECLARE_DYNAMIC(CCapabilityNegotiator)

 public:
  typedef WORD (CCapabilityNegotiator::*Handler)(WORD msg, pTW_CAPABILITY capability);
  // A row of the handler table: the capability id and its handler.
  struct HandlerRow {
    WORD id;
    Handler handler;
  };
  // The table's size and the highest id it serves.
  static constexpr int kHandlerCount = 61;
  static constexpr WORD kLastCapability = 0x112C;

  CCapabilityNegotiator();
  // Frees wrappers a call may have left (none after a complete call).
  ~CCapabilityNegotiator() override;
  CCapabilityNegotiator(const CCapabilityNegotiator&) = delete;
  CCapabilityNegotiator& operator=(const CCapabilityNegotiator&) = delete;

  // Stores the code; answers it.
  virtual WORD SetConditionCode(WORD code);
  // The TWAIN state in which the call is made: 3 here, so MSG_SET and
  // MSG_RESET are refused unless a derived class knows better.
  virtual WORD GetState();
  // The dispatcher; answers a TWRC.
  virtual WORD Negotiate(WORD msg, pTW_CAPABILITY capability);

  // One handler per capability, in the alphabetical order of the TWAIN 1.5
  // names.
  virtual WORD OnAuthor(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnAutoFeed(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnCaption(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnClearPage(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnExtendedCaps(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnFeederEnabled(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnFeederLoaded(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnFeedPage(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnIndicators(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnRewindPage(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnSupportedCaps(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnTimeDate(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnXferCount(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnAutoBright(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnBitDepth(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnBitDepthReduction(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnBitOrder(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnBitOrderCodes(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnBrightness(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnCcittKFactor(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnCompression(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnContrast(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnCustHalftone(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnExposureTime(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnFilter(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnFlashUsed(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnFrames(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnGamma(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnHalftones(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnHighlight(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnImageFileFormat(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnJpegPixelType(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnLampState(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnLightPath(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnLightSource(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnMaxFrames(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnOrientation(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnPhysicalHeight(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnPhysicalWidth(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnPixelFlavor(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnPixelFlavorCodes(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnPixelType(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnPlanarChunky(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnRotation(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnShadow(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnSupportedSizes(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnThreshold(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnTiles(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnTimeFill(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnUnits(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnXferMech(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnXNativeResolution(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnXResolution(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnXScaling(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnYNativeResolution(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnYResolution(WORD msg, pTW_CAPABILITY capability);
  virtual WORD OnYScaling(WORD msg, pTW_CAPABILITY capability);
  // The ids TWAIN 1.5 leaves unassigned inside the ICAP range.
  virtual WORD OnUnknownCap(WORD msg, pTW_CAPABILITY capability);

  // The condition code of the last negotiation.
  WORD GetConditionCode() const { return m_wConditionCode; }

  // The index of a capability id's row in the handler table: 0-11 for
  // CAP_AUTHOR .. CAP_INDICATORS, 12-56 for ICAP_AUTOBRIGHT ..
  // ICAP_BITDEPTHREDUCTION, 57-60 for ICAP_COMPRESSION .. ICAP_XFERMECH; -1
  // for every other id (CAP_XFERCOUNT included, which Negotiate calls
  // directly).
  static int HandlerIndex(WORD id);
  // The handler a table row calls (through the virtual table).
  static Handler GetHandler(int index);

  // The reply wrappers of the call in progress (null between calls).
  CTwOneValue* GetOneValueReply() const { return m_pOneValue; }
  CTwEnumeration* GetEnumerationReply() const { return m_pEnumeration; }
  CTwArray* GetArrayReply() const { return m_pArray; }
  CTwRange* GetRangeReply() const { return m_pRange; }

 protected:
  // MSG_SET container guards: every other message passes. For MSG_SET they
  // pass only the container types named, and only a well-formed container
  // (IsWellFormedContainer); otherwise TWCC_BADVALUE and 0, upon which the
  // handler answers TWRC_FAILURE at once.
  WORD CheckOneValue(WORD msg, pTW_CAPABILITY capability);
  WORD CheckEnumOrOneValue(WORD msg, pTW_CAPABILITY capability);
  WORD CheckEnumOneValueOrRange(WORD msg, pTW_CAPABILITY capability);
  WORD CheckArray(WORD msg, pTW_CAPABILITY capability);
  WORD CheckArrayOrOneValue(WORD msg, pTW_CAPABILITY capability);
  WORD CheckArrayEnumOrOneValue(WORD msg, pTW_CAPABILITY capability);

  // Reply makers: item type kTwAttach attaches to the application's
  // container (MSG_SET); any other creates a new one of that type (and
  // count) in the capability. Each keeps its wrapper in its reply field; when
  // that is already set the maker does nothing and answers 0, else 1.
  WORD ReplyOneValue(pTW_CAPABILITY capability, WORD itemType);
  WORD ReplyRange(pTW_CAPABILITY capability, WORD itemType);
  WORD ReplyEnumeration(pTW_CAPABILITY capability, WORD itemType, DWORD count);
  WORD ReplyArray(pTW_CAPABILITY capability, WORD itemType, DWORD count);

  // Deletes every readable reply wrapper (which unlocks its block) and clears
  // the four fields. Answers 1.
  WORD FreeReplyContainers();

  // TWCC_BADVALUE and TWRC_FAILURE: a refused value or an unserved message.
  WORD BadValue();
  // A new array reply holding the items (of 32 bits or less); TWRC_SUCCESS.
  WORD AnswerArray(pTW_CAPABILITY capability, WORD itemType, const std::vector<WORD>& items);

  CTwOneValue* m_pOneValue = nullptr;
  CTwEnumeration* m_pEnumeration = nullptr;
  CTwArray* m_pArray = nullptr;
  CTwRange* m_pRange = nullptr;

 private:
  enum : WORD { kOneValue = 1, kEnumeration = 2, kArray = 4, kRange = 8 };
  WORD Guard(WORD msg, pTW_CAPABILITY capability, WORD accepted);
  // The end of a call: wrappers deleted; blocks made during the call that
  // the application does not receive are freed; on failure the capability
  // gets back what it came with.
  void EndCall(pTW_CAPABILITY capability, HGLOBAL originalHandle, WORD originalType, bool failed);

  WORD m_wConditionCode = TWCC_SUCCESS;
};

// The capabilities the engine's capability object answers itself, in the
// order its CAP_SUPPORTEDCAPS lists them (22). A device module that answers
// CAP_SUPPORTEDCAPS lists them first.
const std::vector<WORD>& EngineCapabilityList();
