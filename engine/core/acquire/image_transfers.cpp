// The three image transfers of the acquisition job and the loading of a
// stored image: the native transfer (a packed DIB), the memory transfer
// (strips into the application's buffers) and, in image_info.cpp, the file
// transfer, which is the scan into the store itself.
#include <cstring>

#include "acquire/acquire_ids.h"
#include "acquire/image_info.h"
#include "afx/catchall.h"
#include "afx/pointers.h"
#include "binding/scannerds.h"
#include "dib_util.h"
#include "engine/progressdlg.h"
#include "image_log.h"
#include "image_quantize.h"
#include "image_store.h"
#include "params/scan_parameters.h"

namespace {

const DWORD kExMemory = 2;

// Every whole three bytes of each row turned from blue first to red first.
void SwapRowsToRGB(void* buffer, DWORD bytes, DWORD rowBytes) {
  if (rowBytes == 0) return;
  uint8_t* row = static_cast<uint8_t*>(buffer);
  for (DWORD r = 0; r < bytes / rowBytes; ++r, row += rowBytes)
    for (DWORD at = 0; at + 2 < rowBytes; at += 3) {
      const uint8_t t = row[at];
      row[at] = row[at + 2];
      row[at + 2] = t;
    }
}

}  // namespace

template <class Body>
auto CImageInfo::MapTransferExceptions(Body body) -> decltype(body()) {
  auto cleanUp = [&] {
    // The DIB under construction goes once; a buffer of the application is
    // only forgotten.
    CDIBUtil* dib = m_pDIB;
    m_pDIB = nullptr;
    afx::CatchAllVoid([&] { delete dib; });
    // Colour lines held for the next strips go with the image.
    FreeReadBuffer();
    m_bMemoryStarted = 0;
    // The scan into the store has cleaned up after itself already; a direct
    // read has not.
    DWORD kept = m_pDriver ? m_pDriver->PeekLastError() : 0;
    CleanUpTransfer();
    if (m_pDriver) m_pDriver->SetLastError(kept);
  };
  try {
    return body();
  } catch (...) {
    cleanUp();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Native transfer

HGLOBAL CImageInfo::NativeTransfer() {
  return MapTransferExceptions([&]() -> HGLOBAL {
    if (!m_pDriver || !m_pParameters) Throw(CZImageInfoException::EX_SCANNER);
    if (!m_pDriver->IsScanning()) StartScan();
    // A window without pixels has nothing to deliver.
    if (m_dwDeviceImageBytes == 0) Throw(CZImageInfoException::EX_SCANNER);
    if (GetImageBytes() > kMaxNativeBytes) {
      m_pDriver->SetLastError(kExMemory);
      zb::ThrowMemoryException();
    }
    if (m_hDIB) GlobalFree(m_hDIB);
    m_hDIB = nullptr;
    if (m_wWorkFlags == 0) return BuildDIBDirectly();
    if (m_wWorkFlags == kReorder && m_dwInterleave == kLine && m_wBitsPerPixel == 24) return BuildDIBOfLines();
    if (!FileTransfer()) return nullptr;
    HGLOBAL handle = m_hDIB;
    m_hDIB = nullptr;
    return handle;
  });
}

CDIBUtil& CImageInfo::NewDeliveredDIB(WORD bitsPerPixel) {
  CScanParameters& p = *m_pParameters;
  m_pDIB = zb::NewOrThrow<CDIBUtil>();
  CDIBUtil& dib = *m_pDIB;
  // The delivered image, in pixels.
  Views(1, 1);
  dib.SetResolution(p.GetXResolution(), p.GetYResolution());
  dib.Create(static_cast<uint32_t>(GetImageWidth(true)), static_cast<uint32_t>(GetImageHeight(true)),
             bitsPerPixel);
  Views(0, 1);
  return dib;
}

HGLOBAL CImageInfo::HandOverDIB() {
  HGLOBAL handle = m_pDIB->Detach();
  delete m_pDIB;
  m_pDIB = nullptr;
  return handle;
}

HGLOBAL CImageInfo::BuildDIBDirectly() {
  // The device sends the image as it is delivered.
  CDIBUtil& dib = NewDeliveredDIB(m_pParameters->GetBitsPerPixel());
  const bool colorTable = m_wBitsPerPixel != 24;
  if (m_wColorMode == 0) {
    dib.SetBWPalette();
  } else if (m_wColorMode == 1) {
    dib.SetGrayPalette();
  } else if (colorTable) {
    // The device's own 8-bit palette image: the palette the source declares
    // (DAT_PALETTE8), the same table the store writes for a palette image.
    uint8_t* block = static_cast<uint8_t*>(GlobalLock(dib.GetHandle()));
    if (!block) zb::ThrowMemoryException();
    imagepx::BuildReducedColorTable(block + 40);
    GlobalUnlock(dib.GetHandle());
  }
  ScanPassCount(1);
  ScanNextPass();

  const DWORD header = 40 + dib.GetPaletteSize();
  uint8_t* block = static_cast<uint8_t*>(GlobalLock(dib.GetHandle()));
  if (!block) zb::ThrowMemoryException();
  struct Unlock {
    HGLOBAL handle;
    void*& buffer;
    ~Unlock() {
      GlobalUnlock(handle);
      buffer = nullptr;
    }
  } unlock{dib.GetHandle(), m_pReadBuffer};
  m_pReadBuffer = block + header;
  const bool padded = PaddedLines();
  m_dwChunkSize = m_dwDeviceImageBytes;
  // The whole image; a device that hands it out in pieces is read again.
  ReadStraight(padded ? m_dwDeviceImageBytes : m_dwDeviceHeight * m_dwExactLineBytes);
  m_pReadBuffer = nullptr;
  m_pDriver->StopScan();
  m_wPaletteMethod = 0;

  const DWORD rowBytes = GetRowBytes();
  if (!padded) dib.ResizeRows(m_dwExactLineBytes, rowBytes);
  if (!(m_dwDeviceInterleave & kBottomUp)) {
    if (!colorTable && (m_dwDeviceInterleave & kSwappedRB))
      dib.FlipRowsSwapRB(rowBytes);
    else
      dib.FlipRows(rowBytes);
  }
  return HandOverDIB();
}

// Colour lines put together into the DIB's rows as they are read, the top
// row last in the block, without the store's file.
HGLOBAL CImageInfo::BuildDIBOfLines() {
  CDIBUtil& dib = NewDeliveredDIB(24);
  const DWORD rowBytes = GetRowBytes();
  const DWORD width = m_dwPlaneLineBytes;
  const DWORD height = m_dwDeviceHeight;
  if (width == 0 || 3 * width > rowBytes) Throw(CZImageInfoException::EX_SCANNER);
  BeginLinePasses();

  uint8_t* block = static_cast<uint8_t*>(GlobalLock(dib.GetHandle()));
  if (!block) zb::ThrowMemoryException();
  struct Unlock {
    HGLOBAL handle;
    ~Unlock() { GlobalUnlock(handle); }
  } unlock{dib.GetHandle()};
  uint8_t* bits = block + 40;
  if (GlobalSize(dib.GetHandle()) < 40 + static_cast<SIZE_T>(rowBytes) * height)
    Throw(CZImageInfoException::EX_SCANNER);
  for (DWORD row = 0; row < height; ++row) {
    const BYTE* in = NextLineRow();
    uint8_t* out = bits + static_cast<size_t>(height - 1 - row) * rowBytes;
    imagepx::InterleaveLines(out, in, in + width, in + 2 * width, width);
    std::memset(out + 3 * width, 0, rowBytes - 3 * width);
  }
  m_pDriver->StopScan();
  FreeReadBuffer();
  m_wPaletteMethod = 0;
  return HandOverDIB();
}

// ---------------------------------------------------------------------------
// Memory transfer

DWORD CImageInfo::MemoryTransfer(void* buffer, DWORD size) {
  return MapTransferExceptions([&]() -> DWORD {
    if (!m_pDriver || !m_pParameters) Throw(CZImageInfoException::EX_SCANNER);
    if (!m_bMemoryStarted) {
      m_dwBytesDelivered = 0;
      // The decisions below need this image's sizes.
      if (!m_pDriver->IsScanning()) StartScan();
    }
    if (m_dwDeviceImageBytes == 0) Throw(CZImageInfoException::EX_SCANNER);
    if (m_wWorkFlags == 0 && (size == GetImageBytes() || !(m_dwDeviceInterleave & kBottomUp)))
      return ReadStripDirectly(buffer, size);
    // Colour lines need only be put together: that is done on the way into
    // the application's buffer, without the store's file.
    if (m_wWorkFlags == kReorder && m_dwInterleave == kLine && m_wBitsPerPixel == 24)
      return ReadStripOfLines(buffer, size);
    DWORD placed = ReadStripFromStore(buffer, size);
    // The store holds BMP rows, blue first; the application gets red first.
    if (m_pParameters->GetPixelType() == TWPT_RGB) SwapRowsToRGB(buffer, placed, GetRowBytes());
    return placed;
  });
}

DWORD CImageInfo::ReadStripDirectly(void* buffer, DWORD size) {
  const bool padded = PaddedLines();
  const DWORD rowBytes = GetRowBytes();
  const DWORD want = padded ? size : (rowBytes ? size / rowBytes : 0) * m_dwExactLineBytes;
  // A buffer without room for one row: nothing can be read into it.
  if (want == 0) Throw(CZImageInfoException::EX_SCANNER);
  m_dwChunkSize = size;
  if (!m_bMemoryStarted) {
    ScanPassCount((m_dwDeviceImageBytes + size - 1) / size - 1);
    m_bMemoryStarted = 1;
  }
  const DWORD total = padded ? m_dwDeviceImageBytes : m_dwDeviceHeight * m_dwExactLineBytes;
  DWORD remaining = total > m_dwBytesDelivered ? total - m_dwBytesDelivered : 0;
  if (remaining == 0) Throw(CZImageInfoException::EX_SCANNER);
  ScanNextPass();
  m_pReadBuffer = buffer;
  struct Forget {
    void*& buffer;
    ~Forget() { buffer = nullptr; }
  } forget{m_pReadBuffer};
  ReadStraight(want < remaining ? want : remaining);
  m_dwBytesDelivered += m_dwLastRead;

  uint8_t* rows = static_cast<uint8_t*>(buffer);
  // The application gets red first: only blue-first rows are turned.
  const bool swap = m_wBitsPerPixel == 24 && !(m_dwDeviceInterleave & kSwappedRB);
  DWORD occupied = m_dwLastRead;
  if (!padded) {
    occupied = (m_dwLastRead / m_dwExactLineBytes) * rowBytes;
    if (swap)
      RepackRowsSwapRB(rows, m_dwExactLineBytes, rowBytes, occupied);
    else
      RepackRowsInPlace(rows, m_dwExactLineBytes, rowBytes, occupied, false);
  } else if (swap) {
    // Padded blue-first rows: every whole pixel of each row.
    for (DWORD at = 0; at + rowBytes <= occupied; at += rowBytes) SwapRedBlue(rows + at, m_dwExactLineBytes);
  }
  if ((m_dwDeviceInterleave & kBottomUp) && occupied == m_dwDeviceHeight * rowBytes)
    ReverseRowsInPlace(rows, m_dwDeviceHeight, rowBytes, false);
  m_dwLastRead = occupied;
  if (m_dwBytesDelivered >= total) {
    m_pDriver->StopScan();
    m_bMemoryStarted = 0;
    m_wPaletteMethod = 0;
  }
  return m_dwLastRead;
}

void CImageInfo::BeginLinePasses() {
  FreeReadBuffer();
  // The reads a scan of these lines into the store would make.
  const DWORD chunk = PlanStoreReads().chunk;
  // Less memory than one row of three colour lines.
  if (chunk < m_dwExactLineBytes) Throw(kExMemory);
  AllocateReadBuffer(chunk);
  m_dwChunkSize = chunk;
  ScanPassCount((m_dwDeviceImageBytes + chunk - 1) / chunk);
  m_dwBytesDelivered = 0;
  m_dwHeldBytes = 0;
}

const BYTE* CImageInfo::NextLineRow() {
  if (m_dwHeldBytes < m_dwExactLineBytes) ReadLinePass();
  const BYTE* row = static_cast<const BYTE*>(m_pReadBuffer) + m_dwHeldAt;
  m_dwHeldAt += m_dwExactLineBytes;
  m_dwHeldBytes -= m_dwExactLineBytes;
  return row;
}

void CImageInfo::ReadLinePass() {
  const DWORD line = m_dwExactLineBytes;
  const DWORD total = m_dwDeviceHeight * line;
  const DWORD left = total > m_dwBytesDelivered ? total - m_dwBytesDelivered : 0;
  const DWORD whole = m_dwChunkSize - m_dwChunkSize % line;
  const DWORD pass = whole < left ? whole : left;
  if (pass == 0) Throw(CZImageInfoException::EX_SCANNER);
  BYTE* const start = static_cast<BYTE*>(m_pReadBuffer);
  struct Back {
    void*& buffer;
    BYTE* start;
    ~Back() { buffer = start; }
  } back{m_pReadBuffer, start};
  DWORD got = 0;
  while (got < pass) {
    m_pReadBuffer = start + got;
    m_dwPassRemainder = pass - got;
    ReadWholeLines(m_dwPlaneLineBytes);
    got += m_dwLastRead < m_dwPassRemainder ? m_dwLastRead : m_dwPassRemainder;
  }
  m_dwPassRemainder = 0;
  m_dwBytesDelivered += got;
  m_dwHeldAt = 0;
  m_dwHeldBytes = got;
}

DWORD CImageInfo::ReadStripOfLines(void* buffer, DWORD size) {
  const DWORD rowBytes = GetRowBytes();
  const DWORD width = m_dwPlaneLineBytes;
  const DWORD rows = rowBytes ? size / rowBytes : 0;
  // A buffer without room for one row: nothing can be read into it.
  if (rows == 0 || width == 0 || 3 * width > rowBytes) Throw(CZImageInfoException::EX_SCANNER);
  if (!m_bMemoryStarted) {
    BeginLinePasses();
    m_dwRowsDelivered = 0;
    m_bMemoryStarted = 1;
  }
  if (m_dwRowsDelivered >= m_dwDeviceHeight) Throw(CZImageInfoException::EX_SCANNER);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  DWORD placed = 0;
  while (placed < rows && m_dwRowsDelivered < m_dwDeviceHeight) {
    const BYTE* in = NextLineRow();
    // The first line is the first byte of a BMP row (blue), as the store
    // puts them together; the application's pixels are red first.
    imagepx::InterleaveLines(out, in + 2 * width, in + width, in, width);
    std::memset(out + 3 * width, 0, rowBytes - 3 * width);
    out += rowBytes;
    ++m_dwRowsDelivered;
    ++placed;
  }
  m_dwLastRead = placed * rowBytes;
  if (m_dwRowsDelivered >= m_dwDeviceHeight) {
    m_pDriver->StopScan();
    FreeReadBuffer();
    m_bMemoryStarted = 0;
    m_wPaletteMethod = 0;
  }
  return m_dwLastRead;
}

DWORD CImageInfo::ReadStripFromStore(void* buffer, DWORD size) {
  CImageStore& store = *m_pStore;
  if (!m_bMemoryStarted) {
    FileTransfer();
    m_wWorkFlags = kTransform;
    store.OpenRead(GetImageFilePath().c_str());
    // The end of the finished image, as the store holds it.
    m_dwStoreImageBytes = store.GetLineSize() * store.GetLength();
    m_bMemoryStarted = 1;
  }
  m_dwLastRead = store.GetBytes(size, buffer);
  m_dwBytesDelivered += m_dwLastRead;
  if (m_dwBytesDelivered >= m_dwStoreImageBytes || m_dwLastRead == 0) {
    store.Close();
    m_bMemoryStarted = 0;
  }
  return m_dwLastRead;
}

// ---------------------------------------------------------------------------
// A stored image

HGLOBAL CImageInfo::LoadImageFile() {
  try {
    if (!afx::IsReadable(m_pStore)) {
      zb::Raise(MakeException(CZImageInfoException::EX_NO_IMAGE_FILE, IDS_LOC_LOAD));
    }
    std::string path = GetImageFilePath();
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    m_pStore->OpenRead(path.c_str());
    HGLOBAL dib = nullptr;
    try {
      dib = m_pStore->GetDIB();
    } catch (...) {
      afx::CatchAllVoid([&] { m_pStore->Close(); });
      throw;
    }
    m_pStore->Close();
    return dib;
  } catch (CException* e) {
    DWORD code;
    if (zb::IsMemoryException(e))
      code = kExMemory;
    else if (e && e->IsKindOf(RUNTIME_CLASS(CZImageException)))
      code = CZImageInfoException::EX_IMAGE_FILE;
    else
      throw;
    e->Delete();
    zb::Raise(MakeException(code, IDS_LOC_LOAD));
  }
}
