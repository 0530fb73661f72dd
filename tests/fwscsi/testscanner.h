// The SCSI tests' own scanner class on CScsiScanner: a SCSI-2 flatbed that
// scans through the framework's window, SCAN and read loop, one-pass or in
// three colour passes. Tests reach its state directly (the test program
// links the framework) or through the exports of the tests' device module.
#pragma once

#include <string>
#include <vector>

#include "devframe/scsiscanner.h"

// How the next test scanner is made: the wanted INQUIRY strings (empty: any
// device) and its window settings.
struct FwScannerConfig {
  std::vector<std::string> vendors{"ZEMBRA"};
  std::vector<std::string> products{"SCSI-2 SCANNER"};
  bool onePass = true;       // colour in one pass (24 bits), else three
  bool limitWidth = false;   // BuildWindow's limit flag
  BYTE parameterLength = 48; // SET WINDOW parameter list: header + 40
};
FwScannerConfig& FwConfig();

class CFwTestScanner : public CScsiScanner {
 public:
  explicit CFwTestScanner(const char* engineName);
  ~CFwTestScanner() override;

  // Addresses the scanner, waits until it is ready, sends the window (the
  // first of three in three-pass colour) and starts the scan.
  WORD StartScan() override;
  WORD StopScan() override;
  // Three-pass colour: the next pass's window and SCAN.
  WORD StartNextPass(WORD passNumber) override;
  WORD FinishPass() override;
  void InitCapabilities() override;
  // Not ready (sense key 2) has a text of its own.
  UINT SenseTextId(CScsiInterface* library) override;

  CSetWindowCmd* m_pWindow = nullptr;
  std::vector<WORD> m_nextPassCalls;
  int m_nFinishCalls = 0;
  bool m_bOnePass = true;
  bool m_bLimit = false;
};
