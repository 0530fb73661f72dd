#include "acquire/image_triplets.h"

#include <cstring>

#include "acquire/image_info.h"
#include "afx/catchall.h"
#include "afx/pointers.h"
#include "binding/scannerds.h"
#include "devframe/progress_exports.h"
#include "engine/progressdlg.h"
#include "entry/app.h"
#include "entry/instance.h"
#include "entry/triplet_rows.h"
#include "image_quantize.h"
#include "params/geometry.h"
#include "params/scan_parameters.h"

namespace {

using triplets::kAnyMsg;

const char kExceptionCaught[] = "Exception Caught.";
const char kAppBug[] = "*** Application Bug!";
const char kPaletteInState7[] = "App called Palette8 in state 7.";

// The first strip of an image needs a buffer of at least this size.
const TW_UINT32 kMinFirstStrip = 1024;
// Colours of the source's palette image: the cube and the grey ramp.
const TW_UINT16 kPaletteColors = 236;

}  // namespace

// A message with states of its own comes before its DAT's kAnyMsg row.
const CImageTriplets::Row CImageTriplets::s_rows[] = {
    {DAT_IMAGEINFO, kAnyMsg, kStateTransferReady, kStateTransferReady, false, &CImageTriplets::ImageInfo},
    {DAT_IMAGELAYOUT, MSG_SET, kStateSourceOpen, kStateSourceOpen, false, &CImageTriplets::ImageLayout},
    {DAT_IMAGELAYOUT, MSG_RESET, kStateSourceOpen, kStateSourceOpen, false, &CImageTriplets::ImageLayout},
    {DAT_IMAGELAYOUT, kAnyMsg, kStateSourceOpen, kStateTransferReady, false, &CImageTriplets::ImageLayout},
    {DAT_IMAGEMEMXFER, kAnyMsg, kStateTransferReady, kStateTransferring, true, &CImageTriplets::ImageMemXfer},
    {DAT_IMAGENATIVEXFER, kAnyMsg, kStateTransferReady, kStateTransferReady, true, &CImageTriplets::ImageNativeXfer},
    {DAT_IMAGEFILEXFER, kAnyMsg, kStateTransferReady, kStateTransferReady, true, &CImageTriplets::ImageFileXfer},
    {DAT_CIECOLOR, kAnyMsg, kStateSourceOpen, kStateTransferReady, false, &CImageTriplets::CieColor},
    {DAT_GRAYRESPONSE, kAnyMsg, kStateSourceOpen, kStateSourceOpen, false, &CImageTriplets::GrayResponse},
    {DAT_RGBRESPONSE, kAnyMsg, kStateSourceOpen, kStateSourceOpen, false, &CImageTriplets::RgbResponse},
    {DAT_JPEGCOMPRESSION, MSG_SET, kStateSourceOpen, kStateSourceOpen, false, &CImageTriplets::JpegCompression},
    {DAT_JPEGCOMPRESSION, MSG_RESET, kStateSourceOpen, kStateSourceOpen, false, &CImageTriplets::JpegCompression},
    {DAT_JPEGCOMPRESSION, kAnyMsg, kStateSourceOpen, kStateTransferReady, false, &CImageTriplets::JpegCompression},
    // MSG_SET is checked by the handler: a call in state 7 is logged first.
    {DAT_PALETTE8, kAnyMsg, kStateSourceOpen, kStateTransferring, false, &CImageTriplets::Palette8},
};

WORD CImageTriplets::Dispatch(pTW_IDENTITY origin, WORD dat, WORD msg, TW_MEMREF data) {
  return afx::CatchAll<WORD>(
      TWRC_FAILURE,
      [&]() -> WORD {
        // The source is not open: nothing of DG_IMAGE is there yet.
        WORD state = m_pInstance->GetState();
        if (state < kStateSourceOpen) return Fail(TWCC_SEQERROR);
        const Row* row = triplets::FindRow(s_rows, dat, msg);
        if (!row) return Fail(TWCC_OPERATIONERROR);
        if (!triplets::TakenIn(*row, state))
          return row->transfer ? RefuseTransfer(TWCC_SEQERROR) : Fail(TWCC_SEQERROR);
        return (this->*row->handler)(origin, msg, data);
      },
      [] { EngineLog(kExceptionCaught); });
}

