// The image a simulated Microtek ScanMaker III or II delivers through the
// whole chain for a frame, a resolution and a pixel type, computed from the
// bed (the test chart) and the scanners' documented sampling alone: the
// frame in base units, the scan resolution from the resolution percent, the
// pixel and line counts, the bed position of every pixel and the grey and
// black-and-white rules, as a bottom-up DIB.
#pragma once

#include <cstdint>
#include <string>

#include "acquire_fixture.h"

namespace e2e {

struct Model {
  const char* name;      // the simulator's Model setting
  unsigned optical;      // dpi
  unsigned largest;      // dpi
};
extern const Model kIII;
extern const Model kII;

// A frame in 1/1200 inch.
struct Frame {
  long left, top, width, height;
};

// The frame a source keeps for a DAT_IMAGELAYOUT frame the application gives
// in inches: each edge as the application's TW_FIX32 (nearest 1/65536 inch),
// then truncated to 1/1200 inch as the source converts it, so an edge whose
// inch value is not exact in TW_FIX32 can come out one unit short.
Frame LayoutFrame(double left, double top, double right, double bottom);

// Units of 1/1200 inch as twacquire takes inches ("%.4f"); a frame's edges
// in inches as the application gives them (--frame left,top,right,bottom);
// and the frame the source keeps for that argument (0.48 inch is 575 units,
// not 576).
std::string Inches(long units);
std::string FrameArg(const Frame& f);
Frame FrameForArg(const Frame& f);

// 1.92 x 1.5 inches from (0.48, 1.6): over the chart's ramps, patches and
// lines.
constexpr Frame kChartFrame = {576, 1920, 2304, 1800};

// twacquire's --pixel for a TWAIN pixel type.
const char* PixelArg(int pixel);
// twacquire's arguments for a scan of `f` at `res` dpi by that transfer.
std::string ScanArgs(int pixel, unsigned res, const char* xfer, const Frame& f = kChartFrame);

// The DIB for a scan of `frame` at `res` dpi (both axes), pixel type
// TWPT_BW, TWPT_GRAY or TWPT_RGB.
acqtest::Image MicrotekImage(const Model& model, unsigned res, const Frame& frame, int pixelType);

}  // namespace e2e
