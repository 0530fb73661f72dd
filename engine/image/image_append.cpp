// Appending scan data: the device's rows, colour lines or colour planes, in
// chunks cut anywhere, become BMP rows written from the end of the file
// towards its start (the top of the image is the last row of the file).
#include <algorithm>
#include <cstring>

#include "afx/seams.h"
#include "image_quantize.h"
#include "image_edge.h"
#include "image_store.h"
#include "image_texts.h"

using E = CZImageException;
namespace T = imagetext;

static inline uint32_t Pad4(uint64_t bytes) { return (uint32_t)((bytes + 3) / 4 * 4); }

bool CImageStore::Reducing() const {
  return m_bColorReduction && m_wBitsPerPixel == 8 && m_wSamplesPerPixel == 3;
}

CImageStore::InputShape CImageStore::Shape() const {
  InputShape s;
  const uint16_t code = m_wInterleave;
  const uint16_t base = code & ~0x80;
  const bool reducing = Reducing();
  const bool colour = m_wBitsPerPixel == 24 || reducing;
  const uint32_t w = m_dwWidth;
  if (code == 0x81 || code == 0x88)
    s.rowSize = reducing ? Pad4(3ull * w) : m_dwLineSize;
  else
    s.rowSize = reducing ? 3 * w : (uint32_t)(((uint64_t)w * m_wBitsPerPixel + 7) / 8);
  s.unit = s.rowSize;
  s.total = (uint64_t)m_dwLength * s.rowSize;
  if (base == 16) {
    s.layout = Layout::FileRows;
    if (reducing) {
      s.rowSize = s.unit = Pad4(3ull * w);
      s.total = (uint64_t)m_dwLength * s.unit;
    } else {
      s.rowSize = m_dwLineSize;
      s.unit = 1;
      s.total = m_dwEnd - m_dwBegin;
    }
    return s;
  }
  if (!colour) {
    s.layout = Layout::Chunky;
    return s;
  }
  switch (base) {
    case 1: s.layout = Layout::Chunky; break;
    case 8: s.layout = Layout::ChunkySwapped; break;
    case 2:
      s.layout = Layout::Lines;
      s.unit = s.rowSize / 3;
      break;
    case 4:
    case 32: {
      s.layout = base == 4 ? Layout::PlanesForward : Layout::PlanesBackward;
      uint32_t plane = (uint32_t)(((uint64_t)w * m_wBitsPerPixel / 3 + 7) / 8);
      s.unit = plane;
      s.total = 3ull * m_dwLength * plane;
      break;
    }
    default: s.layout = Layout::Bad; break;
  }
  return s;
}

// The bytes of a piece begun by an earlier chunk come first: true when the
// piece is now complete in the carry (and the carry is empty again).
bool CImageStore::TakeIntoCarry(const uint8_t*& data, uint32_t& count, uint32_t unit) {
  if (!m_dwCarry || !count) return false;
  uint32_t n = std::min(count, unit - m_dwCarry);
  std::memcpy(m_carry.data() + m_dwCarry, data, n);
  m_dwCarry += n;
  data += n;
  count -= n;
  m_qwInputDone += n;
  if (m_dwCarry < unit) return false;
  m_dwCarry = 0;
  return true;
}

// What is left of a chunk, less than a piece, waits for the next one.
void CImageStore::KeepInCarry(const uint8_t* data, uint32_t count, uint32_t unit) {
  if (!count) return;
  if (m_carry.size() < unit) m_carry.resize(unit);
  std::memcpy(m_carry.data(), data, count);
  m_dwCarry = count;
  m_qwInputDone += count;
}

void CImageStore::ZeroPadding(uint8_t* row, uint32_t used) {
  if (used < m_dwLineSize) std::memset(row + used, 0, m_dwLineSize - used);
}

