#include "image_orient.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstring>

void ShiftBitsLeft(uint8_t* destination, const uint8_t* source, unsigned shift, uint32_t bitCount) {
  if (!bitCount) return;
  shift &= 7;
  const uint32_t out = (bitCount + 7) / 8;
  const uint32_t in = (bitCount + shift + 7) / 8;
  if (shift == 0) {
    std::memmove(destination, source, out);
  } else {
    // Byte i is read before it (or byte i + 1) is written: in place works.
    const unsigned back = 8 - shift;
    uint32_t i = 0;
    for (; i + 1 < in && i < out; ++i)
      destination[i] = (uint8_t)((source[i] << shift) | (source[i + 1] >> back));
    for (; i < out; ++i) destination[i] = (uint8_t)(source[i] << shift);
  }
  if (unsigned tail = bitCount % 8) destination[out - 1] &= (uint8_t)(0xFF00u >> tail);
}

namespace imagepx {

namespace {

struct ByteTables {
  uint8_t bits[256];     // bit order reversed
  uint8_t nibbles[256];  // the two halves exchanged
  ByteTables() {
    for (unsigned v = 0; v < 256; ++v) {
      unsigned r = 0;
      for (unsigned b = 0; b < 8; ++b)
        if (v & (1u << b)) r |= 0x80u >> b;
      bits[v] = (uint8_t)r;
      nibbles[v] = (uint8_t)(((v & 15) << 4) | (v >> 4));
    }
  }
};

const ByteTables& Tables() {
  static const ByteTables t;
  return t;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

bool s_bVectors = true;

// Byte shuffles need SSSE3, which the build does not assume: the kernels
// that use it are compiled for it and chosen when the processor has it.
bool HasSsse3() { return VectorKernels(); }

#define ZB_SSSE3 __attribute__((target("ssse3")))

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The shuffles of 16 three-byte pixels (48 bytes, three vectors) into
// reverse order: output vector o takes from input vector v through mask
// [o][v] (lanes of 0x80 take nothing).
struct Reverse24Masks {
  alignas(16) uint8_t m[3][3][16];
  Reverse24Masks() {
    for (int o = 0; o < 3; ++o)
      for (int lane = 0; lane < 16; ++lane) {
        const int j = 16 * o + lane, from = 3 * (15 - j / 3) + j % 3;
        for (int v = 0; v < 3; ++v) m[o][v][lane] = (uint8_t)(from / 16 == v ? from % 16 : 0x80);
      }
  }
};

const Reverse24Masks& ReverseMasks() {
  static const Reverse24Masks masks;
  return masks;
}

ZB_SSSE3 inline void Reverse16Pixels(uint8_t* out, const uint8_t* in, const Reverse24Masks& k) {
  const __m128i a = Load(in), b = Load(in + 16), c = Load(in + 32);
  for (int o = 0; o < 3; ++o) {
    const __m128i* m = reinterpret_cast<const __m128i*>(k.m[o]);
    Store(out + 16 * o, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, _mm_load_si128(m)),
                                                  _mm_shuffle_epi8(b, _mm_load_si128(m + 1))),
                                     _mm_shuffle_epi8(c, _mm_load_si128(m + 2))));
  }
}

// Sixteen pixels at a time from both ends; answers the pixels done at each
// end (the middle is left to the caller).
ZB_SSSE3 uint32_t Reverse24Fast(uint8_t* dst, const uint8_t* src, uint32_t width) {
  const Reverse24Masks& k = ReverseMasks();
  if (dst != src) {
    uint32_t i = 0;
    for (; i + 16 <= width; i += 16) Reverse16Pixels(dst + 3 * (size_t)i, src + 3 * (size_t)(width - i - 16), k);
    return i;
  }
  uint32_t i = 0;
  alignas(16) uint8_t left[48], right[48];
  for (; 2 * (i + 16) <= width; i += 16) {
    uint8_t* a = dst + 3 * (size_t)i;
    uint8_t* z = dst + 3 * (size_t)(width - i - 16);
    Reverse16Pixels(left, a, k);
    Reverse16Pixels(right, z, k);
    std::memcpy(z, left, 48);
    std::memcpy(a, right, 48);
  }
  return i;
}

