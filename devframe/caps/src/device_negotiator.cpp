#include "devframe/device_negotiator.h"

#include <string>

#include "afx/module.h"
#include "devframe/devcaps_res.h"
#include "devframe/devicedriver.h"
#include "devframe/driverlog.h"
#include "except/log_sink.h"
#include "except/zexception.h"

IMPLEMENT_DYNAMIC(CDeviceCapabilityNegotiator, CCapabilityNegotiator)

namespace {

// A setting (0 to 255) as TWAIN carries it: Whole = the setting, Frac 0.
TW_FIX32 SettingFix32(int value) { return WholeFix32(static_cast<int16_t>(value)); }

}  // namespace

CDeviceCapabilityNegotiator* NewDeviceNegotiator(CDeviceDriver* driver) {
  return zb::NewOrThrow<CDeviceCapabilityNegotiator>(driver);
}

CDeviceCapabilityNegotiator::CDeviceCapabilityNegotiator(CDeviceDriver* driver, WORD handlers)
    : m_pDriver(driver), m_wHandlers(handlers) {}

const std::vector<WORD>& CDeviceCapabilityNegotiator::SupportedCaps() {
  static const std::vector<WORD> caps = [] {
    std::vector<WORD> list = EngineCapabilityList();
    list.push_back(ICAP_BRIGHTNESS);
    list.push_back(ICAP_CONTRAST);
    return list;
  }();
  return caps;
}

void CDeviceCapabilityNegotiator::Log(UINT id) {
  // The driver log's own line writer: the text of the module string, to the
  // engine's log.
  if (!m_pDriver || !m_pDriver->m_pDriverLog) return;
  std::string text = zb::GuardMemory([&] { return afx::LoadString(id); });
  static_cast<ILogSink*>(m_pDriver->m_pDriverLog)->WriteLine(text.c_str());
}

WORD CDeviceCapabilityNegotiator::OnSupportedCaps(WORD msg, pTW_CAPABILITY capability) {
  if (!Carries(kSupportedCapsHandler)) return CCapabilityNegotiator::OnSupportedCaps(msg, capability);
  Log(IDS_DEVCAPS_SUPPORTEDCAPS);
  SetConditionCode(TWCC_SUCCESS);
  if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT && msg != MSG_RESET) return BadValue();
  return AnswerArray(capability, TWTY_UINT16, SupportedCaps());
}

WORD CDeviceCapabilityNegotiator::OnBrightness(WORD msg, pTW_CAPABILITY capability) {
  if (!Carries(kBrightnessHandler) || !m_pDriver) return CCapabilityNegotiator::OnBrightness(msg, capability);
  return Setting(msg, capability, IDS_DEVCAPS_BRIGHTNESS, &m_pDriver->m_nBrightness);
}

WORD CDeviceCapabilityNegotiator::OnContrast(WORD msg, pTW_CAPABILITY capability) {
  if (!Carries(kContrastHandler) || !m_pDriver) return CCapabilityNegotiator::OnContrast(msg, capability);
  return Setting(msg, capability, IDS_DEVCAPS_CONTRAST, &m_pDriver->m_nContrast);
}

WORD CDeviceCapabilityNegotiator::Setting(WORD msg, pTW_CAPABILITY capability, UINT logId, WORD* field) {
  Log(logId);
  if (!CheckEnumOneValueOrRange(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  auto answer = [&](int value) {
    ReplyOneValue(capability, TWTY_FIX32);
    m_pOneValue->SetFix32(SettingFix32(value));
    return WORD(TWRC_SUCCESS);
  };
  auto inRange = [](const TW_FIX32& v) { return v.Frac == 0 && v.Whole >= 0 && v.Whole <= kSettingMax; };
  switch (msg) {
    case MSG_GET:
      ReplyRange(capability, TWTY_FIX32);
      m_pRange->SetMinValueFix32(SettingFix32(0));
      m_pRange->SetMaxValueFix32(SettingFix32(kSettingMax));
      m_pRange->SetStepSizeFix32(SettingFix32(1));
      m_pRange->SetDefaultValueFix32(SettingFix32(kSettingDefault));
      m_pRange->SetCurrentValueFix32(SettingFix32(*field));
      return TWRC_SUCCESS;
    case MSG_GETCURRENT:
      return answer(*field);
    case MSG_GETDEFAULT:
      return answer(kSettingDefault);
    case MSG_RESET:
      *field = kSettingDefault;
      return answer(kSettingDefault);
    case MSG_SET:
      break;
    default:
      return BadValue();
  }

  if (capability->ConType == TWON_ONEVALUE) {
    ReplyOneValue(capability, kTwAttach);
    TW_FIX32 asked;
    if (!m_pOneValue->GetFix32(&asked) || !inRange(asked)) return BadValue();
    *field = static_cast<WORD>(asked.Whole);
    return TWRC_SUCCESS;
  }
  if (capability->ConType != TWON_RANGE) return BadValue();  // only one-value and range are read
  ReplyRange(capability, kTwAttach);
  TW_FIX32 v;
  // Read in this order; the first value out of bounds refuses the range.
  if (!m_pRange->GetMinValueFix32(&v) || v.Frac != 0 || v.Whole < 0) return BadValue();
  if (!m_pRange->GetMaxValueFix32(&v) || v.Frac != 0 || v.Whole > kSettingMax) return BadValue();
  if (!m_pRange->GetStepSizeFix32(&v) || v.Frac != 0) return BadValue();
  if (!m_pRange->GetDefaultValueFix32(&v) || !inRange(v)) return BadValue();
  if (!m_pRange->GetCurrentValueFix32(&v) || !inRange(v)) return BadValue();
  *field = static_cast<WORD>(v.Whole);
  return TWRC_SUCCESS;
}
