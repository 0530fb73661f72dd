// Copy, crop and the transforms of the image store against the reference
// mapping: every transform code at every depth, to a file and to memory, in
// bands that the free memory sizes; crops of every depth; refusals.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "afx/seams.h"
#include "image_fixture.h"
#include "image_log.h"
#include "image_orient.h"
#include "image_progress.h"
#include "image_quantize.h"
#include "image_store.h"
#include "oracle.h"
#include "zbtest/code_of.h"
#include "zbtest/progress_record.h"
#include "zbtest/scratch.h"
#include "xform_oracle.h"

using oracle::Image;
using E = CZImageException;

namespace {

// The low bits are the turn (1, 2 and 4 for 90, 180 and 270 degrees), and 0x80 adds the mirroring.
// Code 0, the plain copy, is not in the list: it keeps every byte, padding included, and has a
// test of its own.
const unsigned kCodes[] = {1, 2, 4, 0x80, 0x81, 0x82, 0x84};
const unsigned kDepths[] = {1, 4, 8, 24};

using scratch::Exists;
using scratch::ReadAll;
using scratch::WriteAll;

const auto CodeOf = [](auto&& f) { return zbtest::CodeOf<CZImageException>(f); };

// A deterministic image whose rows hold nothing beyond their last pixel.
Image Clean(uint32_t w, uint32_t h, unsigned bpp, uint32_t seed) {
  return xoracle::Transform(oracle::Make(w, h, bpp, seed), 0);
}

// Takes over the block: it is copied, unlocked and freed, so a call's result can be passed
// straight in, but the handle must not be used afterwards. A null handle gives an empty vector.
std::vector<uint8_t> DibBytes(HGLOBAL dib) {
  std::vector<uint8_t> v;
  if (!dib) return v;
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
  v.assign(p, p + GlobalSize(dib));
  GlobalUnlock(dib);
  GlobalFree(dib);
  return v;
}

// Where two byte strings first differ, for a readable failure.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got) {
  if (want == got) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << want.size() << " / " << got.size()
                                       << ", first difference at byte " << i;
}

// The log holds its texts one after the other, with no line ends: a text
// that ends in a number is found where no further digit follows.
bool Has(const std::string& text, const std::string& what) {
  // Looking for "with 1" in "with 129--IMGMSG" finds a place at once, but the next character is a
  // digit, so the search goes on one position further. A match at the very end of the text counts.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    size_t next = at + what.size();
    if (next >= text.size() || !isdigit((unsigned char)text[next])) return true;
  }
  return false;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The store's log in the test's scratch directory, and a source and an
// output file there.
class XformTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    src = File("src.bmp");
    out = File("out.bmp");
  }
  void TearDown() override {
    // The hook is shared state that would otherwise stay in force for the next test, so it is
    // taken out before the base class cleans up.
    afx::SetFreeMemoryHook(nullptr);
    ImageTest::TearDown();
    // The crops' passage file never stays behind.
    EXPECT_FALSE(Exists(CImageStore::CropTempName()));
  }
  // The source file of an image; samples 3 makes an 8-bit image colour.
  void Source(const Image& img, unsigned samples = 1, uint32_t xdpi = 300, uint32_t ydpi = 600) {
    // By default the two resolutions differ, so an output with exchanged axes cannot match.
    WriteAll(src, xoracle::File(img, xdpi, ydpi, samples));
  }
  // Splits a transform code into the two settings the store takes: 0x84 becomes rotation 4 and
  // mirror 0x80. The mirror keeps its bit in place and is not reduced to 1.
  void Open(CImageStore& store, unsigned code) {
    store.OpenRead(src.c_str());
    store.SetRotation((uint16_t)(code & 0x7F));
    store.SetMirror((uint16_t)(code & 0x80));
  }

  std::string src, out;
};

// ---------------------------------------------------------------------------
// The kernels

