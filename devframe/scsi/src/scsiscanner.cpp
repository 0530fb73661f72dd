// The SCSI scanner base: construction, commands, the read loop, the window
// and the progress and abort callbacks.
#include "devframe/scsiscanner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/seams.h"
#include "afx/catchall.h"
#include "devframe/driverlog.h"
#include "devframe/progress_record.h"
#include "devframe/progressdlg.h"
#include "devframe/scsi_res.h"
#include "except/driver_exception.h"

namespace {

const char kMemoryDetail[] = "Memory allocation failed.";

CScsiScanner::LogoPageFactory g_logoPageFactory = nullptr;

}  // namespace

void CScsiScanner::SetLogoPageFactory(LogoPageFactory factory) { g_logoPageFactory = factory; }

CScsiScanner::CScsiScanner(const char* engineName)
    : CDeviceDriver(engineName),
      CProfileSection(),
      m_dwDelivered(0),
      m_dwChunk(0),
      m_dwRequest(0),
      m_pSearch(nullptr),
      m_pLibrary(nullptr),
      m_wSelectedIndex(0),
      m_nHost(-1),
      m_wTarget(0),
      m_wLun(0),
      m_dwBytesPerLine(0),
      m_wPasses(1),
      m_wPassNumber(0),
      m_dwBytesPerPass(0),
      m_dwImageBytes(0),
      m_dwPassBytesRead(0),
      m_dwBytesRead(0) {
  // The root could not bind the engine: that code stays, and nothing of the
  // SCSI part is started for an object that is given up anyway.
  if (m_dwError != 0) return;
  try {
    m_pLibrary = zb::NewOrThrow<CAspiLibrary>();
    const WORD status = m_pLibrary->GetInitStatus();
    if (status != 0) {
      const std::string text = zb::GuardMemory([&] { return m_pLibrary->GetErrorText(status); });
      MessageBoxFromTextAndId(IDS_SCSI_ERROR_CAPTION, text.c_str(), MB_OK | MB_ICONINFORMATION);
      RaiseError(kExFileNotFound);
    }
    m_pLibrary->SetMode(m_wScsiMode);
    m_pSearch = zb::NewOrThrow<CScsiDeviceSearch>();
  } catch (CException* e) {
    m_dwError = kExUnusable;
    if (e) e->Delete();
  } catch (...) {
    m_dwError = kExUnusable;
  }
}

CScsiScanner::~CScsiScanner() {
  if (afx::IsReadable(m_pLibrary, sizeof(CAspiLibrary))) delete m_pLibrary;
  m_pLibrary = nullptr;
  if (afx::IsReadable(m_pSearch, sizeof(CScsiDeviceSearch))) delete m_pSearch;
  m_pSearch = nullptr;
}

void CScsiScanner::RaiseError(DWORD code, const char* detail) {
  zb::Raise(CreateException(code, detail, nullptr));
}

bool CScsiScanner::IsZException(CException* e) { return e && e->IsKindOf(RUNTIME_CLASS(CZException)); }

void CScsiScanner::InvertBytes(BYTE* buffer, DWORD count) {
  for (DWORD i = 0; i < count; ++i) buffer[i] = static_cast<BYTE>(~buffer[i]);
}

bool CScsiScanner::KeepReadFailure(CException* e) {
  if (!IsZException(e)) return false;
  if (m_dwError == 0) m_dwError = zb::IsMemoryException(e) ? kExMemory : kExError;
  e->Delete();
  return true;
}

// --- commands ------------------------------------------------------------------

WORD CScsiScanner::SelectDevice() {
  if (m_nHost == -1) RaiseError(kExError);
  ScsiAddress address = {static_cast<uint16_t>(m_nHost), m_wTarget, m_wLun};
  return m_pLibrary ? m_pLibrary->SelectDevice(&address) : 0;
}

WORD CScsiScanner::TestUnitReady() {
  return SendCommand<CTestUnitReadyCmd>();
}

WORD CScsiScanner::WaitUntilReady() {
  const DWORD start = afx::GetTickCount();
  for (int tries = 1;; ++tries) {
    if (TestUnitReady()) return 1;
    if (tries >= kReadyTries || ScsiElapsed(start) >= kScsiPollLimitMs) return 0;
    Delay(kReadyPollMs);
  }
}

WORD CScsiScanner::ReserveUnit() {
  return SendCommand<CReserveUnitCmd>();
}

WORD CScsiScanner::ReleaseUnit() {
  return SendCommand<CReleaseUnitCmd>();
}

