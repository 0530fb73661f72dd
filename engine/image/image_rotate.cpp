// Rotation and mirroring of the stored image. The quarter turns turn source
// columns into output rows, a band of columns at a time; the row transforms
// turn chunks of whole rows in place. To a file the output goes through a
// second store, in bands and chunks that the free memory sizes; to memory the
// whole image becomes one packed DIB.
//
// Coordinates: x from the left, y from the top of the image as displayed;
// file row f is image row H - 1 - f (bottom row first).
#include <algorithm>
#include <cstring>

#include "afx/seams.h"
#include "dib_util.h"
#include "image_guard.h"
#include "image_orient.h"
#include "image_store.h"
#include "image_texts.h"

using E = CZImageException;
namespace T = imagetext;

namespace {

// What tells the transforms apart.
struct Transform {
  uint16_t code;
  unsigned startText, endText;
};

const Transform kTransforms[] = {
    {1, T::Rotating90, T::RotationDone},     {2, T::Rotating180, T::RotationDone},
    {4, T::Rotating270, T::RotationDone},    {0x80, T::Mirroring, T::MirroringDone},
    {0x81, T::Mirroring90, T::MirroringDone}, {0x82, T::Mirroring180, T::MirroringDone},
    {0x84, T::Mirroring270, T::MirroringDone},
};

const Transform& Of(uint16_t code) {
  for (const Transform& t : kTransforms)
    if (t.code == code) return t;
  return kTransforms[0];
}

// Quarter turns whose output store takes padded rows in file order (the first
// gathered column ends as the bottom row); the others take unpadded rows top
// row first.
bool PaddedRows(uint16_t code) { return code == 1 || code == 0x84; }
// Quarter turns that take each column from the top row down.
bool FromTop(uint16_t code) { return code == 1 || code == 0x81; }

inline uint32_t PaddedLine(uint64_t pixels, unsigned bpp) {
  return (uint32_t)((pixels * bpp + 31) / 32 * 4);
}
inline uint32_t RowBytes(uint64_t pixels, unsigned bpp) { return (uint32_t)((pixels * bpp + 7) / 8); }

}  // namespace

// ---------------------------------------------------------------------------
// Frames of the workers

// Both frames check the mode and write the worker's start and end lines.
template <class Body>
auto CImageStore::Logged(uint16_t code, Body& body) -> decltype(body()) {
  CheckMode(ModeRead);
  m_pLog->WriteId(Of(code).startText);
  auto result = body();
  m_pLog->WriteId(Of(code).endText);
  return result;
}

template <class Body>
auto CImageStore::FileWorker(uint16_t code, CImageStore*& out, ImageBlock& band, Body body)
    -> decltype(body()) {
  return Guard(
      true, [&] { return Logged(code, body); },
      [&] {
        delete out;  // a store still open removes its partly written file
        out = nullptr;
        FreeBlock(band);
      });
}

template <class Body>
auto CImageStore::MemoryWorker(uint16_t code, ImageBlock& block, Body body) -> decltype(body()) {
  return Guard(false, [&] { return Logged(code, body); }, [&] { FreeBlock(block); });
}

// The output store of a file worker, set up in the order the store needs.
// Only the plain turns (codes 1 and 2) keep the output's own progress.
void CImageStore::NewOutputStore(CImageStore*& out, const char* name, uint16_t code,
                                 uint16_t interleave, uint32_t width, uint32_t length) {
  // Writing over the image being read would destroy it before it is read.
  if (IsOwnFile(name)) Raise(E::EX_FILE);
  out = new CImageStore(m_pLog->GetLog());
  out->OpenWrite(name);
  out->SetColorInterleave(m_wSamplesPerPixel, interleave);
  out->SetResolution((uint16_t)m_dwXRes, (uint16_t)m_dwYRes);
  out->SetSize((int32_t)width, (int32_t)length, m_wBitsPerPixel);
  if (code != 1 && code != 2) out->SetProgressMode(0);
  CopyColorTableTo(out);
}

