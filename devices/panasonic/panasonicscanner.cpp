/*
 * Drives the scanner from detection to the last byte of a pass. Construction finds the device,
 * fills in the capabilities and settles the model. A scan then runs through ready checks, window
 * and SCAN, after which Read polls the buffer status and fetches what is ready. Steps return 0 on
 * failure and their callers turn that into an exception with RaiseError. m_bReadFailed carries a
 * failed read over to StopScan, and m_wADFMode selects feeder or flatbed for both the window and
 * the SCAN command.
 */
#include "panasonicscanner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "adjustpage.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "devcommon/pagesize.h"
#include "devcommon/transfererror.h"
#include "devcommon/senddiagnosticcmd.h"
#include "devframe/devicepage.h"
#include "devframe/driverlog.h"
#include "devframe/scsi_res.h"
#include "panasonic_ids.h"
#include "panasoniccmds.h"

namespace {

const char kVendor[] = "MATSHITA";
// Padded with blanks to the 16 characters of the INQUIRY product field. Construct compares the
// whole string, so the blanks count.
const char kFlatbed[] = "FX-RS308C       ";
const char kWithFeeder[] = "FX-RS308C ADF   ";
constexpr WORD kFlatbedType = 1;
// The bed of both models: 10199 x 16799 (1/1200 inch).
constexpr DWORD kBed = MAKELONG(16799, 10199);
// Offset of the hardware-error detail code in the scanner's sense data.
constexpr DWORD kSenseDetail = 18;
constexpr BYTE kSenseHardware = 4;

}  // namespace

// --- construction -------------------------------------------------------------------

CPanasonicScanner::CPanasonicScanner(const char* engineName)
    : CScsiScanner(engineName),
      m_byEdgeEmphasis(0),
      m_dwFeederBedSize(kBed),
      m_status(),
      m_dwBufferedBytes(0) {
  // The base class has already failed, so the search for a scanner is not started.
  if (m_dwError != 0) return;
  ConstructGuarded([this] { Construct(); });
}

// The wanted names must be registered before FindScanner, and the product can be asked for only
// after it. A model that is neither of the two names still passes as the feeder model if its name
// contains "ADF"; otherwise construction fails.
void CPanasonicScanner::Construct() {
  GetSearch()->AddWantedVendor(kVendor);
  GetSearch()->AddWantedProduct(kFlatbed);
  GetSearch()->AddWantedProduct(kWithFeeder);
  SetSection(IDS_PAN_ADJUST);
  // A profile may hold any number; the scanner takes 0 to 4 only.
  m_byEdgeEmphasis = LimitEdgeEmphasis(static_cast<short>(ReadInt(0, IDS_PAN_EDEMP)));

  FindScanner();
  const std::string product = ChosenProduct();
  InitCapabilities();

  if (product == kFlatbed) {
    LoadProductName(IDS_PAN_PRODUCT);
  } else if (product == kWithFeeder || product.find("ADF") != std::string::npos) {
    LoadPaperSizeNames();
    LoadProductName(IDS_PAN_PRODUCT_ADF);
  } else {
    RaiseError(kExUnknownModel, "Unknown scanner model.");
  }
}

// Stores the value under the same section and key that Construct reads, so the setting lasts from
// one session to the next.
CPanasonicScanner::~CPanasonicScanner() {
  SetSection(IDS_PAN_ADJUST);
  WriteInt(m_byEdgeEmphasis, IDS_PAN_EDEMP);
}

// Negative values are caught before the cast, which would turn -1 into 255. With the limit at 4,
// -1 gives 0, 3 stays 3 and 9 gives 4.
BYTE CPanasonicScanner::LimitEdgeEmphasis(int value) {
  if (value < 0) return 0;
  return static_cast<BYTE>(std::min<int>(value, kMaxEdgeEmphasis));
}

