#include "devframe/sliderpage.h"

#include <algorithm>
#include <new>
#include <string>

#include "afx/catchall.h"
#include "except/zexception.h"

IMPLEMENT_DYNAMIC(CSliderPage, CDevicePage)

namespace {

const char kNoMemory[] = "Memory exception during item allocation.";
const char kCreated[] = "Creation OK.";
const char kDestroyed[] = "Destruction OK.";

short Clamp(long value, short minimum, short maximum) {
  return static_cast<short>(std::min<long>(std::max<long>(value, minimum), maximum));
}

}  // namespace

CSliderPage::CSliderPage(UINT templateId, CTabPageDialog* host) : CDevicePage(templateId, host) {
  RegisterSliderBarClass();
}

CSliderPage::~CSliderPage() {
  // The controls go while the slider objects still name them.
  if (m_pControls) afx::CatchAllVoid([&] { CDevicePage::DestroyControls(); });
  DetachControls();
}

int CSliderPage::AddSlider(const SliderSpec& spec, Getter get, Setter set) {
  try {
    auto entry = std::make_unique<Entry>();
    entry->spec = spec;
    entry->get = std::move(get);
    entry->set = std::move(set);
    entry->slider = std::make_unique<CSliderBar>();
    entry->edit = std::make_unique<CNumberEdit>();
    m_sliders.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    m_dwPageError = kPageNoMemory;
    Log(kNoMemory);
    throw;
  }
  return GetSliderCount() - 1;
}

int CSliderPage::AddSlider(const SliderSpec& spec, WORD CDeviceDriver::*field) {
  return AddSlider(
      spec, [this, field] { return static_cast<short>(m_pDriver->*field); },
      [this, field](short v) { m_pDriver->*field = static_cast<WORD>(v); });
}

int CSliderPage::AddLowByteSlider(const SliderSpec& spec, WORD CDeviceDriver::*field) {
  return AddSlider(
      spec, [this, field] { return static_cast<short>(LOBYTE(m_pDriver->*field)); },
      [this, field](short v) { m_pDriver->*field = static_cast<WORD>(v); });
}

void CSliderPage::SetSliderActive(int index, bool active) {
  if (index < 0 || index >= GetSliderCount()) return;
  Entry& e = *m_sliders[static_cast<size_t>(index)];
  e.active = active;
  if (m_bAttached) {
    e.slider->EnableWindow(active);
    e.edit->EnableWindow(active);
  }
}

void CSliderPage::SetButtons(UINT defaultsId, UINT restoreId) {
  m_nDefaultsId = defaultsId;
  m_nRestoreId = restoreId;
}

short CSliderPage::GetValue(int index) const {
  if (!m_pDriver || index < 0 || index >= GetSliderCount()) return 0;
  const Entry& e = *m_sliders[static_cast<size_t>(index)];
  return e.get ? e.get() : 0;
}

void CSliderPage::StoreValue(int index, short value) {
  if (!m_pDriver || index < 0 || index >= GetSliderCount()) return;
  Entry& e = *m_sliders[static_cast<size_t>(index)];
  if (e.set) e.set(m_bUncheckedValues ? value : Clamp(value, e.spec.minimum, e.spec.maximum));
}

bool CSliderPage::ControlsAttached() const { return m_bAttached && m_dwPageError == kPageGood; }

void CSliderPage::OnInitPage() {
  if (!HostWindowReady()) return;
  HWND host = m_pHost->m_hWnd;
  CDevicePage::OnInitPage();
  // The objects of an earlier showing named controls that are gone.
  DetachControls();
  for (auto& e : m_sliders) {
    if (!e->edit->SubclassDlgItem(e->spec.editId, m_pHost)) {
      ControlMissing();
      DetachControls();
      return;
    }
    e->edit->SetSlider(e->slider.get());
    // A typed value is held to what the slider offers.
    e->edit->m_nMin = e->spec.minimum;
    e->edit->m_nMax = e->spec.maximum;
  }
  for (auto& e : m_sliders) e->slider->SetBuddy(e->edit.get());
  for (auto& e : m_sliders) {
    if (!e->slider->SubclassDlgItem(e->spec.sliderId, m_pHost)) {
      ControlMissing();
      DetachControls();
      return;
    }
  }
  m_bAttached = true;
  for (int i = 0; i < GetSliderCount(); ++i) {
    Entry& e = *m_sliders[static_cast<size_t>(i)];
    const short value = Clamp(GetValue(i), e.spec.minimum, e.spec.maximum);
    CSliderBar::InitDlgSlider(host, static_cast<int>(e.spec.sliderId), e.spec.minimum, e.spec.maximum, value,
                              e.slider.get());
    if (!e.active) {
      e.slider->EnableWindow(FALSE);
      e.edit->EnableWindow(FALSE);
    }
  }
  if (m_bLifecycleLog) Log(kCreated);
}

