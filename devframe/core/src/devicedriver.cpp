// The root device object: construction, release, the root bodies of the
// virtual operations and the exception factories.
#include "devframe/devicedriver.h"

#include <cstring>
#include <new>

#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "devframe/device_errors.h"
#include "devframe/device_negotiator.h"
#include "devframe/driverapp.h"
#include "devframe/driverlog.h"
#include "devframe/profilesection.h"
#include "except/driver_exception.h"
#include "except/zexception.h"
#include "pages/controlfont.h"

namespace {

// Module strings the root reads: vendor and product texts, the colour
// settings' section and keys (red, green, blue, brightness, contrast,
// threshold).
constexpr UINT kIdsVendor = 1;
constexpr UINT kIdsProduct = 2;
// A module whose string table holds other texts there names its own ids
// (SetColorProfileIds) before it creates its device object.
UINT g_colorSectionId = 110;
UINT g_colorKeyIds[6] = {117, 118, 119, 120, 121, 122};
constexpr size_t kHostNameBytes = 256;

const char kMemoryDetail[] = "Memory allocation failed.";

char* CopyText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

bool IsMemoryFailure(CException* e) { return zb::IsMemoryException(e); }

// The module's device font, made on first use and kept until the module is
// unloaded.
class CDeviceFont {
 public:
  ~CDeviceFont() {
    if (m_hFont) DeleteObject(m_hFont);
  }
  HFONT Get(HWND window) {
    if (!m_hFont) m_hFont = pages::CreateControlFont(window, &m_bStock);
    return m_hFont;
  }

 private:
  HFONT m_hFont = nullptr;
  bool m_bStock = false;  // stock objects need no deleting (DeleteObject ignores them)
};

CDeviceFont g_deviceFont;

void FreeResBlock(DWORD*& list, DWORD& count) {
  if (list) {
    if (HGLOBAL block = GlobalHandle(list)) {
      GlobalUnlock(block);
      GlobalFree(block);
    }
  }
  list = nullptr;
  count = 0;
}

}  // namespace

CDeviceDriver::CDeviceDriver(const char* engineName) {
  DriverApp();
  try {
    // The engine library, by the name the engine gave.
    m_pszHostName = static_cast<char*>(GlobalAlloc(GPTR, kHostNameBytes));
    if (!m_pszHostName) zb::Raise(CreateException(kExMemory, kMemoryDetail, nullptr));
    if (afx::IsReadableText(engineName, kHostNameBytes))
      lstrcpynA(m_pszHostName, engineName, static_cast<int>(kHostNameBytes));
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE host = m_pszHostName[0] ? LoadLibraryA(m_pszHostName) : nullptr;
    SetErrorMode(oldMode);
    if (!host) {
      m_hHostLib = 0;
      zb::Raise(CreateException(kExCallerNotFound, nullptr, nullptr));
    }
    m_hHostModule = host;
    m_hHostLib = 1;  // the 16-bit slot says "loaded"; the handle is m_hHostModule

    m_pfnBroadcast = reinterpret_cast<EXBROADCASTPROC>(GetProcAddress(host, "ExBroadCastMsg"));
    m_pfnLogString = reinterpret_cast<LOGSTRINGPROC>(GetProcAddress(host, "LogString"));
    m_pfnCtl3dSubclassCtl =
        reinterpret_cast<CTL3DSUBCLASSCTLPROC>(GetProcAddress(host, "Ctl3dSubclassCtl"));
    if (!m_pfnBroadcast || !m_pfnLogString) zb::Raise(CreateException(kExEntryPoint, nullptr, nullptr));

    try {
      m_pPageList = new CPageListNode;
      m_pNegotiator = NewDeviceNegotiator(this);
      m_pDriverLog = new CDriverLog(this);
      m_pColorHalftoneStore = new std::vector<std::string>;
      m_pBWHalftoneStore = new std::vector<std::string>;
      m_pPaperSizeStore = new std::vector<std::string>;
      m_pSelections = new std::vector<WORD>;
      m_pCatalog = nullptr;
      m_wCatalogCount = 0;
      m_nNextIndex = 0;
      m_pszVendorID = CopyText(afx::LoadString(kIdsVendor));
      m_pszProductID = CopyText(afx::LoadString(kIdsProduct));
      ReadColorSettings();
    } catch (const std::bad_alloc&) {
      zb::Raise(CreateException(kExMemory, kMemoryDetail, nullptr));
    } catch (CException* e) {
      if (!IsMemoryFailure(e)) throw;
      zb::Raise(CreateException(kExMemory, kMemoryDetail, nullptr));
    }
  } catch (CException* e) {
    // The code stays in m_dwError; a failure that brought none of its own
    // still marks the object unusable.
    if (!m_dwError) m_dwError = IsMemoryFailure(e) ? kExMemory : kExError;
    if (e) e->Delete();
  } catch (...) {
    if (!m_dwError) m_dwError = kExError;
  }
}

