#include "testscanner.h"

#include "afx/exception.h"
#include "fwscsi_ids.h"

FwScannerConfig& FwConfig() {
  static FwScannerConfig config;
  return config;
}

CFwTestScanner::CFwTestScanner(const char* engineName) : CScsiScanner(engineName) {
  if (m_dwError != 0) return;
  try {
    const FwScannerConfig& config = FwConfig();
    m_bOnePass = config.onePass;
    m_bLimit = config.limitWidth;
    for (const std::string& v : config.vendors) GetSearch()->AddWantedVendor(v.c_str());
    for (const std::string& p : config.products) GetSearch()->AddWantedProduct(p.c_str());
    FindScanner();
    InitCapabilities();
    LoadVendorName(IDS_FW_SCANNER_VENDOR);
    LoadProductName(IDS_FW_SCANNER_PRODUCT);
    m_pWindow = Guarded([&] { return new CSetWindowCmd(config.parameterLength); });
  } catch (CException* e) {
    m_dwError = kExUnusable;
    if (e) e->Delete();
  }
}

CFwTestScanner::~CFwTestScanner() { delete m_pWindow; }

void CFwTestScanner::InitCapabilities() {
  m_dwBedSize = (10200ul << 16) | 16800ul;  // 8.5 x 14 inches
  m_dwMinSize = (100ul << 16) | 100ul;
  m_dwBWDepth = 1ul << 1;
  m_dwGrayDepth = 1ul << 8;
  m_dwColorDepth = 1ul << 24;
  for (WORD r : {75, 150, 300, 600}) AddStdRes(r, r);
}

WORD CFwTestScanner::StartScan() {
  SelectDevice();
  if (!WaitUntilReady()) RaiseError(kExScanFailed);
  m_pWindow->SetDescriptorLength(static_cast<WORD>(m_pWindow->GetDataLength() > 8 ? m_pWindow->GetDataLength() - 8 : 0));
  BuildWindow(m_pWindow, 1, m_bOnePass ? 1 : 0, m_bLimit ? 1 : 0);
  SendWindow(m_pWindow, 1);
  if (!Scan(0)) ThrowScsiError();
  return 1;
}

WORD CFwTestScanner::StopScan() { return 1; }

WORD CFwTestScanner::StartNextPass(WORD passNumber) {
  m_nextPassCalls.push_back(passNumber);
  if (m_wPasses == 3 && m_wPassNumber < 3) {
    SendWindow(m_pWindow, 0);
    if (!Scan(0)) ThrowScsiError();
  }
  return 1;
}

WORD CFwTestScanner::FinishPass() {
  ++m_nFinishCalls;
  return 1;
}

UINT CFwTestScanner::SenseTextId(CScsiInterface* library) {
  ScsiStatus status = {};
  if (library && library->GetStatus(&status) && status.wSenseKey == 2) return IDS_FW_SENSE_NOT_READY;
  return IDS_FW_SENSE;
}
