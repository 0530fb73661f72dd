// A stored 24-bit image made an 8-bit palette image (the colour cube and the
// grey ramp) by colour reduction or ordered dither, into a new BMP file or a
// packed DIB. Rows keep their order: the file's bottom row is row 0.
#include <algorithm>

#include "afx/seams.h"
#include "dib_util.h"
#include "image_quantize.h"
#include "image_edge.h"
#include "image_store.h"
#include "image_texts.h"

using E = CZImageException;
namespace T = imagetext;

static inline uint32_t OutputLine(uint32_t width) { return (uint32_t)(((uint64_t)width * 8 + 31) / 32 * 4); }

void CImageStore::BeginDither() {
  CheckMode(ModeRead);
  m_pLog->WriteId(T::Dithering);
  // The conversions read three-byte pixels: only 24-bit images have them.
  if (m_wBitsPerPixel != 24) Raise(E::EX_BAD_DATA_TYPE);
  m_bLargeImage = m_dwEnd > 500000;
  BeginProgressId(T::DitheringCaption, m_dwLength);
}

// With memory to use, chunks as large as a quarter of the free memory, the
// image and the largest block allow.
void CImageStore::GrowForDither(uint32_t pixelBytes) {
  if (!m_bUseMemory) return;
  uint64_t quarter = afx::FreeMemory() / 4;
  GrowBuffer((uint32_t)std::min<uint64_t>({quarter, pixelBytes, kMaxDIB}));
}

template <class Place, class Delivered>
void CImageStore::QuantizeChunks(uint16_t method, uint32_t outLine, Place place, Delivered delivered) {
  const uint32_t chunk = (m_dwBufferSize / m_dwLineSize) * m_dwLineSize;
  uint32_t remaining = m_dwEnd - m_dwBegin;
  uint32_t done = 0;
  while (remaining > 0) {
    uint32_t take = std::min(chunk, remaining);
    uint32_t rows = take / m_dwLineSize;
    ShowWorkCaption(true);
    ReadBytes(m_buffer.data, take);
    RestoreCaption();
    uint8_t* at = place(done);
    QuantizeBufferRows(at, rows, outLine, method, done);
    delivered(at, rows);
    remaining -= take;
    done += rows;
  }
}

BOOL CImageStore::DitherToFile(const char* name, uint16_t method) {
  CImageStore* out = nullptr;
  ImageBlock outBuffer;
  auto cleanup = [&] {
    delete out;  // a store still open removes its partly written file
    out = nullptr;
    FreeBlock(outBuffer);
    EndProgress();
  };
  try {
    return Edge([&]() -> BOOL {
      BeginDither();

      out = new CImageStore(m_pLog->GetLog());
      out->OpenWrite(name);
      out->SetColorInterleave(m_wSamplesPerPixel, 16);
      out->SetResolution((uint16_t)m_dwXRes, (uint16_t)m_dwYRes);
      out->SetSize((int32_t)m_dwWidth, (int32_t)m_dwLength, 8);
      out->SetProgressMode(0);

      m_dwPosition = m_dwBegin;
      GrowForDither(m_dwEnd - m_dwBegin);
      const uint32_t outLine = OutputLine(m_dwWidth);
      outBuffer = AllocateBlock(m_dwBufferSize / m_dwLineSize * outLine);
      SeekRead(m_dwPosition);
      QuantizeChunks(
          method, outLine, [&](uint32_t) { return outBuffer.data; },
          [&](uint8_t* rows, uint32_t count) {
            ShowWorkCaption(false);
            out->Append(rows, count * outLine);
            RestoreCaption();
          });
      ResetBuffer();
      out->Close();
      EndProgress();
      FreeBlock(outBuffer);
      delete out;
      out = nullptr;
      m_pLog->WriteId(T::DitheringDone);
      return TRUE;
    }, cleanup);
  } catch (CZImageException* e) {
    cleanup();
    e->SetOwner(this);
    e->Log();
    throw;
  }
}

HGLOBAL CImageStore::DitherToMemory(uint16_t method) {
  ImageBlock block;
  return BlockEdge(block, [&]() -> HGLOBAL {
    BeginDither();

    const uint32_t outLine = OutputLine(m_dwWidth);
    const uint64_t imageSize = (uint64_t)outLine * m_dwLength;
    if (40 + 1024 + imageSize > 0xFFFFFFFFull) Raise(E::EX_ILLEGAL_SIZE);
    block = AllocateBlock((uint32_t)(40 + 1024 + imageSize));

    WriteDIBInfoHeader(block.data, m_dwWidth, m_dwLength, 8, (uint32_t)imageSize, m_dwXRes, m_dwYRes);
    uint16_t depth = m_wBitsPerPixel;
    m_wBitsPerPixel = 8;
    BuildColorTable(block.data + 40);
    m_wBitsPerPixel = depth;

    m_dwPosition = m_dwBegin;
    SeekRead(m_dwPosition);
    GrowForDither(m_dwEnd - m_dwBegin);
    uint8_t* const rows = block.data + 40 + 1024;
    QuantizeChunks(
        method, outLine, [&](uint32_t done) { return rows + (size_t)done * outLine; }, [](uint8_t*, uint32_t) {});
    ResetBuffer();
    EndProgress();
    HGLOBAL handle = ReleaseBlock(block);
    m_pLog->WriteId(T::DitheringDone);
    return handle;
  });
}
