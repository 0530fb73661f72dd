// Copy, crop and the transform dispatch: a second image made from the stored
// one, byte for byte, as a rectangle cut out of it, or rotated and mirrored
// as the store's transform code says (the workers are in image_rotate.cpp).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "afx/seams.h"
#include "image_guard.h"
#include "image_orient.h"
#include "image_store.h"
#include "image_texts.h"

using E = CZImageException;
namespace T = imagetext;

namespace {

bool Identity(const char* name, BY_HANDLE_FILE_INFORMATION& info) {
  // No access asked: this open never conflicts with the store's own.
  HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

std::string FullPath(const char* name) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(name, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return name;
  return full;
}

// The transforms of the dispatch and the progress range of each (file,
// memory), in the unit that the worker steps in.
struct Dispatch {
  uint16_t code;
  BOOL (CImageStore::*toFile)(const char*);
  HGLOBAL (CImageStore::*toMemory)();
  char fileRange, memoryRange;  // 'W' width, 'H' length, '%' percent
};

const Dispatch kDispatch[] = {
    {1, &CImageStore::Rotate90ToFile, &CImageStore::Rotate90ToMemory, 'W', 'W'},
    {2, &CImageStore::Rotate180ToFile, &CImageStore::Rotate180ToMemory, 'H', 'H'},
    {4, &CImageStore::Rotate270ToFile, &CImageStore::Rotate270ToMemory, 'W', 'W'},
    {0x80, &CImageStore::MirrorToFile, &CImageStore::MirrorToMemory, 'H', 'H'},
    {0x81, &CImageStore::Mirror90ToFile, &CImageStore::Mirror90ToMemory, 'W', 'W'},
    {0x82, &CImageStore::Mirror180ToFile, &CImageStore::Mirror180ToMemory, '%', 'H'},
    {0x84, &CImageStore::Mirror270ToFile, &CImageStore::Mirror270ToMemory, 'W', 'W'},
};

const Dispatch* Find(uint16_t code) {
  for (const Dispatch& d : kDispatch)
    if (d.code == code) return &d;
  return nullptr;
}

}  // namespace

bool CImageStore::IsOwnFile(const char* name) const {
  if (!name || !m_pFile || m_strFileName.empty()) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  if (Identity(name, a) && Identity(m_strFileName.c_str(), b))
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
  return lstrcmpiA(FullPath(name).c_str(), FullPath(m_strFileName.c_str()).c_str()) == 0;
}

// ---------------------------------------------------------------------------
// Dispatch

template <class Run>
auto CImageStore::RunTransform(bool memory, Run run) -> decltype(run((const void*)nullptr)) {
  bool begun = false;
  try {
    CheckMode(ModeRead);
    m_pLog->WriteIdNumber(memory ? T::TransformingToMemory : T::TransformingWith, m_wTransform);
    m_bLargeImage = m_dwEnd > 150000;
    const Dispatch* d = nullptr;
    if (m_wTransform != 0) {
      d = Find(m_wTransform);
      if (!d) Raise(E::EX_BAD_TRANSFORM);
      const char unit = memory ? d->memoryRange : d->fileRange;
      BeginProgressId(T::Transforming, unit == 'W' ? m_dwWidth : unit == 'H' ? m_dwLength : 100);
      begun = true;
    }
    auto result = run(static_cast<const void*>(d));
    if (begun) EndProgress();
    return result;
  } catch (CZImageLogException* e) {
    e->Delete();
    if (begun) EndProgress();
    Raise(E::EX_LOG);
  } catch (...) {
    // A failed transform leaves no progress dialog behind.
    if (begun) EndProgress();
    throw;
  }
}

BOOL CImageStore::TransformToFile(const char* name) {
  return RunTransform(false, [&](const void* p) -> BOOL {
    auto d = static_cast<const Dispatch*>(p);
    return d ? (this->*(d->toFile))(name) : CopyToFile(name);
  });
}

HGLOBAL CImageStore::TransformToMemory() {
  return RunTransform(true, [&](const void* p) -> HGLOBAL {
    auto d = static_cast<const Dispatch*>(p);
    return d ? (this->*(d->toMemory))() : GetDIB();
  });
}

// ---------------------------------------------------------------------------
// Copy

BOOL CImageStore::CopyToFile(const char* name) {
  CImageFile* dest = nullptr;
  bool created = false, begun = false;
  auto cleanup = [&] {
    if (begun) EndProgress();
    begun = false;
    delete dest;
    dest = nullptr;
    // A copy cut short is no image: it goes.
    if (created) DeleteFileA(name);
    created = false;
  };
  return Guard(false, [&]() -> BOOL {
    m_pLog->Write((T::Text(T::CopyingToFile) + (name ? name : "")).c_str());
    CheckMode(ModeRead);
    // Emptying the destination would empty the image itself.
    if (IsOwnFile(name)) Raise(E::EX_FILE);
    dest = new CImageFile(name, true);
    CheckFile(dest);
    created = true;
    if (!dest->Seek(0)) Raise(E::EX_FILE);
    SeekRead(0);
    m_bLargeImage = m_dwEnd > 200000;
    BeginProgressId(T::Copying, 100);
    begun = true;
    if (m_bUseMemory) {
      uint64_t size = std::min<uint64_t>(m_dwEnd, kMaxDIB);
      const uint64_t half = afx::FreeMemory() / 2;
      if (size > half) size = half;
      GrowBuffer((uint32_t)size);
    }
    uint32_t remaining = m_dwEnd;
    while (remaining > 0) {
      const uint32_t n = std::min(remaining, m_dwBufferSize);
      ReadBytes(m_buffer.data, n);
      if (dest->Write(m_buffer.data, n) != n) Raise(E::EX_FILE);
      remaining -= n;
      UpdateProgress((uint32_t)((uint64_t)(m_dwEnd - remaining) * 100 / m_dwEnd));
    }
    EndProgress();
    begun = false;
    ResetBuffer();
    delete dest;
    dest = nullptr;
    created = false;
    m_pLog->WriteId(T::CopiedImage);
    return 1;
  }, cleanup);
}

// ---------------------------------------------------------------------------
// Crop

BOOL CImageStore::CropToFile(const char* name, uint16_t left, uint16_t top, uint16_t right,
                             uint16_t bottom) {
  CImageStore* out = nullptr;
  bool begun = false;
  auto cleanup = [&] {
    delete out;  // still open: its partly written file goes with it
    out = nullptr;
    if (begun) EndProgress();
    begun = false;
  };
  return Guard(true, [&]() -> BOOL {
    CheckMode(ModeRead);
    m_pLog->WriteId(T::CopyingImage);
    // Only a rectangle inside the image can be cut out exactly.
    if (left >= right || top >= bottom || right > m_dwWidth || bottom > m_dwLength)
      Raise(E::EX_ILLEGAL_SIZE);
    if (IsOwnFile(name)) Raise(E::EX_FILE);
    const unsigned b = m_wBitsPerPixel;
    const uint32_t w = right - left, h = bottom - top;
    out = new CImageStore(m_pLog->GetLog());
    out->OpenWrite(name);
    out->SetColorInterleave(m_wSamplesPerPixel, 16);
    out->SetResolution((uint16_t)m_dwXRes, (uint16_t)m_dwYRes);
    out->SetSize((int32_t)w, (int32_t)h, b);
    CopyColorTableTo(out);

    const uint32_t total = out->GetEnd() - out->GetBegin();
    const unsigned shift = (unsigned)(((uint64_t)left * b) % 8);
    const uint32_t bits = w * b;
    const uint32_t sourceBytes = (uint32_t)((shift + (uint64_t)bits + 7) / 8);
    const uint32_t used = (bits + 7) / 8;
    const uint32_t newLine = out->GetLineSize();
    // The byte that holds the left pixel of the rectangle's lowest row.
    uint32_t position = m_dwBegin + (uint32_t)((uint64_t)left * b / 8) + (m_dwLength - bottom) * m_dwLineSize;

    m_bLargeImage = total > 100000;
    BeginProgressId(T::Copying, h);
    begun = true;
    if (m_bUseMemory) {
      uint64_t size = std::min<uint64_t>(total, kMaxDIB);
      const uint64_t quarter = afx::FreeMemory() / 4;
      if (size > quarter) size = quarter;
      GrowBuffer((uint32_t)size, out);
    }
    // A row read with its shift may run one byte into the next slot; the
    // last slot of a block keeps that byte inside the buffer.
    const uint32_t spill = sourceBytes > newLine ? sourceBytes - newLine : 0;
    const uint32_t slots = (m_dwBufferSize - spill) / newLine;
    if (slots == 0) Raise(E::EX_ILLEGAL_SIZE);

    for (uint32_t i = 0; i < h;) {
      const uint32_t rows = std::min(slots, h - i);
      uint8_t* slot = m_buffer.data;
      for (uint32_t r = 0; r < rows; ++r, ++i, slot += newLine, position += m_dwLineSize) {
        if (m_pFile->Tell() != (int64_t)position) SeekRead(position);
        ReadBytes(slot, sourceBytes);
        ShiftBitsLeft(slot, slot, shift, bits);
        // Nothing from beyond the rectangle stays in the row's padding.
        if (used < newLine) std::memset(slot + used, 0, newLine - used);
        UpdateProgress(i + 1);
      }
      out->Append(m_buffer.data, rows * newLine);
    }

    EndProgress();
    begun = false;
    ResetBuffer();
    out->Close();
    delete out;
    out = nullptr;
    m_pLog->WriteId(T::CopiedImage);
    return TRUE;
  }, cleanup);
}

const char* CImageStore::CropTempName() { return "~imgfl.tmp"; }

// "~imgfl.tmp" in the current directory, or in the system's temporary
// directory when the current one cannot take it.
std::string CImageStore::CropTempPath() const {
  std::string here = CropTempName();
  if (!IsOwnFile(here.c_str())) {
    HANDLE h = CreateFileA(here.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return here;
    }
  }
  char dir[MAX_PATH];
  DWORD n = GetTempPathA(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) return here;
  return std::string(dir) + CropTempName();
}

template <class Body>
auto CImageStore::CropTransform(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                                bool memory, Body body) -> decltype(body((CImageStore*)nullptr)) {
  CImageStore* second = nullptr;
  std::string temp;
  auto cleanup = [&] {
    delete second;
    second = nullptr;
    if (!temp.empty()) DeleteFileA(temp.c_str());
  };
  return Guard(true, [&] {
    CheckMode(ModeRead);
    m_pLog->WriteIdNumber(memory ? T::TransformingToMemory : T::TransformingWith, m_wTransform);
    temp = CropTempPath();
    CropToFile(temp.c_str(), left, top, right, bottom);
    second = new CImageStore(m_pLog->GetLog());
    second->OpenRead(temp.c_str());
    if (m_bOwnsDialog) {
      second->SetProgressMode(m_wProgressMode);
      second->SetProgressCaption(m_strCaption.c_str(), TRUE);
    } else {
      second->SetProgressDialog(m_pProgress);
    }
    second->SetUseMemory(m_bUseMemory);
    second->SetRotation(m_wTransform & 0xFF7F);
    second->SetMirror(m_wTransform & 0x80);
    auto result = body(second);
    second->Close();
    // The cut-out served its one transform.
    cleanup();
    return result;
  }, cleanup);
}

BOOL CImageStore::CropTransformToFile(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                                      const char* name) {
  // The second store knows only the cut-out as its own file: a target that
  // is this store's file is refused here, before anything is cut.
  CheckMode(ModeRead);
  if (IsOwnFile(name)) Raise(E::EX_FILE);
  return CropTransform(left, top, right, bottom, false,
                       [&](CImageStore* second) -> BOOL { return second->TransformToFile(name); });
}

HGLOBAL CImageStore::CropTransformToMemory(uint16_t left, uint16_t top, uint16_t right,
                                           uint16_t bottom) {
  return CropTransform(left, top, right, bottom, true,
                       [&](CImageStore* second) -> HGLOBAL { return second->TransformToMemory(); });
}

HGLOBAL CImageStore::GetCroppedDIB(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  CheckMode(ModeRead);
  return CropTransformToMemory(left, top, right, bottom);
}
