#include "microtekscanner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/seams.h"
#include "devcommon/senddiagnosticcmd.h"
#include "devcommon/transfererror.h"
#include "devframe/driverlog.h"
#include "linebuffer.h"
#include "microtek_ids.h"
#include "microtekcmds.h"

namespace {

const char kProductIII[] = "ScanMakerIII    ";
const char kProductII[] = "ScanMaker II    ";
const char kCancelled[] = "User has cancelled the Scan";

// The scanner's SCSI library. The scanner tells its sense story with a
// REQUEST SENSE of its own, which would replace the status of the command
// that failed; the failed command's status is kept for the report (log lines
// and box) until the next execution.
class CMicrotekLibrary : public CAspiLibrary {
 public:
  WORD GetStatus(ScsiStatus* status) override {
    if (m_bPinned && status) {
      *status = m_pinned;
      return 1;
    }
    return CAspiLibrary::GetStatus(status);
  }
  WORD ExecuteCommand(WORD mode) override {
    m_bPinned = false;
    return CAspiLibrary::ExecuteCommand(mode);
  }
  void Pin(const ScsiStatus& status) {
    m_pinned = status;
    m_bPinned = true;
  }
  void Unpin() { m_bPinned = false; }

 private:
  ScsiStatus m_pinned = {};
  bool m_bPinned = false;
};

// Bed sizes of the INQUIRY document-size codes (width, length in 1/1200 inch).
DWORD BedFromCode(BYTE code) {
  switch (code) {
    case 0: return MAKELONG(16800, 10200);
    case 1: return MAKELONG(13200, 10200);
    case 2: return MAKELONG(14027, 10200);
    case 3: return MAKELONG(15600, 10200);
    case 4: return MAKELONG(12000, 9600);
    case 5: return MAKELONG(16800, 9960);
    case 0x80: return MAKELONG(1650, 1650);
    case 0x81: return MAKELONG(6000, 6000);
    case 0x82: return MAKELONG(1700, 1700);
    default: return MAKELONG(16800, 9960);
  }
}

}  // namespace

// --- construction ------------------------------------------------------------------

CMicrotekScanner::CMicrotekScanner(const char* engineName)
    : CScsiScanner(engineName),
      m_byVelocity(7),
      m_byShadow(0),
      m_byHighlight(0),
      m_byGrain(0),
      m_pLineBuffer(nullptr),
      m_dwFrameLineBytes(0),
      m_dwFrameWidth(0),
      m_dwFrameLength(0),
      m_dwSavedWidth(0),
      m_dwSavedLength(0),
      m_dwReadCalls(0),
      m_dwFillBytes(0),
      m_dwMaxChunk(0),
      m_wBaseResolution(600),
      m_wOpticalRes(600),
      m_wMaxRes(1200),
      m_wColorSetup(0),
      m_wScanMakerII(0),
      m_wLongModeSelect(0),
      m_byColorPass(3) {
  if (m_dwError != 0) return;
  ConstructGuarded([this] { Construct(); });
}

