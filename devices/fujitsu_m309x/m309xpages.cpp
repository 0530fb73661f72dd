/*
 * Tab pages whose controls edit the fields of one CM309xScanner directly, so a change counts as
 * soon as its handler has run. CreateM309xPages decides which pages a scanner gets. Each page
 * fills its controls from the fields in OnInitPage, and Restore and Defaults write fields and
 * controls together. The pixel type and the halftone state come in through ProcessNotification and
 * decide whether the two DTC switches can be used. These switches, m_wSimpleDtcOn on one page and
 * m_wDtcOn on another, exclude each other: turning one on clears the other.
 */
#include "m309xpages.h"

#include <cstring>
#include <memory>
#include <string>

#include "afx/module.h"
#include "afx/pointers.h"
#include "devcommon/addpage.h"
#include "devcommon/fujitsubuspage.h"
#include "devframe/scsi_res.h"
#include "except/zexception.h"
#include "m309x_ids.h"
#include "m309xscanner.h"

namespace {

constexpr WORD kNotifyDepth = 4105;     // the final pixel type, by its name
constexpr WORD kNotifyHalftone = 4112;  // the B/W halftone row
// The middle of the 0 to 255 range that the Adjust sliders share.
constexpr short kNeutral = 128;
// The on value of the option bytes. The pages compare the whole byte with it, so a byte with
// further bits set does not count as on.
constexpr BYTE kOn = 0x80;

// Image emphasis codes of the combo's entries, in their order.
const BYTE kEmphasisCodes[] = {0, 1, 0x30, 0x50, 0x80};
// Runs parallel to kEmphasisCodes: name i describes code i. A new entry needs both arrays and the
// count of 5 that OnInitPage passes to FillCombo.
const UINT kEmphasisNames[] = {IDS_M309X_EMPHASIS_NONE, IDS_M309X_EMPHASIS_LOW, IDS_M309X_EMPHASIS_MEDIUM,
                               IDS_M309X_EMPHASIS_HIGH, IDS_M309X_EMPHASIS_SMOOTHING};
// Entry i stands for gamma pattern i + 1, since the patterns count from 1.
const UINT kGammaNames[] = {IDS_M309X_GAMMA_NORMAL, IDS_M309X_GAMMA_SOFT, IDS_M309X_GAMMA_SHARP};

// The threshold curve: bits 0-2 of the DTC mode byte 0.
constexpr BYTE kCurveBits = 0x07;
// The largest value kCurveBits can hold; the two must change together.
constexpr short kCurveMax = 7;
// Noise removal: bits 1 to 4 of the DTC mode byte 1 by check box; bit 5
// stands for none.
struct NoiseBox {
  UINT id;
  BYTE bit;
};
// The four bits add up to 0x1E, the mask OnNoise tests as a literal. A further box needs its bit
// added there too.
const NoiseBox kNoise[] = {{IDC_M309X_NOISE_2, 0x02},
                           {IDC_M309X_NOISE_3, 0x04},
                           {IDC_M309X_NOISE_4, 0x08},
                           {IDC_M309X_NOISE_5, 0x10}};
// Set when bits 1 to 4 are all clear; OnNoise keeps this up at each click.
constexpr BYTE kNoNoiseRemoval = 0x20;
// What the DTC switch turns on and off. IDC_M309X_DTC_ENABLE itself is left out, or the user could
// not switch DTC on again.
const UINT kDtcControls[] = {IDC_M309X_CURVE,       IDC_M309X_CURVE_EDIT, IDC_M309X_ORDINARY,  IDC_M309X_HIGH_CONTRAST,
                             IDC_M309X_OCR,         IDC_M309X_IMAGE_SCANNER, IDC_M309X_BALLPOINT,
                             IDC_M309X_ORDINARY_MODE, IDC_M309X_NOISE_2,  IDC_M309X_NOISE_4,   IDC_M309X_NOISE_5,
                             IDC_M309X_NOISE_3,     IDC_M309X_BLACK,      IDC_M309X_WHITE};

// Entry numbers are used as indexes into the code tables, so the names must keep their order: the
// combo must not have the CBS_SORT style. The reset keeps a second filling from doubling the
// entries.
void FillCombo(HWND combo, const UINT* names, size_t count) {
  if (!combo) return;
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = zb::GuardMemory([&] { return afx::LoadString(names[i]); });
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

// Turns a stored code into its combo entry, for example 0x30 into 2. An unlisted code gives -1,
// which ShowSettings replaces by entry 0.
int EmphasisIndex(BYTE code) {
  for (size_t i = 0; i < sizeof kEmphasisCodes; ++i)
    if (kEmphasisCodes[i] == code) return static_cast<int>(i);
  return -1;
}

// The B/W flag of a depth notification: its far text names the pixel type.
bool IsBWName(DWORD lParam) {
  // The pointer travels in a DWORD, so the name has to lie within the low 4 GB of the address
  // space.
  const char* name = reinterpret_cast<const char*>(static_cast<uintptr_t>(lParam));
  // A name that cannot be read counts as not B/W, which leaves the DTC controls disabled.
  if (!afx::IsReadableText(name, 64)) return false;
  // The comparison is with the loaded resource text, exact to the letter, so the sender must use
  // the same wording in the same language.
  const std::string bw = zb::GuardMemory([] { return afx::LoadString(IDS_M309X_BW); });
  return bw == name;
}

}  // namespace

// --- the pages' common part ------------------------------------------------------

IMPLEMENT_DYNAMIC(CM309xPage, CSliderPage)

CM309xPage::CM309xPage(UINT templateId, UINT nameId, CTabPageDialog* host, bool vertical)
    : CSliderPage(templateId, host) {
  SetPageName(nameId);
  SetVerticalScrolls(vertical);
}

// The cast is unchecked: these pages may be attached only to a CM309xScanner. The message handlers
// ask Usable() before they come here.
CM309xScanner* CM309xPage::Scanner() const { return static_cast<CM309xScanner*>(m_pDriver); }

// --- Adjust ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CM309xAdjustPage, CM309xPage)

BEGIN_MESSAGE_MAP(CM309xAdjustPage, CM309xPage)
  ON_CBN_SELCHANGE(IDC_M309X_GAMMA, CM309xAdjustPage::OnGammaChange)
  ON_BN_CLICKED(IDC_M309X_FOLLOWER, CM309xAdjustPage::OnPageFollower)
  ON_BN_CLICKED(IDC_M309X_RESTORE, CM309xAdjustPage::OnRestore)
  ON_BN_CLICKED(IDC_M309X_DEFAULTS, CM309xAdjustPage::OnDefaults)
END_MESSAGE_MAP()

CM309xAdjustPage::CM309xAdjustPage(UINT templateId, CTabPageDialog* host)
    : CM309xPage(templateId, IDS_FJ_PAGE_IMAGE, host, false) {
  SetRestoreSection(IDS_FJ_COLOR);
  static const DeviceSlider kRows[] = {
      {{IDC_M309X_BRIGHTNESS, IDC_M309X_BRIGHTNESS_EDIT, 0, 255, kNeutral, IDS_FJ_BRIGHTNESS},
       &CDeviceDriver::m_nBrightness},
      {{IDC_M309X_THRESHOLD, IDC_M309X_THRESHOLD_EDIT, 0, 255, kNeutral, IDS_M309X_THRESHOLD},
       &CDeviceDriver::m_nThreshold},
      {{IDC_M309X_CONTRAST, IDC_M309X_CONTRAST_EDIT, 0, 255, kNeutral, IDS_FJ_CONTRAST}, &CDeviceDriver::m_nContrast},
  };
  // The contrast only on the template that has it.
  const size_t rows = templateId == IDD_M309X_ADJUST_CONTRAST ? 3 : 2;
  // The contrast row stands last in the table so that the shorter template can simply stop after
  // two rows.
  for (size_t i = 0; i < rows; ++i) AddSlider(kRows[i].spec, kRows[i].field);
}

// Pattern 2 selects entry 1. Pattern 0 gives -1, which leaves the combo with no selection.
void CM309xAdjustPage::ShowGamma() {
  if (HWND combo = Item(IDC_M309X_GAMMA)) SendMessageA(combo, CB_SETCURSEL, Scanner()->m_byGammaPattern - 1, 0);
}

void CM309xAdjustPage::OnInitPage() {
  CM309xPage::OnInitPage();
  if (!Usable()) return;
  CM309xScanner* scanner = Scanner();
  FillCombo(Item(IDC_M309X_GAMMA), kGammaNames, 3);
  ShowGamma();
  // The gamma is locked only on a plain M3096 without the IPC option; either another model or the
  // option makes it available.
  Enable(IDC_M309X_GAMMA, !(scanner->IsPlainM3096() && !scanner->HasIpcOption()));
  Check(IDC_M309X_FOLLOWER, scanner->m_byPageFollower == 0x80);
}

// Takes the gamma over once more before the base class ends the page. Without a selection
// CB_GETCURSEL returns -1 and the stored pattern stays.
void CM309xAdjustPage::OnDestroyPage() {
  if (Usable()) {
    if (HWND combo = Item(IDC_M309X_GAMMA)) {
      const LRESULT selection = SendMessageA(combo, CB_GETCURSEL, 0, 0);
      if (selection >= 0) Scanner()->m_byGammaPattern = static_cast<BYTE>(selection + 1);
    }
  }
  CM309xPage::OnDestroyPage();
}

void CM309xAdjustPage::OnGammaChange() {
  if (!Usable()) return;
  const LRESULT selection = SendMessageA(Item(IDC_M309X_GAMMA), CB_GETCURSEL, 0, 0);
  if (selection >= 0) Scanner()->m_byGammaPattern = static_cast<BYTE>(selection + 1);
}

// Off is 0xC0 here, not 0, so this field cannot be flipped with kOn as the IPC options are.
void CM309xAdjustPage::OnPageFollower() {
  if (!Usable()) return;
  Scanner()->m_byPageFollower = IsChecked(IDC_M309X_FOLLOWER) ? 0x80 : 0xC0;
}

void CM309xAdjustPage::OnRestore() {
  if (!Usable()) return;
  CM309xPage::OnRestore();
  CM309xScanner* scanner = Scanner();
  // Gamma pattern and page follower are kept in the IPC section, not in the section the
  // constructor set for the sliders, so the section must change before the two reads.
  SetSection(IDS_M309X_IPC);
  scanner->m_byGammaPattern = static_cast<BYTE>(ReadInt(1, IDS_M309X_KEY_GPATTERN));
  ShowGamma();
  // 192 is 0xC0, the off value that OnDefaults sets as well.
  scanner->m_byPageFollower = static_cast<BYTE>(ReadInt(192, IDS_M309X_KEY_PAGEFOLLOWER));
  Check(IDC_M309X_FOLLOWER, scanner->m_byPageFollower == 0x80);
}

void CM309xAdjustPage::OnDefaults() {
  if (!Usable()) return;
  CM309xPage::OnDefaults();
  CM309xScanner* scanner = Scanner();
  scanner->m_byPageFollower = 0xC0;
  Check(IDC_M309X_FOLLOWER, false);
  // The field is set by hand because CB_SETCURSEL sends no CBN_SELCHANGE, so OnGammaChange does
  // not run.
  scanner->m_byGammaPattern = 1;
  ShowGamma();
}

// --- IPC ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CM309xIpcPage, CM309xPage)

BEGIN_MESSAGE_MAP(CM309xIpcPage, CM309xPage)
  ON_BN_CLICKED(IDC_M309X_RESTORE, CM309xIpcPage::OnRestore)
  ON_BN_CLICKED(IDC_M309X_DEFAULTS, CM309xIpcPage::OnDefaults)
  ON_BN_CLICKED(IDC_M309X_OUTLINE, CM309xIpcPage::OnOutline)
  ON_BN_CLICKED(IDC_M309X_SEPARATION, CM309xIpcPage::OnAutoSeparation)
  ON_CBN_SELCHANGE(IDC_M309X_EMPHASIS, CM309xIpcPage::OnEmphasisChange)
  ON_BN_CLICKED(IDC_M309X_SIMPLE_DTC, CM309xIpcPage::OnSimpleDtc)
END_MESSAGE_MAP()

CM309xIpcPage::CM309xIpcPage(CTabPageDialog* host)
    : CM309xPage(IDD_M309X_IPC, IDS_M309X_PAGE_IPC, host, true), m_bIpc(0), m_bBW(0), m_bHalftone(0) {
  // The flags start at 0, so until a depth notification names B/W the page treats the image as not
  // B/W and keeps the simplified DTC disabled.
  SetRestoreSection(IDS_M309X_IPC);
  // The range 0 to 255 is that of a BYTE, so the setter's cast loses nothing.
  AddSlider({IDC_M309X_VARIANCE, IDC_M309X_VARIANCE_EDIT, 0, 255, 0, IDS_M309X_KEY_VARIANCERATE},
            [this] { return static_cast<short>(Scanner()->m_byVarianceRate); },
            [this](short v) { Scanner()->m_byVarianceRate = static_cast<BYTE>(v); });
}

// Flips 0 to 0x80 and back without looking at the check box. Field and box must therefore agree
// beforehand, which ShowSettings sees to.
void CM309xIpcPage::ToggleOption(BYTE* setting) { *setting ^= kOn; }

// Changes no setting; the low word of wParam is handed back as the result.
LRESULT CM309xIpcPage::OnOtherScroll(UINT, WPARAM wParam, LPARAM) { return LOWORD(wParam); }

// Besides filling the controls this repairs the setting: an emphasis code outside the table, such
// as 0x40, is overwritten with 0, so that the combo and the scanner field agree.
void CM309xIpcPage::ShowSettings() {
  CM309xScanner* scanner = Scanner();
  int entry = EmphasisIndex(scanner->m_byImageEmphasis);
  if (entry < 0) {
    entry = 0;
    scanner->m_byImageEmphasis = 0;
  }
  if (HWND combo = Item(IDC_M309X_EMPHASIS)) SendMessageA(combo, CB_SETCURSEL, entry, 0);
  Check(IDC_M309X_SEPARATION, scanner->m_byAutoSeparation == kOn);
  Check(IDC_M309X_OUTLINE, scanner->m_byOutline == kOn);
}

// Emphasis and separation only without outline; the simplified DTC only
// without outline, for B/W line art.
void CM309xIpcPage::ApplyOutlineRules() {
  CM309xScanner* scanner = Scanner();
  const bool outline = scanner->m_byOutline == kOn;
  Enable(IDC_M309X_EMPHASIS, !outline);
  Enable(IDC_M309X_SEPARATION, !outline);
  // All three conditions are needed: outline off, a B/W pixel type and no halftone.
  if (!outline && m_bBW && !m_bHalftone) {
    Enable(IDC_M309X_SIMPLE_DTC, true);
    // The field is taken from the check box here, so the box must already show the right state
    // when this method is called.
    scanner->m_wSimpleDtcOn = IsChecked(IDC_M309X_SIMPLE_DTC) ? 1 : 0;
    if (scanner->m_wSimpleDtcOn) scanner->m_wDtcOn = 0;
    Enable(IDC_M309X_VARIANCE, scanner->m_wSimpleDtcOn != 0);
    Enable(IDC_M309X_VARIANCE_EDIT, scanner->m_wSimpleDtcOn != 0);
  } else {
    // Only the controls are locked. m_wSimpleDtcOn and the check mark stay, and come back into use
    // when the conditions hold again.
    Enable(IDC_M309X_SIMPLE_DTC, false);
    Enable(IDC_M309X_VARIANCE, false);
    Enable(IDC_M309X_VARIANCE_EDIT, false);
  }
}

void CM309xIpcPage::OnInitPage() {
  CM309xPage::OnInitPage();
  if (!Usable()) return;
  CM309xScanner* scanner = Scanner();
  FillCombo(Item(IDC_M309X_EMPHASIS), kEmphasisNames, 5);
  ShowSettings();
  const bool outline = scanner->m_byOutline == kOn;
  Enable(IDC_M309X_EMPHASIS, !outline);
  Enable(IDC_M309X_SEPARATION, !outline);
  // Here the box is set from the field, the reverse of ApplyOutlineRules, because a new page's box
  // does not yet show the setting.
  Check(IDC_M309X_SIMPLE_DTC, scanner->m_wSimpleDtcOn != 0);
  Enable(IDC_M309X_VARIANCE, scanner->m_wSimpleDtcOn != 0);
  Enable(IDC_M309X_VARIANCE_EDIT, scanner->m_wSimpleDtcOn != 0);
  // Must come after the lines above, since it overrides what they enabled for a simplified DTC
  // that is switched on.
  if (outline || !m_bBW || m_bHalftone) {
    Enable(IDC_M309X_SIMPLE_DTC, false);
    Enable(IDC_M309X_VARIANCE, false);
    Enable(IDC_M309X_VARIANCE_EDIT, false);
  }
}

// Only stores the flags. The controls follow at the next OnInitPage or ApplyOutlineRules, not at
// once. The two codes handled here are not passed to the base class.
void CM309xIpcPage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  if (code == kNotifyDepth) m_bBW = IsBWName(lParam) ? 1 : 0;
  else if (code == kNotifyHalftone) m_bHalftone = wParam != 0 ? 1 : 0;
  else CM309xPage::ProcessNotification(code, wParam, lParam);
}

