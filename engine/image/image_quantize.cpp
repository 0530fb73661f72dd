#include "image_quantize.h"

#include <cstring>

namespace imagepx {

const uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace {

// Every answer of the per-pixel arithmetic, computed once: the kernels then
// do three look-ups and two additions per pixel.
struct Tables {
  // Reduction: the cube level of a byte, already scaled by its weight.
  uint8_t reduce36[256], reduce6[256], reduce1[256];
  // Dither, per threshold t: the scaled cube level of a byte, and the palette
  // index of a grey pixel of that value.
  uint8_t dither36[64][256], dither6[64][256], dither1[64][256], grey[64][256];

  Tables() {
    for (unsigned c = 0; c < 256; ++c) {
      unsigned l = c / 51;
      reduce36[c] = (uint8_t)(36 * l);
      reduce6[c] = (uint8_t)(6 * l);
      reduce1[c] = (uint8_t)l;
    }
    for (unsigned t = 0; t < 64; ++t) {
      for (unsigned c = 0; c < 256; ++c) {
        unsigned l = c / 51, r = c - 51 * l;
        if (r * 63 > t * 51) ++l;  // never passes 5: 255 leaves no remainder
        dither36[t][c] = (uint8_t)(36 * l);
        dither6[t][c] = (uint8_t)(6 * l);
        dither1[t][c] = (uint8_t)l;
        unsigned g;
        if (c == 0) {
          g = 0;
        } else if (c == 255) {
          g = 215;
        } else {
          unsigned gl = c / 13, gr = c - 13 * gl;
          if (gr * 63 > t * 13 && gl < 19) ++gl;
          g = GreyBase + gl;
        }
        grey[t][c] = (uint8_t)g;
      }
    }
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

template <int First, int Third>
void ReduceRow(uint8_t* dst, const uint8_t* src, uint32_t width) {
  const Tables& t = T();
  for (uint32_t x = 0; x < width; ++x, src += 3)
    dst[x] = (uint8_t)(t.reduce36[src[First]] + t.reduce6[src[1]] + t.reduce1[src[Third]]);
}

template <int First, int Third>
void DitherRow(uint8_t* dst, const uint8_t* src, uint32_t width, unsigned rowIndex) {
  const Tables& t = T();
  const uint8_t* thresholds = kBayer[rowIndex & 7];
  const uint8_t *a[8], *b[8], *c[8], *g[8];
  for (int i = 0; i < 8; ++i) {
    unsigned th = thresholds[i];
    a[i] = t.dither36[th];
    b[i] = t.dither6[th];
    c[i] = t.dither1[th];
    g[i] = t.grey[th];
  }
  for (uint32_t x = 0; x < width; ++x, src += 3) {
    unsigned k = x & 7;
    uint8_t p0 = src[First], p1 = src[1], p2 = src[Third];
    dst[x] = (p0 == p1 && p1 == p2) ? g[k][p0] : (uint8_t)(a[k][p0] + b[k][p1] + c[k][p2]);
  }
}

}  // namespace

void BuildReducedColorTable(uint8_t table[1024]) {
  std::memset(table, 0, 1024);
  uint8_t* e = table;
  for (unsigned i = 0; i < 6; ++i)
    for (unsigned j = 0; j < 6; ++j)
      for (unsigned k = 0; k < 6; ++k, e += 4) {
        e[0] = (uint8_t)(51 * i);
        e[1] = (uint8_t)(51 * j);
        e[2] = (uint8_t)(51 * k);
      }
  for (unsigned n = 0; n < GreySteps; ++n, e += 4) e[0] = e[1] = e[2] = (uint8_t)(n * 255 / 19);
}

void QuantizeRow(uint8_t* dst, const uint8_t* src, uint32_t width, unsigned method,
                 unsigned rowIndex, bool swapped) {
  if (method == MethodReduce) {
    if (swapped)
      ReduceRow<2, 0>(dst, src, width);
    else
      ReduceRow<0, 2>(dst, src, width);
  } else if (method == MethodDither) {
    if (swapped)
      DitherRow<2, 0>(dst, src, width, rowIndex);
    else
      DitherRow<0, 2>(dst, src, width, rowIndex);
  }
}

void SwapCopyRow(uint8_t* dst, const uint8_t* src, uint32_t width) {
  if (dst == src) {
    for (uint32_t x = 0; x < width; ++x, dst += 3) {
      uint8_t b = dst[0];
      dst[0] = dst[2];
      dst[2] = b;
    }
    return;
  }
  for (uint32_t x = 0; x < width; ++x, dst += 3, src += 3) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}

void InterleaveLines(uint8_t* dst, const uint8_t* l0, const uint8_t* l1, const uint8_t* l2,
                     uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, dst += 3) {
    dst[0] = l0[x];
    dst[1] = l1[x];
    dst[2] = l2[x];
  }
}

void CopyPlaneToChannel(uint8_t* dst, const uint8_t*& src, uint32_t n, unsigned channel) {
  dst += channel;
  for (uint32_t i = 0; i < n; ++i) dst[3 * i] = src[i];
  src += n;
}

}  // namespace imagepx
