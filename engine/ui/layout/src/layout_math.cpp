/*
 * Does the arithmetic and list building for a layout page and keeps no state between calls.
 * Lengths are in 1/1200 inch, and a resolution is one DWORD with X in the high word and Y in the
 * low word. Crop, depth and halftone rows are built as string vectors from capability flags or
 * negotiated codes; the combo functions then show them and settle the current name. Resolution
 * lists are shown in reverse, so list indexes and combo rows must be converted into each other.
 */
#include "engine/layout_math.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "afx/pointers.h"

namespace layout {

// The row number doubles as the unit code: the page uses the selected combo row as its unit, so
// the order must match the unit constants.
const char* const kUnitNames[kUnitsCount] = {"Pixels", "Inches", "Centimeters", "Millimeters", "Points", "Picas"};
const char* const kCustom = "Custom";
const char* const kDepth16M = "16 Million";
const char* const kDepth256Colors = "256 Colors";
const char* const kDepth256Grays = "256 Grays";
const char* const kDepthBW = "B/W";
const char* const kNone = "None";
const char* const kOrdered = "Ordered";

// Width and length in 1/1200 inch: A4 is 210 mm wide, and 210 / 25.4 * 1200 = 9921.
const PageSize kPageSizes[kPageSizeRows] = {
    {"A4", 9921, 14031},     {"A5", 6987, 9921},   {"B5", 8598, 12141},
    {"Letter", 10199, 13199}, {"Legal", 10199, 16799}, {"Double Letter", 13199, 20409},
    {"A3", 14031, 19842},    {"B4", 11810, 16724},
};
// The order of the crop rows. Each name must also be in kPageSizes, because BuildCropList indexes
// that table with the result of FindPageSize directly.
const char* const kCropOrder[kPageSizeRows] = {"A4", "A5", "B5", "Letter", "Legal", "Double Letter", "B4", "A3"};

namespace {

// Indexed by paper code, so Letter is code 3. PaperCodeOfName gives 0 for sizes that have no code,
// such as A3.
const char* const kPaperNames[6] = {"Custom", "A4", "B5", "Letter", "Legal", "A5"};

bool Contains(const std::vector<std::string>& rows, const std::string& name) {
  return std::find(rows.begin(), rows.end(), name) != rows.end();
}

bool Inside(const RECT& inner, const RECT& outer) {
  RECT cut;
  if (!IntersectRect(&cut, &inner, &outer)) return false;
  return EqualRect(&cut, &inner) != FALSE;
}

}  // namespace

UnitScale ScaleOf(int units, WORD xResolution) {
  switch (units) {
    case kPixels: return {xResolution, 1};
    case kCentimeters: return {254, 100};
    case kMillimeters: return {254, 10};
    case kPoints: return {72, 1};
    case kPicas: return {6, 1};
    default: return {1, 1};
  }
}

// Cuts off instead of rounding. 9921 in centimeters is 9921 * 254 / 120000, so q is 20; the
// product times 1000 gives 20999, less 20000 leaves 999, and the text is 20.999.
std::string FormatLength(DWORD length, int units, WORD xResolution) {
  const UnitScale s = ScaleOf(units, xResolution);
  const unsigned long long v = length, m = s.m, div = static_cast<unsigned long long>(s.d) * 1200;
  const unsigned long long q = v * m / div;
  char text[40];
  if (units == kPixels) {
    std::snprintf(text, sizeof text, "%llu", q);
  } else {
    const unsigned long long t = v * m * 1000 / div - q * 1000;
    std::snprintf(text, sizeof text, "%llu.%03llu", q, t);
  }
  return text;
}

// Turns 21 centimeters into 21 * 1200 * 100 / 254 = 9921. Only the leading number counts. Text
// without one, or a result beyond 16 bits, returns false and leaves *length as it was.
bool ParseLength(const char* text, int units, WORD xResolution, LONG* length) {
  const UnitScale s = ScaleOf(units, xResolution);
  // The scale is 0 when the unit is pixels and the resolution is 0; it is a divisor below.
  if (!text || s.m == 0) return false;
  char* end = nullptr;
  const double x = std::strtod(text, &end);
  if (end == text) return false;
  const double v = x * 1200.0 * s.d / s.m;
  if (v > 32767.0 || v < -32768.0) return false;  // no frame edge is that long
  *length = static_cast<LONG>(v);
  return true;
}

int FindPageSize(const std::string& name) {
  for (int i = 0; i < kPageSizeRows; ++i)
    if (name == kPageSizes[i].name) return i;
  return -1;
}

WORD PaperCodeOfName(const std::string& name) {
  for (WORD code = 1; code < 6; ++code)
    if (name == kPaperNames[code]) return code;
  return 0;
}

std::string PaperNameOfCode(WORD code) { return code < 6 ? kPaperNames[code] : kCustom; }

// A nonempty negotiated list decides the rows in its own order; otherwise the sizes that fit the
// bed follow Custom. A name that is empty or not among the rows falls back to the first negotiated
// paper or to Custom.
CropList BuildCropList(const RECT& bed, const std::vector<WORD>& negotiated, const std::function<bool(WORD)>& allowed,
                       const std::string& name, bool feederOff) {
  CropList out;
  out.name = name;
  if (!negotiated.empty()) {
    const std::string first = PaperNameOfCode(negotiated.front());
    out.customOffered = false;
    for (WORD code : negotiated) {
      if (code == 0) {
        // Dropping the rows gathered so far makes Custom row 0 wherever its code stands in the
        // list.
        out.rows.clear();
        out.rows.push_back(kCustom);
        out.customOffered = true;
      } else if (code <= 5) {
        const std::string paper = PaperNameOfCode(code);
        if (allowed && allowed(code))
          out.rows.push_back(paper);
        else if (out.name == paper)
          out.name = first;
      }
    }
    if (out.name.empty() || !Contains(out.rows, out.name)) out.name = first;
  } else {
    out.rows.push_back(kCustom);
    out.customOffered = true;
    for (const char* paper : kCropOrder) {
      const PageSize& p = kPageSizes[FindPageSize(paper)];
      const RECT page = {0, 0, p.width, p.length};
      if (Inside(page, bed))
        out.rows.push_back(paper);
      else if (out.name == paper)
        out.name = kCustom;
    }
    if (out.name.empty() || !Contains(out.rows, out.name)) out.name = kCustom;
  }
  // With the feeder on, the name is Custom whatever was settled above, so paperChosen is false.
  if (!feederOff) out.name = kCustom;
  out.paperChosen = out.name != kCustom;
  return out;
}

// Each axis moves on its own, and only if the far edge stays short of the bed's. On a 10200 by
// 14040 bed, A5 with x0 1000 and y0 5000 gets left 1000 and right 7987, but keeps top 0 because
// 9921 + 5000 exceeds 14040.
RECT PlacePage(int row, const RECT& bed, LONG x0, LONG y0) {
  if (row < 0 || row >= kPageSizeRows) return RECT{0, 0, 0, 0};
  RECT page = {0, 0, kPageSizes[row].width, kPageSizes[row].length};
  if (page.right + x0 < bed.right) OffsetRect(&page, x0, 0);
  if (page.bottom + y0 < bed.bottom) OffsetRect(&page, 0, y0);
  return page;
}

bool FrameAcceptable(const RECT& r, const RECT& bed, LONG shownRight, LONG shownBottom) {
  // The limit is 40 units of the shown image, scaled to the bed: 10200 shown 400 wide gives 1020,
  // and a frame must be wider than that. A limit of 0 still turns away empty and inverted frames.
  const LONG minWidth = shownRight > 0 ? static_cast<LONG>(bed.right * 40.0 / shownRight) : 0;
  const LONG minHeight = shownBottom > 0 ? static_cast<LONG>(bed.bottom * 40.0 / shownBottom) : 0;
  if (r.bottom > bed.bottom || r.right > bed.right) return false;
  if (r.bottom - r.top <= minHeight || r.right - r.left <= minWidth) return false;
  return Inside(r, bed);
}

std::string ResolutionText(DWORD entry) {
  char text[24];
  std::snprintf(text, sizeof text, "%dx%d", HIWORD(entry), LOWORD(entry));
  return text;
}

// Y counts only when X is equal. With ascending entries for 75, 150, 300 and 600, a wanted 200
// gives index 2. A result of count means that nothing matched.
DWORD FirstNotBelow(const DWORD* list, DWORD count, DWORD wanted) {
  if (!list) return count;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD e = list[i];
    if (HIWORD(e) > HIWORD(wanted) || (HIWORD(e) == HIWORD(wanted) && LOWORD(e) >= LOWORD(wanted))) return i;
  }
  return count;
}

