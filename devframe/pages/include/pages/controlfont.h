// The font of the pages' controls, the tab strip and the main dialog's
// controls, the same in the engine and in every device module.
#pragma once

#include <windows.h>

namespace pages {

// Where the system shows double-byte text, the system font (a stock object:
// *stock is set true). Otherwise a new 8-point "MS Sans Serif" at the
// vertical resolution of `window`'s device context (the screen's for a null
// window, 96 dpi when there is no device context), which the caller deletes;
// null when it cannot be made.
HFONT CreateControlFont(HWND window, bool* stock);

}  // namespace pages
