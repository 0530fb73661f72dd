#include "frame_args.h"

#include <cmath>
#include <cstdio>

#include "twain.h"

namespace acqtest {

Frame LayoutFrame(double left, double top, double right, double bottom) {
  auto edge = [](double inches) {
    const long long fix32 = std::llround(inches * 65536.0);
    return long(fix32 * 1200 / 65536);  // edges on the bed are not negative
  };
  const long l = edge(left), t = edge(top);
  return {l, t, edge(right) - l, edge(bottom) - t};
}

std::string Inches(long units) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", units / 1200.0);
  return b;
}

std::string FrameArg(const Frame& f) {
  return Inches(f.left) + "," + Inches(f.top) + "," + Inches(f.left + f.width) + "," + Inches(f.top + f.height);
}

Frame FrameForArg(const Frame& f) {
  double e[4];
  std::sscanf(FrameArg(f).c_str(), "%lf,%lf,%lf,%lf", &e[0], &e[1], &e[2], &e[3]);
  return LayoutFrame(e[0], e[1], e[2], e[3]);
}

const char* PixelArg(int pixel) {
  return pixel == TWPT_BW ? "bw" : pixel == TWPT_GRAY ? "gray" : pixel == TWPT_PALETTE ? "palette" : "rgb";
}

std::string ScanArgs(int pixel, unsigned res, const char* xfer, const Frame& f) {
  return std::string("--xfer ") + xfer + " --pixel " + PixelArg(pixel) + " --dpi " + std::to_string(res) +
         " --frame " + FrameArg(f);
}

}  // namespace acqtest
