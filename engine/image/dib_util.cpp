#include "dib_util.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "support/error_log.h"

IMPLEMENT_DYNAMIC(CZDIBUtilException, CZException)

using X = CZDIBUtilException;

// ---------------------------------------------------------------------------
// The exception

CZDIBUtilException::CZDIBUtilException(void* owner, DWORD code, const char* culprit)
    : CZException(owner, code, culprit) {}

CZDIBUtilException::~CZDIBUtilException() = default;

const char* CZDIBUtilException::GetErrorName() const {
  switch (m_dwCode) {
    case EX_DIB_EXISTS: return "EX_DIB_EXISTS";
    case EX_DIB_NOT_EXIST: return "EX_DIB_NOT_EXIST";
    case EX_GDI_FAIL: return "EX_GDI_FAIL";
    default: return CZException::GetErrorName();
  }
}

ILogSink* CZDIBUtilException::GetLog() const {
  return m_pOwner ? static_cast<CDIBUtil*>(m_pOwner)->GetLog() : nullptr;
}

namespace {

[[noreturn]] void RaiseFree(DWORD code) { zb::Raise(new X(nullptr, code)); }

// The one shared display palette of this module; made once, never freed.
HPALETTE s_hDisplayPalette = nullptr;

// A block locked for the length of a scope.
class Locked {
 public:
  explicit Locked(HGLOBAL h) : m_h(h), m_p(h ? static_cast<uint8_t*>(GlobalLock(h)) : nullptr) {}
  ~Locked() {
    if (m_p) GlobalUnlock(m_h);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  uint8_t* get() const { return m_p; }

 private:
  HGLOBAL m_h;
  uint8_t* m_p;
};

uint32_t HeaderSize(const uint8_t* block) {
  uint32_t size;
  std::memcpy(&size, block, 4);
  return size;
}

bool InfoHeader(const uint8_t* block) { return HeaderSize(block) >= sizeof(BITMAPINFOHEADER); }

const BITMAPINFOHEADER& Info(const uint8_t* block) {
  return *reinterpret_cast<const BITMAPINFOHEADER*>(block);
}

unsigned BitCount(const uint8_t* block) {
  return InfoHeader(block) ? Info(block).biBitCount
                           : reinterpret_cast<const BITMAPCOREHEADER*>(block)->bcBitCount;
}

uint32_t PaddedRow(uint64_t width, unsigned bpp) { return (uint32_t)((width * bpp + 31) / 32 * 4); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CDIBUtil::CDIBUtil() {
  if (!s_hDisplayPalette) {
    // A screen whose palette cannot be made still shows DIBs: the object
    // works without the shared palette, and the next one tries again.
    try {
      s_hDisplayPalette = CreateDisplayPalette();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

CDIBUtil::~CDIBUtil() { Free(); }

[[noreturn]] void CDIBUtil::Raise(DWORD code) { zb::Raise(new X(this, code)); }

uint8_t* CDIBUtil::Lock() {
  if (!m_hDIB) Raise(X::EX_DIB_NOT_EXIST);
  uint8_t* p = static_cast<uint8_t*>(GlobalLock(m_hDIB));
  if (!p) Raise(X::EX_MEMORY);
  return p;
}

HPALETTE CDIBUtil::GetDisplayPalette() { return s_hDisplayPalette; }

int CDIBUtil::Attach(HGLOBAL dib) {
  if (m_hDIB) Raise(X::EX_DIB_EXISTS);
  m_hDIB = dib;
  if (dib) {
    uint8_t* p = Lock();
    if (InfoHeader(p)) {
      m_dwXRes = (uint32_t)Info(p).biXPelsPerMeter * 100 / 3937;
      m_dwYRes = (uint32_t)Info(p).biYPelsPerMeter * 100 / 3937;
    }
    GlobalUnlock(dib);
  }
  if (m_hPalette) DeleteObject(m_hPalette);
  m_hPalette = nullptr;
  if (!dib) return 0;
  m_hPalette = CreateDIBPalette();
  return 1;
}

HGLOBAL CDIBUtil::Detach() {
  HGLOBAL h = m_hDIB;
  m_hDIB = nullptr;
  return h;
}

int CDIBUtil::Free() {
  if (m_hDIB) GlobalFree(m_hDIB);
  m_hDIB = nullptr;
  if (m_hPalette) DeleteObject(m_hPalette);
  m_hPalette = nullptr;
  return 1;
}

void CDIBUtil::SetResolution(uint16_t xDpi, uint16_t yDpi) {
  m_dwXRes = xDpi;
  m_dwYRes = yDpi;
}

// ---------------------------------------------------------------------------
// Creating and describing

void WriteDIBInfoHeader(uint8_t* header, uint32_t width, uint32_t height, uint16_t bitCount, uint32_t imageBytes,
                        uint32_t xDpi, uint32_t yDpi) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = (LONG)width;
  h.biHeight = (LONG)height;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  h.biCompression = BI_RGB;
  h.biSizeImage = imageBytes;
  h.biXPelsPerMeter = (LONG)(xDpi * 3937 / 100);
  h.biYPelsPerMeter = (LONG)(yDpi * 3937 / 100);
  std::memcpy(header, &h, sizeof h);
}

int CDIBUtil::Create(uint32_t width, uint32_t height, uint16_t bitsPerPixel) {
  const uint16_t bitCount = bitsPerPixel < 2 ? 1 : bitsPerPixel < 5 ? 4 : bitsPerPixel < 9 ? 8 : 24;
  const uint64_t row = PaddedRow(width, bitCount);
  const uint64_t table = bitCount == 24 ? 0 : (4u << bitCount);
  const uint64_t size = 40 + table + row * height;
  if (size > 0x7FFFFFFFull) Raise(X::EX_MEMORY);
  // A DIB held before is not lost in the block's handle: it goes first.
  Free();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_ZEROINIT, (SIZE_T)size);
  if (!h) Raise(X::EX_MEMORY);
  m_hDIB = h;
  uint8_t* p = Lock();
  WriteDIBInfoHeader(p, width, height, bitCount, (uint32_t)(row * height), m_dwXRes, m_dwYRes);
  GlobalUnlock(h);
  return 1;
}

void CDIBUtil::GetSize(int32_t* width, int32_t* height) {
  Locked p(m_hDIB);
  if (!m_hDIB) Raise(X::EX_DIB_NOT_EXIST);
  if (!p.get()) Raise(X::EX_MEMORY);
  if (InfoHeader(p.get())) {
    *width = Info(p.get()).biWidth;
    *height = Info(p.get()).biHeight;
  } else {
    const BITMAPCOREHEADER* core = reinterpret_cast<const BITMAPCOREHEADER*>(p.get());
    *width = core->bcWidth;
    *height = core->bcHeight;
  }
}

int32_t CDIBUtil::GetWidth() {
  int32_t width, height;
  GetSize(&width, &height);
  return width;
}

int32_t CDIBUtil::GetHeight() {
  int32_t width, height;
  GetSize(&width, &height);
  return height;
}

uint32_t CDIBUtil::NumColors(const uint8_t* block) const {
  if (InfoHeader(block) && Info(block).biClrUsed) return Info(block).biClrUsed;
  switch (BitCount(block)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Core headers carry three-byte colour entries, information headers four.
uint32_t CDIBUtil::BitsOffset(const uint8_t* block) const {
  return HeaderSize(block) + NumColors(block) * (InfoHeader(block) ? 4 : 3);
}

uint32_t CDIBUtil::GetNumColors() {
  Locked p(m_hDIB);
  if (!m_hDIB) Raise(X::EX_DIB_NOT_EXIST);
  if (!p.get()) Raise(X::EX_MEMORY);
  return NumColors(p.get());
}

uint32_t CDIBUtil::GetPaletteSize() {
  Locked p(m_hDIB);
  if (!m_hDIB) Raise(X::EX_DIB_NOT_EXIST);
  if (!p.get()) Raise(X::EX_MEMORY);
  return BitsOffset(p.get()) - HeaderSize(p.get());
}

uint8_t* CDIBUtil::GetBits() {
  Locked p(m_hDIB);
  if (!m_hDIB) Raise(X::EX_DIB_NOT_EXIST);
  if (!p.get()) Raise(X::EX_MEMORY);
  return p.get() + BitsOffset(p.get());
}

HPALETTE CDIBUtil::CreateDIBPalette() {
  Locked p(m_hDIB);
  if (!m_hDIB) Raise(X::EX_DIB_NOT_EXIST);
  if (!p.get()) Raise(X::EX_MEMORY);
  if (!InfoHeader(p.get())) return nullptr;
  // Never more entries than the block holds.
  const uint64_t room = (GlobalSize(m_hDIB) - std::min<SIZE_T>(GlobalSize(m_hDIB), 40)) / 4;
  const uint32_t n = (uint32_t)std::min<uint64_t>({NumColors(p.get()), room, 256});
  if (n == 0) return nullptr;
  std::vector<uint8_t> memory;
  try {
    memory.resize(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  } catch (std::bad_alloc&) {
    Raise(X::EX_MEMORY);
  }
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)n;
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(p.get() + 40);
  for (uint32_t i = 0; i < n; ++i) {
    lp->palPalEntry[i].peRed = table[i].rgbRed;
    lp->palPalEntry[i].peGreen = table[i].rgbGreen;
    lp->palPalEntry[i].peBlue = table[i].rgbBlue;
    lp->palPalEntry[i].peFlags = 0;
  }
  HPALETTE palette = CreatePalette(lp);
  if (!palette) Raise(X::EX_GDI_FAIL);
  return palette;
}

// ---------------------------------------------------------------------------
// Painting and scaling

int CDIBUtil::Paint(HDC dc, const RECT& destination) {
  if (!m_hDIB) return 0;
  Locked p(m_hDIB);
  if (!p.get()) Raise(X::EX_MEMORY);
  HPALETTE chosen = nullptr;
  if (s_hDisplayPalette) chosen = m_bUseSharedPalette ? s_hDisplayPalette : m_hPalette;
  if (chosen) {
    m_hSavedPalette = SelectPalette(dc, chosen, FALSE);
    RealizePalette(dc);
  }
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  const BITMAPINFOHEADER& h = Info(p.get());
  StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                destination.bottom - destination.top, 0, 0, h.biWidth, h.biHeight,
                p.get() + BitsOffset(p.get()), reinterpret_cast<const BITMAPINFO*>(p.get()),
                DIB_RGB_COLORS, SRCCOPY);
  if (oldMode) SetStretchBltMode(dc, oldMode);
  if (chosen) SelectPalette(dc, m_hSavedPalette, FALSE);
  return 1;
}

void CDIBUtil::ScaleDown(int32_t width, int32_t height, const RECT& source) {
  const uint8_t* o = Lock();
  const BITMAPINFOHEADER& oh = Info(o);
  const int32_t W = oh.biWidth, H = oh.biHeight;
  // Only the part of the rectangle inside the image is sampled.
  const int32_t left = std::max<int32_t>(0, source.left), top = std::max<int32_t>(0, source.top);
  const int32_t right = std::min<int32_t>(W - 1, source.right);
  const int32_t bottom = std::min<int32_t>(H - 1, source.bottom);
  if (!InfoHeader(o) || width <= 0 || height <= 0 || W < width || H < height ||
      (W == width && H == height) || left > right || top > bottom) {
    GlobalUnlock(m_hDIB);
    return;
  }

  const unsigned bpp = oh.biBitCount;
  const uint32_t newRow = PaddedRow(width, bpp), oldRow = PaddedRow(W, bpp);
  const uint32_t table = bpp <= 8 ? (4u << bpp) : 0;
  const uint32_t header = oh.biSize;
  const uint64_t size = (uint64_t)header + table + (uint64_t)height * newRow;
  HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_ZEROINIT, (SIZE_T)size);
  uint8_t* n = fresh ? static_cast<uint8_t*>(GlobalLock(fresh)) : nullptr;
  if (!n) {
    if (fresh) GlobalFree(fresh);
    GlobalUnlock(m_hDIB);
    Raise(X::EX_MEMORY);
  }
  std::memcpy(n, o, header);
  // The full table: the entries the source has, zero after them.
  std::memcpy(n + header, o + header, std::min(table, NumColors(o) * 4));
  BITMAPINFOHEADER nh;
  std::memcpy(&nh, n, sizeof nh);
  nh.biWidth = width;
  nh.biHeight = height;
  nh.biSizeImage = 0;
  nh.biClrUsed = 0;
  std::memcpy(n, &nh, sizeof nh);

  const uint8_t* from = o + BitsOffset(o);
  uint8_t* to = n + header + table;
  const uint32_t rw = right - left + 1, rh = bottom - top + 1;
  const uint64_t step = (uint64_t)rw * 65536 / (uint32_t)width;  // 16.16 fixed point
  const uint32_t p = (bpp + 7) / 8;
  for (int32_t i = 0; i < height; ++i) {
    int32_t sy = MulDiv((int)rh - 1, i, height) + top;
    if (sy > bottom) sy = bottom;
    const uint8_t* s = from + (size_t)sy * oldRow;
    uint8_t* d = to + (size_t)i * newRow;
    if (bpp >= 8) {
      for (int32_t k = 0; k < width; ++k) {
        const uint32_t sx = left + (uint32_t)((k * step) >> 16);
        std::memcpy(d + (size_t)k * p, s + (size_t)sx * p, p);
      }
    } else {
      const unsigned mask = (1u << bpp) - 1;
      for (int32_t k = 0; k < width; ++k) {
        const uint32_t sx = left + (uint32_t)((k * step) >> 16);
        const uint32_t at = sx * bpp, put = (uint32_t)k * bpp;
        const unsigned v = (s[at / 8] >> (8 - bpp - at % 8)) & mask;
        d[put / 8] |= (uint8_t)(v << (8 - bpp - put % 8));
      }
    }
  }
  GlobalUnlock(fresh);
  GlobalUnlock(m_hDIB);
  GlobalFree(m_hDIB);
  m_hDIB = fresh;
}

// ---------------------------------------------------------------------------
// Saving

uint32_t WriteHuge(HANDLE file, const void* block, uint32_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(block);
  uint32_t left = size;
  while (left) {
    const DWORD piece = std::min<uint32_t>(left, 32767);
    DWORD put = 0;
    if (!WriteFile(file, p, piece, &put, nullptr) || put != piece) RaiseFree(X::EX_FILE);
    p += piece;
    left -= piece;
  }
  return size;
}

int CDIBUtil::SaveBMP(const char* name) {
  if (!m_hDIB) Raise(X::EX_MEMORY);
  HANDLE file = name ? CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) Raise(X::EX_FILE_OPEN);
  try {
    Locked p(m_hDIB);
    if (!p.get()) Raise(X::EX_MEMORY);
    const uint32_t size = (uint32_t)GlobalSize(m_hDIB);
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfSize = size + 14;
    fh.bfOffBits = 14 + BitsOffset(p.get());
    DWORD put = 0;
    if (!WriteFile(file, &fh, 14, &put, nullptr) || put != 14) Raise(X::EX_FILE);
    try {
      WriteHuge(file, p.get(), size);
    } catch (CZDIBUtilException* e) {
      e->SetOwner(this);
      throw;
    }
  } catch (...) {
    CloseHandle(file);
    // A half-written file is no picture: it goes.
    DeleteFileA(name);
    throw;
  }
  CloseHandle(file);
  return 1;
}

// ---------------------------------------------------------------------------
// Colour tables and rows

uint8_t* CDIBUtil::LockForRows() {
  if (!m_hDIB) Raise(X::EX_MEMORY);
  uint8_t* p = static_cast<uint8_t*>(GlobalLock(m_hDIB));
  if (!p) Raise(X::EX_MEMORY);
  return p;
}

void CDIBUtil::SetPaletteEntries(const uint8_t* entries, uint32_t count) {
  uint8_t* p = LockForRows();
  // Only the entries the table has room for.
  const uint64_t room = (GlobalSize(m_hDIB) - std::min<SIZE_T>(GlobalSize(m_hDIB), 40)) / 4;
  const uint32_t n = (uint32_t)std::min<uint64_t>({count, NumColors(p), room});
  std::memcpy(p + 40, entries, (size_t)n * 4);
  GlobalUnlock(m_hDIB);
}

void CDIBUtil::SetGrayPalette() {
  uint8_t* p = LockForRows();
  const uint32_t n = std::min<uint32_t>(NumColors(p), 256);
  GlobalUnlock(m_hDIB);
  uint8_t table[1024] = {};
  for (uint32_t i = 0; i < n; ++i)
    table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = (uint8_t)(n > 1 ? i * 255 / (n - 1) : 0);
  SetPaletteEntries(table, n);
}

void CDIBUtil::SetBWPalette() {
  static const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  SetPaletteEntries(table, 2);
}

void CDIBUtil::CheckRows(uint64_t rowsEnd) {
  if (rowsEnd > GlobalSize(m_hDIB)) {
    GlobalUnlock(m_hDIB);
    Raise(X::EX_MEMORY);
  }
}

void CDIBUtil::Flip(uint32_t rowSize, bool swap) {
  uint8_t* p = LockForRows();
  const int32_t height = InfoHeader(p) ? Info(p).biHeight : 0;
  const uint32_t rows = height > 0 ? (uint32_t)height : 0;
  const uint32_t at = 40 + NumColors(p) * 4;
  // Rows that would run past the block are refused, not written.
  CheckRows(at + (uint64_t)rows * rowSize);
  const int done = ReverseRowsInPlace(p + at, rows, rowSize, swap);
  GlobalUnlock(m_hDIB);
  if (!done && rows > 1) Raise(X::EX_MEMORY);
}

void CDIBUtil::FlipRows(uint32_t rowSize) { Flip(rowSize, false); }

void CDIBUtil::FlipRowsSwapRB(uint32_t rowSize) { Flip(rowSize, true); }

void CDIBUtil::ResizeRows(uint32_t oldSize, uint32_t newSize) {
  uint8_t* p = LockForRows();
  const int32_t height = InfoHeader(p) ? Info(p).biHeight : 0;
  const uint32_t rows = height > 0 ? (uint32_t)height : 0;
  const uint32_t at = 40 + NumColors(p) * 4;
  const uint64_t total = (uint64_t)newSize * rows;
  CheckRows(at + std::max<uint64_t>(total, (uint64_t)oldSize * rows));
  const int done = RepackRowsInPlace(p + at, oldSize, newSize, (uint32_t)total, false);
  GlobalUnlock(m_hDIB);
  if (!done && rows && newSize) Raise(X::EX_MEMORY);
}

// ---------------------------------------------------------------------------
// Row buffers

void SwapRedBlue(uint8_t* range, uint32_t size) {
  for (uint32_t g = size / 3; g > 0; --g, range += 3) std::swap(range[0], range[2]);
}

int ReverseRowsInPlace(uint8_t* rows, uint32_t count, uint32_t size, bool swapRedBlue) {
  if (!rows) return 0;
  if (count == 0 || size == 0) return 1;
  std::vector<uint8_t> spare;
  try {
    spare.resize(size);
  } catch (std::bad_alloc&) {
    return 0;
  }
  uint32_t i = 0, j = count - 1;
  for (; i < j; ++i, --j) {
    uint8_t* a = rows + (size_t)i * size;
    uint8_t* b = rows + (size_t)j * size;
    std::memcpy(spare.data(), a, size);
    std::memcpy(a, b, size);
    std::memcpy(b, spare.data(), size);
    if (swapRedBlue) {
      SwapRedBlue(a, size);
      SwapRedBlue(b, size);
    }
  }
  if (i == j && swapRedBlue) SwapRedBlue(rows + (size_t)i * size, size);
  return 1;
}

int RepackRowsInPlace(uint8_t* rows, uint32_t oldSize, uint32_t newSize, uint32_t total,
                      bool swapRedBlue) {
  // No row size, no rows: nothing to divide by.
  if (!rows || newSize == 0) return 0;
  if (oldSize == newSize && !swapRedBlue) return 1;
  const uint32_t count = total / newSize;
  if (count == 0) return 1;
  if (oldSize == newSize) {
    for (uint32_t k = count; k-- > 0;) SwapRedBlue(rows + (size_t)k * newSize, newSize);
    return 1;
  }
  std::vector<uint8_t> spare;
  try {
    spare.assign(newSize, 0);
  } catch (std::bad_alloc&) {
    return 0;
  }
  const uint32_t keep = std::min(oldSize, newSize);
  auto move = [&](uint32_t k) {
    std::memcpy(spare.data(), rows + (size_t)k * oldSize, keep);
    if (swapRedBlue) SwapRedBlue(spare.data(), newSize);
    std::memcpy(rows + (size_t)k * newSize, spare.data(), newSize);
  };
  if (oldSize < newSize) {
    // Growing rows: the last first, so that none overwrites one not yet moved.
    for (uint32_t k = count; k-- > 0;) move(k);
  } else {
    // Shrinking rows (cut at the new size): the first first.
    for (uint32_t k = 0; k < count; ++k) move(k);
  }
  return 1;
}

int RepackRowsSwapRB(uint8_t* rows, uint32_t oldSize, uint32_t newSize, uint32_t total) {
  return RepackRowsInPlace(rows, oldSize, newSize, total, true);
}

// ---------------------------------------------------------------------------
// The shared display palette

HPALETTE CreateDisplayPaletteFor(int rasterCaps, int sizePalette, int numReserved) {
  if (!(rasterCaps & RC_PALETTE)) return nullptr;
  const int n = std::min(256, sizePalette - numReserved);
  if (n <= 16) return nullptr;
  std::vector<uint8_t> memory;
  try {
    memory.assign(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY), 0);
  } catch (std::bad_alloc&) {
    RaiseFree(X::EX_MEMORY);
  }
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)n;
  int e = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6 && e < n; ++b, ++e) {
        lp->palPalEntry[e].peRed = (BYTE)(r * 255 / 5);
        lp->palPalEntry[e].peGreen = (BYTE)(g * 255 / 5);
        lp->palPalEntry[e].peBlue = (BYTE)(b * 255 / 5);
      }
  for (int i = 0; i < 20 && e < n; ++i, ++e)
    lp->palPalEntry[e].peRed = lp->palPalEntry[e].peGreen = lp->palPalEntry[e].peBlue =
        (BYTE)(i * 255 / 19);
  HPALETTE palette = CreatePalette(lp);
  if (!palette) RaiseFree(X::EX_GDI_FAIL);
  return palette;
}

HPALETTE CreateDisplayPalette() {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  if (!dc) RaiseFree(X::EX_GDI_FAIL);
  HPALETTE palette = nullptr;
  try {
    palette = CreateDisplayPaletteFor(GetDeviceCaps(dc, RASTERCAPS), GetDeviceCaps(dc, SIZEPALETTE),
                                      GetDeviceCaps(dc, NUMRESERVED));
  } catch (...) {
    ReleaseDC(desktop, dc);
    throw;
  }
  ReleaseDC(desktop, dc);
  return palette;
}