WORD CImageTriplets::Fail(WORD code) {
  m_pInstance->SetConditionCode(code);
  return TWRC_FAILURE;
}

CImageInfo* CImageTriplets::Job() const {
  CImageInfo* job = m_pInstance->GetImageInfo();
  return afx::IsReadable(job) ? job : nullptr;
}

bool CImageTriplets::CancelCheck() {
  ScannerDS* driver = m_pInstance->GetDriver();
  if (!afx::IsReadable(driver) || driver->GetLastError() != 11) return false;
  m_pInstance->SetCancelled(1);
  return true;
}

void CImageTriplets::ProgressCleanUp() {
  CImageInfo* job = Job();
  if (!job) return;
  CEngineProgressDlg* dialog = job->GetProgressDialog();
  job->SetProgressDialog(nullptr);
  if (!afx::IsReadable(dialog)) return;
  // The device keeps the dialog's address for its reads: it forgets it
  // first, so that no read of a running scan meets a deleted dialog.
  ScannerDS* driver = m_pInstance->GetDriver();
  if (afx::IsReadable(driver) && driver->IsLoaded())
    afx::CatchAllVoid([&] { driver->SetProgressObject(nullptr, &CHECKPROGRESSSTATUS); });
  delete dialog;
}

WORD CImageTriplets::RefuseTransfer(WORD code) {
  Fail(code);
  ProgressCleanUp();
  return TWRC_FAILURE;
}

// Records of the application are used only when they can be read and
// written for their full size.

// ---------------------------------------------------------------------------
// DAT_IMAGEINFO

WORD CImageTriplets::ImageInfo(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  if (msg != MSG_GET) return Fail(TWCC_OPERATIONERROR);
  auto info = static_cast<pTW_IMAGEINFO>(data);
  CScanParameters* p = m_pInstance->GetScanParameters();
  if (!afx::IsWritable(info) || !p) return Fail(TWCC_BADVALUE);
  p->SetPixelUnits(1);
  p->SetRotated(1);
  TW_FIX32 resolution = {static_cast<TW_INT16>(p->GetXResolution()), 0};
  info->XResolution = resolution;
  info->YResolution = resolution;
  // The image as the job scans it, which may be wider than the frame (whole
  // 4-byte groups of a line).
  CImageInfo* job = Job();
  info->ImageWidth = job ? job->GetImageWidth(true) : p->GetWidth();
  info->ImageLength = job ? job->GetImageHeight(true) : p->GetHeight();
  WORD samples = p->GetSamplesPerPixel();
  info->SamplesPerPixel = static_cast<TW_INT16>(samples);
  for (WORD i = 0; i < 8; ++i) info->BitsPerSample[i] = i < samples ? static_cast<TW_INT16>(p->GetBitsPerSample()) : 0;
  info->BitsPerPixel = static_cast<TW_INT16>(p->GetBitsPerPixel());
  info->Planar = static_cast<TW_BOOL>(p->GetPlanarMode());
  info->PixelType = static_cast<TW_INT16>(p->GetPixelType());
  info->Compression = p->GetCompression();
  return TWRC_SUCCESS;
}

// ---------------------------------------------------------------------------
// DAT_IMAGELAYOUT