WORD CScsiScanner::Scan(BYTE windowId) {
  std::unique_ptr<CScanCmd> cmd(NewCommand<CScanCmd>());
  Guarded([&] {
    cmd->SetWindowId(windowId);
    return 0;
  });
  return cmd->Execute(kScsiModeDataIn);
}

WORD CScsiScanner::ObjectPosition(BYTE positionType) {
  std::unique_ptr<CObjectPositionCmd> cmd(NewCommand<CObjectPositionCmd>());
  cmd->SetPositionType(positionType);
  return cmd->Send();
}

void CScsiScanner::Delay(DWORD ms) { ScsiBusyWait(ms); }

WORD CScsiScanner::ScanStopped() {
  if (m_dwError != 0) return 0;
  m_pDriverLog->WriteDriverLine("Stopped the scan.");
  return 1;
}

WORD CScsiScanner::ScanStarted() {
  m_pLibrary->SetMode(m_wScsiMode);
  m_pDriverLog->DumpSettings("Starting a scan.");
  return 1;
}

// --- reading ---------------------------------------------------------------------

DWORD CScsiScanner::Read(void* buffer, DWORD count) {
  if (m_dwError != 0) return 0;
  std::unique_ptr<CReadCmd> cmd;
  try {
    cmd.reset(NewCommand<CReadCmd>());
    cmd->AttachData(buffer, count);
    cmd->SetDataTypeCode(0);
    BeginRequest(count);

    while (m_dwDelivered < count) {
      if (m_dwPassBytesRead >= m_dwBytesPerPass) {
        FinishPass();
        StartNextPass(m_wPassNumber);
        // No window was set up, or the image is complete: there is nothing
        // the device could deliver, and asking it for 0 bytes would never
        // end.
        if (m_dwPassBytesRead >= m_dwBytesPerPass || m_dwBytesPerLine == 0) {
          m_pDriverLog->WriteLabelNumber("Failed to read, Got:", m_dwDelivered);
          RaiseError(kExScanFailed);
        }
      }
      if (!WaitUntilReady()) RaiseError(kExScanFailed);
      PrepareReadStep(cmd.get(), buffer, count, kReadMaxTransfer);
      // Whole lines; a step shorter than one line (the request's or the
      // pass's last bytes) moves as it is.
      if (!TransferWithProgress(cmd.get(), std::min(m_dwBytesPerLine, m_dwChunk))) {
        const WORD error = LogReadFailure(cmd.get());
        if (error != kScsiErrCancelled) ThrowScsiError();
        return m_dwDelivered;
      }
      // Only what the device moved counts.
      if (CountMoved(cmd->GetBytesMoved()) == 0) {
        m_pDriverLog->WriteLabelNumber("Failed to read, Got:", m_dwDelivered);
        RaiseError(kExScanFailed);
      }
    }
    return m_dwDelivered;
  } catch (CException* e) {
    if (!KeepReadFailure(e)) throw;
    return 0;
  }
}

void CScsiScanner::PrepareReadStep(CScsiCommand* cmd, void* buffer, DWORD count, DWORD maxTransfer) {
  m_dwChunk = std::min(m_dwBytesPerPass - m_dwPassBytesRead, count - m_dwDelivered);
  cmd->AttachData(static_cast<BYTE*>(buffer) + m_dwDelivered, m_dwChunk);
  m_pDriverLog->WriteLabelNumber("Trying to read ", m_dwChunk);
  cmd->SetMaxTransfer(maxTransfer);
}

WORD CScsiScanner::TransferWithProgress(CScsiCommand* cmd, DWORD unit) {
  return cmd->TransferInChunks(unit, ScsiProgressCallback, ScsiAbortCallback, static_cast<void*>(this),
                               kScsiModeDataIn);
}

DWORD CScsiScanner::CountMoved(DWORD moved) {
  m_dwDelivered += moved;
  m_dwPassBytesRead += moved;
  m_dwBytesRead += moved;
  return moved;
}

void CScsiScanner::ReportProgress(LONG value, LONG range) {
  if (value < 0 || value > range) value = 0;
  // No progress object or callback: nothing to report to.
  if (!m_pProgress || !afx::IsCallable(reinterpret_cast<const void*>(m_pfnCheckProgress))) return;
  if (m_dwRequest == 0 || range <= 0) return;
  // 64-bit: (bytes x range) does not fit in 32 bits above 21 MB.
  const long long step = static_cast<long long>(value) * m_dwChunk / range;
  const long long reported = (static_cast<long long>(m_dwDelivered) + step) * range / m_dwRequest;
  m_pfnCheckProgress(static_cast<DWORD>(reported), static_cast<DWORD>(range), m_pProgress);
}

