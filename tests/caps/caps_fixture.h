// What the capability tests share: containers as an application builds and
// reads them (straight from the TWAIN records, not through the wrappers under
// test), and a data-source instance of the tests' own for the engine's
// capability object: a scanner (bed, resolution lists, depth flags, feeder
// and its page sizes) under a real "FINAL" set and the real unit and
// page-size services.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "caps/capability_host.h"
#include "params/geometry.h"
#include "params/scan_device.h"
#include "params/scan_parameters.h"
#include "twain.h"
#include "zbtest/fake_device.h"

namespace capstest {

using zbtest::Bed;
using zbtest::FakeDevice;
using zbtest::Res;

inline TW_FIX32 Fix(int16_t whole, uint16_t frac = 0) {
  TW_FIX32 f;
  f.Whole = whole;
  f.Frac = frac;
  return f;
}

// ---- containers as the application sees them ---------------------------------------------

// A block the application allocates (GHND) and frees when it goes.
class AppBlock {
 public:
  explicit AppBlock(SIZE_T size) : m_handle(GlobalAlloc(GHND, size)) {}
  ~AppBlock() {
    if (m_handle) GlobalFree(m_handle);
  }
  AppBlock(const AppBlock&) = delete;
  AppBlock& operator=(const AppBlock&) = delete;
  HGLOBAL handle() const { return m_handle; }
  BYTE* Lock() { return static_cast<BYTE*>(GlobalLock(m_handle)); }
  void Unlock() { GlobalUnlock(m_handle); }
  // The lock count the block has now.
  UINT LockCount() const { return GlobalFlags(m_handle) & GMEM_LOCKCOUNT; }

 private:
  HGLOBAL m_handle;
};

// A capability record holding an application's container.
struct AppCapability {
  AppCapability(WORD cap, WORD conType, SIZE_T size);
  TW_CAPABILITY record;
  AppBlock block;
};

using AppCap = std::unique_ptr<AppCapability>;

// The containers an application sends with MSG_SET.
AppCap OneValue(WORD cap, WORD itemType, DWORD item);
AppCap OneValueFix32(WORD cap, TW_FIX32 value);
AppCap OneValueFrame(WORD cap, const TW_FRAME& frame);
// Items of 16 bits or less (by item size), or TW_FIX32 items.
AppCap Enumeration(WORD cap, WORD itemType, const std::vector<DWORD>& items);
// The same with the enumeration's current and default index given.
AppCap EnumerationAt(WORD cap, WORD itemType, const std::vector<DWORD>& items, DWORD current, DWORD def);
AppCap Array(WORD cap, WORD itemType, const std::vector<DWORD>& items);
AppCap Fix32List(WORD cap, WORD conType, const std::vector<TW_FIX32>& items);
AppCap Range(WORD cap, TW_FIX32 min, TW_FIX32 max, TW_FIX32 step, TW_FIX32 def, TW_FIX32 current);

// A reply as the application reads it.
struct Reply {
  bool ok = false;          // a readable block of the right size for its kind
  std::string error;        // why not
  WORD conType = 0;
  WORD itemType = 0;
  SIZE_T blockSize = 0;
  // Integer items zero-extended (a one-value's whole 32-bit Item), TW_FIX32
  // items (and range values) as Whole << 16 | Frac.
  std::vector<DWORD> items;
  std::vector<TW_FRAME> frames;  // TWTY_FRAME items
  DWORD currentIndex = 0, defaultIndex = 0;
  DWORD range[5] = {};  // min, max, step, default, current
  bool discardable = false;
};
// Reads the container of the record and frees it (as an application does).
Reply TakeReply(TW_CAPABILITY* record);
// A TW_FIX32 item of a reply as it was packed in Reply::items.
inline DWORD Packed(TW_FIX32 f) { return (DWORD(uint16_t(f.Whole)) << 16) | f.Frac; }
inline DWORD PackedWhole(int16_t whole) { return Packed(Fix(whole)); }

// ---- a data-source instance of the tests' own ----------------------------------------------

class FakeHost : public ICapabilityHost, public IGeometryOwner {
 public:
  FakeHost();
  ~FakeHost() override;

  // ICapabilityHost
  WORD GetState() override { return state; }
  void SetConditionCode(WORD code) override { conditionCode = code; }
  const TW_IDENTITY* GetAppIdentity() override { return &app; }
  int16_t GetXferLimit() override { return xferLimit; }
  void SetXferLimit(int16_t limit) override { xferLimit = limit; }
  WORD GetFeederOff() override { return feederOff; }
  void SetFeederOff(WORD off) override { feederOff = off; }
  BOOL GetIndicators() override { return indicators; }
  void SetIndicators(BOOL on) override { indicators = on; }
  WORD GetUnits() override { return units; }
  void SetUnits(WORD u) override { units = u; }
  WORD GetXferMech() override { return xferMech; }
  void SetXferMech(WORD m) override { xferMech = m; }
  WORD GetPageSizeCode() override { return pageCode; }
  std::vector<WORD>& GetAccepted(AcceptedList which) override { return accepted[which]; }
  DWORD GetStdResList(const DWORD** list) override;
  DWORD GetCustomResList(const DWORD** list) override;
  CScanParameters* GetScanParameters() override { return &parameters; }
  IScanDevice* GetDevice() override { return &device; }
  CGeometry* GetGeometry() override { return &geometry; }
  void LogStringId(UINT id) override;

  // IGeometryOwner (the rest is shared with the host above)
  void SetPageSizeCode(WORD code) override { pageCode = code; }
  IPageHost* GetPageHost() override { return nullptr; }

  // The frame of the FINAL set in the device orientation, 1/1200 inch.
  struct Frame {
    LONG x, y, width, height;
    bool operator==(const Frame& o) const {
      return x == o.x && y == o.y && width == o.width && height == o.height;
    }
  };
  Frame StoredFrame();

  FakeDevice device;
  CScanParameters parameters;
  CGeometry geometry;
  TW_IDENTITY app = {};
  WORD state = 4;
  WORD conditionCode = 0;
  int16_t xferLimit = -1;
  WORD feederOff = 0;
  BOOL indicators = TRUE;
  WORD units = TWUN_INCHES;
  WORD xferMech = 1;  // TWSX_FILE
  WORD pageCode = 0;
  std::map<AcceptedList, std::vector<WORD>> accepted;
  std::vector<std::string> log;
};

}  // namespace capstest