// The output keeps the source's colours: its colour table is the source's,
// whatever table SetSize wrote for the depth.
void CImageStore::CopyColorTableTo(CImageStore* out) {
  if (m_wBitsPerPixel > 8 || m_dwBegin <= 54) return;
  uint8_t table[1024];
  const uint32_t room = out->GetBegin() > 54 ? out->GetBegin() - 54 : 0;
  const uint32_t n = std::min<uint32_t>({m_dwBegin - 54, room, (uint32_t)sizeof table});
  if (!n) return;
  SeekRead(54);
  ReadBytes(table, n);
  out->SeekWrite(54);
  out->WriteBytes(table, n);
}

// With memory to use, the row buffer (and the output's, when given) grows
// to the smallest of the worker's share of the free memory, the largest
// buffer and what the image can use.
void CImageStore::GrowForTransform(uint64_t share, uint64_t limit, CImageStore* second) {
  if (!m_bUseMemory) return;
  GrowBuffer((uint32_t)std::min<uint64_t>({share, (uint64_t)kMaxDIB, limit}), second);
}

// The buffer size a whole-image operation found, restored afterwards.
void CImageStore::RestoreBuffer(uint32_t size) {
  if (m_bUseMemory)
    ResetBuffer();
  else if (m_dwBufferSize != size)
    ResizeBuffer(size);
}

// ---------------------------------------------------------------------------
// Helpers

uint32_t CImageStore::ReadColumnBand(uint32_t first, uint32_t firstRow, uint32_t rows, uint32_t strip) {
  const uint32_t L = m_dwLineSize, b = m_wBitsPerPixel;
  ShowWorkCaption(true);
  if (strip == 0) {
    // Whole rows, one read for all of them.
    const uint32_t offset = m_dwBegin + firstRow * L;
    if (!m_pFile || m_pFile->Tell() != (int64_t)offset) SeekRead(offset);
    ReadBytes(m_buffer.data, rows * L);
    RestoreCaption();
    return L;
  }
  if ((uint64_t)rows * strip > m_dwBufferSize) Raise(E::EX_ILLEGAL_SIZE);
  uint32_t offset = m_dwBegin + firstRow * L + (uint32_t)((uint64_t)first * b / 8);
  const uint32_t bytes = std::min(strip, RowBytes(m_dwWidth - first, b));
  uint8_t* to = m_buffer.data;
  for (uint32_t f = 0; f < rows; ++f, to += strip, offset += L) {
    if (!m_pFile || m_pFile->Tell() != (int64_t)offset) SeekRead(offset);
    ReadBytes(to, bytes);
  }
  RestoreCaption();
  return strip;
}

void CImageStore::PutBand(CImageStore* out, uint8_t* band, uint32_t bytes, uint32_t lastColumn) {
  ShowWorkCaption(false);
  out->Append(band, bytes);
  RestoreCaption();
  m_pWritePos = band;
  UpdateProgress(lastColumn);
}

void CImageStore::ReverseRow(uint8_t* destination, const uint8_t* source) {
  imagepx::ReverseRow(destination, source, m_dwWidth, m_wBitsPerPixel);
  const uint32_t used = RowBytes(m_dwWidth, m_wBitsPerPixel);
  if (used < m_dwLineSize) std::memset(destination + used, 0, m_dwLineSize - used);
}

// ---------------------------------------------------------------------------
// To a file

