// The work of a prescan: the whole bed at a resolution that fits the
// preview, into the preview image file.
#include <algorithm>

#include "afx/module.h"
#include "binding/scannerds.h"
#include "engine/progressdlg.h"
#include "entry/instance.h"
#include "entry/links.h"
#include "mainui.h"
#include "params/scan_parameters.h"

DWORD CMainUI::PrescanResolution() {
  RECT c = {};
  m_preview.GetClientRect(&c);
  SIZE s = {c.right, c.bottom};
  if (HDC dc = ::GetDC(m_preview.GetSafeHwnd())) {
    int old = SetMapMode(dc, MM_LOENGLISH);
    POINT p = {s.cx, s.cy};
    DPtoLP(dc, &p, 1);
    s.cx = std::abs(p.x);
    s.cy = std::abs(p.y);
    SetMapMode(dc, old);
    ::ReleaseDC(m_preview.GetSafeHwnd(), dc);
  }
  RECT bed = GetBedRect();
  DWORD res = 0;
  // An empty preview or bed has no scale: the lowest entry of the lists.
  if (s.cx > 0 && s.cy > 0) {
    DWORD d = 100u * static_cast<DWORD>(c.right) / static_cast<DWORD>(s.cx);
    if (bed.right > bed.bottom) {
      DWORD w = static_cast<DWORD>(bed.right) * 100u / 1200u;
      if (w) res = d * static_cast<DWORD>(s.cx) / w;
    } else {
      DWORD l = static_cast<DWORD>(bed.bottom) * 100u / 1200u;
      if (l) res = d * static_cast<DWORD>(s.cy) / l;
    }
  }
  res += 1;
  DWORD request = (res << 16) | (res & 0xFFFF);
  // The first entry not below the request; a list with none gives its last.
  auto pick = [request](const DWORD* list, DWORD count) -> DWORD {
    if (!list || !count) return 0;
    for (DWORD i = 0; i < count; ++i)
      if (list[i] >= request) return list[i];
    return list[count - 1];
  };
  DWORD standard = pick(m_pInstance->GetStdResList(), m_pInstance->GetStdResCount());
  DWORD custom = pick(m_pInstance->GetCustomResList(), m_pInstance->GetCustomResCount());
  if (!custom) return standard ? standard : request;
  if (!standard) return custom;
  WORD toCustom = static_cast<WORD>(LOWORD(custom) - res);
  WORD toStandard = static_cast<WORD>(LOWORD(standard) - res);
  return toCustom > toStandard ? standard : custom;
}

void CMainUI::PrescanBody() {
  // Without an acquisition job and a prescan set in this build there is
  // nothing to scan with: the preview file stays as it is.
  if (!m_pInstance || !m_pInstance->GetImageInfo() || !m_pPrescanParams)
    zb::Raise(new CZMainUIException(this, CZMainUIException::EX_PREVIEW));
}
