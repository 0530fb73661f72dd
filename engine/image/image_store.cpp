/*
 * Holds one uncompressed BMP file on disk and moves headers, colour tables and rows between it and
 * the caller's memory. m_wMode governs the order of calls: an open takes the store from closed to
 * writing or reading, and SetSize must follow OpenWrite because it lays out and writes the header.
 * Rows lie bottom up in the file, so m_dwPosition starts at m_dwEnd and moves down towards
 * m_dwBegin. m_buffer is shared scratch space for headers, row swaps and colour reduction, so
 * nothing in it outlasts the next step that uses it. Failures are raised as CZImageException
 * pointers owned by the store.
 */
#include "image_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "afx/catchall.h"
#include "dib_util.h"
#include "image_edge.h"
#include "image_progress.h"
#include "image_quantize.h"
#include "image_texts.h"

using E = CZImageException;
namespace T = imagetext;

// ---------------------------------------------------------------------------
// The file

CImageFile::CImageFile(const char* name, bool create) {
  // A null name gives an object that has failed from the start, which CheckFile turns into an
  // exception. Creating empties a file that already exists, while opening needs one that is there.
  m_hFile = name ? CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr)
                 : INVALID_HANDLE_VALUE;
}

CImageFile::~CImageFile() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
}

bool CImageFile::Seek(uint32_t offset) {
  if (Failed()) return false;
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(m_hFile, to, nullptr, FILE_BEGIN)) {
    // -1 marks the position as unknown; Read and Write then leave it alone until a Seek succeeds.
    m_nPos = -1;
    return false;
  }
  m_nPos = offset;
  return true;
}

// A failed read counts as 0 bytes and a short one returns what arrived, so the caller has to
// compare the result with count, as ReadBytes does.
uint32_t CImageFile::Read(void* buffer, uint32_t count) {
  if (Failed()) return 0;
  DWORD got = 0;
  if (!ReadFile(m_hFile, buffer, count, &got, nullptr)) got = 0;
  if (m_nPos >= 0) m_nPos += got;
  return got;
}

uint32_t CImageFile::Write(const void* buffer, uint32_t count) {
  if (Failed()) return 0;
  DWORD put = 0;
  if (!WriteFile(m_hFile, buffer, count, &put, nullptr)) put = 0;
  if (m_nPos >= 0) m_nPos += put;
  return put;
}

// A failure also gives 0, which ReadHeader refuses as shorter than the 54 header bytes.
uint64_t CImageFile::Size() const {
  LARGE_INTEGER size;
  if (Failed() || !GetFileSizeEx(m_hFile, &size)) return 0;
  return (uint64_t)size.QuadPart;
}

// ---------------------------------------------------------------------------
// Construction and destruction

CImageStore::CImageStore(CErrorLog* log) {
  // A store that fails to come to be leaves nothing that points at it: the
  // exception that leaves is logged already and loses its owner.
  auto release = [&] {
    // The destructor does not run for an object whose constructor threw, so whatever was taken up
    // to that point has to be given back here.
    FreeBlock(m_buffer);
    delete m_pLog;
    m_pLog = nullptr;
  };
  try {
    m_pLog = new ImageLog(log);
    m_strReadingCaption = T::Text(T::ReadingData);
    m_strWritingCaption = T::Text(T::WritingData);
    m_buffer = AllocateBlock(kMinBufferSize);
  } catch (CZException* e) {
    if (e->GetOwner() == this || e->GetOwner() == m_pLog) e->SetOwner(nullptr);
    release();
    throw;
  } catch (std::bad_alloc&) {
    // Turned into the store's own exception type, so callers meet one kind of failure. The owner
    // is null because this object will not exist.
    release();
    throw new E(nullptr, E::EX_MEMORY);
  }
}

// A store destroyed while still open deletes its file from disk, even one opened only for reading;
// call Close first to keep the file. The log goes last because the steps before it write to it.
CImageStore::~CImageStore() {
  afx::CatchAllVoid([&] {
    if (m_pFile || m_wMode != ModeClosed) CloseAndRemove();
  });
  // CloseAndRemove raises before it frees anything when the mode is already closed, so a file
  // object may still be here. After a normal run the pointer is null and this does nothing.
  delete m_pFile;
  m_pFile = nullptr;
  FreeBlock(m_buffer);
  if (m_bOwnsDialog && m_pProgress) {
    afx::CatchAllVoid([&] {
      m_pLog->WriteId(T::ReleasingProgress);
      DumpInfo();
    });
    DeleteOwnDialog();
  }
  afx::CatchAllVoid([&] {
    m_pLog->WriteId(T::ReleasingImage);
    DumpInfo();
  });
  delete m_pLog;
}

void CImageStore::DeleteOwnDialog() {
  if (m_pProgress) {
    const ImageProgressOps* ops = GetImageProgressOps();
    if (ops && ops->destroy) ops->destroy(m_pProgress);
  }
  m_pProgress = nullptr;
}

