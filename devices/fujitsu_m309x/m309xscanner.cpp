// Construction, identification, settings, page sizes and pages of the M309x.
#include "m309xscanner.h"

#include <cstring>
#include <string>

#include "devframe/driverlog.h"
#include "except/driver_exception.h"
#include "m309x_ids.h"
#include "m309xpages.h"

namespace {

// The wanted products, each with its trailing blank.
const char* const kProducts[] = {"M3093GX ",  "M3093GXi ", "M3093GXm ", "M3093GXim ", "M3096GX ",  "M3096GXi ",
                                 "M3096GXim ", "M3096HX ", "M3096HXi ", "M3096G ",   "M3096Gi ",  "M3096Gm ",
                                 "M3096Gim ", "M3096H ",   "M3096Hi ",  "M3096Hm ",  "M3096Him ", "M3097G ",
                                 "M3097Gi ",  "M3097Gm ",  "M3097Gim ", "M3096GXm "};


// Width x length in 1/1200 inch, packed as the device record holds sizes.
constexpr DWORD Size(WORD width, WORD length) { return (static_cast<DWORD>(width) << 16) | length; }

struct PageSize {
  UINT name;
  DWORD size;
};

const PageSize kM3093Sizes[] = {{IDS_FJ_A4, Size(9921, 14031)},
                                {IDS_FJ_A5, Size(6987, 9921)},
                                {IDS_FJ_LETTER, Size(10199, 13199)},
                                {IDS_FJ_B5, Size(8598, 12141)},
                                {IDS_FJ_LEGAL, Size(10199, 16799)}};
const PageSize kOtherSizes[] = {{IDS_M309X_A3, Size(14031, 19842)},     {IDS_FJ_A4, Size(9921, 14031)},
                                {IDS_FJ_A5, Size(6987, 9921)},       {IDS_M309X_DOUBLE_LETTER, Size(13199, 20409)},
                                {IDS_FJ_LETTER, Size(10199, 13199)}, {IDS_M309X_B4, Size(11810, 16724)},
                                {IDS_FJ_B5, Size(8598, 12141)},      {IDS_FJ_LEGAL, Size(10199, 16799)}};

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

CM309xScanner::CM309xScanner(const char* engineName)
    : CFujitsuScanner(engineName),
      m_bM3093(0),
      m_bM3096(0),
      m_bM3097(0),
      m_bM3096GX(0),
      m_bIpcOption(0),
      m_byGammaPattern(1),
      m_byImageEmphasis(1),
      m_byVarianceRate(0),
      m_byOutline(0),
      m_byPageFollower(0xC0),
      m_byMixScan(0),
      m_byAutoSeparation(0),
      m_byDtcMode0(0),
      m_byDtcMode1(0),
      m_wDtcOn(0),
      m_wSimpleDtcOn(0) {
  m_dwBedSize = Size(14031, 20409);
  m_dwGrayDepth = 2;
  // Read even when the SCSI part failed: the destructor writes them back.
  ReadSettings();
  if (m_dwError != 0) return;
  m_wPasses = 1;
  ConstructGuarded([this] { Construct(); });
  if (m_dwError == 0) m_dwMaxTransfer = 0xFFFFFFFF;
}

CM309xScanner::~CM309xScanner() { WriteSettings(); }

void CM309xScanner::ReadSettings() {
  SetSection(IDS_M309X_IPC);
  m_byOutline = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_OUTLINE));
  m_byGammaPattern = static_cast<BYTE>(ReadInt(1, IDS_M309X_KEY_GPATTERN));
  m_byImageEmphasis = static_cast<BYTE>(ReadInt(1, IDS_M309X_KEY_IMEMPHASIS));
  m_byPageFollower = static_cast<BYTE>(ReadInt(192, IDS_M309X_KEY_PAGEFOLLOWER));
  m_byMixScan = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_MIXSCAN));
  m_byVarianceRate = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_VARIANCERATE));
  m_byAutoSeparation = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_AUTOSEPARATION));
  m_wDtcOn = static_cast<WORD>(ReadInt(0, IDS_M309X_KEY_DTCMODE1));
  m_wSimpleDtcOn = static_cast<WORD>(ReadInt(0, IDS_M309X_KEY_DTCMODE0));
  SetSection(IDS_M309X_DTC);
  m_byDtcMode0 = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_DTCMODE0));
  m_byDtcMode1 = static_cast<BYTE>(ReadInt(0, IDS_M309X_KEY_DTCMODE1));
}

void CM309xScanner::WriteSettings() {
  SetSection(IDS_M309X_IPC);
  WriteInt(m_byOutline, IDS_M309X_KEY_OUTLINE);
  WriteInt(m_byGammaPattern, IDS_M309X_KEY_GPATTERN);
  WriteInt(m_byImageEmphasis, IDS_M309X_KEY_IMEMPHASIS);
  WriteInt(m_byPageFollower, IDS_M309X_KEY_PAGEFOLLOWER);
  WriteInt(m_byMixScan, IDS_M309X_KEY_MIXSCAN);
  WriteInt(m_byVarianceRate, IDS_M309X_KEY_VARIANCERATE);
  WriteInt(m_byAutoSeparation, IDS_M309X_KEY_AUTOSEPARATION);
  WriteInt(static_cast<short>(m_wDtcOn), IDS_M309X_KEY_DTCMODE1);
  WriteInt(static_cast<short>(m_wSimpleDtcOn), IDS_M309X_KEY_DTCMODE0);
  SetSection(IDS_M309X_DTC);
  WriteInt(m_byDtcMode0, IDS_M309X_KEY_DTCMODE0);
  WriteInt(m_byDtcMode1, IDS_M309X_KEY_DTCMODE1);
}