void CPanasonicScanner::InitCapabilities() {
  m_dwFullBedSize = m_dwBedSize = m_dwFeederBedSize = kBed;
  m_wScannerType = kFlatbedType;
  m_dwBWDepth = 2;
  m_dwGrayDepth = 256;
  m_dwColorDepth = 16777216;
  m_dwInterleaveCaps = 9;
  m_dwTransformCaps = 0;
  m_wADFMode = 0;
  m_dwColorBits = 2;
  m_wColorMode = kColorModeColour;
  m_dwInterleave = 1;
  m_dwTransform = 0;
  // Both directions start at the lowest resolution offered; the loop below adds 50, 100 and so on
  // up to 600, twelve in all.
  m_dwResolution = MAKELONG(50, 50);
  for (WORD r = 50; r <= 600; r += 50) AddStdRes(r, r);
  AddCustResRange(50, 50, 600, 600, 1, 1);
  // The string ids must stay consecutive: 192 to 200 gives nine names, added in that order before
  // they are published.
  for (UINT id = IDS_PAN_HT_FIRST; id <= IDS_PAN_HT_LAST; ++id)
    AddBWHalftoneName(zb::GuardMemory([&] { return afx::LoadString(id); }).c_str());
  PublishBWHalftoneNames();
  LoadVendorName(IDS_PAN_VENDOR);
}

void CPanasonicScanner::LoadPaperSizeNames() { devcommon::LoadPageSizeNames(*this); }

WORD CPanasonicScanner::SetADFPageSize(WORD index) { return devcommon::SetPageSize(*this, index); }

// Updates m_dwInterleave from the current colour mode, so the answer follows a mode change. A mode
// not named here leaves the last value standing.
DWORD CPanasonicScanner::GetColorInterleave() {
  if (m_wColorMode == kColorModeBW || m_wColorMode == kColorModeGray)
    m_dwInterleave = 1;
  else if (m_wColorMode == kColorModeColour)
    m_dwInterleave = 8;
  return m_dwInterleave;
}

// --- pages --------------------------------------------------------------------------

WORD CPanasonicScanner::CreatePages(CTabPageDialog* host) {
  // With an error pending, no page is made.
  if (m_dwError != 0) return 0;
  try {
    AddTitledPage(IDS_PAN_CUSTOM, CreateLogoPage(host, this, m_pfnBroadcast));
    AddTitledPage(IDS_PAN_ADJUST_PAGE,
                  CDevicePage::Attach(zb::NewOrThrow<CPanasonicAdjustPage>(host), this, m_pfnBroadcast));
    m_pDriverLog->WriteDriverLine("Created pages OK.");
    return 1;
  } catch (CException* e) {
    // Only running out of memory becomes a failed page and a 0 return. Other exceptions go on to
    // the caller undeleted, since whoever handles them must delete them.
    if (!zb::IsMemoryException(e)) throw;
    e->Delete();
  }
  m_dwError = kExPageFailed;
  m_pDriverLog->WriteDriverLine("Failed to load a page.");
  return 0;
}

// --- sense --------------------------------------------------------------------------

UINT CPanasonicScanner::HardwareTextId(BYTE detail) {
  switch (detail) {
    case 1: return IDS_PAN_CPU_ERROR;
    case 2: return IDS_PAN_ROM_ERROR;
    case 3: return IDS_PAN_IO_ERROR;
    case 21: return IDS_PAN_SHADING;
    case 22: return IDS_PAN_PLATEN_END;
    case 23: return IDS_PAN_PAPER_JAM;
    case 24: return IDS_PAN_FEEDER_OPEN;
    case 25: return IDS_PAN_TOS1;
    case 26: return IDS_PAN_HOMEFEED;
    case 27: return IDS_PAN_LAMP_TIMEOUT;
    case 28: return IDS_PAN_LAMP_PREHEAT;
    default: return detail >= 4 && detail <= 10 ? IDS_PAN_RAM_ERROR : IDS_PAN_SENSE_UNKNOWN;
  }
}

