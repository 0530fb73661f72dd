// The image store: appending in every interleave against the reference
// implementation, the file round trip, damaged headers, dither and colour
// reduction, the image log.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "afx/seams.h"
#include "image_fixture.h"
#include "image_log.h"
#include "image_progress.h"
#include "image_quantize.h"
#include "image_store.h"
#include "oracle.h"
#include "zbtest/code_of.h"
#include "zbtest/progress_record.h"
#include "zbtest/scratch.h"

using oracle::Image;
using E = CZImageException;

namespace {

using scratch::Exists;
using scratch::ReadAll;
using scratch::WriteAll;

// The code of the store exception that f throws; 0 when none.
const auto CodeOf = [](auto&& f) { return zbtest::CodeOf<CZImageException>(f); };

// ---------------------------------------------------------------------------
// Appending: interleave x chunk split x depth against the oracle

enum class Split { Whole, Rows, Bytes1, Bytes7, Bytes4096, Random, MidRow };
const char* Name(Split s) {
  switch (s) {
    case Split::Whole: return "whole";
    case Split::Rows: return "rows";
    case Split::Bytes1: return "1 byte";
    case Split::Bytes7: return "7 bytes";
    case Split::Bytes4096: return "4096 bytes";
    case Split::Random: return "random";
    case Split::MidRow: return "mid-row";
  }
  return "";
}

std::vector<uint32_t> Chunks(size_t total, uint32_t row, Split split, uint32_t seed) {
  std::vector<uint32_t> out;
  size_t left = total;
  uint32_t s = seed | 1;
  auto put = [&](size_t n) {
    n = std::min(n, left);
    if (n) out.push_back((uint32_t)n);
    left -= n;
  };
  while (left) {
    switch (split) {
      case Split::Whole: put(left); break;
      case Split::Rows: put(row); break;
      case Split::Bytes1: put(1); break;
      case Split::Bytes7: put(7); break;
      case Split::Bytes4096: put(4096); break;
      case Split::Random:
        s = s * 1103515245u + 12345u;
        put(1 + (s >> 8) % (3 * row + 5));
        break;
      case Split::MidRow: put(out.empty() ? row / 2 + 1 : row); break;
    }
  }
  return out;
}

struct Depth {
  const char* name;
  unsigned bpp;      // of the scanned data
  unsigned samples;
  int reduce;        // -1: none, else the method
};

// Writes the image through the store as a scan would and answers the file.
std::vector<uint8_t> Scan(const std::string& path, const Image& img, const Depth& d, unsigned code,
                          Split split, bool useMemory) {
  std::vector<uint8_t> data = oracle::Encode(img, code, d.reduce >= 0);
  uint32_t row = std::max<size_t>(1, data.size() / img.height);
  CImageStore store(nullptr);
  store.OpenWrite(path.c_str());
  store.SetColorReduction(d.reduce >= 0, d.reduce >= 0 ? d.reduce : 0);
  store.SetUseMemory(useMemory);
  store.SetColorInterleave(d.samples, code);
  store.SetRotation(0);
  store.SetMirror(0);
  store.SetResolution(300, 300);
  store.SetSize(img.width, img.height, d.bpp);
  store.ReserveFileSpace();
  size_t at = 0;
  for (uint32_t n : Chunks(data.size(), row, split, img.width * 31 + code)) {
    EXPECT_EQ(CImageStore::ModeWrite, store.GetMode());
    store.Append(data.data() + at, n);
    at += n;
    // Every block went through the row buffer (rows in file order without
    // reduction are written straight from the caller's data).
    if ((code & 0x7F) != 16) {
      EXPECT_LE(store.GetWriteBytes(), store.GetBufferSize());
    }
  }
  EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
  EXPECT_EQ(store.GetBegin(), store.GetPosition());
  store.Close();
  std::vector<uint8_t> file = ReadAll(path);
  DeleteFileA(path.c_str());
  return file;
}

void ExpectSameBytes(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i]) {
      ADD_FAILURE() << "first difference at byte " << i << ": want " << (int)want[i] << ", got "
                    << (int)got[i];
      return;
    }
}

const Depth kDepths[] = {
    {"1-bit", 1, 1, -1},   {"4-bit", 4, 1, -1},           {"8-bit grey", 8, 1, -1},
    {"24-bit", 24, 3, -1}, {"24-bit reduced", 24, 3, 0}, {"24-bit dithered", 24, 3, 1},
};
const unsigned kColourCodes[] = {1, 0x81, 8, 0x88, 2, 0x82, 4, 0x84, 32, 0xA0, 16, 0x90};
const unsigned kReducedCodes[] = {1, 0x81, 8, 0x88, 16, 0x90};
const unsigned kGreyCodes[] = {1, 0x81, 8, 0x88, 2, 4, 32, 16, 0x90, 64};

void RunTable(const std::string& path, uint32_t w, uint32_t h,
              std::initializer_list<Split> splits) {
  for (const Depth& d : kDepths) {
    std::vector<unsigned> codes;
    if (d.reduce >= 0)
      codes.assign(std::begin(kReducedCodes), std::end(kReducedCodes));
    else if (d.bpp == 24)
      codes.assign(std::begin(kColourCodes), std::end(kColourCodes));
    else
      codes.assign(std::begin(kGreyCodes), std::end(kGreyCodes));
    Image img = oracle::Make(w, h, d.bpp, w * 7 + h + d.bpp);
    for (unsigned code : codes) {
      auto order = (code & 0x7F) == 16 ? oracle::RowOrder::FromBottom : oracle::RowOrder::FromTop;
      std::vector<uint8_t> want = oracle::Bmp(img, 300, 300, d.reduce, order, code, d.samples);
      for (Split split : splits) {
        for (bool useMemory : {false, true}) {
          SCOPED_TRACE(std::string(d.name) + ", code " + std::to_string(code) + ", " +
                       Name(split) + (useMemory ? ", use memory" : "") + ", " +
                       std::to_string(w) + "x" + std::to_string(h));
          ExpectSameBytes(want, Scan(path, img, d, code, split, useMemory));
        }
      }
    }
  }
}

TEST_F(ImageTest, AppendSmallImagesInEveryInterleaveSplitAndDepth) {
  std::string path = File("small.bmp");
  for (uint32_t w : {1u, 5u, 13u})
    RunTable(path, w, 7,
             {Split::Whole, Split::Rows, Split::Bytes1, Split::Bytes7, Split::Random, Split::MidRow});
}

TEST_F(ImageTest, AppendImagesLargerThanTheRowBuffer) {
  // 24-bit rows of 600 bytes: the 131072-byte buffer takes 218 rows, so the
  // image goes through several blocks and the planes are read back.
  RunTable(File("large.bmp"), 200, 500, {Split::Whole, Split::Rows, Split::Bytes4096, Split::Random});
}

TEST_F(ImageTest, AppendRowsWiderThanTheMinimumBuffer) {
  // One 24-bit row of 150000 bytes is more than 131072: the buffer must
  // grow to hold rows rather than take none per block.
  RunTable(File("wide.bmp"), 50000, 3, {Split::Whole, Split::Random});
}

