#include "oracle.h"

#include <cstring>

namespace oracle {

uint32_t RowBytes(uint32_t width, unsigned bpp) { return (width * bpp + 7) / 8; }

uint32_t LineSize(uint32_t width, unsigned bpp) { return ((width * bpp + 31) / 32) * 4; }

uint8_t PadByte(uint32_t i) { return (uint8_t)(0xA5 + 3 * i); }

static uint32_t Next(uint32_t& s) {
  s = s * 1103515245u + 12345u;
  return s >> 8;
}

Image Make(uint32_t width, uint32_t height, unsigned bpp, uint32_t seed, bool greys) {
  Image img;
  img.width = width;
  img.height = height;
  img.bpp = bpp;
  uint32_t s = seed * 2654435761u + 1;
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(RowBytes(width, bpp));
    for (auto& b : row) b = (uint8_t)Next(s);
    if (bpp == 24 && greys) {
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t* p = &row[3 * x];
        switch (Next(s) % 6) {
          case 0: p[1] = p[2] = p[0]; break;  // grey
          case 1: p[1] = p[0]; break;         // two equal
          case 2: p[0] = p[1] = p[2] = (Next(s) % 2) ? 0 : 255; break;
          default: break;
        }
      }
    }
    img.rows.push_back(row);
  }
  return img;
}

const int kMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

int Quantize(int c0, int c1, int c2, int method, uint32_t row, uint32_t x) {
  if (method == 0) return (c0 / 51) * 36 + (c1 / 51) * 6 + c2 / 51;
  int t = kMatrix[row % 8][x % 8];
  if (c0 == c1 && c1 == c2) {
    int g = c0;
    if (g == 0) return 0;
    if (g == 255) return 215;
    int l = g / 13, r = g - 13 * l;
    if (r * 63 > t * 13 && l < 19) l = l + 1;
    return 216 + l;
  }
  int c[3] = {c0, c1, c2}, l[3];
  for (int i = 0; i < 3; ++i) {
    l[i] = c[i] / 51;
    int r = c[i] - 51 * l[i];
    if (r * 63 > t * 51) l[i] = l[i] + 1;
  }
  return 36 * l[0] + 6 * l[1] + l[2];
}

std::vector<uint8_t> ReducedTable() {
  std::vector<uint8_t> t(1024, 0);
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b)
      for (int c = 0; c < 6; ++c) {
        int e = 36 * a + 6 * b + c;
        t[4 * e] = (uint8_t)(51 * a);
        t[4 * e + 1] = (uint8_t)(51 * b);
        t[4 * e + 2] = (uint8_t)(51 * c);
      }
  for (int n = 0; n < 20; ++n) {
    int e = 216 + n;
    t[4 * e] = t[4 * e + 1] = t[4 * e + 2] = (uint8_t)(n * 255 / 19);
  }
  return t;
}

static void PutPadded(std::vector<uint8_t>& out, const std::vector<uint8_t>& row, uint32_t size) {
  out.insert(out.end(), row.begin(), row.end());
  for (uint32_t i = (uint32_t)row.size(); i < size; ++i) out.push_back(PadByte(i - (uint32_t)row.size()));
}

std::vector<uint8_t> Encode(const Image& img, unsigned code, bool reduce) {
  std::vector<uint8_t> out;
  const bool colour = img.bpp == 24;
  const uint32_t w = img.width, h = img.height;
  const uint32_t padded = reduce ? ((3 * w + 3) / 4) * 4 : LineSize(w, img.bpp);
  const unsigned base = code & 0x7F;
  if (base == 16) {
    for (uint32_t y = h; y-- > 0;) PutPadded(out, img.rows[y], padded);
    return out;
  }
  if (!colour || base == 1) {
    for (uint32_t y = 0; y < h; ++y)
      PutPadded(out, img.rows[y], code == 0x81 || code == 0x88 ? padded : 0);
    return out;
  }
  if (base == 8) {
    for (uint32_t y = 0; y < h; ++y) {
      std::vector<uint8_t> row(3 * w);
      for (uint32_t x = 0; x < w; ++x) {
        row[3 * x] = img.rows[y][3 * x + 2];
        row[3 * x + 1] = img.rows[y][3 * x + 1];
        row[3 * x + 2] = img.rows[y][3 * x];
      }
      PutPadded(out, row, code == 0x88 ? padded : 0);
    }
    return out;
  }
  if (base == 2) {
    for (uint32_t y = 0; y < h; ++y)
      for (int c = 0; c < 3; ++c)
        for (uint32_t x = 0; x < w; ++x) out.push_back(img.rows[y][3 * x + c]);
    return out;
  }
  if (base == 4 || base == 32) {
    for (int k = 0; k < 3; ++k) {
      int c = base == 4 ? k : 2 - k;
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) out.push_back(img.rows[y][3 * x + c]);
    }
    return out;
  }
  return out;  // not a code of the table
}

