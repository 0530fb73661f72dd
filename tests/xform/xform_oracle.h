// Plain reference implementations for the copy, crop, rotation and mirroring
// tests: every output pixel placed by the mapping of its transform code, one
// pixel at a time. Written for clarity, not speed; the store's blocked loops
// must match them byte for byte.
#pragma once

#include <cstdint>
#include <vector>

#include "oracle.h"

namespace xoracle {

// Pixel (x, y), y from the top: the palette index, or the three bytes of a
// 24-bit pixel packed as b0 | b1 << 8 | b2 << 16.
uint32_t Get(const oracle::Image& img, uint32_t x, uint32_t y);
void Set(oracle::Image& img, uint32_t x, uint32_t y, uint32_t value);
// An empty image (all pixels 0) of that size and depth.
oracle::Image Blank(uint32_t width, uint32_t height, unsigned bpp);

// The image as the transform code maps it (mirror first, then rotation):
//   1     O(y, W-1-x) = S(x, y)      2     O(W-1-x, H-1-y) = S(x, y)
//   4     O(H-1-y, x) = S(x, y)      0x80  O(W-1-x, y) = S(x, y)
//   0x81  O(y, x) = S(x, y)          0x82  O(x, H-1-y) = S(x, y)
//   0x84  O(H-1-y, W-1-x) = S(x, y)  0     unchanged
oracle::Image Transform(const oracle::Image& src, unsigned code);

// Columns left .. right - 1 and rows top .. bottom - 1 (from the top).
oracle::Image Crop(const oracle::Image& src, uint32_t left, uint32_t top, uint32_t right,
                   uint32_t bottom);

// The BMP file of an image with zero padding and the store's colour table
// for its depth (samples 3 for an 8-bit colour-reduced table).
std::vector<uint8_t> File(const oracle::Image& img, uint32_t xdpi, uint32_t ydpi, unsigned samples);
// The packed DIB of such a file: everything behind the 14-byte file header.
std::vector<uint8_t> Dib(const std::vector<uint8_t>& file);

}  // namespace xoracle
