// The main dialog's coupling of the parameter sets to the preview and the
// rulers: depth names, resolution entries, rotation and mirror, the crop
// frame on the preview, the bed check, and the rulers' messages.
#include <cstring>

#include "binding/scannerds.h"
#include "entry/instance.h"
#include "mainui.h"
#include "pages/notify_codes.h"
#include "params/scan_parameters.h"
#include "afx/module.h"
#include "acquire/image_info.h"
#include "support/profile.h"

namespace {

// The rulers' private messages: units code, resolution, extent.
constexpr UINT kRulerSetUnits = WM_USER + 1;
constexpr UINT kRulerSetResolution = WM_USER + 3;
constexpr UINT kRulerSetExtent = WM_USER + 4;
constexpr WORD kRulerUnitsBase = 101;

// Depth names with their pixel types, in the order they are matched.
struct DepthType {
  int nameIndex;  // into the dialog's depth names
  WORD pixelType;
};
constexpr DepthType kDepthTypes[4] = {{0, 2}, {1, 3}, {2, 1}, {3, 0}};

}  // namespace

std::string CMainUI::GetDepthName(CScanParameters* set) const {
  const WORD type = set ? set->GetPixelType() : 0;
  switch (type) {
    case 1: return m_depthNames[2];
    case 2: return m_depthNames[0];
    case 3: return m_depthNames[1];
    default: return m_depthNames[3];
  }
}

void CMainUI::SetDepthByName(CScanParameters* set, const char* name) {
  if (!set || !name) return;
  for (const DepthType& d : kDepthTypes)
    if (m_depthNames[d.nameIndex] == name) {
      set->SetPixelType(d.pixelType);
      return;
    }
}

void CMainUI::SetResolutionFromEntry(CScanParameters* set, DWORD entry) {
  if (!set) return;
  // A set snaps both axes to one of the device's resolutions at each call:
  // the entry's X, given last, is the one it keeps.
  set->SetYResolution(LOWORD(entry));
  set->SetXResolution(HIWORD(entry));
}

WORD CMainUI::GetRotationCode() const {
  switch (m_pScanParams ? m_pScanParams->GetRotation() : 0) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}

void CMainUI::SetRotationCode(WORD code) {
  if (m_pPrescanParams) m_pPrescanParams->SetRotation(0);
  if (!m_pScanParams) return;
  switch (code) {
    case 0: m_pScanParams->SetRotation(0); break;
    case 1: m_pScanParams->SetRotation(1); break;
    case 2: m_pScanParams->SetRotation(2); break;
    case 4: m_pScanParams->SetRotation(3); break;
    default: break;
  }
}

void CMainUI::SetMirrorFlag(WORD mirror) {
  if (m_pScanParams) m_pScanParams->SetMirror(mirror);
  if (m_pPrescanParams) m_pPrescanParams->SetMirror(0);
}

void CMainUI::SetPreviewFrame() {
  if (!m_preview.GetSafeHwnd()) return;
  pages::SendingScope showing(m_bShowingFrame);
  m_preview.SetFrame(GetFrameRect());
}

void CMainUI::InvalidatePreview() {
  if (m_preview.GetSafeHwnd()) m_preview.Invalidate(TRUE);
}

void CMainUI::CheckBed() {
  const RECT shown = m_preview.GetBedRect();
  const RECT bed = GetBedRect();
  if (EqualRect(&shown, &bed)) return;
  if (!m_strShownImage.empty()) DeleteFileA(m_strShownImage.c_str());
  if (m_pScanParams) SetRulersResolution(m_pScanParams->GetXResolution());
  ScaleRulers(GetRotationCode());
  RECT frame = GetFrameRect();
  if (frame.right > bed.right) frame.right = bed.right;
  if (frame.bottom > bed.bottom) frame.bottom = bed.bottom;
  SetFrameRect(frame, true);
  RefreshPreview();
  frame = GetFrameRect();
  const pagenotify::Rect r = pagenotify::ToNotifyRect(frame);
  SendNotify(pagenotify::kFrame, 0, pagenotify::PointerParam(&r));
}

void CMainUI::SetRulersUnits(WORD unitsIndex) {
  const WPARAM code = static_cast<WORD>(unitsIndex + kRulerUnitsBase);
  for (int id : {IDC_MAINUI_VRULER, IDC_MAINUI_CORNER_RULER, IDC_MAINUI_HRULER})
    if (HWND ruler = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) ::SendMessageA(ruler, kRulerSetUnits, code, 0);
}

void CMainUI::SetRulersResolution(WORD dpi) {
  for (int id : {IDC_MAINUI_VRULER, IDC_MAINUI_HRULER, IDC_MAINUI_CORNER_RULER})
    if (HWND ruler = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) ::SendMessageA(ruler, kRulerSetResolution, dpi, 0);
}

