#include "mainui.h"
#include "pages/controlfont.h"
#include "pages/notify_codes.h"

#include "dialog_math.h"

#include <algorithm>

#include "afx/help.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/wnd.h"
#include "afx/seams.h"
#include "binding/scannerds.h"
#include "ctl3d/ctl3d.h"
#include "deviceproxy.h"
#include "enginepages.h"
#include "dib_util.h"
#include "engine/basepage.h"
#include "engine/progressdlg.h"
#include "entry/instance.h"
#include "acquire/image_info.h"
#include "params/scan_parameters.h"
#include "support/error_log.h"
#include "support/profile.h"
#include "support/string_ids.h"

IMPLEMENT_DYNAMIC(CZMainUIException, CZException)

namespace {


// The path with everything after its last "." replaced (unchanged without one).
std::string ReplaceExtension(const std::string& path, const char* extension) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot + 1) + extension;
}

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
  ::SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// CZMainUIException

CZMainUIException::CZMainUIException(CMainUI* owner, DWORD code) : CZException(nullptr, code, nullptr) {
  BindOwner(owner);
}

CZMainUIException::~CZMainUIException() = default;

const char* CZMainUIException::GetErrorName() const {
  switch (m_dwCode) {
    case EX_INITIALIZE: return "EX_INITIALIZE";
    case EX_PREVIEW: return "EX_PREVIEW";
    case EX_IMAGE_TOO_BIG: return "EX_IMAGE_TOO_BIG";
    default: return CZException::GetErrorName();
  }
}

ILogSink* CZMainUIException::GetLog() const { return OwnerLog(); }

void CZMainUIException::LogDetails() { WriteLogLine("CMainUI"); }

