// The scanner bed: what lies on the glass, as a colour for each position in
// 1/1200 inch. Either the built-in test chart, a white bed, or a BMP file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zqsim {

struct Rgb {
  uint8_t r = 255, g = 255, b = 255;
};

// The test chart; the shared header documents the function.
Rgb ChartColour(uint32_t x, uint32_t y);

class CBedColumns {
 public:
  void Set(const uint32_t* xs, size_t n);
  size_t Size() const { return m_x.size(); }
  const uint32_t* X() const { return m_x.data(); }
  uint32_t Widest() const { return m_widest; }

 private:
  friend class CBed;
  std::vector<uint32_t> m_x;
  // What the chart needs of each column (bed.cpp).
  std::vector<uint16_t> m_x600;
  std::vector<uint8_t> m_ramp, m_col, m_lines, m_checker;
  uint32_t m_widest = 0;
};

class CBed {
 public:
  enum class Kind { Chart, White, Bitmap };

  CBed() = default;

  void SetChart() { m_kind = Kind::Chart; m_pixels.clear(); }
  void SetWhite() { m_kind = Kind::White; m_pixels.clear(); }
  // An uncompressed 24-bit or 8-bit BMP; dpi 0 = the file's own resolution,
  // or 300 when the file has none. False (with a reason) for a file that is
  // missing, truncated or of another kind; the bed is unchanged then.
  bool LoadBitmap(const std::string& path, uint32_t dpi, std::string* error);

  void SetSize(uint32_t width, uint32_t length) { m_width = width; m_length = length; }
  uint32_t Width() const { return m_width; }
  uint32_t Length() const { return m_length; }
  Kind GetKind() const { return m_kind; }

  // The colour at (x, y), 1/1200 inch from the bed's top left; white outside.
  Rgb At(uint32_t x, uint32_t y) const;
  // At for every column of row y at once, one plane per channel.
  void SampleRow(const CBedColumns& columns, uint32_t y, uint8_t* r, uint8_t* g, uint8_t* b) const;

 private:
  Kind m_kind = Kind::Chart;
  uint32_t m_width = 10200, m_length = 16800;
  // Bitmap: top row first, three bytes R, G, B per pixel.
  std::vector<uint8_t> m_pixels;
  uint32_t m_bmpWidth = 0, m_bmpHeight = 0, m_dpi = 300;
};

}  // namespace zqsim