// Row 0 is the last entry; with four entries, row 1 is index 2. A row out of range, such as the
// page's Custom row at count, reads as row 0.
DWORD EntryOfRow(const DWORD* list, DWORD count, int row) {
  if (!list || count == 0) return 0;
  if (row < 0 || static_cast<DWORD>(row) >= count) row = 0;
  return list[count - 1 - row];
}

// The count that FirstNotBelow returns for no match becomes row 0, the last entry. An empty list
// gives -1.
int RowOfIndex(DWORD count, DWORD index) {
  if (count == 0) return -1;
  if (index >= count) return 0;
  return static_cast<int>(count - 1 - index);
}

DWORD CustomIndexOfText(const std::string& text, const DWORD* list, DWORD count) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t x = lower.find('x');
  if (x != std::string::npos) lower.resize(x);
  const long n = std::strtol(lower.c_str(), nullptr, 10);
  // Clamped before the cast, since 65836 would otherwise wrap to 300.
  const WORD w = static_cast<WORD>(n < 0 ? 0 : n > 0xFFFF ? 0xFFFF : n);
  return FirstNotBelow(list, count, MAKELONG(w, w));
}

std::vector<std::string> BuildDepthList(DWORD bw, DWORD gray, DWORD color, const std::vector<WORD>& pixelTypes) {
  std::vector<std::string> rows;
  const bool bw1 = (bw & (1u << 1)) != 0, gray8 = (gray & (1u << 8)) != 0;
  const bool color24 = (color & (1u << 24)) != 0, color8 = (color & (1u << 8)) != 0;
  if (!pixelTypes.empty()) {
    // Walked backwards, so types 0, 1, 2 come out as 16 Million, 256 Grays, B/W if the flags
    // support them.
    for (auto it = pixelTypes.rbegin(); it != pixelTypes.rend(); ++it) {
      switch (*it) {
        case 0: if (bw1) rows.push_back(kDepthBW); break;
        case 1: if (gray8) rows.push_back(kDepth256Grays); break;
        case 2: if (color24) rows.push_back(kDepth16M); break;
        case 3: if (color24) rows.push_back(kDepth256Colors); break;
        default: break;
      }
    }
    return rows;
  }
  if (color24) {
    rows.push_back(kDepth16M);
    rows.push_back(kDepth256Colors);
  } else if (color8) {
    rows.push_back(kDepth256Colors);
  }
  if (gray8) rows.push_back(kDepth256Grays);
  if (bw1) rows.push_back(kDepthBW);
  return rows;
}