TEST_F(ImageTest, LineInterleaveBlockStartingMidRowStaysInsideTheBuffer) {
  Image img = oracle::Make(200, 600, 24, 3);
  std::string path = File("mid.bmp");
  std::vector<uint8_t> data = oracle::Encode(img, 2, false);
  CImageStore store(nullptr);
  store.OpenWrite(path.c_str());
  store.SetColorInterleave(3, 2);
  store.SetResolution(300, 300);
  store.SetSize(200, 600, 24);
  const uint32_t rows = store.GetBufferSize() / store.GetLineSize();
  // One colour line, then as much data as the buffer holds rows: a block
  // of that size starting mid-row would touch one row more than it has.
  store.Append(data.data(), 200);
  store.Append(data.data() + 200, rows * 600);
  EXPECT_LE(store.GetWriteBytes(), store.GetBufferSize());
  size_t at = 200 + rows * 600;
  store.Append(data.data() + at, (uint32_t)(data.size() - at));
  EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
  store.Close();
  ExpectSameBytes(oracle::Bmp(img, 300, 300, -1, oracle::RowOrder::FromTop, 2, 3), ReadAll(path));
}

TEST_F(ImageTest, AppendEdgeCases) {
  std::string path = File("edge.bmp");
  {  // width 2, code 1, one row per call: each call writes one 8-byte row
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(3, 1);
    store.SetSize(2, 3, 24);
    EXPECT_EQ(8u, store.GetLineSize());
    uint8_t row[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 3; ++i) {
      store.Append(row, 6);
      EXPECT_EQ(store.GetEnd() - 8u * (i + 1), store.GetPosition());
    }
    EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
    EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.Append(row, 6); }));
  }
  EXPECT_FALSE(Exists(path));  // destroyed while open: removed
  {  // interleave 64: refused for colour, chunky for grey
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(3, 64);
    store.SetSize(4, 2, 24);
    uint8_t data[24] = {};
    EXPECT_EQ(E::EX_BAD_DATA_TYPE, CodeOf([&] { store.Append(data, 24); }));
    EXPECT_EQ(CImageStore::ModeWrite, store.GetMode());
    store.Close();
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(1, 64);
    store.SetSize(4, 2, 8);
    store.Append(data, 8);
    EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
    store.Close();
  }
  {  // data beyond the image is dropped; nothing to append to before SetSize
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    uint8_t data[64];
    for (int i = 0; i < 64; ++i) data[i] = (uint8_t)i;
    EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.Append(data, 4); }));
    store.SetColorInterleave(1, 1);
    store.SetSize(4, 2, 8);
    store.Append(data, 64);
    EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
    store.Close();
    std::vector<uint8_t> f = ReadAll(path);
    ASSERT_EQ(1078u + 8u, f.size());
    EXPECT_EQ(0, std::memcmp(&f[1078], "\4\5\6\7\0\1\2\3", 8));
  }
  {  // colour reduction is off for lines and planes, in either order
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    store.SetColorReduction(1, 1);
    store.SetColorInterleave(3, 0x84);
    EXPECT_EQ(0, store.GetColorReduction());
    store.SetColorReduction(1, 0);
    EXPECT_EQ(0, store.GetColorReduction());
    store.SetSize(4, 2, 24);
    EXPECT_EQ(24, store.GetBitsPerPixel());
    store.Close();
  }
  DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------
// Sizes, header and the round trip through the file

TEST_F(ImageTest, SetSizeLaysOutTheFile) {
  std::string path = File("size.bmp");
  struct Case {
    int w, h, bpp, samples, reduce;
    uint32_t begin, line, end;
  } cases[] = {
      {100, 10, 24, 3, 1, 1078, 100, 2078}, {100, 10, 24, 3, 0, 54, 300, 3054},
      {1, 1, 1, 1, 0, 62, 4, 66},           {9, 3, 4, 1, 0, 118, 8, 142},
      {5, 2, 8, 1, 0, 1078, 8, 1094},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.bpp));
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    EXPECT_FALSE(store.ReserveFileSpace());  // before SetSize: nothing
    EXPECT_EQ(0u, ReadAll(path).size());
    store.SetColorReduction(c.reduce, 0);
    store.SetColorInterleave(c.samples, 1);
    store.SetSize(c.w, c.h, c.bpp);
    EXPECT_EQ(c.begin, store.GetBegin());
    EXPECT_EQ(c.line, store.GetLineSize());
    EXPECT_EQ(c.end, store.GetEnd());
    EXPECT_TRUE(store.ReserveFileSpace());
    store.Close();
    EXPECT_EQ(c.end, ReadAll(path).size());
  }
  {
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    EXPECT_EQ(E::EX_ILLEGAL_SIZE, CodeOf([&] { store.SetSize(0, 5, 8); }));
    EXPECT_EQ(E::EX_ILLEGAL_SIZE, CodeOf([&] { store.SetSize(5, -1, 8); }));
    EXPECT_EQ(E::EX_ILLEGAL_SIZE, CodeOf([&] { store.SetSize(0x7FFFFFFF, 0x7FFFFFFF, 24); }));
    EXPECT_EQ(E::EX_BAD_DATA_TYPE, CodeOf([&] { store.SetSize(5, 5, 16); }));
    store.Close();
  }
  DeleteFileA(path.c_str());
}

