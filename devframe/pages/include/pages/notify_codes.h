// The page notification codes (4096 to 4137) by name, for the engine's
// pages and dialog and for the device modules' pages alike. lParam is a
// number or a pointer to the sender's data, valid only while the
// notification is delivered: a rectangle is four signed 16-bit values left,
// top, right, bottom in 1/1200 inch; a depth name one of "B/W", "256 Grays",
// "256 Colors", "16 Million"; a resolution entry one resolution in dots per
// inch in each word, X in the high word.
#pragma once

#include <windows.h>

#include <cstdint>

namespace pagenotify {

// A rectangle as notifications carry it.
#pragma pack(push, 2)
struct Rect {
  int16_t left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(Rect) == 8, "notification rectangle");

inline Rect ToNotifyRect(const RECT& r) {
  return {static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
          static_cast<int16_t>(r.bottom)};
}
// lParam of a pointer the sender keeps alive during the delivery.
inline DWORD PointerParam(const void* p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

constexpr WORD kCheckBedA = 4096;        // paired with 4097: the first runs the bed check
constexpr WORD kCheckBedB = 4097;
constexpr WORD kLeftEdge = 4098;         // lParam low word: new edge (output view)
constexpr WORD kTopEdge = 4099;
constexpr WORD kRightEdge = 4100;
constexpr WORD kBottomEdge = 4101;
constexpr WORD kUnits = 4102;            // wParam: units index (ruler code - 101)
constexpr WORD kPaperChosen = 4103;      // wParam 1: lParam -> page rectangle (bed view)
constexpr WORD kResolution = 4104;       // lParam: resolution entry (FINAL)
constexpr WORD kDepth = 4105;            // lParam -> depth name (FINAL)
constexpr WORD kBWHalftone = 4112;       // wParam: halftone row
constexpr WORD kFrameEditing = 4113;     // wParam 0: lParam 1 on, 2 off
constexpr WORD kPrescanDepth = 4114;     // lParam -> depth name (PRES)
constexpr WORD kPrescanResolution = 4115;  // lParam: resolution entry (PRES)
constexpr WORD kRotation = 4116;         // wParam: transform code 0, 1, 2, 4
constexpr WORD kMirror = 4117;           // wParam: 0 or 1
constexpr WORD kTempDir = 4119;          // lParam -> directory text
constexpr WORD kLogOptions = 4120;       // wParam: log mode; mode 1: lParam -> file name
constexpr WORD kPreviewFrame = 4128;     // redraw the preview's crop frame
constexpr WORD kInvalidatePreview = 4129;
constexpr WORD kFrame = 4130;            // lParam -> new frame (output view)
constexpr WORD kSheetFeeder = 4132;      // wParam: 1 on, 0 off
constexpr WORD kFeederPaperSize = 4133;  // wParam: page-size index
constexpr WORD kBeginScan = 4134;        // the pages disable their controls
constexpr WORD kEndScan = 4135;          // and enable them again
constexpr WORD kScanCommand = 4136;      // wParam 0: scan, otherwise prescan
constexpr WORD kDepthByIndex = 4137;     // wParam 0: FINAL; lParam: depth index 0..3

}  // namespace pagenotify