// The result is more than a text: CheckReady tries again on "not ready" and "unit attention" and
// gives up on the other failures, so a changed mapping here changes the retries too.
UINT CPanasonicScanner::SenseTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  // A command that failed without CHECK CONDITION (busy, no selection) has
  // no sense to tell: that is no "no sense" answer.
  if (!library || !library->GetStatus(&status) || status.wTargetStatus != ZQ_TARGET_CHECK_CONDITION)
    return IDS_PAN_SENSE_UNKNOWN;
  switch (status.wSenseKey) {
    case 0: return IDS_PAN_NO_SENSE;
    case 2: return IDS_PAN_NOT_READY;
    case 5: return IDS_PAN_ILLEGAL_REQUEST;
    case 6: return IDS_PAN_UNIT_ATTENTION;
    case kSenseHardware: {
      // The detail code is in the scanner's own sense bytes, when it sent
      // that many (fixed format: 8 bytes and the additional length).
      const BYTE* sense = status.lpSenseData;
      // Eight bytes must be readable before sense[7], the additional length, can be looked at.
      if (!afx::IsReadable(sense, 8)) return IDS_PAN_SENSE_UNKNOWN;
      const DWORD length = 8u + sense[7];
      // The detail code is the 19th byte. An additional length of 10 makes 18 bytes and is too
      // short; 11 makes 19 and is just enough.
      if (length <= kSenseDetail || !afx::IsReadable(sense, kSenseDetail + 1)) return IDS_PAN_SENSE_UNKNOWN;
      return HardwareTextId(sense[kSenseDetail]);
    }
    default: return IDS_PAN_SENSE_UNKNOWN;
  }
}

// --- the scan sequence ----------------------------------------------------------------

WORD CPanasonicScanner::StartScan() {
  // A new scan: the code a cancelled or failed one left has no meaning now.
  m_dwError = 0;
  if (!SelectDevice()) RaiseError(kExScanFailed);
  ScanSequence();
  return ScanStarted();
}

// The pass number is not used: each further pass repeats the whole sequence, window included.
WORD CPanasonicScanner::StartNextPass(WORD) { return ScanSequence(); }

// Returns only when each step has succeeded; a failed step leaves through RaiseError.
WORD CPanasonicScanner::ScanSequence() {
  // A scanner that stays unready or refuses the scan (an empty feeder, a
  // jam, an open cover) says why: the sense report and its box. A refused
  // window has reported itself.
  auto step = [&](WORD ok, bool report) {
    // Success leaves the step at once, so the sense data is asked for only after a failure.
    if (ok) return;
    if (report) {
      const UINT text = GetSenseTextId();
      LogSenseData(text);
      LogTransportInfo();
      ShowSenseMessage(text);
    }
    RaiseError(kExScanFailed);
  };
  step(CheckReady(), true);
  step(CheckReady(), true);
  step(SetScanWindow(), false);
  step(CheckReady(), true);
  step(SendScan(), true);
  return 1;
}

// Returns 1 once the scanner is ready, 0 when the tries run out or another sense state turns up.
WORD CPanasonicScanner::CheckReady() {
  std::unique_ptr<CTestUnitReadyCmd> cmd(NewCommand<CTestUnitReadyCmd>());
  // Starting as "not ready" lets the loop run its first try.
  UINT state = IDS_PAN_NOT_READY;
  for (int tries = 0; state == IDS_PAN_NOT_READY && tries < kCheckReadyTries; ++tries) {
    if (cmd->Send()) {
      state = IDS_PAN_NO_SENSE;
      break;
    }
    m_pLibrary->GetStatus(&m_status);
    state = SenseTextId(m_pLibrary);
    // Unit attention is a passing state, as after a reset. It is waited out and then counted as
    // "not ready", so the loop goes on but still within kCheckReadyTries.
    if (state == IDS_PAN_UNIT_ATTENTION) {
      Delay(kUnitAttentionWaitMs);
      state = IDS_PAN_NOT_READY;
    }
  }
  return state == IDS_PAN_NO_SENSE ? 1 : 0;
}