void CM309xIpcPage::OnOutline() {
  if (!Usable()) return;
  // Toggle first: ApplyOutlineRules reads the new value of m_byOutline.
  ToggleOption(&Scanner()->m_byOutline);
  ApplyOutlineRules();
}

void CM309xIpcPage::OnAutoSeparation() {
  if (Usable()) ToggleOption(&Scanner()->m_byAutoSeparation);
}

void CM309xIpcPage::OnEmphasisChange() {
  if (!Usable()) return;
  const LRESULT entry = SendMessageA(Item(IDC_M309X_EMPHASIS), CB_GETCURSEL, 0, 0);
  // The codes are single bytes, so sizeof is the number of entries. With no selection, -1, the
  // else branch stores code 0 and shows entry 0.
  if (entry >= 0 && entry < static_cast<LRESULT>(sizeof kEmphasisCodes)) {
    Scanner()->m_byImageEmphasis = kEmphasisCodes[entry];
  } else {
    Scanner()->m_byImageEmphasis = 0;
    if (HWND combo = Item(IDC_M309X_EMPHASIS)) SendMessageA(combo, CB_SETCURSEL, 0, 0);
  }
}

void CM309xIpcPage::OnSimpleDtc() {
  if (!Usable()) return;
  CM309xScanner* scanner = Scanner();
  scanner->m_wSimpleDtcOn = IsChecked(IDC_M309X_SIMPLE_DTC) ? 1 : 0;
  // OnEnable on the DTC page does the reverse. That page's own check box catches up in its next
  // OnInitPage.
  if (scanner->m_wSimpleDtcOn) scanner->m_wDtcOn = 0;
  Enable(IDC_M309X_VARIANCE, scanner->m_wSimpleDtcOn != 0);
  Enable(IDC_M309X_VARIANCE_EDIT, scanner->m_wSimpleDtcOn != 0);
}

