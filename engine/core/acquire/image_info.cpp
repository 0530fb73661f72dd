// The acquisition job: its exception, the start of a scan, the scan into the
// image store and the engine's work on the stored image.
#include "acquire/image_info.h"
#include "afx/catchall.h"

#include <utility>

#include "acquire/acquire_ids.h"
#include "binding/scannerds.h"
#include "devframe/progress_exports.h"
#include "dib_util.h"
#include "engine/progressdlg.h"
#include "image_log.h"
#include "image_store.h"
#include "params/geometry.h"
#include "params/scan_parameters.h"
#include "support/error_log.h"
#include "support/scanner_ds_exception.h"
#include "support/temp_files.h"

IMPLEMENT_DYNAMIC(CZImageInfoException, CZException)

// ---------------------------------------------------------------------------
// The exception

CZImageInfoException::CZImageInfoException(CImageInfo* owner, DWORD code, CulpritId culprit)
    : CZException(nullptr, code, culprit) {
  BindOwner(owner);
}

CZImageInfoException::~CZImageInfoException() = default;

const char* CZImageInfoException::GetErrorName() const {
  switch (m_dwCode) {
    case EX_IMAGE_FILE: return "EX_IMAGE_FILE";
    case EX_SCANNER: return "EX_SCANNER";
    case EX_NO_IMAGE_FILE_NAME: return "EX_NO_IMAGE_FILE_NAME";
    case EX_NO_INTERLEAVE: return "EX_NO_INTERLEAVE";
    case EX_NO_INTEGRAL_LINE_READ: return "EX_NO_INTEGRAL_LINE_READ";
    case EX_NO_IMAGE_FILE: return "EX_NO_IMAGE_FILE";
    default: return CZException::GetErrorName();
  }
}

ILogSink* CZImageInfoException::GetLog() const { return OwnerLog(); }

void CZImageInfoException::LogDetails() { WriteLogLine("   CImageInfo."); }