void CMicrotekScanner::Construct() {
  // The library of our own kind, so the sense report keeps the failed
  // command's status.
  CMicrotekLibrary* library = zb::NewOrThrow<CMicrotekLibrary>();
  delete m_pLibrary;
  m_pLibrary = library;
  m_pLibrary->SetMode(m_wScsiMode);

  m_pLineBuffer = zb::NewOrThrow<CMicrotekLineBuffer>();
  m_wBaseResolution = m_wOpticalRes;
  m_byColorPass = 3;
  GetSearch()->AddWantedVendor("MICROTEK");
  GetSearch()->AddWantedProduct(kProductIII);
  GetSearch()->AddWantedProduct(kProductII);

  SetSection(IDS_MTK_ADJUST);
  m_byVelocity = static_cast<BYTE>(ReadInt(7, IDS_MTK_VELOCITY));
  m_byShadow = static_cast<BYTE>(ReadInt(0, IDS_MTK_SHADOW));
  m_byHighlight = static_cast<BYTE>(ReadInt(0, IDS_MTK_HIGHLIGHT));
  m_byGrain = static_cast<BYTE>(ReadInt(0, IDS_MTK_GRAIN_KEY));

  FindScanner();
  const std::string product = ChosenProduct();
  LoadVendorName(IDS_MTK_VENDOR);
  InitCapabilities();

  if (product == kProductIII) {
    m_wPasses = 1;
    m_dwInterleaveCaps = 2;
    LoadProductName(IDS_MTK_PRODUCT_III);
    m_dwResolution = MAKELONG(54, 54);
    static const WORD kStd[] = {54,  60,  78,  90,  108, 120, 150, 180, 198, 240, 270, 300,
                                324, 348, 372, 396, 498, 600, 696, 792, 900, 1092, 1200};
    for (WORD r : kStd) AddStdRes(r, r);
    // The scanner takes a resolution as a whole percent of 600 dpi (above
    // that, of 1200 dpi): only the resolutions it scans at are offered, so
    // an image is never scanned at another resolution than it reports.
    AddCustResRange(54, 54, 600, 600, 6, 6);
    AddCustResRange(612, 612, 1200, 1200, 12, 12);
  } else if (product == kProductII) {
    m_wPasses = 3;
    m_dwInterleaveCaps = 4;
    LoadProductName(IDS_MTK_PRODUCT_II);
    m_dwResolution = MAKELONG(30, 30);
    static const WORD kStd[] = {30, 60, 90, 108, 120, 150, 180, 198, 240, 270, 300, 324, 348, 372, 396, 498, 600};
    for (WORD r : kStd) AddStdRes(r, r);
    // Whole percents of 300 dpi, above that of 600 dpi.
    AddCustResRange(30, 30, 300, 300, 3, 3);
    AddCustResRange(306, 306, 600, 600, 6, 6);
    m_wScanMakerII = 1;
    m_wOpticalRes = 300;
    m_wMaxRes = 600;
    m_wBaseResolution = 300;
  } else {
    RaiseError(kExUnknownModel, "Unknown scanner model.");
  }
}

CMicrotekScanner::~CMicrotekScanner() {
  SetSection(IDS_MTK_ADJUST);
  WriteInt(m_byVelocity, IDS_MTK_VELOCITY);
  WriteInt(m_byShadow, IDS_MTK_SHADOW);
  WriteInt(m_byHighlight, IDS_MTK_HIGHLIGHT);
  WriteInt(m_byGrain, IDS_MTK_GRAIN_KEY);
  delete m_pLineBuffer;
  m_pLineBuffer = nullptr;
}

void CMicrotekScanner::InitCapabilities() {
  m_dwBedSize = MAKELONG(16800, 9960);
  m_wScannerType = 1;
  m_dwBWDepth = 2;
  m_dwGrayDepth = 256;
  m_dwColorDepth = 16777216;
  m_dwInterleaveCaps = 2;
  m_dwTransformCaps = 0;
  m_dwColorBits = 2;
  m_wColorMode = kColorModeBW;
  m_dwInterleave = 1;
  m_dwTransform = 0;
  m_dwResolution = MAKELONG(54, 54);
  m_wColorSetup = 0;
  m_wScanMakerII = 0;
  m_wLongModeSelect = 0;
  m_wPasses = 1;

  // The search leaves its last probed address selected: ask the scanner it
  // found.
  if (m_nHost == -1 || !SelectDevice()) return;
  std::unique_ptr<CMicrotekInquiryCmd> inquiry(NewCommand<CMicrotekInquiryCmd>());
  if (!inquiry->Send()) return;
  m_dwBedSize = BedFromCode(inquiry->GetDocSizeCode());
  m_wColorSetup = inquiry->GetByte71();
  m_wLongModeSelect = (inquiry->GetByte65() & 2) ? 1 : 0;
}

DWORD CMicrotekScanner::GetColorInterleave() {
  if (m_wColorMode == kColorModeColour)
    m_dwInterleave = m_wPasses == 3 ? 4 : 2;
  else
    m_dwInterleave = 1;
  return m_dwInterleave;
}