WORD CPanasonicScanner::SetScanWindow() {
  // The feeder has a lower resolution limit than the flatbed. The user is told here, which is why
  // ScanSequence adds no sense report for this step.
  if (m_wADFMode != 0 && HIWORD(m_dwResolution) > kFeederMaxDpi) {
    MessageBoxFromIds(IDS_SCSI_ERROR_CAPTION, IDS_PAN_ADF_RESOLUTION, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  std::unique_ptr<CPanasonicWindowCmd> window(NewCommand<CPanasonicWindowCmd>());
  if (m_wADFMode != 0) {
    const DWORD page = devcommon::PageSize(m_nPaperSize);
    // A page size of 0 leaves the feeder bed as it was.
    if (page != 0) m_dwFeederBedSize = page;
    m_dwBedSize = m_dwFeederBedSize;
  }
  const DWORD dpi = LOWORD(m_dwResolution);
  // The bed is held in 1/1200 inch, width in the high word and length in the low one. At 300 dpi,
  // 10199 gives 2549 and 16799 gives 4199 pixels, rounded down so the window never passes the
  // edge. At 600 dpi the results, 5099 and 8399, still fit the 16-bit window fields.
  const long right = static_cast<long>(HIWORD(m_dwBedSize) * dpi / 1200);
  const long bottom = static_cast<long>(LOWORD(m_dwBedSize) * dpi / 1200);
  // The window is only ever cut down to the bed; a smaller one stays as it is.
  if (m_window.right > right) m_window.right = static_cast<int16_t>(right);
  if (m_window.bottom > bottom) m_window.bottom = static_cast<int16_t>(bottom);
  BuildWindow(window.get(), 1, 1, 1);

  if (m_wColorMode == kColorModeColour) {
    window->SetPhotoInt(2);
  } else if (m_wColorMode == kColorModeGray && m_dwColorBits == 256) {
    // Grey and black-and-white share image type 1, so grey sets the image composition as well.
    window->SetPhotoInt(1);
    window->SetImageComposition(2);
  } else if (m_wColorMode == kColorModeBW && m_dwColorBits == 2) {
    window->SetPhotoInt(1);
  }
  window->SetPaddingType(0x80);
  window->SetHalftonePattern(m_nBWHalftone);
  // The field is public and can be written from outside, so the value is limited once more before
  // it is sent.
  window->SetEdgeEmph(LimitEdgeEmphasis(m_byEdgeEmphasis));
  SendWindow(window.get(), 1);
  return 1;
}

WORD CPanasonicScanner::SendScan() {
  std::unique_ptr<CPanasonicStartScanCmd> cmd(NewCommand<CPanasonicStartScanCmd>());
  if (m_wADFMode != 0)
    cmd->SetFeederBit();
  else
    cmd->SetFlatbedBit();
  return cmd->Send();
}

// Counts as passed, with nothing sent, unless the last read failed.
WORD CPanasonicScanner::SendSelfTest() {
  if (!m_bReadFailed) return 1;
  return SendCommand<CSendDiagnosticCmd>();
}

// The self test comes before the ready check, so that a scanner whose read failed is checked after
// its diagnostic.
WORD CPanasonicScanner::StopScan() {
  if (!SendSelfTest()) RaiseError(kExError);
  if (!CheckReady()) RaiseError(kExError);
  return ScanStopped();
}

// --- reading ----------------------------------------------------------------------------

void CPanasonicScanner::ReadError(WORD error) {
  static const TransferErrorTexts kTexts = {IDS_PAN_NO_STATUS,    IDS_PAN_NO_MEMORY,    IDS_PAN_LOW_MEMORY,
                                            IDS_PAN_ALLOC_FAILED, IDS_PAN_DRIVER_ERROR, IDS_PAN_UNKNOWN_ERROR,
                                            IDS_PAN_SCSI_ERROR};
  // The report is made before the delivered count is cleared. RaiseError then ends the read, so
  // this method does not return to its caller.
  const DWORD code = ReportTransferError(*this, error, kTexts);
  m_dwDelivered = 0;
  m_bReadFailed = 1;
  RaiseError(code);
}

// Fills the buffer in blocks as the scanner gets data ready, and returns the bytes delivered. That
// is less than count when the pass ends first or when a failure is kept.
DWORD CPanasonicScanner::Read(void* buffer, DWORD count) {
  m_bReadFailed = 0;
  if (m_dwError != 0) return 0;
  BYTE* const out = static_cast<BYTE*>(buffer);
  try {
    std::unique_ptr<CReadCmd> read(NewCommand<CReadCmd>());
    std::unique_ptr<CPanasonicBufferStatusCmd> status(NewCommand<CPanasonicBufferStatusCmd>());
    // Set once: the same command object is sent again in each round, with the bit still in its
    // CDB.
    status->SetWait();
    BeginRequest(count);
    int idle = 0;
    while (m_dwDelivered < count) {
      // Never beyond the pass: a complete image has nothing more to give.
      const DWORD wanted = std::min(count - m_dwDelivered,
                                    m_dwBytesPerPass > m_dwPassBytesRead ? m_dwBytesPerPass - m_dwPassBytesRead : 0);
      if (wanted == 0) break;
      // Without the block bit this stays 0, and the round counts as idle.
      m_dwBufferedBytes = 0;
      if (!status->Send()) {
        m_bReadFailed = 1;
        ThrowScsiError();
      }
      if (status->IsBlock()) m_dwBufferedBytes = status->GetFilledBytes();
      // With lines of 2550 bytes, 20000 wanted and 6000 ready, 900 bytes are left for later and
      // 5100, two lines, are read. With 2000 ready the block becomes 0 and the loop waits.
      DWORD block = std::min(wanted, m_dwBufferedBytes);
      // What is ready is taken in whole lines; only the last piece of what
      // is wanted may be less than a line.
      if (block < wanted && m_dwBytesPerLine != 0) block -= block % m_dwBytesPerLine;
      if (block == 0) {
        IdleRound(read.get(), idle);
        continue;
      }
      m_dwChunk = block;
      read->AttachData(out + m_dwDelivered, block);
      m_pDriverLog->WriteLabelNumber("Trying to read ", block);
      read->SetMaxTransfer(0xFFFFFFFF);
      // Progress goes by the line, or by the whole block when the line length is 0 or the last
      // piece is shorter than a line.
      const DWORD unit = std::min(m_dwBytesPerLine ? m_dwBytesPerLine : block, block);
      if (!TransferWithProgress(read.get(), unit)) ReadError(LogReadFailure(read.get()));
      const DWORD moved = CountMoved(read->GetBytesMoved());
      // A scanner that said it had data and sent none counts as one that
      // had none.
      if (moved == 0)
        IdleRound(read.get(), idle);
      else
        idle = 0;
    }
    return m_dwDelivered;
  } catch (CException* e) {
    // A failure that KeepReadFailure accepts ends the read with the count so far, which is 0 after
    // ReadError; anything else goes on to the caller.
    if (!KeepReadFailure(e)) throw;
    return m_dwDelivered;
  }
}

// Returns only when the caller may ask again; a cancel or too many empty rounds leaves by
// exception. Read sets idle back to 0 whenever data moves, so the limit counts empty rounds in a
// row, not those of the whole request.
void CPanasonicScanner::IdleRound(CScsiCommand* read, int& idle) {
  // Nothing to take yet: ask again a little later, for a bounded time,
  // unless the user has had enough (the progress report lets the progress
  // dialog see a click).
  m_dwChunk = 0;
  ReportProgress(0, 100);
  // Cancelling goes through ReadError, which clears the delivered count.
  if (IsCancelRequested()) {
    LogReadFailure(read);
    ReadError(kScsiErrCancelled);
  }
  if (++idle > kIdleStatusRounds) {
    m_pDriverLog->WriteLabelNumber("Failed to read, Got:", m_dwDelivered);
    // Giving up here leaves m_dwDelivered alone, unlike a cancel, so lines already read still
    // count if Read keeps the failure.
    m_bReadFailed = 1;
    RaiseError(kExError);
  }
  Delay(kIdleStatusWaitMs);
}