TEST(OrientBits, ShiftBitsLeft) {
  // Bits count from the top of the first byte. With shift 7 and one bit, the lowest bit of 0xB5
  // becomes the top bit of the result, 0x80; with shift 4 and four bits, the low half 5 becomes
  // 0x50. What is left of the last byte comes out as zero.
  const uint8_t in[] = {0xB5, 0x3C, 0xF0, 0x81};
  struct Case {
    unsigned shift;
    uint32_t bits;
    std::vector<uint8_t> want;
  } cases[] = {
      {0, 32, {0xB5, 0x3C, 0xF0, 0x81}},
      {3, 13, {0xA9, 0xE0}},  // 10101 001111 00 -> 1010 1001 1110 0...
      {7, 1, {0x80}},
      {1, 31, {0x6A, 0x79, 0xE1, 0x02}},
      {4, 4, {0x50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("shift " + std::to_string(c.shift) + " bits " + std::to_string(c.bits));
    uint8_t dst[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ShiftBitsLeft(dst, in, c.shift, c.bits);
    EXPECT_EQ(c.want, std::vector<uint8_t>(dst, dst + c.want.size()));
    // In place gives the same.
    uint8_t same[4];
    std::memcpy(same, in, 4);
    ShiftBitsLeft(same, same, c.shift, c.bits);
    EXPECT_EQ(c.want, std::vector<uint8_t>(same, same + c.want.size()));
    // Nothing is written past the string's bytes.
    if (c.want.size() < 4) {
      EXPECT_EQ(0xFF, dst[c.want.size()]);
    }
  }
}

// Each kernel test runs twice: with the vector paths (where the processor
// has them) and with the plain paths alone.
class OrientKernels : public ::testing::TestWithParam<bool> {
 protected:
  // The switch belongs to the process, not to the test, so TearDown turns the vector paths on
  // again even after the plain run. Where the processor has none, both runs take the plain paths.
  void SetUp() override { imagepx::SetVectorKernels(GetParam()); }
  void TearDown() override { imagepx::SetVectorKernels(true); }
};

INSTANTIATE_TEST_SUITE_P(Paths, OrientKernels, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Vector" : "Plain"; });

TEST_P(OrientKernels, ReverseRowAndGatherColumnsMatchThePixelMapping) {
  // Only the plain run can be sure of the answer: with the switch on, it still depends on the
  // processor.
  if (!GetParam()) {
    EXPECT_FALSE(imagepx::VectorKernels());
  }
  // Many of the widths lie on or beside multiples of 8 and 64, where a path that handles pixels in
  // groups passes on to its remainder.
  for (unsigned bpp : kDepths)
    for (uint32_t w : {1u, 2u, 7u, 8u, 9u, 17u, 63u, 64u, 65u, 130u}) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + " width " + std::to_string(w));
      Image img = Clean(w, 19, bpp, w * 7 + bpp);
      for (uint32_t y = 0; y < img.height; ++y) {
        // The 0xEE fill and the comparison of the whole row mean that the kernel has to write the
        // row's bytes itself, unused bits included. The second call has source and destination the
        // same.
        std::vector<uint8_t> row = img.rows[y], got(row.size(), 0xEE), inPlace = row;
        imagepx::ReverseRow(got.data(), row.data(), w, bpp);
        imagepx::ReverseRow(inPlace.data(), inPlace.data(), w, bpp);
        Image one = xoracle::Blank(w, 1, bpp);
        one.rows[0] = row;
        EXPECT_EQ(xoracle::Transform(one, 0x80).rows[0], got);
        EXPECT_EQ(got, inPlace);
      }
      // Columns first .. first + k - 1, taken from the top (negative step)
      // and from the bottom, into rows of a padded block with negative and
      // positive pitch.
      const uint32_t stride = oracle::LineSize(w, bpp) + 4;
      // Four bytes of 0x5A stand after each row, so a kernel that steps by the line size instead
      // of the given stride picks up wrong pixels.
      std::vector<uint8_t> buffer(stride * img.height, 0x5A);
      for (uint32_t y = 0; y < img.height; ++y)
        std::memcpy(&buffer[y * stride], img.rows[y].data(), img.rows[y].size());
      for (uint32_t first : {0u, 1u, 3u, w / 2}) {
        if (first >= w) continue;
        const uint32_t k = w - first;
        const uint32_t outRow = oracle::LineSize(img.height, bpp);
        for (bool fromTop : {true, false}) {
          std::vector<uint8_t> dst(outRow * k, 0);
          const bool upward = fromTop;
          // With a negative pitch, writing begins at the last output row; with a negative step,
          // reading begins at the last buffer row. Both pointers therefore name the first row to
          // be handled, not the lowest address. Here a negative step goes with a positive pitch
          // and the other way round.
          uint8_t* start = upward ? dst.data() : dst.data() + (k - 1) * outRow;
          const uint8_t* from = fromTop ? &buffer[(img.height - 1) * stride] : buffer.data();
          imagepx::GatherColumns(start, upward ? (ptrdiff_t)outRow : -(ptrdiff_t)outRow, from,
                                 fromTop ? -(ptrdiff_t)stride : (ptrdiff_t)stride, img.height, first, k,
                                 bpp);
          for (uint32_t q = 0; q < k; ++q) {
            // Column first + q is the row written as number q. With a negative pitch and k = 3, q
            // = 0 is found in the third row of the block.
            const uint8_t* row = upward ? &dst[q * outRow] : &dst[(k - 1 - q) * outRow];
            // Buffer row i is image row i here: "from the top" starts at the
            // buffer's last row and goes down.
            Image want = xoracle::Blank(img.height, 1, bpp);
            for (uint32_t i = 0; i < img.height; ++i)
              xoracle::Set(want, i, 0, xoracle::Get(img, first + q, fromTop ? img.height - 1 - i : i));
            EXPECT_EQ(want.rows[0], std::vector<uint8_t>(row, row + want.rows[0].size()))
                << "column " << first + q << (fromTop ? " from top" : " from bottom");
          }
        }
      }
    }
}

TEST_P(OrientKernels, QuantizeRowMatchesTheArithmeticAtEveryWidth) {
  // The vector path takes sixteen pixels at a time, the table path the rest:
  // every width from 1 to 70, every matrix row, both byte orders, with grey,
  // black, white and two-equal pixels among the colours.
  uint32_t seed = 99;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (uint32_t width = 1; width <= 70; ++width)
    for (unsigned method : {0u, 1u})
      for (unsigned row = 0; row < 8; ++row)
        for (bool swapped : {false, true}) {
          std::vector<uint8_t> src(3 * width), got(width, 0xEE);
          for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &src[3 * x];
            for (int c = 0; c < 3; ++c) p[c] = (uint8_t)next();
            // Random bytes would hardly ever give equal components, so about half of the pixels
            // are shaped: grey, black or white, or with the first two bytes the same.
            switch (next() % 6) {
              case 0: p[1] = p[2] = p[0]; break;
              case 1: p[0] = p[1] = p[2] = (next() % 2) ? 0 : 255; break;
              case 2: p[1] = p[0]; break;
              default: break;
            }
          }
          imagepx::QuantizeRow(got.data(), src.data(), width, method, row, swapped);
          for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &src[3 * x];
            // The swapped flag says that the first and third bytes have changed places, so the
            // reference gets them in reverse; the expected index is then that of the same colour.
            int want = swapped ? oracle::Quantize(p[2], p[1], p[0], (int)method, row, x)
                               : oracle::Quantize(p[0], p[1], p[2], (int)method, row, x);
            ASSERT_EQ(want, got[x]) << "width " << width << " method " << method << " row " << row
                                    << (swapped ? " swapped" : "") << " x " << x;
          }
        }
  // Every grey value against every threshold.
  for (unsigned row = 0; row < 8; ++row) {
    std::vector<uint8_t> src(3 * 256), got(256);
    for (int v = 0; v < 256; ++v) src[3 * v] = src[3 * v + 1] = src[3 * v + 2] = (uint8_t)v;
    imagepx::QuantizeRow(got.data(), src.data(), 256, 1, row, false);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(oracle::Quantize(v, v, v, 1, row, v), got[v]) << v;
  }
}

// ---------------------------------------------------------------------------
// Every code at every depth, to a file and to memory

