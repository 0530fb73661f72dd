#include "image_quantize.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstring>

#include "image_orient.h"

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

// Sixteen pixels at a time with byte shuffles (SSSE3, chosen at run time):
// the three bytes of the pixels split into three planes, the arithmetic of
// the tables done on eight 16-bit lanes at once. Same answers as the tables.
bool HasSsse3() { return VectorKernels(); }

#define ZB_SSSE3 __attribute__((target("ssse3")))

struct PlaneMasks {
  alignas(16) int8_t m[3][3][16];  // [plane][input vector][lane]
  PlaneMasks() {
    for (int p = 0; p < 3; ++p)
      for (int lane = 0; lane < 16; ++lane) {
        const int from = 3 * lane + p;
        for (int v = 0; v < 3; ++v) m[p][v][lane] = (int8_t)(from / 16 == v ? from % 16 : -1);
      }
  }
};

const PlaneMasks& Masks() {
  static const PlaneMasks masks;
  return masks;
}

ZB_SSSE3 inline __m128i Plane(const __m128i in[3], const PlaneMasks& k, int p) {
  const __m128i* m = reinterpret_cast<const __m128i*>(k.m[p]);
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], _mm_load_si128(m)),
                                   _mm_shuffle_epi8(in[1], _mm_load_si128(m + 1))),
                      _mm_shuffle_epi8(in[2], _mm_load_si128(m + 2)));
}

// c / 51 for c of 0 to 255 in 16-bit lanes; c / 13 likewise.
inline __m128i Div51(__m128i c) { return _mm_mulhi_epu16(c, _mm_set1_epi16(1286)); }
inline __m128i Div13(__m128i c) { return _mm_mulhi_epu16(c, _mm_set1_epi16(5042)); }

// The dithered cube level of eight bytes: c / 51, one more when the
// remainder passes the threshold (t51 = t x 51 per lane).
inline __m128i DitherLevel(__m128i c, __m128i t51) {
  const __m128i l = Div51(c);
  const __m128i r = _mm_sub_epi16(c, _mm_mullo_epi16(l, _mm_set1_epi16(51)));
  const __m128i up = _mm_cmpgt_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(63)), t51);
  return _mm_sub_epi16(l, up);
}

inline __m128i Index(__m128i l0, __m128i l1, __m128i l2) {
  return _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(l0, _mm_set1_epi16(36)),
                                     _mm_mullo_epi16(l1, _mm_set1_epi16(6))),
                       l2);
}

// The grey ramp's index of eight grey bytes: 0 for black, 215 for white.
inline __m128i GreyIndex(__m128i c, __m128i t13) {
  __m128i l = Div13(c);
  const __m128i r = _mm_sub_epi16(c, _mm_mullo_epi16(l, _mm_set1_epi16(13)));
  const __m128i up = _mm_and_si128(_mm_cmpgt_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(63)), t13),
                                   _mm_cmplt_epi16(l, _mm_set1_epi16(19)));
  l = _mm_sub_epi16(l, up);
  __m128i g = _mm_add_epi16(l, _mm_set1_epi16(GreyBase));
  const __m128i black = _mm_cmpeq_epi16(c, _mm_setzero_si128());
  const __m128i white = _mm_cmpeq_epi16(c, _mm_set1_epi16(255));
  g = _mm_andnot_si128(black, g);
  return _mm_or_si128(_mm_andnot_si128(white, g), _mm_and_si128(white, _mm_set1_epi16(215)));
}

// Answers the pixels done (a multiple of 16); the caller does the rest.
ZB_SSSE3 uint32_t QuantizeFast(uint8_t* dst, const uint8_t* src, uint32_t width, unsigned method,
                               unsigned rowIndex, bool swapped) {
  const PlaneMasks& k = Masks();
  const __m128i zero = _mm_setzero_si128();
  __m128i t51 = zero, t13 = zero;
  if (method == MethodDither) {
    const uint8_t* row = kBayer[rowIndex & 7];
    alignas(16) int16_t a[8], b[8];
    for (int i = 0; i < 8; ++i) {
      a[i] = (int16_t)(row[i] * 51);
      b[i] = (int16_t)(row[i] * 13);
    }
    t51 = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
    t13 = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
  }
  uint32_t x = 0;
  for (; x + 16 <= width; x += 16, src += 48) {
    const __m128i in[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32))};
    const __m128i p0 = Plane(in, k, swapped ? 2 : 0), p1 = Plane(in, k, 1), p2 = Plane(in, k, swapped ? 0 : 2);
    __m128i out[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i c0 = h ? _mm_unpackhi_epi8(p0, zero) : _mm_unpacklo_epi8(p0, zero);
      const __m128i c1 = h ? _mm_unpackhi_epi8(p1, zero) : _mm_unpacklo_epi8(p1, zero);
      const __m128i c2 = h ? _mm_unpackhi_epi8(p2, zero) : _mm_unpacklo_epi8(p2, zero);
      if (method == MethodReduce) {
        out[h] = Index(Div51(c0), Div51(c1), Div51(c2));
      } else {
        const __m128i colour = Index(DitherLevel(c0, t51), DitherLevel(c1, t51), DitherLevel(c2, t51));
        const __m128i grey = _mm_and_si128(_mm_cmpeq_epi16(c0, c1), _mm_cmpeq_epi16(c1, c2));
        out[h] = _mm_or_si128(_mm_and_si128(grey, GreyIndex(c0, t13)), _mm_andnot_si128(grey, colour));
      }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(out[0], out[1]));
  }
  return x;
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
  if ((method == MethodReduce || method == MethodDither) && HasSsse3()) {
    const uint32_t done = QuantizeFast(dst, src, width, method, rowIndex, swapped);
    dst += done;
    src += 3 * (size_t)done;
    width -= done;
    // The matrix column of a pixel is x mod 8; done is a multiple of 16.
  }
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
