// Identification, models, page sizes and the scan start of the ScanPartner.
#include "scanpartnerscanner.h"

#include <algorithm>
#include <memory>
#include <string>

#include "devframe/driverlog.h"
#include "except/driver_exception.h"
#include "scanpartner_ids.h"
#include "scanpartnercaps.h"
#include "scanpartnerpages.h"

namespace {

// Two to the power 24. The colour fields count colours, not bits, so they hold 2, 256 or this
// value.
constexpr DWORD kColour = 16777216;

// Packs the width into the high word and the length into the low word, in 1/1200 inch. Letter is
// 10199 by 13199, one unit short of 8.5 by 11 inches.
constexpr DWORD Size(WORD width, WORD length) { return (static_cast<DWORD>(width) << 16) | length; }

// Product names are padded with blanks to the 16 characters of the INQUIRY field. Construct
// compares them exactly, so the trailing blanks matter.
const char kJr[] = "ScanPartner Jr  ";
const char k10[] = "ScanPartner 10  ";
const char k10C[] = "ScanPartner 10C ";
const char* const kProducts[] = {k10, k10C, "ScanPartner 10c ", kJr};

struct PageSize {
  UINT name;
  DWORD size;
  BYTE code;
};
// The row number is the page size index: CommonSetup publishes the names in this order, and
// SetADFPageSize and SetFeederPaperSize look up by it.
const PageSize kPageSizes[] = {{IDS_FJ_LETTER, Size(10199, 13199), 0x87},
                               {IDS_FJ_A4, Size(9921, 14031), 0x84},
                               {IDS_FJ_A5, Size(6987, 9921), 0x85},
                               {IDS_FJ_B5, Size(8598, 12141), 0x8D},
                               {IDS_FJ_LEGAL, Size(10199, 16799), 0x8F}};
constexpr WORD kPageSizeCount = sizeof kPageSizes / sizeof *kPageSizes;

// INQUIRY with the vendor bytes: bit 7 of byte 36 marks the colour model.
class CScanPartnerInquiryCmd : public CInquiryCmd {
 public:
  CScanPartnerInquiryCmd() : CInquiryCmd(0x5F) {}
  // Byte 36 exists only in replies of at least 37 bytes; a shorter reply counts as a model without
  // colour.
  bool IsColor() { return GetDataLength() > 36 && (GetData()[36] & 0x80) != 0; }
};

}  // namespace

CScanPartnerScanner::CScanPartnerScanner(const char* engineName)
    : CFujitsuScanner(engineName),
      m_wPassesLeft(0),
      m_bFeedWindowSet(0),
      m_bAutoFeed(1),
      m_bPaperLoaded(0),
      m_bJunior(0),
      m_dwColorDepthFeeder(0),
      m_dwColorDepthFlatbed(0) {
  // The base class may already have failed; its error code is kept and no bus search is started.
  if (m_dwError != 0) return;
  m_wPasses = 1;
  m_dwMaxTransfer = 65536;
  ConstructGuarded([this] { Construct(); }, true);
}

CScanPartnerScanner::~CScanPartnerScanner() = default;

void CScanPartnerScanner::Construct() {
  // The module's own capability handlers.
  CDeviceCapabilityNegotiator* negotiator = zb::NewOrThrow<CScanPartnerCapabilityNegotiator>(this);
  // The replacement exists before the old handler is deleted, so a failed allocation leaves the
  // member pointing at a live object.
  delete m_pNegotiator;
  m_pNegotiator = negotiator;
  CScsiDeviceSearch* search = UseReadyBusSearch();
  search->AddWantedVendor("FUJITSU");
  search->AddWantedVendor("FCPA");
  // Vendors and products must be registered before FindScanner runs, as they tell the search what
  // to accept.
  for (const char* product : kProducts) search->AddWantedProduct(product);
  FindScanner();
  const std::string product = ChosenProduct();
  if (product == kJr) {
    SetupJunior();
  } else if (product == k10) {
    Setup10(true);
  } else if (product == k10C) {
    Setup10C();
  } else {
    // The members still get a full set of usable values, though the error set next marks the
    // object as failed.
    Setup10(true);
    m_dwError = kExUnknownModel;
  }
}