WORD CImageTriplets::ImageLayout(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  auto layout = static_cast<TW_IMAGELAYOUT*>(data);
  CInstanceGeometry geometry(m_pInstance);
  switch (msg) {
    case MSG_GET:
      if (!afx::IsWritable(layout)) return Fail(TWCC_BADVALUE);
      geometry.GetLayoutFrame(&layout->Frame);
      layout->DocumentNumber = geometry.GetDocumentNumber();
      layout->PageNumber = geometry.GetPageNumber();
      layout->FrameNumber = geometry.GetFrameNumber();
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
      if (!afx::IsWritable(layout)) return Fail(TWCC_BADVALUE);
      geometry.GetDefaultLayoutFrame(&layout->Frame);
      layout->DocumentNumber = geometry.GetDefaultDocumentNumber();
      layout->PageNumber = geometry.GetDefaultPageNumber();
      layout->FrameNumber = geometry.GetDefaultFrameNumber();
      return TWRC_SUCCESS;
    case MSG_SET:
      if (!afx::IsReadable(layout)) return Fail(TWCC_BADVALUE);
      geometry.SetDocumentNumber(layout->DocumentNumber);
      geometry.SetPageNumber(layout->PageNumber);
      geometry.SetFrameNumber(layout->FrameNumber);
      if (!geometry.SetLayoutFrame(layout->Frame)) return Fail(TWCC_BADVALUE);
      return TWRC_SUCCESS;
    case MSG_RESET:
      if (!afx::IsWritable(layout)) return Fail(TWCC_BADVALUE);
      geometry.ResetLayoutFrame(&layout->Frame);
      layout->DocumentNumber = geometry.GetDocumentNumber();
      layout->PageNumber = geometry.GetPageNumber();
      layout->FrameNumber = geometry.GetFrameNumber();
      return TWRC_SUCCESS;
    default:
      return Fail(TWCC_OPERATIONERROR);
  }
}

// ---------------------------------------------------------------------------
// DAT_IMAGEMEMXFER

WORD CImageTriplets::ImageMemXfer(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  WORD state = m_pInstance->GetState();
  if (msg != MSG_GET) return RefuseTransfer(TWCC_OPERATIONERROR);
  auto xfer = static_cast<TW_IMAGEMEMXFER*>(data);
  CImageInfo* job = Job();
  CScanParameters* p = m_pInstance->GetScanParameters();
  if (!afx::IsWritable(xfer) || !job || !p) return RefuseTransfer(TWCC_BADVALUE);
  // A buffer given as a handle (TWMF_HANDLE) is locked while the strip is
  // written into it; the application's record gets its handle back.
  struct LockedBuffer {
    TW_IMAGEMEMXFER* xfer;
    HGLOBAL handle = nullptr;
    TW_MEMREF given = nullptr;
    ~LockedBuffer() {
      if (!handle) return;
      xfer->Memory.TheMem = given;
      GlobalUnlock(handle);
    }
  } locked{xfer};
  if (xfer->Memory.Flags & TWMF_HANDLE) {
    HGLOBAL handle = static_cast<HGLOBAL>(xfer->Memory.TheMem);
    void* memory = handle ? GlobalLock(handle) : nullptr;
    if (!memory) return RefuseTransfer(TWCC_BADVALUE);
    locked.handle = handle;
    locked.given = xfer->Memory.TheMem;
    xfer->Memory.TheMem = memory;
  }

  WORD rc = TWRC_SUCCESS;
  try {
    p->SetPixelUnits(1);
    p->SetRotated(1);
    const bool first = state == kStateTransferReady;
    const WORD done = first ? 0 : m_wRowsDone;
    TW_UINT32 rows = 0;
    TW_UINT32 rowBytes = job->GetRowBytes();
    if (xfer->Memory.Length < kMinFirstStrip && done == 0) {
      rc = Fail(TWCC_BADVALUE);
    } else {
      // Whole rows only: a buffer shorter than one row, or an image without
      // a row size, has nothing to receive.
      LONG height = job->GetImageHeight(true);
      TW_UINT32 left = height > static_cast<LONG>(done) ? static_cast<TW_UINT32>(height - done) : 0;
      if (rowBytes) {
        uint64_t room = static_cast<uint64_t>(left) * rowBytes;
        uint64_t take = xfer->Memory.Length < room ? xfer->Memory.Length : room;
        rows = static_cast<TW_UINT32>(take / rowBytes);
        if (rows > left) rows = left;
      }
      if (rows == 0 || !afx::IsWritable(xfer->Memory.TheMem, static_cast<size_t>(rows) * rowBytes)) rc = Fail(TWCC_BADVALUE);
    }
    if (rc == TWRC_SUCCESS) {
      if (first) {
        m_pInstance->SetState(kStateTransferring);
        job->SetTransferMode(CImageInfo::kModeMemory);
        xfer->YOffset = 0;
        m_wRowsDone = 0;
      }
      xfer->Compression = p->GetCompression();
      xfer->Columns = static_cast<TW_UINT32>(job->GetImageWidth(true));
      xfer->BytesPerRow = rowBytes;
      xfer->XOffset = 0;
      job->SetTransferMode(CImageInfo::kModeMemory);
      xfer->BytesWritten = job->MemoryTransfer(xfer->Memory.TheMem, rows * rowBytes);
      bool failed = xfer->BytesWritten == 0;
      if (failed) rc = Fail(TWCC_OPERATIONERROR);
      // The rows this strip really holds.
      TW_UINT32 filled = xfer->BytesWritten / rowBytes;
      if (filled < rows) rows = filled;
      xfer->Rows = rows;
      xfer->YOffset = m_wRowsDone;
      p->SetRotated(1);
      if (failed) {
        // The image is given up: its strips never end in TWRC_XFERDONE.
        m_wRowsDone = 0;
      } else {
        m_wRowsDone = static_cast<WORD>(m_wRowsDone + rows);
        if (static_cast<LONG>(m_wRowsDone) >= job->GetImageHeight(true)) {
          rc = TWRC_XFERDONE;
          m_wRowsDone = 0;
        }
      }
    }
    if (CancelCheck()) rc = TWRC_CANCEL;
  } catch (CException* e) {
    if (e) e->Delete();
    rc = MemXferFailed(xfer);
  } catch (...) {
    rc = MemXferFailed(xfer);
  }
  if (rc != TWRC_SUCCESS) ProgressCleanUp();
  return rc;
}

