// CScsiScanner: the device object of a SCSI scanner. It owns its SCSI
// library object and the bus search, sends the standard commands and the
// SCSI-2 window, reads image data in passes and turns SCSI failures into a
// report (logged sense and transport lines, a message box) and the device
// exception with code 10 (EX_ERROR).
//
// Each device module's scanner class derives from it. Its constructor runs
// after this one: inside its own exception frame it names the wanted vendor
// and product strings (GetSearch()->AddWantedVendor / AddWantedProduct),
// calls FindScanner and InitCapabilities and may load its own vendor and
// product names; any exception there leaves m_dwError = 0x400 (EX_UNUSABLE).
//
// Waits: Delay and the BUSY retry wait on the tick-count seam
// (afx::GetTickCount), sleeping, and pump no messages. WaitUntilReady polls
// TEST UNIT READY every 250 ms, at most kReadyTries times and at most
// kScsiPollLimitMs long, then gives up.
#pragma once

#include <windows.h>

#include <memory>
#include <new>
#include <string>

#include "devframe/aspilibrary.h"
#include "devframe/device_errors.h"
#include "devframe/devicedriver.h"
#include "devframe/driverlog.h"
#include "devframe/profilesection.h"
#include "devframe/scsicommand.h"
#include "devframe/scsisearch.h"
#include "devframe/setwindowcmd.h"
#include "except/zexception.h"

// TEST UNIT READY tries of WaitUntilReady (x 250 ms = 60 s).
constexpr int kReadyTries = 240;
constexpr DWORD kReadyPollMs = 250;
// Largest piece one READ(10) execution of the read loop moves.
constexpr DWORD kReadMaxTransfer = 65535;

class CScsiScanner : public CDeviceDriver, public CProfileSection {
 public:
  // The root device object with the engine's name, then the SCSI library
  // (not ready: a box with the library's text, then EX_UNUSABLE) and the
  // search. Never throws; a failure leaves its code in m_dwError.
  explicit CScsiScanner(const char* engineName);
  // Deletes the library and the search.
  ~CScsiScanner() override;

  // Overrides of the root.
  // Reads `count` bytes of image data into `buffer` in passes; answers the
  // bytes the device actually delivered (fewer after a cancel, 0 after an
  // exception, whose code stays in m_dwError).
  DWORD Read(void* buffer, DWORD count) override;
  // The logo page on the engine's host (see CreateLogoPage).
  WORD CreatePages(CTabPageDialog* host) override;
  // The end of a CreatePages that could not make its pages: EX_PAGE_FAILED,
  // "Failed to load a page." with the settings in the log; answers 0.
  WORD PagesFailed();
  // No catalogue while an error is pending.
  WORD GetThumbCount() override { return m_dwError ? 0 : m_wCatalogCount; }

  // Virtual operations added by the SCSI scanner, in their declaration order.
  virtual WORD StartNextPass(WORD passNumber) = 0;
  // Nothing to do after a pass's last byte: 1.
  virtual WORD FinishPass() { return 1; }
  virtual WORD SelectDevice();
  virtual WORD TestUnitReady();
  // TestUnitReady until it succeeds, Delay(250) between tries, at most
  // kReadyTries tries and kScsiPollLimitMs: 1 once ready, 0 when the device
  // never got ready.
  virtual WORD WaitUntilReady();
  virtual WORD ReserveUnit();
  virtual WORD ReleaseUnit();
  // Fills the window from the device object's settings; answers bytes per
  // pass. The window descriptor length and vendor bytes are the device
  // class's to set.
  virtual DWORD BuildWindow(CSetWindowCmd* window, WORD swap, WORD onePass, WORD limit);
  // Sends the window and sets up the pass counters; answers 1 (a refused
  // window is reported and raises EX_ERROR).
  virtual WORD SendWindow(CSetWindowCmd* window, WORD firstWindow);
  virtual WORD Scan(BYTE windowId);
  virtual WORD ObjectPosition(BYTE positionType);
  virtual void Delay(DWORD ms);
  // The abort word of the engine's progress dialog (0 without one).
  virtual WORD IsCancelRequested();
  // Progress of the current step of Read on to the engine's dialog.
  virtual void ReportProgress(LONG value, LONG range);
  // The bus search; sets host, target and LUN or raises EX_NOT_SUPPORTED.
  virtual void FindScanner();
  // The INQUIRY product string of the scanner FindScanner chose; raises
  // EX_NOT_SUPPORTED when the search holds none.
  std::string ChosenProduct();
  virtual void InitCapabilities() = 0;
  // The module string that describes the sense data of the library's last
  // command.
  virtual UINT SenseTextId(CScsiInterface* library) = 0;
  virtual UINT GetSenseTextId();
  virtual UINT HostStatusTextId(CScsiInterface* library);
  virtual UINT TargetStatusTextId(CScsiInterface* library);

