// twain_32.dll: the TWAIN Source Manager's single entry point.
#include <windows.h>

#include "afx/catchall.h"
#include "source_manager.h"
#include "twain.h"

extern "C" TW_UINT16 WINAPI DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                      TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  return afx::CatchAll<TW_UINT16>(
      TWRC_FAILURE,
      [&] { return dsm::Manager().Entry(pOrigin, pDest, DG, DAT, MSG, pData); },
      [&] { dsm::Manager().NoteFailure(pOrigin, TWCC_LOWMEMORY); });
}
