#include "bed.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace zqsim {

namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

Rgb Make(uint32_t r, uint32_t g, uint32_t b) {
  Rgb c;
  c.r = (uint8_t)r;
  c.g = (uint8_t)g;
  c.b = (uint8_t)b;
  return c;
}

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

// The chart, one formula per band, written for a whole row: what depends on
// the column only is prepared once per scan (ChartColumns), what depends on
// the row only once per row. A single pixel is a row of one column.
struct ChartColumns {
  const uint32_t* x;
  const uint16_t* x600;    // x % 600
  const uint8_t* ramp;     // (x / 40) % 256
  const uint8_t* col;      // (x / 1200) % 8
  const uint8_t* lines;    // band 3: 0 where (x / 2^col) is odd, else 255
  const uint8_t* checker;  // 255 where (x / 75) is odd, else 0
};

void MakeColumn(uint32_t x, uint16_t& x600, uint8_t& ramp, uint8_t& col, uint8_t& lines, uint8_t& checker) {
  x600 = (uint16_t)(x % 600);
  ramp = (uint8_t)((x / 40) % 256);
  col = (uint8_t)((x / 1200) % 8);
  lines = ((x >> col) & 1) ? 0 : 255;
  checker = ((x / 75) & 1) ? 255 : 0;
}

void ChartPixels(const ChartColumns& c, size_t n, uint32_t y, uint8_t* r, uint8_t* g, uint8_t* b) {
  static const uint8_t patches[8][3] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},   {0, 255, 0},
                                        {0, 0, 255},     {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
  static const uint8_t stripes[6][3] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                        {0, 255, 255}, {0, 0, 255},   {255, 0, 255}};
  const uint32_t v = y % 1200;
  switch ((y / 1200) % 8) {
    case 0:  // grey ramp (g, g, g), g = (x / 40) % 256
      std::memcpy(r, c.ramp, n);
      std::memcpy(g, c.ramp, n);
      std::memcpy(b, c.ramp, n);
      break;
    case 1:  // colour ramp (g, v * 255 / 1199, 255 - g)
      std::memcpy(r, c.ramp, n);
      std::memset(g, (int)(v * 255 / 1199), n);
      for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)(255 - c.ramp[i]);
      break;
    case 2:  // patches: v < 600 the colours A[col], else grey 255 * col / 7
      for (size_t i = 0; i < n; ++i) {
        const uint8_t k = c.col[i];
        if (v < 600) {
          r[i] = patches[k][0];
          g[i] = patches[k][1];
          b[i] = patches[k][2];
        } else {
          r[i] = g[i] = b[i] = (uint8_t)(255 * k / 7);
        }
      }
      break;
    case 3:  // vertical lines: black where (x / 2^col) is odd
      std::memcpy(r, c.lines, n);
      std::memcpy(g, c.lines, n);
      std::memcpy(b, c.lines, n);
      break;
    case 4: {  // horizontal lines: black where (v / 2^col) is odd
      uint8_t shade[8];
      for (int k = 0; k < 8; ++k) shade[k] = ((v >> k) & 1) ? 0 : 255;
      for (size_t i = 0; i < n; ++i) r[i] = shade[c.col[i]];
      std::memcpy(g, r, n);
      std::memcpy(b, r, n);
      break;
    }
    case 5: {  // diagonal stripes S[((x + y) / 100) % 6]
      const uint32_t y600 = y % 600;
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* stripe = stripes[((c.x600[i] + y600) % 600) / 100];
        r[i] = stripe[0];
        g[i] = stripe[1];
        b[i] = stripe[2];
      }
      break;
    }
    case 6: {  // checkerboard: black where x / 75 + y / 75 is odd
      const uint8_t white = ((y / 75) & 1) ? 0 : 255;
      for (size_t i = 0; i < n; ++i) r[i] = (uint8_t)(c.checker[i] ^ white);
      std::memcpy(g, r, n);
      std::memcpy(b, r, n);
      break;
    }
    default:  // detail (x % 256, y % 256, ((x ^ y) / 8) % 256)
      for (size_t i = 0; i < n; ++i) r[i] = (uint8_t)c.x[i];
      std::memset(g, (int)(y % 256), n);
      for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)((c.x[i] ^ y) >> 3);
      break;
  }
}

}  // namespace

Rgb ChartColour(uint32_t x, uint32_t y) {
  uint16_t x600;
  uint8_t ramp, col, lines, checker;
  MakeColumn(x, x600, ramp, col, lines, checker);
  const ChartColumns one{&x, &x600, &ramp, &col, &lines, &checker};
  Rgb c;
  ChartPixels(one, 1, y, &c.r, &c.g, &c.b);
  return c;
}

void CBedColumns::Set(const uint32_t* xs, size_t n) {
  m_x.assign(xs, xs + n);
  m_x600.resize(n);
  m_ramp.resize(n);
  m_col.resize(n);
  m_lines.resize(n);
  m_checker.resize(n);
  m_widest = 0;
  for (size_t i = 0; i < n; ++i) {
    MakeColumn(xs[i], m_x600[i], m_ramp[i], m_col[i], m_lines[i], m_checker[i]);
    m_widest = xs[i] > m_widest ? xs[i] : m_widest;
  }
}

