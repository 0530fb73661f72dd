// A frame on the bed as twacquire takes it: edges in 1/1200 inch, given in
// inches (--frame left,top,right,bottom, "%.4f"), and the frame a source
// keeps for that argument: each edge as the application's TW_FIX32 (nearest
// 1/65536 inch), truncated to 1/1200 inch as the source converts it, so an
// edge whose inch value is not exact in TW_FIX32 comes out one unit short
// (0.48 inch is 575 units, not 576).
#pragma once

#include <string>

namespace acqtest {

// A frame in 1/1200 inch.
struct Frame {
  long left, top, width, height;
};

// The frame a source keeps for a DAT_IMAGELAYOUT frame given in inches.
Frame LayoutFrame(double left, double top, double right, double bottom);

std::string Inches(long units);
std::string FrameArg(const Frame& f);
Frame FrameForArg(const Frame& f);

// 1.92 x 1.5 inches from (0.48, 1.6): over the test chart's ramps, patches
// and lines.
constexpr Frame kChartFrame = {576, 1920, 2304, 1800};

// twacquire's --pixel for a TWAIN pixel type.
const char* PixelArg(int pixel);
// twacquire's arguments for a scan of `f` at `res` dpi by that transfer.
std::string ScanArgs(int pixel, unsigned res, const char* xfer, const Frame& f = kChartFrame);

}  // namespace acqtest