void CMainUI::ScaleRulers(WORD rotationCode) {
  if (!m_hWnd || !m_preview.GetSafeHwnd()) return;
  if (ScannerDS* driver = m_pInstance ? m_pInstance->GetDriver() : nullptr)
    if (driver->IsLoaded()) m_dwBedSize = driver->GetBedSize();
  const DWORD x = m_pScanParams ? m_pScanParams->GetXResolution() : 0;
  const WORD pw = static_cast<WORD>(static_cast<DWORD>(HIWORD(m_dwBedSize)) * x / 1200);
  const WORD pl = static_cast<WORD>(static_cast<DWORD>(LOWORD(m_dwBedSize)) * x / 1200);
  RECT client;
  m_preview.GetClientRect(&client);
  const DWORD cw = static_cast<DWORD>(client.right - client.left);
  const DWORD ch = static_cast<DWORD>(client.bottom - client.top);
  // A preview without a size has no scale to keep.
  if (cw == 0 || ch == 0) return;
  DWORD horizontal = 0, vertical = 0;
  const bool quarter = rotationCode == 1 || rotationCode == 4;
  if (!quarter) {
    if (pw > pl) {
      horizontal = pw;
      vertical = pw * ch / cw;
    } else {
      vertical = pl;
      horizontal = pl * cw / ch;
    }
  } else if (pw > pl) {
    vertical = pw;
    horizontal = pw * ch / cw;
  } else {
    horizontal = pl;
    vertical = pl * cw / ch;
  }
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_MAINUI_HRULER))
    ::SendMessageA(h, kRulerSetExtent, static_cast<WORD>(horizontal), 0);
  if (HWND v = ::GetDlgItem(m_hWnd, IDC_MAINUI_VRULER))
    ::SendMessageA(v, kRulerSetExtent, static_cast<WORD>(vertical), 0);
}

void CMainUI::SelectHalftones(const std::string& depthName, const char* key256, const char* keyBW) {
  ScannerDS* driver = m_pInstance ? m_pInstance->GetDriver() : nullptr;
  CImageInfo* job = m_pInstance ? m_pInstance->GetImageInfo() : nullptr;
  if (driver && driver->IsLoaded()) {
    driver->Set256ColorHalftone(0);
    driver->SetBWHalftone(0);
  }
  if (job) job->SetPaletteMethod(0);
  if (!driver || !driver->IsLoaded()) return;
  auto choose = [&](const char* key, WORD count, char** names, void (ScannerDS::*set)(WORD)) {
    const std::string wanted = zb::ProfileGetString(GetProfileSection(), key, "");
    for (WORD i = 0; names && i < count; ++i)
      if (names[i] && !IsBadStringPtrA(names[i], 256) && wanted == names[i]) {
        (driver->*set)(static_cast<WORD>(i + 1));
        return;
      }
  };
  if (depthName == m_depthNames[1]) {  // "256 Colors"
    const std::string wanted = zb::ProfileGetString(GetProfileSection(), key256, "");
    if (wanted == afx::LoadString(IDS_MAINUI_ORDERED)) {
      if (job) job->SetPaletteMethod(1);  // the engine dithers to 256 colours itself
      return;
    }
    choose(key256, driver->GetNum256ColorHalftones(), driver->Get256ColorHalftones(), &ScannerDS::Set256ColorHalftone);
  } else if (depthName == m_depthNames[3]) {  // "B/W"
    choose(keyBW, driver->GetNumBWHalftones(), driver->GetBWHalftones(), &ScannerDS::SetBWHalftone);
  }
}

void CMainUI::LayoutRulers() {
  if (!m_hWnd) return;
  auto rectOf = [&](int id, RECT* r) {
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item) return (HWND) nullptr;
    ::GetWindowRect(item, r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
    return item;
  };
  RECT corner, vertical, horizontal, preview;
  HWND c = rectOf(IDC_MAINUI_CORNER_RULER, &corner), v = rectOf(IDC_MAINUI_VRULER, &vertical);
  HWND h = rectOf(IDC_MAINUI_HRULER, &horizontal), p = rectOf(IDC_MAINUI_PREVIEW, &preview);
  if (!c || !v || !h || !p) return;
  vertical.left = corner.left;
  vertical.right = corner.right;
  vertical.top = corner.bottom + 1;
  horizontal.left = corner.right + 1;
  horizontal.top = corner.top;
  horizontal.bottom = corner.bottom;
  preview = RECT{corner.right + 1, corner.bottom + 1, horizontal.right, vertical.bottom};
  for (auto m : {std::make_pair(v, vertical), std::make_pair(h, horizontal), std::make_pair(p, preview)})
    ::MoveWindow(m.first, m.second.left, m.second.top, m.second.right - m.second.left, m.second.bottom - m.second.top,
                 TRUE);
}
