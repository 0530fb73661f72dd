// The logo page's picture: a bitmap button that shows its face unscaled
// when it fits and scaled down, keeping its proportions, when it does not.
#pragma once

#include "afx/controls.h"

class CLogoButton : public CBitmapButton {
  DECLARE_DYNCREATE(CLogoButton)
 public:
  // The size a bitmap is drawn at in an item: false (and the bitmap's own
  // size) when it is narrower and lower than the item and is copied
  // unscaled; else the size scaled by the smaller of the two percentages.
  static bool ScaledSize(int bitmapWidth, int bitmapHeight, int itemWidth, int itemHeight, SIZE* size);

 protected:
  void DrawFace(HDC target, const RECT& item, HDC face, const BITMAP& size) override;
};
