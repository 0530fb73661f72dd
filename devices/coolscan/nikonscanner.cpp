/*
 * Runs a CoolScan from finding it on the bus to the last line of a scan. Construction reads the
 * profile, picks the device, makes five command groups on one shared library pointer and asks the
 * scanner for its scan area. StartScan then sends the settings and the scan box, Read hands image
 * blocks to the caller, and StopScan empties what is left. The film operations use the same groups
 * outside a scan. A non-zero m_dwError makes Read return nothing until StartScan clears it.
 */
#include "nikonscanner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "afx/catchall.h"
#include "coolscan_ids.h"
#include "devcommon/pagesize.h"
#include "devframe/driverlog.h"
#include "nikoncmds.h"

namespace {

// INQUIRY fields have a fixed width, 8 characters for the vendor and 16 for the product, filled
// with blanks. Construct compares the product exactly, so the blanks count.
const char kVendor[] = "Nikon   ";
const char kProduct[] = "COOLSCAN        ";
const char kCancelled[] = "User has cancelled the Scan";

// The values are unsigned, so a profile entry of -1 arrives as 65535 and is held to the high
// limit, not the low one.
WORD Clamp(WORD value, WORD low, WORD high) { return value < low ? low : value > high ? high : value; }

// The hourglass while a film operation runs.
class CWaitCursor {
 public:
  // SetCursor returns the cursor it replaces, and the destructor puts that one back on every way
  // out, exceptions included.
  CWaitCursor() : m_previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { SetCursor(m_previous); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

}  // namespace

// --- construction ------------------------------------------------------------------

CNikonScanner::CNikonScanner(const char* engineName)
    : CScsiScanner(engineName),
      m_pFilmGroup(nullptr),
      m_pExposureGroup(nullptr),
      m_pToneGroup(nullptr),
      m_pAreaGroup(nullptr),
      m_pUnitGroup(nullptr),
      m_wMaxWidth(0),
      m_wMaxLength(0),
      m_wBaseResolution(0),
      m_wBalance{50, 50, 50, 50},
      m_wShift{15, 15, 15, 15},
      m_wGrayBright(5),
      m_wContrast{5, 5, 5},
      m_wGrayContrast(5),
      m_wFilmTypeIndex(0),
      m_wGammaTypeIndex(0),
      m_wAverageOn(0),
      m_wExposureTime(50) {
  // Comes before the error test because the destructor writes the profile even for a scanner that
  // failed. Without this read it would overwrite the user's values with the defaults above.
  ReadProfile();
  if (m_dwError != 0) return;
  ConstructGuarded([this] { Construct(); });
}

void CNikonScanner::ReadProfile() {
  // Brightness and contrast of the root are 0..10 here (5 neutral).
  for (WORD* value : {&m_nRed, &m_nGreen, &m_nBlue, &m_nBrightness, &m_nContrast})
    if (*value > 10) *value = 5;
  SetSection(IDS_NK_ADJUST);
  m_wBalance[0] = Clamp(static_cast<WORD>(ReadInt(50, IDS_NK_RED_BALANCE)), 25, 100);
  m_wBalance[1] = Clamp(static_cast<WORD>(ReadInt(50, IDS_NK_GREEN_BALANCE)), 25, 100);
  m_wBalance[2] = Clamp(static_cast<WORD>(ReadInt(50, IDS_NK_BLUE_BALANCE)), 25, 100);
  m_wBalance[3] = static_cast<WORD>(ReadInt(50, IDS_NK_GRAY_BALANCE));
  m_wShift[0] = static_cast<WORD>(ReadInt(15, IDS_NK_RED_SHIFT));
  m_wShift[1] = static_cast<WORD>(ReadInt(15, IDS_NK_GREEN_SHIFT));
  m_wShift[2] = static_cast<WORD>(ReadInt(15, IDS_NK_BLUE_SHIFT));
  m_wShift[3] = static_cast<WORD>(ReadInt(15, IDS_NK_GRAY_SHIFT));
  // Gray brightness and contrast are kept under the base class's values, copied here after the 0
  // to 10 check above. WriteProfile copies them back.
  m_wGrayBright = m_nBrightness;
  m_wContrast[0] = static_cast<WORD>(ReadInt(5, IDS_NK_RED_CONTRAST));
  m_wContrast[1] = static_cast<WORD>(ReadInt(5, IDS_NK_GREEN_CONTRAST));
  m_wContrast[2] = static_cast<WORD>(ReadInt(5, IDS_NK_BLUE_CONTRAST));
  m_wExposureTime = Clamp(static_cast<WORD>(ReadInt(50, IDS_NK_EXPOSURE)), 25, 100);
  m_wGrayContrast = m_nContrast;
  m_wFilmTypeIndex = static_cast<WORD>(ReadInt(0, IDS_NK_FILM_TYPE));
  m_wGammaTypeIndex = static_cast<WORD>(ReadInt(0, IDS_NK_GAMMA_TYPE));
  m_wAverageOn = static_cast<WORD>(ReadInt(0, IDS_NK_AVERAGE));
}

void CNikonScanner::Construct() {
  CScsiDeviceSearch* search = GetSearch();
  if (!search) RaiseError(kExNotSupported);
  // The vendor, the product and the test-first setting must be in place before FindScanner runs
  // the search.
  search->AddWantedVendor(kVendor);
  search->AddWantedProduct(kProduct);
  // A CoolScan answers INQUIRY only once it is ready.
  search->SetTestBeforeInquiry(1);
  FindScanner();
  if (!SelectDevice()) RaiseError(kExUnusable);

  // The group pointers start null, so a failure part way leaves the rest null for the destructor.
  // The unit group is made last: when m_pUnitGroup is set, the other four exist too, and
  // MeasureFilm relies on that.
  m_pFilmGroup = Guarded([] { return new CNikonFilmGroup; });
  m_pExposureGroup = Guarded([] { return new CNikonExposureGroup; });
  m_pToneGroup = Guarded([] { return new CNikonToneGroup; });
  m_pAreaGroup = Guarded([] { return new CNikonAreaGroup; });
  m_pUnitGroup = Guarded([] { return new CNikonUnitGroup; });
  for (CNikonCommandGroup* group : std::initializer_list<CNikonCommandGroup*>{
           m_pFilmGroup, m_pExposureGroup, m_pToneGroup, m_pAreaGroup, m_pUnitGroup})
    group->SetScsiLibrary(m_pLibrary);

  m_pUnitGroup->ReadError();
  const std::string product = ChosenProduct();
  LoadVendorName(IDS_NK_VENDOR);
  InitCapabilities();
  if (product != kProduct) {
    RaiseError(kExUnknownModel, "Unknown scanner model.");
  }
  LoadProductName(IDS_NK_PRODUCT);
}

void CNikonScanner::WriteProfile() {
  SetSection(IDS_NK_ADJUST);
  // The cast to short writes 65535 as -1, which ReadProfile's cast to WORD turns back into 65535.
  WriteInt(static_cast<short>(m_wBalance[0]), IDS_NK_RED_BALANCE);
  WriteInt(static_cast<short>(m_wBalance[1]), IDS_NK_GREEN_BALANCE);
  WriteInt(static_cast<short>(m_wBalance[2]), IDS_NK_BLUE_BALANCE);
  WriteInt(static_cast<short>(m_wBalance[3]), IDS_NK_GRAY_BALANCE);
  WriteInt(static_cast<short>(m_wShift[0]), IDS_NK_RED_SHIFT);
  WriteInt(static_cast<short>(m_wShift[1]), IDS_NK_GREEN_SHIFT);
  WriteInt(static_cast<short>(m_wShift[2]), IDS_NK_BLUE_SHIFT);
  WriteInt(static_cast<short>(m_wShift[3]), IDS_NK_GRAY_SHIFT);
  m_nBrightness = m_wGrayBright;
  WriteInt(static_cast<short>(m_nBrightness), IDS_NK_BRIGHTNESS);
  WriteInt(static_cast<short>(m_wContrast[0]), IDS_NK_RED_CONTRAST);
  WriteInt(static_cast<short>(m_wContrast[1]), IDS_NK_GREEN_CONTRAST);
  WriteInt(static_cast<short>(m_wContrast[2]), IDS_NK_BLUE_CONTRAST);
  WriteInt(static_cast<short>(m_wExposureTime), IDS_NK_EXPOSURE);
  m_nContrast = m_wGrayContrast;
  WriteInt(static_cast<short>(m_nContrast), IDS_NK_CONTRAST);
  WriteInt(static_cast<short>(m_wFilmTypeIndex), IDS_NK_FILM_TYPE);
  WriteInt(static_cast<short>(m_wGammaTypeIndex), IDS_NK_GAMMA_TYPE);
  WriteInt(static_cast<short>(m_wAverageOn), IDS_NK_AVERAGE);
}

CNikonScanner::~CNikonScanner() {
  // Goes first, while the object is whole, and lets no exception out, since one leaving a
  // destructor would end the program.
  afx::CatchAllVoid([&] { WriteProfile(); });
  delete m_pFilmGroup;
  delete m_pExposureGroup;
  delete m_pToneGroup;
  delete m_pAreaGroup;
  delete m_pUnitGroup;
}

void CNikonScanner::InitCapabilities() {
  DWORD f0 = 0, f1 = 0, f2 = 0;
  if (m_pUnitGroup) m_pUnitGroup->ReadMachineInfo(&f0, &f1, &f2);
  // Without a usable answer there is no scan area to offer.
  if (f0 == 0 || f0 > 0xFFFF || f1 < 3 || f2 < 2 || f1 > 0xFFFF || f2 > 0xFFFF) {
    RaiseError(kExUnusable, "No scan area from the scanner.");
  }
  // With an answer of 2702, 3888 and 2592 the width is 2591 and the length 3886 dots. The limits
  // above keep both at 1 or more, which SetUpScan needs when it takes 1 off them.
  m_wMaxWidth = static_cast<WORD>(f2 - 1);
  m_wMaxLength = static_cast<WORD>(f1 - 2);
  m_wBaseResolution = static_cast<WORD>(f0);
  // Converts dots at the base resolution to 1200ths of an inch, rounding down: 2591 x 1200 / 2702
  // = 1150 and 3886 x 1200 / 2702 = 1725. The length goes into the low word, the width into the
  // high one.
  const DWORD width = (f2 - 1) * 1200 / f0;
  const DWORD length = (f1 - 2) * 1200 / f0;
  m_dwBedSize = MAKELONG(LOWORD(length), LOWORD(width));
  m_dwFullBedSize = m_dwBedSize;

  m_wScannerType = 1;
  m_dwBWDepth = 0;
  m_dwGrayDepth = 256;
  m_dwColorDepth = 16777216;
  m_dwInterleaveCaps = 8;
  m_dwTransformCaps = 0;
  m_wADFMode = 0;
  m_dwColorBits = 256;
  m_wColorMode = kColorModeGray;
  m_dwInterleave = 8;
  m_dwTransform = 0;
  // The lowest entry of the list built below is the starting resolution.
  m_dwResolution = MAKELONG(108, 108);
  // 2702 dpi divided by 25, 24, ... 5, 3, 2, 1, rounded.
  for (WORD n = 25; n >= 1; --n) {
    if (n == 4) continue;
    // Adding half the divisor rounds to the nearest: 2714 / 25 gives 108, 2704 / 5 gives 540 and
    // 2703 / 2 gives 1351.
    const WORD r = static_cast<WORD>((2702 + n / 2) / n);
    AddStdRes(r, r);
  }
}

DWORD CNikonScanner::GetColorInterleave() {
  // Modes other than gray and colour keep the interleave set before.
  if (m_wColorMode == kColorModeGray) m_dwInterleave = 1;
  else if (m_wColorMode == kColorModeColour) m_dwInterleave = 8;
  return m_dwInterleave;
}

WORD CNikonScanner::SetADFPageSize(WORD index) { return devcommon::SetPageSize(*this, index); }

void CNikonScanner::LoadPaperSizeNames() { devcommon::LoadPageSizeNames(*this); }

// --- sense --------------------------------------------------------------------------

UINT CNikonScanner::SenseTextFromCodes(WORD key, WORD asc) {
  // Only key 0 gives IDS_NK_NO_SENSE, and CheckReady takes that text id as its sign of a ready
  // device. The additional code matters for keys 4 and 5 alone.
  switch (key) {
    case 0: return IDS_NK_NO_SENSE;
    case 4: return asc == 0x47 ? IDS_NK_PARITY : IDS_NK_HARDWARE;
    case 5:
      switch (asc) {
        case 0x20: return IDS_NK_INVALID_COMMAND;
        case 0x24: return IDS_NK_INVALID_FIELD;
        case 0x2C: return IDS_NK_PROCEDURE;
        default: return IDS_NK_SENSE_UNKNOWN;
      }
    default: return IDS_NK_SENSE_UNKNOWN;
  }
}

UINT CNikonScanner::SenseTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  // A missing status must not look like "no sense", which CheckReady would count as ready.
  if (!library || !library->GetStatus(&status)) return IDS_NK_SENSE_UNKNOWN;
  return SenseTextFromCodes(status.wSenseKey, status.wAdditionalSenseCode);
}

// --- the scan sequence ---------------------------------------------------------------

WORD CNikonScanner::WaitReady() {
  // The first test comes without a delay and no delay follows the last one, so three tries would
  // mean three tests and two delays.
  for (int tries = 1;; ++tries) {
    if (TestUnitReady()) return 1;
    if (tries >= kNikonReadyTries) return 0;
    Delay(kNikonReadyPollMs);
  }
}

WORD CNikonScanner::CheckReady() {
  // Tests once; the polling is left to WaitReady.
  std::unique_ptr<CTestUnitReadyCmd> cmd(NewCommand<CTestUnitReadyCmd>());
  if (cmd->Send()) return 1;
  // A check condition without sense counts as ready; a device that did not
  // answer at all does not.
  ScsiStatus status = {};
  if (!m_pLibrary->GetStatus(&status) || status.wTargetStatus != ZQ_TARGET_CHECK_CONDITION) return 0;
  return SenseTextId(m_pLibrary) == IDS_NK_NO_SENSE ? 1 : 0;
}

WORD CNikonScanner::StartScan() {
  // A new scan: what the last one left behind has no meaning any more.
  m_dwError = 0;
  m_carry.clear();
  if (!SelectDevice()) RaiseError(kExScanFailed);
  StartPass();
  return ScanStarted();
}

WORD CNikonScanner::StartPass() {
  // Failure leaves by the exception, so StartScan has no need to look at the result.
  if (!CheckReady() || !SetUpScan()) RaiseError(kExScanFailed);
  return 1;
}

WORD CNikonScanner::SendFilmMode() {
  const bool negative = m_wFilmTypeIndex != 0;
  if (m_wColorMode == kColorModeColour)
    return negative ? m_pFilmGroup->ColourNegative() : m_pFilmGroup->ColourPositive();
  return negative ? m_pFilmGroup->MonoNegative() : m_pFilmGroup->MonoPositive();
}

WORD CNikonScanner::SendColorBalance() {
  // Gray modes and film types beyond 0 and 1 send nothing and give 0, a result SetUpScan does not
  // use.
  if (m_wColorMode != kColorModeColour || m_wFilmTypeIndex > 1) return 0;
  const WORD sent = m_pFilmGroup->ColourBalance(m_wFilmTypeIndex == 0, m_wBalance[0], m_wBalance[1], m_wBalance[2], 1);
  if (sent) m_pFilmGroup->SetUS(1);
  return sent;
}

WORD CNikonScanner::SendExposure() { return m_pExposureGroup->Exposure(m_wExposureTime); }

WORD CNikonScanner::SendAveraging() {
  return m_wAverageOn ? m_pAreaGroup->AveragingOn() : m_pAreaGroup->AveragingOff();
}

WORD CNikonScanner::SendGainOn() { return m_pToneGroup->GainOn(); }

WORD CNikonScanner::SendBrightness() {
  // The fields are unsigned, but the subtraction is done in int, so 3 gives -2 and does not wrap.
  // In colour neutral values are sent as +0; in gray a neutral value sends nothing.
  if (m_wColorMode == kColorModeColour) return m_pToneGroup->ColourBrightness(m_nRed - 5, m_nGreen - 5, m_nBlue - 5);
  return m_pToneGroup->GrayBrightness(m_wGrayBright - 5);
}

WORD CNikonScanner::SendContrast() {
  if (m_wColorMode == kColorModeColour)
    return m_pToneGroup->ColourContrast(m_wContrast[0] - 5, m_wContrast[1] - 5, m_wContrast[2] - 5);
  return m_pToneGroup->GrayContrast(m_wGrayContrast - 5);
}

WORD CNikonScanner::SendShift() {
  if (m_wColorMode == kColorModeColour)
    return m_pExposureGroup->ColourShift(m_wShift[0] - 15, m_wShift[1] - 15, m_wShift[2] - 15);
  return m_pExposureGroup->GrayShift(m_wShift[3] - 15);
}

// Sends the whole set-up in a fixed order, reading the scanner's error byte between commands. The
// results of the sends and the error bytes are dropped; only the waits and an empty box decide
// whether set-up succeeded.
WORD CNikonScanner::SetUpScan() {
  CNikonUnitGroup& unit = *m_pUnitGroup;
  bool ready = true;
  // WaitReady stands first so that it runs even after an earlier wait failed. One failure is
  // enough to keep ready false.
  auto wait = [&] { ready = WaitReady() && ready; };

  unit.ReadError();
  unit.Move(0);
  wait();
  unit.ReadError();
  unit.ReadError();
  unit.Interface(2);
  unit.ReadError();

  if (m_wColorMode == kColorModeColour) {
    unit.ReadError();
    m_pAreaGroup->ColourMode();
    wait();
    unit.ReadError();
  } else if (m_wColorMode == kColorModeGray && m_dwColorBits == 256) {
    m_pAreaGroup->GrayMode();
    wait();
    unit.ReadError();
  }

  SendFilmMode();
  unit.ReadError();
  SendExposure();
  unit.ReadError();
  SendAveraging();
  unit.ReadError();
  SendGainOn();
  unit.ReadError();
  SendColorBalance();
  unit.ReadError();
  SendBrightness();
  unit.ReadError();
  SendContrast();
  unit.ReadError();
  SendShift();
  unit.ReadError();

  // The scan box. A resolution above the base scans at the base (step 1).
  const WORD resolution = LOWORD(m_dwResolution);
  // The step is the number of base dots per pixel: 2702 / 540 gives 5. A resolution of 0 or one
  // above the base ends up as step 1.
  WORD step = resolution ? static_cast<WORD>(m_wBaseResolution / resolution) : 0;
  if (step == 0) step = 1;
  const long left = std::max<long>(0, m_window.left), top = std::max<long>(0, m_window.top);
  // Offsets are in base dots, sizes in pixels of the scan. At step 5 a left edge of 100 becomes
  // 500, and a base width of 2591 allows at most 518 pixels.
  const WORD xOffset = static_cast<WORD>(std::min<long>(left * step, m_wMaxWidth - 1));
  const WORD yOffset = static_cast<WORD>(std::min<long>(top * step, m_wMaxLength - 1));
  const WORD width = static_cast<WORD>(std::clamp<long>(m_window.right - m_window.left, 0, m_wMaxWidth / step));
  const WORD height = static_cast<WORD>(std::clamp<long>(m_window.bottom - m_window.top, 0, m_wMaxLength / step));
  // An empty box has no image to read.
  if (width == 0 || height == 0) return 0;

  unit.Move(0);
  // Down comes before across in each pair, so height is passed before width.
  m_pAreaGroup->ScanBox(yOffset, xOffset, step, step, height, width);
  wait();
  unit.ReadError();

  // The window is written back in scan pixels to show the box really asked for, after the limits
  // above: offset 500 at step 5 is 100 again.
  m_window.left = static_cast<int16_t>(xOffset / step);
  m_window.top = static_cast<int16_t>(yOffset / step);
  m_window.right = static_cast<int16_t>(m_window.left + width);
  m_window.bottom = static_cast<int16_t>(m_window.top + height);
  // Whole lines of the engine's layout: three samples a pixel in colour.
  m_dwBytesPerLine = m_wColorMode == kColorModeColour ? 3u * width : width;
  // Both counts start again with each pass; Read's progress is worked out from m_dwBytesRead.
  m_dwPassBytesRead = 0;
  m_dwBytesRead = 0;
  return ready ? 1 : 0;
}

// Fills the caller's buffer from carried-over bytes first, then from new blocks. Errors are raised
// inside the try, so that they pass through the one handler at the end, and a failed call gives 0
// even if part of the data had arrived.
DWORD CNikonScanner::Read(void* buffer, DWORD count) {
  if (m_dwError != 0) return 0;
  BYTE* const out = static_cast<BYTE*>(buffer);
  m_pDriverLog->WriteLabelNumber("Trying to read ", count);
  std::unique_ptr<CNikonReplyReadCmd> reader;
  try {
    // No set-up: there is nothing to read.
    if (m_dwBytesPerLine == 0) RaiseError(kExScanFailed);
    reader.reset(Guarded([] { return new CNikonReplyReadCmd; }));
    reader->SetScsiLibrary(m_pLibrary);
    reader->SetOwner(this);
    m_dwDelivered = 0;
    // Rounds down to whole lines: 10000 bytes at 1554 a line make 6 lines, 9324 bytes.
    m_dwRequest = (count / m_dwBytesPerLine) * m_dwBytesPerLine;

    auto delivered = [&](DWORD n) {
      // CountMoved has to advance m_dwDelivered: nothing else here does, and both the end of the
      // loop and the next write position depend on it.
      CountMoved(n);
      const DWORD lines = (m_dwRequest / m_dwBytesPerLine) / 2;
      if (lines != 0) ReportProgress(static_cast<LONG>(((m_dwBytesRead / m_dwBytesPerLine) / 2 * 100) / lines), 100);
    };
    // Whole lines when the request holds one; a shorter request still gets
    // the bytes of one block, never more than it asked for.
    const DWORD limit = m_dwRequest ? m_dwRequest : count;
    // What the last block brought beyond the last Read's room comes first.
    if (!m_carry.empty()) {
      // With 300 bytes carried and room for 200, 200 go out now and 100 wait for the next Read.
      const DWORD n = std::min<DWORD>(limit, static_cast<DWORD>(m_carry.size()));
      std::memcpy(out, m_carry.data(), n);
      m_carry.erase(m_carry.begin(), m_carry.begin() + n);
      delivered(n);
    }
    // A request shorter than a line has m_dwRequest 0, so only the first flag lets one block be
    // read. If carried bytes were delivered already, that flag is false and such a request ends
    // with them.
    for (bool first = m_dwDelivered == 0; (first || m_dwDelivered < m_dwRequest) && m_dwDelivered < limit;
         first = false) {
      m_dwChunk = limit - m_dwDelivered;
      // ReadReply takes the buffer off the command, so it is attached again for each block, at the
      // new position and with the room that is left.
      reader->AttachData(out + m_dwDelivered, m_dwChunk);
      if (!reader->ReadReply()) {
        for (int i = 0; i < 3; ++i) m_pUnitGroup->ReadError();
        m_pDriverLog->WriteLabelNumber("Failed to read, Got:", m_dwDelivered);
        // The unit group reads through a reader of its own, so this reader still holds the error
        // word of the failed block.
        const WORD error = reader->GetLastError();
        if (char* text = m_pLibrary->GetErrorMessage(m_pLibrary->GetInitStatus())) {
          m_pDriverLog->WriteLine(text);
          std::free(text);
        }
        m_dwDelivered = 0;
        m_carry.clear();
        if (error == kScsiErrCancelled) {
          m_pDriverLog->WriteLine(kCancelled);
          // Comes before the raise because AbortScan logs only while m_dwError is 0, and the raise
          // leaves this block.
          AbortScan();
          RaiseError(kExUserCancel);
        }
        // Data that never came is a failed read, not a full one.
        RaiseError(kExError);
      }
      const DWORD content = reader->GetBodyLength();
      const DWORD placed = std::min(content, m_dwChunk);
      const std::vector<BYTE>& rest = reader->GetOverflow();
      // The carry is empty whenever a block is read: bytes left in it mean the limit is reached.
      // Appending therefore keeps the image bytes in order. With room for 4096, content of 5000
      // carries 904.
      m_carry.insert(m_carry.end(), rest.begin(), rest.end());
      delivered(placed);
    }
  } catch (CException* e) {
    // A failure that KeepReadFailure does not accept goes on to the caller; an accepted one ends
    // as a count of 0.
    if (!KeepReadFailure(e)) throw;
    m_dwDelivered = 0;
  }
  return m_dwDelivered;
}

WORD CNikonScanner::StopScan() {
  m_carry.clear();
  if (m_pExposureGroup && m_pUnitGroup) {
    // Image blocks and command answers come through the same kind of READ, so blocks still waiting
    // would be taken for the answer to the next command. Stops at the first failed read or after
    // kNikonDrainReads.
    for (int reads = 0; reads < kNikonDrainReads && m_pExposureGroup->ReadReply(); ++reads) {
    }
    m_pUnitGroup->ReadError();
    m_pUnitGroup->Move(0);
    WaitReady();
  }
  return ScanStopped();
}

WORD CNikonScanner::AbortScan() {
  // The delay comes before the error test, so it passes even when an earlier error makes the
  // method return 0.
  Delay(150);
  if (m_dwError != 0) return 0;
  m_pDriverLog->WriteDriverLine("Abort the scan.");
  return 1;
}

// --- film operations -----------------------------------------------------------------

WORD CNikonScanner::MeasureFilm() {
  if (!m_pUnitGroup) return 0;
  m_pUnitGroup->ReadError();
  // Film type, averaging and gain are sent before measuring, as SetUpScan does before a scan.
  SendFilmMode();
  SendAveraging();
  SendGainOn();
  CWaitCursor wait;
  const WORD result = m_pExposureGroup->Measure();
  WaitReady();
  // Depends on the RCND answer, not on the acknowledgement in result. No other exposure command
  // may come between the two calls, or MeasuredExposure gives 0.
  if (m_pExposureGroup->ReadConditions()) m_wExposureTime = m_pExposureGroup->MeasuredExposure();
  return result;
}

void CNikonScanner::ResetScanner() {
  if (!m_pUnitGroup) return;
  CWaitCursor wait;
  m_pUnitGroup->Init();
  // The error byte is read and the motor started up only after this wait. If it runs out, the
  // commands are still sent.
  WaitReady();
  m_pUnitGroup->ReadError();
  m_pUnitGroup->InitMotor();
}

WORD CNikonScanner::EjectFilm() {
  if (!m_pUnitGroup) return 0;
  CWaitCursor wait;
  // Waits for the acknowledgement, so the hourglass can stay for up to about 25 seconds.
  return m_pUnitGroup->Eject();
}