void CM309xIpcPage::OnRestore() {
  if (!Usable()) return;
  CM309xPage::OnRestore();
  CM309xScanner* scanner = Scanner();
  scanner->m_byAutoSeparation = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_AUTOSEPARATION));
  scanner->m_byImageEmphasis = static_cast<BYTE>(ReadInt(1, IDS_M309X_KEY_IMEMPHASIS));
  scanner->m_byOutline = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_OUTLINE));
  // ShowSettings comes first, as it also checks the emphasis code just read from the profile.
  ShowSettings();
  ApplyOutlineRules();
}

void CM309xIpcPage::OnDefaults() {
  if (!Usable()) return;
  CM309xPage::OnDefaults();
  CM309xScanner* scanner = Scanner();
  scanner->m_byAutoSeparation = 0;
  // Code 1 is entry 1, the low emphasis; OnRestore passes the same value to ReadInt.
  scanner->m_byImageEmphasis = 1;
  scanner->m_byOutline = 0;
  ShowSettings();
  ApplyOutlineRules();
}

// --- DTC ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CM309xThresholdCurvePage, CM309xPage)

BEGIN_MESSAGE_MAP(CM309xThresholdCurvePage, CM309xPage)
  ON_BN_CLICKED(IDC_M309X_RESTORE, CM309xThresholdCurvePage::OnRestore)
  ON_BN_CLICKED(IDC_M309X_DEFAULTS, CM309xThresholdCurvePage::OnDefaults)
  ON_BN_CLICKED(IDC_M309X_DTC_ENABLE, CM309xThresholdCurvePage::OnEnable)
