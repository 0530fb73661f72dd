#include "image_file.h"

#include <cmath>
#include <cstring>

#include "session.h"

namespace twacquire {
namespace {

// The file is written whole or not at all.
void WriteFileParts(const std::string& path, const std::vector<std::pair<const void*, size_t>>& parts) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE)
    throw Failure("cannot create " + path + " (error " + std::to_string(GetLastError()) + ")");
  for (const auto& part : parts) {
    DWORD written = 0;
    if (part.second && (!WriteFile(f, part.first, static_cast<DWORD>(part.second), &written, nullptr) ||
                        written != part.second)) {
      DWORD error = GetLastError();
      CloseHandle(f);
      DeleteFileA(path.c_str());
      throw Failure("cannot write " + path + " (error " + std::to_string(error) + ")");
    }
  }
  if (!CloseHandle(f)) {
    DeleteFileA(path.c_str());
    throw Failure("cannot write " + path);
  }
}

BITMAPFILEHEADER FileHeader(size_t headerBytes, size_t imageBytes) {
  BITMAPFILEHEADER fh;
  std::memset(&fh, 0, sizeof fh);
  fh.bfType = 0x4D42;  // "BM"
  fh.bfOffBits = static_cast<DWORD>(sizeof fh + headerBytes);
  fh.bfSize = static_cast<DWORD>(sizeof fh + headerBytes + imageBytes);
  return fh;
}

}  // namespace

size_t DibStride(uint32_t width, uint32_t bitsPerPixel) {
  return (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

int32_t PelsPerMeter(double dpi) { return static_cast<int32_t>(std::lround(dpi / 0.0254)); }

namespace {

BITMAPINFOHEADER InfoHeader(const Raster& image) {
  const size_t stride = DibStride(image.width, image.bitsPerPixel);
  BITMAPINFOHEADER ih;
  std::memset(&ih, 0, sizeof ih);
  ih.biSize = sizeof ih;
  ih.biWidth = static_cast<LONG>(image.width);
  ih.biHeight = static_cast<LONG>(image.height);  // bottom-up
  ih.biPlanes = 1;
  ih.biBitCount = static_cast<WORD>(image.bitsPerPixel);
  ih.biCompression = BI_RGB;
  ih.biSizeImage = static_cast<DWORD>(stride * image.height);
  ih.biXPelsPerMeter = image.xPelsPerMeter;
  ih.biYPelsPerMeter = image.yPelsPerMeter;
  ih.biClrUsed = static_cast<DWORD>(image.palette.size());
  return ih;
}

}  // namespace

void WriteBmp(const std::string& path, const Raster& image) {
  const size_t stride = DibStride(image.width, image.bitsPerPixel);
  if (image.rows.size() < stride * image.height) throw Failure("internal error: short image");
  const BITMAPINFOHEADER ih = InfoHeader(image);
  const size_t paletteBytes = image.palette.size() * sizeof(RGBQUAD);
  std::vector<uint8_t> bottomUp(stride * image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(&bottomUp[(image.height - 1 - y) * stride], &image.rows[y * stride], stride);
  BITMAPFILEHEADER fh = FileHeader(sizeof ih + paletteBytes, bottomUp.size());
  WriteFileParts(path, {{&fh, sizeof fh},
                        {&ih, sizeof ih},
                        {image.palette.data(), paletteBytes},
                        {bottomUp.data(), bottomUp.size()}});
}

BmpStream::BmpStream(const std::string& path, const Raster& header)
    : path_(path), stride_(DibStride(header.width, header.bitsPerPixel)), height_(header.height) {
  const BITMAPINFOHEADER ih = InfoHeader(header);
  const size_t paletteBytes = header.palette.size() * sizeof(RGBQUAD);
  const BITMAPFILEHEADER fh = FileHeader(sizeof ih + paletteBytes, stride_ * height_);
  rowsAt_ = fh.bfOffBits;
  WriteFileParts(path, {{&fh, sizeof fh}, {&ih, sizeof ih}, {header.palette.data(), paletteBytes}});
  file_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(fh.bfSize);
  if (file_ == INVALID_HANDLE_VALUE || !SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file_)) {
    const DWORD error = GetLastError();
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    DeleteFileA(path.c_str());
    throw Failure("cannot write " + path + " (error " + std::to_string(error) + ")");
  }
}

BmpStream::~BmpStream() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  if (!finished_) DeleteFileA(path_.c_str());
}

void BmpStream::Seek(uint32_t y) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(rowsAt_ + stride_ * (height_ - 1 - y));
  if (y >= height_ || !SetFilePointerEx(file_, at, nullptr, FILE_BEGIN))
    throw Failure("cannot write " + path_ + " (row " + std::to_string(y) + ")");
}

void BmpStream::ReadRow(uint32_t y, uint8_t* row) {
  Seek(y);
  DWORD got = 0;
  if (!ReadFile(file_, row, static_cast<DWORD>(stride_), &got, nullptr) || got != stride_)
    throw Failure("cannot read back " + path_ + " (error " + std::to_string(GetLastError()) + ")");
}

void BmpStream::WriteRow(uint32_t y, const uint8_t* row) {
  Seek(y);
  DWORD written = 0;
  if (!WriteFile(file_, row, static_cast<DWORD>(stride_), &written, nullptr) || written != stride_)
    throw Failure("cannot write " + path_ + " (error " + std::to_string(GetLastError()) + ")");
}

void BmpStream::Finish() {
  const bool closed = CloseHandle(file_) != 0;
  file_ = INVALID_HANDLE_VALUE;
  if (!closed) throw Failure("cannot write " + path_);
  finished_ = true;
}

void WritePackedDib(const std::string& path, HGLOBAL dib) {
  const SIZE_T size = GlobalSize(dib);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
  if (!p) throw Failure("the source's DIB handle cannot be locked");
  struct Unlock {
    HGLOBAL h;
    ~Unlock() { GlobalUnlock(h); }
  } unlock{dib};
  BITMAPINFOHEADER ih;
  if (size < sizeof ih) throw Failure("the source's DIB is too small for its header");
  std::memcpy(&ih, p, sizeof ih);
  if (ih.biSize < sizeof ih || ih.biSize > size || ih.biWidth <= 0 || ih.biHeight == 0 ||
      ih.biPlanes != 1)
    throw Failure("the source's DIB has an invalid header");
  size_t colors = ih.biClrUsed;
  if (colors == 0 && ih.biBitCount <= 8) colors = size_t(1) << ih.biBitCount;
  size_t masks = ih.biCompression == BI_BITFIELDS && ih.biSize == sizeof ih ? 3 * sizeof(DWORD) : 0;
  const uint32_t height = static_cast<uint32_t>(ih.biHeight < 0 ? -ih.biHeight : ih.biHeight);
  size_t imageBytes = ih.biSizeImage;
  if (ih.biCompression == BI_RGB || ih.biCompression == BI_BITFIELDS)
    imageBytes = DibStride(static_cast<uint32_t>(ih.biWidth), ih.biBitCount) * height;
  const size_t headerBytes = ih.biSize + masks + colors * sizeof(RGBQUAD);
  if (imageBytes == 0) throw Failure("the source's DIB does not give its image size");
  if (colors > 256 || headerBytes + imageBytes > size)
    throw Failure("the source's DIB is shorter than its header says");
  BITMAPFILEHEADER fh = FileHeader(headerBytes, imageBytes);
  WriteFileParts(path, {{&fh, sizeof fh}, {p, headerBytes + imageBytes}});
}

}  // namespace twacquire