// Defaults for every model. The model setups call it first and then overwrite what differs, so a
// call after their own assignments would undo them.
void CScanPartnerScanner::CommonSetup() {
  m_dwFullBedSize = m_dwBedSize = Size(10199, 14400);
  m_dwBWDepth = 2;
  m_dwGrayDepth = 256;
  m_dwColorDepth = m_dwColorDepthFeeder = m_dwColorDepthFlatbed = 0;
  m_dwInterleaveCaps = m_dwInterleave = 1;
  m_dwTransformCaps = m_dwTransform = 0;
  m_dwColorBits = 2;
  m_wColorMode = kColorModeBW;
  m_dwResolution = MAKELONG(60, 60);
  for (WORD r : {60, 75, 80, 100, 120, 150, 200, 240, 300}) AddStdRes(r, r);
  // Custom resolutions run in steps of 3. 80, 100 and 200 are not multiples of 3, so they are
  // added singly between the ranges.
  AddCustResRange(60, 60, 78, 78, 3, 3);
  AddCustRes(80, 80);
  AddCustResRange(81, 81, 99, 99, 3, 3);
  AddCustRes(100, 100);
  AddCustResRange(102, 102, 198, 198, 3, 3);
  AddCustRes(200, 200);
  AddCustResRange(201, 201, 300, 300, 3, 3);
  std::string name;
  for (const PageSize& p : kPageSizes) AddADFPageSizeName(LoadResString(&name, p.name)->c_str());
  PublishADFPageSizeNames();
  for (UINT id = IDS_FJ_PATTERN1; id <= IDS_FJ_PATTERN4; ++id) AddBWHalftoneName(LoadResString(&name, id)->c_str());
  PublishBWHalftoneNames();
}

void CScanPartnerScanner::SetupJunior() {
  CommonSetup();
  m_wScannerType = 4;
  m_dwFullBedSize = m_dwBedSize = Size(10199, 13199);
  m_bJunior = 1;
  // This model starts in feeder mode, and its bed is 11 inches long instead of the common 12.
  m_wADFMode = 1;
  LoadProductName(IDS_SP_PRODUCT_JR);
}

// The product name alone does not settle colour: with probe set, the vendor bytes are asked, and a
// colour unit is set up as the 10C. If the device cannot be selected or the inquiry fails, it is
// treated as a unit without colour.
void CScanPartnerScanner::Setup10(bool probe) {
  if (probe && SelectDevice()) {
    std::unique_ptr<CScanPartnerInquiryCmd> inquiry(NewCommand<CScanPartnerInquiryCmd>());
    if (inquiry->Execute(kScsiModeDataIn) && inquiry->IsColor()) {
      Setup10C();
      return;
    }
  }
  CommonSetup();
  m_wScannerType = 5;
  LoadProductName(IDS_SP_PRODUCT_10);
}

void CScanPartnerScanner::Setup10C() {
  CommonSetup();
  m_wScannerType = 5;
  m_dwColorDepth = kColour;
  // Colour is offered on the flatbed only; SetADFPageSize switches m_dwColorDepth between these
  // two depths.
  m_dwColorDepthFeeder = 0;
  m_dwColorDepthFlatbed = kColour;
  LoadProductName(IDS_SP_PRODUCT_10C);
}

// An index from 0 to 4 picks a feeder page and returns 1. Anything larger means the flatbed: the
// full bed and its colour depth come back and the result is 0.
WORD CScanPartnerScanner::SetADFPageSize(WORD index) {
  m_dwColorDepth = m_dwColorDepthFeeder;
  if (index < kPageSizeCount) {
    m_dwBedSize = kPageSizes[index].size;
    m_nPaperSize = index;
    return 1;
  }
  m_dwColorDepth = m_dwColorDepthFlatbed;
  m_dwBedSize = m_dwFullBedSize;
  return 0;
}

void CScanPartnerScanner::SetFeederPaperSize() {
  // An index outside the table leaves the paper code in the window as it was.
  if (m_nPaperSize < kPageSizeCount) m_windowCmd.SetPaperSize(kPageSizes[m_nPaperSize].code);
  m_windowCmd.SetOffsetX(0);
  m_windowCmd.SetOffsetY(0);
}

WORD CScanPartnerScanner::GetNumPages() {
  if (m_dwError != 0) return 0;
  // Without automatic feed the scanner is not asked; a page counts only if OnFeedPage loaded one.
  if (!m_bAutoFeed) return m_bPaperLoaded ? kPaperDone : 0;
  return CFujitsuScanner::GetNumPages();
}

// One window object serves every scan, so the fields a colour or halftone scan filled must be
// zeroed here or they would carry over into this one.
void CScanPartnerScanner::SetPlainGreyWindow() {
  m_windowCmd.SetImageComposition(2);
  m_windowCmd.SetBitsPerPixel(8);
  m_windowCmd.SetVendorExtension(0);
  m_windowCmd.SetHalftonePattern(0);
  m_windowCmd.SetBrightness(0);
  m_windowCmd.SetContrast(0);
  m_windowCmd.SetThreshold(0);
  m_windowCmd.SetPaddingType(0);
}

