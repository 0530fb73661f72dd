// The scripted image of the tests' device module (devtest.dll), shared by the
// module and the tests that compare what a transfer delivers with it.
//
// With the script key "Image = 1" the module's scan is no longer a byte
// ramp: at StartScan it computes a picture of the scan window's size in the
// depth the engine chose (m_wColorMode with m_dwColorBits: 1 bit, 8-bit
// grey, 8-bit palette index or 24-bit colour), applies the transform the
// engine gave it (m_dwTransform, as a scanner that rotates and mirrors by
// itself would) and lays the result out in the interleave its
// GetColorInterleave answers. Every Read hands out the next bytes of that
// stream.
//
// Further script keys of the scan ("Script" section, see devtest.h):
//   Image = 1                  the scan is the picture below
//   ImageLimit = n             the device ends after n bytes of the stream
//                              (every later Read delivers 0)
//   StartWindow = l,t,r,b      the window the device settles on at StartScan
//   StartResolution = x,y      the resolution it settles on at StartScan
//   Cancel.Read = n            at its n-th Read the module presses Cancel on
//                              the engine's progress dialog, as a user would
//   TraceSettings = 1          StartScan traces what the device was given:
//                              "settings window l,t,r,b res x,y mode m bits b
//                               transform t adf a progress p" (p: 1 when a
//                              progress object and callback are set)
//
// Layouts by interleave (the engine's device-interleave bits): a line of a
// 1- or 8-bit image holds its pixels (bits from the most significant);
// 24-bit pixels are blue, green, red for 1 and red, green, blue for 8; 2
// sends per image row three colour lines (blue, green, red); 4 three planes
// (blue, green, red), 0x20 three planes (red, green, blue); 0x10 sends rows
// bottom row first in BMP order, each padded to 4 bytes; 0x80 pads every
// line of the chunky layouts to 4 bytes. Lines are otherwise unpadded.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace devscan {

// The picture at (x, y) of the scanned window, counted from its top-left
// corner: one bit, a grey, a palette index (0..235) and a colour sample
// (c: 0 red, 1 green, 2 blue). Asymmetric in both axes, so that every
// rotation and mirror shows.
inline uint8_t SceneBit(uint32_t x, uint32_t y) { return ((x * 7 + y * 3 + (x * y) / 11) >> 2) & 1; }
inline uint8_t SceneGray(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 3 + y * 7 + (x * y) / 13); }
inline uint8_t SceneIndex(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x + y * 5 + (x ^ y)) % 236); }
inline uint8_t SceneRgb(uint32_t x, uint32_t y, int c) {
  switch (c) {
    case 0: return static_cast<uint8_t>(x * 4 + y);
    case 1: return static_cast<uint8_t>(y * 3 + x / 2 + 9);
    default: return static_cast<uint8_t>((x * y) / 5 + 17);
  }
}

// Where output pixel (ox, oy) of an image transformed by `code` (the
// engine's TransformCode: 1, 2, 4 quarter turns counter-clockwise, 0x80
// mirror first) comes from in the source of width w and height h.
inline void SourceOf(uint32_t code, uint32_t w, uint32_t h, uint32_t ox, uint32_t oy, uint32_t* x,
                     uint32_t* y) {
  switch (code) {
    case 1: *x = w - 1 - oy; *y = ox; return;
    case 2: *x = w - 1 - ox; *y = h - 1 - oy; return;
    case 4: *x = oy; *y = h - 1 - ox; return;
    case 0x80: *x = w - 1 - ox; *y = oy; return;
    case 0x81: *x = oy; *y = ox; return;
    case 0x82: *x = ox; *y = h - 1 - oy; return;
    case 0x84: *x = w - 1 - oy; *y = h - 1 - ox; return;
    default: *x = ox; *y = oy; return;
  }
}

inline bool QuarterTurn(uint32_t code) { return (code & 0x7F) == 1 || (code & 0x7F) == 4; }

// One pixel of the picture as a transform leaves it, in BMP byte order
// (blue, green, red for 24 bits): pixel (ox, oy) of the output image.
struct Picture {
  uint32_t width = 0;   // of the scanned window (before the transform)
  uint32_t height = 0;
  uint32_t bits = 8;    // 1, 8 (grey), 8 with index = true, 24
  bool index = false;
  uint32_t transform = 0;