ZB_SSSE3 uint32_t Reverse8Fast(uint8_t* dst, const uint8_t* src, uint32_t width) {
  const __m128i back = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  if (dst != src) {
    uint32_t i = 0;
    for (; i + 16 <= width; i += 16) Store(dst + i, _mm_shuffle_epi8(Load(src + width - i - 16), back));
    return i;
  }
  uint32_t i = 0;
  for (; 2 * (i + 16) <= width; i += 16) {
    const __m128i a = Load(dst + i), z = Load(dst + width - i - 16);
    Store(dst + i, _mm_shuffle_epi8(z, back));
    Store(dst + width - i - 16, _mm_shuffle_epi8(a, back));
  }
  return i;
}

void Reverse8(uint8_t* dst, const uint8_t* src, uint32_t width) {
  const uint32_t done = HasSsse3() ? Reverse8Fast(dst, src, width) : 0;
  if (dst == src) {
    uint8_t* a = dst + done;
    uint8_t* b = dst + width - done;
    while (b - a >= 16) {
      uint64_t x = __builtin_bswap64(Load64(a)), y = __builtin_bswap64(Load64(b - 8));
      Store64(a, y);
      Store64(b - 8, x);
      a += 8;
      b -= 8;
    }
    while (b - a >= 2) {
      uint8_t t = *a;
      *a++ = *--b;
      *b = t;
    }
    return;
  }
  const uint8_t* s = src + width - done;
  uint32_t i = done;
  for (; i + 8 <= width; i += 8, s -= 8) Store64(dst + i, __builtin_bswap64(Load64(s - 8)));
  for (; i < width; ++i) dst[i] = *--s;
}

void Reverse24(uint8_t* dst, const uint8_t* src, uint32_t width) {
  const uint32_t done = HasSsse3() ? Reverse24Fast(dst, src, width) : 0;
  if (dst == src) {
    uint8_t* a = dst + 3 * (size_t)done;
    uint8_t* b = dst + 3 * (size_t)(width - done - 1);
    for (; a < b; a += 3, b -= 3) {
      uint8_t t0 = a[0], t1 = a[1], t2 = a[2];
      a[0] = b[0];
      a[1] = b[1];
      a[2] = b[2];
      b[0] = t0;
      b[1] = t1;
      b[2] = t2;
    }
    return;
  }
  // Four pixels per step as three words: twelve bytes in, twelve out.
  const uint8_t* s = src + 3 * (size_t)(width - done);
  uint8_t* d = dst + 3 * (size_t)done;
  uint32_t i = done;
  for (; i + 4 <= width; i += 4, d += 12) {
    s -= 12;
    uint32_t a, b, c;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + 4, 4);
    std::memcpy(&c, s + 8, 4);
    // In: p0 = s0 s1 s2, p1 = s3 s4 s5, p2 = s6 s7 s8, p3 = s9 s10 s11.
    const uint32_t o0 = (c >> 8) | ((b << 8) & 0xFF000000u);
    const uint32_t o1 = (b >> 24) | ((c & 0xFF) << 8) | ((a >> 24) << 16) | ((b & 0xFF) << 24);
    const uint32_t o2 = ((b >> 8) & 0xFF) | (a << 8);
    std::memcpy(d, &o0, 4);
    std::memcpy(d + 4, &o1, 4);
    std::memcpy(d + 8, &o2, 4);
  }
  for (; i < width; ++i, d += 3) {
    s -= 3;
    d[0] = s[0], d[1] = s[1], d[2] = s[2];
  }
}