TEST_F(ImageTest, RoundTripThroughTheFile) {
  std::string path = File("round.bmp");
  struct Case {
    unsigned bpp, samples, dpi, readDpi;
  } cases[] = {{24, 3, 300, 300}, {8, 1, 75, 74}, {4, 1, 150, 149}, {1, 1, 600, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bits");
    Image img = oracle::Make(37, 11, c.bpp, c.bpp);
    {
      CImageStore store(nullptr);
      store.OpenWrite(path.c_str());
      store.SetColorInterleave(c.samples, 1);
      store.SetResolution(c.dpi, c.dpi);
      store.SetSize(37, 11, c.bpp);
      store.ReserveFileSpace();
      std::vector<uint8_t> data = oracle::Encode(img, 1, false);
      store.Append(data.data(), (uint32_t)data.size());
      store.Close();
    }
    std::vector<uint8_t> file = ReadAll(path);
    ExpectSameBytes(oracle::Bmp(img, c.dpi, c.dpi, -1, oracle::RowOrder::FromTop, 1, c.samples), file);
    EXPECT_EQ(c.dpi * 3937 / 100, file[38] | file[39] << 8);

    // The independent reader sees the pixels the scanner sent.
    oracle::Bitmap bmp = oracle::ReadBmp(file);
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_EQ(37u, bmp.width);
    EXPECT_EQ(11u, bmp.height);
    for (uint32_t y = 0; y < 11; ++y)
      for (uint32_t x = 0; x < 37; ++x) {
        uint8_t got[3];
        bmp.Pixel(x, y, got);
        uint8_t want[3];
        const std::vector<uint8_t>& row = img.rows[y];
        if (c.bpp == 24) {
          std::memcpy(want, &row[3 * x], 3);
        } else {
          unsigned v = c.bpp == 8 ? row[x]
                       : c.bpp == 4 ? ((row[x / 2] >> (x % 2 ? 0 : 4)) & 15) * 17
                                    : ((row[x / 8] >> (7 - x % 8)) & 1) * 255;
          want[0] = want[1] = want[2] = (uint8_t)v;
        }
        ASSERT_EQ(0, std::memcmp(want, got, 3)) << x << "," << y;
      }

    CImageStore store(nullptr);
    store.OpenRead(path.c_str());
    EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
    EXPECT_EQ(c.readDpi, store.GetXResolution());
    EXPECT_EQ(c.readDpi, store.GetYResolution());
    EXPECT_EQ(c.samples, store.GetSamplesPerPixel());
    EXPECT_EQ(c.bpp, store.GetBitsPerPixel());
    EXPECT_EQ(file.size(), store.GetEnd());

    // Rows come back top row first, padding included, three rows a call.
    const uint32_t line = store.GetLineSize();
    std::vector<uint8_t> rows(3 * line + line / 2);
    EXPECT_EQ(0u, store.GetBytes(line - 1, rows.data()));
    EXPECT_EQ(CImageStore::ModeReading, store.GetMode());
    uint32_t y = 0;
    while (y < 11) {
      uint32_t got = store.GetBytes((uint32_t)rows.size(), rows.data());
      ASSERT_EQ(std::min(3u, 11 - y) * line, got);
      for (uint32_t k = 0; k < got / line; ++k, ++y)
        ASSERT_EQ(0, std::memcmp(&file[store.GetBegin() + (10 - y) * line], &rows[k * line], line));
    }
    EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
    EXPECT_EQ(line, store.GetBytes(line, rows.data()));  // again from the top
    EXPECT_EQ(0, std::memcmp(&file[store.GetBegin() + 10 * line], rows.data(), line));

    HGLOBAL palette = nullptr;
    uint32_t size = store.GetPalette(&palette);
    if (c.bpp == 24) {
      EXPECT_EQ(0u, size);
      EXPECT_EQ(nullptr, palette);
    } else {
      EXPECT_EQ(4u << c.bpp, size);
      ASSERT_NE(nullptr, palette);
      EXPECT_EQ(0, std::memcmp(&file[54], GlobalLock(palette), size));
      GlobalUnlock(palette);
      GlobalFree(palette);
    }
    store.Close();
    store.OpenRead(path.c_str());
    HGLOBAL dib = store.GetDIB();
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(file.size() - 14, GlobalSize(dib));
    EXPECT_EQ(0, std::memcmp(&file[14], GlobalLock(dib), file.size() - 14));
    GlobalUnlock(dib);
    GlobalFree(dib);
    store.Close();
    EXPECT_TRUE(Exists(path));  // Close keeps the file
  }
  DeleteFileA(path.c_str());
}

TEST_F(ImageTest, SamplesFollowTheColourTable) {
  std::string path = File("table.bmp");
  Image img = oracle::Make(4, 2, 8, 1);
  std::vector<uint8_t> grey = oracle::Bmp(img, 100, 100, -1, oracle::RowOrder::FromTop, 1, 1);
  std::vector<uint8_t> coloured = grey;
  coloured[54 + 4 * 200 + 1] ^= 1;
  std::vector<uint8_t> colour = oracle::Bmp(oracle::Make(4, 2, 24, 1), 100, 100, -1,
                                            oracle::RowOrder::FromTop, 1, 3);
  struct Case {
    std::vector<uint8_t>* file;
    unsigned samples;
  } cases[] = {{&grey, 1}, {&coloured, 3}, {&colour, 3}};
  for (const Case& c : cases) {
    WriteAll(path, *c.file);
    CImageStore store(nullptr);
    store.OpenRead(path.c_str());
    EXPECT_EQ(c.samples, store.GetSamplesPerPixel());
    store.Close();
  }
  DeleteFileA(path.c_str());
}

TEST_F(ImageTest, ModesAndTheirRefusals) {
  std::string a = File("a.bmp"), b = File("b.bmp");
  CImageStore store(nullptr);
  EXPECT_EQ(CImageStore::ModeClosed, store.GetMode());
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.Close(); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.GetDIB(); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.GetBytes(100, nullptr); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.SetSize(1, 1, 1); }));
  store.OpenWrite(a.c_str());
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.OpenWrite(b.c_str()); }));
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.OpenRead(b.c_str()); }));
  EXPECT_EQ(CImageStore::ModeWrite, store.GetMode());  // the refused open left it alone
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.GetDIB(); }));
  store.SetColorInterleave(1, 1);
  store.SetSize(3, 2, 8);
  uint8_t px[6] = {1, 2, 3, 4, 5, 6};
  store.Append(px, 6);
  EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
  EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.SetColorInterleave(1, 1); }));
  HGLOBAL dib = store.GetDIB();  // readable without Close and OpenRead
  GlobalFree(dib);
  store.Close();
  EXPECT_TRUE(Exists(a));
  store.OpenRead(a.c_str());
  store.OpenRead(a.c_str());  // closes first
  EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
  store.OpenWrite(b.c_str());  // closes the read first
  EXPECT_EQ(CImageStore::ModeWrite, store.GetMode());
  EXPECT_EQ(b, store.GetFileName());
  store.Close();
  EXPECT_EQ(E::EX_FILE_OPEN, CodeOf([&] { store.OpenRead((dir + "none.bmp").c_str()); }));
  EXPECT_EQ(CImageStore::ModeClosed, store.GetMode());
  EXPECT_EQ(E::EX_FILE, CodeOf([&] { store.OpenWrite((dir + "no\\such\\dir.bmp").c_str()); }));
  EXPECT_EQ(CImageStore::ModeClosed, store.GetMode());
  store.OpenRead(a.c_str());  // opens again after the failures
  store.Close();
  DeleteFileA(a.c_str());
  DeleteFileA(b.c_str());
}

TEST_F(ImageTest, TemporaryNamesComeFromTheEngineHelper) {
  std::string first = File("qztemp00.tmp"), second = File("qztemp01.tmp");
  {
    CImageStore one(nullptr), two(nullptr);
    one.OpenWriteTemp(dir.c_str());
    EXPECT_EQ(first, one.GetFileName());
    EXPECT_TRUE(Exists(first));
    two.OpenWriteTemp(dir.c_str());
    EXPECT_EQ(second, two.GetFileName());
  }
  // Stores destroyed while open take their temporary files with them.
  EXPECT_FALSE(Exists(first));
  EXPECT_FALSE(Exists(second));
}

TEST_F(ImageTest, GetDIBLimit) {
  // 24-bit rows of 40 bytes: 417791 rows make end - 14 exactly 0xFF0000.
  std::string path = File("limit.bmp");
  for (uint32_t rows : {417791u, 417792u}) {
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(3, 16);
    store.SetSize(13, rows, 24);
    store.ReserveFileSpace();
    std::vector<uint8_t> zero(40u * rows, 0);
    store.Append(zero.data(), (uint32_t)zero.size());
    ASSERT_EQ(CImageStore::ModeRead, store.GetMode());
    if (rows == 417791u) {
      EXPECT_EQ(0xFF0000u, store.GetEnd() - 14);
      HGLOBAL dib = store.GetDIB();
      ASSERT_NE(nullptr, dib);
      GlobalFree(dib);
    } else {
      EXPECT_EQ(E::EX_ILLEGAL_SIZE, CodeOf([&] { store.GetDIB(); }));
    }
    store.Close();
  }
  DeleteFileA(path.c_str());
}