std::vector<std::string> BuildHalftoneList(const std::string& depth, DWORD colorFlags,
                                           const std::vector<std::string>& color256, const std::vector<std::string>& bw,
                                           bool* known) {
  std::vector<std::string> rows = {kNone};
  *known = true;
  if (depth == kDepth256Colors) {
    if (!(colorFlags & (1u << 8))) rows.push_back(kOrdered);
    rows.insert(rows.end(), color256.begin(), color256.end());
  } else if (depth == kDepthBW) {
    rows.insert(rows.end(), bw.begin(), bw.end());
  } else if (depth != kDepth16M && depth != kDepth256Grays) {
    *known = false;
  }
  return rows;
}

HalftoneChoice ChooseHalftone(const std::string& depth, DWORD colorFlags, const std::vector<std::string>& color256,
                              const std::vector<std::string>& bw, const std::string& wanted256,
                              const std::string& wantedBW) {
  HalftoneChoice c;
  c.rows = BuildHalftoneList(depth, colorFlags, color256, bw, &c.known);
  // Depths without a remembered halftone get an empty string, which skips the search and leaves
  // the row at its initial value.
  const std::string& wanted = depth == kDepth256Colors ? wanted256 : depth == kDepthBW ? wantedBW : std::string();
  for (size_t i = 0; i < c.rows.size() && !wanted.empty(); ++i)
    if (c.rows[i] == wanted) c.row = static_cast<int>(i);
  return c;
}

