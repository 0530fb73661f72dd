#include "binding/scannerds.h"

#include <cctype>
#include <new>
#include <string>
#include <type_traits>

#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "binding/binding_ids.h"
#include "support/error_log.h"
#include "support/scanner_ds_exception.h"

namespace {

const char kFailedLoad[] = "Failed LoadLibrary of:";
const char kDriverLoaded[] = "Driver loaded.";
const char kDriverUnloaded[] = "Driver unloaded.";

HMODULE s_engine = nullptr;

enum Entry {
  kFunc1, kFunc2, kFunc3, kFunc4, kFunc5, kFunc6, kFunc7, kFunc8, kFunc9, kFunc10,
  kFunc11, kFunc12, kFunc13, kFunc14, kFunc15, kFunc16, kFunc17, kFunc18, kFunc19
};

// What the Windows 3.1 loader would have answered for the Win32 loader's
// error: the value the load-failure table is keyed by.
WORD Win16LoaderValue(DWORD error) {
  switch (error) {
    case 0: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:       // Wine and Windows for a missing file
    case ERROR_DLL_NOT_FOUND:
      return 2;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return 3;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return 5;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
      return 8;
    case ERROR_OLD_WIN_VERSION:
      return 10;
    case ERROR_BAD_FORMAT:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_EXE_MARKED_INVALID:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return 11;
    case ERROR_DLL_INIT_FAILED:     // the library's start-up refused
    case ERROR_PROC_NOT_FOUND:      // a library it needs lacks an entry
    case ERROR_INVALID_ORDINAL:
    case ERROR_INVALID_DLL:
      return 20;
    default:
      return 21;
  }
}

DWORD CodeOfLoaderValue(WORD value) {
  switch (value) {
    case 0: case 5: case 11: case 12: case 13: case 14: case 15: case 16: case 19: case 20:
      return 4;  // EX_FILE
    case 2: case 3:
      return 6;  // EX_FILE_NOT_FOUND
    case 8:
      return 2;  // EX_MEMORY
    default:
      return 8;  // named "_UNKNOWN_"
  }
}

template <class F>
F EntryAs(FARPROC p) {
  return reinterpret_cast<F>(p);
}

// One edge from pixels at the old resolution to pixels at the new one,
// through 1/1200 inch, truncating at each step; a zero old resolution keeps
// the edge (nothing to convert from).
int16_t Rescale(int16_t edge, WORD oldRes, WORD newRes) {
  if (oldRes == 0) return edge;
  long v = static_cast<long>(edge) * 1200 / static_cast<long>(oldRes);
  v = v * static_cast<long>(newRes) / 1200;
  return static_cast<int16_t>(v);
}

}  // namespace

ScannerDS::ScannerDS()
    : m_dwLastError(0), m_bScanning(0), m_pfnEntry{}, m_pDevice(nullptr), m_bLoaded(0), m_pLog(nullptr),
      m_hModule(nullptr) {}

ScannerDS::~ScannerDS() {
  if (!m_bLoaded) return;
  afx::CatchAllVoid([&] {
    Release();
    WriteLog(kDriverUnloaded);
  });
}

void ScannerDS::Release() {
  if (m_pDevice && m_pfnEntry[kFunc2]) EntryAs<DEVFUNC2>(m_pfnEntry[kFunc2])(m_pDevice);
  m_pDevice = nullptr;
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
  for (FARPROC& p : m_pfnEntry) p = nullptr;
  m_bLoaded = 0;
  m_bScanning = 0;
}

void ScannerDS::WriteLog(const char* text) const {
  if (m_pLog) m_pLog->WriteLine(text);
}

ILogSink* ScannerDS::GetExceptionLog() const { return m_pLog; }

// ---------------------------------------------------------------------------
// Exceptions

CZScannerDSException* ScannerDS::MakeException(DWORD code, UINT culpritId) {
  if (m_bLoaded && m_pDevice) m_pDevice->m_dwError = 0;
  return new CZScannerDSException(this, code, CulpritId{culpritId});
}

CZScannerDSException* ScannerDS::MakeExceptionText(DWORD code, const char* culprit) {
  if (m_bLoaded && m_pDevice) m_pDevice->m_dwError = 0;
  return new CZScannerDSException(this, code, culprit);
}

void ScannerDS::Throw(DWORD code, UINT culpritId) { zb::Raise(MakeException(code, culpritId)); }

void ScannerDS::RequireLoaded(UINT culpritId) {
  if (!m_bLoaded || !m_pDevice) Throw(CZScannerDSException::EX_NOT_INITIALIZED, culpritId);
}

