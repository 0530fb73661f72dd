// The slider control (window class QZ2Slider), its window object CSliderBar
// and the number edit CNumberEdit that shows and edits a slider's value.
//
// A slider keeps its whole state in 18 window extra bytes (minimum, maximum,
// position, a reserved word, the two channel colours and the track position)
// and is driven by the Slider* functions. It reports to its parent with
// WM_HSCROLL (WM_VSCROLL for a vertical slider): the scroll code in the low
// word of wParam and the slider's window handle in lParam; the parent reads
// the value under a dragged thumb with SliderGetTrackPos on SB_THUMBTRACK.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "afx/controls.h"
#include "devframe/controls_res.h"

#define SLIDER_CLASS "QZ2Slider"

// Window extra bytes of a slider, by byte index.
enum : int {
  SLIDER_EXTRA_MIN = 0,       // 16-bit signed
  SLIDER_EXTRA_MAX = 2,       // 16-bit signed
  SLIDER_EXTRA_POS = 4,       // 16-bit signed
  SLIDER_EXTRA_RESERVED = 6,  // 16-bit, unused
  SLIDER_EXTRA_LOW = 8,       // 32-bit colour of the minimum end
  SLIDER_EXTRA_HIGH = 12,     // 32-bit colour of the maximum end
  SLIDER_EXTRA_TRACK = 16,    // 16-bit signed value under the dragged thumb
  SLIDER_EXTRA_BYTES = 18,
};

// Style bits (low word of the window style).
enum : DWORD {
  SLIDER_VERTICAL = 0x0001,
  SLIDER_CHANNEL_MASK = 0x0F00,
  SLIDER_COLOR_MASK = 0xF000,
  SLIDER_RED = 0x1000,
  SLIDER_GREEN = 0x2000,
  SLIDER_BLUE = 0x4000,
};

extern "C" LRESULT WINAPI SLIDERBARWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers QZ2Slider for this module unless a class of that name exists.
BOOL RegisterSliderBarClass();

// The functions that take a window handle beep and do nothing (answering 0)
// for a null handle.
void SliderSetRange(HWND hWnd, short minimum, short maximum, BOOL redraw);
short SliderSetPos(HWND hWnd, short position, BOOL redraw);  // answers the old position
void SliderGetRange(HWND hWnd, short* minimum, short* maximum);
short SliderGetPos(HWND hWnd);
short SliderGetTrackPos(HWND hWnd);
COLORREF SliderSetColors(HWND hWnd, COLORREF low, COLORREF high, BOOL redraw);  // answers the old high

// Geometry of one slider, from its client size and orientation.
struct SliderGeometry {
  bool vertical;
  int width, height;  // client size
  int across;         // A: the extent across the slider minus 1
  int thumbAlong, thumbAcross, half;
  int channelEdge;    // E: far edge of the channel; ticks from E + 1, thumb from E + 2
};
SliderGeometry SliderGeometryFor(int width, int height, bool vertical);
SliderGeometry SliderGetGeometry(HWND hWnd);
// Along-axis pixel of a value's thumb centre (minimum < maximum).
int SliderValuePixel(const SliderGeometry& g, int value, int minimum, int maximum);
// The value a pointer at (x, y) (drag offset already added to x) selects;
// false when the range or the track is empty.
bool SliderTrackValue(const SliderGeometry& g, int minimum, int maximum, int x, int y, int* value);
// The nicest step such that `pixels` shows `count` values at least 3 pixels apart.
int SliderNiceStep(int32_t pixels, int32_t count);

struct SliderTick {
  int offset;  // pixels from the start of the tick area
  int length;  // pixels from the channel side outwards
};
// Tick marks over a tick area `length` pixels long and `depth` deep for a
// range of n = maximum - minimum.
std::vector<SliderTick> SliderTickMarks(int length, int n, int depth);

class CSliderBar : public CWnd {
  DECLARE_DYNCREATE(CSliderBar)
 public:
  CWnd* m_pBuddy = nullptr;  // shows the value as text; null when none

  void SetBuddy(CWnd* buddy) { m_pBuddy = buddy; }
  // Moves the slider, shows the value in the buddy and tells the parent
  // (WM_HSCROLL, SB_ENDSCROLL, also for a vertical slider).
  void SetPos(short position, BOOL redraw);
  // Writes the value into the buddy and repaints the buddy at once.
  void UpdateBuddy(short position);
  // Range and position of the dialog's slider `id`, its value into the
  // buddy of `slider`; sends no notification.
  static void InitDlgSlider(HWND dialog, int id, short minimum, short maximum, short position,
                            CSliderBar* slider);
};

class CNumberEdit : public CEdit {
  DECLARE_DYNCREATE(CNumberEdit)
 public:
  int32_t m_nMax = 255;
  int32_t m_nMin = 0;
  CSliderBar* m_pSlider = nullptr;

  void SetSlider(CSliderBar* slider) { m_pSlider = slider; }

  // The number a text stands for: its leading decimal number (0 when it
  // starts with none), limited to 32 bits.
  static int32_t ParseNumber(const char* text);

 protected:
  // Reads and limits the value, rewrites a limited text, then moves the
  // linked slider there.
  void OnKillFocus(CWnd* newWnd) override;
};