// Pixels of 1 or 4 bits: the bytes reversed with their pixels turned inside
// each byte, then the string moved back by the unused bits of the last byte.
void ReverseNarrow(uint8_t* dst, const uint8_t* src, uint32_t width, unsigned bpp) {
  const uint8_t* table = bpp == 1 ? Tables().bits : Tables().nibbles;
  const uint64_t bits = (uint64_t)width * bpp;
  const uint32_t n = (uint32_t)((bits + 7) / 8);
  if (dst == src) {
    uint32_t i = 0, j = n - 1;
    for (; i < j; ++i, --j) {
      uint8_t t = dst[i];
      dst[i] = table[dst[j]];
      dst[j] = table[t];
    }
    if (i == j) dst[i] = table[dst[i]];
  } else {
    for (uint32_t i = 0; i < n; ++i) dst[i] = table[src[n - 1 - i]];
  }
  ShiftBitsLeft(dst, dst, (unsigned)(8ull * n - bits), (uint32_t)bits);
}

// Transposes an 8 x 8 bit matrix: byte r (from the most significant) is row
// r, bit c of a byte (from the most significant) is column c.
inline uint64_t Transpose8(uint64_t x) {
  x = (x & 0xAA55AA55AA55AA55ull) | ((x & 0x00AA00AA00AA00AAull) << 7) |
      ((x >> 7) & 0x00AA00AA00AA00AAull);
  x = (x & 0xCCCC3333CCCC3333ull) | ((x & 0x0000CCCC0000CCCCull) << 14) |
      ((x >> 14) & 0x0000CCCC0000CCCCull);
  x = (x & 0xF0F0F0F00F0F0F0Full) | ((x & 0x00000000F0F0F0F0ull) << 28) |
      ((x >> 28) & 0x00000000F0F0F0F0ull);
  return x;
}

// A 16 x 16 byte matrix transposed in registers: after the four rounds of
// interleaving, x[m] holds the column whose index is m with its four bits
// in reverse order.
inline void Transpose16(__m128i x[16]) {
  __m128i y[16];
  for (int j = 0; j < 8; ++j) {
    y[j] = _mm_unpacklo_epi8(x[2 * j], x[2 * j + 1]);
    y[j + 8] = _mm_unpackhi_epi8(x[2 * j], x[2 * j + 1]);
  }
  for (int j = 0; j < 8; ++j) {
    x[j] = _mm_unpacklo_epi16(y[2 * j], y[2 * j + 1]);
    x[j + 8] = _mm_unpackhi_epi16(y[2 * j], y[2 * j + 1]);
  }
  for (int j = 0; j < 8; ++j) {
    y[j] = _mm_unpacklo_epi32(x[2 * j], x[2 * j + 1]);
    y[j + 8] = _mm_unpackhi_epi32(x[2 * j], x[2 * j + 1]);
  }
  for (int j = 0; j < 8; ++j) {
    x[j] = _mm_unpacklo_epi64(y[2 * j], y[2 * j + 1]);
    x[j + 8] = _mm_unpackhi_epi64(y[2 * j], y[2 * j + 1]);
  }
}

const int kReversed4[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

void Gather8(uint8_t* dst, ptrdiff_t pitch, const uint8_t* src, ptrdiff_t step, uint32_t count,
             uint32_t first, uint32_t columns) {
  src += first;
  const uint32_t wholeRows = count - count % 16, wholeColumns = columns - columns % 16;
  for (uint32_t i = 0; i < wholeRows; i += 16) {
    const uint8_t* s = src + (ptrdiff_t)i * step;
    for (uint32_t k = 0; k < wholeColumns; k += 16) {
      __m128i x[16];
      for (int q = 0; q < 16; ++q) x[q] = Load(s + q * step + k);
      Transpose16(x);
      for (int c = 0; c < 16; ++c) Store(dst + (ptrdiff_t)(k + c) * pitch + i, x[kReversed4[c]]);
    }
  }
  // What the tiles leave: the last columns, then the last rows.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* s = src + (ptrdiff_t)i * step;
    uint8_t* d = dst + i;
    for (uint32_t k = i < wholeRows ? wholeColumns : 0; k < columns; ++k) d[(ptrdiff_t)k * pitch] = s[k];
  }
}