static void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (uint8_t)(x >> (8 * i));
}
static void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = (uint8_t)x;
  v[at + 1] = (uint8_t)(x >> 8);
}

std::vector<uint8_t> Bmp(const Image& img, uint32_t xdpi, uint32_t ydpi, int reduce,
                         RowOrder order, unsigned code, unsigned samples) {
  const unsigned bpp = reduce >= 0 ? 8 : img.bpp;
  const uint32_t w = img.width, h = img.height;
  const uint32_t line = LineSize(w, bpp);
  std::vector<uint8_t> table;
  if (bpp == 1) table = {0, 0, 0, 0, 255, 255, 255, 0};
  if (bpp == 4)
    for (int i = 0; i < 16; ++i) table.insert(table.end(), {(uint8_t)(17 * i), (uint8_t)(17 * i), (uint8_t)(17 * i), 0});
  if (bpp == 8 && (reduce >= 0 || samples == 3)) table = ReducedTable();
  if (bpp == 8 && reduce < 0 && samples != 3)
    for (int i = 0; i < 256; ++i) table.insert(table.end(), {(uint8_t)i, (uint8_t)i, (uint8_t)i, 0});
  const uint32_t begin = 54 + (uint32_t)table.size();
  const uint32_t end = begin + line * h;
  std::vector<uint8_t> f(end, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, end);
  Put32(f, 10, begin);
  Put32(f, 14, 40);
  Put32(f, 18, w);
  Put32(f, 22, h);
  Put16(f, 26, 1);
  Put16(f, 28, bpp);
  Put32(f, 34, end - begin);
  Put32(f, 38, xdpi * 3937 / 100);
  Put32(f, 42, ydpi * 3937 / 100);
  std::memcpy(&f[54], table.data(), table.size());

  // Which padding bytes come from the input: the rows that the store copies
  // whole (padded chunky rows, rows in file order), never converted ones.
  const unsigned base = code & 0x7F;
  const bool copiesRows = reduce < 0 && (base == 16 || ((code == 0x81 || code == 0x88) &&
                                                        (img.bpp != 24 || code == 0x81)));
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = &f[begin + (size_t)(h - 1 - y) * line];
    if (reduce >= 0) {
      uint32_t index = order == RowOrder::FromTop ? y : h - 1 - y;
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = &img.rows[y][3 * x];
        row[x] = (uint8_t)Quantize(p[0], p[1], p[2], reduce, index, x);
      }
    } else {
      std::memcpy(row, img.rows[y].data(), img.rows[y].size());
      if (copiesRows)
        for (uint32_t i = (uint32_t)img.rows[y].size(); i < line; ++i)
          row[i] = PadByte(i - (uint32_t)img.rows[y].size());
    }
  }
  return f;
}

static uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | ((uint32_t)v[at + 3] << 24);
}
static uint32_t Get16(const std::vector<uint8_t>& v, size_t at) { return v[at] | (v[at + 1] << 8); }

Bitmap ReadBmp(const std::vector<uint8_t>& file) {
  Bitmap b;
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
    b.error = "not a BMP";
    return b;
  }
  uint32_t off = Get32(file, 10);
  if (Get32(file, 14) != 40 || Get16(file, 26) != 1 || Get32(file, 30) != 0) {
    b.error = "not an uncompressed Windows 3 BMP";
    return b;
  }
  int32_t w = (int32_t)Get32(file, 18), h = (int32_t)Get32(file, 22);
  b.bpp = Get16(file, 28);
  if (w <= 0 || h <= 0) {
    b.error = "bad size";
    return b;
  }
  b.width = (uint32_t)w;
  b.height = (uint32_t)h;
  b.xppm = Get32(file, 38);
  b.yppm = Get32(file, 42);
  uint32_t colours = Get32(file, 46);
  if (!colours && b.bpp <= 8) colours = 1u << b.bpp;
  if (54 + 4ull * colours > off || off > file.size()) {
    b.error = "bad offsets";
    return b;
  }
  b.palette.assign(file.begin() + 54, file.begin() + 54 + 4 * colours);
  b.stride = ((b.width * b.bpp + 31) / 32) * 4;
  if (off + (uint64_t)b.stride * b.height > file.size()) {
    b.error = "short file";
    return b;
  }
  b.bits.assign(file.begin() + off, file.begin() + off + (size_t)b.stride * b.height);
  b.ok = true;
  return b;
}

void Bitmap::Pixel(uint32_t x, uint32_t y, uint8_t out[3]) const {
  const uint8_t* row = &bits[(size_t)(height - 1 - y) * stride];
  if (bpp == 24) {
    std::memcpy(out, row + 3 * x, 3);
    return;
  }
  uint32_t index;
  if (bpp == 8) {
    index = row[x];
  } else if (bpp == 4) {
    index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
  } else {
    index = (row[x / 8] >> (7 - x % 8)) & 1;
  }
  std::memcpy(out, &palette[4 * index], 3);
}

}  // namespace oracle
