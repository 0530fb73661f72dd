// Pixel kernels of the rotation and mirroring workers: rows reversed, blocks
// of columns turned into rows, bit strings shifted. Row loops over bytes and
// words with no call per pixel; pixels narrower than a byte (1 and 4 bits,
// the most significant bits first as BMP rows hold them) are moved eight or
// two at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// destination = the bitCount bits that start `shift` bits (0 to 7) into
// source, moved to the first bit of destination. Reads (bitCount + shift +
// 7) / 8 source bytes, writes (bitCount + 7) / 8 destination bytes and
// clears the bits of the last one beyond the string; destination and source
// may be the same.
void ShiftBitsLeft(uint8_t* destination, const uint8_t* source, unsigned shift, uint32_t bitCount);

namespace imagepx {

// dst pixel i = src pixel width - 1 - i, for pixels of bpp bits (1, 4, 8 or
// 24). Writes the (width * bpp + 7) / 8 bytes of the row, the bits beyond the
// last pixel cleared. dst may be src (the row is reversed in place).
void ReverseRow(uint8_t* dst, const uint8_t* src, uint32_t width, unsigned bpp);

// Turns `columns` source columns into output rows. Source row i (i = 0 ..
// count - 1) starts at src + i * srcStep (the step may be negative); column
// k of the block is the pixel firstColumn + k of those rows. Output row k
// starts at dst + k * dstPitch (may be negative) and gets pixel i of column k
// as its pixel i. Each output row's (count * bpp + 7) / 8 bytes are written,
// the bits beyond its last pixel cleared.
void GatherColumns(uint8_t* dst, ptrdiff_t dstPitch, const uint8_t* src, ptrdiff_t srcStep,
                   uint32_t count, uint32_t firstColumn, uint32_t columns, unsigned bpp);

// The number of columns GatherColumns works best with at a time.
uint32_t GatherBlock(unsigned bpp);

// Whether the kernels of the store (these and the colour reduction's) use
// the processor's byte shuffles (SSSE3) where it has them; on by default.
// Off, every kernel takes its plain path: for tests of that path.
bool VectorKernels();
void SetVectorKernels(bool on);

}  // namespace imagepx
