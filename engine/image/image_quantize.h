// Pixel kernels of the image store: colour reduction and ordered dither to
// the engine's 8-bit palette, and the byte shuffles that turn scanner
// interleaves into BMP pixels. Plain row loops over bytes: no allocation,
// no virtual call, nothing per pixel but table look-ups.
#pragma once

#include <cstdint>

namespace imagepx {

// The 8 x 8 ordered-dither thresholds, indexed [row mod 8][x mod 8].
extern const uint8_t kBayer[8][8];

// Palette methods of the reduction kernel.
enum : uint16_t { MethodReduce = 0, MethodDither = 1 };

// First index of the grey ramp and the number of its steps.
enum { GreyBase = 216, GreySteps = 20 };

// The 256-entry colour table of colour-reduced images, four bytes per entry
// in file order (component, component, component, 0): the 6 x 6 x 6 cube at
// 0..215, the 20 greys at 216..235, zero entries at 236..255.
void BuildReducedColorTable(uint8_t table[1024]);

// Converts `width` pixels of three bytes into palette indices. `method` 0
// reduces, 1 dithers with the matrix row (rowIndex mod 8); any other method
// leaves dst alone. With `swapped` the roles of each pixel's first and third
// byte are exchanged (data that arrives red first).
void QuantizeRow(uint8_t* dst, const uint8_t* src, uint32_t width, unsigned method,
                 unsigned rowIndex, bool swapped);

// dst pixel i = src pixel i with its first and third byte exchanged.
void SwapCopyRow(uint8_t* dst, const uint8_t* src, uint32_t width);

// Three colour lines of `width` bytes into `width` pixels: l0 fills byte 0
// of every pixel, l1 byte 1, l2 byte 2.
void InterleaveLines(uint8_t* dst, const uint8_t* l0, const uint8_t* l1, const uint8_t* l2,
                     uint32_t width);

// dst byte 3i + channel = src byte i for i < n; src then moves on by n.
void CopyPlaneToChannel(uint8_t* dst, const uint8_t*& src, uint32_t n, unsigned channel);

}  // namespace imagepx