TEST_F(XformTest, EveryCodeAtEveryDepthToFileAndToMemory) {
  // The sizes stress the row layout: 9 one-bit pixels spill one bit into a second byte, 64 fill
  // whole words without padding at all four depths, and 3 x 70 turns into rows far longer than the
  // source's.
  struct Size {
    uint32_t w, h;
  } sizes[] = {{37, 23}, {1, 1}, {9, 3}, {64, 5}, {3, 70}, {16, 16}};
  for (unsigned bpp : kDepths)
    for (const Size& s : sizes)
      for (unsigned code : kCodes) {
        SCOPED_TRACE("bpp " + std::to_string(bpp) + ", " + std::to_string(s.w) + " x " +
                     std::to_string(s.h) + ", code " + std::to_string(code));
        Image img = Clean(s.w, s.h, bpp, s.w + 3 * s.h + bpp);
        Source(img);
        // The resolutions are expected as 300 by 600 for the quarter turns too, although width and
        // height change places.
        const std::vector<uint8_t> want = xoracle::File(xoracle::Transform(img, code), 300, 600, 1);
        CImageStore store(nullptr);
        Open(store, code);
        EXPECT_EQ(TRUE, store.TransformToFile(out.c_str()));
        EXPECT_TRUE(SameBytes(want, ReadAll(out)));
        EXPECT_TRUE(SameBytes(xoracle::Dib(want), DibBytes(store.TransformToMemory())));
        EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
        store.Close();
      }
}

TEST_F(XformTest, ThePlainPathsGiveTheSameBytes) {
  imagepx::SetVectorKernels(false);
  for (unsigned bpp : kDepths)
    for (unsigned code : kCodes) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + " code " + std::to_string(code));
      Image img = Clean(45, 33, bpp, bpp + code);
      Source(img);
      const std::vector<uint8_t> want = xoracle::File(xoracle::Transform(img, code), 300, 600, 1);
      CImageStore store(nullptr);
      Open(store, code);
      store.TransformToFile(out.c_str());
      EXPECT_TRUE(SameBytes(want, ReadAll(out)));
      EXPECT_TRUE(SameBytes(xoracle::Dib(want), DibBytes(store.TransformToMemory())));
      store.Close();
    }
  // The fixture does not restore this switch. The checks above are EXPECTs, which let the test run
  // on after a failure, so this line is still reached.
  imagepx::SetVectorKernels(true);
}

TEST_F(XformTest, OneBitImageNineByThreeTurnedByNinetyDegrees) {
  Image img = Clean(9, 3, 1, 5);
  Source(img);
  CImageStore store(nullptr);
  Open(store, 1);
  store.TransformToFile(out.c_str());
  store.Close();
  oracle::Bitmap bmp = oracle::ReadBmp(ReadAll(out));
  ASSERT_TRUE(bmp.ok) << bmp.error;
  EXPECT_EQ(3u, bmp.width);
  EXPECT_EQ(9u, bmp.height);
  EXPECT_EQ(4u, bmp.stride);
  // Code 1 turns counter-clockwise: the source's top right pixel, x = 8 and y = 0, arrives at the
  // top left corner, and the top left one at the bottom of the first column, (0, 8).
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 9; ++x) {
      uint8_t p[3];
      bmp.Pixel(y, 8 - x, p);  // O(y, W - 1 - x) = S(x, y)
      EXPECT_EQ(xoracle::Get(img, x, y) ? 255 : 0, p[0]) << x << "," << y;
    }
}

TEST_F(XformTest, ResolutionsStayOnTheirAxesAndTheColourTableIsTheSources) {
  // An 8-bit colour-reduced image and a 1-bit image whose table is inverted.
  Image colour = Clean(13, 7, 8, 1);
  for (unsigned code : {1u, 0x84u, 2u}) {
    Source(colour, 3, 300, 600);
    CImageStore store(nullptr);
    Open(store, code);
    store.TransformToFile(out.c_str());
    std::vector<uint8_t> got = ReadAll(out);
    EXPECT_TRUE(SameBytes(xoracle::File(xoracle::Transform(colour, code), 300, 600, 3), got));
    uint32_t xppm, yppm;
    // Offsets 38 and 42 are the 14-byte file header plus the places of the two pixels-per-metre
    // fields in the info header, 24 and 28. 300 dpi is 300 * 3937 / 100 = 11811, and the way back,
    // 11811 * 100 / 3937, gives 300 again without loss.
    std::memcpy(&xppm, &got[38], 4);
    std::memcpy(&yppm, &got[42], 4);
    EXPECT_EQ(300u * 3937 / 100, xppm);
    EXPECT_EQ(600u * 3937 / 100, yppm);
    store.Close();
    CImageStore again(nullptr);
    again.OpenRead(out.c_str());
    EXPECT_EQ(300u * 3937 / 100 * 100 / 3937, again.GetXResolution());
    EXPECT_EQ(600u * 3937 / 100 * 100 / 3937, again.GetYResolution());
    again.Close();
  }
  Image bw = Clean(11, 5, 1, 2);
  std::vector<uint8_t> file = xoracle::File(bw, 200, 200, 1);
  // Entry 0 is white and entry 1 black. An output that got a table with black first would show the
  // picture inverted although its pixel bits were right. In the file the table is at byte 14 + 40
  // = 54, in memory at byte 40.
  const uint8_t inverted[8] = {255, 255, 255, 0, 0, 0, 0, 0};
  std::memcpy(&file[54], inverted, 8);
  WriteAll(src, file);
  for (unsigned code : kCodes) {
    SCOPED_TRACE(code);
    CImageStore store(nullptr);
    Open(store, code);
    store.TransformToFile(out.c_str());
    std::vector<uint8_t> got = ReadAll(out);
    ASSERT_GE(got.size(), 62u);
    EXPECT_EQ(std::vector<uint8_t>(inverted, inverted + 8), std::vector<uint8_t>(&got[54], &got[62]));
    std::vector<uint8_t> dib = DibBytes(store.TransformToMemory());
    ASSERT_GE(dib.size(), 48u);
    EXPECT_EQ(std::vector<uint8_t>(inverted, inverted + 8), std::vector<uint8_t>(&dib[40], &dib[48]));
    store.Close();
  }
}

