/*
 * Finds a supported scanner, learns its abilities from its vital product data and runs scans on
 * it. Construction searches the bus, matches the product to a model row and then reads the
 * capability pages. StartScan and each later pass share StartNextPass, which sends feeder mode,
 * window, paper load and SCAN in that order; Read then pulls data through ReadLoop and puts it
 * into the engine's layout. Failures inside the sequence travel as exceptions, while Read and
 * CreatePages turn the framework's own exceptions into return values. m_bPaperLoaded and
 * m_bReadFailed carry state from one call to the next, up to StopScan.
 */
#include "ricohscanner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "afx/module.h"
#include "devcommon/senddiagnosticcmd.h"
#include "devcommon/transfererror.h"
#include "devframe/driverlog.h"
#include "devframe/scsi_res.h"
#include "ricoh_ids.h"
#include "ricohcmds.h"
#include "ricohpage.h"

namespace {

// The index that asks SetADFPageSize for the full bed again.
constexpr WORD kNoPageSize = 0xFFFF;

// The two flags steer model differences: fs2 the self-test after a failed read, is50or60 the bed
// width factor and the reversed black-and-white brightness.
struct ModelEntry {
  const char* product;  // INQUIRY product, blank-padded to 16
  UINT productText;
  UINT vendorText;      // 0: the module's default vendor text
  bool fs2, is50or60;
};

// Construct compares the whole string, so the blanks up to 16 characters matter. A new model needs
// a row here and its bare name in kWantedProducts; a product found without a row ends in
// kExUnknownModel.
const ModelEntry kModels[] = {
    {"FS2             ", IDS_RICOH_FS2, 0, true, false},
    {"IS60            ", IDS_RICOH_IS60, 0, false, true},
    {"IS50            ", IDS_RICOH_IS50, 0, false, true},
    {"IS40            ", IDS_RICOH_IS40, 0, false, false},
    {"IS410           ", IDS_RICOH_IS410, 0, false, false},
    {"IS11            ", IDS_RICOH_IS11, 0, false, false},
    {"2456-001        ", IDS_RICOH_2456, IDS_RICOH_IBM, false, false},
};

// The search asks for these in this order.
const char* const kWantedProducts[] = {"FS2", "IS60", "IS50", "IS40", "IS11", "IS410", "2456-001"};

// Standard resolutions of page F0, byte 18 bits 7..0 then byte 19 bits 7..0.
const WORD kStandardBits[16] = {60, 75, 100, 120, 150, 160, 180, 200, 240, 300, 320, 400, 480, 600, 800, 1200};

// Sheet sizes by feeder page-size index (width, length in 1/1200 inch).
struct PageSize {
  WORD width, length;
};
// The order must match the names ReadPageF0 adds: A4, B5, A5, Letter, Legal, A3. A4 is 9921 / 1200
// = 8.27 inches wide.
const PageSize kPageSizes[6] = {{9921, 14031}, {8598, 12141}, {6987, 9921}, {10199, 13199}, {10200, 16800},
                                {14031, 19842}};

}  // namespace

// --- construction ----------------------------------------------------------------------

CRicohScanner::CRicohScanner(const char* engineName)
    : CScsiScanner(engineName),
      m_nGammaPattern(0),
      m_bFS2(0),
      m_bIS50or60(0),
      m_bHasFeeder(0),
      m_dwMaxLinePixels(0),
      m_bPaperLoaded(0),
      m_dwFilledBytes(0) {
  SetSection(IDS_RICOH_COLOR);
  m_nGammaPattern = LOBYTE(ReadInt(0, IDS_RICOH_GAMMA_KEY));
  // If the base class has already failed, no search is made and the error stays for the caller.
  if (m_dwError != 0) return;
  ConstructGuarded([this] { Construct(); });
}

