#include "devframe/logobutton.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CLogoButton, CBitmapButton)

bool CLogoButton::ScaledSize(int bitmapWidth, int bitmapHeight, int itemWidth, int itemHeight, SIZE* size) {
  if (bitmapWidth < itemWidth && bitmapHeight < itemHeight) {
    *size = {bitmapWidth, bitmapHeight};
    return false;
  }
  const int factor = std::min(itemWidth * 100 / std::max(bitmapWidth, 1), itemHeight * 100 / std::max(bitmapHeight, 1));
  *size = {bitmapWidth * factor / 100, bitmapHeight * factor / 100};
  return true;
}

void CLogoButton::DrawFace(HDC target, const RECT& item, HDC face, const BITMAP& size) {
  const int w = item.right - item.left, h = item.bottom - item.top;
  SIZE drawn;
  if (!ScaledSize(size.bmWidth, size.bmHeight, w, h, &drawn))
    BitBlt(target, item.left, item.top, w, h, face, 0, 0, SRCCOPY);
  else
    StretchBlt(target, item.left, item.top, drawn.cx, drawn.cy, face, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
}