TEST_F(XformTest, MemoryDibsOfTheQuarterTurns) {
  Image img = Clean(10, 7, 24, 3);
  Source(img);
  CImageStore store(nullptr);
  Open(store, 4);
  std::vector<uint8_t> dib = DibBytes(store.TransformToMemory());
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), sizeof h);
  EXPECT_EQ(7, h.biWidth);
  EXPECT_EQ(10, h.biHeight);
  EXPECT_EQ(24, h.biBitCount);
  EXPECT_EQ(0u, h.biClrUsed);
  EXPECT_EQ(24u * 10, h.biSizeImage);  // padded output line (21 -> 24) times W
  EXPECT_EQ(40u + 240, dib.size());    // no colour table
  store.Close();
}

TEST_F(XformTest, CodeZeroCopiesTheFileAndGivesWhatGetDIBGives) {
  // A source whose padding and unused bits are not zero: the copy keeps
  // every byte.
  Image img = oracle::Make(21, 9, 4, 8);
  // Twenty-one 4-bit pixels take ten and a half bytes of a 12-byte row, so each row has half a
  // byte of unused bits and one byte of padding to carry the pattern.
  std::vector<uint8_t> file = oracle::Bmp(img, 300, 300, -1, oracle::RowOrder::FromTop, 0x81, 1);
  WriteAll(src, file);
  CImageStore store(nullptr);
  store.OpenRead(src.c_str());
  EXPECT_EQ(TRUE, store.TransformToFile(out.c_str()));
  EXPECT_EQ(file, ReadAll(out));
  EXPECT_EQ(1, store.CopyToFile(out.c_str()));
  EXPECT_EQ(file, ReadAll(out));
  std::vector<uint8_t> a = DibBytes(store.TransformToMemory());
  EXPECT_EQ(xoracle::Dib(file), a);
  EXPECT_EQ(a, DibBytes(store.GetDIB()));
  store.Close();
}

TEST_F(XformTest, DirtyPaddingIsClearedExceptByTheRowFlip) {
  // Rows whose unused bits and padding bytes carry a pattern: the pixel
  // transforms write zero there; code 0x82 moves whole rows as they are.
  for (unsigned bpp : kDepths) {
    SCOPED_TRACE(bpp);
    // Thirteen pixels leave something over at all four depths: 3 unused bits and 2 bytes at one
    // bit, half a byte and 1 byte at four, 3 bytes at eight and 1 byte at twenty-four.
    Image img = oracle::Make(13, 6, bpp, 4);
    WriteAll(src, oracle::Bmp(img, 300, 300, -1, oracle::RowOrder::FromTop, 0x81, 1));
    Image clean = xoracle::Transform(img, 0);
    for (unsigned code : kCodes) {
      SCOPED_TRACE(code);
      CImageStore store(nullptr);
      Open(store, code);
      store.TransformToFile(out.c_str());
      std::vector<uint8_t> want = xoracle::File(xoracle::Transform(clean, code), 300, 300, 1);
      if (code == 0x82) {
        // The flip: file row f of the output is file row H - 1 - f of the
        // source, byte for byte.
        std::vector<uint8_t> s = ReadAll(src);
        want = s;
        // The file ends with its rows, so their start is found by counting six lines back from the
        // end; header and table come unchanged with the copy of s.
        const uint32_t line = oracle::LineSize(13, bpp), begin = (uint32_t)s.size() - 6 * line;
        for (uint32_t f = 0; f < 6; ++f)
          std::memcpy(&want[begin + f * line], &s[begin + (5 - f) * line], line);
      }
      EXPECT_TRUE(SameBytes(want, ReadAll(out)));
      EXPECT_TRUE(SameBytes(xoracle::Dib(want), DibBytes(store.TransformToMemory())));
      store.Close();
    }
  }
}

TEST_F(XformTest, TurnsGiveBackTheSource) {
  Image img = Clean(29, 17, 4, 6);
  Source(img);
  const std::vector<uint8_t> original = ReadAll(src);
  // 1 and 4 undo each other; the rest are their own inverse. 0x81 and 0x84 exchange rows with
  // columns, and doing that twice gives the picture back. The comparison covers whole files, so
  // the headers must survive both steps too.
  struct Pair {
    unsigned first, second;
  } pairs[] = {{1, 4}, {4, 1}, {0x80, 0x80}, {0x81, 0x81}, {0x84, 0x84}, {2, 2}, {0x82, 0x82}};
  std::string mid = File("mid.bmp");
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::to_string(p.first) + " then " + std::to_string(p.second));
    {
      CImageStore store(nullptr);
      Open(store, p.first);
      store.TransformToFile(mid.c_str());
      store.Close();
    }
    CImageStore store(nullptr);
    // Open reads src, so the second step, which starts from mid.bmp, sets up its store by hand.
    // The first store is closed by then, at the end of its block.
    store.OpenRead(mid.c_str());
    store.SetRotation((uint16_t)(p.second & 0x7F));
    store.SetMirror((uint16_t)(p.second & 0x80));
    store.TransformToFile(out.c_str());
    store.Close();
    EXPECT_TRUE(SameBytes(original, ReadAll(out)));
  }
}

// ---------------------------------------------------------------------------
// Bands sized from the free memory

