// The DIB utilities: packed DIBs in movable global memory with their
// palettes, painted with StretchDIBits into a memory DC and into a window
// under the test session's X display and read back pixel by pixel, scaled
// down against the sampling arithmetic, flipped, re-padded, saved; the
// shared display palette.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dib_util.h"
#include "oracle.h"
#include "zbtest/code_of.h"
#include "zbtest/scratch.h"

using X = CZDIBUtilException;

namespace {

// Runs the callable and returns the code of the CZDIBUtilException it throws. A call that throws
// nothing gives 0, which is how the repeated Create below is checked for success.
const auto CodeOf = [](auto&& f) { return zbtest::CodeOf<CZDIBUtilException>(f); };

std::string NameOf(DWORD code) {
  X e(nullptr, code);
  return e.GetErrorName();
}

// Bytes of one stored row, rounded up to whole 32-bit words as the DIB format requires. Five
// 24-bit pixels are 120 bits, and (120 + 31) / 32 = 4 words, so a row takes 16 bytes, one of them
// padding.
uint32_t Row(uint32_t width, unsigned bpp) { return (width * bpp + 31) / 32 * 4; }

// A DIB of the given depth with a deterministic pattern and, for palette
// depths, a table of distinct colours: entry i = (3i, 255 - i, 7i) as red,
// green, blue.
HGLOBAL MakeDib(uint32_t w, uint32_t h, unsigned bpp, uint32_t seed, uint32_t xppm = 11811) {
  const uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
  const uint32_t size = 40 + 4 * colours + Row(w, bpp) * h;
  // A movable block is known by a handle, not an address: it must be locked to be written and
  // unlocked before it is passed on. The caller owns the result until Attach takes it.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
  uint8_t* p = static_cast<uint8_t*>(GlobalLock(g));
  BITMAPINFOHEADER hd = {};
  hd.biSize = 40;
  hd.biWidth = (LONG)w;
  hd.biHeight = (LONG)h;
  hd.biPlanes = 1;
  hd.biBitCount = (WORD)bpp;
  hd.biXPelsPerMeter = (LONG)xppm;
  // The vertical resolution is half the horizontal one, 5905 against 11811, so a test that reads
  // both notices exchanged axes.
  hd.biYPelsPerMeter = (LONG)(xppm / 2);
  std::memcpy(p, &hd, 40);
  for (uint32_t i = 0; i < colours; ++i) {
    // RGBQUAD stores blue first, so 7i stands in the first place and 3i in the third. The casts
    // wrap: entry 100 has blue 700 - 512 = 188 and red 300 - 256 = 44.
    RGBQUAD q = {(BYTE)(7 * i), (BYTE)(255 - i), (BYTE)(3 * i), 0};
    std::memcpy(p + 40 + 4 * i, &q, 4);
  }
  // Setting the low bit means that seeds 2 and 3 give the same bytes. The fill covers the padding
  // as well as the pixels, so comparisons of whole blocks see what happens to the padding too.
  uint32_t s = seed | 1;
  for (uint32_t i = 40 + 4 * colours; i < size; ++i) p[i] = (uint8_t)((s = s * 1103515245u + 12345u) >> 16);
  GlobalUnlock(g);
  return g;
}

std::vector<uint8_t> Bytes(HGLOBAL g) {
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(g));
  std::vector<uint8_t> v(p, p + GlobalSize(g));
  GlobalUnlock(g);
  return v;
}

// Pixel value (index or 0xRRGGBB-ordered bytes b0 | b1 << 8 | b2 << 16) of
// stored row y (bottom row first) of a packed DIB.
uint32_t PixelOf(const std::vector<uint8_t>& dib, uint32_t x, uint32_t y) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), 40);
  const uint32_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
  const uint8_t* row = dib.data() + 40 + 4 * colours + (size_t)y * Row(h.biWidth, h.biBitCount);
  switch (h.biBitCount) {
    case 24: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    case 8: return row[x];
    // The left pixel of a pair is the high half of the byte: 0xA3 gives 10 for x = 0 and 3 for x =
    // 1. One-bit pixels likewise start at the top bit, so x = 0 is shifted down by 7.
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
  }
}