void CRicohScanner::Construct() {
  // The whole-bus search asks only a unit that is ready for its INQUIRY.
  GetSearch()->SetTestBeforeInquiry(1);
  GetSearch()->SetMessageIds(IDS_RICOH_SEARCH_CAPTION, IDS_RICOH_SEARCH_INIT_FAILED, IDS_RICOH_SEARCH_NO_SCANNER);
  GetSearch()->AddWantedVendor("RICOH");
  GetSearch()->AddWantedVendor("IBM");
  for (const char* product : kWantedProducts) GetSearch()->AddWantedProduct(product);
  FindScanner();
  if (!SelectDevice()) RaiseError(kExNotSupported);
  const std::string product = ChosenProduct();

  // Starting values for a scanner that reports little; the capability pages overwrite what they
  // cover. Bed sizes are packed with the length in the low word and the width in the high word, in
  // 1/1200 inch: 15240 is 12.7 inches long.
  m_wScannerType = 1;
  m_dwBWDepth = 2;
  m_dwGrayDepth = 0;
  m_dwColorDepth = 0;
  m_dwInterleaveCaps = 2;
  m_dwTransformCaps = 0;
  m_dwBedSize = m_dwFullBedSize = MAKELONG(15240, 9840);
  m_dwColorBits = 0x100;
  m_wColorMode = kColorModeBW;
  m_dwInterleave = 1;
  m_dwTransform = 0;
  m_dwResolution = MAKELONG(50, 50);
  m_wADFMode = 0;
  m_bFS2 = 0;
  m_bIS50or60 = 0;

  const ModelEntry* model = nullptr;
  for (const ModelEntry& m : kModels)
    if (product == m.product) {
      model = &m;
      break;
    }
  if (!model) RaiseError(kExUnknownModel);
  LoadProductName(model->productText);
  if (model->vendorText) LoadVendorName(model->vendorText);
  m_bFS2 = model->fs2 ? 1 : 0;
  m_bIS50or60 = model->is50or60 ? 1 : 0;
  // This comes after the model flags because ReadPageF0 needs m_bIS50or60 to work out the width.
  InitCapabilities();
}

// The pattern is saved here, whatever page or restore last set it, and the next construction reads
// it back.
CRicohScanner::~CRicohScanner() {
  SetSection(IDS_RICOH_COLOR);
  WriteInt(m_nGammaPattern, IDS_RICOH_GAMMA_KEY);
}

// --- capabilities ------------------------------------------------------------------------

void CRicohScanner::InitCapabilities() {
  std::unique_ptr<CRicohVpdInquiryCmd> cmd(NewCommand<CRicohVpdInquiryCmd>());
  m_bHasFeeder = 0;
  bool halftones = false;
  cmd->ReadPageList();
  const int n = cmd->GetPageCount();
  std::vector<BYTE> codes;
  // The codes are copied out before the loop starts reuse of the command object for the pages
  // themselves.
  for (int i = 0; i < n; ++i) codes.push_back(cmd->GetPageCode(i));
  // Pages are handled in the order the scanner lists them. ReadPageF0 names the sheet sizes only
  // if m_bHasFeeder is set, so C0 has to come before F0 for a feeder to get them.
  for (BYTE code : codes) {
    if (code == 0xC0) {
      // Without page C0 the scanner counts as having no feeder, no colour and no halftones.
      if (!cmd->ReadPage(0xC0, CRicohVpdInquiryCmd::kPageC0Length)) continue;
      ReadPageC0(cmd.get());
      halftones = halftones || cmd->HasHalftones();
    } else if (code == 0xF0) {
      if (!cmd->ReadPage(0xF0, CRicohVpdInquiryCmd::kPageF0Length)) {
        // With page F0 listed but unreadable, 60 dpi is offered and made current; the bed keeps
        // its starting size.
        AddStdRes(60, 60);
        m_dwResolution = MAKELONG(60, 60);
        continue;
      }
      ReadPageF0(cmd.get());
    }
  }
  if (halftones) {
    for (UINT id = IDS_RICOH_HALFTONE_FIRST; id < IDS_RICOH_HALFTONE_FIRST + 10; ++id) {
      const std::string name = Guarded([&] { return afx::LoadString(id); });
      AddBWHalftoneName(name.c_str());
    }
    PublishBWHalftoneNames();
  }
}

