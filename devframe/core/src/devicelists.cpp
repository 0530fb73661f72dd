// The lists the engine reads straight out of the device object: resolutions,
// halftone and page-size names; and the carry-over of partial lines.
#include <cstring>
#include <new>

#include "devframe/device_errors.h"
#include "devframe/devicedriver.h"
#include "devframe/driverlog.h"
#include "except/driver_exception.h"
#include "except/zexception.h"

namespace {

// Appends (x, y) to a resolution list kept in ascending order of Y.
WORD AddRes(DWORD*& list, DWORD& count, WORD x, WORD y) {
  if (!list) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, kResListBytes);
    if (!block) return 0;
    list = static_cast<DWORD*>(GlobalLock(block));
    if (!list) {
      GlobalFree(block);
      return 0;
    }
    count = 0;
  }
  if (count >= kResListEntries) return 0;
  DWORD i = count;
  list[i] = MAKELONG(y, x);
  ++count;
  // Equal Y keep the order in which they were added.
  while (i > 0 && LOWORD(list[i - 1]) > y) {
    DWORD t = list[i - 1];
    list[i - 1] = list[i];
    list[i] = t;
    --i;
  }
  return 1;
}

// One of the three name lists: the store that collects, the count, and the
// null-terminated array of heap copies handed to the engine.
struct NameList {
  std::vector<std::string>*& store;
  WORD& count;
  char**& published;
};

WORD AddName(NameList list, const char* name) {
  if (!list.store) return 0;
  zb::GuardMemory([&] { list.store->push_back(name ? name : ""); });
  ++list.count;
  return static_cast<WORD>(list.store->size() - 1);
}

// Takes back a published array. Only an array that was published is freed,
// whatever the count says; the terminating null bounds it.
void FreePublished(char**& published) {
  if (!published) return;
  for (char** p = published; *p; ++p) delete[] *p;
  delete[] published;
  published = nullptr;
}

WORD PublishNames(NameList list) {
  if (list.count == 0 || !list.store) return 1;
  FreePublished(list.published);  // a second publish replaces the first
  size_t n = list.store->size() < list.count ? list.store->size() : list.count;
  char** array = nullptr;
  try {
    array = new char*[n + 1]();
    for (size_t i = 0; i < n; ++i) {
      const std::string& s = (*list.store)[i];
      array[i] = new char[s.size() + 1];
      std::memcpy(array[i], s.c_str(), s.size() + 1);
    }
  } catch (const std::bad_alloc&) {
    FreePublished(array);
    zb::ThrowMemoryException();
  }
  list.published = array;
  return 1;
}

void FreeNames(NameList list) {
  FreePublished(list.published);
  if (list.store) list.store->clear();
  list.count = 0;
}

}  // namespace

WORD CDeviceDriver::AddStdRes(WORD x, WORD y) { return AddRes(m_pStdRes, m_nStdRes, x, y); }

WORD CDeviceDriver::AddCustRes(WORD x, WORD y) { return AddRes(m_pCustomRes, m_nCustomRes, x, y); }

WORD CDeviceDriver::AddCustResRange(WORD xFrom, WORD yFrom, WORD xTo, WORD yTo, WORD xStep, WORD yStep) {
  WORD x = xFrom, y = yFrom;
  while (x <= xTo && y <= yTo) {
    if (!AddCustRes(x, y)) return 0;
    x = static_cast<WORD>(x + xStep);
    y = static_cast<WORD>(y + yStep);
  }
  return 1;
}

WORD CDeviceDriver::AddColorHalftoneName(const char* name) {
  return AddName({m_pColorHalftoneStore, m_nColorHalftones, m_pColorHalftones}, name);
}
WORD CDeviceDriver::PublishColorHalftoneNames() {
  return PublishNames({m_pColorHalftoneStore, m_nColorHalftones, m_pColorHalftones});
}
void CDeviceDriver::FreeColorHalftoneNames() {
  FreeNames({m_pColorHalftoneStore, m_nColorHalftones, m_pColorHalftones});
}