void CImageStore::CloseAndRemove() {
  if (m_wMode == ModeClosed) Raise(E::EX_OUT_OF_SEQ);
  if (!m_pFile) return;
  // The handle has to be closed before DeleteFileA: it was opened without delete sharing, so
  // deleting the file would be refused while it is held.
  delete m_pFile;
  m_pFile = nullptr;
  if (!m_strFileName.empty() && !::DeleteFileA(m_strFileName.c_str())) {
    // Taken at once, before another system call can replace the error code.
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      Raise(E::EX_FILE_NOT_FOUND);
    if (error == ERROR_ACCESS_DENIED) Raise(E::EX_FILE_READ_ONLY);
    Raise(E::EX_FILE);
  }
  m_strFileName.clear();
  m_wMode = ModeClosed;
}

// ---------------------------------------------------------------------------
// Writing

void CImageStore::ResetAppendState() {
  m_dwCarry = 0;
  m_qwInputDone = 0;
}

// A store that is reading is closed first, but one that is writing is refused by CheckMode. The
// flag is set only after that check, so the callers' cleanup does not drop a file still being
// written when the open is turned down.
void CImageStore::OpenFile(const char* name, bool write, bool* opened) {
  if (m_wMode == ModeRead || m_wMode == ModeReading) Close();
  CheckMode(ModeClosed);
  *opened = true;
  m_pFile = new CImageFile(name, write);
  CheckFile(m_pFile);
}

BOOL CImageStore::OpenWrite(const char* name) {
  bool opened = false;
  return Edge(
      [&] {
        OpenFile(name, true, &opened);
        // Mode and name are set after OpenFile because closing an earlier file in there clears
        // both. Nothing is written to the file yet; that waits for SetSize.
        m_wMode = ModeWrite;
        m_strFileName = name;
        // A store used before starts from an empty image.
        m_dwBegin = m_dwEnd = m_dwPosition = 0;
        m_dwLength = m_dwWidth = m_dwLineSize = 0;
        ResetAppendState();
        m_pLog->WriteId(T::OpenedForWrite);
        return TRUE;
      },
      [&] {
        if (opened) DropFile();
      });
}

BOOL CImageStore::OpenWriteTemp(const char* directory) {
  std::string dir = directory ? directory : "";
  std::string name;
  try {
    MakeTempFileName(dir.c_str(), &name, nullptr);
  } catch (std::bad_alloc&) {
    Raise(E::EX_MEMORY);
  }
  // Directory and generated name are joined as they are; no separator is added here.
  return OpenWrite((dir + name).c_str());
}

void CImageStore::SetResolution(uint16_t xDpi, uint16_t yDpi) {
  m_dwXRes = xDpi;
  m_dwYRes = yDpi;
}

// Bit 0x80 is masked off first, so 2 and 0x82 get the same answer.
static bool WithoutReduction(uint16_t interleave) {
  uint16_t code = interleave & ~0x80;
  return code == 2 || code == 4 || code == 32;
}

// SetSize picks the file's depth from this setting, so a call made after SetSize does not change
// the header already written.
void CImageStore::SetColorReduction(uint16_t on, uint16_t method) {
  m_bColorReduction = on;
  m_wReductionMethod = method;
  // Colour lines and planes are never reduced on the way in, whichever of
  // the two settings comes first.
  if (WithoutReduction(m_wInterleave)) m_bColorReduction = m_wReductionMethod = 0;
}

// Has to come after OpenWrite and before SetSize, which uses the sample count to choose the depth
// and the colour table.
void CImageStore::SetColorInterleave(uint16_t samples, uint16_t interleave) {
  Edge([&] {
    CheckMode(ModeWrite);
    m_wSamplesPerPixel = samples;
    m_wInterleave = interleave;
    if (WithoutReduction(interleave)) m_bColorReduction = m_wReductionMethod = 0;
    m_nChannel = ((interleave & ~0x80) == 32) ? 2 : 0;
    m_pLog->WriteFieldId(T::InputInterleave, interleave);
  });
}

// Room for three rows, or kMinBufferSize if that is more. The product is taken in 64 bits and
// capped: a line size of 0x60000000 gives 0x120000000, which becomes 0xFFFFFFFF instead of
// wrapping to a small number.
uint32_t CImageStore::MinimumBufferSize() const {
  uint64_t rows = 3ull * m_dwLineSize;
  return (uint32_t)std::max<uint64_t>(kMinBufferSize, std::min<uint64_t>(rows, 0xFFFFFFFFull));
}

// The row buffer holds at least `size` bytes; growing it is all this does.
void CImageStore::EnsureBuffer(uint32_t size) {
  // Both sizes are compared because GrowBuffer sets m_dwBufferSize before it allocates, so the two
  // can differ after a failure. Growing does not keep the old contents.
  if (m_buffer.data && m_dwBufferSize >= size && m_buffer.size >= size) return;
  ResizeBuffer(size);
}