TEST_F(XformTest, SmallBandsGiveTheSameBytesAsOneBand) {
  // Images large enough that a 131072-byte buffer holds several bands (or
  // chunks) of each, with widths that no band width divides.
  struct Case {
    unsigned bpp;
    uint32_t w, h;
  } cases[] = {{24, 300, 500}, {8, 700, 600}, {4, 900, 1000}, {1, 1500, 2000}};
  // The pixel data come to 450000, 420000, 452000 and 376000 bytes, each roughly three times the
  // smallest buffer.
  for (const Case& c : cases) {
    Image img = Clean(c.w, c.h, c.bpp, c.w);
    Source(img);
    const uint32_t pixels = oracle::LineSize(c.w, c.bpp) * c.h;
    for (unsigned code : kCodes) {
      SCOPED_TRACE("bpp " + std::to_string(c.bpp) + " code " + std::to_string(code));
      const std::vector<uint8_t> want = xoracle::File(xoracle::Transform(img, code), 300, 600, 1);
      // Free memory: plenty (one band), very little (the smallest buffers),
      // and memory use off.
      struct Run {
        uint64_t free;
        uint16_t useMemory;
      } runs[] = {{1ull << 32, 1}, {1000, 1}, {1ull << 32, 0}};
      std::vector<size_t> appends;
      for (const Run& r : runs) {
        // The hook gets a lambda without captures, which cannot reach r but can use a static
        // variable; the value is set again for each run.
        static uint64_t s_free;
        s_free = r.free;
        afx::SetFreeMemoryHook([]() -> uint64_t { return s_free; });
        ClearLog();
        CImageStore store(&log);
        Open(store, code);
        store.SetUseMemory(r.useMemory);
        store.TransformToFile(out.c_str());
        EXPECT_TRUE(SameBytes(want, ReadAll(out)));
        // Whatever the buffer grew to during the transform, the store reports its smallest size
        // again afterwards; this holds for the run with plenty of memory too.
        EXPECT_EQ(CImageStore::kMinBufferSize, store.GetBufferSize());
        store.Close();
        // Each append to the output leaves a line with this text, so counting them gives the
        // number of bands or chunks written.
        appends.push_back(Count(Log(), "--IMGMSG: Trying to append "));
      }
      // One band or chunk with memory to use (two where rounding the band
      // to whole bytes of 1-bit columns leaves it a few columns short);
      // several in the small buffers, as many with the use of memory as
      // without.
      EXPECT_LE(appends[0], 2u);
      EXPECT_LT(appends[0], appends[1]);
      EXPECT_GT(appends[1], 1u);
      EXPECT_EQ(appends[1], appends[2]);
      // The truncated division is a lower limit: 450000 / 131072 gives 3, since a buffer cannot
      // deliver more than its own size in one append.
      EXPECT_GE(appends[1], (size_t)(pixels / CImageStore::kMinBufferSize));
    }
  }
}

TEST_F(XformTest, BufferGrowsToTheShareOfFreeMemory) {
  // 24-bit 300 x 500: 450000 pixel bytes. With 1200000 bytes free the
  // quarter turn of code 1 may use (F - B) / 4, the row transforms F / 6.
  Image img = Clean(300, 500, 24, 9);
  Source(img);
  // The expected sizes come to 267232, 200000, 178154 and 300000 bytes. All are below the 450000
  // of the image, so it is the share of free memory that decides and not the size of the picture.
  // B is 131072, the smallest buffer.
  afx::SetFreeMemoryHook([]() -> uint64_t { return 1200000; });
  struct Case {
    unsigned code;
    uint32_t size;
  } cases[] = {{1, (1200000 - 131072) / 4}, {4, 1200000 / 6}, {0x81, (1200000 - 131072) / 6},
               {0x84, (1200000 - 131072) / 4}, {2, 1200000 / 6}, {0x80, 1200000 / 6},
               {0x82, 1200000 / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearLog();
    CImageStore store(&log);
    Open(store, c.code);
    store.SetUseMemory(1);
    store.TransformToFile(out.c_str());
    store.Close();
    EXPECT_TRUE(Has(Log(), "--IMGMSG: Allocated " + std::to_string(c.size))) << Log();
    EXPECT_TRUE(SameBytes(xoracle::File(xoracle::Transform(img, c.code), 300, 600, 1), ReadAll(out)));
  }
}

TEST_F(XformTest, ABufferThatHoldsNoBandIsRefused) {
  // A 24-bit column of 44000 pixels is 132000 bytes: more than the
  // 131072-byte buffer holds, so no band fits without memory to use.
  Image img = Clean(2, 44000, 24, 1);
  Source(img);
  for (unsigned code : {1u, 4u, 0x81u, 0x84u}) {
    SCOPED_TRACE(code);
    CImageStore store(&log);
    Open(store, code);
    EXPECT_EQ(E::EX_ILLEGAL_SIZE, CodeOf([&] { store.TransformToFile(out.c_str()); }));
    // The refused call must leave no file behind, and the same store must stay usable: it is given
    // memory and called again below.
    EXPECT_FALSE(Exists(out));
    // With memory to use the buffer takes the whole image: one band.
    store.SetUseMemory(1);
    store.TransformToFile(out.c_str());
    EXPECT_TRUE(SameBytes(xoracle::File(xoracle::Transform(img, code), 300, 600, 1), ReadAll(out)));
    store.Close();
  }
}

// ---------------------------------------------------------------------------
// Refusals

TEST_F(XformTest, UnknownCodesAreRefusedAfterTheLogLine) {
  Image img = Clean(5, 5, 8, 1);
  Source(img);
  // 3 sets two turn bits at once, 0x83 does so with the mirror, and 8 and 0x88 use a bit that
  // stands for no turn. The setters accept them; the refusal comes with the transform itself.
  for (unsigned code : {3u, 0x83u, 0x88u, 8u}) {
    SCOPED_TRACE(code);
    ClearLog();
    CImageStore store(&log);
    store.OpenRead(src.c_str());
    store.SetRotation((uint16_t)(code & 0x7F));
    store.SetMirror((uint16_t)(code & 0x80));
    EXPECT_EQ(E::EX_BAD_TRANSFORM, CodeOf([&] { store.TransformToFile(out.c_str()); }));
    EXPECT_EQ(E::EX_BAD_TRANSFORM, CodeOf([&] { store.TransformToMemory(); }));
    std::string text = Log();
    EXPECT_TRUE(Has(text, "--IMGMSG: Transforming with " + std::to_string(code)));
    EXPECT_TRUE(Has(text, "--IMGMSG: Transforming to memory with " + std::to_string(code)));
    EXPECT_LT(text.find("Transforming with"), text.find("EX_BAD_TRANSFORM"));
    EXPECT_FALSE(Exists(out));
    store.Close();
  }
}

TEST_F(XformTest, TheSourceFileIsNeverTheDestination) {
  Image img = Clean(31, 12, 8, 2);
  Source(img);
  const std::vector<uint8_t> original = ReadAll(src);
  // The same file under three spellings.
  std::string upper = src;
  for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
  const std::string dotted = dir + ".\\src.bmp";
  // Windows ignores case in file names and drops a "." step in a path, so a comparison of the
  // strings alone would let the second and third spelling through.
  for (const std::string& target : {src, upper, dotted}) {
    SCOPED_TRACE(target);
    for (unsigned code : {0u, 1u, 2u, 0x80u, 0x82u, 0x84u}) {
      CImageStore store(&log);
      Open(store, code);
      // Creating the output would empty the source, so the refusal has to come before the target
      // is opened for writing; an error reported later would be too late to keep the image.
      EXPECT_EQ(E::EX_FILE, CodeOf([&] { store.TransformToFile(target.c_str()); })) << code;
      EXPECT_EQ(E::EX_FILE, CodeOf([&] { store.CopyToFile(target.c_str()); }));
      EXPECT_EQ(E::EX_FILE, CodeOf([&] { store.CropToFile(target.c_str(), 1, 1, 5, 5); }));
      EXPECT_EQ(E::EX_FILE, CodeOf([&] { store.CropTransformToFile(1, 1, 5, 5, target.c_str()); }));
      // Still whole and still readable.
      EXPECT_EQ(original, ReadAll(src));
      // After four refusals the store must still transform properly, which shows that none of them
      // disturbed its mode or its open file.
      EXPECT_TRUE(SameBytes(xoracle::Dib(xoracle::File(xoracle::Transform(img, code), 300, 600, 1)),
                            DibBytes(store.TransformToMemory())));
      store.Close();
    }
  }
}

TEST_F(XformTest, OperationsNeedAStoreInReadMode) {
  CImageStore store(nullptr);
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.TransformToFile(out.c_str()); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.TransformToMemory(); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.CopyToFile(out.c_str()); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.CropToFile(out.c_str(), 0, 0, 1, 1); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.CropTransformToFile(0, 0, 1, 1, out.c_str()); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.CropTransformToMemory(0, 0, 1, 1); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.GetCroppedDIB(0, 0, 1, 1); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.Rotate90ToFile(out.c_str()); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.Mirror180ToMemory(); }));
  // A store being written is not in read mode either.
  store.OpenWrite(src.c_str());
  store.SetColorInterleave(1, 1);
  store.SetSize(4, 4, 8);
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.TransformToFile(out.c_str()); }));
  store.Close();
  EXPECT_FALSE(Exists(out));
}

