// The sheet-feeder page sizes that several device families offer alike:
// index 0 Legal, 1 Letter, 2 A4, 3 Invoice. A module that uses them includes
// "pagesize.rc" from its .rc for the names.
#pragma once

#include <windows.h>

#include "devcommon/pagesize_ids.h"
#include "devframe/devicedriver.h"

namespace devcommon {

// Number of fixed page sizes.
constexpr WORD kPageSizeCount = 4;

// The size of page `index` (width in the high word, length in the low word,
// 1/1200 inch); 0 for an index that names no page.
DWORD PageSize(WORD index);

// Index 0..3: the bed becomes that page, the index is remembered in
// m_nPaperSize, answer 1. Any other index (the engine passes 0xFFFF for
// "no page size"): the full bed comes back, m_nPaperSize is left, answer 0.
WORD SetPageSize(CDeviceDriver& driver, WORD index);

// Marks the scanner as a flatbed with a sheet feeder (type 5) and publishes
// the four page names in index order for the engine.
void LoadPageSizeNames(CDeviceDriver& driver);

}  // namespace devcommon
