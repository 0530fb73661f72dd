/*
 * Builds the scanner's tab pages and ties their controls straight to the scanner's fields. Each
 * slider is given one function that reads its field and one that writes it, so there is no copy of
 * the values to keep in step. The Tools page adds message handlers that flip fields or run film
 * commands at once. CreatePages, a method of the scanner, makes the pages, attaches the scanner to
 * them and adds them in tab order.
 */
#include "nikonpages.h"

#include <cstdlib>
#include <string>

#include "afx/module.h"
#include "coolscan_ids.h"
#include "except/zexception.h"
#include "nikonscanner.h"

// --- the slider pages ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNikonSliderPage, CSliderPage)

CNikonSliderPage::CNikonSliderPage(UINT templateId, CTabPageDialog* host, UINT nameId, bool vertical,
                                   std::initializer_list<NikonSliderRow> rows)
    : CSliderPage(templateId, host) {
  SetPageName(nameId);
  SetRestoreSection(IDS_NK_ADJUST);
  SetButtons(IDC_NK_DEFAULTS, IDC_NK_RESTORE);
  SetVerticalScrolls(vertical);
  SetUncheckedValues(true);
  for (const NikonSliderRow& r : rows) {
    // Copied out of the row so that the two functions below hold the pointer by value; the row
    // list does not outlive the constructor call.
    WORD& (*field)(CNikonScanner&) = r.field;
    // The scanner is looked up at each call, because CreatePages attaches it only after the page
    // is built. Fields are unsigned and sliders signed: 65535 shows as -1, and -1 is stored as
    // 65535 again.
    AddSlider(
        r.spec, [this, field] { return static_cast<short>(field(*Scanner())); },
        [this, field](short v) { field(*Scanner()) = static_cast<WORD>(v); });
  }
}

// The cast is unchecked, so the page must be attached to a CNikonScanner. The slider functions use
// the result without a null test; the Tools handlers test it first.
CNikonScanner* CNikonSliderPage::Scanner() const { return static_cast<CNikonScanner*>(m_pDriver); }

// The scanner field a row shows.
#define NK_FIELD(member) [](CNikonScanner& s) -> WORD& { return s.member; }

// Here 5 is neutral: the scanner subtracts it before sending, so 0 to 10 goes out as -5 to +5, and
// a slider at 8 sends +3.
CNikonAdjustPage::CNikonAdjustPage(CTabPageDialog* host)
    : CNikonSliderPage(IDD_NK_COLOR, host, IDS_NK_FILM, true,
                       {{{IDC_NK_RED_BRIGHT, IDC_NK_RED_BRIGHT_EDIT, 0, 10, 5, IDS_NK_RED}, NK_FIELD(m_nRed)},
                        {{IDC_NK_GREEN_BRIGHT, IDC_NK_GREEN_BRIGHT_EDIT, 0, 10, 5, IDS_NK_GREEN}, NK_FIELD(m_nGreen)},
                        {{IDC_NK_BLUE_BRIGHT, IDC_NK_BLUE_BRIGHT_EDIT, 0, 10, 5, IDS_NK_BLUE}, NK_FIELD(m_nBlue)},
                        {{IDC_NK_RED_CONTRAST, IDC_NK_RED_CONTRAST_EDIT, 0, 10, 5, IDS_NK_RED_CONTRAST},
                         NK_FIELD(m_wContrast[0])},
                        {{IDC_NK_GREEN_CONTRAST, IDC_NK_GREEN_CONTRAST_EDIT, 0, 10, 5, IDS_NK_GREEN_CONTRAST},
                         NK_FIELD(m_wContrast[1])},
                        {{IDC_NK_BLUE_CONTRAST, IDC_NK_BLUE_CONTRAST_EDIT, 0, 10, 5, IDS_NK_BLUE_CONTRAST},
                         NK_FIELD(m_wContrast[2])}}) {}

