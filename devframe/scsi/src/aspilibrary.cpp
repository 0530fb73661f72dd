// The binding to ZQJASP16.DLL: load, bind by name, one wrapper per entry.
#include "devframe/aspilibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "afx/module.h"
#include "devframe/scsi_res.h"

namespace {

std::string g_libraryFile;  // empty: kScsiLibraryFile

}  // namespace

// --- the interface: every operation does nothing ---------------------------

CScsiInterface::~CScsiInterface() = default;
WORD CScsiInterface::CallFunc1(WORD, WORD) { return 0; }
DWORD CScsiInterface::Load() { return 0; }
WORD CScsiInterface::CloseConnection() { return 0; }
WORD CScsiInterface::GetHostAdapterCount(WORD*) { return 0; }
WORD CScsiInterface::GetInitStatus() { return 0; }
char* CScsiInterface::GetErrorMessage(WORD) { return nullptr; }
WORD CScsiInterface::GetStatus(ScsiStatus*) { return 0; }
WORD CScsiInterface::SelectDevice(ScsiAddress*) { return 0; }
WORD CScsiInterface::CallFunc9(WORD, WORD) { return 0; }
WORD CScsiInterface::SetCdb(const BYTE*, DWORD) { return 0; }
WORD CScsiInterface::SetDataBuffer(void*, DWORD) { return 0; }
WORD CScsiInterface::ExecuteCommand(WORD) { return 0; }
DWORD CScsiInterface::AllocTransferBuffer(DWORD) { return 0; }
WORD CScsiInterface::CallFunc14(WORD, WORD) { return 0; }
WORD CScsiInterface::CallFunc15(WORD, WORD) { return 0; }
WORD CScsiInterface::CallFunc16(WORD, WORD) { return 0; }
WORD CScsiInterface::ReleaseTransfer() { return 0; }
WORD CScsiInterface::CallFunc18(WORD) { return 0; }
WORD CScsiInterface::CallFunc19() { return 0; }
WORD CScsiInterface::CallFunc20() { return 0; }
WORD CScsiInterface::AbortCommand() { return 0; }
WORD CScsiInterface::Reserved22(WORD, WORD, WORD, WORD) { return 0; }
WORD CScsiInterface::Reserved23(WORD, WORD) { return 0; }
WORD CScsiInterface::SetMode(WORD) { return 0; }
WORD CScsiInterface::CallFunc25() { return 0; }
WORD CScsiInterface::CallFunc26() { return 0; }

// --- the library -------------------------------------------------------------

void CAspiLibrary::SetLibraryFileForTest(const char* file) { g_libraryFile = file ? file : ""; }

const char* CAspiLibrary::LibraryFile() {
  return g_libraryFile.empty() ? kScsiLibraryFile : g_libraryFile.c_str();
}

CAspiLibrary::CAspiLibrary() : m_entries{}, m_dwConnection(0), m_hModule(nullptr), m_wStartupStatus(0), m_status{} {
  m_dwConnection = Load();
}

CAspiLibrary::~CAspiLibrary() {
  CloseConnection();
  FreeLibraryModule();
  m_dwConnection = 0;
}

void CAspiLibrary::FreeLibraryModule() {
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  std::memset(m_entries, 0, sizeof m_entries);
}

DWORD CAspiLibrary::Load() {
  if (m_dwConnection) return 0;
  if (!m_hModule) {
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    m_hModule = LoadLibraryA(LibraryFile());
    SetErrorMode(oldMode);
    if (!m_hModule) {
      m_wStartupStatus = kScsiLoadFailed;
      return 0;
    }
    for (int n = 1; n <= 26; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "FUNC%d", n);
      m_entries[n - 1] = GetProcAddress(m_hModule, name);
      if (!m_entries[n - 1]) {
        m_wStartupStatus = kScsiLoadFailed;
        FreeLibraryModule();
        return 0;
      }
    }
  }
  m_wStartupStatus = Entry<PFN_ZQ_FUNC5>(5)(0);
  if (m_wStartupStatus != 0) return 0;
  return Entry<PFN_ZQ_FUNC2>(2)();
}

WORD CAspiLibrary::CallFunc1(WORD w1, WORD w2) {
  // Needs the connection although the entry does not take it.
  return m_dwConnection ? Entry<PFN_ZQ_FUNC1>(1)(w1, w2) : 0;
}