BOOL CImageStore::QuarterTurnToFile(const char* name, uint16_t code) {
  CImageStore* out = nullptr;
  ImageBlock band;
  return FileWorker(code, out, band, [&]() -> BOOL {
    const uint32_t W = m_dwWidth, H = m_dwLength;
    const unsigned b = m_wBitsPerPixel;
    const bool padded = PaddedRows(code), fromTop = FromTop(code);
    NewOutputStore(out, name, code, padded ? 16 : 1, H, W);

    if (m_bUseMemory) {
      const uint64_t F = afx::FreeMemory(), B = m_dwBufferSize, rest = F > B ? F - B : 0;
      const uint64_t share = padded ? rest / 4 : code == 4 ? F / 6 : rest / 6;
      const uint64_t limit = std::max<uint64_t>(m_dwEnd - m_dwBegin, out->GetEnd() - out->GetBegin());
      GrowForTransform(share, limit, padded ? nullptr : out);
    }
    band = AllocateBlock(m_dwBufferSize);
    m_pWritePos = band.data;

    // Band geometry: output rows of R bytes, n source columns per band (a
    // multiple of 8 for pixels narrower than a byte, so that every band
    // starts on a byte of the source rows), strips of T bytes.
    const uint32_t R = padded ? out->GetLineSize() : RowBytes(H, b);
    const uint32_t used = RowBytes(H, b), L = m_dwLineSize;
    uint64_t n = m_dwBufferSize / R;
    if (b % 8) n -= n % 8;
    // A buffer that holds no band would divide by zero below.
    if (n == 0) Raise(E::EX_ILLEGAL_SIZE);
    const uint64_t bandSize = std::min<uint64_t>(n * R, (uint64_t)W * R);
    n = bandSize / R;
    const uint32_t strip = RowBytes(n, b);
    // A band's source columns come either as whole rows, many in one read,
    // or as a strip of each row, a seek and a read per row: whole rows when
    // the strip is a good part of the row anyway (reading a file costs far
    // more per call than per byte). Chunks of whole rows start on a byte of
    // the output rows.
    uint32_t chunk = m_dwBufferSize / L;
    if (b % 8) chunk -= chunk % 8;
    const bool wholeRows = (uint64_t)strip * 8 >= L && chunk > 0;
    if (!wholeRows) chunk = H;
    const uint32_t block = imagepx::GatherBlock(b);

    for (uint32_t c0 = 0; c0 < W; c0 += (uint32_t)n) {
      const uint32_t columns = (uint32_t)std::min<uint64_t>(n, W - c0);
      // Output pixels i0 .. i0 + m - 1 of every output row of the band come
      // from file rows H - i0 - m .. H - i0 - 1 (from the top) or i0 .. i0 +
      // m - 1 (from the bottom).
      for (uint32_t i0 = 0; i0 < H; i0 += chunk) {
        const uint32_t m = std::min(chunk, H - i0);
        const uint32_t stride = ReadColumnBand(c0, fromTop ? H - i0 - m : i0, m, wholeRows ? 0 : strip);
        const uint8_t* from = m_buffer.data + (fromTop ? (size_t)(m - 1) * stride : 0);
        const ptrdiff_t step = fromTop ? -(ptrdiff_t)stride : (ptrdiff_t)stride;
        m_pReadPos = const_cast<uint8_t*>(from);
        for (uint32_t c = 0; c < columns; c += block) {
          m_pWritePos = band.data + (size_t)c * R + (size_t)i0 * b / 8;
          imagepx::GatherColumns(m_pWritePos, R, from, step, m, (wholeRows ? c0 : 0) + c,
                                 std::min(block, columns - c), b);
        }
        UpdateProgress(std::max<uint32_t>(c0 + (uint32_t)((uint64_t)columns * (i0 + m) / H), 1) - 1);
      }
      if (used < R)
        for (uint32_t q = 0; q < columns; ++q) std::memset(band.data + (size_t)q * R + used, 0, R - used);
      PutBand(out, band.data, columns * R, c0 + columns - 1);
    }

    ResetBuffer();
    out->Close();
    delete out;
    out = nullptr;
    FreeBlock(band);
    return TRUE;
  });
}

