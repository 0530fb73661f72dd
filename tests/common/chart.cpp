// The test chart, written from its description beside the library's entry
// points: eight bands of 1200 lines, integer arithmetic throughout.
#include "zbtest/zqjasp_library.h"

namespace zbtest {

Colour Chart(uint32_t x, uint32_t y) {
  const uint32_t band = (y / 1200) % 8, v = y % 1200, col = (x / 1200) % 8, g = (x / 40) % 256;
  const Colour white{255, 255, 255}, black{0, 0, 0};
  switch (band) {
    case 0:  // grey ramp
      return {(int)g, (int)g, (int)g};
    case 1:  // colour ramp
      return {(int)g, (int)(v * 255 / 1199), (int)(255 - g)};
    case 2: {  // patches: the eight corners of the colour cube above, greys below
      static const Colour a[8] = {white,       black,         {255, 0, 0},   {0, 255, 0},
                                  {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
      if (v < 600) return a[col];
      const int grey = (int)(255 * col / 7);
      return {grey, grey, grey};
    }
    case 3:  // vertical lines 1 << col wide
      return ((x / (1u << col)) % 2) ? black : white;
    case 4:  // horizontal lines 1 << col high
      return ((v / (1u << col)) % 2) ? black : white;
    case 5: {  // diagonal stripes
      static const Colour s[6] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
      return s[((x + y) / 100) % 6];
    }
    case 6:  // checkerboard
      return ((x / 75 + y / 75) % 2) ? black : white;
    default:  // detail
      return {(int)(x % 256), (int)(y % 256), (int)(((x ^ y) / 8) % 256)};
  }
}

}  // namespace zbtest
