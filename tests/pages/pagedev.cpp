// pagedev.dll: the tests' device module with pages. Its device object makes
// three pages on the host it is given: "Image" (a CDevicePage with an edit, a
// slider, a check box, a button and a combo box), an Options page (a
// CDevicePageEx) and the framework's logo page, both under the title
// "Custom". What the pages see is written to a journal that the tests read
// through the export PagedevJournal.
#include <windows.h>

#include <cstdio>
#include <string>

#include "afx/cmdtarget.h"
#include "afx/ddx.h"
#include "afx/module.h"
#include "afx/wnd.h"
#include "devframe/devicepage.h"
#include "devframe/exports.h"
#include "devframe/slider.h"
#include "pagedev_res.h"

namespace {

std::string g_journal;
// The Image page of the latest CreatePages: what PagedevBroadcast sends from.
CDevicePage* g_broadcaster = nullptr;
// The device object, whose bed PagedevSetBed changes.
CDeviceDriver* g_device = nullptr;

void Note(const std::string& line) { g_journal += line + "\n"; }

std::string Num(unsigned long v) { return std::to_string(v); }

// The Image page: brightness (0..255) in an edit and a slider, the feeder
// switch in a check box, both written into the device object.
class CImagePage : public CDevicePage {
  DECLARE_MESSAGE_MAP()
 public:
  explicit CImagePage(CTabPageDialog* host) : CDevicePage(IDD_PAGEDEV_IMAGE, host) {
    RegisterSliderBarClass();
  }
  ~CImagePage() override {
    Note("Image delete");
    if (g_broadcaster == this) g_broadcaster = nullptr;
  }

  void OnInitPage() override {
    if (m_dwPageError) return;
    Note("Image init");
    if (!m_pHost || !m_pHost->m_hWnd) {
      m_dwPageError = kPageNoParent;
      Log("No parent.");
      return;
    }
    if (!m_slider.SubclassDlgItem(IDC_PAGEDEV_SLIDER, m_pHost) || !m_edit.SubclassDlgItem(IDC_PAGEDEV_BRIGHTNESS, m_pHost)) {
      m_dwPageError = kPageNoControl;
      Log("Failed to access visual item.");
      return;
    }
    m_slider.SetBuddy(&m_edit);
    m_edit.SetSlider(&m_slider);
    CSliderBar::InitDlgSlider(m_pHost->m_hWnd, IDC_PAGEDEV_SLIDER, 0, 255,
                              static_cast<short>(m_pDriver ? m_pDriver->m_nBrightness : 0), &m_slider);
    Log("Creation OK.");
  }

  void OnDestroyPage() override {
    if (m_dwPageError) return;
    Note("Image destroy");
    SaveControlValues();
    m_edit.SetSlider(nullptr);
    m_slider.SetBuddy(nullptr);
    if (m_slider.m_hWnd) m_slider.UnsubclassWindow();
    if (m_edit.m_hWnd) m_edit.UnsubclassWindow();
    Log("Destruction OK.");
  }

  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == m_slider.m_hWnd && m_slider.m_hWnd) {
      if (LOWORD(wParam) == SB_THUMBTRACK) {
        m_slider.SetPos(SliderGetTrackPos(m_slider.m_hWnd), TRUE);
        return 0;
      }
      if (LOWORD(wParam) == SB_ENDSCROLL) {
        SaveControlValues();
        return 0;
      }
    }
    return CDevicePage::ProcessExtraMsg(message, wParam, lParam);
  }

  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override {
    Note("Image notify " + Num(code) + " " + Num(wParam) + " " + Num(lParam));
  }

  void DoDataExchange(CDataExchange* pDX) override {
    CDevicePage::DoDataExchange(pDX);
    if (!m_pDriver) return;
    int brightness = m_pDriver->m_nBrightness;
    DDX_Text(pDX, IDC_PAGEDEV_BRIGHTNESS, brightness);
    DDV_MinMaxInt(pDX, brightness, 0, 255);
    int feeder = m_pDriver->m_wADFMode ? 1 : 0;
    DDX_Check(pDX, IDC_PAGEDEV_FEEDER, feeder);
    int quality = m_nQuality;
    DDX_CBIndex(pDX, IDC_PAGEDEV_QUALITY, quality);
    if (pDX->m_bSaveAndValidate) {
      m_pDriver->m_nBrightness = static_cast<WORD>(brightness);
      m_pDriver->m_wADFMode = static_cast<WORD>(feeder);
      m_nQuality = quality;
      if (m_slider.m_hWnd) SliderSetPos(m_slider.m_hWnd, static_cast<short>(brightness), TRUE);
    }
    Note(std::string("Image exchange ") + (pDX->m_bSaveAndValidate ? "save " : "load ") + Num(brightness) + " " +
         Num(feeder) + " " + std::to_string(quality));
  }

  void OnNotify() {
    Note("Image command notify");
    NotifyParent(PAGEDEV_NOTIFY_CODE, PAGEDEV_NOTIFY_WPARAM, PAGEDEV_NOTIFY_LPARAM);
  }

 private:
  void SaveControlValues() {
    if (m_pDriver && m_slider.m_hWnd) m_pDriver->m_nBrightness = static_cast<WORD>(SliderGetPos(m_slider.m_hWnd));
  }

  CSliderBar m_slider;
  CNumberEdit m_edit;
  int m_nQuality = 1;
};