class DibTest : public scratch::Test {};

// ---------------------------------------------------------------------------
// Holding a DIB

TEST_F(DibTest, CreateAllocatesHeaderTableAndRows) {
  // The sizes are worked out without Row, so they check it as well. Two requested depths are not
  // stored as asked: 3 bits become 4 and 16 become 24. In the last case five pixels at 24 bits
  // need 16 bytes a row, hence 2 * 16 after the header.
  struct Case {
    uint32_t w, h;
    uint16_t bpp, bitCount;
    uint32_t size;
  } cases[] = {{100, 10, 8, 8, 40 + 1024 + 10 * 100}, {100, 10, 1, 1, 40 + 8 + 10 * 16},
               {100, 10, 24, 24, 40 + 10 * 300},      {7, 3, 4, 4, 40 + 64 + 3 * 4},
               {5, 2, 3, 4, 40 + 64 + 2 * 4},         {5, 2, 16, 24, 40 + 2 * 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    CDIBUtil dib;
    // The resolution is set before Create, which writes it into the header in pixels per metre:
    // 300 * 3937 / 100 = 11811, and 150 * 3937 / 100 = 5905 with the fraction dropped.
    dib.SetResolution(300, 150);
    EXPECT_EQ(1, dib.Create(c.w, c.h, c.bpp));
    ASSERT_NE(nullptr, dib.GetHandle());
    EXPECT_EQ(c.size, GlobalSize(dib.GetHandle()));
    EXPECT_TRUE(GlobalFlags(dib.GetHandle()) != GMEM_INVALID_HANDLE);
    std::vector<uint8_t> v = Bytes(dib.GetHandle());
    BITMAPINFOHEADER h;
    std::memcpy(&h, v.data(), 40);
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ((LONG)c.w, h.biWidth);
    EXPECT_EQ((LONG)c.h, h.biHeight);
    EXPECT_EQ(1, h.biPlanes);
    EXPECT_EQ(c.bitCount, h.biBitCount);
    EXPECT_EQ((DWORD)BI_RGB, h.biCompression);
    EXPECT_EQ(Row(c.w, c.bitCount) * c.h, h.biSizeImage);
    EXPECT_EQ(11811, h.biXPelsPerMeter);
    EXPECT_EQ(5905, h.biYPelsPerMeter);
    EXPECT_EQ(0u, h.biClrUsed);
    EXPECT_EQ((LONG)c.w, dib.GetWidth());
    EXPECT_EQ((LONG)c.h, dib.GetHeight());
    EXPECT_EQ(c.bitCount <= 8 ? (1u << c.bitCount) : 0u, dib.GetNumColors());
    EXPECT_EQ(4 * dib.GetNumColors(), dib.GetPaletteSize());
    EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(dib.GetHandle())) + 40 + dib.GetPaletteSize(), dib.GetBits());
    GlobalUnlock(dib.GetHandle());
  }
}

TEST_F(DibTest, CreateOverAHeldDibReplacesIt) {
  CDIBUtil dib;
  dib.Create(10, 10, 8);
  dib.Create(4, 4, 24);
  EXPECT_EQ(4, dib.GetWidth());
  EXPECT_EQ(40u + 4 * 12, GlobalSize(dib.GetHandle()));
  // The block held before goes: sixty 48 MB images one over the other
  // would not fit in the process's address space if they stayed.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(0u, CodeOf([&] { dib.Create(4000, 4000, 24); })) << i;
}