TEST_F(ImageTest, GetDIBAppliesTheTransformAndRefusesUnknownCodes) {
  std::string path = File("t.bmp");
  const Image img = oracle::Make(3, 3, 8, 2);
  WriteAll(path, oracle::Bmp(img, 72, 72, -1, oracle::RowOrder::FromTop, 1, 1));
  CImageStore store(nullptr);
  store.OpenRead(path.c_str());
  store.SetRotation(1);
  store.SetMirror(0x80);
  EXPECT_EQ(0x81, store.GetTransform());
  store.SetRotation(2);
  EXPECT_EQ(0x82, store.GetTransform());
  store.SetMirror(0);
  EXPECT_EQ(2, store.GetTransform());
  // Rotated by 180 degrees: pixel (x, y) comes from (2 - x, 2 - y).
  HGLOBAL dib = store.GetDIB();
  ASSERT_NE(nullptr, dib);
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
  const uint8_t* rows = p + 40 + 1024;
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(img.rows[2 - y][2 - x], rows[(2 - y) * 4 + x]);
  GlobalUnlock(dib);
  GlobalFree(dib);
  store.SetRotation(3);
  EXPECT_EQ(E::EX_BAD_TRANSFORM, CodeOf([&] { store.GetDIB(); }));
  store.OpenRead(path.c_str());
  EXPECT_EQ(0, store.GetTransform());  // OpenRead clears it
  store.Close();
  DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------
// Damaged headers: refused with the store's code before anything is sized

TEST_F(ImageTest, DamagedHeadersAreRefused) {
  std::string path = File("bad.bmp");
  const std::vector<uint8_t> good =
      oracle::Bmp(oracle::Make(10, 4, 8, 9), 300, 300, -1, oracle::RowOrder::FromTop, 1, 1);
  auto set32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = (uint8_t)(v >> (8 * i));
  };
  auto set16 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = (uint8_t)v;
    f[at + 1] = (uint8_t)(v >> 8);
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    uint32_t code;
  } cases[] = {
      {"empty file", [](std::vector<uint8_t>& f) { f.clear(); }, E::EX_FILE_READ},
      {"shorter than the headers", [](std::vector<uint8_t>& f) { f.resize(53); }, E::EX_FILE_READ},
      {"not BM", [](std::vector<uint8_t>& f) { f[1] = 'A'; }, E::EX_BAD_DATA_TYPE},
      {"core header", [&](std::vector<uint8_t>& f) { set32(f, 14, 12); }, E::EX_BAD_DATA_TYPE},
      {"V5 header size", [&](std::vector<uint8_t>& f) { set32(f, 14, 124); }, E::EX_BAD_DATA_TYPE},
      {"two planes", [&](std::vector<uint8_t>& f) { set16(f, 26, 2); }, E::EX_BAD_DATA_TYPE},
      {"16 bits", [&](std::vector<uint8_t>& f) { set16(f, 28, 16); }, E::EX_BAD_DATA_TYPE},
      {"0 bits", [&](std::vector<uint8_t>& f) { set16(f, 28, 0); }, E::EX_BAD_DATA_TYPE},
      {"RLE", [&](std::vector<uint8_t>& f) { set32(f, 30, 1); }, E::EX_BAD_DATA_TYPE},
      {"width 0", [&](std::vector<uint8_t>& f) { set32(f, 18, 0); }, E::EX_BAD_DATA_TYPE},
      {"negative width", [&](std::vector<uint8_t>& f) { set32(f, 18, 0xFFFFFFF6); }, E::EX_BAD_DATA_TYPE},
      {"top-down", [&](std::vector<uint8_t>& f) { set32(f, 22, 0xFFFFFFFC); }, E::EX_BAD_DATA_TYPE},
      {"offset before the table end", [&](std::vector<uint8_t>& f) { set32(f, 10, 54); }, E::EX_BAD_DATA_TYPE},
      {"offset past the file", [&](std::vector<uint8_t>& f) { set32(f, 10, 0x7FFFFFF0); }, E::EX_BAD_DATA_TYPE},
      {"more colours than the depth has", [&](std::vector<uint8_t>& f) { set32(f, 46, 257); }, E::EX_BAD_DATA_TYPE},
      {"huge width", [&](std::vector<uint8_t>& f) { set32(f, 18, 0x7FFFFFFF); }, E::EX_BAD_DATA_TYPE},
      {"huge height", [&](std::vector<uint8_t>& f) { set32(f, 22, 0x7FFFFFFF); }, E::EX_BAD_DATA_TYPE},
      {"rows past the file", [&](std::vector<uint8_t>& f) { set32(f, 22, 5); }, E::EX_FILE_READ},
      {"row bytes past the file", [&](std::vector<uint8_t>& f) { set32(f, 18, 13); }, E::EX_FILE_READ},
      {"cut in the colour table", [](std::vector<uint8_t>& f) { f.resize(600); }, E::EX_FILE_READ},
      {"cut in the last row", [](std::vector<uint8_t>& f) { f.pop_back(); }, E::EX_FILE_READ},
      {"24 bits claiming a table", [&](std::vector<uint8_t>& f) { set16(f, 28, 24); }, E::EX_BAD_DATA_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> f = good;
    c.damage(f);
    WriteAll(path, f);
    ClearLog();
    CImageStore store(&log);
    EXPECT_EQ(c.code, CodeOf([&] { store.OpenRead(path.c_str()); }));
    EXPECT_EQ(CImageStore::ModeClosed, store.GetMode());
    EXPECT_EQ("", store.GetFileName());
    // Nothing was sized from the damaged header.
    EXPECT_EQ(CImageStore::kMinBufferSize, store.GetBufferSize());
    EXPECT_EQ(std::string::npos, Log().find("Allocated", 30)) << Log();
  }
  // The good file itself opens, and so does one whose table is shorter
  // than the depth allows (colours used).
  WriteAll(path, good);
  {
    CImageStore store(nullptr);
    EXPECT_EQ(0u, CodeOf([&] { store.OpenRead(path.c_str()); }));
  }
  std::vector<uint8_t> shortTable(good.begin(), good.begin() + 54);
  shortTable.insert(shortTable.end(), good.begin() + 54, good.begin() + 54 + 16);
  shortTable.insert(shortTable.end(), good.begin() + 1078, good.end());
  set32(shortTable, 46, 4);
  set32(shortTable, 10, 54 + 16);
  WriteAll(path, shortTable);
  {
    CImageStore store(nullptr);
    EXPECT_EQ(0u, CodeOf([&] { store.OpenRead(path.c_str()); }));
    EXPECT_EQ(54u + 16u + 48u, store.GetEnd());
    EXPECT_EQ(1, store.GetSamplesPerPixel());
    HGLOBAL pal = nullptr;
    EXPECT_EQ(1024u, store.GetPalette(&pal));
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(pal));
    EXPECT_EQ(0, std::memcmp(p, &good[54], 16));
    EXPECT_EQ(0, p[16 + 5]);  // entries the file does not have read as zero
    GlobalUnlock(pal);
    GlobalFree(pal);
  }
  DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------
