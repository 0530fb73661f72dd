#include "devcommon/sliderpage.h"

#include <memory>
#include <string>

#include "afx/module.h"
#include "except/zexception.h"

void AddDevicePage(CDeviceDriver* driver, CDevicePage* page, UINT titleId) {
  std::unique_ptr<CDevicePage> owned(page);
  page->SetDriver(driver);
  page->SetBroadcast(driver->m_pfnBroadcast);
  const std::string title = zb::GuardMemory([&] { return afx::LoadString(titleId); });
  if (!driver->m_pPageList || !driver->m_pPageList->Add(title.c_str(), page)) zb::ThrowMemoryException();
  owned.release();
}

IMPLEMENT_DYNAMIC(CSliderEditPage, CDevicePage)

CSliderEditPage::CSliderEditPage(UINT templateId, UINT nameId, CTabPageDialog* host)
    : CDevicePage(templateId, host), m_bVerticalScrolls(false) {
  SetPageName(nameId);
  RegisterSliderBarClass();
}

CSliderEditPage::~CSliderEditPage() {
  for (Slider& s : m_sliders) {
    delete s.bar;
    delete s.number;
  }
}

void CSliderEditPage::AddSlider(UINT slider, UINT edit, short minimum, short maximum) {
  Slider s = {slider, edit, minimum, maximum, nullptr, nullptr};
  try {
    s.bar = zb::NewOrThrow<CSliderBar>();
    s.number = zb::NewOrThrow<CNumberEdit>();
    s.number->m_nMin = minimum;
    s.number->m_nMax = maximum;
    zb::GuardMemory([&] {
      m_sliders.push_back(s);
      return 0;
    });
  } catch (CException* e) {
    delete s.bar;
    delete s.number;
    if (zb::IsMemoryException(e)) {
      m_dwPageError = kPageNoMemory;
      Log("Memory exception during item allocation.");
    }
    throw;
  }
}

bool CSliderEditPage::AttachControls() {
  if (!m_pHost || !m_pHost->m_hWnd || !IsWindow(m_pHost->m_hWnd)) {
    m_dwPageError = kPageNoParent;
    Log("No parent.");
    return false;
  }
  bool ok = true;
  for (Slider& s : m_sliders) {
    // The objects of an earlier showing went with their controls.
    if (s.number->m_hWnd) s.number->UnsubclassWindow();
    if (s.bar->m_hWnd) s.bar->UnsubclassWindow();
    ok = s.number->SubclassDlgItem(s.edit, m_pHost) && ok;
    ok = s.bar->SubclassDlgItem(s.slider, m_pHost) && ok;
    s.bar->SetBuddy(s.number);
    s.number->SetSlider(s.bar);
  }
  if (!ok) {
    m_dwPageError = kPageNoControl;
    Log("Failed to access visual item.");
  }
  return ok;
}

void CSliderEditPage::InitSlider(size_t i, short position) {
  const Slider& s = m_sliders[i];
  CSliderBar::InitDlgSlider(m_pHost->m_hWnd, static_cast<int>(s.slider), s.minimum, s.maximum, position, s.bar);
}

void CSliderEditPage::MoveSlider(size_t i, short position) {
  if (m_sliders[i].bar->m_hWnd) m_sliders[i].bar->SetPos(position, TRUE);
}

short CSliderEditPage::EditValue(size_t i) const {
  char text[16] = {};
  GetDlgItemTextA(m_pHost->m_hWnd, static_cast<int>(m_sliders[i].edit), text, sizeof text);
  long value = CNumberEdit::ParseNumber(text);
  // What the edit holds before it lost the focus is kept within the
  // setting's range too.
  if (value < m_sliders[i].minimum) value = m_sliders[i].minimum;
  if (value > m_sliders[i].maximum) value = m_sliders[i].maximum;
  return static_cast<short>(value);
}

LRESULT CSliderEditPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool scroll = message == WM_HSCROLL || (m_bVerticalScrolls && message == WM_VSCROLL);
  if (scroll && lParam && Usable()) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    for (Slider& s : m_sliders) {
      if (s.bar->m_hWnd != from) continue;
      const int code = LOWORD(wParam);
      if (code == SB_THUMBTRACK) {
        s.bar->SetPos(SliderGetTrackPos(from), TRUE);
        return 0;
      }
      if (code == SB_ENDSCROLL) {
        SaveControlValues();
        return 0;
      }
      return OtherScroll(message, wParam, lParam);
    }
  }
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

LRESULT CSliderEditPage::OtherScroll(UINT message, WPARAM wParam, LPARAM lParam) {
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

void CSliderEditPage::OnDestroyPage() {
  if (Usable()) {
    for (Slider& s : m_sliders) s.number->SetSlider(nullptr);
    Log("Destruction OK.");
  }
  CDevicePage::OnDestroyPage();
}

HWND CSliderEditPage::Item(UINT id) const {
  return m_pHost && m_pHost->m_hWnd ? GetDlgItem(m_pHost->m_hWnd, static_cast<int>(id)) : nullptr;
}

bool CSliderEditPage::IsChecked(UINT id) const {
  HWND item = Item(id);
  return item && SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CSliderEditPage::Check(UINT id, bool on) {
  if (HWND item = Item(id)) SendMessageA(item, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CSliderEditPage::Enable(UINT id, bool on) {
  if (HWND item = Item(id)) EnableWindow(item, on);
}

