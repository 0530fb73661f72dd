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
#include "frame_args.h"

namespace e2e {

struct Model {
  const char* name;      // the simulator's Model setting
  unsigned optical;      // dpi
  unsigned largest;      // dpi
};
extern const Model kIII;
extern const Model kII;

using acqtest::Frame;
using acqtest::FrameArg;
using acqtest::FrameForArg;
using acqtest::Inches;
using acqtest::kChartFrame;
using acqtest::LayoutFrame;
using acqtest::PixelArg;
using acqtest::ScanArgs;

// The DIB for a scan of `frame` at `res` dpi (both axes), pixel type
// TWPT_BW, TWPT_GRAY or TWPT_RGB.
acqtest::Image MicrotekImage(const Model& model, unsigned res, const Frame& frame, int pixelType);

}  // namespace e2e