TEST_F(DibTest, AttachDetachAndTheirRefusals) {
  CDIBUtil dib;
  EXPECT_EQ(X::EX_DIB_NOT_EXIST, CodeOf([&] { dib.GetWidth(); }));
  EXPECT_EQ(X::EX_DIB_NOT_EXIST, CodeOf([&] { dib.GetHeight(); }));
  EXPECT_EQ(X::EX_DIB_NOT_EXIST, CodeOf([&] { dib.GetNumColors(); }));
  EXPECT_EQ(X::EX_DIB_NOT_EXIST, CodeOf([&] { dib.GetBits(); }));
  EXPECT_EQ(X::EX_DIB_NOT_EXIST, CodeOf([&] { dib.CreateDIBPalette(); }));
  EXPECT_EQ(0, dib.Attach(nullptr));
  HGLOBAL a = MakeDib(9, 5, 8, 1, 11811);
  EXPECT_EQ(1, dib.Attach(a));
  // By the same conversion 11811 * 100 / 3937 is exactly 300, whereas 5905 * 100 / 3937 is 149.98
  // and is cut to 149, not rounded.
  EXPECT_EQ(300u, dib.GetXResolution());
  EXPECT_EQ(149u, dib.GetYResolution());  // 5905 pixels per metre
  EXPECT_NE(nullptr, dib.GetPalette());
  HGLOBAL b = MakeDib(3, 3, 24, 2);
  // A second Attach is refused while a DIB is held. The refusal leaves both blocks alone: the
  // first is still held, and b stays with the test, which attaches it further down.
  EXPECT_EQ(X::EX_DIB_EXISTS, CodeOf([&] { dib.Attach(b); }));
  EXPECT_EQ(a, dib.GetHandle());
  EXPECT_EQ(a, dib.Detach());
  EXPECT_EQ(nullptr, dib.GetHandle());
  // Detached, the block is the caller's; the next Attach drops the old
  // palette and a DIB without a table has none.
  EXPECT_EQ(1, dib.Attach(b));
  EXPECT_EQ(nullptr, dib.GetPalette());
  EXPECT_EQ(1, dib.Free());
  EXPECT_EQ(nullptr, dib.GetHandle());
  GlobalFree(a);

  EXPECT_EQ("EX_DIB_EXISTS", NameOf(256));
  EXPECT_EQ("EX_DIB_NOT_EXIST", NameOf(512));
  EXPECT_EQ("EX_GDI_FAIL", NameOf(768));
  EXPECT_EQ("EX_MEMORY", NameOf(2));
  EXPECT_EQ("EX_FILE", NameOf(4));
  X e(nullptr, 2);
  EXPECT_STREQ("CZDIBUtilException", e.GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CZException)));
  EXPECT_EQ(nullptr, e.GetLog());
}

TEST_F(DibTest, ThePaletteOfTheColourTable) {
  for (unsigned bpp : {1u, 4u, 8u}) {
    SCOPED_TRACE(bpp);
    CDIBUtil dib;
    dib.Attach(MakeDib(4, 4, bpp, 3));
    HPALETTE pal = dib.GetPalette();
    ASSERT_NE(nullptr, pal);
    const UINT n = 1u << bpp;
    // Room for one entry more than expected, so a palette that is too large shows in the returned
    // count instead of being cut to n.
    std::vector<PALETTEENTRY> e(n + 1);
    EXPECT_EQ(n, GetPaletteEntries(pal, 0, n + 1, e.data()));
    for (UINT i = 0; i < n; ++i) {
      EXPECT_EQ(3 * i % 256, e[i].peRed);
      EXPECT_EQ(255 - i, e[i].peGreen);
      EXPECT_EQ(7 * i % 256, e[i].peBlue);
      EXPECT_EQ(0, e[i].peFlags);
    }
  }
}

// ---------------------------------------------------------------------------
// Colour tables and rows

TEST_F(DibTest, GreyAndBlackAndWhitePalettes) {
  CDIBUtil dib;
  // Without a DIB these two report EX_MEMORY, unlike the getters, which report EX_DIB_NOT_EXIST.
  EXPECT_EQ(X::EX_MEMORY, CodeOf([&] { dib.SetGrayPalette(); }));
  EXPECT_EQ(X::EX_MEMORY, CodeOf([&] { dib.SetBWPalette(); }));
  dib.Create(3, 2, 8);
  dib.SetGrayPalette();
  std::vector<uint8_t> v = Bytes(dib.GetHandle());
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(i, v[40 + 4 * i]);
    EXPECT_EQ(i, v[41 + 4 * i]);
    EXPECT_EQ(i, v[42 + 4 * i]);
  }
  dib.Create(9, 2, 1);
  dib.SetBWPalette();
  v = Bytes(dib.GetHandle());
  EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0, 255, 255, 255, 0}), std::vector<uint8_t>(&v[40], &v[48]));
  // A grey ramp in a two-entry table fits the table: black and white.
  dib.SetGrayPalette();
  EXPECT_EQ(v, Bytes(dib.GetHandle()));
  // A table-less DIB keeps its rows.
  dib.Create(2, 2, 24);
  std::vector<uint8_t> before = Bytes(dib.GetHandle());
  dib.SetBWPalette();
  dib.SetGrayPalette();
  EXPECT_EQ(before, Bytes(dib.GetHandle()));
}