void CRicohScanner::ReadPageC0(CRicohVpdInquiryCmd* cmd) {
  if (cmd->HasFeeder()) {
    m_wScannerType = 5;
    m_bHasFeeder = 1;
  }
  if (cmd->HasColour()) m_dwColorDepth = 0x01000000;
  // 0 means no limit is known, and SetScanWindow then skips its width check.
  m_dwMaxLinePixels = cmd->GetMaxLinePixels();
}

void CRicohScanner::ReadPageF0(CRicohVpdInquiryCmd* cmd) {
  const WORD basicX = cmd->Word(5), basicY = cmd->Word(7);
  const BYTE steps = cmd->Byte(9);
  // One byte holds both steps, X in the high half: 0x12 is a step of 1 across and 2 down. If
  // either is 0, no custom range is offered.
  const WORD stepX = steps >> 4, stepY = steps & 0x0F;
  const WORD maxX = cmd->Word(10), maxY = cmd->Word(12);
  const WORD minX = cmd->Word(14), minY = cmd->Word(16);
  if (stepX && stepY) AddCustResRange(minX, minY, maxX, maxY, stepX, stepY);
  AddStdRes(minX, minY);
  const WORD bits = static_cast<WORD>((cmd->Byte(18) << 8) | cmd->Byte(19));
  // Bit 15 stands for the first table entry. With bits = 0x0140, k = 7 gives 200 dpi and k = 9
  // gives 300 dpi.
  for (int k = 0; k < 16; ++k) {
    if (!(bits & (0x8000 >> k))) continue;
    const WORD dpi = kStandardBits[k];
    // 60 dpi counts only when both minimums lie below it.
    if (dpi == 60 && !(minX < 60 && minY < 60)) continue;
    // The minimum is in the list already: a set bit does not repeat it.
    if (dpi == minX && dpi == minY) continue;
    AddStdRes(dpi, dpi);
  }
  // The table ends at 1200, so a higher maximum has to be added by itself.
  if (maxX > 1200 && maxY > 1200) AddStdRes(maxX, maxY);
  m_dwResolution = MAKELONG(minY, minX);

  // Converts from the scanner's basic units to 1/1200 inch: 3400 units at 400 to the inch become
  // 1200 * 3400 / 400 = 10200, or 8.5 inches. A basic unit of 0 gives size 0 instead of a division
  // by zero.
  DWORD width = basicX ? static_cast<DWORD>(1200u * cmd->Long(20) / basicX) : 0;
  const DWORD length = basicY ? static_cast<DWORD>(1200u * cmd->Long(24) / basicY) : 0;
  // For these models the figure is taken times eight: 1275 becomes 10200.
  if (m_bIS50or60) width = (width * 8) & 0xFFFF;
  m_dwFullBedSize = m_dwBedSize = MAKELONG(static_cast<WORD>(length), static_cast<WORD>(width));
  if (cmd->Byte(28) & 0x08) m_dwGrayDepth = 0x100;

  // Each name's position is the index SetADFPageSize later receives. A3 is tested inside the Legal
  // test, so it can never move up into Legal's place.
  if (m_bHasFeeder) {
    AddPageSizeName(IDS_RICOH_A4);
    AddPageSizeName(IDS_RICOH_B5);
    AddPageSizeName(IDS_RICOH_A5);
    AddPageSizeName(IDS_RICOH_LETTER);
    const WORD fullWidth = HIWORD(m_dwFullBedSize), fullLength = LOWORD(m_dwFullBedSize);
    if (fullLength > 16800 && fullWidth > 10200) {
      AddPageSizeName(IDS_RICOH_LEGAL);
      if (fullLength > 19842 && fullWidth > 14031) AddPageSizeName(IDS_RICOH_A3);
    }
    PublishADFPageSizeNames();
  }
}

void CRicohScanner::AddPageSizeName(UINT id) {
  const std::string name = Guarded([&] { return afx::LoadString(id); });
  AddADFPageSizeName(name.c_str());
}

DWORD CRicohScanner::GetColorInterleave() {
  // A mode other than these three leaves the last interleave in place.
  if (m_wColorMode == kColorModeBW || m_wColorMode == kColorModeGray)
    m_dwInterleave = 1;
  else if (m_wColorMode == kColorModeColour)
    m_dwInterleave = 2;
  return m_dwInterleave;
}

