#include "pages/controlfont.h"

namespace pages {

HFONT CreateControlFont(HWND window, bool* stock) {
  *stock = false;
  if (GetSystemMetrics(SM_DBCSENABLED)) {
    *stock = true;
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  }
  HDC dc = GetDC(window);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(window, dc);
  LOGFONTA lf = {};
  lf.lfHeight = -MulDiv(8, dpi, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lstrcpynA(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE);
  return CreateFontIndirectA(&lf);
}

}  // namespace pages
