// The main dialog's handling of page notifications: each code's effect on
// the FINAL and PRES sets, the preview, the rulers, the acquisition job and
// the engine's log, then the three status lines.
//
// Device modules send notifications through the engine's broadcast entry,
// so a pointer in lParam is checked before it is read: a null or unreadable
// pointer leaves that code's effect out.
#include <cstring>

#include "afx/pointers.h"
#include "entry/instance.h"
#include "acquire/image_info.h"
#include "mainui.h"
#include "pages/notify_codes.h"
#include "params/scan_parameters.h"
#include "support/error_log.h"

namespace {

namespace pn = pagenotify;

// The texts a notification may carry are paths or short names.
constexpr UINT_PTR kMaxNotifyText = 1024;

const char* TextOf(DWORD lParam) {
  const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(lParam));
  if (!afx::IsReadableText(text, kMaxNotifyText)) return nullptr;
  return text;
}

// Copies field by field into a Win32 RECT, as the notification carries the engine's own rectangle
// type. On false, out is left unwritten, so callers test the result before they use the rectangle.
bool RectOf(DWORD lParam, RECT* out) {
  const pn::Rect* r = reinterpret_cast<const pn::Rect*>(static_cast<uintptr_t>(lParam));
  if (!afx::IsReadable(r, sizeof *r)) return false;
  *out = {r->left, r->top, r->right, r->bottom};
  return true;
}

// Records a failure of the notification handler in the dialog's log. The exception object is
// created only to be logged and is deleted here, never thrown. Whatever goes wrong on the way is
// swallowed, because this runs inside a catch block and must not raise a second error.
void LogError(CMainUI* owner) {
  try {
    CZMainUIException* e = new CZMainUIException(owner, 10);
    e->Log();
    e->Delete();
  } catch (...) {
  }
}

}  // namespace

// If 4096 comes first, its mark is set and the bed is checked; the 4097 that follows finds that
// mark, clears it and returns. The next pair starts afresh, in either order. The same code twice
// in a row checks the bed twice. The mark is set before the check, so a partner that arrives while
// CheckBed runs is absorbed too.
void CMainUI::CheckBedOnce(WORD& ownMark, WORD& otherMark) {
  if (otherMark) {
    otherMark = 0;
    return;
  }
  ownMark = 1;
  CheckBed();
}