// ---------------------------------------------------------------------------
// Crops

TEST_F(XformTest, CropsOfEveryDepthAreExactlyTheRectangle) {
  // Right and bottom are exclusive here: 36, 22, 37, 23 is the single last pixel, and 0, 0, 37, 23
  // the whole image. Left edges 3, 1, 5 and 36 fall inside a byte of a 1-bit row, while 0 and 8
  // fall on a boundary.
  struct Rect {
    uint16_t l, t, r, b;
  } rects[] = {{3, 2, 30, 9}, {0, 0, 37, 23}, {1, 0, 2, 1}, {5, 7, 37, 23}, {8, 3, 16, 4}, {36, 22, 37, 23}};
  for (unsigned bpp : kDepths) {
    // Source rows with patterned padding and unused bits: nothing from
    // outside the rectangle may reach the crop.
    Image img = oracle::Make(37, 23, bpp, bpp);
    WriteAll(src, oracle::Bmp(img, 600, 300, -1, oracle::RowOrder::FromTop, 0x81, 1));
    Image clean = xoracle::Transform(img, 0);
    for (const Rect& r : rects) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + " rect " + std::to_string(r.l) + "," +
                   std::to_string(r.t) + "," + std::to_string(r.r) + "," + std::to_string(r.b));
      CImageStore store(nullptr);
      store.OpenRead(src.c_str());
      EXPECT_EQ(TRUE, store.CropToFile(out.c_str(), r.l, r.t, r.r, r.b));
      EXPECT_TRUE(SameBytes(xoracle::File(xoracle::Crop(clean, r.l, r.t, r.r, r.b), 600, 300, 1), ReadAll(out)));
      store.Close();
    }
  }
}

TEST_F(XformTest, ACropFromLeftThreeShiftsEveryRowByThreeBits) {
  Image img = Clean(24, 4, 1, 3);
  Source(img);
  CImageStore store(nullptr);
  store.OpenRead(src.c_str());
  store.CropToFile(out.c_str(), 3, 0, 24, 4);
  store.Close();
  oracle::Bitmap bmp = oracle::ReadBmp(ReadAll(out));
  ASSERT_TRUE(bmp.ok);
  EXPECT_EQ(21u, bmp.width);
  for (uint32_t y = 0; y < 4; ++y) {
    const uint8_t* row = &bmp.bits[(3 - y) * bmp.stride];
    // The first three bytes form a 24-bit number with pixel 0 at bit 23. Shifted by 3, pixel 3
    // takes that place, and the three pixels cut off move above bit 23, where the masks drop them.
    uint32_t want = ((uint32_t)img.rows[y][0] << 16 | img.rows[y][1] << 8 | img.rows[y][2]) << 3;
    EXPECT_EQ((want >> 16) & 0xFF, row[0]);
    EXPECT_EQ((want >> 8) & 0xFF, row[1]);
    EXPECT_EQ(want & 0xF8, row[2]);  // 21 bits: the last three cleared
  }
}