// Dithering and colour reduction

TEST(Quantize, HandComputedPixels) {
  // Thresholds from the matrix: t(row, x).
  struct Case {
    uint8_t c0, c1, c2;
    int method;
    uint32_t row, x;
    int index;
  } cases[] = {
      {255, 255, 255, 0, 0, 0, 215},
      {0, 0, 0, 0, 0, 0, 0},
      {50, 51, 255, 0, 3, 5, 11},
      {128, 128, 128, 0, 0, 0, 86},
      {100, 100, 101, 0, 0, 0, 43},
      {0, 0, 255, 1, 0, 0, 5},
      {0, 0, 255, 1, 7, 3, 5},
      {0, 0, 0, 1, 1, 1, 0},
      {255, 255, 255, 1, 3, 3, 215},
      {250, 250, 250, 1, 0, 0, 235},  // level 19 never rises
      {250, 250, 250, 1, 7, 0, 235},
      // grey 128: level 9, remainder 11, 693 > 13 t up to t = 53
      {128, 128, 128, 1, 0, 0, 226},  // t 0
      {128, 128, 128, 1, 3, 2, 226},  // t 52
      {128, 128, 128, 1, 7, 6, 226},  // t 53
      {128, 128, 128, 1, 3, 6, 225},  // t 54
      {128, 128, 128, 1, 5, 2, 225},  // t 59
      {128, 128, 128, 1, 7, 0, 225},  // t 63
      // (25, 0, 0): 1575 > 51 t up to t = 30
      {25, 0, 0, 1, 1, 1, 36},  // t 16
      {25, 0, 0, 1, 3, 5, 36},  // t 30
      {25, 0, 0, 1, 7, 1, 0},   // t 31
      {25, 0, 0, 1, 0, 1, 0},   // t 32
      // two equal bytes are not grey: the cube, never the ramp
      {100, 100, 101, 1, 0, 0, 86},  // t 0: every remainder rounds up
      {100, 100, 101, 1, 7, 0, 43},  // t 63: 49 * 63 < 63 * 51
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c0) + "," + std::to_string(c.c1) + "," + std::to_string(c.c2) +
                 " method " + std::to_string(c.method) + " at x " + std::to_string(c.x) + " row " +
                 std::to_string(c.row));
    uint8_t src[3 * 8] = {}, dst[8] = {};
    for (uint32_t x = 0; x <= c.x; ++x) {
      src[3 * x] = c.c0;
      src[3 * x + 1] = c.c1;
      src[3 * x + 2] = c.c2;
    }
    imagepx::QuantizeRow(dst, src, c.x + 1, c.method, c.row, false);
    EXPECT_EQ(c.index, dst[c.x]);
    EXPECT_EQ(c.index, oracle::Quantize(c.c0, c.c1, c.c2, c.method, c.row, c.x));
    // Rows 8 apart use the same matrix row.
    imagepx::QuantizeRow(dst, src, c.x + 1, c.method, c.row + 8, false);
    EXPECT_EQ(c.index, dst[c.x]);
  }
}

TEST(Quantize, ThresholdsOfTheTwoWorkedExamples) {
  // Grey 128 dithers to 226 where t <= 53, else 225; (25,0,0) to 36 where
  // t <= 30, else 0; (0,0,255) to 5 everywhere.
  for (uint32_t row = 0; row < 16; ++row) {
    uint8_t grey[3 * 8], red[3 * 8], blue[3 * 8], g[8], r[8], b[8];
    for (int x = 0; x < 8; ++x) {
      grey[3 * x] = grey[3 * x + 1] = grey[3 * x + 2] = 128;
      red[3 * x] = 25;
      red[3 * x + 1] = red[3 * x + 2] = 0;
      blue[3 * x] = blue[3 * x + 1] = 0;
      blue[3 * x + 2] = 255;
    }
    imagepx::QuantizeRow(g, grey, 8, 1, row, false);
    imagepx::QuantizeRow(r, red, 8, 1, row, false);
    imagepx::QuantizeRow(b, blue, 8, 1, row, false);
    for (int x = 0; x < 8; ++x) {
      int t = imagepx::kBayer[row % 8][x];
      EXPECT_EQ(t <= 53 ? 226 : 225, g[x]) << row << "," << x;
      EXPECT_EQ(t <= 30 ? 36 : 0, r[x]) << row << "," << x;
      EXPECT_EQ(5, b[x]);
    }
  }
  // The matrix is the one of the table.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(oracle::kMatrix[y][x], imagepx::kBayer[y][x]);
}

TEST(Quantize, KernelMatchesTheOracleOnEveryValue) {
  // Every byte value in every position, both methods, all eight matrix rows,
  // plain and with first and third byte exchanged.
  const uint32_t w = 256 * 3;
  std::vector<uint8_t> src(3 * w), dst(w);
  for (uint32_t x = 0; x < w; ++x) {
    uint8_t v = (uint8_t)(x % 256);
    int pos = x / 256;
    src[3 * x] = pos == 0 ? v : (uint8_t)(v * 7);
    src[3 * x + 1] = pos == 1 ? v : (uint8_t)(v * 7);
    src[3 * x + 2] = pos == 2 ? v : (uint8_t)(v * 7);
  }
  for (int method = 0; method < 2; ++method)
    for (uint32_t row = 0; row < 8; ++row)
      for (bool swapped : {false, true}) {
        imagepx::QuantizeRow(dst.data(), src.data(), w, method, row, swapped);
        for (uint32_t x = 0; x < w; ++x) {
          const uint8_t* p = &src[3 * x];
          int want = swapped ? oracle::Quantize(p[2], p[1], p[0], method, row, x)
                             : oracle::Quantize(p[0], p[1], p[2], method, row, x);
          ASSERT_EQ(want, dst[x]) << method << " " << row << " " << x << " " << swapped;
        }
      }
  // Pure greys of every value.
  std::vector<uint8_t> greys(3 * 256);
  for (int v = 0; v < 256; ++v) greys[3 * v] = greys[3 * v + 1] = greys[3 * v + 2] = (uint8_t)v;
  for (uint32_t row = 0; row < 8; ++row) {
    imagepx::QuantizeRow(dst.data(), greys.data(), 256, 1, row, false);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(oracle::Quantize(v, v, v, 1, row, v), dst[v]) << v;
  }
  // Another method leaves the destination alone.
  std::fill(dst.begin(), dst.end(), 0x5A);
  imagepx::QuantizeRow(dst.data(), src.data(), w, 2, 0, false);
  EXPECT_EQ(std::vector<uint8_t>(w, 0x5A), dst);
}