END_MESSAGE_MAP()

CM309xThresholdCurvePage::CM309xThresholdCurvePage(CTabPageDialog* host)
    : CM309xPage(IDD_M309X_DTC, IDS_M309X_PAGE_DTC, host, true), m_bIpc(0), m_bBW(0), m_bHalftone(0), m_byCurve(0) {
  // The edit takes no more than the curve's three bits hold. Restore and
  // Defaults are the page's own: the curve is part of the DTC mode byte.
  AddSlider({IDC_M309X_CURVE, IDC_M309X_CURVE_EDIT, 0, kCurveMax, 0, 0},
            [this] { return static_cast<short>(Scanner()->m_byDtcMode0 & kCurveBits); },
            [this](short v) { TakeCurve(v); });
}

// Each pair of radio buttons shows one bit, so exactly one of the two is checked. A mode byte 0 of
// 0x90 gives high contrast, OCR and ordinary mode. Bits 0x08 and 0x40 are not shown.
void CM309xThresholdCurvePage::ShowBits() {
  const BYTE m0 = Scanner()->m_byDtcMode0, m1 = Scanner()->m_byDtcMode1;
  Check(IDC_M309X_ORDINARY, !(m0 & 0x10));
  Check(IDC_M309X_HIGH_CONTRAST, (m0 & 0x10) != 0);
  Check(IDC_M309X_OCR, !(m0 & 0x20));
  Check(IDC_M309X_IMAGE_SCANNER, (m0 & 0x20) != 0);
  Check(IDC_M309X_BALLPOINT, !(m0 & 0x80));
  Check(IDC_M309X_ORDINARY_MODE, (m0 & 0x80) != 0);
  Check(IDC_M309X_BLACK, !(m1 & 0x01));
  Check(IDC_M309X_WHITE, (m1 & 0x01) != 0);
  for (const NoiseBox& n : kNoise) Check(n.id, (m1 & n.bit) != 0);
}