void ScannerDS::CheckDevice(UINT culpritId) {
  m_dwLastError = m_pDevice->m_dwError;
  if (m_dwLastError) Throw(m_dwLastError, culpritId);
}

// ---------------------------------------------------------------------------
// Loading and release

std::string ScannerDS::EngineLibraryName(HMODULE engine) {
  std::string path = afx::ModulePath(engine);
  std::string::size_type slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  name += ".DLL";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void ScannerDS::SetEngineModule(HMODULE engine) { s_engine = engine; }

DWORD ScannerDS::LoadFailureCode(DWORD loaderError) { return CodeOfLoaderValue(Win16LoaderValue(loaderError)); }

WORD ScannerDS::InitLibrary(const char* path) {
  // One module per binding, for the binding's whole life.
  if (m_bLoaded || m_hModule) Throw(CZScannerDSException::EX_INVALID_PARAMS, IDS_SDS_INITLIBRARY);
  try {
    Bind(path);
  } catch (...) {
    // A device object the module made is released with the module, so that
    // neither it nor the engine reference it holds stays behind.
    Release();
    throw;
  }
  return 1;
}

void ScannerDS::Bind(const char* path) {
  const char* shown = afx::IsReadable(path, 1) ? path : "";
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  ::SetLastError(0);
  m_hModule = *shown ? LoadLibraryA(shown) : nullptr;
  DWORD loaderError = *shown ? ::GetLastError() : ERROR_FILE_NOT_FOUND;
  SetErrorMode(oldMode);
  if (!m_hModule) {
    WriteLog(kFailedLoad);
    WriteLog(shown);
    Throw(LoadFailureCode(loaderError), IDS_SDS_INITLIBRARY);
  }

  for (int i = 0; i < kDeviceEntryCount; ++i) {
    std::string name = zb::GuardMemory([&] { return afx::LoadString(IDS_ENTRY_BASE + 1 + i); });
    m_pfnEntry[i] = name.empty() ? nullptr : GetProcAddress(m_hModule, name.c_str());
    if (!m_pfnEntry[i]) {
      WriteLog(name.c_str());
      Throw(CZScannerDSException::EX_ENTRY_POINT, IDS_SDS_INITLIBRARY);
    }
  }

  try {
    std::string engineName = EngineLibraryName(s_engine ? s_engine : afx::ThisModule());
    CDeviceDriver* device = EntryAs<DEVFUNC1>(m_pfnEntry[kFunc1])(engineName.c_str());
    if (!afx::IsWritable(device, sizeof(CDeviceDriver))) device = nullptr;
    m_pDevice = device;
    if (!m_pDevice) {
      m_dwLastError = 10;
      Throw(10, IDS_SDS_INITLIBRARY);
    }
    if (m_pDevice->m_dwError) {
      m_dwLastError = m_pDevice->m_dwError;
      Throw(m_dwLastError, IDS_SDS_INITLIBRARY);
    }
    if (m_pLog) {
      m_pDevice->m_pLog = m_pLog;
      WriteLog(kDriverLoaded);
    }
    m_bLoaded = 1;
    m_dwLastError = 0;
  } catch (const std::bad_alloc&) {
    Throw(2, IDS_SDS_INITLIBRARY);
  }
}

WORD ScannerDS::SetLog(CErrorLog* log) {
  m_pLog = log;
  if (m_bLoaded && m_pDevice) m_pDevice->m_pLog = log;
  return 1;
}

DWORD ScannerDS::GetLastError() {
  DWORD code = m_dwLastError;
  if (m_bLoaded) {
    m_dwLastError = 0;
    if (m_pDevice) m_pDevice->m_dwError = 0;
  }
  return code;
}

// ---------------------------------------------------------------------------
// Field methods

DWORD ScannerDS::GetStdRes(DWORD** list) {
  if (list) *list = nullptr;
  RequireLoaded(IDS_SDS_GETSTDRES);
  if (list) *list = m_pDevice->m_pStdRes;
  return m_pDevice->m_nStdRes;
}

DWORD ScannerDS::GetCustRes(DWORD** list) {
  if (list) *list = nullptr;
  RequireLoaded(IDS_SDS_GETCUSTRES);
  if (list) *list = m_pDevice->m_pCustomRes;
  return m_pDevice->m_nCustomRes;
}

WORD ScannerDS::GetScannerType() {
  RequireLoaded(IDS_SDS_GETSCANNERTYPE);
  return m_pDevice->m_wScannerType;
}

DWORD ScannerDS::GetBedSize() {
  RequireLoaded(IDS_SDS_GETBEDSIZE);
  return m_pDevice->m_dwBedSize;
}

DWORD ScannerDS::GetMinSize() {
  RequireLoaded(IDS_SDS_GETMINSIZE);
  return m_pDevice->m_dwMinSize;
}

DWORD ScannerDS::GetBWDepth() {
  RequireLoaded(IDS_SDS_GETBWDEPTH);
  return m_pDevice->m_dwBWDepth;
}

DWORD ScannerDS::GetGrayScaleDepth() {
  RequireLoaded(IDS_SDS_GETGRAYSCALEDEPTH);
  return m_pDevice->m_dwGrayDepth;
}

DWORD ScannerDS::GetColorDepth() {
  RequireLoaded(IDS_SDS_GETCOLORDEPTH);
  return m_pDevice->m_dwColorDepth;
}

DWORD ScannerDS::GetTransformCaps() {
  RequireLoaded(IDS_SDS_GETTRANSFORMCAPS);
  return m_pDevice->m_dwTransformCaps;
}

const char* ScannerDS::GetVendorID() {
  RequireLoaded(IDS_SDS_GETVENDORID);
  return m_pDevice->m_pszVendorID;
}

const char* ScannerDS::GetProductID() {
  RequireLoaded(IDS_SDS_GETPRODUCTID);
  return m_pDevice->m_pszProductID;
}

WORD ScannerDS::SetWindow(DeviceWindow window) {
  RequireLoaded(IDS_SDS_SETWINDOW);
  m_pDevice->m_window = window;
  return 1;
}

WORD ScannerDS::SetColorMode(WORD mode, DWORD depthFlag) {
  RequireLoaded(IDS_SDS_SETCOLORMODE);
  m_dwLastError = CZScannerDSException::EX_INVALID_PARAMS;
  DWORD mask;
  switch (mode) {
    case 0: mask = m_pDevice->m_dwBWDepth; break;
    case 1: mask = m_pDevice->m_dwGrayDepth; break;
    case 2: mask = m_pDevice->m_dwColorDepth; break;
    default: Throw(CZScannerDSException::EX_INVALID_PARAMS, IDS_SDS_SETCOLORMODE);
  }
  if ((depthFlag & mask) == 0) Throw(CZScannerDSException::EX_INVALID_PARAMS, IDS_SDS_SETCOLORMODE);
  m_dwLastError = 0;
  m_pDevice->m_wColorMode = mode;
  m_pDevice->m_dwColorBits = depthFlag;
  return 1;
}

WORD ScannerDS::SetInterleave(DWORD interleave) {
  RequireLoaded(IDS_SDS_SETINTERLEAVE);
  // As with the transform: none, or one the device can deliver.
  if (interleave != 0 && (interleave & m_pDevice->m_dwInterleaveCaps) == 0) {
    m_dwLastError = CZScannerDSException::EX_INVALID_PARAMS;
    Throw(CZScannerDSException::EX_INVALID_PARAMS, IDS_SDS_SETINTERLEAVE);
  }
  m_pDevice->m_dwInterleave = interleave;
  return 1;
}

WORD ScannerDS::SetRes(DWORD resolution) {
  RequireLoaded(IDS_SDS_SETRES);
  DWORD previous = m_pDevice->m_dwResolution;
  bool found = false;
  const CDeviceDriver& d = *m_pDevice;
  if (d.m_pStdRes && afx::IsReadable(d.m_pStdRes, d.m_nStdRes * sizeof(DWORD)))
    for (DWORD i = 0; i < d.m_nStdRes && !found; ++i) found = d.m_pStdRes[i] == resolution;
  if (!found && d.m_pCustomRes && afx::IsReadable(d.m_pCustomRes, d.m_nCustomRes * sizeof(DWORD)))
    for (DWORD i = 0; i < d.m_nCustomRes && !found; ++i) found = d.m_pCustomRes[i] == resolution;
  if (!found) {
    m_dwLastError = CZScannerDSException::EX_INVALID_PARAMS;
    Throw(CZScannerDSException::EX_INVALID_PARAMS, IDS_SDS_SETRES);
  }
  m_pDevice->m_dwResolution = resolution;
  RescaleWindow(previous);
  return 1;
}

void ScannerDS::RescaleWindow(DWORD previous) {
  DWORD current = m_pDevice->m_dwResolution;
  DeviceWindow& w = m_pDevice->m_window;
  w.left = Rescale(w.left, HIWORD(previous), HIWORD(current));
  w.right = Rescale(w.right, HIWORD(previous), HIWORD(current));
  w.top = Rescale(w.top, LOWORD(previous), LOWORD(current));
  w.bottom = Rescale(w.bottom, LOWORD(previous), LOWORD(current));
}

WORD ScannerDS::SetTransform(DWORD transform) {
  RequireLoaded(IDS_SDS_SETTRANSFORM);
  if (transform != 0 && (transform & m_pDevice->m_dwTransformCaps) == 0) {
    m_dwLastError = CZScannerDSException::EX_INVALID_PARAMS;
    Throw(CZScannerDSException::EX_INVALID_PARAMS, IDS_SDS_SETTRANSFORM);
  }
  m_pDevice->m_dwTransform = transform;
  return 1;
}

WORD ScannerDS::SetADFMode(WORD mode) {
  RequireLoaded(IDS_SDS_SETADFMODE);
  if (m_pDevice->m_wScannerType & (0x4 | 0x2)) {
    m_pDevice->m_wADFMode = mode;
    return 1;
  }
  if (mode == 0) return 1;
  m_dwLastError = CZScannerDSException::EX_INVALID_PARAMS;
  Throw(CZScannerDSException::EX_INVALID_PARAMS, IDS_SDS_SETADFMODE);
}

WORD ScannerDS::GetADFMode() {
  RequireLoaded(IDS_SDS_GETADFMODE);
  return m_pDevice->m_wADFMode;
}

DeviceWindow ScannerDS::GetWindow() {
  RequireLoaded(IDS_SDS_GETWINDOW);
  return m_pDevice->m_window;
}

void ScannerDS::SetProgressObject(ProgressObjectRecord* progress, PFNCHECKPROGRESSSTATUS callback) {
  RequireLoaded(IDS_SDS_SETPROGRESSOBJECT);
  m_pDevice->m_pProgress = progress;
  m_pDevice->m_pfnCheckProgress = callback;
}

WORD ScannerDS::GetConditionCode() {
  RequireLoaded(IDS_SDS_GETCONDITIONCODE);
  return m_pDevice->m_wConditionCode;
}

WORD ScannerDS::GetTabPageCount() {
  RequireLoaded(IDS_SDS_GETTABPAGECOUNT);
  const CPageListNode* first = m_pDevice->m_pPageList;
  return afx::IsReadable(first) ? first->m_nCount : 0;
}

void ScannerDS::GetPageNames(char** names) {
  RequireLoaded(IDS_SDS_GETPAGENAMES);
  const CPageListNode* node = m_pDevice->m_pPageList;
  if (!names || !afx::IsReadable(node)) return;
  WORD count = node->m_nCount;
  // Only as far as the nodes go, whatever the count says.
  for (WORD i = 0; i < count && afx::IsReadable(node) && node->m_pNext; ++i, node = node->m_pNext)
    names[i] = node->m_pszName;
}

void ScannerDS::GetTabPages(CObject** pages) {
  RequireLoaded(IDS_SDS_GETTABPAGES);
  const CPageListNode* node = m_pDevice->m_pPageList;
  if (!pages || !afx::IsReadable(node)) return;
  WORD count = node->m_nCount;
  for (WORD i = 0; i < count && afx::IsReadable(node) && node->m_pNext; ++i, node = node->m_pNext)
    pages[i] = node->m_pPage;
}

// A name count is only as good as the published array behind it.
WORD ScannerDS::GetNum256ColorHalftones() {
  RequireLoaded(IDS_SDS_GETNUM256COLORHALFTONES);
  return m_pDevice->m_pColorHalftones ? m_pDevice->m_nColorHalftones : 0;
}

char** ScannerDS::Get256ColorHalftones() {
  RequireLoaded(IDS_SDS_GET256COLORHALFTONES);
  return m_pDevice->m_pColorHalftones;
}

WORD ScannerDS::GetNumBWHalftones() {
  RequireLoaded(IDS_SDS_GETNUMBWHALFTONES);
  return m_pDevice->m_pBWHalftones ? m_pDevice->m_nBWHalftones : 0;
}

char** ScannerDS::GetBWHalftones() {
  RequireLoaded(IDS_SDS_GETBWHALFTONES);
  return m_pDevice->m_pBWHalftones;
}

void ScannerDS::Set256ColorHalftone(WORD index) {
  RequireLoaded(IDS_SDS_SET256COLORHALFTONE);
  m_pDevice->m_nColorHalftone = index;
}

void ScannerDS::SetBWHalftone(WORD index) {
  RequireLoaded(IDS_SDS_SETBWHALFTONE);
  m_pDevice->m_nBWHalftone = index;
}

WORD ScannerDS::GetNumADFPageSizes() {
  RequireLoaded(IDS_SDS_GETNUMADFPAGESIZES);
  return m_pDevice->m_pPaperSizes ? m_pDevice->m_nPaperSizes : 0;
}

char** ScannerDS::GetADFPageSizeNames() {
  RequireLoaded(IDS_SDS_GETADFPAGESIZENAMES);
  return m_pDevice->m_pPaperSizes;
}

// ---------------------------------------------------------------------------
// Entry methods

template <class Fn, class... Args>
auto ScannerDS::Call(int entry, UINT culpritId, Args... args) {
  RequireLoaded(culpritId);
  Fn fn = EntryAs<Fn>(m_pfnEntry[entry]);
  if constexpr (std::is_void_v<decltype(fn(args...))>) {
    fn(args...);
    CheckDevice(culpritId);
  } else {
    auto result = fn(args...);
    CheckDevice(culpritId);
    return result;
  }
}

DWORD ScannerDS::GetColorInterleave() {
  return Call<DEVFUNC4>(kFunc4, IDS_SDS_GETCOLORINTERLEAVE, m_pDevice);
}

WORD ScannerDS::GetNumPages() { return Call<DEVFUNC3>(kFunc3, IDS_SDS_GETNUMPAGES, m_pDevice); }

WORD ScannerDS::StartScan() {
  WORD r = Call<DEVFUNC5>(kFunc5, IDS_SDS_STARTSCAN, m_pDevice);
  m_bScanning = 1;
  return r;
}

DWORD ScannerDS::GetAvailBytes() { return Call<DEVFUNC6>(kFunc6, IDS_SDS_GETAVAILBYTES, m_pDevice); }

DWORD ScannerDS::Read(void* buffer, DWORD count) {
  return Call<DEVFUNC7>(kFunc7, IDS_SDS_READ, m_pDevice, buffer, count);
}

WORD ScannerDS::StopScan() {
  WORD r = Call<DEVFUNC8>(kFunc8, IDS_SDS_STOPSCAN, m_pDevice);
  m_bScanning = 0;
  return r;
}

void ScannerDS::CreatePages(CTabPageDialog* host) { Call<DEVFUNC9>(kFunc9, IDS_SDS_CREATEPAGES, m_pDevice, host); }

WORD ScannerDS::CreateControls(CObject* page, int x, int y, CWnd* parent) {
  return Call<DEVFUNC10>(kFunc10, IDS_SDS_CREATECONTROLS, page, x, y, parent);
}

WORD ScannerDS::DestroyControls(CObject* page) { return Call<DEVFUNC11>(kFunc11, IDS_SDS_DESTROYCONTROLS, page); }

void ScannerDS::SettingsDoData(CObject* page, CDataExchange* exchange) {
  Call<DEVFUNC12>(kFunc12, IDS_SDS_SETTINGSDODATA, page, exchange);
}

WORD ScannerDS::OnCommandMsg(CObject* page, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return Call<DEVFUNC13>(kFunc13, IDS_SDS_ONCOMMANDMSG, page, id, code, extra, handlerInfo);
}

WORD ScannerDS::Negotiate(WORD msg, pTW_CAPABILITY capability) {
  return Call<DEVFUNC14>(kFunc14, IDS_SDS_NEGOTIATE, m_pDevice, msg, capability);
}

WORD ScannerDS::GetThumbCount() { return Call<DEVFUNC16>(kFunc16, IDS_SDS_GETTHUMBCOUNT, m_pDevice); }

WORD ScannerDS::GetThumbImage(WORD index) {
  return Call<DEVFUNC15>(kFunc15, IDS_SDS_GETTHUMBIMAGE, m_pDevice, index);
}

LRESULT ScannerDS::ProcessExtraMsg(CObject* page, UINT message, WPARAM wParam, LPARAM lParam) {
  return Call<DEVFUNC17>(kFunc17, IDS_SDS_PROCESSEXTRAMSG, page, message, wParam, lParam);
}

void ScannerDS::ProcessNotification(CObject* page, WORD code, WORD wParam, DWORD lParam) {
  Call<DEVFUNC18>(kFunc18, IDS_SDS_PROCESSNOTIFICATION, page, code, wParam, lParam);
}

void ScannerDS::SetADFPageSize(WORD index) { Call<DEVFUNC19>(kFunc19, IDS_SDS_SETADFPAGESIZE, m_pDevice, index); }

// ---------------------------------------------------------------------------
// Without the loaded test

DWORD ScannerDS::GetCurrentRes() const { return m_pDevice ? m_pDevice->m_dwResolution : 0; }

void ScannerDS::SetYield(WORD flag) {
  if (m_pDevice) m_pDevice->m_wScsiMode = flag;
}