WORD CScsiScanner::IsCancelRequested() {
  return static_cast<WORD>(ProgressAbortWord(static_cast<const ProgressObjectRecord*>(m_pProgress)));
}

extern "C" void WINAPI ScsiProgressCallback(LONG value, LONG range, void* scanner) {
  if (!afx::IsReadable(scanner, sizeof(CScsiScanner))) return;
  if (value < 0 || value > range) value = 0;
  afx::CatchAllVoid([&] { static_cast<CScsiScanner*>(scanner)->ReportProgress(value, range); });
}

extern "C" WORD WINAPI ScsiAbortCallback(void* scanner) {
  if (!afx::IsReadable(scanner, sizeof(CScsiScanner))) return 0;
  return afx::CatchAll<WORD>(0, [&] { return static_cast<CScsiScanner*>(scanner)->IsCancelRequested(); });
}

// --- the window ---------------------------------------------------------------------

DWORD CScsiScanner::BuildWindow(CSetWindowCmd* window, WORD swap, WORD onePass, WORD limit) {
  window->SetScsiLibrary(m_pLibrary);
  window->SetSwapBytes(swap);
  window->SetWindowId(0);
  const long long x = HIWORD(m_dwResolution), y = LOWORD(m_dwResolution);
  window->SetXResolution(static_cast<WORD>(x));
  window->SetYResolution(static_cast<WORD>(y));

  // Limits in pixels: the bed less the window's upper left corner.
  const long long maxWidth = x * HIWORD(m_dwBedSize) / 1200 - m_window.left;
  const long long maxLength = y * LOWORD(m_dwBedSize) / 1200 - m_window.top;
  if (m_window.bottom - m_window.top > maxLength) m_window.bottom = static_cast<int16_t>(m_window.top + maxLength);
  if (window->GetBaseUnits() == 0) window->SetBaseUnits(1200);
  long long width = m_window.right - m_window.left;
  long long length = m_window.bottom - m_window.top;
  if (length < 0) length = 0;

  window->SetBitOrderingHigh(0);
  window->SetBitOrderingLow(0);
  window->SetCompressionType(0);
  window->SetCompressionArgument(0);
  window->SetBrightness(LOBYTE(m_nBrightness));
  window->SetContrast(LOBYTE(m_nContrast));
  window->SetThreshold(LOBYTE(m_nThreshold));

  // The width within the bed, rounded down to whole bytes or words of the
  // device's lines (rounded after the limit, so a line holds exactly the
  // bytes counted for it).
  auto limited = [&](long long multiple) {
    long long w = std::min(width, maxWidth);
    if (w < 0) w = 0;
    return w - w % multiple;
  };
  if (m_wColorMode == kColorModeColour && m_dwColorBits == 16777216) {
    window->SetImageComposition(5);
    window->SetPaddingType(0);
    window->SetHalftonePattern(0);
    if (onePass || limit) width = limited(2);
    if (onePass) {
      m_wPasses = 1;
      window->SetBitsPerPixel(24);
      m_dwBytesPerLine = static_cast<DWORD>(width * 3);
    } else {
      m_wPasses = 3;
      window->SetBitsPerPixel(8);
      m_dwBytesPerLine = static_cast<DWORD>(width);
    }
  } else if (m_wColorMode == kColorModeGray && m_dwColorBits == 256) {
    m_wPasses = 1;
    window->SetImageComposition(2);
    window->SetBitsPerPixel(8);
    window->SetPaddingType(0);
    window->SetHalftonePattern(0);
    width = limited(2);
    m_dwBytesPerLine = static_cast<DWORD>(width);
  } else if (m_wColorMode == kColorModeBW && m_dwColorBits == 2) {
    m_wPasses = 1;
    if (m_nBWHalftone != 0) {
      window->SetImageComposition(1);
      window->SetHalftonePattern(m_nBWHalftone);
    } else {
      window->SetImageComposition(0);
      window->SetHalftonePattern(0);
    }
    window->SetBitsPerPixel(1);
    window->SetPaddingType(0x80);
    width = limited(16);
    m_dwBytesPerLine = static_cast<DWORD>(width / 8);
  }
  if (width < 0) width = 0;
  m_window.right = static_cast<int16_t>(m_window.left + width);

  window->SetUpperLeftY(static_cast<DWORD>(m_window.top));
  window->SetUpperLeftX(static_cast<DWORD>(m_window.left));
  window->SetWidth(static_cast<DWORD>(width));
  window->SetLength(static_cast<DWORD>(length));
  m_dwBytesPerPass = static_cast<DWORD>(length) * m_dwBytesPerLine;
  return m_dwBytesPerPass;
}

