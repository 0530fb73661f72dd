// BMP files: from a packed DIB (native transfer) or from rows assembled in
// memory (memory transfer).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace twacquire {

// Bytes of one DIB row: whole 32-bit units.
size_t DibStride(uint32_t width, uint32_t bitsPerPixel);

// An image held top row first, each row DibStride bytes long.
struct Raster {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;  // 1, 4, 8 or 24 (blue, green, red)
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> rows;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
};

int32_t PelsPerMeter(double dpi);

// Each throws Failure and leaves no partial file behind on an error.
void WriteBmp(const std::string& path, const Raster& image);
void WritePackedDib(const std::string& path, HGLOBAL dib);

}  // namespace twacquire
