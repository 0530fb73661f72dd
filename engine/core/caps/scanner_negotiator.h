// The engine's capability object: the capability negotiator of one
// data-source instance. It answers the capabilities the device module leaves
// to the engine (the device answered TWRC_FAILURE with TWCC_BADCAP). Its
// handlers keep the application's view of the scan settings in the
// instance's "FINAL" set, a few values in the instance itself (transfer
// count, units, transfer mechanism, indicators), and ask the device.
//
// Every handler writes the capability's name to the error log when it is
// entered. 23 handlers do work; the others log and fail, leaving the
// TWCC_BADCAP of the dispatcher. Refused values and unserved messages answer
// TWCC_BADVALUE with TWRC_FAILURE; a device error raised inside a handler
// answers TWCC_LOWMEMORY.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "caps/capability_host.h"
#include "caps_common/capability_negotiator.h"

class CDataSourceInstance;
class CErrorLog;
class CScanParameters;
class CGeometry;
class IScanDevice;

class CScannerCapabilityNegotiator : public CCapabilityNegotiator {
  DECLARE_DYNAMIC(CScannerCapabilityNegotiator)

 public:
  // The capability object of an instance, writing to the engine's log (null:
  // the instance's host writes nowhere). The offered pixel types are read
  // from the device now; a device error passes as its exception.
  CScannerCapabilityNegotiator(CDataSourceInstance* instance, CErrorLog* log);
  // The capability object of any other host (not owned).
  explicit CScannerCapabilityNegotiator(ICapabilityHost* host);
  ~CScannerCapabilityNegotiator() override;

  // Also the instance's condition code, so that DAT_STATUS reports it.
  WORD SetConditionCode(WORD code) override;
  // The instance's TWAIN state.
  WORD GetState() override;

  // TWPT_BW, TWPT_GRAY, TWPT_RGB and TWPT_PALETTE as the device's depth flags
  // allow them, in that order.
  const std::vector<WORD>& GetOfferedPixelTypes() const { return m_offered; }
  CDataSourceInstance* GetInstance() const { return m_pInstance; }

  // The 22 capabilities CAP_SUPPORTEDCAPS lists, in its order.
  static const std::vector<WORD>& SupportedCaps();
  // The extent of a page-size code, width in the high word and length in
  // the low word, 1/1200 inch (A4, B5, US Letter, US Legal, A5, B4); 0 for
  // any other code.
  static DWORD GetPaperSizeExtent(WORD code);

  // Handlers that do work.
  WORD OnXferCount(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFeederEnabled(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnIndicators(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnSupportedCaps(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnCompression(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnPixelType(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnUnits(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnXferMech(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnBitOrder(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnPixelFlavor(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnPlanarChunky(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnMaxFrames(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnImageFileFormat(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnBitDepth(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnHalftones(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnTiles(WORD msg, pTW_CAPABILITY capability) override;
  // The geometry handlers (scanner_geometry.cpp).
  WORD OnOrientation(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFrames(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnPhysicalWidth(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnPhysicalHeight(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnXResolution(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnYResolution(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnSupportedSizes(WORD msg, pTW_CAPABILITY capability) override;

  // Handlers that log and fail.
  WORD OnAuthor(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnAutoFeed(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnCaption(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnClearPage(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnExtendedCaps(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFeederLoaded(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFeedPage(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnRewindPage(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnTimeDate(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnAutoBright(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnBitDepthReduction(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnBitOrderCodes(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnBrightness(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnCcittKFactor(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnContrast(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnCustHalftone(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnExposureTime(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFilter(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFlashUsed(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnGamma(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnHighlight(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnJpegPixelType(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnLampState(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnLightPath(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnLightSource(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnPixelFlavorCodes(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnRotation(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnShadow(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnThreshold(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnTimeFill(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnXNativeResolution(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnXScaling(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnYNativeResolution(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnYScaling(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnUnknownCap(WORD msg, pTW_CAPABILITY capability) override;

 private:
  // The offered pixel types from the device's depth flags.
  void ReadOfferedPixelTypes();

  // What the handlers share.
  static bool IsRead(WORD msg);
  ICapabilityHost& Host() { return *m_pHost; }
  // The FINAL set; a host without one refuses as an unloaded binding does.
  CScanParameters& Params();
  IScanDevice& Device();
  CGeometry& Geometry();
  // A new one-value reply holding the value (INT16 values sign-extended).
  WORD AnswerValue(pTW_CAPABILITY capability, WORD itemType, int value);
  WORD AnswerFloat(pTW_CAPABILITY capability, float value);
  // A new enumeration reply of 16-bit items; CurrentIndex as given,
  // DefaultIndex 0.
  WORD AnswerEnumeration(pTW_CAPABILITY capability, WORD itemType, const std::vector<WORD>& items,
                         DWORD current);
  // The application's one-value (MSG_SET): its 32-bit item, or false.
  bool ReadOneValue(pTW_CAPABILITY capability, DWORD* value);
  // The application's array or enumeration (MSG_SET): its list, or null.
  CTwItemList* AttachList(pTW_CAPABILITY capability);
  // Every 16-bit item of an attached list (items of other types are absent).
  std::vector<WORD> ReadWords(CTwItemList* list);
  // MSG_SET of a value that is never stored: TWRC_SUCCESS when the
  // application's one-value is `wanted` (its low 16 bits), or its array or
  // enumeration holds it; else TWCC_BADVALUE.
  WORD AcceptsWord(pTW_CAPABILITY capability, WORD wanted);
  // A capability whose value never changes: the 16-bit value for the read
  // messages; MSG_SET accepts only that value (the whole 32-bit item when
  // wholeItem, else its low 16 bits).
  WORD FixedOneValue(WORD msg, pTW_CAPABILITY capability, UINT logId, WORD itemType, WORD value,
                     bool wholeItem);
  // A one-value the instance keeps: MSG_GET and MSG_GETDEFAULT answer the
  // default, MSG_GETCURRENT the value, MSG_RESET puts the default back and
  // answers it, MSG_SET stores the low 16 bits of the item.
  WORD StoredOneValue(WORD msg, pTW_CAPABILITY capability, UINT logId, WORD itemType, int defaultValue,
                      const std::function<int()>& get, const std::function<void(WORD)>& set);
  // Log, then TWRC_FAILURE with the dispatcher's TWCC_BADCAP.
  WORD LogOnly(UINT logId);
  bool IsPositionalApplication();

  // Geometry helpers (scanner_geometry.cpp).
  WORD Resolution(WORD msg, pTW_CAPABILITY capability, bool vertical);
  WORD PhysicalSize(WORD msg, pTW_CAPABILITY capability, bool vertical);
  // The resolution list: the custom one when it is not empty, else the
  // standard one.
  DWORD ResolutionList(const DWORD** list);
  WORD SupportedSizesGet(pTW_CAPABILITY capability);
  WORD SupportedSizesSetList(pTW_CAPABILITY capability);
  WORD SupportedSizesSetOne(pTW_CAPABILITY capability);

  std::vector<WORD> m_offered;
  CDataSourceInstance* m_pInstance = nullptr;
  ICapabilityHost* m_pHost = nullptr;
  ICapabilityHost* m_pOwnHost = nullptr;
};
