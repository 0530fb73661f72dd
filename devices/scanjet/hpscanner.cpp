/*
 * Drives one ScanJet from discovery to the last byte of an image. Construction reads the saved
 * settings, finds the scanner, creates the four command objects and asks the scanner for its
 * limits. StartScan sends the settings and the window, reads back the size the scanner made of
 * them and starts the flatbed or the feeder; Read then fetches the image within the byte count
 * worked out there, and StopScan resets the scanner. m_dwError links the steps: once set, Read,
 * GetNumPages and CreatePages do nothing until StartScan clears it.
 */
#include "hpscanner.h"

#include <algorithm>
#include <memory>
#include <string>

#include "afx/module.h"
#include "devcommon/pagesize.h"
#include "devcommon/transfererror.h"
#include "devframe/devicepage.h"
#include "devframe/driverlog.h"
#include "hpcmds.h"
#include "hppages.h"
#include "scanjet_ids.h"

namespace {

const char kVendor[] = "HP      ";
const char kCancelled[] = "User has cancelled the Scan";
// Scanner error codes of the current-error inquiry.
constexpr LONG kPaperJam = 1024;
constexpr LONG kNoPaper = 1026;

// The product text is compared whole, so it carries the blanks that pad a SCSI product name to 16
// characters. The ceiling is in hundredths of a dpi: 120000 limits the model to 1200 dpi, 60000 to
// 600.
struct ModelEntry {
  const char* product;
  UINT name;
  DWORD ceiling;  // 0: the default
};
const ModelEntry kModels[] = {
    {"C2500A          ", IDS_HP_IICX, 0},
    {"C2520A          ", IDS_HP_IIIC, 120000},
    {"C1130A          ", IDS_HP_4P, 60000},
    {"C1750A          ", IDS_HP_IIC, 0},
};
constexpr DWORD kDefaultCeiling = 80000;

// 1/300 inch to 1/1200 inch, in the scanner's integer steps.
DWORD ExtentUnits(LONG value) { return ((static_cast<DWORD>(value) * 100) / 300 * 1200) / 100; }

// Pixels at r dpi in 1/300 inch, truncated toward zero.
LONG WindowUnits(long pixels, WORD r) { return static_cast<LONG>(pixels * (300.0 / r)); }

}  // namespace

// --- construction ------------------------------------------------------------------

CHpScanner::CHpScanner(const char* engineName)
    : CScsiScanner(engineName),
      m_nInverseState(0),
      m_nAutoBkState(0),
      m_nFilterIndex(0),
      m_dwResolutionCeiling(0),
      m_dwPaperSize(0),
      m_pSettings(nullptr),
      m_pInquiry(nullptr),
      m_pError(nullptr),
      m_pReset(nullptr),
      m_bProfileRead(false) {
  // A base that already failed leaves the command pointers null and the profile flag clear, so the
  // destructor has nothing to write or free here.
  if (m_dwError != 0) return;
  ConstructGuarded([this] { Construct(); });
}

void CHpScanner::Construct() {
  GetSearch()->AddWantedVendor(kVendor);
  SetSection(IDS_HP_SPECIAL);
  m_nInverseState = static_cast<WORD>(ReadInt(0, IDS_HP_KEY_INVERSE));
  m_nAutoBkState = static_cast<WORD>(ReadInt(0, IDS_HP_KEY_AUTOBK));
  m_nFilterIndex = static_cast<WORD>(ReadInt(0, IDS_HP_KEY_FILTER));
  // Set before the search for the scanner: if that fails, the destructor writes back the values
  // just read.
  m_bProfileRead = true;

  FindScanner();
  if (!SelectDevice()) RaiseError(kExNotSupported);
  const std::string product = ChosenProduct();
  LoadVendorName(IDS_HP_VENDOR);

  m_pSettings = NewCommand<CHpSettingsCommand>();
  m_pInquiry = NewCommand<CHpInquiryCommand>();
  m_pError = NewCommand<CHpErrorCommand>();
  m_pReset = NewCommand<CHpResetCommand>();
  // Sent before the first inquiry, so that the capabilities are asked of a scanner in its reset
  // state.
  m_pReset->Reset();

  m_dwResolutionCeiling = kDefaultCeiling;
  UINT name = IDS_HP_SERIES;
  for (const ModelEntry& m : kModels) {
    if (product != m.product) continue;
    name = m.name;
    if (m.ceiling) m_dwResolutionCeiling = m.ceiling;
    break;
  }
  LoadProductName(name);
  InitCapabilities();
  if (m_pInquiry->FeederInstalled()) LoadPaperSizeNames();
}

