// Plain reference implementations for the image store's tests: what a BMP
// file of an image must hold, what a scanner sends in each interleave, and
// the palette arithmetic pixel by pixel. Written for clarity, not speed;
// the store's optimised loops must match them byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oracle {

// An image as the scanner sees it: rows from the top, each row's bytes in
// the order they go into the file (for 24 bits: byte 0, 1, 2 of each pixel).
struct Image {
  uint32_t width = 0, height = 0;
  unsigned bpp = 24;  // 1, 4, 8 or 24
  std::vector<std::vector<uint8_t>> rows;  // (width * bpp + 7) / 8 bytes each
};

uint32_t RowBytes(uint32_t width, unsigned bpp);  // unpadded
uint32_t LineSize(uint32_t width, unsigned bpp);  // padded to 4 bytes

// A deterministic image; with `greys` some 24-bit pixels have three equal
// bytes and some two, so both branches of the dither are met.
Image Make(uint32_t width, uint32_t height, unsigned bpp, uint32_t seed, bool greys = true);

// Dither thresholds, typed from the table.
extern const int kMatrix[8][8];

// Palette index of one pixel, straight from the arithmetic: method 0
// reduces, 1 dithers with matrix[row % 8][x % 8].
int Quantize(int c0, int c1, int c2, int method, uint32_t row, uint32_t x);

// The colour table of colour-reduced images, 1024 bytes.
std::vector<uint8_t> ReducedTable();

// What a device sends for the image in an input interleave code (for
// reduction the image is 24-bit and so is the data). Padding bytes carry a
// non-zero pattern so tests see where they go.
std::vector<uint8_t> Encode(const Image& img, unsigned code, bool reduce);

// Where the row index of the dither matrix comes from.
enum class RowOrder { FromTop, FromBottom };

// The whole BMP file the store must write: for reduce >= 0 the image is
// stored as palette indices of that method, rows numbered as `order` says.
// `code` decides which padding bytes are copied from the input (the pattern
// of Encode) and which are zero.
std::vector<uint8_t> Bmp(const Image& img, uint32_t xdpi, uint32_t ydpi, int reduce,
                         RowOrder order, unsigned code, unsigned samples);

// The byte Encode puts at padding position i of a row.
uint8_t PadByte(uint32_t i);

// An independent reader of uncompressed bottom-up BMP files.
struct Bitmap {
  bool ok = false;
  std::string error;
  uint32_t width = 0, height = 0, bpp = 0, xppm = 0, yppm = 0;
  std::vector<uint8_t> palette;  // four bytes per entry
  std::vector<uint8_t> bits;     // rows as stored, bottom first
  uint32_t stride = 0;
  // Pixel (x, y) with y from the top: the three colour bytes in file order.
  void Pixel(uint32_t x, uint32_t y, uint8_t out[3]) const;
};
Bitmap ReadBmp(const std::vector<uint8_t>& file);

}  // namespace oracle