namespace {

// The largest read of one step, and the largest when the image does not fit.
const DWORD kMaxChunk = 0xFF0000;
const DWORD kMaxPartialChunk = 0x100000;
// Flags of the read buffer's global block: movable, discardable.
const UINT kReadBufferFlags = 0x0102;
// Codes every class of the family shares.
const DWORD kExMemory = 2;
const DWORD kExFile = 4;
const DWORD kExFileReadOnly = 5;

bool IsQuarterTurn(WORD code) { return (code & 0x7F) == 1 || (code & 0x7F) == 4; }

bool IsPlaneCode(DWORD interleave) { return interleave == CImageInfo::kPlane || interleave == CImageInfo::kPlaneBackward; }

bool IsLineOrPlaneCode(DWORD interleave) { return interleave == CImageInfo::kLine || IsPlaneCode(interleave); }

bool Is(CException* e, const CRuntimeClass* cls) { return e && e->IsKindOf(cls); }

// A width that fills whole 4-byte units without fill bytes at the pixel
// type's depth (RGB, grey and palette, black and white).
LONG AlignWidth(WORD pixelType, LONG w) {
  if (w < 0) w = 0;
  switch (pixelType) {
    case TWPT_RGB: return ((3 * w + 3) & ~3L) / 3;
    case TWPT_GRAY:
    case TWPT_PALETTE: return (w + 3) & ~3L;
    default: return (((w / 8) + 3) & ~3L) * 8;
  }
}

DWORD DibRowBytes(DWORD bits, DWORD width) { return ((bits * width + 31) / 32) * 4; }

bool FileExists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Turns the set's bounds check back on however the start of a scan ends,
// and gives the set back the frame the application set (1/1200 inch, device
// orientation): the start writes the device's window into it, which is the
// job's business only. A frame written back would shrink a little at every
// scan of a session.
struct CImageInfo::Guard {
  CScanParameters* parameters;
  LONG x = 0, y = 0, width = 0, height = 0;
  bool held = false;
  explicit Guard(CScanParameters* p) : parameters(p) {
    const WORD rotated = p->GetRotated(), pixels = p->GetPixelUnits();
    p->SetRotated(0);
    p->SetPixelUnits(0);
    x = p->GetXOrigin();
    y = p->GetYOrigin();
    width = p->GetWidth();
    height = p->GetHeight();
    held = true;
    p->SetRotated(rotated);
    p->SetPixelUnits(pixels);
  }
  void Restore() {
    if (!held) return;
    held = false;
    CScanParameters* p = parameters;
    const WORD rotated = p->GetRotated(), pixels = p->GetPixelUnits();
    p->SetRotated(0);
    p->SetPixelUnits(0);
    p->SetBoundsCheck(0);
    p->SetXOrigin(x);
    p->SetYOrigin(y);
    p->SetWidth(width);
    p->SetHeight(height);
    p->SetRotated(rotated);
    p->SetPixelUnits(pixels);
    p->SetBoundsCheck(1);
  }
  ~Guard() {
    afx::CatchAllVoid([&] { Restore(); });
    if (parameters) parameters->SetBoundsCheck(1);
  }
};

// ---------------------------------------------------------------------------
// Life

CImageInfo::CImageInfo(CErrorLog* log) : m_pLog(log) {
  try {
    m_pStore = zb::NewOrThrow<CImageStore>(log);
  } catch (CException* e) {
    if (!zb::IsMemoryException(e) && !Is(e, RUNTIME_CLASS(CZImageException))) throw;
    e->Delete();
    zb::Raise(MakeException(2, IDS_LOC_CONSTRUCT));
  }
}

CImageInfo::~CImageInfo() {
  delete m_pDIB;
  m_pDIB = nullptr;
  delete m_pStore;
  m_pStore = nullptr;
  FreeReadBuffer();
  if (m_hDIB) GlobalFree(m_hDIB);
  m_hDIB = nullptr;
  if (!m_strImageFileName.empty()) DeleteFileA(GetImageFilePath().c_str());
}

ILogSink* CImageInfo::GetExceptionLog() const { return m_pLog; }

CZImageInfoException* CImageInfo::MakeException(DWORD code, UINT culpritId) {
  return new CZImageInfoException(this, code, CulpritId{culpritId});
}

void CImageInfo::Throw(DWORD code) { zb::Raise(MakeException(code, IDS_LOC_SCAN)); }

void CImageInfo::SetTransferMode(WORD mode) {
  m_wTransferMode = mode;
  if (mode != kModeFile) m_strOutputFileName.clear();
}

void CImageInfo::SetFileName(const std::string& name, WORD mode) {
  m_strOutputFileName = zb::GuardMemory([&] { return name; });
  m_wTransferMode = mode;
}

const std::string& CImageInfo::OutputName() const {
  static const std::string none;
  return m_wTransferMode == kModeFile ? m_strOutputFileName : none;
}

std::string CImageInfo::GetImageFilePath() const {
  return m_strImageFileName.empty() ? std::string() : m_strDirectory + m_strImageFileName;
}

void CImageInfo::Views(WORD rotated, WORD pixels) {
  m_pParameters->SetRotated(rotated);
  m_pParameters->SetPixelUnits(pixels);
}

bool CImageInfo::PaddedLines() const { return (m_dwDeviceInterleave & (kPadded | kBottomUp)) != 0; }

bool CImageInfo::Planar() const { return m_wBitsPerPixel == 24 && IsLineOrPlaneCode(m_dwInterleave); }

WORD CImageInfo::GetRotationCode() {
  if (!m_pParameters) return 0;
  switch (m_pParameters->GetRotation()) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}

DWORD CImageInfo::GetRowBytes() { return IsQuarterTurn(GetRotationCode()) ? m_dwRotatedRowBytes : m_dwRowBytes; }

DWORD CImageInfo::GetImageBytes() { return (m_wWorkFlags & kReorder) ? m_dwDIBImageBytes : m_dwDeviceImageBytes; }

// ---------------------------------------------------------------------------
// Small services

void CImageInfo::ScanPassCount(DWORD passes) {
  if (m_pScanProgress) m_pScanProgress->SetPassCount(static_cast<int32_t>(passes));
}

void CImageInfo::ScanNextPass() {
  if (m_pScanProgress) m_pScanProgress->NextPass();
}

void CImageInfo::AllocateReadBuffer(DWORD size) {
  HGLOBAL h = GlobalAlloc(kReadBufferFlags, size ? size : 1);
  void* p = h ? GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    zb::ThrowMemoryException();
  }
  m_hReadBuffer = h;
  m_pReadBuffer = p;
}