void CMicrotekScanner::EnableFeeder() {
  m_wADFMode = 1;
  m_wScannerType = 5;
}

// --- sense --------------------------------------------------------------------------

UINT CMicrotekScanner::SenseTextFromBytes(BYTE b0, BYTE b1, BYTE b2) {
  switch (b0) {
    case 0x80: return IDS_MTK_UNIDENTIFIED;
    case 0x81: return (b1 & 0x02) ? IDS_MTK_TOO_MANY_LINES : IDS_MTK_COMMAND_DATA;
    case 0x82: {
      static const UINT kIds[8] = {IDS_MTK_CPU_RAM, IDS_MTK_SCANNER_RAM, IDS_MTK_IMAGE_RAM, 0,
                                   IDS_MTK_DC_OFFSET, IDS_MTK_LAMP, IDS_MTK_LIMIT_SWITCH, IDS_MTK_ADF_JAM};
      for (int bit = 0; bit < 8; ++bit)
        if (kIds[bit] && (b1 & (1 << bit))) return kIds[bit];
      return IDS_MTK_HARDWARE;
    }
    case 0x83: {
      static const UINT kIds1[8] = {IDS_MTK_GRAIN,        IDS_MTK_RESOLUTION,         IDS_MTK_FRAME,
                                    0,                    IDS_MTK_CONTRAST_SETTING,   IDS_MTK_PAPER_LENGTH,
                                    IDS_MTK_HIGHLIGHT_SETTING, IDS_MTK_EXPOSURE};
      static const UINT kIds2[4] = {IDS_MTK_NO_PAPER, IDS_MTK_GAMMA, IDS_MTK_OFFSET, IDS_MTK_BITS};
      for (int bit = 0; bit < 8; ++bit)
        if (kIds1[bit] && (b1 & (1 << bit))) return kIds1[bit];
      for (int bit = 0; bit < 4; ++bit)
        if (b2 & (1 << bit)) return kIds2[bit];
      return IDS_MTK_OPERATION;
    }
    default: return IDS_MTK_SENSE_UNKNOWN;
  }
}

UINT CMicrotekScanner::SenseTextId(CScsiInterface* library) {
  if (!library) return IDS_MTK_SENSE_UNKNOWN;
  ScsiStatus status = {};
  if (!library->GetStatus(&status) || status.wTargetStatus != ZQ_TARGET_CHECK_CONDITION)
    return IDS_MTK_SENSE_UNKNOWN;
  // The scanner's own sense bytes, as the library fetched them; a library
  // that keeps none is asked with a REQUEST SENSE.
  if (afx::IsReadable(status.lpSenseData, 3))
    return SenseTextFromBytes(status.lpSenseData[0], status.lpSenseData[1], status.lpSenseData[2]);
  std::unique_ptr<CMicrotekRequestSenseCmd> sense(new CMicrotekRequestSenseCmd);
  sense->SetScsiLibrary(library);
  const WORD ok = sense->Send();
  if (library == m_pLibrary) static_cast<CMicrotekLibrary*>(m_pLibrary)->Pin(status);
  if (!ok) return IDS_MTK_SENSE_UNKNOWN;
  return SenseTextFromBytes(sense->Byte(0), sense->Byte(1), sense->Byte(2));
}

// --- the scan sequence ---------------------------------------------------------------

WORD CMicrotekScanner::StartScan() {
  // A new scan: what the last one left behind has no meaning any more.
  m_dwError = 0;
  if (!SelectDevice()) RaiseError(kExScanFailed);
  m_dwSavedWidth = m_dwSavedLength = 0;
  // A three-pass scan that ended early left its colour behind; lines a
  // cancelled or failed one-pass scan left waiting belong to no image.
  m_byColorPass = 3;
  if (m_pLineBuffer) m_pLineBuffer->ClearWaiting();
  StartPass();
  return ScanStarted();
}

WORD CMicrotekScanner::StartNextPass(WORD) { return StartPass(); }