WORD CRicohScanner::SetADFPageSize(WORD index) {
  if (index < 6) {
    m_dwBedSize = MAKELONG(kPageSizes[index].length, kPageSizes[index].width);
    m_nPaperSize = index;
    return 1;
  }
  // The full bed comes back, but the answer is 0 just as for an unknown index, and m_nPaperSize
  // keeps its value.
  if (index == kNoPageSize) m_dwBedSize = m_dwFullBedSize;
  return 0;
}

// --- sense --------------------------------------------------------------------------------

UINT CRicohScanner::SenseTextFor(WORD key, WORD asc, WORD ascq) {
  // The detailed codes are tested before the sense key, since a key alone would give a vaguer
  // text. A qualifier of 0x89 that is not listed falls through to the key. LoadPaper compares the
  // id for 0x3A, so that one is more than a text.
  if (asc == 0x3A) return IDS_RICOH_NO_PAPER;
  if (asc == 0x80 && ascq == 2) return IDS_RICOH_ADF_24V;
  if (asc == 0x80 && ascq == 3) return IDS_RICOH_ADF_5V;
  if (asc == 0x89) {
    switch (ascq) {
      case 0: return IDS_RICOH_ADF_COVER;
      case 1: return IDS_RICOH_ADF_LIFT;
      case 2: return IDS_RICOH_ADF_JAM;
      case 3: return IDS_RICOH_ADF_MISS_FEED;
      default: break;
    }
  }
  if (asc == 0 && ascq == 2) return IDS_RICOH_END_OF_PAPER;
  switch (key) {
    case 0: return IDS_RICOH_NO_SENSE;
    case 2: return IDS_RICOH_NOT_READY;
    case 3: return IDS_RICOH_MEDIUM_ERROR;
    case 4: return IDS_RICOH_HARDWARE_ERROR;
    case 5: return IDS_RICOH_ILLEGAL_REQUEST;
    case 6: return IDS_RICOH_UNIT_ATTENTION;
    default: return IDS_RICOH_UNKNOWN_SENSE;
  }
}

UINT CRicohScanner::SenseTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  // With no status to be had, the "no sense" text is the answer.
  if (!library || !library->GetStatus(&status)) return SenseTextFor(0, 0, 0);
  return SenseTextFor(status.wSenseKey, status.wAdditionalSenseCode, status.wAdditionalSenseQualifier);
}

// --- the scan sequence ------------------------------------------------------------------------

void CRicohScanner::FailScan() {
  // Callers write nothing after this call to handle the failure: they rely on the exception to
  // leave the sequence.
  RaiseError(kExScanFailed);
}

WORD CRicohScanner::StartScan() {
  // A new scan: what the last one left behind has no meaning any more.
  m_dwError = 0;
  if (!SelectDevice()) FailScan();
  StartNextPass(0);
  return ScanStarted();
}

// Used for the first pass and, from ReadLoop, for later ones; the pass number plays no part. The
// feeder mode must be set before paper is moved, and window and paper must be in place before SCAN
// starts. Each wait lets the unit finish the step before. Failure shows as an exception, so the 0
// returned carries no news.
WORD CRicohScanner::StartNextPass(WORD) {
  if (!WaitUntilReady()) FailScan();
  if (!SendModeSelect()) FailScan();
  if (!WaitUntilReady()) FailScan();
  if (!SetScanWindow()) FailScan();
  if (!WaitUntilReady()) FailScan();
  if (!LoadPaper(1, 1)) FailScan();
  if (!Scan(0)) FailScan();
  return 0;
}

WORD CRicohScanner::SendModeSelect() {
  std::unique_ptr<CRicohModeSelectCmd> cmd(NewCommand<CRicohModeSelectCmd>());
  // Without a feeder the command still goes out, with no parameter list.
  if (m_bHasFeeder && !cmd->SetFeederMode(m_wADFMode)) RaiseError(kExMemory, "Memory allocation failed.");
  return cmd->Send();
}