// Balances are sent as they stand, while shifts are sent less 15, so 18 goes out as +3. The
// balance range of 25 to 100 is also written out in ReadProfile; change both together.
CNikonBalancePage::CNikonBalancePage(CTabPageDialog* host)
    : CNikonSliderPage(IDD_NK_FILM, host, IDS_NK_FILM, true,
                       {{{IDC_NK_RED_BALANCE, IDC_NK_RED_BALANCE_EDIT, 25, 100, 50, IDS_NK_RED_BALANCE},
                         NK_FIELD(m_wBalance[0])},
                        {{IDC_NK_GREEN_BALANCE, IDC_NK_GREEN_BALANCE_EDIT, 25, 100, 50, IDS_NK_GREEN_BALANCE},
                         NK_FIELD(m_wBalance[1])},
                        {{IDC_NK_BLUE_BALANCE, IDC_NK_BLUE_BALANCE_EDIT, 25, 100, 50, IDS_NK_BLUE_BALANCE},
                         NK_FIELD(m_wBalance[2])},
                        {{IDC_NK_RED_SHIFT, IDC_NK_RED_SHIFT_EDIT, 0, 30, 15, IDS_NK_RED_SHIFT}, NK_FIELD(m_wShift[0])},
                        {{IDC_NK_GREEN_SHIFT, IDC_NK_GREEN_SHIFT_EDIT, 0, 30, 15, IDS_NK_GREEN_SHIFT},
                         NK_FIELD(m_wShift[1])},
                        {{IDC_NK_BLUE_SHIFT, IDC_NK_BLUE_SHIFT_EDIT, 0, 30, 15, IDS_NK_BLUE_SHIFT},
                         NK_FIELD(m_wShift[2])}}) {}

// Slot 3 of the balance and shift arrays is the gray one; slots 0 to 2 belong to red, green and
// blue on the Film page.
CNikonMonoImagePage::CNikonMonoImagePage(CTabPageDialog* host)
    : CNikonSliderPage(IDD_NK_GRAY, host, IDS_NK_GRAY, false,
                       {{{IDC_NK_GRAY_BALANCE, IDC_NK_GRAY_BALANCE_EDIT, 25, 100, 50, IDS_NK_GRAY_BALANCE},
                         NK_FIELD(m_wBalance[3])},
                        {{IDC_NK_GRAY_SHIFT, IDC_NK_GRAY_SHIFT_EDIT, 0, 30, 15, IDS_NK_GRAY_SHIFT},
                         NK_FIELD(m_wShift[3])},
                        {{IDC_NK_GRAY_BRIGHT, IDC_NK_GRAY_BRIGHT_EDIT, 0, 10, 5, IDS_NK_GRAY_BRIGHT},
                         NK_FIELD(m_wGrayBright)},
                        {{IDC_NK_GRAY_CONTRAST, IDC_NK_GRAY_CONTRAST_EDIT, 0, 10, 5, IDS_NK_GRAY_CONTRAST},
                         NK_FIELD(m_wGrayContrast)}}) {}

#undef NK_FIELD

// --- the Tools page -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNikonToolsPage, CSliderPage)

BEGIN_MESSAGE_MAP(CNikonToolsPage, CSliderPage)
  ON_BN_CLICKED(IDC_NK_AVERAGING, CNikonToolsPage::OnAveraging)
  ON_BN_CLICKED(IDC_NK_ANALOG_GAMMA, CNikonToolsPage::OnAnalogGamma)
  ON_CBN_SELCHANGE(IDC_NK_FILM_TYPES, CNikonToolsPage::OnFilmType)
  ON_BN_CLICKED(IDC_NK_MEASURE, CNikonToolsPage::OnMeasure)
  ON_BN_CLICKED(IDC_NK_RESET, CNikonToolsPage::OnReset)
  ON_BN_CLICKED(IDC_NK_EJECT, CNikonToolsPage::OnEject)
END_MESSAGE_MAP()

CNikonToolsPage::CNikonToolsPage(CTabPageDialog* host)
    : CSliderPage(IDD_NK_TOOLS, host), m_pFilmTypes(zb::NewOrThrow<CWnd>()) {
  SetVerticalScrolls(false);
  SetUncheckedValues(true);
  SetLifecycleLog(false);
  // The page's only slider, so it has index 0, which OnMeasure relies on. The last 0 stands in
  // place of a Restore key; this page sets no restore section and no buttons.
  AddSlider({IDC_NK_EXPOSURE, IDC_NK_EXPOSURE_EDIT, 25, 100, 25, 0},
            [this] { return static_cast<short>(Scanner()->m_wExposureTime); },
            [this](short v) { Scanner()->m_wExposureTime = static_cast<WORD>(v); });
}

CNikonToolsPage::~CNikonToolsPage() { delete m_pFilmTypes; }

CNikonScanner* CNikonToolsPage::Scanner() const { return static_cast<CNikonScanner*>(m_pDriver); }