  // The report of the last command's failure, then EX_ERROR.
  [[noreturn]] void ThrowScsiError();
  // Logs a read that failed (bytes delivered so far and the library's text)
  // and answers the command's error word.
  WORD LogReadFailure(CScsiCommand* cmd);
  void LogSenseData(UINT textId);
  void LogTransportInfo();
  void ShowSenseMessage(UINT textId);

  // Boxes without an owner window, texts from the module's string table.
  int MessageBoxFromTextAndId(UINT captionId, const char* text, UINT style);
  int MessageBoxFromIds(UINT captionId, UINT textId, UINT style);
  int MessageBoxFromStrings(const char* text, const char* caption, UINT style);

  void LoadVendorName(UINT id);
  void LoadProductName(UINT id);

  // Logs, then throws, the device exception with that code (m_dwError set).
  [[noreturn]] void RaiseError(DWORD code, const char* detail = nullptr);
  // True for an exception of the program's own family (CZException).
  static bool IsZException(CException* e);
  // Inverts `count` bytes in place: image data of the device's sense into
  // the engine's.
  static void InvertBytes(BYTE* buffer, DWORD count);

  CAspiLibrary* GetLibrary() const { return m_pLibrary; }
  CScsiDeviceSearch* GetSearch() const { return m_pSearch; }

  // What the logo page of CreatePages is made by: the framework's pages
  // register it (the page list then owns the page). Without one CreatePages
  // adds no page.
  typedef CObject* (*LogoPageFactory)(CTabPageDialog* host, CDeviceDriver* device, EXBROADCASTPROC broadcast);
  static void SetLogoPageFactory(LogoPageFactory factory);

  // --- fields --------------------------------------------------------------
  DWORD m_dwDelivered;      // bytes of the current Read request delivered
  DWORD m_dwChunk;          // bytes asked from the device in the current step
  DWORD m_dwRequest;        // bytes asked for by the current Read
  CScsiDeviceSearch* m_pSearch;  // owned
  CAspiLibrary* m_pLibrary;      // owned
  WORD m_wSelectedIndex;
  short m_nHost;            // -1 = no address
  WORD m_wTarget;
  WORD m_wLun;
  DWORD m_dwBytesPerLine;
  WORD m_wPasses;           // 1, or 3 for three-pass colour
  WORD m_wPassNumber;       // 0 in one-pass scans, 1 to 3 in three-pass scans
  DWORD m_dwBytesPerPass;
  DWORD m_dwImageBytes;
  DWORD m_dwPassBytesRead;
  DWORD m_dwBytesRead;