void CM309xThresholdCurvePage::EnableControls(bool on) {
  for (UINT id : kDtcControls) Enable(id, on);
}

void CM309xThresholdCurvePage::OnInitPage() {
  CM309xPage::OnInitPage();
  if (!Usable()) return;
  CM309xScanner* scanner = Scanner();
  ShowBits();
  m_byCurve = scanner->m_byDtcMode0 & kCurveBits;
  Check(IDC_M309X_DTC_ENABLE, scanner->m_wDtcOn != 0);
  EnableControls(scanner->m_wDtcOn != 0);
  // Outline, a pixel type other than B/W or halftone locks the whole page, the switch included.
  // This has to follow the normal enabling, which would otherwise undo it; m_wDtcOn keeps its
  // value.
  if (scanner->m_byOutline == kOn || !m_bBW || m_bHalftone) {
    Enable(IDC_M309X_DTC_ENABLE, false);
    EnableControls(false);
  }
}

// Replaces the low three bits and keeps the rest: mode 0x95 with curve 2 becomes 0x92. The curve
// is not masked, so a value above 7 would spill into the neighbouring bits; the slider's range
// prevents that.
void CM309xThresholdCurvePage::TakeCurve(short curve) {
  m_byCurve = static_cast<BYTE>(curve);
  BYTE& mode = Scanner()->m_byDtcMode0;
  mode = static_cast<BYTE>((mode & ~kCurveBits) | m_byCurve);
}