WORD CMicrotekScanner::StartPass() {
  try {
    auto step = [&](WORD ok) {
      if (!ok) {
        RaiseError(kExScanFailed);
      }
    };
    step(WaitUntilReady());
    step(SendModeSelect());
    step(SendVendorSetup());
    step(SendScanFrame());
    step(StartScanner(1));
    step(ReadScanStatus());
  } catch (CException* e) {
    // A failure that was reported already (box shown, EX_ERROR) goes on as
    // it is; one report per failure.
    if (IsZException(e) && m_dwError == kExError) throw;
    if (e) e->Delete();
    ThrowScsiError();
  }
  m_dwReadCalls = 0;
  return 1;
}

WORD CMicrotekScanner::SendModeSelect() {
  std::unique_ptr<CMicrotekModeSelectCmd> cmd(NewCommand<CMicrotekModeSelectCmd>());
  Guarded([&] {
    if (m_wLongModeSelect == 1) {
      cmd->SetParameterLength(11);
      cmd->SetByte(10, 0x80);
    }
    return 0;
  });
  const DWORD res = Resolution();
  cmd->SetResolutionPercent(static_cast<BYTE>(res * 100 / (res <= m_wOpticalRes ? m_wOpticalRes : m_wMaxRes)));
  cmd->SetGrain(m_byGrain);
  cmd->SetSpeed(static_cast<BYTE>(8 - m_byVelocity));
  cmd->SetShadow(m_byShadow);
  cmd->SetHighlight(static_cast<BYTE>(255 - m_byHighlight));
  // The bed's length in base-resolution pixels: a bed of no whole number
  // of inches would otherwise end its scans early.
  cmd->SetPaperLength(static_cast<WORD>(static_cast<DWORD>(LOWORD(m_dwBedSize)) * m_wOpticalRes / 1200));
  const BYTE contrast = static_cast<BYTE>(LOBYTE(m_nContrast) / 19 + 1);
  if (OnePassColour()) {
    const WORD settings[3] = {m_nRed, m_nGreen, m_nBlue};
    WORD result = 0;
    for (int c = 1; c <= 3; ++c) {
      cmd->SetModeByte(static_cast<BYTE>(0x8B + c * 32));
      cmd->SetBrightness(static_cast<BYTE>(LOBYTE(settings[c - 1]) / 19 + 1));
      cmd->SetContrast(contrast);
      result = cmd->Send();
      if (!result) break;
      WaitUntilReady();
    }
    return result;
  }
  cmd->SetModeByte(0x8B);
  cmd->SetBrightness(static_cast<BYTE>(LOBYTE(m_nBrightness) / 19 + 1));
  cmd->SetContrast(contrast);
  return cmd->Send();
}

WORD CMicrotekScanner::SendVendorSetup() {
  if (m_wColorSetup == 0) return 1;
  std::unique_ptr<CMicrotekCmd16> first(NewCommand<CMicrotekCmd16>());
  WORD result = first->Send();
  if (result) {
    std::unique_ptr<CMicrotekCmd10> second(NewCommand<CMicrotekCmd10>());
    result = second->Send();
  }
  return result;
}