TEST_F(DibTest, FlipRowsAndResizeRows) {
  CDIBUtil dib;
  EXPECT_EQ(X::EX_MEMORY, CodeOf([&] { dib.FlipRows(4); }));
  EXPECT_EQ(X::EX_MEMORY, CodeOf([&] { dib.ResizeRows(3, 4); }));
  for (uint32_t rows : {3u, 4u, 1u}) {
    SCOPED_TRACE(rows);
    // Attach refuses a second DIB, so the one from the pass before is released first. In the first
    // pass nothing is held, and Free has to cope with that.
    dib.Free();
    dib.Attach(MakeDib(5, rows, 24, rows));
    const std::vector<uint8_t> before = Bytes(dib.GetHandle());
    const uint32_t size = Row(5, 24);
    dib.FlipRows(size);
    std::vector<uint8_t> flipped = Bytes(dib.GetHandle());
    for (uint32_t r = 0; r < rows; ++r)
      EXPECT_EQ(0, std::memcmp(&flipped[40 + r * size], &before[40 + (rows - 1 - r) * size], size));
    dib.FlipRows(size);
    EXPECT_EQ(before, Bytes(dib.GetHandle()));
    // With red and blue exchanged in every row, the middle one too.
    dib.FlipRowsSwapRB(size);
    std::vector<uint8_t> swapped = Bytes(dib.GetHandle());
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t x = 0; x < 5; ++x) {
        const uint8_t* a = &swapped[40 + r * size + 3 * x];
        const uint8_t* b = &before[40 + (rows - 1 - r) * size + 3 * x];
        EXPECT_EQ(b[2], a[0]);
        EXPECT_EQ(b[1], a[1]);
        EXPECT_EQ(b[0], a[2]);
      }
  }
  // Rows that would run past the block are refused and nothing moves.
  std::vector<uint8_t> now = Bytes(dib.GetHandle());
  EXPECT_EQ(X::EX_MEMORY, CodeOf([&] { dib.FlipRows(1000); }));
  EXPECT_EQ(X::EX_MEMORY, CodeOf([&] { dib.ResizeRows(16, 1000); }));
  EXPECT_EQ(now, Bytes(dib.GetHandle()));

  // Re-padding: 300 to 300 changes nothing; 299 to 300 leaves a zero byte
  // at the end of every row.
  dib.Free();
  dib.Create(100, 6, 24);
  uint8_t* bits = dib.GetBits();
  // The values run from 1 to 251 and are never 0, and the tail is set to 0xEE, so a zero at the
  // end of a row can only come from ResizeRows.
  for (uint32_t i = 0; i < 6 * 299; ++i) bits[i] = (uint8_t)(i % 251 + 1);
  for (uint32_t i = 6 * 299; i < 6 * 300; ++i) bits[i] = 0xEE;
  std::vector<uint8_t> same = Bytes(dib.GetHandle());
  dib.ResizeRows(300, 300);
  EXPECT_EQ(same, Bytes(dib.GetHandle()));
  dib.ResizeRows(299, 300);
  bits = dib.GetBits();
  // Packed row r starts at r * 299 and has to end up at r * 300: row 5 moves from 1495 to 1500.
  // The expected value is therefore computed from the old offset, r * 299 + i.
  for (uint32_t r = 0; r < 6; ++r) {
    for (uint32_t i = 0; i < 299; ++i) ASSERT_EQ((uint8_t)((r * 299 + i) % 251 + 1), bits[r * 300 + i]);
    EXPECT_EQ(0, bits[r * 300 + 299]);
  }
}

