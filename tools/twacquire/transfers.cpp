#include "transfers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image_file.h"

namespace twacquire {
namespace {

constexpr uint32_t kDefaultBuffer = 64 * 1024;
constexpr uint32_t kLargestBuffer = 64 * 1024 * 1024;
constexpr size_t kLargestImage = size_t(512) * 1024 * 1024;
constexpr int kMostEmptyStrips = 1000;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

RGBQUAD Rgb(uint8_t r, uint8_t g, uint8_t b) {
  RGBQUAD q;
  q.rgbRed = r;
  q.rgbGreen = g;
  q.rgbBlue = b;
  q.rgbReserved = 0;
  return q;
}

// Gray levels from dark to light; with the vanilla flavor 0 is the lightest.
std::vector<RGBQUAD> GrayRamp(uint32_t bits, TW_UINT16 flavor) {
  const uint32_t n = 1u << bits;
  std::vector<RGBQUAD> ramp(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
    if (flavor == TWPF_VANILLA) v = static_cast<uint8_t>(255 - v);
    ramp[i] = Rgb(v, v, v);
  }
  return ramp;
}

std::vector<RGBQUAD> SourcePalette(Session& s, uint32_t bits) {
  TW_PALETTE8 pal;
  std::memset(&pal, 0, sizeof pal);
  TW_UINT16 rc = s.SourceCall(DG_IMAGE, DAT_PALETTE8, MSG_GET, &pal);
  if (rc != TWRC_SUCCESS) s.Fail(true, DG_IMAGE, DAT_PALETTE8, MSG_GET, rc);
  uint32_t n = std::min<uint32_t>(pal.NumColors, 1u << bits);
  if (n == 0) throw Failure("the source's palette has no colours");
  std::vector<RGBQUAD> colors(n);
  for (uint32_t i = 0; i < n; ++i) {
    const TW_ELEMENT8& e = pal.Colors[i];
    colors[i] = pal.PaletteType == TWPA_GRAY ? Rgb(e.Channel1, e.Channel1, e.Channel1)
                                             : Rgb(e.Channel1, e.Channel2, e.Channel3);
  }
  return colors;
}

// Pixel c of a row of bits-wide pixels (1 or 4), most significant first.
uint8_t GetPixel(const uint8_t* row, uint32_t c, uint32_t bits) {
  const uint32_t bit = c * bits;
  const uint32_t shift = 8 - bits - bit % 8;
  return static_cast<uint8_t>((row[bit / 8] >> shift) & ((1u << bits) - 1));
}

void SetPixel(uint8_t* row, uint32_t c, uint32_t bits, uint8_t v) {
  const uint32_t bit = c * bits;
  const uint32_t shift = 8 - bits - bit % 8;
  const uint8_t mask = static_cast<uint8_t>(((1u << bits) - 1) << shift);
  row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((v << shift) & mask));
}

}  // namespace

TW_UINT16 NativeTransfer(Session& s, const std::string& path) {
  TW_UINT32 handle = 0;  // the DIB's global handle, in a 32-bit value
  TW_UINT16 rc = s.SourceCall(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
  if (rc == TWRC_CANCEL) {
    s.set_state(7);
    return rc;
  }
  if (rc != TWRC_XFERDONE) s.Fail(true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, rc);
  s.set_state(7);
  HGLOBAL dib = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle));
  if (!dib) throw Failure("the source ended the native transfer without a DIB");
  struct Free {
    HGLOBAL h;
    ~Free() { GlobalFree(h); }  // the block is ours from the transfer on
  } owned{dib};
  WritePackedDib(path, dib);
  return rc;
}