  uint32_t OutWidth() const { return QuarterTurn(transform) ? height : width; }
  uint32_t OutHeight() const { return QuarterTurn(transform) ? width : height; }
  // Byte b of pixel (ox, oy): the bit for 1-bit images, b = 0 for 8 bits,
  // b = 0..2 (blue, green, red) for 24 bits.
  uint8_t Sample(uint32_t ox, uint32_t oy, int b = 0) const {
    uint32_t x, y;
    SourceOf(transform, width, height, ox, oy, &x, &y);
    if (bits == 1) return SceneBit(x, y);
    if (bits == 24) return SceneRgb(x, y, 2 - b);
    return index ? SceneIndex(x, y) : SceneGray(x, y);
  }
  // The output as bottom-up DIB rows (each padded to 4 bytes, zero padding).
  std::vector<uint8_t> DibRows() const;
};

// The byte stream a device with this interleave sends for the picture.
std::vector<uint8_t> DeviceStream(const Picture& picture, uint32_t interleave);

inline uint32_t DibRowBytes(uint32_t width, uint32_t bits) { return ((width * bits + 31) / 32) * 4; }

inline std::vector<uint8_t> Picture::DibRows() const {
  const uint32_t w = OutWidth(), h = OutHeight(), row = DibRowBytes(w, bits);
  std::vector<uint8_t> out(size_t(row) * h, 0);
  for (uint32_t oy = 0; oy < h; ++oy) {
    uint8_t* r = &out[size_t(h - 1 - oy) * row];
    for (uint32_t ox = 0; ox < w; ++ox) {
      if (bits == 1) {
        if (Sample(ox, oy)) r[ox / 8] |= static_cast<uint8_t>(0x80 >> (ox % 8));
      } else if (bits == 24) {
        for (int b = 0; b < 3; ++b) r[ox * 3 + b] = Sample(ox, oy, b);
      } else {
        r[ox] = Sample(ox, oy);
      }
    }
  }
  return out;
}

inline std::vector<uint8_t> DeviceStream(const Picture& p, uint32_t interleave) {
  const uint32_t w = p.OutWidth(), h = p.OutHeight();
  const bool padded = (interleave & 0x80) != 0;
  const bool bottomUp = (interleave & 0x10) != 0;
  const uint32_t layout = interleave & 0x6F;
  std::vector<uint8_t> dib = p.DibRows();
  const uint32_t dibRow = DibRowBytes(w, p.bits);
  std::vector<uint8_t> out;
  if (bottomUp) return dib;  // BMP rows exactly
  auto topRow = [&](uint32_t oy) { return &dib[size_t(h - 1 - oy) * dibRow]; };
  if (p.bits == 24 && (layout == 2 || layout == 4 || layout == 0x20)) {
    // Colour lines or planes, one byte per pixel, unpadded.
    static const int kForward[3] = {0, 1, 2}, kBackward[3] = {2, 1, 0};
    const int* order = layout == 0x20 ? kBackward : kForward;
    if (layout == 2) {
      for (uint32_t oy = 0; oy < h; ++oy)
        for (int k = 0; k < 3; ++k)
          for (uint32_t ox = 0; ox < w; ++ox) out.push_back(topRow(oy)[ox * 3 + order[k]]);
    } else {
      for (int k = 0; k < 3; ++k)
        for (uint32_t oy = 0; oy < h; ++oy)
          for (uint32_t ox = 0; ox < w; ++ox) out.push_back(topRow(oy)[ox * 3 + order[k]]);
    }
    return out;
  }
  const uint32_t exact = (w * p.bits + 7) / 8;
  const uint32_t line = padded ? dibRow : exact;
  const bool swapped = p.bits == 24 && (layout & 8) != 0;
  for (uint32_t oy = 0; oy < h; ++oy) {
    const uint8_t* r = topRow(oy);
    size_t at = out.size();
    out.insert(out.end(), r, r + exact);
    out.resize(at + line, 0);
    if (swapped)
      for (uint32_t ox = 0; ox < w; ++ox) std::swap(out[at + ox * 3], out[at + ox * 3 + 2]);
  }
  return out;
}

}  // namespace devscan