TEST(DibRows, TheRowBufferFunctions) {
  EXPECT_EQ(0, ReverseRowsInPlace(nullptr, 3, 4, false));
  uint8_t rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The arguments are the number of rows, the bytes in a row and whether to exchange red and blue.
  // The second call turns the already reversed rows back, so its expected order is the original
  // one with the first and third byte of each row exchanged.
  EXPECT_EQ(1, ReverseRowsInPlace(rows, 3, 4, false));
  EXPECT_EQ(std::vector<uint8_t>({9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}), std::vector<uint8_t>(rows, rows + 12));
  // Three-byte groups of each row exchanged: 4 bytes make one group.
  EXPECT_EQ(1, ReverseRowsInPlace(rows, 3, 4, true));
  EXPECT_EQ(std::vector<uint8_t>({3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}), std::vector<uint8_t>(rows, rows + 12));

  uint8_t s[] = {1, 2, 3, 4, 5, 6, 7};
  SwapRedBlue(s, 7);
  EXPECT_EQ(std::vector<uint8_t>({3, 2, 1, 6, 5, 4, 7}), std::vector<uint8_t>(s, s + 7));

  // Growing rows in place: 6-byte rows to 8, the new bytes zero.
  std::vector<uint8_t> buf(24, 0xEE);
  for (int i = 0; i < 18; ++i) buf[i] = (uint8_t)(i + 1);
  // The fourth argument is the total of the new rows, 3 * 8 = 24. Within one buffer, growth has to
  // start with the last row: row 1 goes to bytes 8 to 13 and would overwrite the start of row 2 at
  // byte 12. Shrinking needs the opposite order.
  EXPECT_EQ(1, RepackRowsInPlace(buf.data(), 6, 8, 24, false));
  EXPECT_EQ(std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0, 13, 14, 15, 16, 17, 18, 0, 0}),
            buf);
  // Shrinking them back.
  EXPECT_EQ(1, RepackRowsInPlace(buf.data(), 8, 6, 18, false));
  for (int i = 0; i < 18; ++i) EXPECT_EQ(i + 1, buf[i]);
  // The same size with the exchange.
  EXPECT_EQ(1, RepackRowsSwapRB(buf.data(), 6, 6, 12));
  EXPECT_EQ(std::vector<uint8_t>({3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}), std::vector<uint8_t>(buf.begin(), buf.begin() + 12));
  // A new row size of 0 is refused, not divided by.
  EXPECT_EQ(0, RepackRowsInPlace(buf.data(), 6, 0, 12, false));
  EXPECT_EQ(0, RepackRowsInPlace(nullptr, 6, 8, 16, false));
}

// ---------------------------------------------------------------------------
// Scaling down

// The sampling as the arithmetic gives it, pixel by pixel.
std::vector<uint8_t> ScaleOracle(const std::vector<uint8_t>& src, int32_t w, int32_t h, RECT r) {
  BITMAPINFOHEADER sh;
  std::memcpy(&sh, src.data(), 40);
  const unsigned bpp = sh.biBitCount;
  const uint32_t table = bpp <= 8 ? 4u << bpp : 0;
  // The output starts as zeros. Padding is never written, and the 4-bit and 1-bit cases below OR
  // their pixels in, so both depend on this.
  std::vector<uint8_t> out(40 + table + (size_t)Row(w, bpp) * h, 0);
  BITMAPINFOHEADER nh = sh;
  nh.biWidth = w;
  nh.biHeight = h;
  nh.biSizeImage = 0;
  nh.biClrUsed = 0;
  std::memcpy(out.data(), &nh, 40);
  std::memcpy(out.data() + 40, src.data() + 40, table);
  // The rectangle is clipped to the source first. Its right and bottom edges are inclusive, hence
  // the limits biWidth - 1 and biHeight - 1 here and the + 1 below: 0 to 36 is 37 columns.
  r.left = std::max<LONG>(0, r.left);
  r.top = std::max<LONG>(0, r.top);
  r.right = std::min<LONG>(sh.biWidth - 1, r.right);
  r.bottom = std::min<LONG>(sh.biHeight - 1, r.bottom);
  const int32_t rw = r.right - r.left + 1, rh = r.bottom - r.top + 1;
  // Columns step in 16.16 fixed point and truncate. From 37 columns to 10 the step is 242483, so
  // output column 9 reads 9 * 242483 >> 16 = 33.
  const uint64_t step = (uint64_t)rw * 65536 / w;
  for (int32_t i = 0; i < h; ++i) {
    // Rows use MulDiv, which rounds to nearest, and scale rh - 1 instead of rh. From 23 rows to 7,
    // row 6 reads MulDiv(22, 6, 7) = 19. The index counts stored rows, so top is measured from the
    // bottom of the picture.
    int32_t sy = std::min<int32_t>(MulDiv(rh - 1, i, h) + r.top, r.bottom);
    for (int32_t k = 0; k < w; ++k) {
      uint32_t sx = r.left + (uint32_t)((k * step) >> 16);
      uint32_t v = PixelOf(src, sx, sy);
      uint8_t* row = out.data() + 40 + table + (size_t)i * Row(w, bpp);
      switch (bpp) {
        case 24: row[3 * k] = (uint8_t)v, row[3 * k + 1] = (uint8_t)(v >> 8), row[3 * k + 2] = (uint8_t)(v >> 16); break;
        case 8: row[k] = (uint8_t)v; break;
        case 4: row[k / 2] |= (uint8_t)(v << (k % 2 ? 0 : 4)); break;
        default: row[k / 8] |= (uint8_t)(v << (7 - k % 8)); break;
      }
    }
  }
  return out;
}