void CM309xScanner::Construct() {
  CScsiDeviceSearch* search = UseReadyBusSearch();
  search->AddWantedVendor("FUJITSU ");
  for (const char* product : kProducts) search->AddWantedProduct(product);
  FindScanner();
  SelectDevice();
  const CScsiDeviceInfo* device = search->GetDevice(m_wSelectedIndex);
  if (!device) RaiseError(kExNotSupported);
  m_nHost = static_cast<short>(device->m_wHost);
  m_wTarget = device->m_wTarget;
  m_wLun = device->m_wLun;
  const std::string product = device->m_strProduct;
  const bool option = Has(product, "i");

  auto range = [&](WORD from, WORD to, WORD step, bool custom) {
    for (DWORD r = from; r <= to; r += step) {
      if (custom) AddCustRes(static_cast<WORD>(r), static_cast<WORD>(r));
      else AddStdRes(static_cast<WORD>(r), static_cast<WORD>(r));
    }
  };
  auto standard = [&](std::initializer_list<WORD> list) {
    for (WORD r : list) AddStdRes(r, r);
  };
  if (Has(product, "M3093")) {
    if (option) standard({50, 75, 100});
    InitM3093Family();
    if (option) {
      AddCustResRange(50, 50, 800, 800, 1, 1);
      standard({500, 600, 700, 800});
    }
  } else if (Has(product, "M3096GX")) {
    m_bM3096GX = 1;
    if (option) standard({50, 75, 100, 124});
    InitM3096Family();
    if (option) {
      AddCustResRange(50, 50, 800, 800, 1, 1);
      standard({500, 600, 700, 800});
    }
  } else if (Has(product, "M3096")) {
    if (option) standard({100});
    InitM3096Family();
    if (option) {
      AddCustResRange(100, 100, 1600, 1600, 4, 4);
      range(500, 1600, 100, false);
    }
  } else if (Has(product, "M3097")) {
    if (option) standard({50, 75, 100});
    InitM3097Family();
    if (option) {
      range(500, 1600, 100, false);
      AddCustResRange(50, 50, 1600, 1600, 1, 1);
    }
  } else {
    InitM3096Family();
    m_dwError = kExUnknownModel;
    return;
  }
  if (option) m_bIpcOption = 1;
  if (!product.empty()) {
    char* copy = zb::GuardMemory([&] { return new char[product.size() + 1]; });
    std::memcpy(copy, product.c_str(), product.size() + 1);
    delete[] m_pszProductID;
    m_pszProductID = copy;
  }
}

void CM309xScanner::InitCommonCapabilities() {
  m_dwFullBedSize = m_dwBedSize = Size(10199, 13199);
  m_dwBWDepth = 2;
  m_dwColorDepth = 0;
  m_dwTransformCaps = 0;
  m_dwColorBits = 2;
  m_wColorMode = kColorModeBW;
  m_dwTransform = 0;
  m_dwResolution = MAKELONG(400, 400);
  for (WORD r : {400, 300, 240, 200}) AddStdRes(r, r);
  std::string name;
  if (m_bM3093) {
    for (const PageSize& p : kM3093Sizes) AddADFPageSizeName(LoadResString(&name, p.name)->c_str());
  } else {
    for (const PageSize& p : kOtherSizes) AddADFPageSizeName(LoadResString(&name, p.name)->c_str());
  }
  PublishADFPageSizeNames();
  for (UINT id = IDS_FJ_PATTERN1; id <= IDS_FJ_PATTERN4; ++id) AddBWHalftoneName(LoadResString(&name, id)->c_str());
  if (IsAdvanced()) AddBWHalftoneName(LoadResString(&name, IDS_M309X_ERROR_DIFFUSION)->c_str());
  PublishBWHalftoneNames();
}

// A family's set-up: its flag (which the common part reads), the common
// capabilities, a flatbed with a feeder, its bed; the M3093 and M3096
// families scan 8-bit grey, the M3097 keeps the 1-bit depth flags.
void CM309xScanner::InitFamily(WORD* flag, DWORD bed, bool grey) {
  *flag = 1;
  InitCommonCapabilities();
  m_wScannerType = 5;
  m_dwFullBedSize = m_dwBedSize = bed;
  if (grey) {
    m_dwInterleaveCaps = m_dwInterleave = 1;
    m_dwGrayDepth = 256;
  }
  m_wADFMode = 0;
}

void CM309xScanner::InitM3093Family() { InitFamily(&m_bM3093, Size(10199, 14031), true); }

void CM309xScanner::InitM3096Family() { InitFamily(&m_bM3096, Size(14031, 20409), true); }

void CM309xScanner::InitM3097Family() { InitFamily(&m_bM3097, Size(14031, 20409), false); }

WORD CM309xScanner::SetADFPageSize(WORD index) {
  const PageSize* sizes = m_bM3093 ? kM3093Sizes : kOtherSizes;
  const WORD count = m_bM3093 ? WORD(sizeof kM3093Sizes / sizeof *kM3093Sizes)
                              : WORD(sizeof kOtherSizes / sizeof *kOtherSizes);
  m_dwColorDepth = 0;
  if (index >= count) {
    m_dwBedSize = m_dwFullBedSize;
    return 0;
  }
  m_dwBedSize = sizes[index].size;
  m_nPaperSize = index;
  return 1;
}

WORD CM309xScanner::CreatePages(CTabPageDialog* host) {
  if (m_dwError != 0) return 0;
  try {
    FreshPageList();
    CreateM309xPages(this, host);
    m_pDriverLog->WriteDriverLine("Created pages OK.");
    return 1;
  } catch (CException* e) {
    if (e) e->Delete();
  } catch (...) {
  }
  m_dwError = kExPageFailed;
  m_pDriverLog->WriteDriverLine("Failed to load a page.");
  return 0;
}