BOOL CImageStore::Append(const void* data, uint32_t count) {
  return Edge([&]() -> BOOL {
    const uint32_t asked = count;
    m_pLog->WriteIdNumber(T::TryingToAppend, count);
    CheckMode(ModeWrite);
    // No image described yet (SetSize not called): nothing to append to.
    if (m_dwEnd == 0) Raise(E::EX_OUT_OF_SEQ);
    const InputShape s = Shape();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (s.layout == Layout::FileRows) return AppendFileRows(p, count);

    const uint32_t pixelBytes = m_dwEnd - m_dwBegin;
    m_bLargeImage = (m_bColorReduction && pixelBytes > 100000) || pixelBytes > 1000000;
    if (Reducing()) {
      if (m_wReductionMethod == imagepx::MethodReduce)
        BeginProgressId(T::ReducingColors, m_dwLength);
      else if (m_wReductionMethod == imagepx::MethodDither)
        BeginProgressId(T::DitheringCaption, m_dwLength);
    } else {
      BeginProgressId(T::Processing, m_dwLength);
    }

    // Input beyond the end of the image is dropped.
    count = (uint32_t)std::min<uint64_t>(count, s.total - m_qwInputDone);
    if (count && s.layout == Layout::Bad) Raise(E::EX_BAD_DATA_TYPE);

    if (TakeIntoCarry(p, count, s.unit)) ProcessBlocks(s, m_carry.data(), s.unit);
    uint32_t whole = count - count % s.unit;
    if (whole) {
      m_qwInputDone += whole;
      ProcessBlocks(s, p, whole);
      p += whole;
      count -= whole;
    }
    KeepInCarry(p, count, s.unit);

    EndProgress();
    if (m_qwInputDone == s.total && m_dwPosition == m_dwBegin) m_wMode = ModeRead;
    m_pLog->WriteIdNumber(T::Appended, asked);
    return TRUE;
  });
}

// Whole input pieces only: count is a multiple of the shape's unit.
void CImageStore::ProcessBlocks(const InputShape& s, const uint8_t* data, uint32_t count) {
  const uint32_t r = s.rowSize;
  const uint32_t rows = m_dwBufferSize / m_dwLineSize;  // B, at least 3
  const uint64_t limit = (uint64_t)r * rows;           // L
  while (count > 0) {
    uint32_t take;
    if (s.layout == Layout::PlanesForward || s.layout == Layout::PlanesBackward) {
      // A block of at most max(3, B - 4) plane rows: whatever a plane that
      // ends inside it needs read back fits in the row buffer.
      uint64_t q = limit >= 4ull * r ? (limit - 4ull * r) / 3 : 0;
      uint64_t most = std::max<uint64_t>(r, q);
      most -= most % s.unit;
      take = (uint32_t)std::min<uint64_t>(count, most);
      m_dwWriteBytes = (uint32_t)(((3ull * take + r - 1) / r) * m_dwLineSize);
    } else if (s.layout == Layout::Lines) {
      // A block that starts inside a begun row touches that row too: it
      // takes that many colour lines less, so it never needs more than B
      // rows of the buffer.
      uint64_t begun = (uint64_t)m_nChannel * (r / 3);
      take = (uint32_t)std::min<uint64_t>(count, limit - begun);
      m_dwWriteBytes = (uint32_t)(((take + r - 1 + begun) / r) * m_dwLineSize);
    } else {
      take = (uint32_t)std::min<uint64_t>(count, limit);
      m_dwWriteBytes = (uint32_t)(((uint64_t)take + r - 1) / r * m_dwLineSize);
    }

    switch (s.layout) {
      case Layout::Chunky: ConvertChunky(data, take); break;
      case Layout::ChunkySwapped: ConvertChunkySwapped(data, take); break;
      case Layout::Lines: ConvertLineInterleaved(data, take); break;
      case Layout::PlanesForward: ConvertPlanesForward(data, take); break;
      case Layout::PlanesBackward: ConvertPlanesBackward(data, take); break;
      default: Raise(E::EX_BAD_DATA_TYPE);
    }

    bool planes = s.layout == Layout::PlanesForward || s.layout == Layout::PlanesBackward;
    if (planes && m_nChannel == 3) {
      m_dwPosition = m_dwBegin;
      m_nChannel = 0;
    } else if (planes && m_nChannel < 0) {
      m_dwPosition = m_dwBegin;
      m_nChannel = 2;
    }

    if (m_dwWriteBytes > 0) {
      m_dwPosition -= m_dwWriteBytes;
      SeekWrite(m_dwPosition);
      WriteBytes(m_buffer.data, m_dwWriteBytes);
      uint64_t done = m_dwEnd - m_dwPosition;
      if (planes) {
        uint64_t completed = s.layout == Layout::PlanesForward ? m_nChannel : 2 - m_nChannel;
        UpdateProgress((uint32_t)(((uint64_t)(m_dwEnd - m_dwBegin) * completed + done) /
                                  ((uint64_t)m_dwLineSize * m_wSamplesPerPixel)));
      } else {
        UpdateProgress((uint32_t)(done / m_dwLineSize));
      }
    }
    count -= take;
    data += take;
  }
}

