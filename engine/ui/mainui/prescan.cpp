// The work of a prescan: the whole bed at a resolution that fits the
// preview, into the preview image file.
#include <algorithm>

#include "afx/module.h"
#include "binding/scannerds.h"
#include "engine/progressdlg.h"
#include "entry/instance.h"
#include "dialog_math.h"
#include "mainui.h"
#include "params/scan_parameters.h"
#include "acquire/image_info.h"

namespace {

// The packed DIB scaled to width x height (nearest neighbour) and written as
// a 24-bit BMP file; false when any step fails (nothing is left at path).
// The scaled copy is also handed back as a packed DIB for the preview.
bool WriteScaledBmp(HGLOBAL source, LONG width, LONG height, const std::string& path, HGLOBAL* shown) {
  *shown = nullptr;
  if (!source || width <= 0 || height <= 0) return false;
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(source));
  if (!block) return false;
  const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(block);
  DWORD colours = h->biClrUsed;
  if (colours == 0 && h->biBitCount <= 8) colours = 1u << h->biBitCount;
  const BYTE* bits = block + h->biSize + colours * sizeof(RGBQUAD);
  const DWORD row = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD imageBytes = row * static_cast<DWORD>(height);
  bool ok = false;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + imageBytes);
  BYTE* target = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
  if (target) {
    BITMAPINFOHEADER* out = reinterpret_cast<BITMAPINFOHEADER*>(target);
    *out = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, imageBytes};
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    void* dst = nullptr;
    HBITMAP section = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(out), DIB_RGB_COLORS, &dst, nullptr, 0);
    if (section && dc) {
      HGDIOBJ old = SelectObject(dc, section);
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, 0, 0, width, height, 0, 0, h->biWidth, std::abs(h->biHeight), bits,
                    reinterpret_cast<const BITMAPINFO*>(h), DIB_RGB_COLORS, SRCCOPY);
      GdiFlush();
      std::copy_n(static_cast<const BYTE*>(dst), imageBytes, target + sizeof(BITMAPINFOHEADER));
      SelectObject(dc, old);
      ok = true;
    }
    if (section) DeleteObject(section);
    if (dc) DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    if (ok) {
      BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof file + sizeof *out + imageBytes), 0, 0,
                               static_cast<DWORD>(sizeof file + sizeof *out)};
      HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD done = 0;
      ok = f != INVALID_HANDLE_VALUE && WriteFile(f, &file, sizeof file, &done, nullptr) && done == sizeof file &&
           WriteFile(f, target, sizeof *out + imageBytes, &done, nullptr) && done == sizeof *out + imageBytes;
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
      if (!ok) DeleteFileA(path.c_str());
    }
    GlobalUnlock(dib);
  }
  GlobalUnlock(source);
  if (ok) {
    *shown = dib;
  } else if (dib) {
    GlobalFree(dib);
  }
  return ok;
}

}  // namespace

DWORD CMainUI::PrescanResolution() {
  RECT c = {};
  m_preview.GetClientRect(&c);
  SIZE pixels = {c.right, c.bottom};
  SIZE hundredths = {0, 0};
  if (HDC dc = ::GetDC(m_preview.GetSafeHwnd())) {
    int old = SetMapMode(dc, MM_LOENGLISH);
    POINT p = {c.right, c.bottom};
    DPtoLP(dc, &p, 1);
    hundredths = {std::abs(p.x), std::abs(p.y)};
    SetMapMode(dc, old);
    ::ReleaseDC(m_preview.GetSafeHwnd(), dc);
  }
  RECT bed = GetBedRect();
  return mainui::PrescanResolution(pixels, hundredths, bed.right, bed.bottom, m_pInstance->GetStdResList(),
                                   m_pInstance->GetStdResCount(), m_pInstance->GetCustomResList(),
                                   m_pInstance->GetCustomResCount());
}

void CMainUI::PrescanBody() {
  // Without an acquisition job and a prescan set there is nothing to scan
  // with: the preview file stays as it is.
  if (!m_pInstance || !m_pInstance->GetImageInfo() || !m_pPrescanParams)
    zb::Raise(new CZMainUIException(this, CZMainUIException::EX_PREVIEW));
  CImageInfo* job = m_pInstance->GetImageInfo();
  CEngineProgressDlg* progress = zb::NewOrThrow<CEngineProgressDlg>(this, 1);
  HGLOBAL scanned = nullptr;
  HGLOBAL shown = nullptr;
  const std::string scratch = m_strPreviewImage + ".new";
  auto cleanUp = [&] {
    if (scanned) GlobalFree(scanned);
    scanned = nullptr;
    if (shown) GlobalFree(shown);
    shown = nullptr;
    DeleteFileA(scratch.c_str());
    job->SetProgressDialog(nullptr);
    delete progress;
    progress = nullptr;
  };
  try {
    job->SetScanParameters(m_pPrescanParams);
    progress->SetWindowText(afx::LoadString(IDS_MAINUI_PRESCAN_CAPTION).c_str());
    progress->SetPercent(0);
    if (ScannerDS* driver = m_pInstance->GetDriver()) m_dwBedSize = driver->GetBedSize();
    DWORD r = PrescanResolution();
    // X in the high word, as every resolution list holds it.
    m_pPrescanParams->SetXResolution(HIWORD(r));
    m_pPrescanParams->SetYResolution(LOWORD(r));
    SelectHalftones(GetDepthName(m_pPrescanParams), "Color256PrevHT", "BWPrevHT");
    job->SetProgressDialog(progress);
    job->SetFileName(std::string(), 0);
    if (job->StartScan()) job->FileTransfer();
    scanned = job->LoadImageFile();
    if (!scanned) zb::Raise(new CZMainUIException(this, CZMainUIException::EX_PREVIEW));
    RECT area = m_preview.GetBoundsRect();
    LONG width = area.right - area.left, height = area.bottom - area.top;
    WORD rotation = job->GetRotationCode();
    if (rotation == 1 || rotation == 4) std::swap(width, height);
    // The new picture goes to a file of its own first and replaces the
    // preview file only when it is whole, so a failed prescan leaves the
    // previous preview as it was.
    if (!WriteScaledBmp(scanned, width, height, scratch, &shown) ||
        !MoveFileExA(scratch.c_str(), m_strPreviewImage.c_str(), MOVEFILE_REPLACE_EXISTING))
      zb::Raise(new CZMainUIException(this, CZMainUIException::EX_PREVIEW));
    GlobalFree(scanned);
    scanned = nullptr;
    m_strShownImage = m_strPreviewImage;
    m_preview.SetPreviewDib(shown);
    shown = nullptr;
    RefreshPreview();
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
}
