#include "nikonpages.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "afx/module.h"
#include "coolscan_ids.h"
#include "devframe/driverlog.h"
#include "except/zexception.h"
#include "nikonscanner.h"

namespace {

constexpr short kThumbTrack = SB_THUMBTRACK;
constexpr short kEndScroll = SB_ENDSCROLL;

// The number in an edit of the host, as the C run time reads it.
WORD EditValue(HWND host, UINT id) {
  char text[32] = {};
  GetDlgItemTextA(host, static_cast<int>(id), text, sizeof text);
  return static_cast<WORD>(std::atoi(text));
}

// Creates the page's control objects; an allocation failure marks the page
// and goes on.
template <class Make>
void MakeObjects(CDevicePage& page, Make&& make) {
  try {
    zb::GuardMemory([&] {
      make();
      return 0;
    });
  } catch (CException* e) {
    if (zb::IsMemoryException(e)) {
      page.m_dwPageError = kPageNoMemory;
      page.Log("Memory exception during item allocation.");
    }
    throw;
  }
}

// A control object bound anew to the host's control of that id.
bool Bind(CWnd* object, UINT id, CTabPageDialog* host) {
  if (object->m_hWnd) {
    if (IsWindow(object->m_hWnd)) object->UnsubclassWindow();
    else object->Detach();
  }
  return object->SubclassDlgItem(id, host) != FALSE;
}

}  // namespace

// --- the slider pages ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNikonSliderPage, CDevicePage)

BEGIN_MESSAGE_MAP(CNikonSliderPage, CDevicePage)
  ON_BN_CLICKED(IDC_NK_DEFAULTS, CNikonSliderPage::OnDefaults)
  ON_BN_CLICKED(IDC_NK_RESTORE, CNikonSliderPage::OnRestore)
END_MESSAGE_MAP()

CNikonSliderPage::CNikonSliderPage(UINT templateId, CTabPageDialog* host, UINT nameId, UINT scrollMessage,
                                   std::vector<NikonSliderRow> rows)
    : CDevicePage(templateId, host), m_rows(std::move(rows)), m_scrollMessage(scrollMessage) {
  MakeObjects(*this, [&] {
    SetPageName(nameId);
    for (size_t i = 0; i < m_rows.size(); ++i) {
      m_sliders.push_back(nullptr);
      m_sliders.back() = new CSliderBar;
      m_edits.push_back(nullptr);
      m_edits.back() = new CNumberEdit;
    }
  });
  RegisterSliderBarClass();
}

CNikonSliderPage::~CNikonSliderPage() {
  for (CSliderBar* s : m_sliders) delete s;
  for (CNumberEdit* e : m_edits) delete e;
}

CNikonScanner* CNikonSliderPage::Scanner() const { return static_cast<CNikonScanner*>(m_pDriver); }

void CNikonSliderPage::OnInitPage() {
  if (m_dwPageError != kPageGood) return;
  if (!m_pHost || !m_pHost->m_hWnd || !IsWindow(m_pHost->m_hWnd)) {
    m_dwPageError = kPageNoParent;
    Log("No parent.");
    return;
  }
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (!Bind(m_edits[i], m_rows[i].edit, m_pHost)) {
      m_dwPageError = kPageNoControl;
      Log("Failed to access visual item.");
      return;
    }
    m_edits[i]->SetSlider(m_sliders[i]);
  }
  for (size_t i = 0; i < m_rows.size(); ++i) {
    m_sliders[i]->SetBuddy(m_edits[i]);
    if (!Bind(m_sliders[i], m_rows[i].slider, m_pHost)) {
      m_dwPageError = kPageNoControl;
      Log("Failed to access visual item.");
      return;
    }
  }
  CNikonScanner* scanner = Scanner();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const NikonSliderRow& r = m_rows[i];
    const short value = scanner ? static_cast<short>(r.field(*scanner)) : r.minimum;
    CSliderBar::InitDlgSlider(m_pHost->m_hWnd, static_cast<int>(r.slider), r.minimum, r.maximum, value,
                              m_sliders[i]);
  }
  Log("Creation OK.");
}

void CNikonSliderPage::SaveControlValues() {
  CNikonScanner* scanner = Scanner();
  if (m_dwPageError != kPageGood || !scanner || !m_pHost || !m_pHost->m_hWnd) return;
  for (const NikonSliderRow& r : m_rows) r.field(*scanner) = EditValue(m_pHost->m_hWnd, r.edit);
}

void CNikonSliderPage::OnDestroyPage() {
  if (m_dwPageError == kPageGood) {
    SaveControlValues();
    for (CNumberEdit* e : m_edits) e->SetSlider(nullptr);
    Log("Destruction OK.");
  }
  CDevicePage::OnDestroyPage();
}