WORD CScsiScanner::SendWindow(CSetWindowCmd* window, WORD firstWindow) {
  if (!window->Send()) {
    m_dwError = kExError;
    m_pDriverLog->DumpSettings("Failed to set the window.");
    ThrowScsiError();
  }
  m_dwPassBytesRead = 0;
  if (m_wPasses == 1) {
    m_dwImageBytes = m_dwBytesPerPass;
    m_wPassNumber = 0;
    m_dwBytesRead = 0;
  } else if (firstWindow) {
    m_dwImageBytes = m_dwBytesPerPass * 3;
    m_wPassNumber = 1;
    m_dwBytesRead = 0;
  } else {
    ++m_wPassNumber;
  }
  return 1;
}

// --- the logo page -------------------------------------------------------------------

WORD CScsiScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  return MakePages("Created common pages OK.", [&] {
    if (g_logoPageFactory) AddTitledPage(IDS_SCSI_LOGO_TITLE, g_logoPageFactory(host, this, m_pfnBroadcast));
  });
}

WORD CScsiScanner::PagesFailed() {
  m_dwError = kExPageFailed;
  m_pDriverLog->DumpSettings("Failed to load a page.");
  return 0;
}

// --- the bus search ------------------------------------------------------------------

void CScsiScanner::FindScanner() {
  CProgressDlg* progress = nullptr;
  auto dropProgress = [&] {
    if (m_pSearch) m_pSearch->ClearProgressDlg();
    delete progress;
    progress = nullptr;
  };
  try {
    if (!m_pSearch) RaiseError(kExNotSupported);
    progress = zb::NewOrThrow<CProgressDlg>(nullptr, FALSE);
    m_pSearch->SetProgressDlg(progress);
    m_pSearch->SetScsiLibrary(m_pLibrary);
    if (!m_pSearch->SearchProfileLists() && !m_pSearch->ScanWholeBus()) RaiseError(kExNotSupported);
    if (m_pSearch->GetDeviceCount() > 0) m_pSearch->WriteProfileLists();
    m_wSelectedIndex = 0;
    if (m_pSearch->GetDeviceCount() > 1) {
      CChooseScannerDlg choose(m_pSearch, nullptr, this);
      choose.DoModal();
      m_wSelectedIndex = choose.GetSelectedIndex();
    }
    const CScsiDeviceInfo* device = m_pSearch->GetDevice(m_wSelectedIndex);
    if (!device) {
      m_wSelectedIndex = 0;
      device = m_pSearch->GetDevice(0);
    }
    m_nHost = static_cast<short>(device->m_wHost);
    m_wTarget = device->m_wTarget;
    m_wLun = device->m_wLun;
    dropProgress();
  } catch (CException* e) {
    dropProgress();
    if (zb::IsMemoryException(e)) RaiseError(kExMemory, kMemoryDetail);
    if (IsZException(e)) static_cast<CZException*>(e)->Log();
    throw;
  }
}

std::string CScsiScanner::ChosenProduct() {
  const CScsiDeviceInfo* device = m_pSearch ? m_pSearch->GetDevice(m_wSelectedIndex) : nullptr;
  if (!device) RaiseError(kExNotSupported);
  return device->m_strProduct;
}

// --- the SCSI failure report ---------------------------------------------------------

UINT CScsiScanner::GetSenseTextId() { return SenseTextId(m_pLibrary); }

UINT CScsiScanner::HostStatusText(CScsiInterface* library, const HostStatusTexts& texts) {
  ScsiStatus status = {};
  if (library) library->GetStatus(&status);
  switch (status.wHostStatus) {
    case ZQ_HOST_OK: return texts.ok;
    case ZQ_HOST_SELECTION_TIMEOUT: return texts.timeout;
    case ZQ_HOST_DATA_RUN: return texts.dataRun;
    default: return texts.unknown;
  }
}

UINT CScsiScanner::TargetStatusText(CScsiInterface* library, const TargetStatusTexts& texts) {
  ScsiStatus status = {};
  if (library) library->GetStatus(&status);
  switch (status.wTargetStatus) {
    case ZQ_TARGET_GOOD: return texts.ok;
    case ZQ_TARGET_CHECK_CONDITION: return texts.check;
    case ZQ_TARGET_BUSY: return texts.busy;
    default: return texts.unknown;
  }
}

UINT CScsiScanner::HostStatusTextId(CScsiInterface* library) {
  return HostStatusText(library, {IDS_SCSI_HOST_OK, IDS_SCSI_HOST_TIMEOUT, IDS_SCSI_HOST_DATA_RUN, IDS_SCSI_HOST_UNKNOWN});
}