TEST_F(XformTest, ACropThatFillsTheBufferManyTimes) {
  // 1-bit, 64 pixels wide, cut from pixel 3 to 35: every row is read with
  // five bytes into four-byte slots; tens of thousands of rows fill the
  // buffer again and again.
  Image img = Clean(64, 40000, 1, 11);
  Source(img);
  CImageStore store(nullptr);
  store.OpenRead(src.c_str());
  // Pixels 3 to 34 are 32 bits that begin inside byte 0 and end inside byte 4. The 39890 rows make
  // 39890 * 4 = 159560 bytes of output, more than the 131072 of the smallest buffer.
  store.CropToFile(out.c_str(), 3, 100, 35, 39990);
  store.Close();
  EXPECT_TRUE(SameBytes(xoracle::File(xoracle::Crop(img, 3, 100, 35, 39990), 300, 600, 1), ReadAll(out)));
}

TEST_F(XformTest, CropRectanglesOutsideTheImageOrEmptyAreRefused) {
  Image img = Clean(20, 10, 8, 1);
  Source(img);
  CImageStore store(nullptr);
  store.OpenRead(src.c_str());
  // The first two rectangles pass an edge by one; then come zero width, zero height and left
  // beyond right. In the last one the top is 65535: in 16-bit arithmetic 10 - 65535 wraps to 11,
  // so looking at the difference alone would not show that the rectangle is upside down.
  struct Rect {
    uint16_t l, t, r, b;
  } bad[] = {{0, 0, 21, 10}, {0, 0, 20, 11}, {5, 5, 5, 8}, {5, 5, 8, 5}, {9, 0, 3, 10}, {0, 0xFFFF, 20, 10}};
  for (const Rect& r : bad) {
    EXPECT_EQ(E::EX_ILLEGAL_SIZE, CodeOf([&] { store.CropToFile(out.c_str(), r.l, r.t, r.r, r.b); }));
    EXPECT_FALSE(Exists(out));
    EXPECT_EQ(E::EX_ILLEGAL_SIZE, CodeOf([&] { store.CropTransformToMemory(r.l, r.t, r.r, r.b); }));
  }
  store.Close();
}

TEST_F(XformTest, CropAndTransform) {
  for (unsigned bpp : kDepths) {
    Image img = Clean(33, 21, bpp, 5 + bpp);
    Source(img);
    for (unsigned code : {0u, 1u, 2u, 4u, 0x80u, 0x81u, 0x82u, 0x84u}) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + " code " + std::to_string(code));
      // The rectangle is in source coordinates and the transform follows the crop, so a quarter
      // turn of this 25 x 16 cut is 16 x 25.
      const std::vector<uint8_t> want =
          xoracle::File(xoracle::Transform(xoracle::Crop(img, 5, 3, 30, 19), code), 300, 600, 1);
      CImageStore store(&log);
      Open(store, code);
      EXPECT_EQ(TRUE, store.CropTransformToFile(5, 3, 30, 19, out.c_str()));
      EXPECT_TRUE(SameBytes(want, ReadAll(out)));
      EXPECT_TRUE(SameBytes(xoracle::Dib(want), DibBytes(store.CropTransformToMemory(5, 3, 30, 19))));
      // GetCroppedDIB obeys the rotation and mirror set on the store as well; it is not a plain
      // crop.
      EXPECT_TRUE(SameBytes(xoracle::Dib(want), DibBytes(store.GetCroppedDIB(5, 3, 30, 19))));
      EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
      store.Close();
    }
  }
}

// ---------------------------------------------------------------------------
// Log lines and progress