// The row buffer becomes `size` bytes, never fewer than the store needs; when
// that fails a buffer of the old size is restored before the failure goes on,
// so the store always has one.
void CImageStore::ResizeBuffer(uint32_t size) {
  size = std::max(size, MinimumBufferSize());
  uint32_t old = std::max(m_dwBufferSize, kMinBufferSize);
  try {
    // This frees the old block before allocating the new one, so a failure leaves m_buffer empty
    // and the handler below has to refill it.
    ReallocateBlock(m_buffer, size);
    m_dwBufferSize = size;
  } catch (...) {
    if (!m_buffer.data) {
      try {
        m_buffer = AllocateBlock(old);
        m_dwBufferSize = old;
      } catch (CException* e) {
        // A failure to restore is dropped here, so that the rethrow below passes on the first
        // failure and not this one.
        e->Delete();
      }
    }
    throw;
  }
}

// Settles the layout and writes the header, so colour settings and resolution must be in place by
// now. The fields are assigned only after the size checks have passed.
void CImageStore::SetSize(int32_t width, int32_t length, uint16_t bitsPerPixel) {
  Edge([&] {
    CheckMode(ModeWrite);
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
      Raise(E::EX_BAD_DATA_TYPE);
    // Sizes the file's 32-bit fields cannot hold are refused here, before
    // any arithmetic on them can wrap.
    if (width <= 0 || length <= 0) Raise(E::EX_ILLEGAL_SIZE);
    if ((((uint64_t)width * bitsPerPixel + 31) / 32) * 4 > 0xFFFFFFF0ull)
      Raise(E::EX_ILLEGAL_SIZE);
    uint16_t bpp = bitsPerPixel;
    // Three-sample 24-bit input is stored as 8-bit indexes when reduction is on, so every size
    // below follows the file's depth and not the input's.
    if (m_bColorReduction && bpp == 24 && m_wSamplesPerPixel == 3) bpp = 8;
    // Rows are padded to whole 32-bit words. A width of 101 gives 304 bytes at 24 bits (303
    // rounded up) and 104 bytes at 8 bits.
    uint64_t line = (((uint64_t)width * bpp + 31) / 32) * 4;
    // Four bytes per colour: 8 bytes at 1 bit, 64 at 4 bits, 1024 at 8 bits, and no table at 24
    // bits.
    uint64_t table = bpp == 24 ? 0 : (4u << bpp);
    if (54 + table + line * (uint64_t)length > 0xFFFFFFFFull) Raise(E::EX_ILLEGAL_SIZE);
    m_dwWidth = (uint32_t)width;
    m_dwLength = (uint32_t)length;
    m_wBitsPerPixel = bpp;
    m_wBytesPerPixel = (uint16_t)((bpp + 7) / 8);
    m_dwLineSize = (uint32_t)line;
    // Needs m_dwLineSize from just above, and has to come before WriteHeader, which builds the
    // header inside this buffer.
    EnsureBuffer(MinimumBufferSize());
    ResetAppendState();
    WriteHeader();
    m_pLog->WriteId(T::CreatingImage);
    DumpInfo();
  });
}

// Also sets m_dwEnd, which BuildInfoHeader needs for the image size, so this runs first and
// m_dwBegin must be known before it.
void CImageStore::BuildFileHeader(uint8_t* header) {
  m_dwEnd = m_dwLineSize * m_dwLength + m_dwBegin;
  BITMAPFILEHEADER h = {};
  // The letters "BM" as a little-endian word, the signature of a BMP file.
  h.bfType = 0x4D42;
  h.bfSize = m_dwEnd;
  h.bfOffBits = m_dwBegin;
  std::memcpy(header, &h, sizeof h);
}

void CImageStore::BuildInfoHeader(uint8_t* header) {
  WriteDIBInfoHeader(header, m_dwWidth, m_dwLength, m_wBitsPerPixel, m_dwEnd - m_dwBegin, m_dwXRes, m_dwYRes);
}

void CImageStore::BuildColorTable(uint8_t* table) {
  switch (m_wBitsPerPixel) {
    case 1:
      // Entry 0 is black and entry 1 white; the fourth byte of each entry is reserved and stays 0.
      std::memset(table, 0, 8);
      std::memset(table + 4, 255, 3);
      break;
    case 4:
      for (unsigned i = 0; i < 16; ++i) {
        uint8_t* e = table + 4 * i;
        // Multiplying by 17 spreads the 16 greys evenly over the byte range: 1 gives 17 and 15
        // gives 255.
        e[0] = e[1] = e[2] = (uint8_t)(17 * i);
        e[3] = 0;
      }
      break;
    case 8:
      // Three samples at 8 bits mean reduced colour, whose indexes need the matching colour table;
      // otherwise the index is the grey level itself.
      if (m_wSamplesPerPixel == 3) {
        imagepx::BuildReducedColorTable(table);
      } else {
        for (unsigned i = 0; i < 256; ++i) {
          uint8_t* e = table + 4 * i;
          e[0] = e[1] = e[2] = (uint8_t)i;
          e[3] = 0;
        }
      }
      break;
    default:
      break;
  }
}