WORD CImageTriplets::MemXferFailed(TW_IMAGEMEMXFER* xfer) {
  xfer->YOffset = 0;
  xfer->BytesWritten = 0;
  m_wRowsDone = 0;
  if (CancelCheck()) return TWRC_CANCEL;
  return Fail(TWCC_OPERATIONERROR);
}

// ---------------------------------------------------------------------------
// DAT_IMAGENATIVEXFER

WORD CImageTriplets::ImageNativeXfer(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  if (msg != MSG_GET) return RefuseTransfer(TWCC_OPERATIONERROR);
  auto handle = static_cast<TW_UINT32*>(data);
  CImageInfo* job = Job();
  if (!afx::IsWritable(handle) || !job) return RefuseTransfer(TWCC_BADVALUE);
  m_pInstance->SetState(kStateTransferring);
  WORD rc = TWRC_XFERDONE;
  try {
    job->SetTransferMode(CImageInfo::kModeNative);
    HGLOBAL dib = job->NativeTransfer();
    if (!dib) {
      rc = CancelCheck() ? TWRC_CANCEL : TWRC_FAILURE;
    } else {
      // The application owns the block from now on.
      *handle = static_cast<TW_UINT32>(reinterpret_cast<uintptr_t>(dib));
    }
  } catch (CException* e) {
    bool memory = zb::IsMemoryException(e);
    if (e) e->Delete();
    rc = CancelCheck() ? TWRC_CANCEL : Fail(memory ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR);
  } catch (...) {
    rc = CancelCheck() ? TWRC_CANCEL : Fail(TWCC_OPERATIONERROR);
  }
  ProgressCleanUp();
  return rc;
}

// ---------------------------------------------------------------------------
// DAT_IMAGEFILEXFER