LRESULT CNikonSliderPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == m_scrollMessage) {
    const short code = static_cast<short>(LOWORD(wParam));
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (code == kThumbTrack) {
      for (CSliderBar* s : m_sliders)
        if (s->m_hWnd && s->m_hWnd == control) s->SetPos(SliderGetTrackPos(control), TRUE);
      return 0;
    }
    if (code == kEndScroll) {
      SaveControlValues();
      return 0;
    }
  }
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

void CNikonSliderPage::SetRow(size_t row, WORD value) {
  CNikonScanner* scanner = Scanner();
  if (!scanner || row >= m_rows.size()) return;
  m_rows[row].field(*scanner) = value;
  if (m_sliders[row]->m_hWnd) m_sliders[row]->SetPos(static_cast<short>(value), TRUE);
}

void CNikonSliderPage::OnDefaults() {
  for (size_t i = 0; i < m_rows.size(); ++i) SetRow(i, m_rows[i].defaultValue);
}

void CNikonSliderPage::OnRestore() {
  // The values saved when the data source was last closed, as they stand.
  SetSection(IDS_NK_ADJUST);
  std::vector<WORD> values;
  for (const NikonSliderRow& r : m_rows)
    values.push_back(static_cast<WORD>(ReadInt(static_cast<short>(r.restoreDefault), r.restoreKey)));
  for (size_t i = 0; i < m_rows.size(); ++i) SetRow(i, values[i]);
}

// The scanner field a row shows.
#define NK_FIELD(member) [](CNikonScanner& s) -> WORD& { return s.member; }

CNikonAdjustPage::CNikonAdjustPage(CTabPageDialog* host)
    : CNikonSliderPage(
          IDD_NK_COLOR, host, IDS_NK_FILM, WM_VSCROLL,
          {{IDC_NK_RED_BRIGHT, IDC_NK_RED_BRIGHT_EDIT, 0, 10, NK_FIELD(m_nRed), 5, IDS_NK_RED, 5},
           {IDC_NK_GREEN_BRIGHT, IDC_NK_GREEN_BRIGHT_EDIT, 0, 10, NK_FIELD(m_nGreen), 5, IDS_NK_GREEN, 5},
           {IDC_NK_BLUE_BRIGHT, IDC_NK_BLUE_BRIGHT_EDIT, 0, 10, NK_FIELD(m_nBlue), 5, IDS_NK_BLUE, 5},
           {IDC_NK_RED_CONTRAST, IDC_NK_RED_CONTRAST_EDIT, 0, 10, NK_FIELD(m_wContrast[0]), 5, IDS_NK_RED_CONTRAST, 5},
           {IDC_NK_GREEN_CONTRAST, IDC_NK_GREEN_CONTRAST_EDIT, 0, 10, NK_FIELD(m_wContrast[1]), 5,
            IDS_NK_GREEN_CONTRAST, 5},
           {IDC_NK_BLUE_CONTRAST, IDC_NK_BLUE_CONTRAST_EDIT, 0, 10, NK_FIELD(m_wContrast[2]), 5,
            IDS_NK_BLUE_CONTRAST, 5}}) {}

CNikonBalancePage::CNikonBalancePage(CTabPageDialog* host)
    : CNikonSliderPage(
          IDD_NK_FILM, host, IDS_NK_FILM, WM_VSCROLL,
          {{IDC_NK_RED_BALANCE, IDC_NK_RED_BALANCE_EDIT, 25, 100, NK_FIELD(m_wBalance[0]), 50, IDS_NK_RED_BALANCE, 50},
           {IDC_NK_GREEN_BALANCE, IDC_NK_GREEN_BALANCE_EDIT, 25, 100, NK_FIELD(m_wBalance[1]), 50,
            IDS_NK_GREEN_BALANCE, 50},
           {IDC_NK_BLUE_BALANCE, IDC_NK_BLUE_BALANCE_EDIT, 25, 100, NK_FIELD(m_wBalance[2]), 50, IDS_NK_BLUE_BALANCE,
            50},
           {IDC_NK_RED_SHIFT, IDC_NK_RED_SHIFT_EDIT, 0, 30, NK_FIELD(m_wShift[0]), 15, IDS_NK_RED_SHIFT, 15},
           {IDC_NK_GREEN_SHIFT, IDC_NK_GREEN_SHIFT_EDIT, 0, 30, NK_FIELD(m_wShift[1]), 15, IDS_NK_GREEN_SHIFT, 15},
           {IDC_NK_BLUE_SHIFT, IDC_NK_BLUE_SHIFT_EDIT, 0, 30, NK_FIELD(m_wShift[2]), 15, IDS_NK_BLUE_SHIFT, 15}}) {}