CHpScanner::~CHpScanner() {
  // An object that never got as far as reading the settings must not
  // overwrite them with its start values.
  if (m_bProfileRead) {
    SetSection(IDS_HP_SPECIAL);
    WriteInt(static_cast<short>(m_nInverseState), IDS_HP_KEY_INVERSE);
    WriteInt(static_cast<short>(m_nAutoBkState), IDS_HP_KEY_AUTOBK);
    WriteInt(static_cast<short>(m_nFilterIndex), IDS_HP_KEY_FILTER);
  }
  delete m_pSettings;
  delete m_pInquiry;
  delete m_pError;
  delete m_pReset;
}

void CHpScanner::InitCapabilities() {
  CHpInquiryCommand& q = *m_pInquiry;
  // In this order: X before Y, largest before smallest.
  const LONG xHigh = q.XResolution('H'), yHigh = q.YResolution('H');
  DWORD maximum = static_cast<DWORD>(std::min(xHigh, yHigh));
  // With a ceiling of 80000, a scanner reporting 1200 dpi is offered up to 800 dpi.
  if (maximum * 100 > m_dwResolutionCeiling) maximum = m_dwResolutionCeiling / 100;
  const LONG xLow = q.XResolution('L'), yLow = q.YResolution('L');
  const DWORD minimum = static_cast<DWORD>(std::min(xLow, yLow));
  // Without a resolution nothing can be scanned (and the window could not
  // be worked out).
  if (minimum == 0 || maximum == 0) {
    RaiseError(kExUnusable, "The scanner reports no resolution.");
  }

  const WORD low = static_cast<WORD>(minimum), high = static_cast<WORD>(std::max(minimum, maximum));
  AddStdRes(low, low);
  WORD last = low;
  // The steps are multiples of 25 strictly above the minimum, which is already listed: a minimum
  // of 12 starts them at 25, 30 at 50 and 100 at 125. A maximum that is no multiple, such as 410,
  // is added after 400 by the check below the loop.
  for (DWORD r = minimum < 25 ? 25 : (minimum + 25) / 25 * 25; r <= maximum; r += 25) {
    AddStdRes(static_cast<WORD>(r), static_cast<WORD>(r));
    last = static_cast<WORD>(r);
  }
  if (maximum > last) AddStdRes(static_cast<WORD>(maximum), static_cast<WORD>(maximum));
  AddCustResRange(low, low, high, high, 1, 1);

  // The integer steps cut the extent to whole hundredths of an inch: 2550 and 2551 both give 850
  // hundredths and so 10200 units.
  const DWORD width = ExtentUnits(q.XExtent());
  const DWORD length = ExtentUnits(q.YExtent());
  // The length goes into the low word and the width into the high word, the same order as y and x
  // in m_dwResolution.
  m_dwBedSize = m_dwFullBedSize = m_dwPaperSize = MAKELONG(length, width);
  m_wScannerType = 1;

  // The width inquiry answers for the data type set last, so each type has to be selected before
  // its question. Afterwards type 0 is selected again.
  m_pSettings->SetDataType(0);
  m_dwBWDepth = q.DataWidth('L') == 1 ? 2 : 0;
  m_pSettings->SetDataType(4);
  m_dwGrayDepth = q.DataWidth('H') >= 8 ? 0x100 : 0;
  m_pSettings->SetDataType(5);
  m_dwColorDepth = q.DataWidth('H') >= 24 ? 0x1000000 : 0;
  m_pSettings->SetDataType(0);

  m_dwInterleaveCaps = 8;
  m_dwTransformCaps = 0;
  m_wADFMode = 0;
  // The first depth found becomes the start mode, in the order black and white, grey, colour;
  // m_dwColorBits and m_wColorMode must agree, because StartScan tests them as a pair.
  if (m_dwBWDepth) {
    m_dwColorBits = 2;
    m_wColorMode = kColorModeBW;
  } else if (m_dwGrayDepth) {
    m_dwColorBits = 0x100;
    m_wColorMode = kColorModeGray;
  } else if (m_dwColorDepth) {
    m_dwColorBits = 0x1000000;
    m_wColorMode = kColorModeColour;
  }
  m_dwInterleave = 8;
  m_dwTransform = 0;
  m_dwResolution = MAKELONG(low, low);

  for (UINT id = IDS_HP_HALFTONE_1; id < IDS_HP_HALFTONE_1 + 4; ++id)
    Guarded([&] { return AddBWHalftoneName(afx::LoadString(id).c_str()); });
  PublishBWHalftoneNames();
}

