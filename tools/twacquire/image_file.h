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

// A BMP file written as its rows arrive: created whole (headers, palette,
// rows of zeros) for the raster's width, height, depth, palette and
// resolution (its rows are not used), each row then placed at its offset in
// the bottom-up file. The file goes again unless Finish() was called.
class BmpStream {
 public:
  BmpStream(const std::string& path, const Raster& header);
  ~BmpStream();
  BmpStream(const BmpStream&) = delete;
  BmpStream& operator=(const BmpStream&) = delete;
  // Row y (top row 0) of DibStride bytes.
  void ReadRow(uint32_t y, uint8_t* row);
  void WriteRow(uint32_t y, const uint8_t* row);
  void Finish();

 private:
  void Seek(uint32_t y);
  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  size_t stride_ = 0;
  uint32_t height_ = 0;
  size_t rowsAt_ = 0;
  bool finished_ = false;
};
void WritePackedDib(const std::string& path, HGLOBAL dib);

}  // namespace twacquire