void CImageInfo::FreeReadBuffer() {
  if (m_hReadBuffer) {
    GlobalUnlock(m_hReadBuffer);
    GlobalFree(m_hReadBuffer);
  }
  // A buffer of the application or of a DIB is only forgotten.
  m_hReadBuffer = nullptr;
  m_pReadBuffer = nullptr;
}

void CImageInfo::DeleteOwnProgress() {
  CEngineProgressDlg* dialog = m_pOwnProgress;
  m_pOwnProgress = nullptr;
  if (m_pStore && m_pStore->GetProgressDialog() == dialog && dialog) m_pStore->SetProgressDialog(nullptr);
  delete dialog;
}

void CImageInfo::CloseStoreQuietly() {
  afx::CatchAllVoid([&] {
    if (m_pStore && m_pStore->GetMode() != CImageStore::ModeClosed) m_pStore->Close();
  });
}

void CImageInfo::StopScanQuietly() {
  afx::CatchAllVoid([&] {
    if (m_pDriver && m_pDriver->IsScanning()) m_pDriver->StopScan();
  });
}

void CImageInfo::DeleteFileQuietly(const std::string& path) {
  if (!path.empty()) DeleteFileA(path.c_str());
}

std::string CImageInfo::FreshTempName() {
  std::string name;
  MakeTempFileName(m_strDirectory.c_str(), &name);
  if (name.empty()) Throw(CZImageInfoException::EX_NO_IMAGE_FILE_NAME);
  return name;
}

void CImageInfo::Created(const std::string& path) {
  zb::GuardMemory([&] { m_created.push_back(path); });
}

void CImageInfo::ReplaceImageFile(const std::string& target) {
  std::string path = GetImageFilePath();
  DeleteFileA(path.c_str());
  if (!MoveFileA(target.c_str(), path.c_str())) Throw(kExFile);
  Created(path);
}

DWORD CImageInfo::ReadChunk() {
  DWORD count = m_dwPassRemainder < m_dwChunkSize ? m_dwPassRemainder : m_dwChunkSize;
  m_dwLastRead = m_pDriver->Read(m_pReadBuffer, count);
  return m_dwLastRead;
}

void CImageInfo::ReadWholeLines(DWORD unit) {
  ScanNextPass();
  ReadChunk();
  if (unit == 0 || m_dwLastRead % unit != 0) Throw(CZImageInfoException::EX_NO_INTEGRAL_LINE_READ);
  if (m_dwLastRead == 0) Throw(CZImageInfoException::EX_SCANNER);
}

void CImageInfo::ReadStraight(DWORD total) {
  BYTE* start = static_cast<BYTE*>(m_pReadBuffer);
  DWORD done = 0;
  while (done < total) {
    m_pReadBuffer = start + done;
    m_dwPassRemainder = total - done;
    ReadChunk();
    // A device that has nothing more before the end has failed the image.
    if (m_dwLastRead == 0) {
      m_pReadBuffer = start;
      Throw(CZImageInfoException::EX_SCANNER);
    }
    done += m_dwLastRead < m_dwPassRemainder ? m_dwLastRead : m_dwPassRemainder;
  }
  m_pReadBuffer = start;
  m_dwPassRemainder = 0;
  m_dwLastRead = done;
}

// ---------------------------------------------------------------------------
// Exception frames

void CImageInfo::CleanUpStart() {
  FreeReadBuffer();
  StopScanQuietly();
}

