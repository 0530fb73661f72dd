// The DG_IMAGE handlers of a data-source instance: what the image about to
// be transferred looks like (DAT_IMAGEINFO), the scan area
// (DAT_IMAGELAYOUT), the three transfers (memory, native, file) through the
// acquisition job, the colour palette (DAT_PALETTE8) and the colour DATs the
// source does not offer. Which TWAIN states a triplet is taken in is a row
// of the dispatch table, checked before its handler runs; each handler sets
// the instance's condition code and answers a TWAIN return code; the
// transfers catch whatever the job or the device raises.
#pragma once

#include <windows.h>

#include "twain.h"
#include "twain_states.h"

class CDataSourceInstance;
class CImageInfo;

class CImageTriplets {
 public:
  explicit CImageTriplets(CDataSourceInstance* instance) : m_pInstance(instance) {}

  // Runs the DAT's handler; an exception is logged "Exception Caught." and
  // answered TWRC_FAILURE with the condition code as the handler left it.
  WORD Dispatch(pTW_IDENTITY origin, WORD dat, WORD msg, TW_MEMREF data);

  WORD GetRowsDone() const { return m_wRowsDone; }

 private:
  using Handler = WORD (CImageTriplets::*)(pTW_IDENTITY, WORD, TW_MEMREF);
  // One row of the dispatch table: the triplet (triplets::kAnyMsg for every
  // message of the DAT without a row of its own), the states it is taken in,
  // whether a refusal is a refused transfer (the progress dialog goes with
  // it) and the handler of its DAT.
  struct Row {
    WORD dat;
    WORD msg;
    TwainState firstState;
    TwainState lastState;
    bool transfer;
    Handler handler;
  };
  static const Row s_rows[];

  WORD ImageInfo(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD ImageLayout(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD ImageMemXfer(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD ImageNativeXfer(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD ImageFileXfer(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD CieColor(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD GrayResponse(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD RgbResponse(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD JpegCompression(pTW_IDENTITY, WORD msg, TW_MEMREF data);
  WORD Palette8(pTW_IDENTITY, WORD msg, TW_MEMREF data);

  WORD Fail(WORD code);
  // A user's cancel, known by the device's last condition code 11: the
  // instance remembers it for DAT_PENDINGXFERS. Reading the code clears it.
  bool CancelCheck();
  // The job's scan progress dialog goes (every answer of a transfer but
  // TWRC_SUCCESS).
  void ProgressCleanUp();
  // The refusal of a transfer: condition code, TWRC_FAILURE, progress gone.
  WORD RefuseTransfer(WORD code);
  // A memory transfer that raised: the strip and the image are given up.
  WORD MemXferFailed(TW_IMAGEMEMXFER* xfer);
  CImageInfo* Job() const;

  WORD m_wRowsDone = 0;
  CDataSourceInstance* m_pInstance;
};