void CM309xThresholdCurvePage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  if (code == kNotifyDepth) m_bBW = IsBWName(lParam) ? 1 : 0;
  else if (code == kNotifyHalftone) m_bHalftone = wParam != 0 ? 1 : 0;
  else CM309xPage::ProcessNotification(code, wParam, lParam);
}

// Serves the radio buttons and noise boxes here in place of message map entries.
BOOL CM309xThresholdCurvePage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The range test needs the ids from IDC_M309X_ORDINARY to IDC_M309X_ORDINARY_MODE to be
  // consecutive, with no other control's id between them.
  const bool radio = (id >= IDC_M309X_ORDINARY && id <= IDC_M309X_ORDINARY_MODE) || id == IDC_M309X_BLACK ||
                     id == IDC_M309X_WHITE;
  bool noise = false;
  for (const NoiseBox& n : kNoise) noise = noise || n.id == id;
  if ((radio || noise) && code == BN_CLICKED) {
    // With handlerInfo set, MFC only asks whether a handler exists. The answer is TRUE, but no
    // setting may change.
    if (!handlerInfo) {
      if (radio) OnRadio(id);
      else OnNoise(id);
    }
    return TRUE;
  }
  return CM309xPage::OnCmdMsg(id, code, extra, handlerInfo);
}