void CNikonToolsPage::OnInitPage() {
  CNikonScanner* scanner = Scanner();
  if (!Usable() || !scanner) return;
  CSliderPage::OnInitPage();
  // Tested again because the base class's set-up can itself leave the page unusable.
  if (!Usable()) return;
  Check(IDC_NK_AVERAGING, scanner->m_wAverageOn != 0);
  Check(IDC_NK_ANALOG_GAMMA, scanner->m_wGammaTypeIndex != 0);
  // The page can be set up again while the wrapper still holds an earlier list. A living window
  // gets its own window procedure back; for a destroyed one only the handle is dropped. Either way
  // the wrapper is free for the new list.
  if (m_pFilmTypes->m_hWnd) {
    if (IsWindow(m_pFilmTypes->m_hWnd)) m_pFilmTypes->UnsubclassWindow();
    else m_pFilmTypes->Detach();
  }
  m_pFilmTypes->SubclassDlgItem(IDC_NK_FILM_TYPES, m_pHost);
  const HWND list = Item(IDC_NK_FILM_TYPES);
  // Without the reset a second set-up would add both film types again.
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  // The order is the meaning of m_wFilmTypeIndex: 0 is positive and 1 is negative, as SendFilmMode
  // expects.
  for (UINT id : {IDS_NK_POSITIVE, IDS_NK_NEGATIVE})
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(afx::LoadString(id).c_str()));
  const LRESULT current = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (current != static_cast<LRESULT>(scanner->m_wFilmTypeIndex))
    SendMessageA(list, CB_SETCURSEL, scanner->m_wFilmTypeIndex, 0);
}

void CNikonToolsPage::OnAveraging() {
  if (CNikonScanner* scanner = Scanner()) {
    // The field is the state and the box is redrawn from it, so a non-zero value other than 1 from
    // the profile also turns to 0 on the first click.
    scanner->m_wAverageOn = scanner->m_wAverageOn ? 0 : 1;
    Check(IDC_NK_AVERAGING, scanner->m_wAverageOn != 0);
  }
}

void CNikonToolsPage::OnAnalogGamma() {
  if (CNikonScanner* scanner = Scanner()) {
    scanner->m_wGammaTypeIndex = scanner->m_wGammaTypeIndex ? 0 : 1;
    Check(IDC_NK_ANALOG_GAMMA, scanner->m_wGammaTypeIndex != 0);
  }
}

void CNikonToolsPage::OnFilmType() {
  CNikonScanner* scanner = Scanner();
  if (!scanner) return;
  const LRESULT index = SendMessageA(Item(IDC_NK_FILM_TYPES), CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected; the field then keeps its value.
  if (index >= 0) scanner->m_wFilmTypeIndex = static_cast<WORD>(index);
}

void CNikonToolsPage::OnMeasure() {
  CNikonScanner* scanner = Scanner();
  if (!scanner) return;
  scanner->MeasureFilm();
  // MeasureFilm stores a new exposure only if the conditions could be read. Otherwise this shows
  // the old value again.
  ShowValue(0, static_cast<short>(scanner->m_wExposureTime));
}

void CNikonToolsPage::OnReset() {
  if (CNikonScanner* scanner = Scanner()) scanner->ResetScanner();
}

void CNikonToolsPage::OnEject() {
  if (CNikonScanner* scanner = Scanner()) scanner->EjectFilm();
}

// --- the page list --------------------------------------------------------------------

WORD CNikonScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  // Gives a new page its scanner and the broadcast callback. The logo page gets both through
  // CreateLogoPage instead.
  auto own = [&](CDevicePage* page) { return CDevicePage::Attach(page, this, m_pfnBroadcast); };
  return MakePages("Created pages OK.", [&] {
    // Each dialog gets pages of its own: the pages of an earlier dialog
    // belonged to its host.
    Guarded([&] {
      ClearPages();
      return 0;
    });
    AddTitledPage(IDS_NK_CUSTOM, CreateLogoPage(host, this, m_pfnBroadcast));
    AddTitledPage(IDS_NK_TOOLS, own(zb::GuardMemory([&] { return new CNikonToolsPage(host); })));
    AddTitledPage(IDS_NK_COLOR, own(zb::GuardMemory([&] { return new CNikonAdjustPage(host); })));
    AddTitledPage(IDS_NK_FILM, own(zb::GuardMemory([&] { return new CNikonBalancePage(host); })));
    AddTitledPage(IDS_NK_GRAY, own(zb::GuardMemory([&] { return new CNikonMonoImagePage(host); })));
  });
}
