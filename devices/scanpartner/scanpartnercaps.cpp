/*
 * Answers capability requests by reading or changing the scanner object's fields: feeder mode,
 * paper-loaded flag, brightness and threshold. Handlers log a text, check the container and
 * message, then build a reply or attach to the caller's container to read a value. Brightness and
 * threshold share one routine that checks the request and hands back an accepted value, which the
 * handler stores. The feeder handlers need the feeder switched on, and those that touch paper
 * first make sure the small feed window was sent. The paper-loaded flag they leave behind decides
 * the scanner's page count while automatic feed is off.
 */
#include "scanpartnercaps.h"

#include <string>

#include "afx/module.h"
#include "devframe/driverlog.h"
#include "except/log_sink.h"
#include "except/zexception.h"
#include "scanpartner_ids.h"
#include "scanpartnerscanner.h"

IMPLEMENT_DYNAMIC(CScanPartnerCapabilityNegotiator, CDeviceCapabilityNegotiator)

namespace {

// In setting units, 0 to 255. As a brightness capability value it reads 128 * 2000 / 255 - 1000 =
// 3, because the division truncates.
constexpr int kSettingDefault = 128;

// MSG_RESET counts as a query, so handlers built on this test answer it with the present value and
// restore nothing. Brightness and threshold do not use it; there a reset does store the default.
bool IsQuery(WORD msg) { return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT || msg == MSG_RESET; }

TW_FIX32 Whole(int value) {
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(value);
  f.Frac = 0;
  return f;
}

}  // namespace

CScanPartnerCapabilityNegotiator::CScanPartnerCapabilityNegotiator(CScanPartnerScanner* scanner)
    : CDeviceCapabilityNegotiator(scanner) {}

// The downcast holds because the constructor accepts only a CScanPartnerScanner as driver.
CScanPartnerScanner* CScanPartnerCapabilityNegotiator::Scanner() const {
  return static_cast<CScanPartnerScanner*>(GetDriver());
}

// Built once, on the first call, and shared by reference afterwards. A capability given a handler
// here must also be entered in this list, or applications that ask for the supported ones will not
// see it.
const std::vector<WORD>& CScanPartnerCapabilityNegotiator::ScanPartnerCaps() {
  static const std::vector<WORD> caps = {
      CAP_XFERCOUNT,     CAP_FEEDERENABLED,   CAP_INDICATORS,        CAP_SUPPORTEDCAPS,  ICAP_COMPRESSION,
      ICAP_PIXELTYPE,    ICAP_UNITS,          ICAP_XFERMECH,         ICAP_BITORDER,      ICAP_PHYSICALHEIGHT,
      ICAP_PHYSICALWIDTH, ICAP_PIXELFLAVOR,   ICAP_XRESOLUTION,      ICAP_YRESOLUTION,   ICAP_BITDEPTH,
      ICAP_FRAMES,       ICAP_HALFTONES,      ICAP_IMAGEFILEFORMAT,  ICAP_MAXFRAMES,     ICAP_ORIENTATION,
      ICAP_PLANARCHUNKY, ICAP_SUPPORTEDSIZES, CAP_CLEARPAGE,         CAP_AUTOFEED,       CAP_FEEDERLOADED,
      CAP_FEEDPAGE,      ICAP_BRIGHTNESS,     ICAP_THRESHOLD,        ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION};
  return caps;
}

// Logging is optional: without a driver or an open log the request goes on unlogged.
void CScanPartnerCapabilityNegotiator::LogId(UINT id) {
  CDeviceDriver* driver = GetDriver();
  if (!driver || !driver->m_pDriverLog) return;
  const std::string text = zb::GuardMemory([&] { return afx::LoadString(id); });
  static_cast<ILogSink*>(driver->m_pDriverLog)->WriteLine(text.c_str());
}

bool CScanPartnerCapabilityNegotiator::FeederOn() const { return Scanner()->m_wADFMode != 0; }

// The flag is set by SendFeedWindow and cleared by StartPassIfDue, so the feed window goes out
// again once a scan has put its own window in the scanner.
void CScanPartnerCapabilityNegotiator::EnsureFeedWindow() {
  if (!Scanner()->m_bFeedWindowSet) Scanner()->SendFeedWindow();
}

WORD CScanPartnerCapabilityNegotiator::OnAutoFeed(WORD msg, pTW_CAPABILITY capability) {
  LogId(IDS_SP_LOG_AUTOFEED);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  // With the feeder off even a query is refused, so the caller cannot read a feed state that has
  // no meaning for the flatbed.
  if (!FeederOn()) return BadValue();
  if (IsQuery(msg)) {
    ReplyOneValue(capability, TWTY_BOOL);
    GetOneValueReply()->SetValue(Scanner()->m_bAutoFeed);
    return TWRC_SUCCESS;
  }
  if (msg != MSG_SET) return BadValue();
  ReplyOneValue(capability, kTwAttach);
  WORD value = 0;
  if (!GetOneValueReply()->GetValueWord(&value)) return BadValue();
  // GetNumPages reads this flag: nonzero asks the feeder itself, zero relies on the sheet loaded
  // through OnFeedPage.
  Scanner()->m_bAutoFeed = value;
  return TWRC_SUCCESS;
}