std::vector<std::string> BuildPrescanDepthList(DWORD bw, DWORD gray, DWORD color, bool displayShows16M) {
  std::vector<std::string> rows;
  if (color & (1u << 24)) {
    if (displayShows16M) rows.push_back(kDepth16M);
    rows.push_back(kDepth256Colors);
  } else if (color & (1u << 8)) {
    rows.push_back(kDepth256Colors);
  }
  if (gray & (1u << 8)) rows.push_back(kDepth256Grays);
  if (bw & (1u << 1)) rows.push_back(kDepthBW);
  return rows;
}

const char* DepthNameOfPixelType(WORD pixelType) {
  switch (pixelType) {
    case 1: return kDepth256Grays;
    case 2: return kDepth16M;
    case 3: return kDepth256Colors;
    default: return kDepthBW;
  }
}

// The third rotation is 4, not 3. TransformOfRow maps rows the same way and RowOfTransform undoes
// it, so the three must change together.
WORD TransformOfRotation(WORD rotation) {
  switch (rotation) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}

WORD TransformOfRow(int row) {
  switch (row) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}

int RowOfTransform(WORD transform) {
  switch (transform) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 0;
  }
}

// The parameter is an address, so the sender's pointer must fit in 32 bits. If the four shorts
// cannot be read, *rect stays untouched.
bool ReadNotifyRect(DWORD lParam, RECT* rect) {
  const auto* p = reinterpret_cast<const short*>(static_cast<uintptr_t>(lParam));
  if (!afx::IsReadable(p, 4 * sizeof(short))) return false;
  *rect = RECT{p[0], p[1], p[2], p[3]};
  return true;
}

const char* ReadNotifyText(DWORD lParam) {
  const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(lParam));
  return afx::IsReadableText(text, 256) ? text : nullptr;
}

// The reset also drops the selection, so callers select again. ShowHalftoneChoice selects by
// position in rows, which needs a combo that does not sort.
void FillCombo(HWND combo, const std::vector<std::string>& rows) {
  if (!combo) return;
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& row : rows) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
}

// A name missing from the list is replaced by the first row. With no rows the name is kept, and
// row -1 clears the selection.
void ShowDepthList(HWND combo, const std::vector<std::string>& rows, bool firstDisplay, std::string* name) {
  FillCombo(combo, rows);
  const bool found = std::find(rows.begin(), rows.end(), *name) != rows.end();
  if (((firstDisplay && name->empty()) || !found) && !rows.empty()) *name = rows.front();
  if (combo) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(FindComboRow(combo, *name)), 0);
}

void ShowHalftoneChoice(HWND combo, const HalftoneChoice& choice, std::string* name) {
  FillCombo(combo, choice.rows);
  if (!choice.known) return;
  *name = choice.rows[choice.row];
  if (combo) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(choice.row), 0);
}

int FindComboRow(HWND combo, const std::string& text) {
  if (!combo) return -1;
  const LRESULT i =
      SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  return i == CB_ERR ? -1 : static_cast<int>(i);
}

// Reads only the key of the current depth. The choice is stored as text because row numbers shift
// with the lists.
void ShowHalftoneList(HWND combo, IPageDeviceServices& s, const std::string& depth, UINT key256, UINT keyBW,
                      std::string* name) {
  const std::string wanted256 = depth == kDepth256Colors ? s.ReadProfile(key256) : "";
  const std::string wantedBW = depth == kDepthBW ? s.ReadProfile(keyBW) : "";
  const HalftoneChoice c =
      ChooseHalftone(depth, s.ColorDepth(), s.Color256Halftones(), s.BWHalftones(), wanted256, wantedBW);
  ShowHalftoneChoice(combo, c, name);
}

void RememberHalftone(IPageDeviceServices& s, const std::string& depth, UINT key256, UINT keyBW,
                      const std::string& halftone) {
  if (depth == kDepth256Colors) s.WriteProfile(key256, halftone);
  if (depth == kDepthBW) s.WriteProfile(keyBW, halftone);
}

}  // namespace layout