void CHpScanner::LoadPaperSizeNames() {
  Guarded([&] {
    devcommon::LoadPageSizeNames(*this);
    return 0;
  });
}

DWORD CHpScanner::GetColorInterleave() {
  if (m_wColorMode <= 2) m_dwInterleave = 8;
  return m_dwInterleave;
}

UINT CHpScanner::SenseTextId(CScsiInterface*) { return IDS_HP_SENSE_UNKNOWN; }

// --- the scan sequence ---------------------------------------------------------------

WORD CHpScanner::StartScan() {
  // A new scan: what the last one left behind has no meaning any more.
  m_dwError = 0;
  if (!SelectDevice()) {
    RaiseError(kExScanFailed);
  }
  OnScanStarting();
  m_pLibrary->SetMode(m_wScsiMode);
  if (m_wADFMode) {
    // An index beyond the known sizes leaves the sheet size as it was, at first the full bed.
    if (m_nPaperSize < devcommon::kPageSizeCount) m_dwPaperSize = devcommon::PageSize(m_nPaperSize);
    m_dwBedSize = m_dwPaperSize;
  }
  CHpSettingsCommand& s = *m_pSettings;
  CHpInquiryCommand& q = *m_pInquiry;
  // The reset comes before the settings, so that it cannot undo any of them.
  m_pReset->Reset();
  s.SetYScale(100);
  s.SetXScale(100);
  const WORD xres = HIWORD(m_dwResolution), yres = LOWORD(m_dwResolution);
  s.SetXResolution(xres);
  s.SetYResolution(yres);
  // The scanner gets the opposite of the check box: unchecked sends 1, checked sends 0.
  s.SetInverse(m_nInverseState ? 0 : 1);
  s.SetAutoBackground(m_nAutoBkState);
  // Slider values of 0 to 255 become levels of -127 to 128, which is why the commands print signed
  // numbers.
  s.SetBrightness(static_cast<LONG>(m_nBrightness) - 127);
  s.SetContrast(static_cast<LONG>(m_nContrast) - 127);
  const long h = m_window.bottom - m_window.top;
  if (m_wColorMode == kColorModeColour && m_dwColorBits == 0x1000000) {
    s.SetDataType(5);
    m_wPasses = 1;
    s.SetDataWidth(24);
  } else if (m_wColorMode == kColorModeGray && m_dwColorBits == 0x100) {
    m_wPasses = 1;
    s.SetDataType(4);
    s.SetDataWidth(8);
  } else if (m_wColorMode == kColorModeBW && m_dwColorBits == 2) {
    m_wPasses = 1;
    // Choice 0 means plain line art; the choices from 1 on are halftones, whose patterns count
    // from 0, so choice 1 sends pattern 0.
    if (m_nBWHalftone) {
      s.SetDataType(3);
      s.SetHalftone(m_nBWHalftone - 1);
    } else {
      s.SetDataType(0);
    }
    s.SetDataWidth(1);
  }
  // 850 pixels at 100 dpi are sent as 2550 units; 1001 pixels at 600 dpi make 500.5 and are cut to
  // 500.
  s.SetLeft(WindowUnits(m_window.left, yres));
  s.SetTop(WindowUnits(m_window.top, yres));
  s.SetWidth(WindowUnits(m_window.right - m_window.left, yres));
  s.SetHeight(WindowUnits(h, yres));

  // The scanner may round the window, so its own line count, bytes per line and pixels per line
  // are asked for after the whole window has been sent.
  m_window.bottom = static_cast<int16_t>(m_window.top + q.Lines());
  m_dwBytesPerLine = static_cast<DWORD>(q.BytesPerLine());
  m_window.right = static_cast<int16_t>(m_window.left + q.PixelsPerLine());
  if (m_wColorMode == kColorModeBW) {
    // Line art in whole bytes: narrow the window until the scanner's line
    // holds no padding bits, for as many rounds as a scanner ever needs.
    int rounds = 0;
    // A line of 1001 pixels in 126 bytes has room for 1008, so the window shrinks by a pixel; 1000
    // pixels in 125 bytes match and end the loop. Every round sends the new width and asks again,
    // since the scanner has the last word on both numbers.
    while (m_dwBytesPerLine * 8 != static_cast<DWORD>(m_window.right - m_window.left)) {
      if (++rounds > kWidthFixRounds || m_window.right <= m_window.left) {
        m_pDriverLog->DumpSettings("The scanner's line-art width does not come out in whole bytes.");
        return Started(0);
      }
      --m_window.right;
      s.SetWidth(WindowUnits(m_window.right - m_window.left, yres));
      m_dwBytesPerLine = static_cast<DWORD>(q.BytesPerLine());
      m_window.right = static_cast<int16_t>(m_window.left + q.PixelsPerLine());
    }
  }
  // A window the scanner makes empty cannot be read.
  if (m_dwBytesPerLine == 0 || h <= 0 || m_window.bottom <= m_window.top) {
    m_pDriverLog->DumpSettings("The scanner makes the window empty.");
    return Started(0);
  }
  m_dwBytesPerPass = static_cast<DWORD>(h) * m_dwBytesPerLine;
  m_dwPassBytesRead = 0;
  m_dwBytesRead = 0;
  m_dwImageBytes = m_dwBytesPerPass;
  m_wPassNumber = 0;
  m_pDriverLog->DumpSettings("Starting a scan.");

  if (m_wADFMode) {
    if (!PrepareFeeder(1)) {
      m_pDriverLog->WriteLine(kCancelled);
      // Returns without going through Started, which would replace the cancellation with a scan
      // failure.
      m_dwError = kExUserCancel;
      return 0;
    }
    return Started(s.StartFeederScan());
  }
  return Started(s.StartFlatbedScan());
}

