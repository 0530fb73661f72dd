// The capabilities the ScanPartner module answers itself: the sheet feeder
// (automatic feed, feeder loaded, feed page, clear page), the supported
// capabilities, brightness (-1000 to 1000 on the 0..255 setting),
// threshold, and the native resolutions (300 dpi). Every other capability
// fails here as in the base, and the engine answers it. A refused value or
// message answers TWRC_FAILURE with its condition code.
#pragma once

#include <vector>

#include "devframe/device_negotiator.h"

class CScanPartnerScanner;

class CScanPartnerCapabilityNegotiator : public CDeviceCapabilityNegotiator {
  DECLARE_DYNAMIC(CScanPartnerCapabilityNegotiator)
 public:
  explicit CScanPartnerCapabilityNegotiator(CScanPartnerScanner* scanner);

  WORD OnAutoFeed(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnClearPage(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFeederLoaded(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnFeedPage(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnSupportedCaps(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnBrightness(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnContrast(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnThreshold(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnXNativeResolution(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnYNativeResolution(WORD msg, pTW_CAPABILITY capability) override;

  // The 30 capabilities of CAP_SUPPORTEDCAPS, in their order.
  static const std::vector<WORD>& ScanPartnerCaps();
  // Brightness between the capability (-1000..1000) and the setting (0..255).
  static int BrightnessFromSetting(int setting) { return setting * 2000 / 255 - 1000; }
  static int SettingFromBrightness(int value) { return (value + 1000) * 255 / 2000; }

 private:
  CScanPartnerScanner* Scanner() const;
  void LogId(UINT id);
  bool FeederOn() const;
  void EnsureFeedWindow();
  // A FIX32 setting with its range: brightness or threshold.
  WORD Setting(WORD msg, pTW_CAPABILITY capability, int low, int high, int step, int defaultValue, int current,
               int oneValueLow, int* taken);
  // The native resolution, 300 dpi either way: a query only.
  WORD NativeResolution(WORD msg, pTW_CAPABILITY capability, UINT logId);
};