uint32_t CImageStore::ConvertChunky(const uint8_t* data, uint32_t count) {
  return ConvertChunkyRows(data, count, false);
}

uint32_t CImageStore::ConvertChunkySwapped(const uint8_t* data, uint32_t count) {
  return ConvertChunkyRows(data, count, true);
}

// Rows arrive top row first: the first goes into the highest slot of the
// block, the one written at the highest file offset.
uint32_t CImageStore::ConvertChunkyRows(const uint8_t* data, uint32_t count, bool swapped) {
  const uint32_t r = Shape().rowSize;
  const uint32_t n = (uint32_t)(((uint64_t)count + r - 1) / r);
  const uint32_t top = (m_dwEnd - m_dwPosition) / m_dwLineSize;
  const bool reducing = Reducing();
  const uint32_t copy = swapped ? 3 * m_dwWidth : std::min(r, m_dwLineSize);
  uint8_t* d = m_buffer.data + (size_t)m_dwLineSize * (n - 1);
  for (uint32_t i = 0; i < n; ++i, d -= m_dwLineSize, data += r) {
    if (reducing) {
      if (swapped)
        QuantizeRowSwapped(d, data, m_wReductionMethod, i + top);
      else
        QuantizeRow(d, data, m_wReductionMethod, i + top);
      ZeroPadding(d, m_dwWidth);
      continue;
    }
    if (swapped)
      imagepx::SwapCopyRow(d, data, m_dwWidth);
    else
      std::memcpy(d, data, copy);
    ZeroPadding(d, copy);
    UpdateProgress(i + top);
  }
  return n;
}

void CImageStore::ConvertLineInterleaved(const uint8_t* data, uint32_t count) {
  const uint32_t r = Shape().rowSize;
  const uint32_t line = r / 3;
  uint32_t n = (uint32_t)(((uint64_t)count + r - 1 + (uint64_t)m_nChannel * line) / r);
  uint8_t* d = m_buffer.data + (size_t)m_dwLineSize * (n - 1);
  const uint8_t* src = data;
  uint32_t left = count;
  // Image rows from the top: the first row this block touches.
  uint32_t row = (m_dwEnd - m_dwPosition) / m_dwLineSize;
  if (m_nChannel != 0) {
    // The row at position was begun by the previous block.
    SeekRead(m_dwPosition);
    ReadBytes(d, m_dwLineSize);
    m_dwPosition += m_dwLineSize;
    --row;
    int c = m_nChannel;
    for (; c <= 2 && left >= line; ++c) {
      imagepx::CopyPlaneToChannel(d, src, line, (unsigned)c);
      left -= line;
    }
    m_nChannel = (int16_t)(c > 2 ? 0 : c);
    UpdateProgress(row++);
    d -= m_dwLineSize;
  }
  const uint32_t full = left / r;
  for (uint32_t k = 0; k < full; ++k, d -= m_dwLineSize, src += r) {
    imagepx::InterleaveLines(d, src, src + line, src + 2 * line, m_dwWidth);
    ZeroPadding(d, 3 * m_dwWidth);
    UpdateProgress(row + k);
  }
  left -= full * r;
  if (left >= line) {
    // A row that the next block completes: its colour lines so far.
    ZeroPadding(d, 3 * m_dwWidth);
    imagepx::CopyPlaneToChannel(d, src, line, 0);
    m_nChannel = 1;
    if (left >= 2 * line) {
      imagepx::CopyPlaneToChannel(d, src, line, 1);
      m_nChannel = 2;
    }
  }
}

void CImageStore::CopyPlaneRows(uint8_t* dst, const uint8_t*& src, uint32_t rows,
                                uint32_t planeRowSize) {
  for (uint32_t i = 0; i < rows; ++i, dst -= m_dwLineSize)
    imagepx::CopyPlaneToChannel(dst, src, planeRowSize, (unsigned)m_nChannel);
}