// A start that failed says so in m_dwError, so that the engine reports it.
WORD CHpScanner::Started(WORD result) {
  if (!result) {
    m_dwError = kExScanFailed;
    m_pDriverLog->WriteDriverLine("Failed to start the scan.");
  }
  return result;
}

LONG CHpScanner::PrepareFeeder(WORD flag) {
  LONG paper = 0;
  int answer;
  do {
    // Cleared in every round, or a jam from the previous try would be reported again after the
    // user has removed it.
    m_pError->ClearError();
    paper = m_pInquiry->PaperInFeeder();
    // With no paper there is nothing to load, so the no-paper code is assumed without asking the
    // scanner. It brings up a message just when the flag is set, a jam in either case; Retry
    // repeats the whole round.
    LONG error = kNoPaper;
    if (paper) {
      m_pSettings->LoadSheet();
      error = m_pError->CurrentError();
    }
    answer = IDOK;
    if (error == kPaperJam)
      answer = MessageBoxFromIds(IDS_HP_SCANNER_ERROR, IDS_HP_ADF_JAM, MB_ICONWARNING | MB_RETRYCANCEL);
    else if (error == kNoPaper && flag)
      answer = MessageBoxFromIds(IDS_HP_SCANNER_ERROR, IDS_HP_NO_PAPER, MB_ICONWARNING | MB_RETRYCANCEL);
  } while (answer == IDRETRY);
  return answer == IDCANCEL ? 0 : paper;
}