 protected:
  // Runs the body of a family's constructor, which must not throw: anything
  // the body throws leaves the object unusable (EX_UNUSABLE; with keepCode a
  // code the body set itself before it threw stays).
  template <class Body>
  void ConstructGuarded(Body&& body, bool keepCode = false) noexcept {
    try {
      body();
    } catch (CException* e) {
      if (!keepCode || m_dwError == 0) m_dwError = kExUnusable;
      if (e) e->Delete();
    } catch (...) {
      if (!keepCode || m_dwError == 0) m_dwError = kExUnusable;
    }
  }
  // In the catch of a read that an exception stopped: for one of the
  // program's own family, keeps its code in m_dwError for the engine (one
  // that brought no code still must not read as success: EX_MEMORY or
  // EX_ERROR), deletes it and answers true; any other is left alone (false:
  // the caller throws it on).
  bool KeepReadFailure(CException* e);
  // The end of a family's StartScan: the library in the engine's SCSI mode
  // again, "Starting a scan." with the settings in the log; answers 1.
  WORD ScanStarted();
  // The end of a family's StopScan: 0 while an error is pending, else
  // "Stopped the scan." in the log and 1.
  WORD ScanStopped();
  // A new Read request of `count` bytes: nothing delivered, no step yet.
  void BeginRequest(DWORD count) {
    m_dwDelivered = 0;
    m_dwChunk = 0;
    m_dwRequest = count;
  }
  // Readies one step of a read into the request's `buffer` of `count`
  // bytes: its size (what the pass and the request have left; the caller
  // has started the next pass when this one was complete) in m_dwChunk,
  // the command's data block at the request's next byte, the largest
  // transfer and the "Trying to read" line.
  void PrepareReadStep(CScsiCommand* cmd, void* buffer, DWORD count, DWORD maxTransfer);
  // The command's transfer in `unit`-byte pieces, reporting progress to and
  // asking cancel of the engine's dialog through this scanner.
  WORD TransferWithProgress(CScsiCommand* cmd, DWORD unit);
  // Counts bytes the device moved into the request, the pass and the image;
  // answers them.
  DWORD CountMoved(DWORD moved);
  // Runs the body of a CreatePages: `done` in the log and 1; a body that ran
  // out of memory ends in PagesFailed. Any other exception passes.
  template <class Body>
  WORD MakePages(const char* done, Body&& body) {
    try {
      body();
      m_pDriverLog->WriteDriverLine(done);
      return 1;
    } catch (CException* e) {
      if (!zb::IsMemoryException(e)) throw;
    } catch (const std::bad_alloc&) {
    }
    return PagesFailed();
  }
  // A module's texts of the transport report, by the library's last status:
  // host status 0, 0x11 (selection timeout), 0x12 (data run), any other;
  // target status 0, 2 (check condition), 8 (busy), any other.
  struct HostStatusTexts {
    UINT ok, timeout, dataRun, unknown;
  };
  struct TargetStatusTexts {
    UINT ok, check, busy, unknown;
  };
  static UINT HostStatusText(CScsiInterface* library, const HostStatusTexts& texts);
  static UINT TargetStatusText(CScsiInterface* library, const TargetStatusTexts& texts);
  // Runs `make`; an out-of-memory failure on the way raises EX_MEMORY.
  template <class F>
  auto Guarded(F&& make) -> decltype(make()) {
    try {
      return zb::GuardMemory(make);
    } catch (CException* e) {
      if (!zb::IsMemoryException(e)) throw;
      RaiseError(kExMemory, "Memory allocation failed.");
    }
  }
  // A new command on this scanner's library (out of memory: EX_MEMORY).
  template <class Cmd>
  Cmd* NewCommand() {
    Cmd* cmd = Guarded([] { return new Cmd; });
    cmd->SetScsiLibrary(m_pLibrary);
    return cmd;
  }
  // A command as it is built, sent once on this scanner's library; answers
  // its Send.
  template <class Cmd>
  WORD SendCommand() {
    std::unique_ptr<Cmd> cmd(NewCommand<Cmd>());
    return cmd->Send();
  }
};

// The callbacks handed to TransferInChunks, with the scanner as context.
extern "C" void WINAPI ScsiProgressCallback(LONG value, LONG range, void* scanner);
extern "C" WORD WINAPI ScsiAbortCallback(void* scanner);