// Gives the scanner a paper size before sheets are moved outside a scan. The area is a token 20 by
// 20 units, 1/60 inch a side, since no image is read from it.
WORD CScanPartnerScanner::SendFeedWindow() {
  m_windowCmd.SetScsiLibrary(m_pLibrary);
  SelectDevice();
  SetFeederPaperSize();
  m_windowCmd.SetXResolution(100);
  m_windowCmd.SetYResolution(100);
  m_windowCmd.SetBaseUnits(1200);
  m_windowCmd.SetWindowId(0);
  SetPlainGreyWindow();
  m_windowCmd.SetUpperLeftY(0);
  m_windowCmd.SetUpperLeftX(0);
  m_windowCmd.SetWidth(20);
  m_windowCmd.SetLength(20);
  m_windowCmd.SetBitOrderingHigh(0);
  m_windowCmd.SetBitOrderingLow(0);
  WaitForReady();
  m_bFeedWindowSet = 1;
  return m_windowCmd.Send();
}

// Programs the window from the current settings, sends it and works out the byte counts. Line art
// and grey also have their first sheet fed here when the feeder is on; colour leaves each pass to
// StartPassIfDue. Returns 0 on failure, 1 when reading may begin.
WORD CScanPartnerScanner::StartScan() {
  m_pLibrary->SetMode(m_wScsiMode);
  if (!AddressScan(m_windowCmd)) return 0;
  m_windowCmd.SetXResolution(HIWORD(m_dwResolution));
  m_windowCmd.SetYResolution(LOWORD(m_dwResolution));
  long left = m_window.left;
  // Pixels left between the window's left edge and the bed's right edge. At 300 dpi on a bed 10199
  // wide that is 300 * 10199 / 1200 = 2549, less the left offset.
  const long available =
      static_cast<long>(static_cast<DWORD>(LOWORD(m_dwResolution)) * HIWORD(m_dwBedSize) / 1200) - left;
  m_windowCmd.SetBaseUnits(1200);
  m_windowCmd.SetWindowId(0);
  long width = m_window.right - m_window.left;
  // A window whose bottom lies above its top gives length 0, not a huge unsigned line count.
  const long length = std::max<long>(0, m_window.bottom - m_window.top);

  if (!PositionForScan(m_windowCmd, m_dwColorBits != kColour && m_wADFMode)) return 0;

  if (m_dwColorBits == kColour) {
    // Three passes need the same sheet three times, so colour from the feeder is refused before
    // any window is sent.
    if (m_wADFMode) {
      m_pDriverLog->DumpSettings("Attempt to use ADF in 24Bit.");
      m_dwError = kExNotSupported;
      return 0;
    }
    m_dwInterleave = m_dwInterleaveCaps = 4;
    m_wPasses = 3;
    m_windowCmd.SetImageComposition(2);
    m_windowCmd.SetBitsPerPixel(8);
    // May change both width and left, so it has to run before the line size and the plane's pixel
    // count are taken from width.
    CorrectWidth(&width, &left, available, 2);
    m_windowCmd.SetVendorExtension(1);
    m_dwBytesPerLine = static_cast<DWORD>(width);
    m_windowCmd.SetPlaneFlag7(0);
    m_windowCmd.SetPlaneFlag6(1);
    m_windowCmd.SetPlanePixels(static_cast<WORD>(width));
    m_windowCmd.SetVendorByte51(0xFF);
    m_windowCmd.SetPlaneLines(static_cast<WORD>(length));
    // Blue with plane code 3 matches the first pass StartPassIfDue will set up.
    m_windowCmd.SetBrightness(LOBYTE(m_nBlue));
    m_windowCmd.SetContrast(0x80);
    m_windowCmd.SetThreshold(0x80);
    m_windowCmd.SetPaddingType(3);
    m_windowCmd.SetColorPlane(3);
    m_windowCmd.SetHalftonePattern(0);
  } else if (m_dwColorBits == 256) {
    m_dwInterleave = m_dwInterleaveCaps = 1;
    m_wPasses = 1;
    SetPlainGreyWindow();
    CorrectWidth(&width, &left, available, 2);
    m_dwBytesPerLine = static_cast<DWORD>(width);
  } else if (m_dwColorBits == 2) {
    m_dwInterleave = m_dwInterleaveCaps = 1;
    m_wPasses = 1;
    if (m_nBWHalftone != 0) {
      m_windowCmd.SetThreshold(0);
      m_windowCmd.SetImageComposition(1);
      // Index 0 means no halftone, so the names start at 1 while the scanner's patterns start at
      // 0.
      m_windowCmd.SetHalftonePattern(static_cast<WORD>(m_nBWHalftone - 1));
      // The sense is reversed for the scanner: a setting of 255 is sent as 0, and 128 as 127.
      m_windowCmd.SetBrightness(static_cast<BYTE>(255 - LOBYTE(m_nBrightness)));
    } else {
      m_windowCmd.SetThreshold(LOBYTE(m_nThreshold));
      m_windowCmd.SetImageComposition(0);
      m_windowCmd.SetHalftonePattern(0);
      m_windowCmd.SetBrightness(0);
    }
    m_windowCmd.SetBitsPerPixel(1);
    m_windowCmd.SetVendorExtension(0);
    FitLineArtWidth(&width, &left, available);
    m_windowCmd.SetContrast(0);
    m_windowCmd.SetPaddingType(0);
  }

  PlaceWindow(m_windowCmd, left, width, length);
  if (!SendScanWindow(m_windowCmd)) return 0;
  // A grey window of 2000 pixels by 3000 lines gives 6,000,000 bytes; in colour that is one plane,
  // and the image is 18,000,000.
  m_dwBytesPerPass = static_cast<DWORD>(length) * m_dwBytesPerLine;
  m_dwPassBytesRead = 0;
  m_dwBytesRead = 0;
  if (m_wPasses != 1) {
    m_dwImageBytes = 3 * m_dwBytesPerPass;
    // Colour returns without starting a scan. The counter of 3 together with zero bytes read makes
    // the first StartPassIfDue call begin the blue pass.
    m_wPassesLeft = 3;
    return 1;
  }
  WaitForReady();
  if (m_wADFMode && !FeedFirstSheet()) return 0;
  m_dwImageBytes = m_dwBytesPerPass;
  // Zero keeps StartPassIfDue from starting any pass for grey and line art.
  m_wPassesLeft = 0;
  return 1;
}