void CImageInfo::CleanUpScan() {
  afx::CatchAllVoid([&] {
    if (m_pStore) m_pStore->SetProgressMode(0);
  });
  afx::CatchAllVoid([&] { DeleteOwnProgress(); });
  FreeReadBuffer();
  CloseStoreQuietly();
  StopScanQuietly();
  // Nothing half written stays behind: every file this scan made goes.
  for (const std::string& path : m_created) DeleteFileQuietly(path);
  m_created.clear();
  m_wPaletteMethod = 0;
}

void CImageInfo::CleanUpTransfer() {
  CloseStoreQuietly();
  StopScanQuietly();
}

template <class Body>
void CImageInfo::MapScanExceptions(bool start, Body body) {
  // The clean-up may meet the device again; the code it left (11 for a
  // cancel) is what the handlers must see.
  auto cleanUp = [&]() -> DWORD {
    DWORD kept = m_pDriver ? m_pDriver->PeekLastError() : 0;
    if (start)
      CleanUpStart();
    else
      CleanUpScan();
    if (m_pDriver) m_pDriver->SetLastError(kept);
    return kept;
  };
  try {
    body();
  } catch (CException* e) {
    DWORD kept = cleanUp();
    if (Is(e, RUNTIME_CLASS(CZImageInfoException))) throw;
    DWORD code;
    if (zb::IsMemoryException(e))
      code = kExMemory;
    else if (Is(e, RUNTIME_CLASS(CZPathHelpException)))
      code = kExFile;
    else if (Is(e, RUNTIME_CLASS(CZImageException)))
      code = CZImageInfoException::EX_IMAGE_FILE;
    else if (Is(e, RUNTIME_CLASS(CZScannerDSException)))
      code = CZImageInfoException::EX_SCANNER;
    else
      code = start ? kept : 0xFFFFFFFF;
    if (e) e->Delete();
    Throw(code);
  } catch (...) {
    // Not of the family: it goes on unchanged, but the device is stopped
    // and nothing is left half written all the same.
    cleanUp();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Start of a scan

void CImageInfo::ComputeSizes() {
  CScanParameters& p = *m_pParameters;
  Views(0, 1);
  DWORD w = static_cast<DWORD>(p.GetWidth());
  DWORD h = static_cast<DWORD>(p.GetHeight());
  DWORD bpp = m_wBitsPerPixel;
  // A device that turns the image a quarter itself sends it the other way
  // round.
  bool turned = IsQuarterTurn(m_wDeviceRotation);
  m_dwDeviceWidth = turned ? h : w;
  m_dwDeviceHeight = turned ? w : h;
  DWORD dw = m_dwDeviceWidth;
  if (m_dwDeviceInterleave & (kSwappedRB | kBottomUp | kPixel))
    m_dwDeviceLineBytes = DibRowBytes(bpp, dw);
  else
    m_dwDeviceLineBytes = (bpp * dw + 7) / 8;
  // Every pixel of a line, also the last bits of a black-and-white line.
  m_dwExactLineBytes = (bpp * dw + 7) / 8;
  m_dwPlaneLineBytes = ((bpp / 3) * dw + 7) / 8;
  m_dwDeviceImageBytes = m_dwDeviceHeight * m_dwDeviceLineBytes;
  DWORD b;
  if (m_wWorkFlags & kReorder)
    b = (m_wWorkFlags & kPalette) ? 8 : bpp;
  else
    b = p.GetBitsPerPixel();
  m_dwRowBytes = DibRowBytes(b, w);
  m_dwRotatedRowBytes = DibRowBytes(b, h);
  m_dwDIBImageBytes = h * m_dwRowBytes;
}

BOOL CImageInfo::StartScan() {
  MapScanExceptions(true, [&] {
    if (!m_pDriver || !m_pParameters) Throw(CZImageInfoException::EX_SCANNER);
    ForgetLastImage();
    SendFeederAndResolution();
    m_wWorkFlags = 0;
    Guard bounds{m_pParameters};
    AlignFrame();
    ChooseColorMode();
    ChooseTransform();
    SendWindowAndStart();
    TakeDeviceFrame();
    TakeInterleave();
    ComputeSizes();
    NoteScannedFrame();
    bounds.Restore();
    // The set is left in the view of the image the device delivers: rotated
    // unless the engine turns it afterwards.
    Views(m_wDeviceRotation != 0 || GetRotationCode() == 0 ? 1 : 0, 1);
  });
  return TRUE;
}

void CImageInfo::ForgetLastImage() {
  // An image the application left half read (MSG_DISABLEDS in state 7)
  // is over: its store is not kept open for reading into the next one.
  CloseStoreQuietly();
  m_bMemoryStarted = 0;
  m_dwPassRemainder = 0;
  m_dwLastRead = 0;
  m_dwDeviceImageBytes = 0;
  m_bDeviceDepth = 0;
}

void CImageInfo::SendFeederAndResolution() {
  ScannerDS& d = *m_pDriver;
  CScanParameters& p = *m_pParameters;
  d.SetProgressObject(m_pScanProgress, &CHECKPROGRESSSTATUS);
  d.SetADFMode(p.GetSheetFeeder());
  d.SetRes(MAKELONG(p.GetYResolution(), p.GetXResolution()));
}

// The frame in pixels, its width (and for a quarter turn its height, which
// becomes the delivered width) cut to whole 4-byte units of the depth. The
// bounds check stays off until the device has answered.
void CImageInfo::AlignFrame() {
  CScanParameters& p = *m_pParameters;
  Views(0, 1);
  WORD type = p.GetPixelType();
  LONG w = AlignWidth(type, p.GetWidth());
  LONG h = p.GetHeight();
  if (IsQuarterTurn(GetRotationCode())) h = AlignWidth(type, h);
  p.SetBoundsCheck(0);
  p.SetWidth(w);
  p.SetHeight(h);
}

void CImageInfo::ChooseColorMode() {
  ScannerDS& d = *m_pDriver;
  switch (m_pParameters->GetPixelType()) {
    case TWPT_RGB: m_wColorMode = 2; m_wSamplesPerPixel = 3; m_dwDepthBits = 0x01000000; break;
    case TWPT_PALETTE: m_wColorMode = 2; m_wSamplesPerPixel = 3; m_dwDepthBits = 0x00000100; break;
    case TWPT_GRAY: m_wColorMode = 1; m_wSamplesPerPixel = 1; m_dwDepthBits = 0x00000100; break;
    default: m_wColorMode = 0; m_wSamplesPerPixel = 1; m_dwDepthBits = 0x00000002; break;
  }
  if (m_wColorMode == 2 && m_dwDepthBits == 0x100 && (d.GetColorDepth() & 0x100) == 0) {
    // No 8-bit colour from this device: 24 bits, and the engine makes the
    // palette image.
    m_bDeviceDepth = 0;
    d.SetColorMode(2, 0x01000000);
    m_wBitsPerPixel = 24;
    m_wWorkFlags |= kPalette;
  } else {
    m_bDeviceDepth = 1;
    m_wBitsPerPixel = m_pParameters->GetBitsPerPixel();
    d.SetColorMode(m_wColorMode, m_dwDepthBits);
  }
}

// The device turns and mirrors when it can do both that are asked;
// otherwise the engine does both.
void CImageInfo::ChooseTransform() {
  ScannerDS& d = *m_pDriver;
  DWORD caps = d.GetTransformCaps();
  WORD rotation = GetRotationCode();
  WORD mirror = m_pParameters->GetMirror();
  m_wDeviceRotation = rotation;
  m_wDeviceMirror = mirror;
  if ((rotation && !(rotation & caps)) || (mirror && !(mirror & caps))) {
    m_wDeviceRotation = 0;
    m_wDeviceMirror = 0;
    m_wWorkFlags |= kTransform;
  }
  d.SetTransform(m_wDeviceRotation | m_wDeviceMirror);
}

void CImageInfo::SendWindowAndStart() {
  CScanParameters& p = *m_pParameters;
  DeviceWindow window;
  window.left = static_cast<int16_t>(p.GetXOrigin());
  window.top = static_cast<int16_t>(p.GetYOrigin());
  window.right = static_cast<int16_t>(p.GetRight());
  window.bottom = static_cast<int16_t>(p.GetBottom());
  m_pDriver->SetWindow(window);
  m_pDriver->StartScan();
}

// What the device settled on: its window and resolution go into the set,
// and the bounds check is on again.
void CImageInfo::TakeDeviceFrame() {
  ScannerDS& d = *m_pDriver;
  CScanParameters& p = *m_pParameters;
  DeviceWindow got = d.GetWindow();
  m_bResolutionChanged = 0;
  WORD current = HIWORD(d.GetCurrentRes());
  if (current != p.GetXResolution()) {
    m_bResolutionChanged = 1;
    p.SetXResolution(current);
    p.SetYResolution(current);
  }
  p.SetXOrigin(got.left);
  p.SetYOrigin(got.top);
  p.SetWidth(got.right - got.left);
  p.SetHeight(got.bottom - got.top);
  p.SetBoundsCheck(1);
}

void CImageInfo::TakeInterleave() {
  m_dwDeviceInterleave = m_pDriver->GetColorInterleave();
  m_dwInterleave = m_dwDeviceInterleave & ~static_cast<DWORD>(kPadded);
  if (m_wColorMode == 2 && IsLineOrPlaneCode(m_dwInterleave)) m_wWorkFlags |= kReorder;
}

void CImageInfo::NoteScannedFrame() {
  Views(0, 1);
  m_lScanWidth = m_pParameters->GetWidth();
  m_lScanHeight = m_pParameters->GetHeight();
}

LONG CImageInfo::GetImageWidth(bool rotatedView) {
  return rotatedView && IsQuarterTurn(GetRotationCode()) ? m_lScanHeight : m_lScanWidth;
}

LONG CImageInfo::GetImageHeight(bool rotatedView) {
  return rotatedView && IsQuarterTurn(GetRotationCode()) ? m_lScanWidth : m_lScanHeight;
}

// ---------------------------------------------------------------------------
// Scan into the store

BOOL CImageInfo::FileTransfer() {
  MapScanExceptions(false, [&] {
    if (!m_pDriver || !m_pParameters || !m_pStore) Throw(CZImageInfoException::EX_SCANNER);
    m_pOwnProgress = nullptr;
    m_created.clear();
    if (!m_pDriver->IsScanning()) StartScan();
    OpenStoreFile();
    DescribeImageToStore();
    const bool storeProgress = PrepareStoreReads();
    ReadIntoStore(storeProgress);
    m_pDriver->StopScan();
    FinishStoredImage();
  });
  return TRUE;
}

void CImageInfo::OpenStoreFile() {
  if (m_strImageFileName.empty()) MakeTempFileName(m_strDirectory.c_str(), &m_strImageFileName);
  FreeReadBuffer();
  if (m_strImageFileName.empty()) Throw(CZImageInfoException::EX_NO_IMAGE_FILE_NAME);
  // The store writes the application's file itself when no engine step
  // follows that writes another file.
  std::string path = GetImageFilePath();
  WORD flags = m_wWorkFlags;
  if ((flags == 0 || flags == kReorder || flags == kPalette) && !OutputName().empty()) path = OutputName();
  if (FileExists(path) && !DeleteFileA(path.c_str())) Throw(kExFileReadOnly);
  Created(path);
  m_pStore->OpenWrite(path.c_str());
}

void CImageInfo::DescribeImageToStore() {
  CScanParameters& p = *m_pParameters;
  CImageStore& store = *m_pStore;
  // 24-bit pixels for a palette image are reduced by the store as it
  // writes them; colour lines and planes are put together first.
  if (m_bDeviceDepth == 0 && !IsLineOrPlaneCode(m_dwInterleave)) {
    store.SetColorReduction(1, m_wPaletteMethod);
    m_wWorkFlags &= ~kPalette;
  } else {
    store.SetColorReduction(0, m_wPaletteMethod);
  }
  store.SetUseMemory(1);
  DWORD code = m_dwInterleave;
  if (m_dwInterleave == kPixel || m_dwInterleave == kSwappedRB) code = m_dwDeviceInterleave;
  store.SetColorInterleave(m_wSamplesPerPixel, static_cast<uint16_t>(code));

  Views((m_wWorkFlags & kTransform) ? 0 : 1, 1);
  store.SetRotation(0);
  store.SetMirror(0);
  store.SetResolution(p.GetXResolution(), p.GetYResolution());
  const bool rotatedView = !(m_wWorkFlags & kTransform);
  store.SetSize(GetImageWidth(rotatedView), GetImageHeight(rotatedView), m_wBitsPerPixel);
  store.ReserveFileSpace();
}

CImageInfo::StoreReads CImageInfo::PlanStoreReads() {
  // As large as memory allows; when the image does not fit, one colour
  // plane per read if a third of it fits, otherwise five plane lines for
  // planes and at most 1 MB for anything else.
  StoreReads plan;
  DWORD free = GetFreeGlobalMemory();
  DWORD chunk = m_dwDeviceImageBytes < free ? m_dwDeviceImageBytes : free;
  if (chunk > kMaxChunk) chunk = kMaxChunk;
  const bool planes = Planar() && IsPlaneCode(m_dwInterleave);
  plan.partial = chunk < m_dwDeviceImageBytes;
  if (!plan.partial) {
    plan.storeProgress = true;
  } else if (free > m_dwDeviceImageBytes / 3 && planes) {
    plan.storeProgress = true;
    chunk = m_dwDeviceImageBytes / 3;  // one colour plane per read
  } else if (planes) {
    if (chunk > 5 * m_dwPlaneLineBytes) chunk = 5 * m_dwPlaneLineBytes;
  } else if (chunk > kMaxPartialChunk) {
    chunk = kMaxPartialChunk;
  }
  plan.unit = Planar() ? m_dwPlaneLineBytes : m_dwDeviceLineBytes;
  if (plan.unit) chunk -= chunk % plan.unit;
  plan.chunk = chunk;
  return plan;
}

bool CImageInfo::PrepareStoreReads() {
  const StoreReads plan = PlanStoreReads();
  m_pOwnProgress = zb::NewOrThrow<CEngineProgressDlg>(nullptr, 0);
  if (plan.partial) m_pStore->SetProgressMode(0);
  if (plan.storeProgress) m_pStore->SetProgressDialog(m_pOwnProgress);
  // Nothing to read into (an empty window, or less memory than one line):
  // the scan fails here instead of asking the device for nothing.
  if (plan.chunk == 0 || plan.unit == 0)
    Throw(m_dwDeviceImageBytes == 0 ? DWORD(CZImageInfoException::EX_SCANNER) : kExMemory);
  m_dwChunkSize = plan.chunk;
  if (!m_pReadBuffer) AllocateReadBuffer(plan.chunk);
  ScanPassCount((m_dwDeviceImageBytes + plan.chunk - 1) / plan.chunk);
  return plan.storeProgress;
}

void CImageInfo::ReadIntoStore(bool storeProgress) {
  const DWORD chunk = m_dwChunkSize;
  const bool padded = PaddedLines();
  const DWORD line = padded ? m_dwDeviceLineBytes : m_dwExactLineBytes;
  const DWORD check = Planar() ? m_dwPlaneLineBytes : line;
  const DWORD total = padded ? m_dwDeviceImageBytes : m_dwDeviceHeight * m_dwExactLineBytes;
  DWORD done = 0;
  m_dwPassRemainder = 0;
  while (done < total) {
    if (m_dwPassRemainder == 0) {
      DWORD pass = line ? chunk - chunk % line : chunk;
      if (pass == 0) pass = chunk;
      m_dwPassRemainder = pass < total - done ? pass : total - done;
    }
    ReadWholeLines(check);
    if (m_dwLastRead > m_dwPassRemainder) m_dwLastRead = m_dwPassRemainder;
    done += m_dwLastRead;
    m_dwPassRemainder -= m_dwLastRead;
    m_pStore->Append(m_pReadBuffer, m_dwLastRead);
    if (storeProgress && m_pOwnProgress) {
      m_pOwnProgress->SetPercent(0);
      // A large read: the scan's own progress stays in front.
      if (m_dwLastRead > kMaxPartialChunk) {
        m_pOwnProgress->ShowWindow(SW_HIDE);
        if (m_pScanProgress) m_pScanProgress->BringWindowToTop();
      }
    }
  }
}

void CImageInfo::FinishStoredImage() {
  CImageStore& store = *m_pStore;
  if (m_wTransferMode == kModeNative && !(m_wWorkFlags & (kTransform | kPalette))) m_hDIB = store.GetDIB();
  FreeReadBuffer();
  if (m_wWorkFlags & kPalette) {
    m_wBitsPerPixel = 8;
    m_wSamplesPerPixel = 1;
    if (m_wWorkFlags & kReorder)
      ApplyEnginePalette();
    else
      store.Close();
  } else {
    store.Close();
  }
  store.SetUseMemory(0);
  m_wPaletteMethod = 0;
  ApplyEngineTransform();
  store.SetProgressMode(0);
  DeleteOwnProgress();
  // The scan is done: its files stay.
  m_created.clear();
}

// ---------------------------------------------------------------------------
// The engine's work on the stored image

void CImageInfo::ApplyEnginePalette() {
  CImageStore& store = *m_pStore;
  if (m_wTransferMode == kModeFile || m_wTransferMode == kModeMemory || (m_wWorkFlags & kTransform)) {
    const std::string output = OutputName();
    const bool fresh = output.empty() || (m_wWorkFlags & kTransform);
    std::string freshName;
    std::string target = output;
    if (fresh) {
      freshName = FreshTempName();
      target = m_strDirectory + freshName;
    }
    Created(target);
    store.DitherToFile(target.c_str(), m_wPaletteMethod);
    store.Close();
    if (!fresh) return;
    if (output.empty()) {
      ReplaceImageFile(target);
    } else {
      // The dithered image becomes the job's image file (the transform step
      // reads it); the 24-bit scan is of no further use.
      DeleteFileA(GetImageFilePath().c_str());
      m_strImageFileName = freshName;
    }
  } else if (m_wTransferMode == kModeNative) {
    if (m_hDIB) GlobalFree(m_hDIB);
    m_hDIB = nullptr;
    store.SetUseMemory(0);
    m_hDIB = store.DitherToMemory(m_wPaletteMethod);
    store.Close();
  }
}

void CImageInfo::ApplyEngineTransform() {
  CImageStore& store = *m_pStore;
  WORD rotation = GetRotationCode();
  WORD mirror = m_pParameters->GetMirror();
  if (rotation == m_wDeviceRotation && mirror == m_wDeviceMirror) return;
  if (m_pScanProgress) m_pScanProgress->ShowWindow(SW_HIDE);
  store.OpenRead(GetImageFilePath().c_str());
  store.SetRotation(rotation);
  store.SetMirror(mirror);
  store.SetUseMemory(0);
  if (m_wTransferMode == kModeFile || m_wTransferMode == kModeMemory) {
    const std::string output = OutputName();
    std::string target = output.empty() ? m_strDirectory + FreshTempName() : output;
    Created(target);
    store.TransformToFile(target.c_str());
    store.SetUseMemory(0);
    store.Close();
    if (output.empty()) ReplaceImageFile(target);
  } else if (m_wTransferMode == kModeNative) {
    if (m_hDIB) GlobalFree(m_hDIB);
    m_hDIB = nullptr;
    m_hDIB = store.TransformToMemory();
    store.SetUseMemory(0);
    store.Close();
  } else {
    store.SetUseMemory(0);
    store.Close();
  }
}
