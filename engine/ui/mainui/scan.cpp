// Scan and Prescan of the main dialog.
#include <cstring>

#include "afx/module.h"
#include "binding/scannerds.h"
#include "engine/progressdlg.h"
#include "entry/instance.h"
#include "mainui.h"
#include "pages/notify_codes.h"
#include "params/scan_parameters.h"
#include "acquire/image_info.h"

namespace {

// True when the exception's class is `name` or derives from it. Classes are
// compared by their run-time names, so the dialog needs no link to parts of
// the engine that a build may lack.
bool IsOfClass(const CException* e, const char* name) {
  for (const CRuntimeClass* c = e->GetRuntimeClass(); c; c = c->m_pBaseClass)
    if (c->m_lpszClassName && std::strcmp(c->m_lpszClassName, name) == 0) return true;
  return false;
}

// The dialog exception's code for a caught exception (rows tested in order).
DWORD MappedCode(const CException* e, bool scan) {
  if (zb::IsMemoryException(e) || IsOfClass(e, "CMemoryException")) return 2;
  if (IsOfClass(e, "CZImageInfoException")) return CZMainUIException::EX_IMAGE_INFO;
  if (IsOfClass(e, "CZScannerDSException")) return CZMainUIException::EX_PREVIEW;
  if (scan && IsOfClass(e, "CZImageException")) return CZMainUIException::EX_INITIALIZE;
  if (!scan && IsOfClass(e, "CZPreviewException")) return CZMainUIException::EX_PREVIEW;
  if (!scan && IsOfClass(e, "CZMainUIException")) return static_cast<const CZException*>(e)->GetCode();
  return scan ? 0 : 10;
}

void LogMapped(CMainUI* owner, DWORD code) {
  try {
    CZMainUIException* e = new CZMainUIException(owner, code);
    e->Log();
    e->Delete();
  } catch (CException* again) {
    again->Delete();
  } catch (...) {
  }
}

}  // namespace

void CMainUI::OnScan() {
  CEngineProgressDlg* progress = nullptr;
  CImageInfo* job = m_pInstance ? m_pInstance->GetImageInfo() : nullptr;
  ScannerDS* driver = m_pInstance ? m_pInstance->GetDriver() : nullptr;
  auto failed = [&] {
    if (driver) {
      try {
        driver->GetLastError();
      } catch (CException* e) {
        e->Delete();
      }
    }
    delete progress;
    progress = nullptr;
    if (job) job->SetProgressDialog(nullptr);
    EndScanUI();
  };
  try {
    progress = zb::NewOrThrow<CEngineProgressDlg>(this, 1);
  } catch (CException* e) {
    e->Delete();
    LogMapped(this, 2);
    return;
  }
  BeginScanUI();
  try {
    progress->SetWindowText(afx::LoadString(IDS_MAINUI_SCAN_CAPTION).c_str());
    progress->SetPercent(0);
    if (job) {
      job->SetScanParameters(m_pScanParams);
      SelectHalftones(GetDepthName(m_pScanParams), "Color256HT", "BWHT");
      job->SetProgressDialog(progress);
    }
    if (job && job->StartScan()) {
      m_bScanning = 1;
      // The device took another resolution: the pages follow the FINAL set.
      if (job->GetResolutionChanged() && m_pScanParams)
        SendNotify(pagenotify::kResolution, 0, (static_cast<DWORD>(m_pScanParams->GetXResolution()) << 16) |
                                m_pScanParams->GetYResolution());
      RefreshPreview();
      {
        const pagenotify::Rect frame = pagenotify::ToNotifyRect(GetFrameRect());
        SendNotify(pagenotify::kFrame, 0, pagenotify::PointerParam(&frame));
      }
      UpdateImageSize();
      // The dialog stays busy and the progress dialog stays with the job:
      // the instance ends both when the transfers are over.
      m_pInstance->NotifyXferReady();
      m_bScanning = 0;
      return;
    }
    failed();
  } catch (CException* e) {
    DWORD code = MappedCode(e, true);
    e->Delete();
    m_bScanning = 0;
    failed();
    LogMapped(this, code);
  }
}

void CMainUI::Prescan() {
  BeginScanUI();
  try {
    // The whole bed, in bed units and the scanner's view.
    if (ScannerDS* driver = m_pInstance ? m_pInstance->GetDriver() : nullptr) m_dwBedSize = driver->GetBedSize();
    if (m_pPrescanParams) {
      CScanParameters& s = *m_pPrescanParams;
      s.SetPixelUnits(0);
      s.SetXOrigin(0);
      s.SetYOrigin(0);
      s.SetWidth(HIWORD(m_dwBedSize));
      s.SetHeight(LOWORD(m_dwBedSize));
    }
    PrescanBody();
  } catch (CException* e) {
    DWORD code = MappedCode(e, false);
    e->Delete();
    LogMapped(this, code);
  } catch (...) {
  }
  EndScanUI();
}