void CImageStore::WriteHeader() {
  uint32_t table = m_wBitsPerPixel == 24 ? 0 : (4u << m_wBitsPerPixel);
  m_pLog->WriteTextNumber("    palette size: ", table);
  // Must be set before the headers are built, since both take offsets or sizes from it.
  m_dwBegin = 54 + table;
  BuildFileHeader(m_buffer.data);
  BuildInfoHeader(m_buffer.data + 14);
  BuildColorTable(m_buffer.data + 54);
  SeekWrite(0);
  WriteBytes(m_buffer.data, m_dwBegin);
  // The top row is the last one in the file, so the position starts at the end. Seeking past what
  // has been written is allowed and does not lengthen the file by itself.
  SeekWrite(m_dwEnd);
  m_dwPosition = m_dwEnd;
}

// Writing one byte at the last offset stretches the file to its full length, so a lack of disk
// space shows up early. With the data at 1078 and 10 rows of 104 bytes, the end is 2118 and the
// byte goes to 2117. That byte belongs to the top row, so call this before any rows are written.
BOOL CImageStore::ReserveFileSpace() {
  return Edge([&]() -> BOOL {
    CheckMode(ModeWrite);
    // OpenWrite zeroes m_dwEnd and SetSize fills it, so 0 means there is no size to reserve yet.
    if (m_dwEnd == 0) return FALSE;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    try {
      static const uint8_t zero = 0;
      SeekWrite(m_dwEnd - 1);
      WriteBytes(&zero, 1);
      SeekWrite(m_dwBegin);
    } catch (...) {
      SetCursor(old);
      throw;
    }
    SetCursor(old);
    return TRUE;
  });
}

// ---------------------------------------------------------------------------
// Reading

void CImageStore::ReadHeader(uint64_t fileSize) {
  // Everything the header says is checked against itself and against the
  // file's length before it sizes a buffer or a read: a damaged or foreign
  // file is refused, never read past its end.
  if (fileSize < 54) Raise(E::EX_FILE_READ);
  SeekRead(0);
  ReadBytes(m_buffer.data, 54);
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  std::memcpy(&fh, m_buffer.data, sizeof fh);
  std::memcpy(&ih, m_buffer.data + 14, sizeof ih);
  if (fh.bfType != 0x4D42 || ih.biSize != 40 || ih.biPlanes != 1 || ih.biCompression != BI_RGB)
    Raise(E::EX_BAD_DATA_TYPE);
  unsigned bpp = ih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) Raise(E::EX_BAD_DATA_TYPE);
  // A negative height marks a top-down bitmap; it is refused because the reading code takes rows
  // to be stored bottom up.
  if (ih.biWidth <= 0 || ih.biHeight <= 0) Raise(E::EX_BAD_DATA_TYPE);
  // A colour count of 0 stands for a full table, such as 256 entries at 8 bits.
  uint64_t colours = ih.biClrUsed ? ih.biClrUsed : (bpp <= 8 ? (1u << bpp) : 0);
  if (colours > 256 || (bpp <= 8 && colours > (1u << bpp))) Raise(E::EX_BAD_DATA_TYPE);
  uint64_t begin = fh.bfOffBits;
  // The pixels must follow the colour table directly: 16 colours put them at 54 + 64 = 118.
  // Together with the limit of 256 colours this keeps the table read below to 1024 bytes at most.
  if (begin != 54 + 4 * colours) Raise(E::EX_BAD_DATA_TYPE);
  // Worked out in 64 bits, so that a huge width and height cannot wrap round to an end that looks
  // small enough.
  uint64_t line = (((uint64_t)(uint32_t)ih.biWidth * bpp + 31) / 32) * 4;
  uint64_t end = begin + line * (uint64_t)(uint32_t)ih.biHeight;
  if (end > 0xFFFFFFFFull) Raise(E::EX_BAD_DATA_TYPE);
  // A file longer than its image is accepted and the extra bytes are ignored.
  if (end > fileSize) Raise(E::EX_FILE_READ);

  // Continues from where the 54-byte read stopped, so no seek is needed.
  if (begin > 54) ReadBytes(m_buffer.data + 54, (uint32_t)(begin - 54));
  uint16_t samples = 1;
  if (bpp == 24) {
    samples = 3;
  } else {
    for (uint64_t i = 0; i < colours; ++i) {
      const uint8_t* e = m_buffer.data + 54 + 4 * i;
      // One entry with unequal components makes this a three-sample image; a table of pure greys
      // leaves it at one sample.
      if (e[0] != e[1] || e[1] != e[2]) {
        samples = 3;
        break;
      }
    }
  }
  // The image fields change only from here on, so a refused file leaves them as they were.
  m_dwBegin = (uint32_t)begin;
  m_dwWidth = (uint32_t)ih.biWidth;
  m_dwLength = (uint32_t)ih.biHeight;
  m_wBitsPerPixel = (uint16_t)bpp;
  m_wBytesPerPixel = (uint16_t)((bpp + 7) / 8);
  // Pixels per metre become dots per inch at 39.37 inches to the metre: 11811 * 100 / 3937 gives
  // 300. Zero or negative values are stored as 0, meaning not given.
  m_dwXRes = ih.biXPelsPerMeter > 0 ? (uint32_t)((uint64_t)ih.biXPelsPerMeter * 100 / 3937) : 0;
  m_dwYRes = ih.biYPelsPerMeter > 0 ? (uint32_t)((uint64_t)ih.biYPelsPerMeter * 100 / 3937) : 0;
  m_wSamplesPerPixel = samples;
  m_wInterleave = 1;
  m_dwLineSize = (uint32_t)line;
  m_dwEnd = (uint32_t)end;
  m_dwPosition = 0;
  m_dwWriteBytes = 0;
  m_wTransform = 0;
  m_bUseMemory = 0;
  ResetAppendState();
  // Growing discards the buffer's contents, so this waits until the header and colour table have
  // been used.
  EnsureBuffer(MinimumBufferSize());
}

