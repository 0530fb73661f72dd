// The rulers beside the preview: a horizontal ruler ("QZ2HRuler"), a
// vertical one ("QZ2VRuler") and the corner box that names the unit
// ("QZ2MRuler"). Each keeps its settings in window words and is driven by the
// private messages below; the dialog reaches them through CRulerWnd and its
// two derived window objects.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "afx/wnd.h"

#define HRULER_CLASS_NAME "QZ2HRuler"
#define VRULER_CLASS_NAME "QZ2VRuler"
#define MRULER_CLASS_NAME "QZ2MRuler"

// Units codes (the Layout page's units index + 101).
enum RulerUnits : WORD {
  kRulerPixels = 101,
  kRulerInches = 102,
  kRulerCentimetres = 103,
  kRulerMillimetres = 104,
  kRulerPoints = 105,
  kRulerPicas = 106,
};

// Private messages; wParam carries the value, the setters answer 0.
enum RulerMessage : UINT {
  RM_SETUNITS = WM_USER + 1,
  RM_SETOFFSET = WM_USER + 2,
  RM_SETRESOLUTION = WM_USER + 3,  // 0 is refused with -1
  RM_SETEXTENT = WM_USER + 4,
  RM_GETUNITS = WM_USER + 5,
  RM_GETOFFSET = WM_USER + 6,
  RM_GETRESOLUTION = WM_USER + 7,  // corner box: x in the low, y in the high word
  RM_GETEXTENT = WM_USER + 8,
};

// Conversions between a value in the unit and scanner pixels at `resolution`
// dots per inch; 0 for an unknown unit or a resolution of 0.
long RulerUnitsToPixels(long value, WORD units, WORD resolution);
long RulerPixelsToUnits(long pixels, WORD units, WORD resolution);

// One scale as a ruler draws it, in the ruler's own axis: positions count
// from the origin edge (the left edge of a horizontal ruler, the top of a
// vertical one), tick lengths from the outer edge.
struct RulerTick {
  int pos;
  int length;
};
struct RulerLabel {
  int pos;  // the division's start
  std::string text;
};
struct RulerScale {
  int step = 0;  // units per labelled division; 0: no scale
  std::vector<RulerTick> ticks;
  std::vector<RulerLabel> labels;
};

struct RulerGeometry {
  bool vertical;
  int length;        // client pixels along the ruler
  int depth;         // client pixels across it (the longest tick)
  WORD units;
  WORD resolution;
  WORD offset;       // scanner pixels before the ruler's origin
  WORD extent;       // scanner pixels the ruler's length stands for
};

// The divisions, ticks and labels of a ruler. An empty extent, length or
// resolution gives no scale; the step grows only while a division is
// narrower than a label and still shorter than the whole ruler, so it always
// ends.
RulerScale ComputeRulerScale(const RulerGeometry& g);

// Registers the three classes for this library once (later calls do
// nothing); true when they exist.
BOOL RegisterRulerClasses();
BOOL RegisterHRulerClass();
BOOL RegisterVRulerClass();
BOOL RegisterMRulerClass();

// The corner box: the dialog side of the three rulers. It keeps the dialog's
// font away (the rulers draw with their own).
class CRulerWnd : public CWnd {
 public:
  void SetUnits(WORD units);
  void SetResolution(WORD dpi);
  void SetExtent(WORD pixels);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CVRulerWnd : public CRulerWnd {};
class CHRulerWnd : public CVRulerWnd {};