// Rows of the image turned in place: each row reversed (0x80), the order of
// the rows turned over (0x82), or both (2).
void CImageStore::TurnRows(uint8_t* rows, uint32_t count, uint16_t code) {
  const uint32_t L = m_dwLineSize;
  uint8_t* spare = m_buffer.data + (size_t)(m_dwBufferSize / L - 1) * L;  // the buffer's last row
  if (code == 0x80) {
    for (uint32_t f = 0; f < count; ++f) ReverseRow(rows + (size_t)f * L, rows + (size_t)f * L);
    return;
  }
  for (uint32_t f = 0, g = count - 1; f <= g && count; ++f, --g) {
    uint8_t* a = rows + (size_t)f * L;
    uint8_t* z = rows + (size_t)g * L;
    if (f == g) {
      if (code == 2) ReverseRow(a, a);
      break;
    }
    if (code == 2) {
      std::memcpy(spare, a, L);
      ReverseRow(a, z);
      ReverseRow(z, spare);
    } else {
      std::memcpy(spare, a, L);
      std::memcpy(a, z, L);
      std::memcpy(z, spare, L);
    }
  }
}

BOOL CImageStore::RowTransformToFile(const char* name, uint16_t code) {
  CImageStore* out = nullptr;
  ImageBlock none;
  return FileWorker(code, out, none, [&]() -> BOOL {
    const uint32_t H = m_dwLength, L = m_dwLineSize;
    // All three give the output its rows in file order, the first as its
    // bottom row: the mirror reads the source from the bottom row up, the
    // half turn and the flip from the top row down. Each chunk of rows is
    // turned in place in the row buffer.
    NewOutputStore(out, name, code, 16, m_dwWidth, H);
    const uint32_t all = out->GetEnd() - out->GetBegin();
    if (m_bUseMemory) GrowForTransform(afx::FreeMemory() / (code == 0x82 ? 4 : 6), all, nullptr);
    // Whole rows only, and one row of the buffer kept for the exchanges.
    const uint32_t chunkRows = m_dwBufferSize / L > 1 ? m_dwBufferSize / L - 1 : 0;
    if (chunkRows == 0) Raise(E::EX_ILLEGAL_SIZE);
    const bool fromTop = code != 0x80;
    m_dwPosition = fromTop ? m_dwEnd : m_dwBegin;
    for (uint32_t done = 0; done < H;) {
      const uint32_t rows = std::min(chunkRows, H - done);
      if (fromTop) m_dwPosition -= rows * L;
      ShowWorkCaption(true);
      SeekRead(m_dwPosition);
      ReadBytes(m_buffer.data, rows * L);
      RestoreCaption();
      m_pReadPos = m_pWritePos = m_buffer.data;
      TurnRows(m_buffer.data, rows, code);
      ShowWorkCaption(false);
      out->Append(m_buffer.data, rows * L);
      RestoreCaption();
      if (!fromTop) m_dwPosition += rows * L;
      done += rows;
      // The flip steps in percent of the pixel bytes, the others in rows.
      UpdateProgress(code == 0x82 ? (uint32_t)((uint64_t)done * 100 / H) : done - 1);
    }

    ResetBuffer();
    out->Close();
    delete out;
    out = nullptr;
    return TRUE;
  });
}

BOOL CImageStore::Rotate90ToFile(const char* name) { return QuarterTurnToFile(name, 1); }
BOOL CImageStore::Rotate270ToFile(const char* name) { return QuarterTurnToFile(name, 4); }
BOOL CImageStore::Mirror90ToFile(const char* name) { return QuarterTurnToFile(name, 0x81); }
BOOL CImageStore::Mirror270ToFile(const char* name) { return QuarterTurnToFile(name, 0x84); }
BOOL CImageStore::Rotate180ToFile(const char* name) { return RowTransformToFile(name, 2); }
BOOL CImageStore::MirrorToFile(const char* name) { return RowTransformToFile(name, 0x80); }
BOOL CImageStore::Mirror180ToFile(const char* name) { return RowTransformToFile(name, 0x82); }

// ---------------------------------------------------------------------------
// To memory