BOOL CImageStore::OpenRead(const char* name) {
  bool opened = false;
  auto cleanup = [&] {
    if (opened) DropFile();
  };
  try {
    return Edge(
        [&] {
          OpenFile(name, false, &opened);
          ReadHeader(m_pFile->Size());
          m_wMode = ModeRead;
          m_strFileName = name;
          m_pLog->WriteId(T::OpenedForRead);
          return TRUE;
        },
        cleanup);
  } catch (CZImageException* e) {
    // DropFile can be repeated without harm, because it nulls m_pFile the first time.
    cleanup();
    // CheckFile reports a file that could not be opened with the general code; callers of OpenRead
    // get the more exact one.
    if (ImageErrorCode(e) == E::EX_FILE) e->SetCode(E::EX_FILE_OPEN);
    e->Log();
    throw;
  }
}

// Replaces the rotation but keeps bit 0x80, which SetMirror controls; SetMirror in turn clears
// only that bit, so the two can be called in either order.
void CImageStore::SetRotation(uint16_t code) { m_wTransform = code | (m_wTransform & 0x80); }

void CImageStore::SetMirror(uint16_t code) { m_wTransform = code | (m_wTransform & 0xFF7F); }

// A DIB in memory is the BMP file without its 14-byte file header, so the read starts at offset 14
// and covers the rest up to m_dwEnd. The caller owns the handle returned. It is refused while a
// GetBytes pass is unfinished, since the mode is then ModeReading.
HGLOBAL CImageStore::GetDIB() {
  ImageBlock block;
  return BlockEdge(block, [&]() -> HGLOBAL {
    CheckMode(ModeRead);
    if (m_dwEnd - 14 > kMaxDIB) Raise(E::EX_ILLEGAL_SIZE);
    m_pLog->WriteId(T::ImageGetting);
    if (m_wTransform != 0) return TransformToMemory();
    block = AllocateBlock(m_dwEnd - 14);
    SeekRead(14);
    ReadBytes(block.data, m_dwEnd - 14);
    HGLOBAL handle = ReleaseBlock(block);
    m_pLog->WriteId(T::ImageGot);
    return handle;
  });
}

// Hands out whole rows, top row first, and carries on where the last call stopped. With the data
// from 1078 to 2118, rows of 104 bytes and max 500, three calls return 416, 416 and 208 bytes
// while the position goes 1702, 1286, 1078. The mode then returns to ModeRead and a further call
// starts again at the top, so the caller must count rows rather than wait for 0. A max below one
// row also returns 0.
uint32_t CImageStore::GetBytes(uint32_t max, void* buffer) {
  return Edge([&]() -> uint32_t {
    m_pLog->WriteIdNumber(T::BytesGetting, max);
    if (m_wMode != ModeRead && m_wMode != ModeReading) Raise(E::EX_OUT_OF_SEQ);
    if (m_wMode == ModeRead) {
      m_wMode = ModeReading;
      m_dwPosition = m_dwEnd;
    }
    uint32_t rows = std::min(max / m_dwLineSize, (m_dwPosition - m_dwBegin) / m_dwLineSize);
    uint32_t bytes = rows * m_dwLineSize;
    if (rows) {
      // One read for the whole block, then the rows turned top row first.
      uint8_t* out = static_cast<uint8_t*>(buffer);
      m_dwPosition -= bytes;
      SeekRead(m_dwPosition);
      ReadBytes(out, bytes);
      uint8_t* tmp = m_buffer.data;
      // Swaps the outer rows and works inwards, leaving an odd middle row in place. The check for
      // zero rows above keeps rows - 1 from wrapping.
      for (uint32_t i = 0, j = rows - 1; i < j; ++i, --j) {
        uint8_t* a = out + (size_t)i * m_dwLineSize;
        uint8_t* b = out + (size_t)j * m_dwLineSize;
        std::memcpy(tmp, a, m_dwLineSize);
        std::memcpy(a, b, m_dwLineSize);
        std::memcpy(b, tmp, m_dwLineSize);
      }
    }
    if (m_dwPosition == m_dwBegin) m_wMode = ModeRead;
    m_pLog->WriteId(T::BytesGot);
    return bytes;
  });
}

