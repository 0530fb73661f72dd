// What the device objects of Fujitsu's document scanners (M309x and
// ScanPartner) share on the SCSI scanner base: the read loop of SET WINDOW
// and READ (a family that scans colour in passes starts each pass through
// StartPassIfDue), the sheet feeder's load and eject with the "ADF Problem"
// box, the flatbed's check for paper left in the feeder, the ready wait,
// the sense interpretation with its report, and the width correction of the
// scan window.
//
// Waits: the ready wait polls TEST UNIT READY while the scanner answers not
// ready or BUSY, kReadyPollMs apart on the tick-count seam, at most
// kFujitsuReadyTries times.
#pragma once

#include <windows.h>

#include "devcommon/fujitsuwindowcmd.h"
#include "devframe/scsiscanner.h"

// TEST UNIT READY tries of the ready wait (x 250 ms = 30 s).
constexpr int kFujitsuReadyTries = 120;

class CFujitsuScanner : public CScsiScanner {
 public:
  explicit CFujitsuScanner(const char* engineName);

  // The read loop starts passes itself (StartPassIfDue); the capabilities
  // are set up by each family's construction.
  WORD StartNextPass(WORD) override { return 1; }
  void InitCapabilities() override {}
  // A sheet in the feeder: -1; none, no feeder, or an error pending: 0.
  WORD GetNumPages() override;
  // Reads `count` bytes of the image (or fewer, when it ends first); B/W
  // comes inverted to the engine's sense. A failed transfer hands on what
  // came before the failure, uninverted, with m_dwError set.
  DWORD Read(void* buffer, DWORD count) override;
  // The ready wait, and the sheet out of the feeder.
  WORD StopScan() override;
  UINT SenseTextId(CScsiInterface* library) override;
  UINT HostStatusTextId(CScsiInterface* library) override;
  UINT TargetStatusTextId(CScsiInterface* library) override;

  // The answers of PositionPaper.
  enum : WORD { kPaperDone = 0xFFFF, kPaperNone = 3, kFeederOff = 0 };
  // Loads (1) or ejects (0) a sheet; a feeder problem asks Retry or Cancel.
  WORD PositionPaper(WORD type);
  void WaitForReady();
  // Sense log, transport log and sense box of the last command.
  void ReportScsiError();
  // The text of a sense key, code and qualifier; a family may know more.
  virtual UINT SenseText(WORD key, WORD asc, WORD ascq);
  // A row of a sense table: key, additional code and qualifier, and the
  // module string that explains them.
  struct SenseEntry {
    WORD key, asc, ascq;
    UINT id;
  };
  // The string of the table's row for that sense; 0 when no row has it.
  template <size_t N>
  static UINT FindSense(const SenseEntry (&table)[N], WORD key, WORD asc, WORD ascq) {
    for (const SenseEntry& e : table)
      if (e.key == key && e.asc == asc && e.ascq == ascq) return e.id;
    return 0;
  }

  // Largest transfer of one READ execution.
  DWORD m_dwMaxTransfer;

 protected:
  // Called before each block of Read: a family that scans in passes starts
  // the next one here (and may set the READ's qualifier); false ends the
  // read with m_dwError set.
  virtual bool StartPassIfDue(CReadCmd* read);
  // The log text, error code and box of a failed transfer by its error word.
  virtual void ReadFailureText(WORD error, UINT* text, DWORD* code, bool* box);
  // A window reaching past the bed moves left when there is room, else
  // narrows by whole decrements (as many as it takes) and moves right by
  // half of what it gave up beyond the excess, so it always ends on the bed.
  static void CorrectWidth(long* width, long* left, long available, long decrement);
  // A line-art window's width: corrected by decrements of 32, then cut to
  // whole bytes (the scanner pads a line's last byte, the engine counts
  // width / 8 bytes), which m_dwBytesPerLine takes.
  void FitLineArtWidth(long* width, long* left, long available);
  // Flatbed: no sheet may wait in the feeder ("Please remove paper", Retry
  // or Cancel); false after Cancel (m_dwError 11).
  bool CheckFlatbedFeeder();
  // The feeder's paper size into the window (byte 61 and the offsets).
  virtual void SetFeederPaperSize() = 0;
  // Where the paper is for this scan: the feeder's paper size, or on the
  // flatbed size 0 and the check that no sheet waits in the feeder (false
  // after Cancel).
  bool PositionForScan(CFujitsuWindowCmd& window, bool feeder);
  // The window's place (left and width as corrected, the engine's top, the
  // length) into the command and the engine's window; bit ordering 0.
  void PlaceWindow(CFujitsuWindowCmd& window, long left, long width, long length);
  // The ready wait, SET WINDOW and the ready wait again; a refused window is
  // logged and reported, m_dwError 10, false.
  bool SendScanWindow(CFujitsuWindowCmd& window);
  // The first sheet of a feeder scan ("ADF is empty", Retry or Cancel);
  // false after Cancel (m_dwError 11).
  bool FeedFirstSheet();
  // The start of a scan: without an address m_dwError 10 and false; else
  // the window on this scanner's library and the device selected.
  bool AddressScan(CFujitsuWindowCmd& window);
  // The family's search in place of the framework's: only scanners that
  // answer TEST UNIT READY, with the Fujitsu boxes. Answers it.
  CScsiDeviceSearch* UseReadyBusSearch();
  // An empty page list for a dialog's pages: one that still holds the pages
  // of an earlier dialog is replaced.
  void FreshPageList();

 private:
  void ReadFailed(WORD error);
};