void Gather24Tiles(uint8_t* dst, ptrdiff_t pitch, const uint8_t* src, ptrdiff_t step, uint32_t count,
                   uint32_t columns) {
  // Tiles of 16 rows by the block's columns: what a tile reads and writes
  // stays in the first-level cache until it is used up.
  const uint32_t tile = 16;
  for (uint32_t i0 = 0; i0 < count; i0 += tile) {
    const uint32_t rows = count - i0 < tile ? count - i0 : tile;
    const uint8_t* s0 = src + (ptrdiff_t)i0 * step;
    uint8_t* d0 = dst + 3 * (size_t)i0;
    for (uint32_t k = 0; k < columns; ++k) {
      const uint8_t* s = s0 + 3 * (size_t)k;
      uint8_t* d = d0 + (ptrdiff_t)k * pitch;
      for (uint32_t i = 0; i < rows; ++i, s += step, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
}

// 8 x 8 pixels at a time: each row's 24 bytes widened to four-byte lanes,
// four 4 x 4 transposes of the lanes, each column narrowed back to 24 bytes.
// Reads and writes exactly the tile's bytes.
ZB_SSSE3 void Gather24Fast(uint8_t* dst, ptrdiff_t pitch, const uint8_t* src, ptrdiff_t step,
                           uint32_t rows, uint32_t columns) {
  const __m128i widenLow = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i widenHigh = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  const __m128i narrowA = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i narrowB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4);
  const __m128i narrowC = _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  for (uint32_t i = 0; i < rows; i += 8) {
    const uint8_t* s = src + (ptrdiff_t)i * step;
    for (uint32_t k = 0; k < columns; k += 8) {
      __m128i lo[8], hi[8];  // row q: pixels k..k+3, k+4..k+7
      for (int q = 0; q < 8; ++q) {
        const uint8_t* p = s + q * step + 3 * (size_t)k;
        lo[q] = _mm_shuffle_epi8(Load(p), widenLow);
        hi[q] = _mm_shuffle_epi8(Load(p + 8), widenHigh);
      }
      for (int half = 0; half < 2; ++half) {
        __m128i* v = half ? hi : lo;
        __m128i col[8];  // col[c]: rows 0..3 then rows 4..7 of column 4 * half + c
        for (int g = 0; g < 2; ++g) {
          __m128i* r = v + 4 * g;
          const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
          const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
          col[0 + 4 * g] = _mm_unpacklo_epi64(t0, t1);
          col[1 + 4 * g] = _mm_unpackhi_epi64(t0, t1);
          col[2 + 4 * g] = _mm_unpacklo_epi64(t2, t3);
          col[3 + 4 * g] = _mm_unpackhi_epi64(t2, t3);
        }
        for (int c = 0; c < 4; ++c) {
          uint8_t* d = dst + (ptrdiff_t)(k + 4 * half + c) * pitch + 3 * (size_t)i;
          const __m128i a = col[c], b = col[c + 4];
          Store(d, _mm_or_si128(_mm_shuffle_epi8(a, narrowA), _mm_shuffle_epi8(b, narrowB)));
          _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm_shuffle_epi8(b, narrowC));
        }
      }
    }
  }
}

void Gather24(uint8_t* dst, ptrdiff_t pitch, const uint8_t* src, ptrdiff_t step, uint32_t count,
              uint32_t first, uint32_t columns) {
  src += 3 * (size_t)first;
  uint32_t rows = 0, whole = 0;
  if (HasSsse3()) {
    rows = count - count % 8;
    whole = columns - columns % 8;
    Gather24Fast(dst, pitch, src, step, rows, whole);
  }
  // The columns the tiles left, over the tiles' rows; then the last rows.
  if (whole < columns)
    Gather24Tiles(dst + (ptrdiff_t)whole * pitch, pitch, src + 3 * (size_t)whole, step, rows, columns - whole);
  Gather24Tiles(dst + 3 * (size_t)rows, pitch, src + (ptrdiff_t)rows * step, step, count - rows, columns);
}

void Gather1(uint8_t* dst, ptrdiff_t pitch, const uint8_t* src, ptrdiff_t step, uint32_t count,
             uint32_t first, uint32_t columns) {
  const uint32_t firstByte = first / 8, lastByte = (first + columns - 1) / 8;
  for (uint32_t i = 0; i < count; i += 8) {
    const uint32_t rows = count - i < 8 ? count - i : 8;
    const uint8_t* s = src + (ptrdiff_t)i * step;
    for (uint32_t j = firstByte; j <= lastByte; ++j) {
      uint64_t x = 0;
      for (uint32_t r = 0; r < rows; ++r) x |= (uint64_t)s[(ptrdiff_t)r * step + j] << (56 - 8 * r);
      x = Transpose8(x);
      for (uint32_t m = 0; m < 8; ++m) {
        const uint32_t a = 8 * j + m;
        if (a < first || a >= first + columns) continue;
        dst[(ptrdiff_t)(a - first) * pitch + i / 8] = (uint8_t)(x >> (56 - 8 * m));
      }
    }
  }
}

void Gather4(uint8_t* dst, ptrdiff_t pitch, const uint8_t* src, ptrdiff_t step, uint32_t count,
             uint32_t first, uint32_t columns) {
  const uint32_t firstByte = first / 2, lastByte = (first + columns - 1) / 2;
  for (uint32_t i = 0; i < count; i += 2) {
    const uint8_t* s0 = src + (ptrdiff_t)i * step;
    const uint8_t* s1 = i + 1 < count ? s0 + step : nullptr;
    for (uint32_t j = firstByte; j <= lastByte; ++j) {
      const unsigned a = s0[j], b = s1 ? s1[j] : 0;
      const uint32_t left = 2 * j, right = left + 1;
      if (left >= first && left < first + columns)
        dst[(ptrdiff_t)(left - first) * pitch + i / 2] = (uint8_t)((a & 0xF0) | (b >> 4));
      if (right >= first && right < first + columns)
        dst[(ptrdiff_t)(right - first) * pitch + i / 2] = (uint8_t)(((a & 0x0F) << 4) | (b & 0x0F));
    }
  }
}

}  // namespace