// The size returned is that of a full table for the depth, even when the file holds fewer colours.
// An 8-bit file with 16 colours has its pixels at 118, so 64 bytes are read and the other 960 stay
// zero. The caller frees the handle; passing null asks for the size alone. It may be called
// between GetBytes calls, which seek before they read.
uint32_t CImageStore::GetPalette(HGLOBAL* palette) {
  ImageBlock block;
  return Edge([&]() -> uint32_t {
    if (m_wMode != ModeRead && m_wMode != ModeReading) Raise(E::EX_OUT_OF_SEQ);
    uint32_t size = m_wBitsPerPixel <= 8 ? (4u << m_wBitsPerPixel) : 0;
    m_pLog->WriteIdNumber(T::PaletteSizeGetting, size);
    if (palette) *palette = nullptr;
    if (size) {
      block = AllocateBlock(size);
      std::memset(block.data, 0, size);
      SeekRead(54);
      ReadBytes(block.data, std::min(size, m_dwBegin - 54));
      HGLOBAL handle = ReleaseBlock(block);
      if (palette)
        *palette = handle;
      else
        GlobalFree(handle);
    }
    m_pLog->WriteId(T::PaletteGot);
    return size;
  }, [&] { FreeBlock(block); });
}

BOOL CImageStore::Close() {
  return Edge([&] {
    if (m_wMode == ModeClosed) Raise(E::EX_OUT_OF_SEQ);
    DropFile();
    return TRUE;
  });
}

// The file object goes, the file stays on disk.
void CImageStore::DropFile() {
  // Works with no file open too, since deleting null does nothing. The image's sizes keep their
  // values until the next open.
  delete m_pFile;
  m_pFile = nullptr;
  m_strFileName.clear();
  m_wMode = ModeClosed;
  ResetAppendState();
}

// ---------------------------------------------------------------------------
// Settings

void CImageStore::SetProgressMode(uint16_t mode) { m_wProgressMode = mode; }

// The store destroys only dialogs it made itself, so its own goes before the pointer is replaced.
// Passing null lets BeginProgress create one again, and passing a dialog switches progress on if
// it was off.
void CImageStore::SetProgressDialog(CEngineProgressDlg* dialog) {
  if (m_bOwnsDialog) DeleteOwnDialog();
  m_pProgress = dialog;
  if (dialog) {
    m_bOwnsDialog = 0;
    if (m_wProgressMode == 0) m_wProgressMode = 1;
  } else {
    m_bOwnsDialog = 1;
  }
}

void CImageStore::SetProgressCaption(const char* text, BOOL force) {
  Edge([&] {
    // Without force the first caption stays until EndProgress clears it.
    if (force || m_strCaption.empty()) m_strCaption = text ? text : "";
  });
}

void CImageStore::SetUseMemory(uint16_t flag) {
  m_bUseMemory = flag;
  Edge([&] {
    m_pLog->Write(flag ? "-IMGMSG: Using available memory." : "-IMGMSG: Using minimum memory.");
  });
}

void CImageStore::SetLog(CErrorLog* log) {
  ImageLog* fresh = nullptr;
  // Built before the old log is deleted, so that a failure here still finds the old one in place.
  Edge([&] { fresh = new ImageLog(log); });
  delete m_pLog;
  m_pLog = fresh;
}

// ---------------------------------------------------------------------------
// Services

void CImageStore::CheckMode(uint16_t mode) {
  if (m_wMode != mode) Raise(E::EX_OUT_OF_SEQ);
}

void CImageStore::CheckFile(CImageFile*& file) {
  if (!file || file->Failed()) {
    // The pointer is taken by reference, so the caller's own copy is nulled and cannot be deleted
    // twice.
    delete file;
    file = nullptr;
    Raise(E::EX_FILE);
  }
}

CZImageException* CImageStore::MakeException(uint32_t code) { return new E(this, code); }

void CImageStore::Raise(uint32_t code) { zb::Raise(MakeException(code)); }

void CImageStore::SeekRead(uint32_t offset) {
  if (!m_pFile || !m_pFile->Seek(offset)) Raise(E::EX_FILE_SEEK);
}

void CImageStore::SeekWrite(uint32_t offset) {
  if (!m_pFile || !m_pFile->Seek(offset)) Raise(E::EX_FILE_SEEK);
}

