#include "expected.h"

#include "sim.h"
#include "twain.h"

namespace e2e {

const Model kIII = {"ScanMakerIII", 600, 1200};
const Model kII = {"ScanMakerII", 300, 600};

acqtest::Image MicrotekImage(const Model& m, unsigned res, const Frame& f, int pixelType) {
  // The window in pixels at the resolution, then in the scanner's base units
  // (1/optical inch).
  const unsigned U = m.optical;
  const unsigned left = unsigned(f.left) * res / 1200, top = unsigned(f.top) * res / 1200;
  const unsigned width = unsigned(f.width) * res / 1200, height = unsigned(f.height) * res / 1200;
  const unsigned x1 = left * U / res, y1 = top * U / res;
  const unsigned x2 = x1 + width * U / res, y2 = y1 + height * U / res;
  // Resolution percent of the optical (or, above it, of the largest)
  // resolution; the scan resolution it gives.
  const bool expanded = res > U;
  const unsigned percent = res * 100 / (expanded ? m.largest : U);
  const unsigned D = percent * (expanded ? m.largest : U) / 100;
  unsigned P = (x2 - x1) * D / U;
  const unsigned N = (y2 - y1) * D / U;
  if (pixelType == TWPT_BW) P = P / 8 * 8;  // whole bytes of a line only

  return acqtest::SampledImage(P, N, pixelType, [&](uint32_t i, uint32_t j) {
    const fwscsi::Rgb c = fwscsi::Chart(x1 * 1200 / U + i * 1200 / D, y1 * 1200 / U + j * 1200 / D);
    const int grey = (77 * c.r + 150 * c.g + 29 * c.b) / 256;
    return acqtest::Sample{c.r, c.g, c.b, grey, grey >= 128};
  });
}

}  // namespace e2e