CNikonMonoImagePage::CNikonMonoImagePage(CTabPageDialog* host)
    : CNikonSliderPage(
          IDD_NK_GRAY, host, IDS_NK_GRAY, WM_HSCROLL,
          {{IDC_NK_GRAY_BALANCE, IDC_NK_GRAY_BALANCE_EDIT, 25, 100, NK_FIELD(m_wBalance[3]), 50, IDS_NK_GRAY_BALANCE,
            50},
           {IDC_NK_GRAY_SHIFT, IDC_NK_GRAY_SHIFT_EDIT, 0, 30, NK_FIELD(m_wShift[3]), 15, IDS_NK_GRAY_SHIFT, 15},
           {IDC_NK_GRAY_BRIGHT, IDC_NK_GRAY_BRIGHT_EDIT, 0, 10, NK_FIELD(m_wGrayBright), 5, IDS_NK_GRAY_BRIGHT, 5},
           {IDC_NK_GRAY_CONTRAST, IDC_NK_GRAY_CONTRAST_EDIT, 0, 10, NK_FIELD(m_wGrayContrast), 5,
            IDS_NK_GRAY_CONTRAST, 5}}) {}

#undef NK_FIELD

// --- the Tools page -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNikonToolsPage, CDevicePage)

BEGIN_MESSAGE_MAP(CNikonToolsPage, CDevicePage)
  ON_BN_CLICKED(IDC_NK_AVERAGING, CNikonToolsPage::OnAveraging)
  ON_BN_CLICKED(IDC_NK_ANALOG_GAMMA, CNikonToolsPage::OnAnalogGamma)
  ON_CBN_SELCHANGE(IDC_NK_FILM_TYPES, CNikonToolsPage::OnFilmType)
  ON_BN_CLICKED(IDC_NK_MEASURE, CNikonToolsPage::OnMeasure)
  ON_BN_CLICKED(IDC_NK_RESET, CNikonToolsPage::OnReset)
  ON_BN_CLICKED(IDC_NK_EJECT, CNikonToolsPage::OnEject)
END_MESSAGE_MAP()

CNikonToolsPage::CNikonToolsPage(CTabPageDialog* host)
    : CDevicePage(IDD_NK_TOOLS, host), m_pFilmTypes(nullptr), m_pEdit(nullptr), m_pSlider(nullptr) {
  std::unique_ptr<CWnd> combo(zb::NewOrThrow<CWnd>());
  std::unique_ptr<CNumberEdit> edit(zb::NewOrThrow<CNumberEdit>());
  m_pSlider = zb::NewOrThrow<CSliderBar>();
  m_pFilmTypes = combo.release();
  m_pEdit = edit.release();
  RegisterSliderBarClass();
}

CNikonToolsPage::~CNikonToolsPage() {
  delete m_pFilmTypes;
  delete m_pEdit;
  delete m_pSlider;
}

CNikonScanner* CNikonToolsPage::Scanner() const { return static_cast<CNikonScanner*>(m_pDriver); }

void CNikonToolsPage::OnInitPage() {
  if (m_dwPageError != kPageGood) return;
  if (!m_pHost || !m_pHost->m_hWnd || !IsWindow(m_pHost->m_hWnd)) {
    m_dwPageError = kPageNoParent;
    Log("No parent.");
    return;
  }
  CNikonScanner* scanner = Scanner();
  if (!scanner) return;
  const HWND host = m_pHost->m_hWnd;
  Bind(m_pEdit, IDC_NK_EXPOSURE_EDIT, m_pHost);
  Bind(m_pSlider, IDC_NK_EXPOSURE, m_pHost);
  m_pEdit->SetSlider(m_pSlider);
  m_pSlider->SetBuddy(m_pEdit);
  CSliderBar::InitDlgSlider(host, IDC_NK_EXPOSURE, 25, 100, static_cast<short>(scanner->m_wExposureTime), m_pSlider);
  CheckDlgButton(host, IDC_NK_AVERAGING, scanner->m_wAverageOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(host, IDC_NK_ANALOG_GAMMA, scanner->m_wGammaTypeIndex ? BST_CHECKED : BST_UNCHECKED);
  Bind(m_pFilmTypes, IDC_NK_FILM_TYPES, m_pHost);
  const HWND list = GetDlgItem(host, IDC_NK_FILM_TYPES);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  for (UINT id : {IDS_NK_POSITIVE, IDS_NK_NEGATIVE})
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(afx::LoadString(id).c_str()));
  const LRESULT current = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (current != static_cast<LRESULT>(scanner->m_wFilmTypeIndex))
    SendMessageA(list, CB_SETCURSEL, scanner->m_wFilmTypeIndex, 0);
}

