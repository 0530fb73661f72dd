// What the Layout page computes without a window: lengths in the shown
// unit, the page-size table and the crop-size list, the frame test, the
// resolution rows and the depth and halftone lists. Lengths are in 1/1200
// inch; a resolution entry holds X in the high word and Y in the low word.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/page_device_services.h"

namespace layout {

// ---- units ---------------------------------------------------------------------
enum UnitsIndex : int { kPixels = 0, kInches, kCentimeters, kMillimeters, kPoints, kPicas, kUnitsCount };
extern const char* const kUnitNames[kUnitsCount];

struct UnitScale {
  DWORD m;  // multiplier
  DWORD d;  // divisor
};
// The conversion of a units row; pixels multiply by the X resolution, an
// unknown row converts as inches.
UnitScale ScaleOf(int units, WORD xResolution);
// "%lu" for pixels, "%lu.%03lu" for the others, products in 64 bits.
std::string FormatLength(DWORD length, int units, WORD xResolution);
// The leading decimal number of the text as a length; false when the unit
// has no scale (pixels at resolution 0) or the text holds no number.
bool ParseLength(const char* text, int units, WORD xResolution, LONG* length);

// ---- page sizes ----------------------------------------------------------------
struct PageSize {
  const char* name;
  LONG width, length;
};
constexpr int kPageSizeRows = 8;
// The table in stored order (A4, A5, B5, Letter, Legal, Double Letter, A3, B4).
extern const PageSize kPageSizes[kPageSizeRows];
// The crop-size list's order of the table rows.
extern const char* const kCropOrder[kPageSizeRows];
extern const char* const kCustom;
// The table row of a name, or -1.
int FindPageSize(const std::string& name);
// The instance's paper-size codes (0 custom, 1 A4, 2 B5, 3 Letter, 4 Legal, 5 A5).
WORD PaperCodeOfName(const std::string& name);
std::string PaperNameOfCode(WORD code);

struct CropList {
  std::vector<std::string> rows;
  std::string name;          // the crop-size name after the build
  bool customOffered = true;
  bool paperChosen = false;
};
// The rows of the crop-size list and the name it keeps. `negotiated` is the
// application's list of supported-size codes (empty: none negotiated);
// `allowed` says whether a code's page fits the bed.
CropList BuildCropList(const RECT& bed, const std::vector<WORD>& negotiated, const std::function<bool(WORD)>& allowed,
                       const std::string& name, bool feederOff);
// The page of a table row placed on the bed: moved by the frame's corner
// (x0, y0) along each axis where it still fits from there.
RECT PlacePage(int row, const RECT& bed, LONG x0, LONG y0);

// ---- the frame -------------------------------------------------------------------
// More than 40 preview pixels wide and high (at the shown image's right and
// bottom edges) and wholly inside the bed. Without a shown image the frame
// only has to be non-empty.
bool FrameAcceptable(const RECT& frame, const RECT& bed, LONG shownRight, LONG shownBottom);

// ---- resolutions -------------------------------------------------------------------
// "%dx%d", X then Y.
std::string ResolutionText(DWORD entry);
// The first entry not below `wanted` (high word first, then low word,
// unsigned); `count` when none is.
DWORD FirstNotBelow(const DWORD* list, DWORD count, DWORD wanted);
// The entry a standard row shows (rows list the entries last first); rows
// outside the list are taken as row 0; 0 for an empty list.
DWORD EntryOfRow(const DWORD* list, DWORD count, int row);
// The row showing the entry at `index`; an index past the list gives row 0
// (the largest entry), an empty list -1.
int RowOfIndex(DWORD count, DWORD index);
// The custom entry index for a typed text ("400", "400x400", "400X400").
DWORD CustomIndexOfText(const std::string& text, const DWORD* list, DWORD count);

// ---- depth and halftones -------------------------------------------------------------
extern const char* const kDepth16M;
extern const char* const kDepth256Colors;
extern const char* const kDepth256Grays;
extern const char* const kDepthBW;
extern const char* const kNone;
extern const char* const kOrdered;
// The depth list from the device's depth flags (bit k: k bits per pixel)
// and, when the application negotiated them, its pixel types (TWPT_*).
std::vector<std::string> BuildDepthList(DWORD bw, DWORD gray, DWORD color, const std::vector<WORD>& pixelTypes);
// The halftone rows for a depth; `known` false for a depth without a list
// of its own (the selection is left alone then).
std::vector<std::string> BuildHalftoneList(const std::string& depth, DWORD colorFlags,
                                           const std::vector<std::string>& color256, const std::vector<std::string>& bw,
                                           bool* known);
// The halftone rows of a depth and the row to select: the remembered name
// of that depth's key (256 colours or black and white) when the list holds
// it, else row 0 ("None"). `known` false: a depth without a list of its own,
// the selection is left alone.
struct HalftoneChoice {
  std::vector<std::string> rows;
  bool known = false;
  int row = 0;
};
HalftoneChoice ChooseHalftone(const std::string& depth, DWORD colorFlags, const std::vector<std::string>& color256,
                              const std::vector<std::string>& bw, const std::string& wanted256,
                              const std::string& wantedBW);
// The prescan depth list: like the output's without the application's
// restriction, "16 Million" only when the display can show it.
std::vector<std::string> BuildPrescanDepthList(DWORD bw, DWORD gray, DWORD color, bool displayShows16M);
// Depth name of a pixel type.
const char* DepthNameOfPixelType(WORD pixelType);
// The transform code of a stored rotation (0..3) and of a rotation row.
WORD TransformOfRotation(WORD rotation);
WORD TransformOfRow(int row);
int RowOfTransform(WORD transform);

// ---- notification data ---------------------------------------------------------------
// The rectangle (four signed 16-bit values) or text a notification's lParam
// points to; false (or null) when there is none or it cannot be read.
bool ReadNotifyRect(DWORD lParam, RECT* rect);
const char* ReadNotifyText(DWORD lParam);

// ---- combo boxes ---------------------------------------------------------------------
// Empties the list and adds the rows (nothing without a control).
void FillCombo(HWND combo, const std::vector<std::string>& rows);
// A depth list: the rows, and the name kept selected: the current one when
// the list holds it, else row 0's (also on the first display without one).
void ShowDepthList(HWND combo, const std::vector<std::string>& rows, bool firstDisplay, std::string* name);
// A halftone list: the choice's rows and row; *name follows (left alone for
// a depth without a list of its own).
void ShowHalftoneChoice(HWND combo, const HalftoneChoice& choice, std::string* name);
// The row with exactly that text, or -1.
int FindComboRow(HWND combo, const std::string& text);

// ---- the halftone a page keeps for each depth ---------------------------------------
// A page's halftone list for its depth, choosing the halftone the page's
// profile keys (256 colours, B/W) remember; *name follows as in
// ShowHalftoneChoice.
void ShowHalftoneList(HWND combo, IPageDeviceServices& s, const std::string& depth, UINT key256, UINT keyBW,
                      std::string* name);
// The halftone into the page's profile key of its depth (none for the
// other depths).
void RememberHalftone(IPageDeviceServices& s, const std::string& depth, UINT key256, UINT keyBW,
                      const std::string& halftone);

}  // namespace layout