TEST(Quantize, ColourTable) {
  uint8_t table[1024];
  imagepx::BuildReducedColorTable(table);
  EXPECT_EQ(oracle::ReducedTable(), std::vector<uint8_t>(table, table + 1024));
  EXPECT_EQ(51, table[4 * (36 * 1) + 0]);   // entry 36: 51 in the first byte
  EXPECT_EQ(51, table[4 * 6 + 1]);          // entry 6: 51 in the second
  EXPECT_EQ(51, table[4 * 1 + 2]);          // entry 1: 51 in the third
  const int greys[] = {0, 13, 26, 40, 53, 67, 80, 93, 107, 120, 134, 147, 161, 174, 187, 201, 214, 228, 241, 255};
  for (int g = 0; g < 20; ++g) EXPECT_EQ(greys[g], table[4 * (216 + g)]);
}

struct DitherCase {
  uint32_t w, h;
  bool useMemory;
};

TEST_F(ImageTest, DitherToFileAndToMemoryMatchTheOracle) {
  std::string src = File("src.bmp"), out = File("out.bmp");
  // 600 x 300 x 24 is 540000 bytes: more than the 131072-byte buffer (several
  // chunks, the last one shorter) and past the 500000 threshold.
  for (DitherCase c : {DitherCase{7, 9, false}, DitherCase{600, 300, false}, DitherCase{600, 300, true},
                       DitherCase{301, 17, true}}) {
    Image img = oracle::Make(c.w, c.h, 24, c.w);
    WriteAll(src, oracle::Bmp(img, 200, 100, -1, oracle::RowOrder::FromTop, 1, 3));
    for (int method : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " method " + std::to_string(method));
      std::vector<uint8_t> want = oracle::Bmp(img, 200, 100, method, oracle::RowOrder::FromBottom, 16, 3);
      CImageStore store(&log);
      store.OpenRead(src.c_str());
      store.SetUseMemory(c.useMemory);
      EXPECT_TRUE(store.DitherToFile(out.c_str(), method));
      EXPECT_EQ(200u, store.GetXResolution());
      EXPECT_EQ(100u, store.GetYResolution());
      ExpectSameBytes(want, ReadAll(out));
      EXPECT_EQ(CImageStore::ModeRead, store.GetMode());
      EXPECT_EQ(CImageStore::kMinBufferSize, store.GetBufferSize());

      HGLOBAL dib = store.DitherToMemory(method);
      ASSERT_NE(nullptr, dib);
      ASSERT_EQ(want.size() - 14, GlobalSize(dib));
      const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
      std::vector<uint8_t> header(want.begin() + 14, want.begin() + 54);
      EXPECT_EQ(0, std::memcmp(p, header.data(), 40));
      EXPECT_EQ(0, std::memcmp(p + 40, want.data() + 54, want.size() - 54));
      GlobalUnlock(dib);
      GlobalFree(dib);
      store.Close();
    }
  }
  DeleteFileA(out.c_str());
  {  // only 24-bit images are dithered; the mode is checked first
    WriteAll(src, oracle::Bmp(oracle::Make(4, 4, 8, 1), 72, 72, -1, oracle::RowOrder::FromTop, 1, 1));
    CImageStore store(nullptr);
    EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.DitherToFile(out.c_str(), 0); }));
    store.OpenRead(src.c_str());
    EXPECT_EQ(E::EX_BAD_DATA_TYPE, CodeOf([&] { store.DitherToFile(out.c_str(), 0); }));
    EXPECT_EQ(E::EX_BAD_DATA_TYPE, CodeOf([&] { store.DitherToMemory(1); }));
    EXPECT_FALSE(Exists(out));
  }
  {  // the output file cannot be the source: refused, the source unharmed
    Image img = oracle::Make(5, 5, 24, 5);
    std::vector<uint8_t> file = oracle::Bmp(img, 72, 72, -1, oracle::RowOrder::FromTop, 1, 3);
    WriteAll(src, file);
    CImageStore store(nullptr);
    store.OpenRead(src.c_str());
    EXPECT_EQ(E::EX_FILE, CodeOf([&] { store.DitherToFile(src.c_str(), 0); }));
    store.Close();
    EXPECT_EQ(file, ReadAll(src));
  }
  DeleteFileA(src.c_str());
  DeleteFileA(out.c_str());
}

TEST_F(ImageTest, ReductionWhileAppendingUsesTheTopRowAsRowZero) {
  // Chunky rows number the dither rows from the top of the image, rows in
  // file order from the bottom; in a 5-row image the two numberings differ.
  Image img = oracle::Make(9, 5, 24, 77);
  std::string path = File("r.bmp");
  Depth d = {"dither", 24, 3, 1};
  std::vector<uint8_t> top = Scan(path, img, d, 1, Split::Whole, false);
  std::vector<uint8_t> bottom = Scan(path, img, d, 16, Split::Whole, false);
  ExpectSameBytes(oracle::Bmp(img, 300, 300, 1, oracle::RowOrder::FromTop, 1, 3), top);
  ExpectSameBytes(oracle::Bmp(img, 300, 300, 1, oracle::RowOrder::FromBottom, 16, 3), bottom);
  EXPECT_NE(top, bottom);
}

// ---------------------------------------------------------------------------
// Progress

using zbtest::ProgressRecord;
ProgressRecord& g_progress = zbtest::TheProgressRecord();

class ProgressTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    zbtest::RecordImageProgress();
  }
  void TearDown() override {
    zbtest::StopRecordingImageProgress();
    EXPECT_EQ(0, g_progress.alive);
    ImageTest::TearDown();
  }
};

TEST_F(ProgressTest, LargeImagesShowTheirOwnDialog) {
  std::string path = File("p.bmp");
  // 24-bit, 400 x 1000: 1.2 MB of pixels, past Append's 1000000.
  Image img = oracle::Make(400, 1000, 24, 1, false);
  std::vector<uint8_t> data = oracle::Encode(img, 1, false);
  {
    CImageStore store(nullptr);
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(3, 1);
    store.SetSize(400, 1000, 24);
    store.Append(data.data(), (uint32_t)data.size());
    EXPECT_TRUE(store.GetLargeImage());
  }
  ASSERT_GE(g_progress.calls.size(), 4u);
  EXPECT_EQ("create", g_progress.calls[0]);
  EXPECT_EQ("title Processing...", g_progress.calls[1]);
  EXPECT_EQ("range 1000", g_progress.calls[2]);
  EXPECT_EQ("pos 0", g_progress.calls[3]);
  EXPECT_EQ("pos 1000", g_progress.calls[g_progress.calls.size() - 2]);
  EXPECT_EQ("destroy", g_progress.calls.back());

  // A small image with progress mode 2 shows nothing; mode 0 never does.
  g_progress = ProgressRecord();
  for (uint16_t mode : {2, 0}) {
    CImageStore store(nullptr);
    store.SetProgressMode(mode);
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(3, 1);
    store.SetSize(40, 10, 24);
    store.Append(data.data(), 1200);
    EXPECT_FALSE(store.GetLargeImage());
  }
  EXPECT_TRUE(g_progress.calls.empty());
  // Mode 1 shows a small image's dialog without advancing it.
  {
    CImageStore store(nullptr);
    store.SetProgressMode(1);
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(3, 1);
    store.SetSize(40, 10, 24);
    store.Append(data.data(), 1200);
  }
  EXPECT_EQ("create", g_progress.calls[0]);
  EXPECT_EQ("show", g_progress.calls[3]);
  EXPECT_EQ(std::string::npos, std::string(g_progress.calls[4]).find("pos"));
}