TEST_F(XformTest, LogLinesOfTheOperations) {
  Image img = Clean(6, 4, 8, 1);
  Source(img);
  struct Case {
    unsigned code;
    const char* start;
    const char* end;
  } cases[] = {{1, "Rotating 90.", "Rotation done."},     {2, "Rotating 180.", "Rotation done."},
               {4, "Rotating 270.", "Rotation done."},    {0x80, "Mirroring.", "Mirroring done."},
               {0x81, "Mirroring 90.", "Mirroring done."}, {0x82, "Mirroring 180.", "Mirroring done."},
               {0x84, "Mirroring 270.", "Mirroring done."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (bool memory : {false, true}) {
      ClearLog();
      CImageStore store(&log);
      Open(store, c.code);
      if (memory)
        GlobalFree(store.TransformToMemory());
      else
        store.TransformToFile(out.c_str());
      store.Close();
      std::string text = Log();
      std::string first = (memory ? "--IMGMSG: Transforming to memory with " : "--IMGMSG: Transforming with ") +
                          std::to_string(c.code);
      EXPECT_TRUE(Has(text, first)) << text;
      size_t a = text.find(first), b = text.find(std::string("--IMGMSG: ") + c.start),
             e = text.find(std::string("--IMGMSG: ") + c.end);
      EXPECT_NE(std::string::npos, a) << text;
      EXPECT_LT(a, b);
      EXPECT_LT(b, e);
    }
  }
  ClearLog();
  CImageStore store(&log);
  store.OpenRead(src.c_str());
  store.CopyToFile(out.c_str());
  store.CropToFile(out.c_str(), 0, 0, 2, 2);
  store.Close();
  std::string text = Log();
  // The prefix of the next entry is part of the search: it shows that the text stops right after
  // the file name.
  EXPECT_NE(std::string::npos, text.find("--IMGMSG: Copying image to file " + out + "--IMGMSG: "));
  EXPECT_NE(std::string::npos, text.find("--IMGMSG: Copying image.--IMGMSG: "));
  EXPECT_EQ(2u, Count(text, "--IMGMSG: Copied image."));
}

using zbtest::ProgressRecord;
ProgressRecord& g_progress = zbtest::TheProgressRecord();

class XformProgressTest : public XformTest {
 protected:
  void SetUp() override {
    XformTest::SetUp();
    zbtest::RecordImageProgress();
  }
  void TearDown() override {
    // Recording stops first, then the count of living dialogs must be zero: what was created
    // during the test was destroyed, also in the tests where an operation fails.
    zbtest::StopRecordingImageProgress();
    EXPECT_EQ(0, g_progress.alive);
    XformTest::TearDown();
  }
  std::string Calls() const { return g_progress.Joined(); }
};

TEST_F(XformProgressTest, TheDispatchShowsTransformingWithTheRangeOfTheWorker) {
  // 24-bit 240 x 210: end = 151254, past the transforms' 150000.
  Image img = Clean(240, 210, 24, 2);
  Source(img);
  // The quarter turns count the 240 columns of the source and the other transforms its 210 rows.
  // The exception is 0x82 to a file, which counts in percent and so has a range of 100.
  struct Case {
    unsigned code;
    uint32_t fileRange, memoryRange;
  } cases[] = {{1, 240, 240}, {2, 210, 210}, {4, 240, 240}, {0x80, 210, 210},
               {0x81, 240, 240}, {0x82, 100, 210}, {0x84, 240, 240}};
  for (const Case& c : cases) {
    for (bool memory : {false, true}) {
      SCOPED_TRACE(std::to_string(c.code) + (memory ? " memory" : " file"));
      g_progress = ProgressRecord();
      CImageStore store(nullptr);
      Open(store, c.code);
      if (memory)
        GlobalFree(store.TransformToMemory());
      else
        store.TransformToFile(out.c_str());
      EXPECT_TRUE(store.GetLargeImage());
      store.Close();
      ASSERT_GE(g_progress.calls.size(), 4u) << Calls();
      EXPECT_EQ("create", g_progress.calls[0]);
      EXPECT_EQ("title Transforming...", g_progress.calls[1]);
      EXPECT_EQ("range " + std::to_string(memory ? c.memoryRange : c.fileRange), g_progress.calls[2]);
      EXPECT_EQ("destroy", g_progress.calls.back());
      // The last step: the last column or row, or 100 percent.
      std::string last;
      for (const std::string& s : g_progress.calls)
        if (s.compare(0, 4, "pos ") == 0) last = s;
      // Steps count from 0, so a range of 240 ends at 239, while the percentage does reach its
      // range.
      uint32_t end = (memory ? c.memoryRange : c.fileRange) == 100 ? 100
                     : c.code == 0x82 && memory                    ? 209
                     : (memory ? c.memoryRange : c.fileRange) - 1;
      EXPECT_EQ("pos " + std::to_string(end), last) << Calls();
    }
  }
}

TEST_F(XformProgressTest, CopyAndTransformThresholds) {
  // 24-bit 200 x 300 = 180054 bytes: a copy (threshold 200000) shows no
  // progress in mode 2, a transform (150000) does.
  Image img = Clean(200, 300, 24, 3);
  Source(img);
  CImageStore store(nullptr);
  // No rotation or mirror is set yet, so TransformToFile is the copy with its higher threshold.
  // Setting a rotation on the same open store later turns the same call into a transform of the
  // same file.
  store.OpenRead(src.c_str());
  store.TransformToFile(out.c_str());
  EXPECT_FALSE(store.GetLargeImage());
  EXPECT_TRUE(g_progress.calls.empty()) << Calls();
  store.SetRotation(2);
  store.TransformToFile(out.c_str());
  EXPECT_TRUE(store.GetLargeImage());
  EXPECT_FALSE(g_progress.calls.empty());
  store.Close();
}

TEST_F(XformProgressTest, MirrorOneEightyWithASmallBufferReachesOneHundred) {
  Image img = Clean(300, 600, 24, 1);  // 540000 pixel bytes, 131072-byte buffer
  Source(img);
  CImageStore store(nullptr);
  Open(store, 0x82);
  // 540000 bytes through a buffer of 131072 take at least five pieces, so the progress can move in
  // several steps; the last has to be exactly 100 although the buffer size does not divide the
  // image evenly.
  store.TransformToFile(out.c_str());
  store.Close();
  std::vector<std::string> steps;
  for (const std::string& s : g_progress.calls)
    if (s.compare(0, 4, "pos ") == 0) steps.push_back(s);
  ASSERT_GT(steps.size(), 1u) << Calls();
  EXPECT_EQ("pos 100", steps.back());
  oracle::Bitmap bmp = oracle::ReadBmp(ReadAll(out));
  ASSERT_TRUE(bmp.ok);
  uint8_t top[3], bottomSource[3];
  // Code 0x82 exchanges the rows top to bottom and keeps the columns, so pixel 17 of the output's
  // top row is pixel 17 of the source's row 599, the last.
  bmp.Pixel(17, 0, top);
  std::memcpy(bottomSource, &img.rows[599][3 * 17], 3);
  EXPECT_EQ(0, std::memcmp(top, bottomSource, 3));
}

TEST_F(XformProgressTest, AFailedCopyOrTransformLeavesNoPartialFileAndNoDialog) {
  // The failure strikes half-way, when the destination is partly written:
  // the first progress step fails.
  Image img = Clean(300, 300, 24, 3);  // 270054 bytes: past every threshold
  Source(img);
  for (unsigned code : {0u, 1u, 2u, 0x82u}) {
    SCOPED_TRACE(code);
    g_progress = ProgressRecord();
    // The fault is in the progress step, not on the disk, but the operation must end like a failed
    // write: with EX_FILE_WRITE, the output deleted and the dialog gone.
    g_progress.failAt = 1;
    CImageStore store(nullptr);
    Open(store, code);
    EXPECT_EQ(E::EX_FILE_WRITE, CodeOf([&] { store.TransformToFile(out.c_str()); }));
    EXPECT_FALSE(Exists(out));
    EXPECT_EQ(0, g_progress.alive);
    // The fault is switched off before Close, so that closing the store is not affected by it.
    g_progress.failAt = 0;
    store.Close();
  }
}

TEST_F(XformProgressTest, AFailedTransformLeavesNoDialog) {
  Image img = Clean(240, 210, 24, 2);
  Source(img);
  CImageStore store(nullptr);
  Open(store, 1);
  // The target cannot be created.
  std::string bad = dir + "no such dir\\out.bmp";
  // This failure strikes when the target is created, earlier than in the test above, and still no
  // dialog may be left.
  EXPECT_EQ(E::EX_FILE, CodeOf([&] { store.TransformToFile(bad.c_str()); }));
  EXPECT_EQ(0, g_progress.alive);
  store.Close();
}

}  // namespace
