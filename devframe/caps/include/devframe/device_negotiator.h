// The device module's capability object: every DAT_CAPABILITY reaches the
// device before the engine (FUNC14, CDeviceDriver::Negotiate), and what this
// object answers with TWRC_FAILURE and TWCC_BADCAP the engine answers itself.
// The framework's class can answer three capabilities: CAP_SUPPORTEDCAPS,
// ICAP_BRIGHTNESS and ICAP_CONTRAST (the device object's m_nBrightness and
// m_nContrast, which the scan window takes at the next scan). Which of the
// three a module carries is the module's choice (SetHandlers); a capability
// whose handler it does not carry fails as every other one does, and the
// engine answers it.
//
// Each handler that works writes its log line through the driver log first.
#pragma once

#include <windows.h>

#include <vector>

#include "caps_common/capability_negotiator.h"

class CDeviceDriver;

class CDeviceCapabilityNegotiator : public CCapabilityNegotiator {
  DECLARE_DYNAMIC(CDeviceCapabilityNegotiator)

 public:
  // The framework's handlers, as a module's build selects them.
  enum : WORD {
    kSupportedCapsHandler = 0x1,
    kBrightnessHandler = 0x2,
    kContrastHandler = 0x4,
    kAllHandlers = kSupportedCapsHandler | kBrightnessHandler | kContrastHandler,
  };

  // The capability object of a device object (not owned), carrying the
  // handlers named.
  explicit CDeviceCapabilityNegotiator(CDeviceDriver* driver, WORD handlers = kAllHandlers);

  // The device never refuses MSG_SET or MSG_RESET for the state: the engine
  // checks the state before it asks the device.
  WORD GetState() override { return kStateSourceOpen; }

  WORD OnSupportedCaps(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnBrightness(WORD msg, pTW_CAPABILITY capability) override;
  WORD OnContrast(WORD msg, pTW_CAPABILITY capability) override;

  CDeviceDriver* GetDriver() const { return m_pDriver; }
  WORD GetHandlers() const { return m_wHandlers; }
  void SetHandlers(WORD handlers) { m_wHandlers = handlers; }

  // The 24 capabilities CAP_SUPPORTEDCAPS lists, in its order: the engine's
  // 22, then ICAP_BRIGHTNESS and ICAP_CONTRAST.
  static const std::vector<WORD>& SupportedCaps();

  // The range of the two settings and the value they start from.
  static constexpr int kSettingMax = 255;
  static constexpr int kSettingDefault = 128;

 private:
  bool Carries(WORD handler) const { return (m_wHandlers & handler) != 0; }
  void Log(UINT id);
  // ICAP_BRIGHTNESS and ICAP_CONTRAST on their device field.
  WORD Setting(WORD msg, pTW_CAPABILITY capability, UINT logId, WORD* field);

  CDeviceDriver* m_pDriver;
  WORD m_wHandlers;
};

// The capability object the device object creates for itself (out of memory
// throws the module's memory exception).
CDeviceCapabilityNegotiator* NewDeviceNegotiator(CDeviceDriver* driver);