TEST_F(DibTest, ScaleDownSamplesTheRectangle) {
  // The third size equals its rectangle, 36 x 22, yet is no plain copy: rows 11 and 12 both read
  // offset 11, because 21 * 11 / 22 = 10.5 rounds up and 21 * 12 / 22 = 11.45 rounds down. The
  // last rectangle reaches past the image on all sides and is clipped to the whole of it.
  struct Case {
    int32_t w, h;
    RECT r;
  } cases[] = {{10, 7, {0, 0, 36, 22}}, {5, 5, {3, 2, 20, 19}}, {36, 22, {1, 1, 36, 22}},
               {1, 1, {0, 0, 36, 22}}, {12, 4, {-5, -3, 60, 40}}};
  for (unsigned bpp : {1u, 4u, 8u, 24u})
    for (const Case& c : cases) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + " to " + std::to_string(c.w) + " x " + std::to_string(c.h));
      CDIBUtil dib;
      dib.Attach(MakeDib(37, 23, bpp, bpp + c.w));
      std::vector<uint8_t> src = Bytes(dib.GetHandle());
      HPALETTE pal = dib.GetPalette();
      dib.ScaleDown(c.w, c.h, c.r);
      EXPECT_EQ(ScaleOracle(src, c.w, c.h, c.r), Bytes(dib.GetHandle()));
      EXPECT_EQ(pal, dib.GetPalette());  // the own palette stays
    }
}