WORD CDeviceDriver::AddBWHalftoneName(const char* name) {
  return AddName({m_pBWHalftoneStore, m_nBWHalftones, m_pBWHalftones}, name);
}
WORD CDeviceDriver::PublishBWHalftoneNames() {
  return PublishNames({m_pBWHalftoneStore, m_nBWHalftones, m_pBWHalftones});
}
void CDeviceDriver::FreeBWHalftoneNames() { FreeNames({m_pBWHalftoneStore, m_nBWHalftones, m_pBWHalftones}); }

WORD CDeviceDriver::AddADFPageSizeName(const char* name) {
  return AddName({m_pPaperSizeStore, m_nPaperSizes, m_pPaperSizes}, name);
}
WORD CDeviceDriver::PublishADFPageSizeNames() {
  return PublishNames({m_pPaperSizeStore, m_nPaperSizes, m_pPaperSizes});
}
void CDeviceDriver::FreeADFPageSizeNames() { FreeNames({m_pPaperSizeStore, m_nPaperSizes, m_pPaperSizes}); }

DWORD CDeviceDriver::KeepPartialLine(BYTE* buffer, DWORD bytesRead, DWORD bytesPerLine) {
  // The data from the buffer start: what the last restore put there, then
  // what the device read behind it.
  DWORD restored = m_dwCarryRestored;
  m_dwCarryRestored = 0;
  BYTE* start = buffer - restored;
  DWORD total = restored + bytesRead;
  BYTE* pending = m_pCarry;  // bytes carried but never restored
  DWORD pendingBytes = pending ? m_dwCarry : 0;
  m_pCarry = nullptr;
  m_dwCarry = 0;

  DWORD keep;
  DWORD whole;
  if (pendingBytes) {
    // Bytes carried earlier belong in front of these but are not in the
    // buffer: deliver nothing now and carry everything, in order.
    keep = pendingBytes + total;
    whole = 0;
  } else {
    keep = bytesPerLine ? total % bytesPerLine : 0;
    whole = total - keep;
  }
  if (m_pDriverLog) m_pDriverLog->WriteLabelNumber("Actual bytes read = ", bytesRead);
  if (keep) {
    BYTE* block = nullptr;
    try {
      block = new BYTE[keep];
    } catch (const std::bad_alloc&) {
      delete[] pending;
      zb::Raise(CreateException(kExMemory, "Memory allocation failed.", nullptr));
    }
    if (pendingBytes) {
      // In stream order: the restored front of the carry, its unrestored
      // rest, then the bytes just read.
      std::memcpy(block, start, restored);
      std::memcpy(block + restored, pending, pendingBytes);
      std::memcpy(block + restored + pendingBytes, buffer, bytesRead);
    } else {
      std::memcpy(block, start + total - keep, keep);
    }
    m_pCarry = block;
    m_dwCarry = keep;
    if (m_pDriverLog) m_pDriverLog->WriteLabelNumber("Catching bytes from buffer: ", keep);
  }
  delete[] pending;
  if (m_pDriverLog) m_pDriverLog->WriteLabelNumber("Resulting size = ", whole);
  return whole;
}

BYTE* CDeviceDriver::RestorePartialLine(BYTE* buffer, DWORD* wanted) {
  if (!wanted) return buffer;
  if (m_pDriverLog) m_pDriverLog->WriteLabelNumber("Bytes in buffer = ", *wanted);
  m_dwCarryRestored = 0;
  DWORD inserted = 0;
  if (m_pCarry && m_dwCarry && buffer) {
    // Never more than the caller has room for; the rest stays carried.
    inserted = m_dwCarry < *wanted ? m_dwCarry : *wanted;
    if (m_pDriverLog) m_pDriverLog->WriteLabelNumber("Inserting bytes into beginning of buffer: ", inserted);
    std::memcpy(buffer, m_pCarry, inserted);
    if (inserted == m_dwCarry) {
      delete[] m_pCarry;
      m_pCarry = nullptr;
      m_dwCarry = 0;
    } else {
      std::memmove(m_pCarry, m_pCarry + inserted, m_dwCarry - inserted);
      m_dwCarry -= inserted;
    }
    *wanted -= inserted;
    m_dwCarryRestored = inserted;
  }
  if (m_pDriverLog) m_pDriverLog->WriteLabelNumber("Bytes left in buffer = ", *wanted);
  return buffer ? buffer + inserted : buffer;
}