CDeviceDriver::~CDeviceDriver() {
  try {
    WriteColorSettings();
  } catch (CException* e) {
    if (e) e->Delete();
    afx::CatchAllVoid([&] { zb::Raise(CreateException(kExMemory, kMemoryDetail, nullptr)); });
  } catch (...) {
    afx::CatchAllVoid([&] { zb::Raise(CreateException(kExMemory, kMemoryDetail, nullptr)); });
  }
  delete[] m_pszVendorID;
  m_pszVendorID = nullptr;
  delete[] m_pszProductID;
  m_pszProductID = nullptr;
  delete m_pSelections;
  m_pSelections = nullptr;

  FreeColorHalftoneNames();
  delete m_pColorHalftoneStore;
  m_pColorHalftoneStore = nullptr;
  FreeBWHalftoneNames();
  delete m_pBWHalftoneStore;
  m_pBWHalftoneStore = nullptr;
  FreeADFPageSizeNames();
  delete m_pPaperSizeStore;
  m_pPaperSizeStore = nullptr;

  delete m_pCatalog;
  m_pCatalog = nullptr;
  FreeResBlock(m_pStdRes, m_nStdRes);
  FreeResBlock(m_pCustomRes, m_nCustomRes);

  delete m_pPageList;
  m_pPageList = nullptr;
  delete[] m_pCarry;
  m_pCarry = nullptr;
  m_dwCarry = 0;

  // The log goes last but one: the steps above may still write to it.
  delete m_pDriverLog;
  m_pDriverLog = nullptr;
  if (m_pszHostName) GlobalFree(m_pszHostName);
  m_pszHostName = nullptr;
  delete m_pNegotiator;
  m_pNegotiator = nullptr;

  // The engine library last: nothing may call into it after this.
  m_pfnLogString = nullptr;
  m_pfnBroadcast = nullptr;
  m_pfnCtl3dSubclassCtl = nullptr;
  if (m_hHostLib && m_hHostModule) FreeLibrary(m_hHostModule);
  m_hHostModule = nullptr;
  m_hHostLib = 0;
}

void CDeviceDriver::SetColorProfileIds(UINT section, const UINT (&keys)[6]) {
  g_colorSectionId = section;
  for (int i = 0; i < 6; ++i) g_colorKeyIds[i] = keys[i];
}

void CDeviceDriver::ReadColorSettings() {
  CProfileSection profile;
  profile.SetSection(g_colorSectionId);
  WORD* fields[6] = {&m_nRed, &m_nGreen, &m_nBlue, &m_nBrightness, &m_nContrast, &m_nThreshold};
  for (int i = 0; i < 6; ++i)
    *fields[i] = static_cast<WORD>(profile.ReadInt(static_cast<short>(kColorDefault), g_colorKeyIds[i]));
}

void CDeviceDriver::WriteColorSettings() {
  CProfileSection profile;
  profile.SetSection(g_colorSectionId);
  const WORD values[6] = {m_nRed, m_nGreen, m_nBlue, m_nBrightness, m_nContrast, m_nThreshold};
  for (int i = 0; i < 6; ++i) profile.WriteInt(static_cast<short>(values[i]), g_colorKeyIds[i]);
}

WORD CDeviceDriver::Negotiate(WORD msg, pTW_CAPABILITY capability) {
  if (m_pNegotiator) {
    WORD rc = m_pNegotiator->Negotiate(msg, capability);
    m_wConditionCode = m_pNegotiator->GetConditionCode();
    return rc;
  }
  // Without a capability negotiator the device answers no capability and
  // the engine negotiates it.
  m_wConditionCode = TWCC_BADCAP;
  return TWRC_FAILURE;
}

WORD CDeviceDriver::GetNumPages() { return 0; }

DWORD CDeviceDriver::GetColorInterleave() { return m_dwInterleaveCaps; }

WORD CDeviceDriver::GetThumbImage(WORD index) { return m_pCatalog ? m_pCatalog->GetImage(index) : 0; }

WORD CDeviceDriver::GetThumbCount() { return m_wCatalogCount; }

WORD CDeviceDriver::StartScan() { return 1; }

DWORD CDeviceDriver::GetAvailBytes() { return 0; }

DWORD CDeviceDriver::Read(void* buffer, DWORD count) {
  (void)buffer;
  (void)count;
  return 0;
}

WORD CDeviceDriver::StopScan() { return 1; }

WORD CDeviceDriver::SetADFPageSize(WORD index) {
  m_nPaperSize = index;
  return 1;
}

void CDeviceDriver::SetControlFont(HWND window, BOOL redraw, HWND control) {
  HFONT font = g_deviceFont.Get(window);
  HWND target = control ? control : window;
  if (font && target) SendMessageA(target, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
}

WORD CDeviceDriver::CreatePages(CTabPageDialog* host) {
  (void)host;
  return 1;
}

void CDeviceDriver::UpdateSelection(WORD* index, DWORD mode) {
  if (!index || !m_pSelections) return;
  std::vector<WORD>& sel = *m_pSelections;
  auto found = sel.end();
  for (auto it = sel.begin(); it != sel.end(); ++it)
    if (*it == *index) {
      found = it;
      break;
    }
  if (LOWORD(mode) == 1) {
    if (found == sel.end()) zb::GuardMemory([&] { sel.push_back(*index); });
    return;
  }
  if (found != sel.end()) sel.erase(found);
  if (!sel.empty()) *index = sel.back();
}

CZDriverException* CDeviceDriver::CreateExceptionById(DWORD code, const char* detail, WORD culpritId) {
  m_dwError = code;
  return new CZDriverException(this, code, detail, CulpritId{culpritId});
}

CZDriverException* CDeviceDriver::CreateException(DWORD code, const char* detail, const char* culprit) {
  m_dwError = code;
  return new CZDriverException(this, code, detail, culprit);
}

void CDeviceDriver::SetStringFromId(char** field, WORD id) {
  if (!field) return;
  char* copy = zb::GuardMemory([&] { return CopyText(afx::LoadString(id)); });
  delete[] *field;
  *field = copy;
}

WORD CDeviceDriver::PixelsFromUnits(WORD length) const {
  return static_cast<WORD>(static_cast<DWORD>(length) * HIWORD(m_dwResolution) / 1200);
}

ILogSink* CDeviceDriver::GetExceptionLog() const { return m_pDriverLog; }