WORD CRicohScanner::SetScanWindow() {
  std::unique_ptr<CRicohWindowCmd> cmd(NewCommand<CRicohWindowCmd>());
  if (!cmd->SetListLength(CRicohWindowCmd::kListLength)) RaiseError(kExMemory, "Memory allocation failed.");
  // A scanner that names no widest line has no limit to hold the window to.
  const long width = m_window.right - m_window.left;
  if (m_dwMaxLinePixels != 0 && width > static_cast<long>(m_dwMaxLinePixels)) {
    const int answer = MessageBoxFromIds(IDS_RICOH_CROP_CAPTION, IDS_RICOH_CROP_TEXT, MB_OKCANCEL | MB_ICONINFORMATION);
    // Declining the crop returns 0, which StartNextPass turns into a failed scan.
    if (answer != IDOK) return 0;
    // The crop stays in m_window after this call. With a limit of 2592, a window from 100 to 3000
    // ends at 2692.
    m_window.right = static_cast<int16_t>(m_window.left + m_dwMaxLinePixels);
  }
  // The common part of the window is filled first; the Ricoh settings below are put on top of it,
  // so they have to follow.
  BuildWindow(cmd.get(), 1, m_wColorMode == kColorModeColour ? 1 : 0, 1);
  cmd->SetDescriptorLength(CRicohWindowCmd::kDescriptorLength);
  cmd->SetWindowId(0);
  cmd->SetBitOrderingLow(3);
  cmd->SetHalftonePattern(0x0202);
  BYTE gamma = m_nGammaPattern;
  const BYTE brightness = LOBYTE(m_nBrightness);
  // The IS50 and IS60 get brightness reversed in black-and-white: 100 is sent as 155.
  cmd->SetBrightness(m_bIS50or60 && m_wColorMode == kColorModeBW ? static_cast<BYTE>(255 - brightness) : brightness);
  // Contrast and threshold never go out as 0; the lowest value sent is 1.
  cmd->SetContrast(LOBYTE(m_nContrast) ? LOBYTE(m_nContrast) : 1);
  cmd->SetThreshold(LOBYTE(m_nThreshold) ? LOBYTE(m_nThreshold) : 1);
  if (m_wColorMode == kColorModeColour) {
    cmd->SetPaddingType(3);
  } else if (m_wColorMode == kColorModeGray) {
    cmd->SetPaddingType(3);
    // Grey sets the top bit of the pattern: pattern 2 goes out as 0x82.
    gamma = static_cast<BYTE>(gamma + 0x80);
  } else if (m_wColorMode == kColorModeBW) {
    cmd->SetPaddingType(0x83);
    cmd->SetHalftonePattern(0x0202);
    // Halftone 0 keeps the plain composition and pattern 0x0202; choice 3 switches the composition
    // and sends 0x0203.
    if (m_nBWHalftone != 0) {
      cmd->SetImageComposition(1);
      cmd->SetHalftonePattern(static_cast<WORD>(0x0200 + m_nBWHalftone));
    }
  }
  cmd->SetGammaPattern(gamma);
  cmd->SetVendorByte();
  return SendWindow(cmd.get(), 1);
}

WORD CRicohScanner::Scan(BYTE windowId) {
  std::unique_ptr<CScanCmd> cmd(NewCommand<CScanCmd>());
  Guarded([&] {
    cmd->SetWindowId(windowId);
    return 0;
  });
  const WORD result = cmd->Execute(kScsiModeDataIn);
  cmd.reset();
  if (!result) {
    m_pDriverLog->DumpSettings("Failed to start the scan.");
    ThrowScsiError();
  }
  return result;
}

