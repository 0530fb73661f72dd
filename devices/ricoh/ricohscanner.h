// CRicohScanner: the device object of devkelm, driving the Ricoh FS2, IS11,
// IS40, IS410, IS50, IS60 and the IBM 2456-001 (ricohcmds.h).
//
// Every capability comes from the scanner's vital-product-data pages at
// construction: page C0 (sheet feeder, colour, halftones, widest line) and
// page F0 (resolutions, bed size, grey). A scan is one pass: feeder mode,
// window, sheet, SCAN; the image arrives in whole lines, colour as red,
// green and blue runs of a line (handed on with red and blue exchanged,
// interleave 2), grey with 0 for white (handed on inverted).
//
// Waits are the framework's bounded busy waits on the tick-count seam.
#pragma once

#include <windows.h>

#include "devframe/scsiscanner.h"

class CRicohVpdInquiryCmd;
class CRicohWindowCmd;

class CRicohScanner : public CScsiScanner {
 public:
  explicit CRicohScanner(const char* engineName);
  ~CRicohScanner() override;

  WORD GetNumPages() override;
  DWORD GetColorInterleave() override;
  WORD StartScan() override;
  DWORD GetAvailBytes() override;
  DWORD Read(void* buffer, DWORD count) override;
  WORD StopScan() override;
  WORD SetADFPageSize(WORD index) override;
  WORD CreatePages(CTabPageDialog* host) override;
  WORD StartNextPass(WORD passNumber) override;
  WORD Scan(BYTE windowId) override;
  void InitCapabilities() override;
  UINT SenseTextId(CScsiInterface* library) override;
  // After a read that got nothing an FS2 needs its self-test before the
  // next scan.
  virtual WORD ResetAfterReadError();

  // The SCSI base's read loop in this module's form: whole lines, the next
  // pass when one is complete, transfer errors as device errors.
  DWORD ReadLoop(void* buffer, DWORD count);
  // 1 loaded (or ejected, or nothing to do), 0 when the user gave up.
  WORD LoadPaper(WORD load, WORD noPaperIsError);
  WORD SendModeSelect();
  // 1 sent, 0 when the user refused the width adjustment.
  WORD SetScanWindow();
  // The sense text of (key, additional sense code, qualifier).
  static UINT SenseTextFor(WORD key, WORD asc, WORD ascq);

  BYTE m_nGammaPattern;
  WORD m_bFS2;
  WORD m_bReadFailed = 0;  // the last Read failed: the stop runs the FS2's diagnostics
  WORD m_bIS50or60;
  WORD m_bHasFeeder;
  DWORD m_dwMaxLinePixels;
  WORD m_bPaperLoaded;
  DWORD m_dwFilledBytes;

 private:
  void Construct();
  void ReadPageC0(CRicohVpdInquiryCmd* cmd);
  void ReadPageF0(CRicohVpdInquiryCmd* cmd);
  void ReadError(WORD error);
  [[noreturn]] void FailScan();
  void AddPageSizeName(UINT id);
};