WORD CScanPartnerCapabilityNegotiator::OnFeederLoaded(WORD msg, pTW_CAPABILITY capability) {
  LogId(IDS_SP_LOG_FEEDERLOADED);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  if (msg == MSG_SET) {
    SetConditionCode(TWCC_BADCAP);
    return TWRC_FAILURE;
  }
  if (!FeederOn() || !IsQuery(msg)) return BadValue();
  EnsureFeedWindow();
  ReplyOneValue(capability, TWTY_BOOL);
  // With automatic feed on this asks the base class for the paper state; with it off it reflects
  // m_bPaperLoaded. After a device error GetNumPages gives 0, so the answer is 0.
  GetOneValueReply()->SetValue(Scanner()->GetNumPages() == CFujitsuScanner::kPaperDone ? 1 : 0);
  return TWRC_SUCCESS;
}

WORD CScanPartnerCapabilityNegotiator::OnFeedPage(WORD msg, pTW_CAPABILITY capability) {
  LogId(IDS_SP_LOG_FEEDPAGE);
  SetConditionCode(TWCC_SUCCESS);
  if (!FeederOn() || msg != MSG_SET || !CheckOneValue(msg, capability)) return BadValue();
  EnsureFeedWindow();
  ReplyOneValue(capability, kTwAttach);
  WORD value = 0;
  // The result needs no check: if no value can be read, the variable stays 0 and the test for 1
  // below refuses it.
  GetOneValueReply()->GetValueWord(&value);
  CScanPartnerScanner* scanner = Scanner();
  if (value != 1 || scanner->m_dwError != 0) return BadValue();
  // The same call OnClearPage makes comes first, and only then is the next sheet brought in, so a
  // sheet still in place does not block the new one.
  scanner->PositionPaper(0);
  if (scanner->PositionPaper(1) == CFujitsuScanner::kPaperNone) {
    scanner->m_bPaperLoaded = 0;
    return BadValue();
  }
  // Set only after the sheet arrived; with automatic feed off this is what makes GetNumPages
  // report a page.
  scanner->m_bPaperLoaded = 1;
  return TWRC_SUCCESS;
}

WORD CScanPartnerCapabilityNegotiator::OnClearPage(WORD msg, pTW_CAPABILITY capability) {
  LogId(IDS_SP_LOG_CLEARPAGE);
  if (!CheckOneValue(msg, capability)) return TWRC_FAILURE;
  SetConditionCode(TWCC_SUCCESS);
  if (!FeederOn() || msg != MSG_SET) return BadValue();
  EnsureFeedWindow();
  ReplyOneValue(capability, kTwAttach);
  WORD value = 0;
  GetOneValueReply()->GetValueWord(&value);
  CScanPartnerScanner* scanner = Scanner();
  // Cleared before the paper moves, so GetNumPages no longer counts the sheet while automatic feed
  // is off.
  scanner->m_bPaperLoaded = 0;
  if (value != 1 || scanner->m_dwError != 0) return BadValue();
  scanner->PositionPaper(0);
  return TWRC_SUCCESS;
}

WORD CScanPartnerCapabilityNegotiator::OnSupportedCaps(WORD msg, pTW_CAPABILITY capability) {
  LogId(IDS_SP_LOG_SUPPORTEDCAPS);
  SetConditionCode(TWCC_SUCCESS);
  if (!IsQuery(msg)) return BadValue();
  return AnswerArray(capability, TWTY_UINT16, ScanPartnerCaps());
}

// The framework's contrast handler is not this module's: the engine answers.
WORD CScanPartnerCapabilityNegotiator::OnContrast(WORD msg, pTW_CAPABILITY capability) {
  return CCapabilityNegotiator::OnContrast(msg, capability);
}