WORD CMicrotekScanner::SendScanFrame() {
  std::unique_ptr<CMicrotekFrameCmd> frame(NewCommand<CMicrotekFrameCmd>());
  if (m_wScanMakerII) {
    frame->SetMaxX(2549);
    frame->SetMaxY(4200);
  }
  const DWORD res = Resolution();
  frame->SetPixelUnits();
  frame->SetXResolution(static_cast<WORD>(res));
  frame->SetYResolution(static_cast<WORD>(res));
  m_wBaseResolution = m_wOpticalRes;
  frame->SetBaseResolution(m_wBaseResolution);

  long long maxWidth = static_cast<long long>(res) * HIWORD(m_dwBedSize) / 1200 - m_window.left;
  if (maxWidth < 0) maxWidth = 0;
  long long width, length;
  if (m_byColorPass == 3) {
    width = m_window.right - m_window.left;
    length = m_window.bottom - m_window.top;
    if (width < 0) width = 0;
    if (length < 0) length = 0;
    m_dwSavedWidth = static_cast<DWORD>(width);
    m_dwSavedLength = static_cast<DWORD>(length);
  } else {
    width = m_dwSavedWidth;
    length = m_dwSavedLength;
  }
  DWORD line = m_dwBytesPerLine;
  if (m_wColorMode == kColorModeColour) {
    width = std::min(width, maxWidth & ~1LL);
    line = static_cast<DWORD>(m_wPasses == 1 ? width * 3 : width);
  } else if (m_wColorMode == kColorModeGray && m_dwColorBits == 256) {
    width = std::min(width, maxWidth & ~1LL);
    line = static_cast<DWORD>(width);
  } else if (m_wColorMode == kColorModeBW && m_dwColorBits == 2) {
    width = std::min(width, maxWidth - maxWidth % 16);
    line = static_cast<DWORD>(width / 8);
  }
  m_dwBytesPerLine = line;
  m_window.right = static_cast<int16_t>(m_window.left + width);
  m_dwBytesPerPass = static_cast<DWORD>(length) * line;
  m_dwFrameWidth = static_cast<DWORD>(width);
  m_dwFrameLength = static_cast<DWORD>(length);

  frame->SetUpperLeftY(static_cast<DWORD>(std::max<int16_t>(0, m_window.top)));
  frame->SetUpperLeftX(static_cast<DWORD>(std::max<int16_t>(0, m_window.left)));
  frame->SetWidth(static_cast<DWORD>(width));
  frame->SetLength(static_cast<DWORD>(length));
  SendWindow(frame.get(), 1);
  return 1;
}

WORD CMicrotekScanner::StartScanner(WORD start) {
  std::unique_ptr<CMicrotekStartScanCmd> cmd(NewCommand<CMicrotekStartScanCmd>());
  if (start) {
    BYTE flags = 0x01;
    if (Resolution() > m_wOpticalRes) flags |= 0x80;
    if (m_wColorMode == kColorModeColour && m_wPasses == 1) {
      flags |= 0x20;
    } else if (m_wColorMode == kColorModeColour) {
      const BYTE code = m_byColorPass;
      m_byColorPass = static_cast<BYTE>(code <= 1 ? 3 : code - 1);
      cmd->SetColorCode(code);
      flags |= static_cast<BYTE>((code & 3) << 3) | 0x04;
    } else if (m_wColorMode == kColorModeBW) {
      flags |= 0x04;
    }
    if (m_wColorMode == kColorModeColour || m_dwColorBits == 256) flags |= 0x40;
    cmd->SetFlags(flags);
    return cmd->Send();
  }
  cmd->SetFlags(0);
  WORD result = cmd->Send();
  const DWORD stopping = afx::GetTickCount();
  for (int retry = 0; !result && retry < kStopRetries && ScsiElapsed(stopping) < kScsiPollLimitMs; ++retry) {
    Delay(500);
    result = cmd->Send();
  }
  if (!result) {
    if (!SelfTest() || !WaitUntilReady() || !ReadDiagnosticResult() || !WaitUntilReady()) {
      RaiseError(kExScanFailed);
    }
  }
  return result;
}