void CSliderPage::SaveControlValues() {
  if (!ControlsAttached()) return;
  for (int i = 0; i < GetSliderCount(); ++i) {
    Entry& e = *m_sliders[static_cast<size_t>(i)];
    if (!e.edit->m_hWnd) continue;
    const std::string text = e.edit->GetWindowText();
    const int32_t typed = CNumberEdit::ParseNumber(text.c_str());
    StoreValue(i, m_bUncheckedValues ? static_cast<short>(typed) : Clamp(typed, e.spec.minimum, e.spec.maximum));
  }
}

void CSliderPage::OnDestroyPage() {
  if (m_dwPageError != kPageGood) {
    DetachControls();
    return;
  }
  SaveControlValues();
  DetachControls();
  CDevicePage::OnDestroyPage();
  if (m_bLifecycleLog) Log(kDestroyed);
}

void CSliderPage::DetachControls() {
  m_bAttached = false;
  for (auto& e : m_sliders) {
    e->edit->SetSlider(nullptr);
    e->slider->SetBuddy(nullptr);
    if (e->slider->m_hWnd) e->slider->UnsubclassWindow();
    if (e->edit->m_hWnd) e->edit->UnsubclassWindow();
  }
}

int CSliderPage::FindSlider(HWND window) const {
  if (!window) return -1;
  for (int i = 0; i < GetSliderCount(); ++i)
    if (m_sliders[static_cast<size_t>(i)]->slider->m_hWnd == window) return i;
  return -1;
}

LRESULT CSliderPage::ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool scroll = message == WM_HSCROLL || (m_bVerticalScrolls && message == WM_VSCROLL);
  if (scroll && ControlsAttached()) {
    const int index = FindSlider(reinterpret_cast<HWND>(lParam));
    if (index >= 0) {
      CSliderBar* slider = m_sliders[static_cast<size_t>(index)]->slider.get();
      switch (LOWORD(wParam)) {
        case SB_THUMBTRACK:
          // The thumb follows the pointer; SetPos ends in SB_ENDSCROLL,
          // which stores the value.
          slider->SetPos(SliderGetTrackPos(slider->m_hWnd), TRUE);
          return 0;
        case SB_ENDSCROLL:
          SaveControlValues();
          return 0;
        default:
          return OnOtherScroll(message, wParam, lParam);
      }
    }
  }
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

LRESULT CSliderPage::OnOtherScroll(UINT message, WPARAM wParam, LPARAM lParam) {
  return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
}

HWND CSliderPage::Item(UINT id) const {
  return m_pHost && m_pHost->m_hWnd ? GetDlgItem(m_pHost->m_hWnd, static_cast<int>(id)) : nullptr;
}

bool CSliderPage::IsChecked(UINT id) const {
  HWND item = Item(id);
  return item && SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CSliderPage::Check(UINT id, bool on) {
  if (HWND item = Item(id)) SendMessageA(item, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CSliderPage::Enable(UINT id, bool on) {
  if (HWND item = Item(id)) EnableWindow(item, on);
}

BOOL CSliderPage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (code == BN_CLICKED && !handlerInfo && id != 0) {
    if (id == m_nDefaultsId) {
      OnDefaults();
      return TRUE;
    }
    if (id == m_nRestoreId) {
      OnRestore();
      return TRUE;
    }
  }
  return CDevicePage::OnCmdMsg(id, code, extra, handlerInfo);
}

void CSliderPage::ShowValue(int index, short value) {
  Entry& e = *m_sliders[static_cast<size_t>(index)];
  if (m_bAttached && e.slider->m_hWnd) e.slider->SetPos(value, TRUE);
}

void CSliderPage::OnDefaults() {
  if (m_dwPageError != kPageGood) return;
  for (int i = 0; i < GetSliderCount(); ++i) {
    Entry& e = *m_sliders[static_cast<size_t>(i)];
    if (!e.active) continue;
    StoreValue(i, e.spec.defaultValue);
    ShowValue(i, GetValue(i));
  }
}

void CSliderPage::OnRestore() {
  if (m_dwPageError != kPageGood) return;
  if (m_nRestoreSection) SetSection(m_nRestoreSection);
  for (int i = 0; i < GetSliderCount(); ++i) {
    Entry& e = *m_sliders[static_cast<size_t>(i)];
    if (!e.active || !e.spec.profileKeyId) continue;
    StoreValue(i, ReadInt(e.spec.defaultValue, e.spec.profileKeyId));
    ShowValue(i, GetValue(i));
  }
}