namespace {

// Made, logged and dropped at once: the handlers show nothing to the user.
void LogMainUIException(CMainUI* owner, DWORD code) {
  try {
    CZMainUIException* e = new CZMainUIException(owner, code);
    e->Log();
    e->Delete();
  } catch (...) {
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CExPreview

RECT CExPreview::GetSelection() {
  if (m_pInstance && m_pDialog) return m_pDialog->GetFrameRect();
  return m_rcSelection;
}

void CExPreview::OnFrameChanged(RECT r) {
  if (!m_pInstance || !m_pDialog || m_pDialog->IsShowingFrame()) return;
  const pagenotify::Rect p = pagenotify::ToNotifyRect(r);
  m_pDialog->Broadcast(pagenotify::kFrame, 0, pagenotify::PointerParam(&p));
}

ILogSink* CExPreview::GetExceptionLog() const { return m_pDialog ? m_pDialog->GetExceptionLog() : nullptr; }

bool CExPreview::FrameSizeLocked() { return m_pDialog && m_pDialog->IsPaperChosen(); }

// ---------------------------------------------------------------------------
// CMainUI

CMainUI::CMainUI(CDataSourceInstance* instance, CWnd* parent)
    : CTabPageDialog(IDD_MAINUI, parent), m_pInstance(instance) {
  m_bPagesLockUpdate = 1;
  m_bBoxedPageArea = 0;
  m_bOwnsPages = 0;
  m_preview.SetDialog(this);
  try {
    RegisterRulerClasses();
    m_pCornerRuler = zb::NewOrThrow<CRulerWnd>();
    m_pVRuler = zb::NewOrThrow<CVRulerWnd>();
    m_pHRuler = zb::NewOrThrow<CHRulerWnd>();
    static const UINT kDepthIds[4] = {IDS_MAINUI_DEPTH_16M, IDS_MAINUI_DEPTH_256COLOR, IDS_MAINUI_DEPTH_256GRAY,
                                      IDS_MAINUI_DEPTH_BW};
    for (int i = 0; i < 4; ++i) m_depthNames[i] = afx::LoadString(kDepthIds[i]);
    if (m_pInstance) {
      m_strPreviewImage = ReplaceExtension(m_pInstance->GetDriverPath(), "BMP");
      if (ScannerDS* driver = m_pInstance->GetDriver()) m_dwBedSize = driver->GetBedSize();
    }
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

CMainUI::~CMainUI() {
  try {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
    // The current section is the device module's.
    zb::ProfileWriteInt(GetProfileSection(), "ActivePage", m_tabList.GetCurSel());
    if (!m_strPreviewImage.empty())
      zb::ProfileWriteString(GetProfileSection(), "PreviewImage", m_strPreviewImage.c_str());
    m_bClosing = 1;
    if (afx::IsReadable(m_pPrescanParams, sizeof *m_pPrescanParams)) {
      CScanParameters* prescan = m_pPrescanParams;
      m_pPrescanParams = nullptr;
      try {
        prescan->Save();
      } catch (CException* e) {
        e->Delete();
      }
      delete prescan;
    }
    DeleteEnginePages();
    DeleteDeviceProxies();
    delete m_pCornerRuler;
    delete m_pVRuler;
    delete m_pHRuler;
    m_pCornerRuler = nullptr;
    m_pVRuler = nullptr;
    m_pHRuler = nullptr;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // The page list only named pages that are gone now.
  m_pages.clear();
  m_pCurrentPage = nullptr;
  if (m_hFont && m_bOwnsFont) DeleteObject(m_hFont);
  m_hFont = nullptr;
}

ILogSink* CMainUI::GetExceptionLog() const { return m_pLog; }

BOOL CMainUI::CreateModeless() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    ShowWindow(SW_SHOW);
    return TRUE;
  }
  return Create(IDD_MAINUI, CWnd::GetDesktopWindow());
}

BOOL CMainUI::OnInitDialog() {
  try {
    m_preview.SetInstance(m_pInstance);
    m_preview.SubclassDlgItem(IDC_MAINUI_PREVIEW, this);
    if (m_pCornerRuler) m_pCornerRuler->SubclassDlgItem(IDC_MAINUI_CORNER_RULER, this);
    if (m_pVRuler) m_pVRuler->SubclassDlgItem(IDC_MAINUI_VRULER, this);
    if (m_pHRuler) m_pHRuler->SubclassDlgItem(IDC_MAINUI_HRULER, this);
    LayoutRulers();
    if (m_pInstance) {
      // The prescan set, with its own keys under "PRES".
      if (!m_pPrescanParams) {
        m_pPrescanParams = zb::NewOrThrow<CScanParameters>(m_pInstance);
        m_pPrescanParams->GetProfileKey().SetPrefixId(IDS_PREFIX_PRES);
        m_pPrescanParams->Load();
      }
      m_pScanParams = m_pInstance->GetScanParameters();
    }
    ScannerDS* driver = m_pInstance ? m_pInstance->GetDriver() : nullptr;
    if (driver) {
      const char* vendor = driver->GetVendorID();
      const char* product = driver->GetProductID();
      if (vendor) SetItemText(IDC_MAINUI_VENDOR, vendor);
      if (product) SetItemText(IDC_MAINUI_PRODUCT, product);
    }
    SetTabListId(IDC_MAINUI_TABLIST);
    SetPageAreaId(IDC_MAINUI_PAGE_AREA);
    {
      // The host's initialisation sees this dialog as the main window.
      CWnd* previous = afx::GetMainWnd();
      afx::SetMainWnd(this);
      struct Restore {
        CWnd* previous;
        ~Restore() { afx::SetMainWnd(previous); }
      } restore{previous};
      CTabPageDialog::OnInitDialog();
    }
    SetDialogFont(nullptr, TRUE);
    CenterWindow();
    if (m_pInstance && m_pInstance->GetImageInfo()) m_strTempDir = m_pInstance->GetImageInfo()->GetDirectory();
    CreateEnginePages();
    const std::string depth = GetDepthName(m_pScanParams);
    SendNotify(pagenotify::kDepth, 0, pagenotify::PointerParam(depth.c_str()));
    if (driver && driver->IsLoaded() && driver->GetDevice())
      SendNotify(pagenotify::kBWHalftone, driver->GetDevice()->m_nBWHalftone, 0);
    if (!m_pSystemPage && (m_pSystemPage = NewSystemPage(this)) != nullptr)
      AddEnginePage(IDS_MAINUI_TAB_ABOUT, m_pSystemPage);
    const int active = zb::ProfileGetInt(GetProfileSection(), "ActivePage", 0);
    SelectPage(active >= 0 && active < GetPageCount() ? active : 0);
    LoadPreviewImage();
    UpdateFreeMemory();
    UpdateFreeDisk(m_strTempDir);
    UpdateImageSize();
    if (driver) m_dwBedSize = driver->GetBedSize();
    RefreshPreview();
    RECT frame = GetFrameRect();
    const pagenotify::Rect p = pagenotify::ToNotifyRect(frame);
    SendNotify(pagenotify::kFrame, 0, pagenotify::PointerParam(&p));
    m_bInitialised = 1;
    Ctl3dSubclassDlg(m_hWnd, 0xFFFF);
  } catch (CException* e) {
    e->Delete();
    LogMainUIException(this, CZMainUIException::EX_INITIALIZE);
  } catch (...) {
    LogMainUIException(this, CZMainUIException::EX_INITIALIZE);
  }
  return TRUE;
}

void CMainUI::SetItemText(int id, const std::string& text) {
  if (m_hWnd) SetDlgItemTextA(m_hWnd, id, text.c_str());
}

void CMainUI::EnableItem(int id, BOOL enable) {
  if (HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) ::EnableWindow(item, enable);
}

void CMainUI::SetDialogFont(HWND control, BOOL redraw) {
  if (!m_hFont) {
    bool stock = false;
    m_hFont = pages::CreateControlFont(m_hWnd, &stock);
    m_bOwnsFont = m_hFont != nullptr && !stock;
  }
  if (!m_hFont) return;
  if (control) {
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), redraw);
    return;
  }
  EnumChildWindows(m_hWnd, SetFontOfChild, reinterpret_cast<LPARAM>(m_hFont));
}

void CMainUI::PrepareControl(HWND control) {
  SetDialogFont(control, FALSE);
  Ctl3dSubclassCtl(control);
}

// ---- scan buttons and busy state ----------------------------------------------

void CMainUI::DisableScanButtons() { SetScanButtons(FALSE); }


void CMainUI::SetScanButtons(BOOL enable) {
  EnableItem(IDC_MAINUI_SCAN, enable);
  EnableItem(IDCANCEL, enable);
  EnableItem(IDC_MAINUI_PRESCAN, enable);
}

BOOL CMainUI::BeginScanUI() {
  ShowScanning(true);
  return TRUE;
}

BOOL CMainUI::EndScanUI() {
  ShowScanning(false);
  return TRUE;
}

void CMainUI::ShowScanning(bool scanning) {
  const BOOL enable = scanning ? FALSE : TRUE;
  m_preview.EnableWindow(enable);
  EnableItem(IDC_MAINUI_TABLIST, enable);
  SetScanButtons(enable);
  SendNotify(scanning ? pagenotify::kBeginScan : pagenotify::kEndScan, 0, 0);
  UpdateFreeMemory();
  UpdateFreeDisk(m_strTempDir);
  UpdateImageSize();
}

// ---- status lines ---------------------------------------------------------------

std::string CMainUI::FormatThousands(uint64_t value) { return mainui::FormatThousands(value); }

void CMainUI::UpdateFreeMemory() {
  uint64_t v = afx::FreeMemory();
  if (m_dwFreeMemory != 0 && m_dwFreeMemory == v) return;
  m_dwFreeMemory = v;
  SetItemText(IDC_MAINUI_FREE_MEMORY, "Available Memory:  " + FormatThousands(v));
}

void CMainUI::UpdateFreeDisk(const std::string& directory) {
  uint64_t v = 0;
  if (directory.size() >= 2 && directory[1] == ':') {
    std::string root = directory.substr(0, 2) + "\\";
    ULARGE_INTEGER available = {};
    if (GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr)) v = available.QuadPart;
  }
  if (m_dwFreeDisk != 0 && m_dwFreeDisk == v) return;
  m_dwFreeDisk = v;
  SetItemText(IDC_MAINUI_FREE_DISK, "Available Disk Space:  " + FormatThousands(v));
}

void CMainUI::UpdateImageSize() {
  uint64_t v = 0;
  if (m_pScanParams) {
    CScanParameters& s = *m_pScanParams;
    s.SetPixelUnits(1);
    uint64_t width = static_cast<uint64_t>(std::max<LONG>(0, s.GetWidth()));
    s.SetPixelUnits(1);
    uint64_t height = static_cast<uint64_t>(std::max<LONG>(0, s.GetHeight()));
    s.SetPixelUnits(0);
    uint64_t row = (width * s.GetBitsPerPixel() + 31) / 32 * 4;
    v = row * height;
  }
  if (m_dwImageSize != 0 && m_dwImageSize == v) return;
  m_dwImageSize = v;
  SetItemText(IDC_MAINUI_IMAGE_SIZE, "Image Size :  " + FormatThousands(v));
}

// ---- frame, bed and preview -------------------------------------------------------

RECT CMainUI::GetFrameRect() {
  RECT r = {};
  if (!m_pScanParams) return r;
  CScanParameters& s = *m_pScanParams;
  s.SetRotated(1);
  r.left = s.GetXOrigin();
  s.SetRotated(1);
  r.top = s.GetYOrigin();
  s.SetRotated(1);
  r.right = s.GetRight();
  s.SetRotated(1);
  r.bottom = s.GetBottom();
  s.SetRotated(0);
  return r;
}

void CMainUI::SetFrameRect(const RECT& f, bool rotatedView) {
  if (!m_pScanParams) return;
  CScanParameters& s = *m_pScanParams;
  const WORD view = rotatedView ? 1 : 0;
  s.SetPixelUnits(0);
  // Origin first, then the far edges, so that the size follows the frame.
  s.SetRotated(view);
  s.SetXOrigin(f.left);
  s.SetRotated(view);
  s.SetYOrigin(f.top);
  s.SetRotated(view);
  s.SetRight(f.right);
  s.SetRotated(view);
  s.SetBottom(f.bottom);
  s.SetRotated(0);
}

RECT CMainUI::GetBedRect() {
  if (ScannerDS* driver = m_pInstance ? m_pInstance->GetDriver() : nullptr)
    if (driver->IsLoaded()) m_dwBedSize = driver->GetBedSize();
  const LONG width = HIWORD(m_dwBedSize), length = LOWORD(m_dwBedSize);
  const WORD rotation = GetRotationCode();
  if (rotation == 1 || rotation == 4) return {0, 0, length, width};
  return {0, 0, width, length};
}

void CMainUI::LoadPreviewImage() {
  if (m_strPreviewImage.empty()) return;
  HANDLE file = CreateFileA(m_strPreviewImage.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  HGLOBAL dib = nullptr;
  BITMAPFILEHEADER header = {};
  DWORD got = 0;
  DWORD size = GetFileSize(file, nullptr);
  if (ReadFile(file, &header, sizeof header, &got, nullptr) && got == sizeof header && header.bfType == 0x4D42 &&
      size > sizeof header + sizeof(BITMAPINFOHEADER) && size != INVALID_FILE_SIZE) {
    DWORD rest = size - sizeof header;
    dib = GlobalAlloc(GMEM_MOVEABLE, rest);
    void* block = dib ? GlobalLock(dib) : nullptr;
    bool ok = block && ReadFile(file, block, rest, &got, nullptr) && got == rest;
    if (block) GlobalUnlock(dib);
    if (!ok && dib) {
      GlobalFree(dib);
      dib = nullptr;
    }
  }
  CloseHandle(file);
  if (!dib) return;
  m_strShownImage = m_strPreviewImage;
  m_preview.SetPreviewDib(dib);
}

void CMainUI::RefreshPreview() {
  if (!m_preview.GetSafeHwnd()) return;
  m_preview.SetBedAndFrame(6, GetFrameRect(), GetBedRect());
  m_preview.SetPreviewDib(m_preview.GetPreviewDib());
  m_preview.SelectionToFrame();
  m_preview.Invalidate(TRUE);
}

// ---- help -----------------------------------------------------------------------

std::string CMainUI::HelpFilePath() const {
  return m_pInstance ? ReplaceExtension(m_pInstance->GetDriverPath(), "hlp") : std::string();
}

void CMainUI::OnHelpIndex() { afx::WinHelp(m_hWnd, HelpFilePath().c_str(), HELP_INDEX, 0); }

BOOL CMainUI::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message == WM_KEYUP && msg->wParam == VK_F1) {
    if (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) OnHelpKey();
    return CTabPageDialog::PreTranslateMessage(msg);
  }
  if (m_hWnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) && IsDialogMessageA(m_hWnd, msg)) return TRUE;
  return CTabPageDialog::PreTranslateMessage(msg);
}

