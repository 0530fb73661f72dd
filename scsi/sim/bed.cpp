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

}  // namespace

Rgb ChartColour(uint32_t x, uint32_t y) {
  const uint32_t band = (y / 1200) % 8;
  const uint32_t v = y % 1200;
  const uint32_t col = (x / 1200) % 8;
  const uint32_t g = (x / 40) % 256;
  switch (band) {
    case 0:
      return Make(g, g, g);
    case 1:
      return Make(g, v * 255 / 1199, 255 - g);
    case 2: {
      static const uint8_t patches[8][3] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},   {0, 255, 0},
                                            {0, 0, 255},     {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
      if (v < 600) return Make(patches[col][0], patches[col][1], patches[col][2]);
      const uint32_t grey = 255 * col / 7;
      return Make(grey, grey, grey);
    }
    case 3:
      return ((x >> col) & 1) ? kBlack : kWhite;
    case 4:
      return ((v >> col) & 1) ? kBlack : kWhite;
    case 5: {
      static const uint8_t stripes[6][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0},
                                            {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
      const uint32_t s = ((x + y) / 100) % 6;
      return Make(stripes[s][0], stripes[s][1], stripes[s][2]);
    }
    case 6:
      return ((x / 75 + y / 75) & 1) ? kBlack : kWhite;
    default:
      return Make(x % 256, y % 256, ((x ^ y) / 8) % 256);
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

}  // namespace zqsim