bool CBed::LoadBitmap(const std::string& path, uint32_t dpi, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return fail("cannot be opened");
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
    data.insert(data.end(), chunk, chunk + n);
    if (data.size() > (512u << 20)) return fail("is too large");
  }
  if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return fail("is not a BMP file");
  const uint32_t offBits = Le32(&data[10]);
  const uint32_t infoSize = Le32(&data[14]);
  if (infoSize < 40 || 14 + (uint64_t)infoSize > data.size()) return fail("has no 40-byte info header");
  const int32_t width = (int32_t)Le32(&data[18]);
  const int32_t height = (int32_t)Le32(&data[22]);
  const uint32_t planes = Le16(&data[26]);
  const uint32_t bits = Le16(&data[28]);
  const uint32_t compression = Le32(&data[30]);
  const uint32_t xPelsPerMeter = Le32(&data[38]);
  uint32_t colours = Le32(&data[46]);
  if (planes != 1 || compression != 0) return fail("is compressed or has several planes");
  if (bits != 24 && bits != 8) return fail("is neither 24-bit nor 8-bit");
  if (width <= 0 || height == 0 || width > 65535 || height > 65535 || height < -65535)
    return fail("has an unusable size");
  if ((uint64_t)width * (uint64_t)(height < 0 ? -(int64_t)height : height) > (64u << 20))
    return fail("has too many pixels");
  const bool topDown = height < 0;
  const uint32_t w = (uint32_t)width, h = (uint32_t)(topDown ? -height : height);
  const uint64_t stride = ((uint64_t)w * bits + 31) / 32 * 4;
  if ((uint64_t)offBits + stride * h > data.size()) return fail("is truncated");
  std::vector<Rgb> palette;
  if (bits == 8) {
    if (colours == 0 || colours > 256) colours = 256;
    const uint64_t table = 14 + (uint64_t)infoSize;
    if (table + 4ull * colours > offBits) return fail("has a truncated colour table");
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* q = &data[table + 4 * i];
      palette.push_back(Make(q[2], q[1], q[0]));
    }
  }
  std::vector<uint8_t> pixels((size_t)w * h * 3);
  for (uint32_t row = 0; row < h; ++row) {
    const uint32_t fileRow = topDown ? row : h - 1 - row;
    const uint8_t* src = &data[offBits + stride * fileRow];
    uint8_t* dst = &pixels[(size_t)row * w * 3];
    for (uint32_t i = 0; i < w; ++i, dst += 3) {
      if (bits == 24) {
        dst[0] = src[3 * i + 2];
        dst[1] = src[3 * i + 1];
        dst[2] = src[3 * i];
      } else {
        const uint8_t index = src[i];
        const Rgb c = index < palette.size() ? palette[index] : kBlack;
        dst[0] = c.r;
        dst[1] = c.g;
        dst[2] = c.b;
      }
    }
  }
  if (dpi == 0) dpi = (xPelsPerMeter * 254 + 5000) / 10000;
  if (dpi == 0) dpi = 300;
  m_pixels.swap(pixels);
  m_bmpWidth = w;
  m_bmpHeight = h;
  m_dpi = dpi;
  m_kind = Kind::Bitmap;
  return true;
}

Rgb CBed::At(uint32_t x, uint32_t y) const {
  if (x >= m_width || y >= m_length) return kWhite;
  switch (m_kind) {
    case Kind::Chart:
      return ChartColour(x, y);
    case Kind::White:
      return kWhite;
    case Kind::Bitmap: {
      const uint64_t px = (uint64_t)x * m_dpi / 1200, py = (uint64_t)y * m_dpi / 1200;
      if (px >= m_bmpWidth || py >= m_bmpHeight) return kWhite;
      const uint8_t* p = &m_pixels[(size_t)(py * m_bmpWidth + px) * 3];
      return Make(p[0], p[1], p[2]);
    }
  }
  return kWhite;
}

void CBed::SampleRow(const CBedColumns& columns, uint32_t y, uint8_t* r, uint8_t* g, uint8_t* b) const {
  const size_t n = columns.Size();
  const uint32_t* xs = columns.X();
  if (y < m_length && m_kind == Kind::Chart) {
    const ChartColumns view{columns.m_x.data(),    columns.m_x600.data(),  columns.m_ramp.data(),
                            columns.m_col.data(),  columns.m_lines.data(), columns.m_checker.data()};
    ChartPixels(view, n, y, r, g, b);
  } else if (y < m_length && m_kind == Kind::Bitmap) {
    for (size_t i = 0; i < n; ++i) {
      const Rgb c = At(xs[i], y);
      r[i] = c.r;
      g[i] = c.g;
      b[i] = c.b;
    }
  } else {
    std::memset(r, 255, n);
    std::memset(g, 255, n);
    std::memset(b, 255, n);
  }
  if (columns.Widest() < m_width) return;
  for (size_t i = 0; i < n; ++i)  // white beyond the bed's right edge
    if (xs[i] >= m_width) r[i] = g[i] = b[i] = 255;
}

}  // namespace zqsim