// A colour pass starts when the last one is complete (or none has started),
// as long as planes are left: its brightness, its plane code, its window and
// its SCAN.
bool CScanPartnerScanner::StartPassIfDue(CReadCmd* read) {
  // The scan's window has replaced the feed window, so the next feeder request has to send it
  // again.
  m_bFeedWindowSet = 0;
  // Zero bytes read covers the first pass, when no plane has been completed yet. After the red
  // pass the counter is 0, so a full last plane starts nothing more.
  const bool due = m_wPassesLeft != 0 && (m_dwPassBytesRead >= m_dwBytesPerPass || m_dwBytesRead == 0);
  if (!due) return true;
  // Without this the finished plane's count would make every later call start another pass.
  m_dwPassBytesRead = 0;
  WaitForReady();
  // The counter runs 3, 2, 1 for blue, green, red, and the same number is the plane code, so it
  // may be lowered only after both uses.
  const WORD setting = m_wPassesLeft == 3 ? m_nBlue : m_wPassesLeft == 2 ? m_nGreen : m_nRed;
  m_windowCmd.SetBrightness(LOBYTE(setting));
  m_windowCmd.SetColorPlane(m_wPassesLeft);
  --m_wPassesLeft;
  if (!m_windowCmd.Send()) {
    m_pDriverLog->WriteLine("Failed to set the Window for 3Pass Color ");
    ReportScsiError();
    m_dwError = kExError;
    return false;
  }
  // The window with the new plane must be accepted first, as this SCAN works from it.
  if (!Scan(0)) {
    m_pDriverLog->WriteLine("Failed to Start the Scan for 3Pass Color ");
    ReportScsiError();
    m_dwError = kExError;
    return false;
  }
  read->SetDataTypeQualifier(0x0D0A);
  WaitForReady();
  return true;
}

void CScanPartnerScanner::ReadFailureText(WORD error, UINT* text, DWORD* code, bool* box) {
  // The base class fills in all three results; only an execute error then gets this module's text
  // and no message box, while its code is kept.
  CFujitsuScanner::ReadFailureText(error, text, code, box);
  if (error == kScsiErrExecute) {
    *text = IDS_FJ_DRIVER_ERROR;
    *box = false;
  }
}

WORD CScanPartnerScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  try {
    FreshPageList();
    CreateScanPartnerPages(this, host);
    m_pDriverLog->WriteDriverLine("Created pages OK.");
    return 1;
  } catch (CException* e) {
    // Only a memory shortage is handled here, by deleting the exception and reporting failed
    // pages. Any other exception goes on to the caller, which then owns it.
    if (!zb::IsMemoryException(e)) throw;
    e->Delete();
  }
  return PagesFailed();
}