namespace {

// The depths twacquire can store for each pixel type of a memory transfer.
struct StorableDepths {
  TW_UINT16 pixelType;
  size_t count;
  uint32_t bits[3];
};
constexpr StorableDepths kStorableDepths[] = {
    {TWPT_BW, 1, {1}},
    {TWPT_GRAY, 2, {4, 8}},
    {TWPT_PALETTE, 3, {1, 4, 8}},
    {TWPT_RGB, 1, {24}},
};

bool Storable(TW_UINT16 pixelType, uint32_t bits) {
  for (const StorableDepths& row : kStorableDepths)
    if (row.pixelType == pixelType)
      return std::find(row.bits, row.bits + row.count, bits) != row.bits + row.count;
  return false;
}

// The picture the strips go into: its width, depth, colours and resolution,
// from the image information (a palette image asks the source for its
// palette).
Raster MemoryRaster(Session& s, const TW_IMAGEINFO& info, TW_UINT16 flavor) {
  if (info.Compression != TWCP_NONE)
    throw Failure("the source sends compressed memory strips (compression " +
                  std::to_string(info.Compression) + "), which twacquire cannot read");
  if (info.Planar) throw Failure("the source sends planar memory strips, which twacquire cannot read");
  if (info.ImageWidth <= 0) throw Failure("the source gives no image width for a memory transfer");
  const uint32_t bits = static_cast<uint32_t>(info.BitsPerPixel);
  if (!Storable(info.PixelType, bits))
    throw Failure("twacquire cannot store pixel type " + std::to_string(info.PixelType) + " with " +
                  std::to_string(bits) + " bits per pixel from a memory transfer");
  Raster image;
  image.width = static_cast<uint32_t>(info.ImageWidth);
  image.bitsPerPixel = bits;
  switch (info.PixelType) {
    case TWPT_BW:
    case TWPT_GRAY:
      image.palette = GrayRamp(bits, flavor);
      break;
    case TWPT_PALETTE:
      image.palette = SourcePalette(s, bits);
      break;
    default:
      image.palette.clear();
      break;
  }
  image.xPelsPerMeter = PelsPerMeter(FromFix32(info.XResolution));
  image.yPelsPerMeter = PelsPerMeter(FromFix32(info.YResolution));
  return image;
}

// The strip buffer's size: the source's preferred size within its limits,
// or ours when it has no preference.
uint32_t MemoryBufferSize(Session& s) {
  TW_SETUPMEMXFER setup;
  std::memset(&setup, 0, sizeof setup);
  TW_UINT16 rc = s.SourceCall(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  if (rc != TWRC_SUCCESS) s.Fail(true, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, rc);
  uint32_t size = setup.Preferred;
  if (size == 0 || size == TWON_DONTCARE32) size = std::max(setup.MinBufSize, kDefaultBuffer);
  size = std::max(size, setup.MinBufSize);
  if (setup.MaxBufSize != TWON_DONTCARE32 && setup.MaxBufSize >= setup.MinBufSize)
    size = std::min(size, setup.MaxBufSize);
  if (size == 0 || size > kLargestBuffer)
    throw Failure("the source asks for a memory buffer of " + std::to_string(size) + " bytes");
  return size;
}

// A strip must be uncompressed, fit the buffer and lie inside the image.
void CheckStrip(const TW_IMAGEMEMXFER& mx, uint32_t size, uint32_t bits, uint32_t width, bool lengthKnown,
                uint32_t length) {
  const uint64_t need = uint64_t(mx.BytesPerRow) * mx.Rows;
  const uint64_t pixelBytes = (uint64_t(mx.Columns) * bits + 7) / 8;
  if ((mx.Compression != TWCP_NONE && mx.Compression != TWON_DONTCARE16) || need > size ||
      pixelBytes > mx.BytesPerRow || uint64_t(mx.XOffset) + mx.Columns > width ||
      (lengthKnown && uint64_t(mx.YOffset) + mx.Rows > length))
    throw Failure("the source sent a memory strip outside the image (rows " + std::to_string(mx.YOffset) + " + " +
                  std::to_string(mx.Rows) + ", columns " + std::to_string(mx.XOffset) + " + " +
                  std::to_string(mx.Columns) + ")");
}

// One row of a strip into a DIB row, from column `first` on.
void CopyStripRow(const uint8_t* src, uint8_t* dst, uint32_t first, uint32_t columns, uint32_t bits) {
  if (bits == 24) {
    // TWAIN sends red, green, blue; a DIB keeps blue, green, red.
    uint8_t* d = dst + size_t(first) * 3;
    for (uint32_t c = 0; c < columns; ++c, src += 3, d += 3) {
      d[0] = src[2];
      d[1] = src[1];
      d[2] = src[0];
    }
  } else if (bits == 8) {
    std::memcpy(dst + first, src, columns);
  } else {
    for (uint32_t c = 0; c < columns; ++c) SetPixel(dst, first + c, bits, GetPixel(src, c, bits));
  }
}

}  // namespace

TW_UINT16 MemoryTransfer(Session& s, const TW_IMAGEINFO& info, TW_UINT16 flavor,
                         const std::string& path, const volatile bool& interrupted) {
  Raster image = MemoryRaster(s, info, flavor);
  const uint32_t bits = image.bitsPerPixel;
  const uint32_t size = MemoryBufferSize(s);
  std::vector<uint8_t> buffer(size);

  const size_t stride = DibStride(image.width, bits);
  const bool lengthKnown = info.ImageLength > 0;
  const uint32_t length = lengthKnown ? static_cast<uint32_t>(info.ImageLength) : 0;
  // With the length known the rows go into the file as they arrive, so the
  // application holds one strip, not the image; without it they are
  // assembled in memory until the source says the image is done.
  std::unique_ptr<BmpStream> stream;
  if (lengthKnown) {
    image.height = length;
    stream.reset(new BmpStream(path, image));
  }
  std::vector<uint8_t> row(stride, 0);
  uint32_t rowsSeen = 0;
  int empty = 0;
  for (;;) {
    TW_IMAGEMEMXFER mx;
    mx.Compression = TWON_DONTCARE16;
    mx.BytesPerRow = mx.Columns = mx.Rows = TWON_DONTCARE32;
    mx.XOffset = mx.YOffset = mx.BytesWritten = TWON_DONTCARE32;
    mx.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    mx.Memory.Length = size;
    mx.Memory.TheMem = buffer.data();
    const TW_UINT16 rc = s.SourceCall(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mx);
    if (rc == TWRC_CANCEL) {
      s.set_state(7);
      return rc;
    }
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) s.Fail(true, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, rc);
    s.set_state(7);
    if (mx.Rows == 0 || mx.Rows == TWON_DONTCARE32) {
      if (rc == TWRC_XFERDONE) break;
      if (++empty > kMostEmptyStrips) throw Failure("the source keeps sending empty memory strips");
      continue;
    }
    empty = 0;
    CheckStrip(mx, size, bits, image.width, lengthKnown, length);
    const uint32_t end = mx.YOffset + mx.Rows;
    if (!lengthKnown && image.rows.size() < stride * end) {
      if (stride * end > kLargestImage) throw Failure("the image is too large to assemble in memory");
      image.rows.resize(stride * end, 0);
    }
    rowsSeen = std::max(rowsSeen, end);
    const bool wholeRows = mx.XOffset == 0 && mx.Columns == image.width;
    for (uint32_t i = 0; i < mx.Rows; ++i) {
      const uint8_t* src = buffer.data() + size_t(i) * mx.BytesPerRow;
      uint8_t* dst = stream ? row.data() : &image.rows[size_t(mx.YOffset + i) * stride];
      // A strip of part of a row adds to what the row holds already.
      if (stream && !wholeRows) stream->ReadRow(mx.YOffset + i, dst);
      CopyStripRow(src, dst, mx.XOffset, mx.Columns, bits);
      if (stream) stream->WriteRow(mx.YOffset + i, dst);
    }
    if (lengthKnown)
      Note("  rows %u to %u of %u", mx.YOffset + 1, end, length);
    else
      Note("  rows %u to %u", mx.YOffset + 1, end);
    if (rc == TWRC_XFERDONE) break;
    if (interrupted) throw Failure("interrupted");
  }
  if (stream) {
    stream->Finish();
    return TWRC_XFERDONE;
  }
  image.height = rowsSeen;
  if (image.height == 0) throw Failure("the source ended the memory transfer without a row");
  WriteBmp(path, image);
  return TWRC_XFERDONE;
}