HGLOBAL CImageStore::QuarterTurnToMemory(uint16_t code) {
  ImageBlock block;
  return MemoryWorker(code, block, [&]() -> HGLOBAL {
    const uint32_t W = m_dwWidth, H = m_dwLength, L = m_dwLineSize;
    const unsigned b = m_wBitsPerPixel;
    const uint32_t outLine = PaddedLine(H, b), used = RowBytes(H, b);
    const uint32_t table = b == 24 ? 0 : (4u << b);
    const uint64_t image = (uint64_t)outLine * W;
    if (40 + table + image > 0xFFFFFFFFull) Raise(E::EX_ILLEGAL_SIZE);
    block = AllocateBlock((uint32_t)(40 + table + image));

    // The resolutions stay where they were: X is still the source's X.
    WriteDIBInfoHeader(block.data, H, W, (uint16_t)b, (uint32_t)image, m_dwXRes, m_dwYRes);
    if (table) {
      std::memset(block.data + 40, 0, table);
      SeekRead(54);
      ReadBytes(block.data + 40, std::min(table, m_dwBegin - 54));
    }

    const uint32_t previous = m_dwBufferSize;
    ResizeBuffer(m_dwEnd - m_dwBegin);
    SeekRead(m_dwBegin);
    ReadBytes(m_buffer.data, m_dwEnd - m_dwBegin);

    // Codes 1 and 0x84 fill the DIB from its bottom row up, 4 and 0x81 from
    // its top row down.
    const bool upward = PaddedRows(code), fromTop = FromTop(code);
    uint8_t* bits = block.data + 40 + table;
    const uint8_t* from = m_buffer.data + (fromTop ? (size_t)(H - 1) * L : 0);
    const ptrdiff_t step = fromTop ? -(ptrdiff_t)L : (ptrdiff_t)L;
    const ptrdiff_t pitch = upward ? (ptrdiff_t)outLine : -(ptrdiff_t)outLine;
    const uint32_t blockColumns = imagepx::GatherBlock(b);
    m_pReadPos = const_cast<uint8_t*>(from);
    for (uint32_t c = 0; c < W;) {
      const uint32_t k = std::min(blockColumns, W - c);
      m_pWritePos = bits + (size_t)(upward ? c : W - 1 - c) * outLine;
      imagepx::GatherColumns(m_pWritePos, pitch, from, step, H, c, k, b);
      if (used < outLine)
        for (uint32_t q = 0; q < k; ++q) std::memset(m_pWritePos + q * pitch + used, 0, outLine - used);
      c += k;
      UpdateProgress(c - 1);
    }

    RestoreBuffer(previous);
    return ReleaseBlock(block);
  });
}

HGLOBAL CImageStore::RowTransformToMemory(uint16_t code) {
  ImageBlock block;
  return MemoryWorker(code, block, [&]() -> HGLOBAL {
    // Header and colour table unchanged, then the rows, turned in place.
    block = AllocateBlock(m_dwEnd - 14);
    SeekRead(14);
    ReadBytes(block.data, m_dwEnd - 14);
    uint8_t* bits = block.data + (m_dwBegin - 14);
    // In slices, so that the progress display moves.
    const uint32_t H = m_dwLength, L = m_dwLineSize;
    if (code == 0x80) {
      for (uint32_t f = 0; f < H; f += 64) {
        TurnRows(bits + (size_t)f * L, std::min<uint32_t>(64, H - f), code);
        UpdateProgress(std::min<uint32_t>(f + 64, H) - 1);
      }
    } else {
      TurnRows(bits, H, code);
      UpdateProgress(H - 1);
    }
    return ReleaseBlock(block);
  });
}

HGLOBAL CImageStore::Rotate90ToMemory() { return QuarterTurnToMemory(1); }
HGLOBAL CImageStore::Rotate270ToMemory() { return QuarterTurnToMemory(4); }
HGLOBAL CImageStore::Mirror90ToMemory() { return QuarterTurnToMemory(0x81); }
HGLOBAL CImageStore::Mirror270ToMemory() { return QuarterTurnToMemory(0x84); }
HGLOBAL CImageStore::Rotate180ToMemory() { return RowTransformToMemory(2); }
HGLOBAL CImageStore::MirrorToMemory() { return RowTransformToMemory(0x80); }
HGLOBAL CImageStore::Mirror180ToMemory() { return RowTransformToMemory(0x82); }