BEGIN_MESSAGE_MAP(CImagePage, CDevicePage)
  ON_BN_CLICKED(IDC_PAGEDEV_NOTIFY, CImagePage::OnNotify)
END_MESSAGE_MAP()

// The Options page: shown inside the engine's page of the same tab.
class COptionsPage : public CDevicePageEx {
 public:
  explicit COptionsPage(CTabPageDialog* host) : CDevicePageEx(IDD_PAGEDEV_OPTIONS, host) {}
  ~COptionsPage() override { Note("Options delete"); }
  void OnInitPage() override { Note("Options init"); }
  void OnDestroyPage() override { Note("Options destroy"); }
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override {
    Note("Options notify " + Num(code) + " " + Num(wParam) + " " + Num(lParam));
  }
  void DoDataExchange(CDataExchange* pDX) override {
    CDevicePageEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PAGEDEV_FAST, m_nFast);
  }

  int m_nFast = 1;
};

class CPageDevice : public CDeviceDriver {
 public:
  ~CPageDevice() override {
    if (g_device == this) g_device = nullptr;
  }
  // With the feeder's page size the bed is half as long.
  WORD SetADFPageSize(WORD index) override {
    m_dwBedSize = MAKELONG(index == 0xFFFF ? 14040 : 7020, 10200);
    return CDeviceDriver::SetADFPageSize(index);
  }
  explicit CPageDevice(const char* engineName) : CDeviceDriver(engineName) {
    g_device = this;
    // A flatbed with a sheet feeder, 8.5 by 11.7 inches, in black and white,
    // grey and colour: enough for the engine's dialog to keep its sets.
    m_dwBedSize = MAKELONG(14040, 10200);
    m_wScannerType = 0x3;
    m_dwBWDepth = 1u << 1;
    m_dwGrayDepth = 1u << 8;
    m_dwColorDepth = 1u << 24;
    for (WORD r : {100, 150, 300}) AddStdRes(r, r);
    m_dwResolution = MAKELONG(100, 100);
  }

  WORD CreatePages(CTabPageDialog* host) override {
    Note("CreatePages");
    CImagePage* image = new CImagePage(host);
    g_broadcaster = image;
    Adopt(image, IDS_PAGEDEV_IMAGE, IDS_PAGEDEV_IMAGE);
    COptionsPage* options = new COptionsPage(host);
    Adopt(options, IDS_PAGEDEV_OPTIONS, IDS_PAGEDEV_LOGO_TITLE);
    if (CObject* logo = CreateLogoPage(host, this, m_pfnBroadcast)) {
      std::string title = afx::LoadString(IDS_PAGEDEV_LOGO_TITLE);
      if (!m_pPageList->Add(title.c_str(), logo)) delete logo;
    }
    return 1;
  }

 private:
  void Adopt(CDevicePage* page, UINT nameId, UINT titleId) {
    page->SetDriver(this);
    page->SetBroadcast(m_pfnBroadcast);
    page->SetPageName(nameId);
    std::string title = afx::LoadString(titleId);
    if (!m_pPageList->Add(title.c_str(), page)) delete page;
  }
};

}  // namespace

CDeviceDriver* CreateDeviceObject(const char* engineName) { return new CPageDevice(engineName); }

extern "C" {

// Window classes outlive FreeLibrary: the module's go when it is freed (not
// when the process ends).
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) afx::UnregisterWindowClasses();
  return TRUE;
}

// The journal of what the pages saw, one line per event; and clearing it.
const char* WINAPI PagedevJournal() { return g_journal.c_str(); }
void WINAPI PagedevClearJournal() { g_journal.clear(); }

// The device's bed (1/1200 inch), changed behind the engine's back.
void WINAPI PagedevSetBed(WORD width, WORD length) {
  if (g_device) g_device->m_dwBedSize = MAKELONG(length, width);
}

// A notification sent by the Image page, as a device page sends one: 1 sent,
// 0 without a page.
WORD WINAPI PagedevBroadcast(WORD code, WORD wParam, DWORD lParam) {
  if (!g_broadcaster) return 0;
  g_broadcaster->NotifyParent(code, wParam, lParam);
  return 1;
}

}