UINT CScsiScanner::TargetStatusTextId(CScsiInterface* library) {
  return TargetStatusText(library,
                          {IDS_SCSI_TARGET_OK, IDS_SCSI_TARGET_CHECK, IDS_SCSI_TARGET_BUSY, IDS_SCSI_TARGET_UNKNOWN});
}

void CScsiScanner::LogSenseData(UINT textId) {
  CDriverLog& log = *m_pDriverLog;
  log.WriteLine(" ");
  log.WriteStringId(IDS_SCSI_SENSE_INFO);
  const std::string key = afx::LoadString(IDS_SCSI_SENSE_KEY);
  const std::string asc = afx::LoadString(IDS_SCSI_ADDITIONAL_SENSE);
  const std::string ascq = afx::LoadString(IDS_SCSI_SENSE_QUALIFIER);
  log.WriteField(key.c_str(), m_pLibrary ? m_pLibrary->GetSenseKey() : 0);
  log.WriteField(asc.c_str(), m_pLibrary ? m_pLibrary->GetAdditionalSenseCode() : 0);
  log.WriteField(ascq.c_str(), m_pLibrary ? m_pLibrary->GetAdditionalSenseQualifier() : 0);
  log.WriteStringId(IDS_SCSI_INTERPRETATION);
  log.WriteStringId(textId);
  log.WriteLine(" ");
}

void CScsiScanner::LogTransportInfo() {
  CDriverLog& log = *m_pDriverLog;
  ScsiStatus status = {};
  if (m_pLibrary) m_pLibrary->GetStatus(&status);
  log.WriteLine(" ");
  log.WriteStringId(IDS_SCSI_TRANSPORT_INFO);
  const std::string host = afx::LoadString(IDS_SCSI_HOST_STATE);
  const std::string target = afx::LoadString(IDS_SCSI_TARGET_STATE);
  log.WriteField(host.c_str(), status.wHostStatus);
  log.WriteField(target.c_str(), status.wTargetStatus);
  log.WriteStringId(IDS_SCSI_INTERPRETATION);
  log.WriteStringId(HostStatusTextId(m_pLibrary));
  log.WriteStringId(TargetStatusTextId(m_pLibrary));
}

void CScsiScanner::ShowSenseMessage(UINT textId) {
  char caption[64];
  const unsigned key = m_pLibrary ? m_pLibrary->GetSenseKey() : 0;
  const unsigned asc = m_pLibrary ? m_pLibrary->GetAdditionalSenseCode() : 0;
  const unsigned ascq = m_pLibrary ? m_pLibrary->GetAdditionalSenseQualifier() : 0;
  std::snprintf(caption, sizeof caption, "SK=%d, SA=%d, SQ=%d", key, asc, ascq);
  const std::string text = afx::LoadString(textId);
  MessageBoxFromStrings(text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

WORD CScsiScanner::LogReadFailure(CScsiCommand* cmd) {
  m_pDriverLog->WriteLabelNumber("Failed to read, Got:", m_dwDelivered);
  if (char* text = m_pLibrary->GetErrorMessage(m_pLibrary->GetInitStatus())) {
    m_pDriverLog->WriteLine(text);
    std::free(text);
  }
  return cmd->GetLastError();
}

void CScsiScanner::ThrowScsiError() {
  Guarded([&] {
    const UINT id = GetSenseTextId();
    LogSenseData(id);
    LogTransportInfo();
    ShowSenseMessage(id);
    return 0;
  });
  RaiseError(kExError);
}

// --- boxes and names -------------------------------------------------------------------

int CScsiScanner::MessageBoxFromStrings(const char* text, const char* caption, UINT style) {
  return afx::MessageBox(nullptr, text ? text : "", caption ? caption : "", style);
}

int CScsiScanner::MessageBoxFromTextAndId(UINT captionId, const char* text, UINT style) {
  const std::string caption = zb::GuardMemory([&] { return afx::LoadString(captionId); });
  return MessageBoxFromStrings(text, caption.c_str(), style);
}

int CScsiScanner::MessageBoxFromIds(UINT captionId, UINT textId, UINT style) {
  const std::string text = zb::GuardMemory([&] { return afx::LoadString(textId); });
  return MessageBoxFromTextAndId(captionId, text.c_str(), style);
}

void CScsiScanner::LoadVendorName(UINT id) { SetStringFromId(&m_pszVendorID, static_cast<WORD>(id)); }

void CScsiScanner::LoadProductName(UINT id) { SetStringFromId(&m_pszProductID, static_cast<WORD>(id)); }