void ReverseRow(uint8_t* dst, const uint8_t* src, uint32_t width, unsigned bpp) {
  if (!width) return;
  switch (bpp) {
    case 8: Reverse8(dst, src, width); break;
    case 24: Reverse24(dst, src, width); break;
    case 1:
    case 4: ReverseNarrow(dst, src, width, bpp); break;
    default: break;
  }
}

void GatherColumns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcStep,
                   uint32_t count, uint32_t firstColumn, uint32_t columns, unsigned bpp) {
  if (!count || !columns) return;
  switch (bpp) {
    case 8: Gather8(dst, dstPitch, src, srcStep, count, firstColumn, columns); break;
    case 24: Gather24(dst, dstPitch, src, srcStep, count, firstColumn, columns); break;
    case 1: Gather1(dst, dstPitch, src, srcStep, count, firstColumn, columns); break;
    case 4: Gather4(dst, dstPitch, src, srcStep, count, firstColumn, columns); break;
    default: break;
  }
}

bool VectorKernels() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has && s_bVectors;
}

void SetVectorKernels(bool on) { s_bVectors = on; }

uint32_t GatherBlock(unsigned bpp) {
  switch (bpp) {
    case 1: return 128;
    case 4: return 64;
    case 8: return 64;
    default: return 64;
  }
}

}  // namespace imagepx