namespace {

// The path with its file name as the directory holds it.
std::string AsOnDisk(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return path;
  FindClose(h);
  const size_t slash = path.find_last_of("\\/:");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + found.cFileName;
}

}  // namespace

TW_UINT16 FileTransfer(Session& s, const std::string& path, std::string* written) {
  TW_SETUPFILEXFER setup;
  std::memset(&setup, 0, sizeof setup);
  if (path.size() >= sizeof setup.FileName)
    throw Failure("the output path is too long for a file transfer (255 characters at most): " + path);
  std::memcpy(setup.FileName, path.c_str(), path.size() + 1);
  setup.Format = TWFF_BMP;
  TW_UINT16 rc = s.SourceCall(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
  if (rc != TWRC_SUCCESS) s.Fail(true, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, rc);
  const bool existed = Exists(path);
  rc = s.SourceCall(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  if (rc == TWRC_XFERDONE) {
    s.set_state(7);
    if (!Exists(path)) throw Failure("the source ended the file transfer, but " + path + " does not exist");
    if (written) *written = AsOnDisk(path);
    return rc;
  }
  // What a cancelled or failed transfer left is no image.
  if (!existed) DeleteFileA(path.c_str());
  if (rc == TWRC_CANCEL) {
    s.set_state(7);
    return rc;
  }
  s.Fail(true, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, rc);
}

}  // namespace twacquire