// Each button writes its whole bit group, so bits 0x08 and 0x40 are cleared too: mode 0x08 becomes
// 0x10 with high contrast, and 0 with ordinary.
void CM309xThresholdCurvePage::OnRadio(UINT id) {
  if (!Usable()) return;
  BYTE& m0 = Scanner()->m_byDtcMode0;
  BYTE& m1 = Scanner()->m_byDtcMode1;
  switch (id) {
    case IDC_M309X_ORDINARY: m0 &= ~0x18; break;
    case IDC_M309X_HIGH_CONTRAST: m0 = static_cast<BYTE>((m0 & ~0x08) | 0x10); break;
    case IDC_M309X_OCR: m0 &= ~0x60; break;
    case IDC_M309X_IMAGE_SCANNER: m0 = static_cast<BYTE>((m0 & ~0x40) | 0x20); break;
    case IDC_M309X_BALLPOINT: m0 &= ~0x80; break;
    case IDC_M309X_ORDINARY_MODE: m0 |= 0x80; break;
    case IDC_M309X_BLACK: m1 &= ~0x01; break;
    case IDC_M309X_WHITE: m1 |= 0x01; break;
    default: return;
  }
  // Redraws both buttons of the pair from the stored bits.
  ShowBits();
}

void CM309xThresholdCurvePage::OnNoise(UINT id) {
  if (!Usable()) return;
  BYTE& m1 = Scanner()->m_byDtcMode1;
  for (const NoiseBox& n : kNoise)
    if (n.id == id) {
      m1 ^= n.bit;
      Check(n.id, (m1 & n.bit) != 0);
    }
  // Keeps bit 5 opposite to the noise bits. From 0x20, a click on noise 3 gives 0x24 and then
  // 0x04; a second click gives 0 and then 0x20. Bit 0, black or white, is untouched.
  if (m1 & 0x1E) m1 &= ~kNoNoiseRemoval;
  else m1 |= kNoNoiseRemoval;
}