WORD CAspiLibrary::CloseConnection() {
  if (!m_dwConnection) return 0;
  const WORD result = Entry<PFN_ZQ_FUNC3>(3)(m_dwConnection);
  m_dwConnection = 0;
  return result;
}

WORD CAspiLibrary::GetHostAdapterCount(WORD* count) {
  return m_hModule ? Entry<PFN_ZQ_FUNC4>(4)(count) : 0;
}

WORD CAspiLibrary::GetInitStatus() {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC5>(5)(m_dwConnection) : m_wStartupStatus;
}

std::string CAspiLibrary::GetErrorText(WORD code) {
  if (!m_hModule) return afx::LoadString(IDS_SCSI_LOAD_FAILED);
  std::string text;
  if (char* libraryText = Entry<PFN_ZQ_FUNC6>(6)(code)) {
    text = libraryText;
    std::free(libraryText);  // the library allocates with the shared C run time
  }
  return text;
}

char* CAspiLibrary::GetErrorMessage(WORD code) {
  const std::string text = GetErrorText(code);
  if (text.empty()) return nullptr;
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

WORD CAspiLibrary::GetStatus(ScsiStatus* status) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC7>(7)(status, m_dwConnection) : 0;
}

WORD CAspiLibrary::SelectDevice(ScsiAddress* address) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC8>(8)(address, m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc9(WORD w1, WORD w2) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC9>(9)(w1, w2, m_dwConnection) : 0;
}

WORD CAspiLibrary::SetCdb(const BYTE* cdb, DWORD length) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC10>(10)(cdb, length, m_dwConnection) : 0;
}

WORD CAspiLibrary::SetDataBuffer(void* buffer, DWORD length) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC11>(11)(buffer, length, m_dwConnection) : 0;
}

WORD CAspiLibrary::ExecuteCommand(WORD mode) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC12>(12)(mode, m_dwConnection) : 0;
}

DWORD CAspiLibrary::AllocTransferBuffer(DWORD wanted) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC13>(13)(wanted, m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc14(WORD w1, WORD w2) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC14>(14)(w1, w2, m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc15(WORD w1, WORD w2) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC15>(15)(w1, w2, m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc16(WORD w1, WORD w2) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC16>(16)(w1, w2, m_dwConnection) : 0;
}

WORD CAspiLibrary::ReleaseTransfer() {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC17>(17)(m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc18(WORD w) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC18>(18)(w, m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc19() { return m_dwConnection ? Entry<PFN_ZQ_FUNC19>(19)(m_dwConnection) : 0; }

WORD CAspiLibrary::CallFunc20() { return m_dwConnection ? Entry<PFN_ZQ_FUNC20>(20)(m_dwConnection) : 0; }

WORD CAspiLibrary::AbortCommand() { return m_dwConnection ? Entry<PFN_ZQ_FUNC21>(21)(m_dwConnection) : 0; }

WORD CAspiLibrary::CallFunc22(WORD w1, WORD w2, WORD w3, WORD w4) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC22>(22)(w1, w2, w3, w4, m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc23(WORD w1, WORD w2) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC23>(23)(w1, w2, m_dwConnection) : 0;
}

WORD CAspiLibrary::SetMode(WORD mode) {
  return m_dwConnection ? Entry<PFN_ZQ_FUNC24>(24)(mode, m_dwConnection) : 0;
}

WORD CAspiLibrary::CallFunc25() { return m_dwConnection ? Entry<PFN_ZQ_FUNC25>(25)(m_dwConnection) : 0; }

WORD CAspiLibrary::CallFunc26() {
  // Needs the connection although the entry takes no argument at all.
  return m_dwConnection ? Entry<PFN_ZQ_FUNC26>(26)() : 0;
}

WORD CAspiLibrary::GetSenseKey() { return GetStatus(&m_status) ? m_status.wSenseKey : 0; }

WORD CAspiLibrary::GetAdditionalSenseCode() { return GetStatus(&m_status) ? m_status.wAdditionalSenseCode : 0; }

WORD CAspiLibrary::GetAdditionalSenseQualifier() {
  return GetStatus(&m_status) ? m_status.wAdditionalSenseQualifier : 0;
}