WORD CMicrotekScanner::ReadScanStatus() {
  std::unique_ptr<CMicrotekScanStatusCmd> cmd(NewCommand<CMicrotekScanStatusCmd>());
  const DWORD start = afx::GetTickCount();
  for (int polls = 1;; ++polls) {
    if (!cmd->Send()) ThrowScsiError();
    if (cmd->IsReady() && cmd->GetLineWidth() != 0) break;
    // A scanner that never gets ready fails the pass.
    if (polls >= kStatusPolls || ScsiElapsed(start) >= kScsiPollLimitMs) return 0;
    Delay(250);
  }
  const DWORD w = cmd->GetLineWidth();
  const DWORD lines = cmd->GetLineCount();
  DWORD line = m_dwBytesPerLine;
  DWORD width = m_dwFrameWidth;
  bool widthChanged = false;
  if (m_wColorMode == kColorModeColour) {
    if (m_wPasses == 3) {
      width = w;
      line = w;
    } else if (line != (w - 2) * 3) {
      width = w - 2;
      line = width * 3;
    }
    widthChanged = true;
  } else if (w != line) {
    if (m_wColorMode == kColorModeGray && m_dwColorBits == 256) {
      width = w;
      line = w;
      widthChanged = true;
    } else if (m_wColorMode == kColorModeBW && m_dwColorBits == 2) {
      width = w * 8;
      line = w;
      widthChanged = true;
    }
  }
  if (widthChanged) m_window.right = static_cast<int16_t>(m_window.left + width);
  m_dwFrameWidth = width;
  m_dwFrameLength = lines;
  m_window.bottom = static_cast<int16_t>(m_window.top + lines);
  m_dwBytesPerLine = line;
  m_dwFrameLineBytes = line;
  m_dwBytesPerPass = line * lines;
  m_dwMaxChunk = line ? (65535 / line) * line : 0;
  m_wPassNumber = 1;
  m_dwBytesRead = 0;
  m_dwImageBytes = m_wColorMode == kColorModeColour ? m_dwBytesPerPass * 3 : m_dwBytesPerPass;
  return 1;
}

WORD CMicrotekScanner::StopScan() {
  if (!StartScanner(0)) RaiseError(kExError);
  return ScanStopped();
}

WORD CMicrotekScanner::SelfTest() {
  return SendCommand<CSendDiagnosticCmd>();
}

WORD CMicrotekScanner::ReadDiagnosticResult() {
  std::unique_ptr<CMicrotekDiagnosticResultCmd> cmd(NewCommand<CMicrotekDiagnosticResultCmd>());
  if (!cmd->Send()) return 0;
  return cmd->GetResult() == 0 ? 1 : 0;
}

// --- reading ---------------------------------------------------------------------------

void CMicrotekScanner::InvertData(BYTE* buffer, DWORD count) { InvertBytes(buffer, count); }

void CMicrotekScanner::ReadError(WORD error) {
  static const TransferErrorTexts kTexts = {IDS_MTK_NO_STATUS,    IDS_MTK_NO_MEMORY,   IDS_MTK_LOW_MEMORY,
                                            IDS_MTK_ALLOC_FAILED, IDS_MTK_DRIVER_ERROR, IDS_MTK_UNKNOWN_ERROR,
                                            IDS_MTK_SCSI_ERROR};
  m_dwError = ReportTransferError(*this, error, kTexts);
}