void CM309xThresholdCurvePage::OnEnable() {
  if (!Usable()) return;
  CM309xScanner* scanner = Scanner();
  scanner->m_wDtcOn = IsChecked(IDC_M309X_DTC_ENABLE) ? 1 : 0;
  // The simplified DTC gives way, as the full one does in CM309xIpcPage::OnSimpleDtc.
  if (scanner->m_wDtcOn) scanner->m_wSimpleDtcOn = 0;
  EnableControls(scanner->m_wDtcOn != 0);
}

void CM309xThresholdCurvePage::OnRestore() {
  if (!Usable()) return;
  CM309xScanner* scanner = Scanner();
  // The base class's OnRestore is not called: the curve has no profile key of its own and comes
  // out of mode byte 0. The section must be set before the reads.
  SetSection(IDS_M309X_DTC);
  scanner->m_byDtcMode0 = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_DTCMODE0));
  scanner->m_byDtcMode1 = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_DTCMODE1));
  m_byCurve = scanner->m_byDtcMode0 & kCurveBits;
  // Row 0 is the curve, the page's only slider.
  ShowValue(0, m_byCurve);
  ShowBits();
}

void CM309xThresholdCurvePage::OnDefaults() {
  if (!Usable()) return;
  CM309xScanner* scanner = Scanner();
  m_byCurve = 0;
  // The masks together cover all eight bits, 0x07 + 0x18 + 0x60 + 0x80 = 0xFF, so the byte becomes
  // 0: curve 0, ordinary, OCR, ballpoint.
  scanner->m_byDtcMode0 &= static_cast<BYTE>(~(kCurveBits | 0x18 | 0x60 | 0x80));
  ShowValue(0, 0);
  scanner->m_byDtcMode1 = static_cast<BYTE>((scanner->m_byDtcMode1 & ~0x01) | kNoNoiseRemoval);
  ShowBits();
}

// --- the page list --------------------------------------------------------------------

namespace {

const FujitsuBusPageIds kBusPage = {IDD_M309X_BUS,       IDC_M309X_LOGO,       IDC_M309X_RESCAN,
                                    IDS_M309X_SCSI_SECTION, IDS_M309X_KEY_HOSTS, IDS_SCSI_KEY_DEVICES,
                                    IDS_SCSI_KEY_LUNS};

}  // namespace

// The Adjust and bus pages are added for each scanner, the IPC page only with the IPC option, and
// the DTC page only if the scanner is advanced as well.
void CreateM309xPages(CM309xScanner* scanner, CTabPageDialog* host) {
  // The template chosen here also decides whether the page's constructor adds the contrast slider.
  const UINT adjust = scanner->IsAdvanced() ? IDD_M309X_ADJUST_CONTRAST : IDD_M309X_ADJUST;
  AddDevicePage(scanner, zb::NewOrThrow<CM309xAdjustPage>(adjust, host), IDS_FJ_PAGE_IMAGE);
  AddFujitsuBusPage(scanner, kBusPage, host);
  if (!scanner->HasIpcOption()) return;
  CM309xIpcPage* ipc = zb::NewOrThrow<CM309xIpcPage>(host);
  ipc->SetIpcFlag(1);
  AddDevicePage(scanner, ipc, IDS_M309X_PAGE_IPC);
  if (!scanner->IsAdvanced()) return;
  CM309xThresholdCurvePage* dtc = zb::NewOrThrow<CM309xThresholdCurvePage>(host);
  dtc->SetIpcFlag(1);
  AddDevicePage(scanner, dtc, IDS_M309X_PAGE_DTC);
}