// Loads or unloads a sheet and keeps m_bPaperLoaded in line with it. With feeder mode 0 there is
// nothing to move and the call succeeds. On failure the user may retry as often as wanted;
// cancelling gives 0.
WORD CRicohScanner::LoadPaper(WORD load, WORD noPaperIsError) {
  if (m_wADFMode == 0) {
    m_bPaperLoaded = 0;
    return 1;
  }
  // A sheet already in the wanted state is not moved, so a sheet loaded by GetNumPages is the one
  // the next pass scans.
  if ((load && m_bPaperLoaded) || (!load && !m_bPaperLoaded)) return 1;
  for (;;) {
    if (ObjectPosition(load ? 1 : 0)) {
      m_bPaperLoaded = load ? 1 : 0;
      return 1;
    }
    const UINT id = GetSenseTextId();
    LogSenseData(id);
    // With noPaperIsError 0 an empty feeder ends the loop without a message box; other troubles
    // are still shown.
    if (id == IDS_RICOH_NO_PAPER && !noPaperIsError) break;
    if (MessageBoxFromIds(IDS_RICOH_ADF_CAPTION, id, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) break;
  }
  m_bPaperLoaded = 0;
  return 0;
}

WORD CRicohScanner::GetNumPages() {
  if (m_dwError != 0) return 0;
  // The sheets cannot be counted: 0xFFFF says at least one can be scanned, and 0 that none can.
  // With feeder mode 0 the load succeeds at once, so the answer is 0xFFFF too.
  return LoadPaper(1, 0) ? 0xFFFF : 0;
}

// The sheet goes out first, then the self-test runs if the last read failed, with a wait after
// each so that the unit is ready for the next command.
WORD CRicohScanner::StopScan() {
  if (!LoadPaper(0, 1)) FailScan();
  if (!WaitUntilReady()) RaiseError(kExError);
  if (!ResetAfterReadError()) RaiseError(kExError);
  if (!WaitUntilReady()) RaiseError(kExError);
  return ScanStopped();
}

// Acts only on an FS2 whose last Read failed; otherwise it succeeds at once. A diagnostic command
// that answers 0 makes the stop fail, but a framework exception, such as that of a wait that ran
// out, is dropped and the stop goes on.
WORD CRicohScanner::ResetAfterReadError() {
  if (!m_bFS2 || !m_bReadFailed) return 1;
  try {
    if (!SendCommand<CSendDiagnosticCmd>()) return 0;
    if (!WaitUntilReady()) FailScan();
    if (!SendCommand<CReceiveDiagnosticCmd>()) return 0;
    if (!WaitUntilReady()) FailScan();
  } catch (CException* e) {
    if (!IsZException(e)) throw;
    e->Delete();
  }
  return 1;
}

// --- reading ---------------------------------------------------------------------------------

DWORD CRicohScanner::GetAvailBytes() {
  std::unique_ptr<CRicohBufferStatusCmd> cmd(NewCommand<CRicohBufferStatusCmd>());
  const WORD result = cmd->Send();
  // The byte count is left in the member; the return value tells only whether the command worked.
  m_dwFilledBytes = cmd->GetFilledBytes();
  return result;
}

void CRicohScanner::ReadError(WORD error) {
  static const TransferErrorTexts kTexts = {IDS_RICOH_NO_STATUS,    IDS_RICOH_NO_MEMORY,   IDS_RICOH_LOW_MEMORY,
                                            IDS_RICOH_ALLOC_FAILED, IDS_RICOH_DRIVER_ERROR, IDS_RICOH_UNKNOWN_ERROR,
                                            IDS_RICOH_SCSI_ERROR};
  m_dwError = ReportTransferError(*this, error, kTexts);
}

// Gathers count bytes over as many transfers, and as many passes, as it takes. It returns the full
// count or 0: what arrived before a failure is not reported.
DWORD CRicohScanner::ReadLoop(void* buffer, DWORD count) {
  if (m_dwError != 0) return 0;
  std::unique_ptr<CReadCmd> cmd;
  try {
    cmd.reset(NewCommand<CReadCmd>());
    cmd->AttachData(buffer, count);
    BeginRequest(count);
    while (m_dwDelivered < count) {
      // The pass is used up while the request still wants bytes, so the next one is started here
      // in the middle of the read.
      if (m_dwPassBytesRead >= m_dwBytesPerPass) {
        FinishPass();
        StartNextPass(m_wPassNumber);
        // A window of no bytes gives nothing to read, and asking for 0
        // bytes would never end.
        if (m_dwBytesPerPass == 0 || m_dwBytesPerLine == 0) FailScan();
      }
      PrepareReadStep(cmd.get(), buffer, count, kReadMaxTransfer);
      // Whole lines; a step shorter than a line (the request's last bytes)
      // moves as it is.
      if (!TransferWithProgress(cmd.get(), std::min(m_dwBytesPerLine, m_dwChunk))) {
        ReadError(LogReadFailure(cmd.get()));
        m_dwDelivered = 0;
        return 0;
      }
      // A scanner that sends nothing for a whole step would keep the loop
      // going for ever.
      if (CountMoved(cmd->GetBytesMoved()) == 0) {
        m_pDriverLog->WriteLabelNumber("Failed to read, Got:", m_dwDelivered);
        m_dwError = kExError;
        return 0;
      }
    }
    return m_dwDelivered;
  } catch (CException* e) {
    if (!KeepReadFailure(e)) throw;
    return 0;
  }
}

// Clears m_bReadFailed at the start and sets it when nothing was delivered, which is what StopScan
// looks at. Callers see a failure as 0 together with m_dwError; an error still pending from before
// makes the read fail as well.
DWORD CRicohScanner::Read(void* buffer, DWORD count) {
  m_bReadFailed = 0;
  // Nothing asked for is nothing delivered, not a failure.
  if (count == 0 && m_dwError == 0) return 0;
  try {
    const DWORD n = ReadLoop(buffer, count);
    if (n == 0) {
      m_bReadFailed = 1;
      // A read that got nothing is never reported as success.
      if (m_dwError == 0) m_dwError = kExError;
      // Caught at the end of this same method, which then returns 0.
      RaiseError(m_dwError);
    }
    DWORD k = std::min(count, n);
    BYTE* data = static_cast<BYTE*>(buffer);
    if (m_wColorMode == kColorModeColour) {
      const DWORD line = m_dwBytesPerLine, third = line / 3;
      if (line != 0) {
        // A line arrives as three colour runs, one after the other, and the first and third change
        // places: in a line of 300 bytes, 0-99 swap with 200-299 and 100-199 stay. Only whole
        // lines are treated, so the buffer has to begin at the start of a line.
        k -= k % line;
        for (BYTE* p = data; p < data + k; p += line) std::swap_ranges(p, p + third, p + 2 * third);
      }
    } else if (m_wColorMode == kColorModeGray) {
      // Grey is turned round: a byte of 0 becomes 255.
      InvertBytes(data, k);
    }
    return n;
  } catch (CException* e) {
    if (!IsZException(e)) throw;
    e->Delete();
    return 0;
  }
}

// --- pages -----------------------------------------------------------------------------------

WORD CRicohScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  try {
    // The pages of an earlier dialog are gone already (FUNC9 clears the
    // list before each dialog's pages are made).
    CRicohAdjustPage* adjust = Guarded([&] { return new CRicohAdjustPage(host); });
    // Gives the page its device pointer, which the page's Scanner() depends on.
    CDevicePage::Attach(adjust, this, m_pfnBroadcast);
    const std::string adjustTitle = Guarded([] { return afx::LoadString(IDS_RICOH_ADJUST); });
    // A page the list has taken is the list's to free; it is deleted here only when Add refuses
    // it. That is why a later failure with the logo page leaves the Adjust page alone.
    if (!m_pPageList->Add(adjustTitle.c_str(), adjust)) {
      delete adjust;
      zb::ThrowMemoryException();
    }
    CObject* logo = CreateLogoPage(host, this, m_pfnBroadcast);
    if (!logo) zb::ThrowMemoryException();
    const std::string logoTitle = Guarded([] { return afx::LoadString(IDS_SCSI_LOGO_TITLE); });
    if (!m_pPageList->Add(logoTitle.c_str(), logo)) {
      delete logo;
      zb::ThrowMemoryException();
    }
    m_pDriverLog->WriteDriverLine("Created pages OK.");
    return 1;
  } catch (CException* e) {
    if (!IsZException(e)) throw;
    e->Delete();
  }
  return PagesFailed();
}