// ---- palette --------------------------------------------------------------------

void CMainUI::RealizePalette() {
  if (!m_pPalette) m_pPalette = CDIBUtil::GetDisplayPalette();
}

BOOL CMainUI::OnQueryNewPalette() {
  RealizePalette();
  if (!m_pPalette) return static_cast<BOOL>(Default());
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return FALSE;
  HPALETTE old = SelectPalette(dc, m_pPalette, FALSE);
  ::RealizePalette(dc);
  if (old) SelectPalette(dc, old, FALSE);
  ::ReleaseDC(m_hWnd, dc);
  return TRUE;
}

void CMainUI::OnPaletteChanged(HWND changedBy) {
  Default();
  if (changedBy == m_hWnd) return;
  OnQueryNewPalette();
}

LRESULT CMainUI::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUERYNEWPALETTE:
      return OnQueryNewPalette();
    case WM_PALETTECHANGED:
      OnPaletteChanged(reinterpret_cast<HWND>(wParam));
      return 0;
    default:
      return CTabPageDialog::WindowProc(message, wParam, lParam);
  }
}

// ---- commands -------------------------------------------------------------------

void CMainUI::OnCancel() {
  try {
    if (m_pInstance) m_pInstance->NotifyCloseDSRequest();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  EndDialog(IDCANCEL);
}

BOOL CMainUI::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (id == IDC_MAINUI_SCAN) {
    OnScan();
    return TRUE;
  }
  if (id == IDC_MAINUI_PRESCAN) {
    Prescan();
    return TRUE;
  }
  if (id >= ID_MAINUI_HELP_FIRST && id <= ID_MAINUI_HELP_LAST) {
    OnHelpIndex();
    return TRUE;
  }
  return CTabPageDialog::OnCommand(wParam, lParam);
}