TEST_F(ProgressTest, BorrowedDialogsAndCaptions) {
  std::string path = File("q.bmp");
  int other = 0;
  CEngineProgressDlg* borrowed = reinterpret_cast<CEngineProgressDlg*>(&other);
  {
    CImageStore store(nullptr);
    store.SetProgressMode(0);
    store.SetProgressDialog(borrowed);
    EXPECT_EQ(1, store.GetProgressMode());  // a borrowed dialog turns 0 into 1
    EXPECT_EQ(borrowed, store.GetProgressDialog());
    store.SetProgressCaption("Scanning", TRUE);
    store.SetProgressCaption("Ignored", FALSE);
    EXPECT_EQ("Scanning", store.GetCaption());
    store.OpenWrite(path.c_str());
    store.SetColorInterleave(3, 1);
    store.SetSize(4, 2, 24);
    uint8_t px[24] = {};
    store.Append(px, 24);
    EXPECT_EQ("", store.GetCaption());  // emptied when progress ends
    store.SetProgressDialog(nullptr);   // the store makes its own next time
    EXPECT_EQ(nullptr, store.GetProgressDialog());
  }
  // The borrowed dialog was titled and shown, never created or destroyed.
  EXPECT_EQ("title Scanning", g_progress.calls.at(0));
  for (const std::string& c : g_progress.calls) {
    EXPECT_NE("create", c);
    EXPECT_NE("destroy", c);
  }
}

// ---------------------------------------------------------------------------
// The image log

TEST_F(ImageTest, ImageLogWriters) {
  ImageLog silent(nullptr);
  silent.Write("x");
  silent.WriteIdNumber(2773, 5);
  silent.WriteField("width:", 100);
  ImageLog il(&log);
  struct Case {
    std::function<void()> write;
    std::string line;
  } cases[] = {
      {[&] { il.Write("--IMGMSG: text"); }, "--IMGMSG: text"},
      {[&] { il.WriteNumber(42); }, "42"},
      {[&] { il.WriteTextNumber("", 7); }, "7"},
      {[&] { il.WriteTextNumber("n=", 0xFFFFFFFF); }, "n=4294967295"},
      {[&] { il.WriteField("width:", 100); }, "      width:100"},
      {[&] { il.WriteField("mode:", (uint16_t)65535); }, "      mode:65535"},
      {[&] { il.WriteId(2775); }, "--IMGMSG: Creating a new image."},
      {[&] { il.WriteIdNumber(2773, 131072); }, "--IMGMSG: Allocated 131072"},
      {[&] { il.WriteFieldId(2774, 8); }, "      Input color interleave: 8"},
      {[&] { il.WriteIdNumber(2763, 1024); }, "--IMGMSG: Getting pallete with size 1024"},
  };
  for (const Case& c : cases) {
    ClearLog();
    c.write();
    EXPECT_EQ(c.line, Log());
  }
  // A text longer than a line holds is cut, not overrun.
  ClearLog();
  il.WriteTextNumber(std::string(200, 'a').c_str(), 1);
  EXPECT_EQ(std::string(101, 'a'), Log());
}

TEST_F(ImageTest, ImageLogExceptionWritesItsOwnDetails) {
  ImageLog il(&log);
  CZImageLogException* e = new CZImageLogException(&il, 2);
  EXPECT_STREQ("EX_MEMORY", e->GetErrorName());
  EXPECT_STREQ("CZImageLogException", e->GetRuntimeClass()->m_lpszClassName);
  ClearLog();
  e->Log();
  EXPECT_EQ("** exception EX_MEMORY in !** Culprit:   ImageLog. ", Log());
  e->Delete();
  // Without an owner, or on a silent log, nothing is written.
  ClearLog();
  CZImageLogException* none = new CZImageLogException(nullptr, 2);
  none->Log();
  none->Delete();
  ImageLog quiet(nullptr);
  CZImageLogException* silent = new CZImageLogException(&quiet, 2);
  silent->Log();
  silent->Delete();
  EXPECT_EQ("", Log());
}

TEST_F(ImageTest, StoreLogLines) {
  std::string path = File("log.bmp");
  ClearLog();
  auto join = [](std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l;
    return s;
  };
  {
    CImageStore store(&log);
    EXPECT_EQ("--IMGMSG: Allocated 131072", Log());
    ClearLog();
    store.OpenWrite(path.c_str());
    store.SetUseMemory(1);
    store.SetUseMemory(0);
    store.SetColorInterleave(3, 1);
    store.SetSize(100, 10, 24);
    EXPECT_EQ(join({"--IMGMSG: Opened image for write.", "-IMGMSG: Using available memory.",
                    "-IMGMSG: Using minimum memory.", "      Input color interleave: 1",
                    "    palette size: 0", "--IMGMSG: Creating a new image.", "Image Info:", path,
                    "      width:100", "      length:10", "      bpp:24", "      interleave:1",
                    "      transform:0"}),
              Log());
    ClearLog();
    std::vector<uint8_t> px(3000, 9);
    store.Append(px.data(), 3000);
    EXPECT_EQ(join({"--IMGMSG: Trying to append 3000", "--IMGMSG: Appended 3000"}), Log());
    ClearLog();
    HGLOBAL dib = store.GetDIB();
    GlobalFree(dib);
    EXPECT_EQ(join({"--IMGMSG: Getting image.", "--IMGMSG: Allocated 3040", "--IMGMSG: Got image."}), Log());
    ClearLog();
    uint8_t row[300];
    store.GetBytes(300, row);
    EXPECT_EQ(join({"--IMGMSG: Getting 300", "--IMGMSG: Got bytes."}), Log());
    ClearLog();
    HGLOBAL pal;
    store.GetPalette(&pal);
    EXPECT_EQ(join({"--IMGMSG: Getting pallete with size 0", "--IMGMSG: Got pallete."}), Log());
    store.Close();
    ClearLog();
    EXPECT_EQ(E::EX_OUT_OF_SEQ, CodeOf([&] { store.Close(); }));
    EXPECT_EQ(join({"** exception EX_OUT_OF_SEQ in !", "** Culprit:", "Image Dump:", "",
                    "      width:100", "      length:10", "      line size:300", "      bpp:24",
                    "      cpp:3", "      interleave:1", "      plane:0", "      begin:54",
                    "      end:3054", "      position:2754", "      write_bytes:3000",
                    "      transform:0", "      mode:3", "      use memory:0",
                    "      buffer size:131072", " "}),
              Log());
    store.OpenRead(path.c_str());
    ClearLog();
  }
  EXPECT_EQ(join({"--IMGMSG: Releasing image:", "Image Info:", "", "      width:100", "      length:10",
                  "      bpp:24", "      interleave:1", "      transform:0"}),
            Log());
  EXPECT_FALSE(Exists(path));
}