void CImageStore::ReadBytes(void* buffer, uint32_t count) {
  if (!count) return;
  // A short read is a failure too, so callers can rely on the whole count having arrived.
  if (!m_pFile || m_pFile->Read(buffer, count) != count) Raise(E::EX_FILE_READ);
}

// Goes out in pieces of at most kWritePiece bytes; a failure part way leaves the earlier pieces in
// the file.
void CImageStore::WriteBytes(const void* buffer, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  while (count) {
    uint32_t piece = std::min(count, kWritePiece);
    if (!m_pFile || m_pFile->Write(p, piece) != piece) Raise(E::EX_FILE_WRITE);
    p += piece;
    count -= piece;
  }
}

ImageBlock CImageStore::AllocateBlock(uint32_t size) {
  ImageBlock block;
  // A movable block of 0 bytes would come back discarded, with nothing to lock, so at least one
  // byte is asked for. The block stays locked while the store uses it, which keeps it from being
  // moved or discarded.
  block.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, size ? size : 1);
  if (block.handle) block.data = static_cast<uint8_t*>(GlobalLock(block.handle));
  if (!block.data) {
    if (block.handle) GlobalFree(block.handle);
    Raise(E::EX_MEMORY);
  }
  block.size = size;
  try {
    m_pLog->WriteIdNumber(T::Allocated, size);
  } catch (...) {
    // Logging can raise, and no one else knows the handle yet, so it would be lost without this.
    FreeBlock(block);
    throw;
  }
  return block;
}

void CImageStore::FreeBlock(ImageBlock& block) {
  if (block.handle) {
    if (block.data) GlobalUnlock(block.handle);
    GlobalFree(block.handle);
  }
  // Emptying the block makes a second call harmless, which the cleanup paths count on.
  block = ImageBlock();
}

// Passes ownership of the unlocked handle to the caller. The emptied block makes a later FreeBlock
// do nothing, so the handle is not freed under its new owner.
HGLOBAL CImageStore::ReleaseBlock(ImageBlock& block) {
  HGLOBAL handle = block.handle;
  if (handle && block.data) GlobalUnlock(handle);
  block = ImageBlock();
  return handle;
}

void CImageStore::ReallocateBlock(ImageBlock& block, uint32_t size) {
  // Freed first so that old and new never take up memory together; the contents are lost, and a
  // failed allocation leaves the block empty.
  FreeBlock(block);
  block = AllocateBlock(size);
}

void CImageStore::GrowBuffer(uint32_t size, CImageStore* second) {
  if (!m_bUseMemory) return;
  // Never below what the conversions of either store need.
  size = std::max(size, MinimumBufferSize());
  if (second) size = std::max(size, second->MinimumBufferSize());
  bool failed = false;
  try {
    m_dwBufferSize = size;
    ReallocateBlock(m_buffer, size);
    if (second) second->ReallocateBlock(second->m_buffer, size);
  } catch (CException* e) {
    e->Delete();
    failed = true;
  } catch (std::bad_alloc&) {
    failed = true;
  }
  if (!failed) return;
  // Whatever went wrong, both go on with the smallest buffers.
  for (CImageStore* store : {this, second}) {
    if (!store) continue;
    store->m_dwBufferSize = store->MinimumBufferSize();
    // This runs outside the try above, so running out of memory even for the smallest buffer goes
    // on to the caller.
    store->ReallocateBlock(store->m_buffer, store->m_dwBufferSize);
  }
  // Switched off so that this store does not try the larger size again until someone asks for it.
  SetUseMemory(0);
}

void CImageStore::ResetBuffer() {
  if (!m_bUseMemory) return;
  m_dwBufferSize = MinimumBufferSize();
  ReallocateBlock(m_buffer, m_dwBufferSize);
}

// ---------------------------------------------------------------------------
// Progress

void CImageStore::BeginProgress(const char* caption, uint32_t range) {
  // Mode 0 shows nothing, and mode 2 shows progress only for large images.
  if (m_wProgressMode == 0 || (m_wProgressMode == 2 && !m_bLargeImage)) return;
  const ImageProgressOps* ops = GetImageProgressOps();
  if (m_bOwnsDialog) {
    DeleteOwnDialog();
    if (ops && ops->create) m_pProgress = ops->create();
  }
  // A caption set beforehand wins over the one passed in.
  if (m_strCaption.empty()) m_strCaption = caption ? caption : "";
  if (m_pProgress && ops) {
    if (ops->setTitle) ops->setTitle(m_pProgress, m_strCaption.c_str());
    if (ops->setRange) ops->setRange(m_pProgress, range);
  }
}

void CImageStore::BeginProgressId(unsigned textId, uint32_t range) {
  std::string caption = T::Text(textId);
  BeginProgress(caption.c_str(), range);
}

