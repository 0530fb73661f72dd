#include "xform_oracle.h"

namespace xoracle {

uint32_t Get(const oracle::Image& img, uint32_t x, uint32_t y) {
  const std::vector<uint8_t>& row = img.rows[y];
  switch (img.bpp) {
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 8: return row[x];
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
  }
}

void Set(oracle::Image& img, uint32_t x, uint32_t y, uint32_t v) {
  std::vector<uint8_t>& row = img.rows[y];
  switch (img.bpp) {
    case 24:
      row[3 * x] = (uint8_t)v;
      row[3 * x + 1] = (uint8_t)(v >> 8);
      row[3 * x + 2] = (uint8_t)(v >> 16);
      break;
    case 8: row[x] = (uint8_t)v; break;
    case 4: {
      unsigned shift = x % 2 ? 0 : 4;
      row[x / 2] = (uint8_t)((row[x / 2] & ~(15u << shift)) | ((v & 15) << shift));
      break;
    }
    default: {
      unsigned bit = 7 - x % 8;
      row[x / 8] = (uint8_t)((row[x / 8] & ~(1u << bit)) | ((v & 1) << bit));
      break;
    }
  }
}

oracle::Image Blank(uint32_t width, uint32_t height, unsigned bpp) {
  oracle::Image img;
  img.width = width;
  img.height = height;
  img.bpp = bpp;
  img.rows.assign(height, std::vector<uint8_t>(oracle::RowBytes(width, bpp), 0));
  return img;
}

oracle::Image Transform(const oracle::Image& s, unsigned code) {
  const uint32_t W = s.width, H = s.height;
  const bool quarter = code == 1 || code == 4 || code == 0x81 || code == 0x84;
  oracle::Image o = quarter ? Blank(H, W, s.bpp) : Blank(W, H, s.bpp);
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      uint32_t v = Get(s, x, y);
      switch (code) {
        case 0: Set(o, x, y, v); break;
        case 1: Set(o, y, W - 1 - x, v); break;
        case 2: Set(o, W - 1 - x, H - 1 - y, v); break;
        case 4: Set(o, H - 1 - y, x, v); break;
        case 0x80: Set(o, W - 1 - x, y, v); break;
        case 0x81: Set(o, y, x, v); break;
        case 0x82: Set(o, x, H - 1 - y, v); break;
        case 0x84: Set(o, H - 1 - y, W - 1 - x, v); break;
        default: break;
      }
    }
  return o;
}

oracle::Image Crop(const oracle::Image& s, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  oracle::Image o = Blank(right - left, bottom - top, s.bpp);
  for (uint32_t y = top; y < bottom; ++y)
    for (uint32_t x = left; x < right; ++x) Set(o, x - left, y - top, Get(s, x, y));
  return o;
}

std::vector<uint8_t> File(const oracle::Image& img, uint32_t xdpi, uint32_t ydpi, unsigned samples) {
  // Code 1: rows handed over unpadded, so every padding byte is zero.
  return oracle::Bmp(img, xdpi, ydpi, -1, oracle::RowOrder::FromTop, 1, samples);
}

std::vector<uint8_t> Dib(const std::vector<uint8_t>& file) {
  return std::vector<uint8_t>(file.begin() + 14, file.end());
}

}  // namespace xoracle