DWORD CMicrotekScanner::Read(void* buffer, DWORD count) {
  ++m_dwReadCalls;
  if (m_wColorMode == kColorModeColour && m_wPasses == 3) return ReadLines(buffer, count);
  if (m_dwError != 0) return 0;
  m_dwImageBytes = count > m_dwImageBytes ? 0 : m_dwImageBytes - count;
  BYTE* const out = static_cast<BYTE*>(buffer);
  const bool onePass = OnePassColour();
  CMicrotekLineBuffer& lines = *m_pLineBuffer;
  auto placed = [&] { return lines.GetCompleteLines() * lines.GetOutputStride(); };
  if (onePass) {
    lines.Reset();
    lines.SetOutput(out, count);
    lines.SetLineBytes(m_dwBytesPerLine);
    lines.SetFrameLineBytes(m_dwFrameLineBytes);
    lines.FlushWaiting();
    if (lines.GetCapacity() != 0 && lines.IsComplete()) return placed();
  }
  std::unique_ptr<CMicrotekReadCmd> cmd;
  try {
    cmd.reset(NewCommand<CMicrotekReadCmd>());
    cmd->SetColor(m_wColorMode == kColorModeColour);
    cmd->SetOnePass(m_wPasses == 1);
    cmd->SetLineBuffer(m_pLineBuffer);
    cmd->SetLineSize(m_dwBytesPerLine);
    BeginRequest(m_dwBytesPerPass);

    // Never more than the caller's buffer holds, even when the caller has
    // asked for the whole scan already.
    const DWORD rest = m_dwBytesPerPass > m_dwBytesRead ? m_dwBytesPerPass - m_dwBytesRead : 0;
    const DWORD block = std::min(count, rest);
    m_dwChunk = block;
    if (block == 0) {
      ReportProgress(100, 100);
      return onePass ? placed() : 0;
    }
    cmd->SetTransferBuffer(out, block);
    m_pDriverLog->WriteLabelNumber("Trying to read ", block);
    cmd->SetMaxTransfer(m_dwMaxChunk);
    if (!TransferWithProgress(cmd.get(), m_dwBytesPerLine)) {
      ReadError(LogReadFailure(cmd.get()));
      m_dwDelivered = 0;
      return 0;
    }
    const DWORD got = cmd->GetTransferredBytes();
    m_dwDelivered += got;
    m_dwBytesRead += got;
    if (onePass && count <= m_dwBytesPerPass) {
      while (!lines.IsComplete()) {
        m_dwFillBytes = std::min(m_dwBytesPerLine, m_dwBytesPerPass > m_dwBytesRead ? m_dwBytesPerPass - m_dwBytesRead : 0);
        if (m_dwFillBytes == 0) break;
        cmd->SetExtraLength(m_dwFillBytes);
        if (cmd->ReadExtraLines(m_dwBytesPerLine, ScsiProgressCallback, ScsiAbortCallback, static_cast<void*>(this),
                                kScsiModeDataIn)) {
          m_dwBytesRead += cmd->GetTransferredBytes();
          continue;
        }
        const WORD error = LogReadFailure(cmd.get());
        if (error == kScsiErrCancelled) {
          m_pDriverLog->WriteLine(kCancelled);
          m_dwError = kExUserCancel;
          return 0;
        }
        m_dwError = kExError;
        ThrowScsiError();
      }
    }
    if (onePass) return placed();
    if (m_wColorMode == kColorModeBW) InvertData(out, m_dwDelivered);
    // What was written, never more.
    return m_dwDelivered;
  } catch (CException* e) {
    if (!KeepReadFailure(e)) throw;
    return 0;
  }
}

DWORD CMicrotekScanner::ReadLines(void* buffer, DWORD count) {
  if (m_dwError != 0) return 0;
  BYTE* const out = static_cast<BYTE*>(buffer);
  try {
    std::unique_ptr<CMicrotekReadCmd> cmd(NewCommand<CMicrotekReadCmd>());
    cmd->SetColor(1);
    cmd->SetOnePass(0);
    BeginRequest(count);
    for (;;) {
      if (m_dwPassBytesRead >= m_dwBytesPerPass) {
        // The third plane is complete: nothing is left to read.
        if (m_byColorPass == 3) return m_dwDelivered;
        FinishPass();
        StartPass();
      }
      const DWORD block = std::min(count - m_dwDelivered, m_dwBytesPerPass - m_dwPassBytesRead);
      m_dwChunk = block;
      cmd->SetLineSize(m_dwBytesPerLine);
      cmd->SetTransferBuffer(out + m_dwDelivered, block);
      m_pDriverLog->WriteLabelNumber("Trying to read ", block);
      cmd->SetMaxTransfer(m_dwMaxChunk);
      if (!TransferWithProgress(cmd.get(), m_dwBytesPerLine)) {
        const WORD error = LogReadFailure(cmd.get());
        if (error != kScsiErrCancelled) ThrowScsiError();
        // A cancelled plane ends the scan as a cancel.
        m_pDriverLog->WriteLine(kCancelled);
        m_dwError = kExUserCancel;
        return m_dwDelivered;
      }
      const DWORD moved = CountMoved(cmd->GetTransferredBytes());
      // Less than a line cannot be read.
      if (moved == 0 || m_dwDelivered >= count) return m_dwDelivered;
    }
  } catch (CException* e) {
    if (!KeepReadFailure(e)) throw;
    return 0;
  }
}