// Large images get a running value; for others, mode 1 only makes sure the dialog is shown.
void CImageStore::UpdateProgress(uint32_t value) {
  if (m_wProgressMode == 0 || !m_pProgress) return;
  const ImageProgressOps* ops = GetImageProgressOps();
  if (!ops) return;
  if (m_bLargeImage) {
    if (ops->setPercent) ops->setPercent(m_pProgress, value);
  } else if (m_wProgressMode == 1) {
    if (ops->show) ops->show(m_pProgress);
  }
}

void CImageStore::EndProgress() {
  if (m_bOwnsDialog && m_wProgressMode != 0) DeleteOwnDialog();
  // Cleared so that the next BeginProgress can use its own caption.
  m_strCaption.clear();
}

void CImageStore::ShowWorkCaption(bool reading) {
  const ImageProgressOps* ops = GetImageProgressOps();
  if (m_pProgress && m_bUseMemory && ops && ops->setTitle)
    ops->setTitle(m_pProgress, reading ? m_strReadingCaption.c_str() : m_strWritingCaption.c_str());
}

void CImageStore::RestoreCaption() {
  const ImageProgressOps* ops = GetImageProgressOps();
  if (m_pProgress && m_bUseMemory && ops && ops->setTitle)
    ops->setTitle(m_pProgress, m_strCaption.c_str());
}

// ---------------------------------------------------------------------------
// Dumps

void CImageStore::DumpImage() {
  m_pLog->Write("Image Dump:");
  m_pLog->Write(m_strFileName.c_str());
  m_pLog->WriteField("width:", m_dwWidth);
  m_pLog->WriteField("length:", m_dwLength);
  m_pLog->WriteField("line size:", m_dwLineSize);
  m_pLog->WriteField("bpp:", m_wBitsPerPixel);
  m_pLog->WriteField("cpp:", m_wSamplesPerPixel);
  m_pLog->WriteField("interleave:", m_wInterleave);
  m_pLog->WriteField("plane:", (uint16_t)m_nChannel);
  m_pLog->WriteField("begin:", m_dwBegin);
  m_pLog->WriteField("end:", m_dwEnd);
  m_pLog->WriteField("position:", m_dwPosition);
  m_pLog->WriteField("write_bytes:", m_dwWriteBytes);
  m_pLog->WriteField("transform:", m_wTransform);
  m_pLog->WriteField("mode:", m_wMode);
  m_pLog->WriteField("use memory:", m_bUseMemory);
  m_pLog->WriteField("buffer size:", m_dwBufferSize);
}

void CImageStore::DumpInfo() {
  m_pLog->Write("Image Info:");
  m_pLog->Write(m_strFileName.c_str());
  m_pLog->WriteField("width:", m_dwWidth);
  m_pLog->WriteField("length:", m_dwLength);
  m_pLog->WriteField("bpp:", m_wBitsPerPixel);
  m_pLog->WriteField("interleave:", m_wInterleave);
  m_pLog->WriteField("transform:", m_wTransform);
}

// ---------------------------------------------------------------------------
// Colour-reduction kernels

void CImageStore::QuantizeRow(uint8_t* dst, const uint8_t* src, uint16_t method,
                              uint32_t rowIndex) {
  // The kernel gets only the low 16 bits of the row number, so row 65537 is passed as 1, while
  // progress gets the full number.
  imagepx::QuantizeRow(dst, src, m_dwWidth, method, rowIndex & 0xFFFF, false);
  UpdateProgress(rowIndex);
}

void CImageStore::QuantizeRowSwapped(uint8_t* dst, const uint8_t* src, uint16_t method,
                                     uint32_t rowIndex) {
  imagepx::QuantizeRow(dst, src, m_dwWidth, method, rowIndex & 0xFFFF, true);
  UpdateProgress(rowIndex);
}

void CImageStore::QuantizeRows(uint8_t* dst, const uint8_t* src, uint32_t rows,
                               uint32_t dstStride, uint32_t srcStride, uint16_t method,
                               uint32_t firstRow) {
  // These two methods have the rest of each row cleared past m_dwWidth bytes: a width of 101 in a
  // stride of 104 zeroes bytes 101 to 103. Without this the padding would keep whatever the
  // destination held.
  bool pad = dstStride > m_dwWidth && (method == imagepx::MethodReduce ||
                                       method == imagepx::MethodDither);
  for (uint32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
    // firstRow keeps the numbering continuous when an image is converted in several blocks.
    QuantizeRow(dst, src, method, firstRow + r);
    if (pad) std::memset(dst + m_dwWidth, 0, dstStride - m_dwWidth);
  }
}

void CImageStore::QuantizeBufferRows(uint8_t* dst, uint32_t rows, uint32_t dstStride,
                                     uint16_t method, uint32_t firstRow) {
  // The source rows must already be in m_buffer, spaced m_dwLineSize apart.
  QuantizeRows(dst, m_buffer.data, rows, dstStride, m_dwLineSize, method, firstRow);
}