void CImageStore::ConvertPlanes(const uint8_t* data, uint32_t count, int first, int step) {
  const uint32_t plane = Shape().unit;
  const uint8_t* src = data;
  const uint32_t used = 3 * m_dwWidth;
  for (;;) {
    uint64_t k = count / plane;
    uint32_t pending = m_dwPosition - m_dwBegin;
    if (k * m_dwLineSize < pending) break;
    // The current plane ends in this block: its last rows are merged into
    // what the earlier planes left and written back in one piece.
    uint32_t m = pending / m_dwLineSize;
    if (m_nChannel != first) {
      SeekRead(m_dwBegin);
      ReadBytes(m_buffer.data, pending);
    }
    CopyPlaneRows(m_buffer.data + pending - m_dwLineSize, src, m, plane);
    if (m_nChannel == first)
      for (uint32_t i = 0; i < m; ++i) ZeroPadding(m_buffer.data + (size_t)i * m_dwLineSize, used);
    SeekWrite(m_dwBegin);
    WriteBytes(m_buffer.data, pending);
    m_nChannel = (int16_t)(m_nChannel + step);
    count -= m * plane;
    m_dwPosition = m_dwEnd;
    if (m_nChannel > 2 || m_nChannel < 0) break;  // the last plane is complete
  }
  uint32_t k = count / plane;
  m_dwWriteBytes = k * m_dwLineSize;
  if (k) {
    if (m_nChannel != first) {
      SeekRead(m_dwPosition - m_dwWriteBytes);
      ReadBytes(m_buffer.data, m_dwWriteBytes);
    }
    CopyPlaneRows(m_buffer.data + m_dwWriteBytes - m_dwLineSize, src, k, plane);
    if (m_nChannel == first)
      for (uint32_t i = 0; i < k; ++i) ZeroPadding(m_buffer.data + (size_t)i * m_dwLineSize, used);
  }
}

void CImageStore::ConvertPlanesForward(const uint8_t* data, uint32_t count) {
  ConvertPlanes(data, count, 0, +1);
}

void CImageStore::ConvertPlanesBackward(const uint8_t* data, uint32_t count) {
  ConvertPlanes(data, count, 2, -1);
}

BOOL CImageStore::AppendFileRows(const uint8_t* data, uint32_t count) {
  const uint32_t asked = count;
  const InputShape s = Shape();
  const uint32_t pixelBytes = m_dwEnd - m_dwBegin;
  count = (uint32_t)std::min<uint64_t>(count, s.total - m_qwInputDone);
  // Rows continue forward from where the previous call ended.
  SeekWrite(m_dwBegin + (m_dwEnd - m_dwPosition));
  if (Reducing()) {
    m_bLargeImage = pixelBytes > 100000;
    const uint32_t in = s.unit;
    if (m_wReductionMethod == imagepx::MethodReduce)
      BeginProgressId(T::ReducingColors, m_dwLength);
    else if (m_wReductionMethod == imagepx::MethodDither)
      BeginProgressId(T::DitheringCaption, m_dwLength);

    auto convert = [&](const uint8_t* rowsIn, uint32_t rows) {
      const uint32_t b = m_dwBufferSize / m_dwLineSize;
      while (rows) {
        uint32_t n = std::min(rows, b);
        QuantizeRows(m_buffer.data, rowsIn, n, m_dwLineSize, in, m_wReductionMethod,
                     (m_dwEnd - m_dwPosition) / m_dwLineSize);
        m_dwWriteBytes = n * m_dwLineSize;
        WriteBytes(m_buffer.data, m_dwWriteBytes);
        m_dwPosition -= m_dwWriteBytes;
        rows -= n;
        rowsIn += (size_t)n * in;
      }
    };
    if (TakeIntoCarry(data, count, in)) convert(m_carry.data(), 1);
    uint32_t rows = count / in;
    if (rows) {
      if (m_bUseMemory) {
        uint64_t want = (uint64_t)rows * m_dwLineSize;
        uint64_t half = afx::FreeMemory() / 2;
        GrowBuffer((uint32_t)std::min<uint64_t>({want, half, 0xFFFFFFFFull}));
      }
      convert(data, rows);
      ResetBuffer();
      data += (size_t)rows * in;
      count -= rows * in;
      m_qwInputDone += (uint64_t)rows * in;
    }
    KeepInCarry(data, count, in);
  } else {
    m_bLargeImage = pixelBytes > 2000000;
    BeginProgressId(T::Processing, m_dwLength);
    UpdateProgress((m_dwEnd - m_dwPosition) / m_dwLineSize);
    WriteBytes(data, count);
    m_dwWriteBytes = count;
    m_dwPosition -= count;
    m_qwInputDone += count;
    UpdateProgress((m_dwEnd - m_dwPosition) / m_dwLineSize);
  }
  EndProgress();
  if (m_qwInputDone == s.total && m_dwPosition == m_dwBegin) m_wMode = ModeRead;
  m_pLog->WriteIdNumber(T::Appended, asked);
  return TRUE;
}