WORD CHpScanner::StopScan() {
  // The reset goes out even after an error, so that a scan broken off halfway does not go on in
  // the scanner.
  m_pReset->Reset();
  if (m_dwError != 0) return 0;
  m_pDriverLog->WriteDriverLine("Stopped the scan.");
  if (m_wADFMode && m_pInquiry->PaperInFeeder() == 0) m_pSettings->UnloadSheet();
  return 1;
}

WORD CHpScanner::GetNumPages() {
  if (m_dwError != 0) return 0;
  // The scanner tells whether there is paper, not how many sheets, so any paper is answered with
  // 0xFFFF.
  return m_pInquiry->PaperInFeeder() ? 0xFFFF : 0;
}

WORD CHpScanner::SetADFPageSize(WORD index) { return devcommon::SetPageSize(*this, index); }

// --- reading ---------------------------------------------------------------------------

void CHpScanner::ReadError(WORD error) {
  static const TransferErrorTexts kTexts = {IDS_HP_NO_STATUS,    IDS_HP_NO_MEMORY,    IDS_HP_LOW_MEMORY,
                                            IDS_HP_ALLOC_FAILED, IDS_HP_DRIVER_ERROR, IDS_HP_UNKNOWN_ERROR,
                                            IDS_HP_SCSI_ERROR};
  m_dwError = ReportTransferError(*this, error, kTexts);
}

DWORD CHpScanner::Read(void* buffer, DWORD count) {
  if (m_dwError != 0) return 0;
  BYTE* const out = static_cast<BYTE*>(buffer);
  try {
    // Never more than the image has left; nothing left, nothing asked of
    // the scanner.
    const DWORD left = m_dwBytesPerPass > m_dwPassBytesRead ? m_dwBytesPerPass - m_dwPassBytesRead : 0;
    // With 1000 bytes in the pass and 900 read, a request for 200 is cut to 100. The comparison
    // above keeps the unsigned difference from wrapping when nothing is left.
    count = std::min(count, left);
    BeginRequest(count);
    if (count == 0) return 0;
    std::unique_ptr<CHpReadCmd> cmd(NewCommand<CHpReadCmd>());
    while (m_dwDelivered < count) {
      m_pDriverLog->WriteLabelNumber("Requested Read ", count);
      PrepareReadStep(cmd.get(), out, count, kReadMaxTransfer);
      if (!TransferWithProgress(cmd.get(), m_dwBytesPerLine)) {
        ReadError(LogReadFailure(cmd.get()));
        // A failed transfer drops the whole request, including the parts that had already arrived
        // for it.
        m_dwDelivered = 0;
        return 0;
      }
      // Only what the scanner sent counts; a scanner that sends nothing more
      // ends the image here.
      if (CountMoved(cmd->GetBytesMoved()) == 0) {
        // A partial request is handed on as a short read; an empty one is an error.
        if (m_dwDelivered) break;
        m_pDriverLog->WriteLabelNumber("Failed to read, Got:", m_dwDelivered);
        m_dwError = kExScanFailed;
        return 0;
      }
    }
    return m_dwDelivered;
  } catch (CException* e) {
    // Failures that are not kept as a read error go on to the caller; the command object is freed
    // either way by its unique_ptr.
    if (!KeepReadFailure(e)) throw;
    return 0;
  }
}

// --- pages -------------------------------------------------------------------------------

WORD CHpScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  return MakePages("Created pages OK.", [&] {
    // Each dialog gets pages of its own: those of an earlier dialog belong
    // to a host that is gone.
    CPageListNode* fresh = zb::NewOrThrow<CPageListNode>();
    delete m_pPageList;
    m_pPageList = fresh;
    AddTitledPage(IDS_HP_PAGE_CUSTOM, CreateLogoPage(host, this, m_pfnBroadcast));
    AddTitledPage(IDS_HP_PAGE_COLOR,
                  CDevicePage::Attach(zb::NewOrThrow<CHpControlsPage>(host), this, m_pfnBroadcast));
  });
}