void CMainUI::OnPageNotify(WORD code, WORD wParam, DWORD lParam) {
  try {
    CScanParameters* final = m_pScanParams;
    CScanParameters* pres = m_pPrescanParams;
    switch (code) {
      case pn::kCheckBedA:
        CheckBedOnce(m_bCheckedOn4096, m_bCheckedOn4097);
        break;
      case pn::kCheckBedB:
        CheckBedOnce(m_bCheckedOn4097, m_bCheckedOn4096);
        break;
      case pn::kLeftEdge:
      case pn::kTopEdge:
      case pn::kRightEdge:
      case pn::kBottomEdge:
        if (final) {
          // The edge is the signed low word: 0xFFF6 gives -10, not 65526.
          const LONG edge = static_cast<int16_t>(LOWORD(lParam));
          // Units and view must be selected before the edge is written, since they decide how the
          // set reads the number. The view is switched back to unrotated afterwards.
          final->SetPixelUnits(0);
          final->SetRotated(1);
          if (code == pn::kLeftEdge) final->SetXOrigin(edge);
          if (code == pn::kTopEdge) final->SetYOrigin(edge);
          if (code == pn::kRightEdge) final->SetRight(edge);
          if (code == pn::kBottomEdge) final->SetBottom(edge);
          final->SetRotated(0);
        }
        break;
      case pn::kUnits:
        SetRulersUnits(wParam);
        break;
      case pn::kPaperChosen: {
        m_bPaperChosen = wParam;
        RECT page;
        // The paper rectangle is in the bed view, hence false. With wParam 0 only the flag is
        // cleared and the frame stays.
        if (wParam && RectOf(lParam, &page)) SetFrameRect(page, false);
        break;
      }
      case pn::kResolution:
        SetResolutionFromEntry(final, lParam);
        // The rulers follow the X resolution, the high word: 0x012C0258 is 300 by 600 dpi and
        // gives them 300.
        SetRulersResolution(HIWORD(lParam));
        ScaleRulers(GetRotationCode());
        break;
      case pn::kDepth:
        if (const char* name = TextOf(lParam)) SetDepthByName(final, name);
        break;
      case pn::kPrescanDepth:
        if (const char* name = TextOf(lParam)) SetDepthByName(pres, name);
        break;
      case pn::kPrescanResolution:
        SetResolutionFromEntry(pres, lParam);
        break;
      case pn::kRotation:
        // The new code is passed directly, as the FINAL set still holds the old rotation at this
        // point.
        ScaleRulers(wParam);
        SetRotationCode(wParam);
        RefreshPreview();
        break;
      case pn::kMirror:
        SetMirrorFlag(wParam);
        RefreshPreview();
        break;
      case pn::kTempDir:
        if (const char* dir = TextOf(lParam)) {
          m_strTempDir = dir;
          // A job that already exists keeps its own directory, so it has to be told as well.
          if (CImageInfo* job = m_pInstance ? m_pInstance->GetImageInfo() : nullptr)
            job->SetDirectory(m_strTempDir);
        }
        break;
      case pn::kLogOptions:
        if (m_pLog) {
          // Mode 1 takes effect only with a readable file name; otherwise the log stays as it was.
          // Mode 0 needs no name, and any other mode is stored with the log disabled.
          if (wParam == 1) {
            if (const char* file = TextOf(lParam)) {
              m_pLog->SetFileName(file);
              m_pLog->SetMode(1);
              m_pLog->Enable();
            }
          } else if (wParam == 0) {
            m_pLog->SetMode(0);
            m_pLog->Enable();
          } else {
            m_pLog->SetMode(wParam);
            m_pLog->Disable();
          }
        }
        break;
      case pn::kPreviewFrame:
        SetPreviewFrame();
        break;
      case pn::kInvalidatePreview:
        InvalidatePreview();
        break;
      case pn::kFrame: {
        RECT frame;
        // Frames are ignored during a scan or prescan, so the FINAL set keeps its frame until it
        // ends.
        if (!m_bScanning && RectOf(lParam, &frame)) SetFrameRect(frame, true);
        break;
      }
      case pn::kSheetFeeder:
        if (final) final->SetSheetFeeder(wParam);
        if (pres) pres->SetSheetFeeder(wParam);
        CheckBed();
        break;
      case pn::kFeederPaperSize:
        if (final) final->SetPaperSize(wParam);
        if (pres) pres->SetPaperSize(wParam);
        CheckBed();
        break;
      case pn::kScanCommand:
        if (wParam == 0)
          OnScan();
        else
          Prescan();
        break;
      case pn::kDepthByIndex:
        // An index above 3 leaves the method at once, so the status lines are not updated either.
        if (lParam > 3) return;
        ChooseDepthByIndex(wParam, lParam);
        break;
      default:
        break;
    }
    UpdateFreeMemory();
    UpdateFreeDisk(m_strTempDir);
    UpdateImageSize();
  } catch (CException* e) {
    if (e) e->Delete();
    LogError(this);
  }
}

void CMainUI::ChooseDepthByIndex(WORD forPrescan, DWORD index) {
  // In increasing depth; the dialog's strings are kept the other way round.
  static const int kByIndex[4] = {3, 2, 1, 0};
  // Index 0 picks name 3 and index 3 picks name 0; the mask keeps the lookup inside the table. The
  // name is a local copy, so the pointer sent below is valid only until this method returns.
  const std::string name = m_depthNames[kByIndex[index & 3]];
  if (forPrescan == 0) {
    SetDepthByName(m_pScanParams, name.c_str());
    SendNotify(pn::kDepth, 0, pn::PointerParam(name.c_str()));
  } else {
    SetDepthByName(m_pPrescanParams, name.c_str());
    SendNotify(pn::kPrescanDepth, 0, pn::PointerParam(name.c_str()));
  }
}