TEST_F(DibTest, ScaleDownLeavesTheDibAloneWhenItIsNoSmaller) {
  CDIBUtil dib;
  dib.Attach(MakeDib(20, 10, 8, 1));
  HGLOBAL h = dib.GetHandle();
  std::vector<uint8_t> before = Bytes(h);
  RECT all = {0, 0, 19, 9};
  for (auto size : {std::pair<int, int>{20, 10}, {21, 5}, {10, 11}, {0, 5}, {5, -1}}) {
    dib.ScaleDown(size.first, size.second, all);
    EXPECT_EQ(h, dib.GetHandle());
    EXPECT_EQ(before, Bytes(h));
  }
  // Clipping 30 to 40 to a width of 20 leaves left 30 and right 19, an empty range with nothing to
  // sample.
  RECT outside = {30, 30, 40, 40};
  dib.ScaleDown(5, 5, outside);
  EXPECT_EQ(before, Bytes(dib.GetHandle()));
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(DibTest, SaveBMPWritesTheFileHeaderAndTheBlock) {
  for (unsigned bpp : {1u, 8u, 24u}) {
    SCOPED_TRACE(bpp);
    std::string path = File("saved.bmp");
    CDIBUtil dib;
    dib.Attach(MakeDib(13, 6, bpp, 4));
    EXPECT_EQ(1, dib.SaveBMP(path.c_str()));
    std::vector<uint8_t> file = scratch::ReadAll(path);
    std::vector<uint8_t> block = Bytes(dib.GetHandle());
    ASSERT_EQ(block.size() + 14, file.size());
    EXPECT_EQ('B', file[0]);
    EXPECT_EQ('M', file[1]);
    // Bytes 2 and 10 of the file header hold the file size and the offset of the pixels. Neither
    // is aligned to four bytes, so they are copied out. For one bit the offset is 14 + 40 + 8 =
    // 62.
    uint32_t size, offset;
    std::memcpy(&size, &file[2], 4);
    std::memcpy(&offset, &file[10], 4);
    EXPECT_EQ(block.size() + 14, size);
    EXPECT_EQ(14 + 40 + (bpp <= 8 ? 4u << bpp : 0u), offset);
    EXPECT_EQ(0, std::memcmp(&file[14], block.data(), block.size()));
    oracle::Bitmap bmp = oracle::ReadBmp(file);
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_EQ(13u, bmp.width);
    DeleteFileA(path.c_str());
  }
  CDIBUtil empty;
  EXPECT_EQ(X::EX_MEMORY, CodeOf([&] { empty.SaveBMP(File("none.bmp").c_str()); }));
  CDIBUtil dib;
  dib.Create(4, 4, 8);
  std::string bad = dir + "missing\\x.bmp";
  EXPECT_EQ(X::EX_FILE_OPEN, CodeOf([&] { dib.SaveBMP(bad.c_str()); }));
}

TEST(DibRows, WriteHugeWritesInPiecesAndRefusesShortWrites) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string path = std::string(tmp) + "zbhuge.bin";
  std::vector<uint8_t> data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 13);
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  EXPECT_EQ(100000u, WriteHuge(f, data.data(), 100000));
  CloseHandle(f);
  WIN32_FILE_ATTRIBUTE_DATA a;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a));
  EXPECT_EQ(100000u, a.nFileSizeLow);
  // A handle open for reading only writes nothing.
  f = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(X::EX_FILE, CodeOf([&] { WriteHuge(f, data.data(), 100); }));
  CloseHandle(f);
  DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------
// The shared display palette

TEST(DisplayPalette, TheCubeAndTheGreysOnAPaletteScreen) {
  HPALETTE p = CreateDisplayPaletteFor(RC_PALETTE, 256, 20);
  ASSERT_NE(nullptr, p);
  PALETTEENTRY e[256];
  // 256 - 20 leaves 236 entries: 6 * 6 * 6 = 216 cube colours and 20 greys. Asking for 256 would
  // reveal any surplus.
  ASSERT_EQ(236u, GetPaletteEntries(p, 0, 256, e));
  int n = 0;
  // Blue varies fastest, so colour (r, g, b) is entry 36r + 6g + b, and steps of 51 reach 255 at
  // 5.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b, ++n) {
        EXPECT_EQ(r * 51, e[n].peRed) << n;
        EXPECT_EQ(g * 51, e[n].peGreen) << n;
        EXPECT_EQ(b * 51, e[n].peBlue) << n;
        EXPECT_EQ(0, e[n].peFlags);
      }
  // The index runs on from 216. The division truncates: grey 1 is 255 / 19 = 13, and grey 19 is
  // exactly 255.
  for (int i = 0; i < 20; ++i, ++n) {
    EXPECT_EQ(i * 255 / 19, e[n].peRed);
    EXPECT_EQ(i * 255 / 19, e[n].peGreen);
    EXPECT_EQ(i * 255 / 19, e[n].peBlue);
  }
  DeleteObject(p);
  // All 256 free: the 236 and then entries of no defined colour (zero here).
  p = CreateDisplayPaletteFor(RC_PALETTE, 256, 0);
  ASSERT_EQ(256u, GetPaletteEntries(p, 0, 256, e));
  EXPECT_EQ(255, e[235].peRed);
  EXPECT_EQ(0, e[240].peRed);
  DeleteObject(p);
  // Fewer than the 236: as many as there are room for.
  p = CreateDisplayPaletteFor(RC_PALETTE, 120, 20);
  ASSERT_EQ(100u, GetPaletteEntries(p, 0, 256, e));
  DeleteObject(p);
  // No palette with 16 free entries or fewer, nor on a screen without one.
  EXPECT_EQ(nullptr, CreateDisplayPaletteFor(RC_PALETTE, 36, 20));
  EXPECT_EQ(nullptr, CreateDisplayPaletteFor(0, 256, 20));
}