WORD CImageTriplets::ImageFileXfer(pTW_IDENTITY, WORD msg, TW_MEMREF) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  if (msg != MSG_GET) return RefuseTransfer(TWCC_OPERATIONERROR);
  CImageInfo* job = Job();
  if (!job) return RefuseTransfer(TWCC_OPERATIONERROR);
  WORD rc = TWRC_XFERDONE;
  try {
    m_pInstance->SetState(kStateTransferring);
    job->SetFileName(m_pInstance->GetFileName(), CImageInfo::kModeFile);
    job->FileTransfer();
    if (CancelCheck()) rc = TWRC_CANCEL;
  } catch (CException* e) {
    if (e) e->Delete();
    rc = CancelCheck() ? TWRC_CANCEL : Fail(TWCC_OPERATIONERROR);
  } catch (...) {
    rc = CancelCheck() ? TWRC_CANCEL : Fail(TWCC_OPERATIONERROR);
  }
  ProgressCleanUp();
  return rc;
}

// ---------------------------------------------------------------------------
// The colour DATs the source does not offer

WORD CImageTriplets::CieColor(pTW_IDENTITY, WORD, TW_MEMREF) { return Fail(TWCC_OPERATIONERROR); }

WORD CImageTriplets::GrayResponse(pTW_IDENTITY, WORD msg, TW_MEMREF) {
  return Fail(msg == MSG_SET || msg == MSG_RESET ? TWCC_BADPROTOCOL : TWCC_OPERATIONERROR);
}

WORD CImageTriplets::RgbResponse(pTW_IDENTITY origin, WORD msg, TW_MEMREF data) {
  return GrayResponse(origin, msg, data);
}

WORD CImageTriplets::JpegCompression(pTW_IDENTITY, WORD msg, TW_MEMREF) {
  switch (msg) {
    case MSG_GET:
    case MSG_GETDEFAULT:
    case MSG_SET:
    case MSG_RESET:
      return Fail(TWCC_BADPROTOCOL);
    default:
      return Fail(TWCC_OPERATIONERROR);
  }
}

// ---------------------------------------------------------------------------
// DAT_PALETTE8

WORD CImageTriplets::Palette8(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  WORD state = m_pInstance->GetState();
  if (state == kStateTransferring) {
    EngineLog(kAppBug);
    EngineLog(kPaletteInState7);
  }
  switch (msg) {
    case MSG_GET:
    case MSG_GETDEFAULT:
    case MSG_RESET: {
      auto palette = static_cast<TW_PALETTE8*>(data);
      CScanParameters* p = m_pInstance->GetScanParameters();
      if (!afx::IsWritable(palette)) return Fail(TWCC_BADVALUE);
      palette->NumColors = 256;
      WORD type = p ? p->GetPixelType() : TWPT_BW;
      if (type == TWPT_GRAY) {
        palette->PaletteType = TWPA_GRAY;
        for (unsigned k = 0; k < 256; ++k) {
          TW_ELEMENT8& e = palette->Colors[k];
          e.Index = static_cast<TW_UINT8>(k);
          e.Channel1 = e.Channel2 = e.Channel3 = static_cast<TW_UINT8>(k);
        }
      } else if (type == TWPT_PALETTE) {
        // The colour table of the palette images: the cube (blue outermost,
        // red innermost) and the greys, as the image files carry it.
        palette->NumColors = kPaletteColors;
        palette->PaletteType = TWPA_RGB;
        uint8_t table[1024];
        imagepx::BuildReducedColorTable(table);
        for (unsigned k = 0; k < kPaletteColors; ++k) {
          TW_ELEMENT8& e = palette->Colors[k];
          const uint8_t* t = table + 4 * k;
          e.Index = static_cast<TW_UINT8>(k);
          e.Channel1 = t[2];
          e.Channel2 = t[1];
          e.Channel3 = t[0];
        }
      }
      m_pInstance->SetConditionCode(TWCC_SUCCESS);
      return TWRC_SUCCESS;
    }
    case MSG_SET:
      return Fail(state == kStateSourceOpen ? TWCC_OPERATIONERROR : TWCC_SEQERROR);
    default:
      return Fail(TWCC_OPERATIONERROR);
  }
}