TEST_F(ImageTest, ErrorNames) {
  CImageStore store(nullptr);
  struct Case {
    uint32_t code;
    const char* name;
  } cases[] = {{0x100, "EX_OUT_OF_SEQ"},    {0x200, "EX_FILE_SEEK"},     {0x300, "EX_FILE_READ"},
               {0x400, "EX_FILE_WRITE"},    {0x500, "EX_ILLEGAL_SIZE"},  {0x600, "EX_BAD_DATA_TYPE"},
               {0xC00, "EX_BAD_TRANSFORM"}, {2, "EX_MEMORY"},            {7, "EX_LOG"},
               {9, "EX_FILE_OPEN"},         {0x700, "_UNKNOWN_"},        {0x101, "_UNKNOWN_"},
               {8, "_UNKNOWN_"}};
  for (const Case& c : cases) {
    CZImageException* e = store.MakeException(c.code);
    EXPECT_STREQ(c.name, e->GetErrorName());
    EXPECT_EQ(static_cast<void*>(&store), e->GetOwner());
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CZException)));
    EXPECT_STREQ("CZImageException", e->GetRuntimeClass()->m_lpszClassName);
    e->Delete();
  }
}

// ---------------------------------------------------------------------------
// Memory for long operations

TEST_F(ImageTest, BufferGrowsWithMemoryAndNeverShrinksBelowItsMinimum) {
  std::string path = File("m.bmp");
  CImageStore store(nullptr);
  store.GrowBuffer(1 << 20);
  EXPECT_EQ(CImageStore::kMinBufferSize, store.GetBufferSize());  // use memory off
  store.SetUseMemory(1);
  store.GrowBuffer(1 << 20);
  EXPECT_EQ(1u << 20, store.GetBufferSize());
  store.GrowBuffer(100);
  EXPECT_EQ(CImageStore::kMinBufferSize, store.GetBufferSize());
  store.ResetBuffer();
  EXPECT_EQ(CImageStore::kMinBufferSize, store.GetBufferSize());
  // A failed growth falls back to the minimum and switches use memory off.
  store.GrowBuffer(0xFFFFFFF0u);
  EXPECT_EQ(CImageStore::kMinBufferSize, store.GetBufferSize());
  EXPECT_EQ(0, store.GetUseMemory());
  // Rows wider than the minimum: the buffer holds three of them.
  store.OpenWrite(path.c_str());
  store.SetColorInterleave(3, 1);
  store.SetSize(60000, 2, 24);
  EXPECT_EQ(3u * 180000, store.GetBufferSize());
  store.SetUseMemory(1);
  store.GrowBuffer(1000);
  EXPECT_EQ(3u * 180000, store.GetBufferSize());
  store.SetUseMemory(0);
  store.ResizeBuffer(100);
  EXPECT_EQ(3u * 180000, store.GetBufferSize());
  store.ResizeBuffer(2000000);
  EXPECT_EQ(2000000u, store.GetBufferSize());
  store.Close();
  DeleteFileA(path.c_str());
}

TEST_F(ImageTest, ReductionOfRowsInFileOrderWithLittleFreeMemory) {
  afx::SetFreeMemoryHook([]() -> uint64_t { return 50000; });
  Image img = oracle::Make(301, 400, 24, 4);
  std::string path = File("fm.bmp");
  Depth d = {"reduce", 24, 3, 0};
  ExpectSameBytes(oracle::Bmp(img, 300, 300, 0, oracle::RowOrder::FromBottom, 16, 3),
                  Scan(path, img, d, 16, Split::Whole, true));
  afx::SetFreeMemoryHook(nullptr);
}

// ---------------------------------------------------------------------------
// A standard image tool opens what the store writes

std::string UnixPath(const std::string& windowsPath) {
  using Fn = char*(CDECL*)(LPCWSTR);
  auto fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
  if (!fn) return "";
  std::wstring w(windowsPath.begin(), windowsPath.end());
  char* p = fn(w.c_str());
  if (!p) return "";
  std::string s = p;
  HeapFree(GetProcessHeap(), 0, p);
  return s;
}

TEST_F(ImageTest, ImageMagickReadsTheStoresFiles) {
  std::string unixDir = UnixPath(dir);
  ASSERT_FALSE(unixDir.empty()) << dir;
  // ./dev setup installs ImageMagick.
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Z:\\usr\\bin\\identify")) << "no ImageMagick beside Wine";
  struct Sample {
    const char* name;
    Depth depth;
    unsigned code;
  } samples[] = {{"s1.bmp", {"1", 1, 1, -1}, 1},         {"s4.bmp", {"4", 4, 1, -1}, 1},
                 {"s8.bmp", {"8", 8, 1, -1}, 1},         {"s24.bmp", {"24", 24, 3, -1}, 2},
                 {"sred.bmp", {"r", 24, 3, 0}, 8},       {"sdit.bmp", {"d", 24, 3, 1}, 0x81}};
  std::string script = "cd '" + unixDir + "'\n";
  std::vector<std::string> want;
  for (const Sample& s : samples) {
    Image img = oracle::Make(23, 9, s.depth.bpp, 3);
    std::string path = File(s.name);
    std::vector<uint8_t> file = Scan(path, img, s.depth, s.code, Split::Random, false);
    WriteAll(path, file);
    oracle::Bitmap bmp = oracle::ReadBmp(file);
    std::string line = std::string(s.name) + " BMP3 23 9";
    for (uint32_t y : {0u, 4u, 8u})
      for (uint32_t x : {0u, 11u, 22u}) {
        uint8_t p[3];
        bmp.Pixel(x, y, p);
        line += " " + std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
      }
    want.push_back(line);
    script += "/usr/bin/identify -format '%f %m %w %h";
    for (uint32_t y : {0u, 4u, 8u})
      for (uint32_t x : {0u, 11u, 22u}) {
        std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        script += " %[fx:int(" + at + ".r*255+0.5)],%[fx:int(" + at + ".g*255+0.5)],%[fx:int(" + at +
                  ".b*255+0.5)]";
      }
    script += "\\n' " + std::string(s.name) + " >> identify.txt 2>&1\n";
  }
  script += "echo $? > rc.tmp && mv rc.tmp rc.txt\n";
  std::string scriptPath = File("identify.sh"), out = File("identify.txt"), rc = File("rc.txt");
  File("rc.tmp");
  WriteAll(scriptPath, std::vector<uint8_t>(script.begin(), script.end()));
  std::string cmd = "/bin/sh " + unixDir + "identify.sh";
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // The Unix process runs detached from us: wait for its last word.
  for (int i = 0; i < 600 && !Exists(rc); ++i) Sleep(100);
  ASSERT_TRUE(Exists(rc)) << "identify did not finish";
  std::vector<uint8_t> text = ReadAll(out);
  std::string got(text.begin(), text.end());
  std::string all;
  for (const std::string& w : want) all += w + "\n";
  EXPECT_EQ(all, got);
  std::vector<uint8_t> code = ReadAll(rc);
  EXPECT_EQ("0\n", std::string(code.begin(), code.end()));
}

}  // namespace