TEST(DisplayPalette, NoneOnTheTestSessionsTrueColourScreen) {
  HDC dc = GetDC(nullptr);
  const bool palette = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, dc);
  CDIBUtil dib;
  if (palette)
    EXPECT_NE(nullptr, CDIBUtil::GetDisplayPalette());
  else
    EXPECT_EQ(nullptr, CDIBUtil::GetDisplayPalette());
}

// ---------------------------------------------------------------------------
// Painting

// The colour a pixel of the DIB shows, as GetPixel answers it.
COLORREF ColourOf(const std::vector<uint8_t>& dib, uint32_t x, uint32_t y) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), 40);
  uint32_t v = PixelOf(dib, x, y);
  // PixelOf keeps the stored byte order with blue lowest, whereas a COLORREF has red lowest, so
  // the components are taken in reverse. Table entries are stored blue first and are turned round
  // in the same way.
  if (h.biBitCount == 24) return RGB(v >> 16 & 255, v >> 8 & 255, v & 255);
  const uint8_t* q = dib.data() + 40 + 4 * v;
  return RGB(q[2], q[1], q[0]);
}

// Paints a 6 x 4 DIB stretched eight times into (10, 20) .. (58, 52) of the
// DC and reads the middle of every enlarged pixel back.
void PaintAndReadBack(HDC dc, unsigned bpp, const char* where) {
  SCOPED_TRACE(std::string(where) + " bpp " + std::to_string(bpp));
  CDIBUtil dib;
  dib.Attach(MakeDib(6, 4, bpp, 40 + bpp));
  const std::vector<uint8_t> bytes = Bytes(dib.GetHandle());
  RECT to = {10, 20, 58, 52};
  EXPECT_EQ(1, dib.Paint(dc, to));
  // GDI may batch drawing calls; the flush makes sure the painting is done before the pixels are
  // read.
  GdiFlush();
  for (uint32_t y = 0; y < 4; ++y)     // stored rows, bottom first
    for (uint32_t x = 0; x < 6; ++x) {
      // The offset of 4 hits the middle of an 8 x 8 block, away from its edges. Stored row 0 is
      // the lowest on the screen: for x = 2 and y = 0 the point is (30, 48).
      const int px = 10 + 8 * (int)x + 4, py = 20 + 8 * (3 - (int)y) + 4;
      EXPECT_EQ(ColourOf(bytes, x, y), GetPixel(dc, px, py) & 0xFFFFFF) << x << "," << y;
    }
}

TEST(DibPaint, IntoAMemoryDC) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 80;
  bi.bmiHeader.biHeight = 60;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  // CreateDIBSection hands out zeroed bits, so a pixel that was never drawn reads back as black,
  // which the two checks outside the rectangle rely on.
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, bmp);
  // The old bitmap is kept because a bitmap cannot be deleted while it is selected: the old one
  // goes back into the DC before DeleteObject.
  HGDIOBJ old = SelectObject(dc, bmp);
  for (unsigned bpp : {1u, 4u, 8u, 24u}) PaintAndReadBack(dc, bpp, "memory DC");
  // Outside the rectangle nothing was drawn.
  EXPECT_EQ(0u, GetPixel(dc, 5, 5) & 0xFFFFFF);
  EXPECT_EQ(0u, GetPixel(dc, 70, 55) & 0xFFFFFF);
  // Nothing to paint without a DIB.
  CDIBUtil empty;
  RECT r = {0, 0, 10, 10};
  EXPECT_EQ(0, empty.Paint(dc, r));
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST(DibPaint, IntoAWindow) {
  HWND w = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, w);
  // Pending paint work is finished first; otherwise the control could draw its background over the
  // test's pixels.
  UpdateWindow(w);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  HDC dc = GetDC(w);
  for (unsigned bpp : {8u, 24u, 1u}) PaintAndReadBack(dc, bpp, "window");
  ReleaseDC(w, dc);
  DestroyWindow(w);
}

}  // namespace
