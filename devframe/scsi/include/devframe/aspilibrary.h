// The SCSI library ZQJASP16.DLL as the framework sees it.
//
// CScsiInterface is the abstract access to a SCSI library: every operation
// does nothing and answers 0. CAspiLibrary loads ZQJASP16.DLL at run time,
// binds its 26 entry points by name ("FUNC1".."FUNC26"), opens a connection
// and forwards each operation to one entry point. Only the command classes
// drive a command through it.
//
// States: not loaded; loaded without a connection (the library refused to
// start: GetInitStatus answers its status); loaded with a connection (start-up
// status 0). Only the last one lets commands through: without a connection
// every operation that passes the connection answers 0 without calling the
// library. A failed start-up is never retried by the same object.
#pragma once

#include <windows.h>

#include <string>

#include "zqjasp/zqjasp.h"

class CScsiInterface {
 public:
  CScsiInterface() = default;
  CScsiInterface(const CScsiInterface&) = delete;
  CScsiInterface& operator=(const CScsiInterface&) = delete;

  // Virtual operations in their declaration order.
  virtual ~CScsiInterface();
  virtual WORD CallFunc1(WORD w1, WORD w2);
  // Loads the library and opens the connection; answers the new handle.
  virtual DWORD Load();
  virtual WORD CloseConnection();
  virtual WORD GetHostAdapterCount(WORD* count);
  // 0 = ready; else the library's status (1: library or entry missing).
  virtual WORD GetInitStatus();
  // A copy of GetErrorText(code) allocated with malloc; the caller frees it
  // with free. Null when there is nothing to copy.
  virtual char* GetErrorMessage(WORD code);
  virtual WORD GetStatus(ScsiStatus* status);
  virtual WORD SelectDevice(ScsiAddress* address);
  virtual WORD CallFunc9(WORD w1, WORD w2);
  virtual WORD SetCdb(const BYTE* cdb, DWORD length);
  virtual WORD SetDataBuffer(void* buffer, DWORD length);
  virtual WORD ExecuteCommand(WORD mode);
  // Bytes one execution can move, at most `wanted`; 0 = no transfer buffer.
  virtual DWORD AllocTransferBuffer(DWORD wanted);
  virtual WORD CallFunc14(WORD w1, WORD w2);
  virtual WORD CallFunc15(WORD w1, WORD w2);
  virtual WORD CallFunc16(WORD w1, WORD w2);
  virtual WORD ReleaseTransfer();
  virtual WORD CallFunc18(WORD w);
  virtual WORD CallFunc19();
  virtual WORD CallFunc20();
  // Non-zero when the transfer in progress was cancelled.
  virtual WORD AbortCommand();
  // Two places the interface keeps for entries its implementations name
  // later (CAspiLibrary adds CallFunc22 and CallFunc23 at the end).
  virtual WORD Reserved22(WORD w1, WORD w2, WORD w3, WORD w4);
  virtual WORD Reserved23(WORD w1, WORD w2);
  virtual WORD SetMode(WORD mode);
  virtual WORD CallFunc25();
  virtual WORD CallFunc26();
};

class CAspiLibrary : public CScsiInterface {
 public:
  // Loads the library (see Load) and keeps the connection it opens.
  CAspiLibrary();
  // Closes the connection and frees the library.
  ~CAspiLibrary() override;

  WORD CallFunc1(WORD w1, WORD w2) override;
  // Does nothing and answers 0 when a connection exists. Otherwise loads the
  // library (missing: start-up status 1), binds "FUNC1".."FUNC26" (any one
  // missing: start-up status 1 and the library is freed again), asks FUNC5(0)
  // for the start-up status (not 0: answers 0, the library stays loaded
  // without a connection) and answers FUNC2(), the new connection.
  DWORD Load() override;
  WORD CloseConnection() override;
  WORD GetHostAdapterCount(WORD* count) override;
  // FUNC5(connection); without a connection the stored start-up status.
  WORD GetInitStatus() override;
  char* GetErrorMessage(WORD code) override;
  WORD GetStatus(ScsiStatus* status) override;
  WORD SelectDevice(ScsiAddress* address) override;
  WORD CallFunc9(WORD w1, WORD w2) override;
  WORD SetCdb(const BYTE* cdb, DWORD length) override;
  WORD SetDataBuffer(void* buffer, DWORD length) override;
  WORD ExecuteCommand(WORD mode) override;
  DWORD AllocTransferBuffer(DWORD wanted) override;
  WORD CallFunc14(WORD w1, WORD w2) override;
  WORD CallFunc15(WORD w1, WORD w2) override;
  WORD CallFunc16(WORD w1, WORD w2) override;
  WORD ReleaseTransfer() override;
  WORD CallFunc18(WORD w) override;
  WORD CallFunc19() override;
  WORD CallFunc20() override;
  WORD AbortCommand() override;
  WORD SetMode(WORD mode) override;
  WORD CallFunc25() override;
  WORD CallFunc26() override;
  virtual WORD CallFunc22(WORD w1, WORD w2, WORD w3, WORD w4);
  virtual WORD CallFunc23(WORD w1, WORD w2);

  // The library's text for a status code (its FUNC6 text, which is freed
  // again); without the library the module's string 137.
  std::string GetErrorText(WORD code);

  // The status of the library's last command, read anew into the object's
  // status record for each: the sense key, additional sense code and
  // qualifier; 0 without a connection or when FUNC7 answers 0.
  WORD GetSenseKey();
  WORD GetAdditionalSenseCode();
  WORD GetAdditionalSenseQualifier();

  DWORD GetConnection() const { return m_dwConnection; }
  bool IsLoaded() const { return m_hModule != nullptr; }

  // The file every new object loads: "ZQJASP16.DLL" unless a test names
  // another one (null restores it). Process-wide; for tests only.
  static void SetLibraryFileForTest(const char* file);
  static const char* LibraryFile();

 private:
  template <class Fn>
  Fn Entry(int n) const {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(m_entries[n - 1]));
  }
  void FreeLibraryModule();

  FARPROC m_entries[26];     // FUNC1 .. FUNC26, in that order
  DWORD m_dwConnection;      // 0 = no connection
  HMODULE m_hModule;         // null = not loaded
  WORD m_wStartupStatus;     // 0 ready, 1 load or bind failed, else FUNC5's
  ScsiStatus m_status;       // filled by the sense accessors
};

// The name of the library every device module loads.
constexpr char kScsiLibraryFile[] = "ZQJASP16.DLL";
// Start-up status of a library that could not be loaded or bound.
constexpr WORD kScsiLoadFailed = 1;