void CNikonToolsPage::SaveControlValues() {
  CNikonScanner* scanner = Scanner();
  if (m_dwPageError != kPageGood || !scanner || !m_pHost || !m_pHost->m_hWnd) return;
  scanner->m_wExposureTime = EditValue(m_pHost->m_hWnd, IDC_NK_EXPOSURE_EDIT);
}

void CNikonToolsPage::OnDestroyPage() {
  if (m_dwPageError == kPageGood) {
    SaveControlValues();
    m_pEdit->SetSlider(nullptr);
  }
  CDevicePage::OnDestroyPage();
}

LRESULT CNikonToolsPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL) {
    const short code = static_cast<short>(LOWORD(wParam));
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (code == kThumbTrack) {
      if (m_pSlider->m_hWnd && m_pSlider->m_hWnd == control) m_pSlider->SetPos(SliderGetTrackPos(control), TRUE);
      return 0;
    }
    if (code == kEndScroll) {
      SaveControlValues();
      return 0;
    }
  }
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

void CNikonToolsPage::OnAveraging() {
  CNikonScanner* scanner = Scanner();
  if (!scanner || !m_pHost) return;
  scanner->m_wAverageOn = scanner->m_wAverageOn ? 0 : 1;
  CheckDlgButton(m_pHost->m_hWnd, IDC_NK_AVERAGING, scanner->m_wAverageOn ? BST_CHECKED : BST_UNCHECKED);
}

void CNikonToolsPage::OnAnalogGamma() {
  CNikonScanner* scanner = Scanner();
  if (!scanner || !m_pHost) return;
  scanner->m_wGammaTypeIndex = scanner->m_wGammaTypeIndex ? 0 : 1;
  CheckDlgButton(m_pHost->m_hWnd, IDC_NK_ANALOG_GAMMA, scanner->m_wGammaTypeIndex ? BST_CHECKED : BST_UNCHECKED);
}

void CNikonToolsPage::OnFilmType() {
  CNikonScanner* scanner = Scanner();
  if (!scanner || !m_pHost) return;
  const LRESULT index = SendDlgItemMessageA(m_pHost->m_hWnd, IDC_NK_FILM_TYPES, CB_GETCURSEL, 0, 0);
  if (index >= 0) scanner->m_wFilmTypeIndex = static_cast<WORD>(index);
}

void CNikonToolsPage::OnMeasure() {
  CNikonScanner* scanner = Scanner();
  if (!scanner) return;
  scanner->MeasureFilm();
  if (m_pSlider->m_hWnd) m_pSlider->SetPos(static_cast<short>(scanner->m_wExposureTime), TRUE);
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
  try {
    // Each dialog gets pages of its own: the pages of an earlier dialog
    // belonged to its host.
    Guarded([&] {
      ClearPages();
      return 0;
    });
    auto add = [&](UINT caption, CDevicePage* page) {
      std::unique_ptr<CDevicePage> owned(page);
      page->SetDriver(this);
      page->SetBroadcast(m_pfnBroadcast);
      const std::string text = zb::GuardMemory([&] { return afx::LoadString(caption); });
      if (!m_pPageList->Add(text.c_str(), page)) zb::ThrowMemoryException();
      owned.release();
    };
    CObject* logo = CreateLogoPage(host, this, m_pfnBroadcast);
    if (!logo) zb::ThrowMemoryException();
    {
      std::unique_ptr<CObject> owned(logo);
      const std::string text = zb::GuardMemory([] { return afx::LoadString(IDS_NK_CUSTOM); });
      if (!m_pPageList->Add(text.c_str(), logo)) zb::ThrowMemoryException();
      owned.release();
    }
    add(IDS_NK_TOOLS, zb::GuardMemory([&] { return new CNikonToolsPage(host); }));
    add(IDS_NK_COLOR, zb::GuardMemory([&] { return new CNikonAdjustPage(host); }));
    add(IDS_NK_FILM, zb::GuardMemory([&] { return new CNikonBalancePage(host); }));
    add(IDS_NK_GRAY, zb::GuardMemory([&] { return new CNikonMonoImagePage(host); }));
    m_pDriverLog->WriteDriverLine("Created pages OK.");
    return 1;
  } catch (CException* e) {
    if (!zb::IsMemoryException(e)) throw;
    e->Delete();
  } catch (const std::bad_alloc&) {
  }
  m_dwError = kExPageFailed;
  m_pDriverLog->DumpSettings("Failed to load a page.");
  return 0;
}