// Serves each message for a whole-number FIX32 setting. The accepted value goes to taken on
// MSG_SET and MSG_RESET only; on a query or a refusal it is left alone, so the caller must store
// it only after success and only for those two messages. The argument current is a copy, which
// lets callers pass the same variable as current and as taken.
WORD CScanPartnerCapabilityNegotiator::Setting(WORD msg, pTW_CAPABILITY capability, int low, int high, int step,
                                               int defaultValue, int current, int oneValueLow, int* taken) {
  if (!CheckEnumOneValueOrRange(msg, capability)) return TWRC_FAILURE;
  // An enumeration passes the container check above but is no way to set a continuous value, so it
  // is turned down here.
  if (msg == MSG_SET && capability->ConType == TWON_ENUMERATION) return BadValue();
  SetConditionCode(TWCC_SUCCESS);
  auto one = [&](int value) {
    ReplyOneValue(capability, TWTY_FIX32);
    GetOneValueReply()->SetFix32(Whole(value));
    return WORD(TWRC_SUCCESS);
  };
  switch (msg) {
    case MSG_GET:
      ReplyRange(capability, TWTY_FIX32);
      GetRangeReply()->SetFix32Value(CTwRange::kMin, Whole(low));
      GetRangeReply()->SetFix32Value(CTwRange::kMax, Whole(high));
      GetRangeReply()->SetFix32Value(CTwRange::kStep, Whole(step));
      GetRangeReply()->SetFix32Value(CTwRange::kDefault, Whole(defaultValue));
      GetRangeReply()->SetFix32Value(CTwRange::kCurrent, Whole(current));
      return TWRC_SUCCESS;
    case MSG_GETCURRENT: return one(current);
    case MSG_GETDEFAULT: return one(defaultValue);
    case MSG_RESET:
      *taken = defaultValue;
      return one(defaultValue);
    case MSG_SET: break;
    default: return BadValue();
  }
  // Fractions are refused, not rounded: 100.5 fails even though it lies inside the limits.
  auto within = [](const TW_FIX32& v, int a, int b) { return v.Frac == 0 && v.Whole >= a && v.Whole <= b; };
  TW_FIX32 v = {};
  if (capability->ConType == TWON_ONEVALUE) {
    ReplyOneValue(capability, kTwAttach);
    // A single value has its own lower limit, which for threshold is 1 while the range starts at
    // 0.
    if (!GetOneValueReply()->GetFix32(&v) || !within(v, oneValueLow, high)) return BadValue();
    *taken = v.Whole;
    return TWRC_SUCCESS;
  }
  ReplyRange(capability, kTwAttach);
  CTwRange* range = GetRangeReply();
  // All five members of a range must be acceptable, but only the current value is kept. The limits
  // are the module's own, not those sent. For brightness, -500 to 500, step 10, default 0, current
  // 200 yields 200, which OnBrightness stores as 1200 * 255 / 2000 = 153.
  if (!range->GetFix32Value(CTwRange::kMin, &v) || v.Frac != 0 || v.Whole < low) return BadValue();
  if (!range->GetFix32Value(CTwRange::kMax, &v) || v.Frac != 0 || v.Whole > high) return BadValue();
  if (!range->GetFix32Value(CTwRange::kStep, &v) || v.Frac != 0) return BadValue();
  if (!range->GetFix32Value(CTwRange::kDefault, &v) || !within(v, low, high)) return BadValue();
  if (!range->GetFix32Value(CTwRange::kCurrent, &v) || !within(v, low, high)) return BadValue();
  *taken = v.Whole;
  return TWRC_SUCCESS;
}

WORD CScanPartnerCapabilityNegotiator::OnBrightness(WORD msg, pTW_CAPABILITY capability) {
  LogId(IDS_SP_LOG_BRIGHTNESS);
  CScanPartnerScanner* scanner = Scanner();
  int value = BrightnessFromSetting(scanner->m_nBrightness);
  const WORD rc = Setting(msg, capability, -1000, 1000, 1, 0, value, -1000, &value);
  // The default is stored directly, since converting the capability's 0 would truncate to 127, not
  // 128.
  if (rc == TWRC_SUCCESS && msg == MSG_RESET) scanner->m_nBrightness = kSettingDefault;
  else if (rc == TWRC_SUCCESS && msg == MSG_SET) scanner->m_nBrightness = static_cast<WORD>(SettingFromBrightness(value));
  return rc;
}

WORD CScanPartnerCapabilityNegotiator::OnThreshold(WORD msg, pTW_CAPABILITY capability) {
  LogId(IDS_SP_LOG_THRESHOLD);
  // Threshold needs no conversion: capability and setting both run from 0 to 255.
  CScanPartnerScanner* scanner = Scanner();
  int value = scanner->m_nThreshold;
  // A one-value of 0 is refused; a range's current value of 0 is taken.
  const WORD rc = Setting(msg, capability, 0, 255, 1, kSettingDefault, value, 1, &value);
  if (rc == TWRC_SUCCESS && (msg == MSG_SET || msg == MSG_RESET)) scanner->m_nThreshold = static_cast<WORD>(value);
  return rc;
}

WORD CScanPartnerCapabilityNegotiator::NativeResolution(WORD msg, pTW_CAPABILITY capability, UINT logId) {
  LogId(logId);
  SetConditionCode(TWCC_SUCCESS);
  // The resolution is a fixed property, so MSG_SET is refused and no scanner state is read.
  if (!IsQuery(msg)) return BadValue();
  ReplyOneValue(capability, TWTY_UINT16);
  GetOneValueReply()->SetValue(300);
  return TWRC_SUCCESS;
}

WORD CScanPartnerCapabilityNegotiator::OnXNativeResolution(WORD msg, pTW_CAPABILITY capability) {
  return NativeResolution(msg, capability, IDS_SP_LOG_XNATIVE);
}

// Listed as supported: answered as its twin.
WORD CScanPartnerCapabilityNegotiator::OnYNativeResolution(WORD msg, pTW_CAPABILITY capability) {
  return NativeResolution(msg, capability, IDS_SP_LOG_YNATIVE);
}
