// The tests' device module (see devtest.h): a scanner class on the
// framework, scripted through its profile and traced to a file beside it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "afx/object.h"
#include "devframe/devicedriver.h"
#include "devframe/driverlog.h"
#include "devframe/exports.h"
#include "devframe/pageentry.h"
#include "devtest.h"
#include "devtest_scan_device.h"
#include "devtest_ids.h"
#include "except/driver_exception.h"
#include "except/zexception.h"
#include "support/profile.h"

namespace {

char g_tracePath[MAX_PATH + 8];

// One line to the trace, kernel32 only (DllMain writes it too). A trace
// that cannot be written is no failure of the module: the test then finds
// the line missing.
void TraceRaw(const char* text) {
  if (!g_tracePath[0]) return;
  HANDLE f = CreateFileA(g_tracePath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  CloseHandle(f);
}

void Trace(const std::string& line) { TraceRaw((line + "\n").c_str()); }

std::string Script(const char* key) { return zb::ProfileGetString(DEVTEST_SCRIPT_SECTION, key, ""); }

DWORD Number(const std::string& text) { return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 0)); }

// Numbers separated by commas, blanks or 'x'.
std::vector<DWORD> Numbers(const std::string& text) {
  std::vector<DWORD> out;
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    unsigned long v = std::strtoul(p, &end, 0);
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(static_cast<DWORD>(v));
    p = end;
  }
  return out;
}

std::vector<std::string> Names(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type bar = text.find('|', start);
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

std::string Str(DWORD v) { return std::to_string(static_cast<unsigned long>(v)); }

bool HasKey(const char* key) { return !Script(key).empty(); }

// A page of the test module: it answers the page entry points and traces
// each call.
class CTestPage : public CObject, public CPageEntryTarget {
 public:
  CTestPage(const std::string& name, bool throwing, LRESULT messageResult)
      : m_name(name), m_bThrow(throwing), m_messageResult(messageResult) {}
  ~CTestPage() override { Trace("page " + m_name + " delete"); }

  WORD CreateControls(int x, int y, CWnd* parent) override {
    Call("CreateControls " + std::to_string(x) + " " + std::to_string(y) + (parent ? " parent" : " none"));
    return 1;
  }
  WORD DestroyControls() override {
    Call("DestroyControls");
    return 1;
  }
  void SettingsDoData(CDataExchange* exchange) override {
    Call(std::string("SettingsDoData") + (exchange ? " exchange" : " none"));
  }
  BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override {
    Call("OnCmdMsg " + std::to_string(id) + " " + std::to_string(code));
    return id == 100;
  }
  LRESULT ProcessExtraMsg(UINT message, WPARAM wParam, LPARAM lParam) override {
    Call("ProcessExtraMsg " + Str(message) + " " + Str(static_cast<DWORD>(wParam)) + " " +
         Str(static_cast<DWORD>(lParam)));
    return m_messageResult;
  }
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override {
    Call("ProcessNotification " + Str(code) + " " + Str(wParam) + " " + Str(lParam));
  }

 private:
  void Call(const std::string& what) {
    Trace("page " + m_name + " " + what);
    if (m_bThrow) throw new CZDriverException(nullptr, 10, "page failure", "CTestPage");
  }

  std::string m_name;
  bool m_bThrow;
  LRESULT m_messageResult;
};

class CTestScanner : public CDeviceDriver {
 public:
  explicit CTestScanner(const char* engineName) : CDeviceDriver(engineName) {
    if (m_dwError) return;
    try {
      Configure();
    } catch (CException* e) {
      m_dwError = 0x400;
      if (e) e->Delete();
    } catch (...) {
      m_dwError = 0x400;
    }
  }
  ~CTestScanner() override { Trace("destroy"); }

  WORD GetNumPages() override {
    Enter("GetNumPages");
    if (m_bTraceYield) Trace("yield " + Str(m_wScsiMode));
    return static_cast<WORD>(m_numPages);
  }
  DWORD GetColorInterleave() override {
    Enter("GetColorInterleave");
    return m_bInterleaveSet ? m_interleave : CDeviceDriver::GetColorInterleave();
  }
  WORD StartScan() override {
    Enter("StartScan");
    m_position = 0;
    m_scan.Start(*this, m_bInterleaveSet ? m_interleave : m_dwInterleaveCaps, Trace);
    return 1;
  }
  DWORD GetAvailBytes() override {
    Enter("GetAvailBytes");
    return ScanBytes() - m_position;
  }
  DWORD Read(void* buffer, DWORD count) override {
    Enter("Read", Str(count), false);  // traced with its result below
    m_scan.BeforeRead(Trace);
    if (ProgressAbortWord(m_pProgress)) {
      Trace("Read " + Str(count) + " cancelled");
      zb::Raise(CreateExceptionById(11, "cancelled", IDS_DEVTEST_CULPRIT));
    }
    BYTE* p = static_cast<BYTE*>(buffer);
    DWORD wanted = count;
    if (m_lineBytes) p = RestorePartialLine(p, &wanted);
    DWORD n = ScanBytes() - m_position;
    if (n > wanted) n = wanted;
    if (m_readChunk && n > m_readChunk) n = m_readChunk;
    if (m_scan.Active())
      m_scan.Copy(m_position, p, n);
    else
      for (DWORD i = 0; i < n; ++i) p[i] = static_cast<BYTE>((m_position + i) % 251);
    m_position += n;
    DWORD delivered = m_lineBytes ? KeepPartialLine(p, n, m_lineBytes) : n;
    Trace("Read " + Str(count) + " -> " + Str(delivered));
    if (m_pfnCheckProgress) m_pfnCheckProgress(static_cast<int32_t>(m_position), static_cast<int32_t>(ScanBytes()), m_pProgress);
    return delivered;
  }
  WORD StopScan() override {
    Enter("StopScan");
    return 1;
  }
  WORD CreatePages(CTabPageDialog* host) override {
    Enter("CreatePages");
    if (m_bTraceHost) {
      char line[32];
      std::snprintf(line, sizeof line, "host %lx", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(host)));
      Trace(line);
    }
    bool throwing = Number(Script("PageThrow")) != 0;
    std::string result = Script("PageMessageResult");
    LRESULT messageResult = result.empty() ? -1 : static_cast<LRESULT>(std::strtol(result.c_str(), nullptr, 0));
    for (const std::string& name : Names(Script("Pages"))) {
      CTestPage* page = new CTestPage(name, throwing, messageResult);
      if (!m_pPageList->Add(name.c_str(), page)) delete page;
    }
    return 1;
  }
  WORD Negotiate(WORD msg, pTW_CAPABILITY capability) override {
    Enter("Negotiate", Str(msg) + " " + Str(capability ? capability->Cap : 0));
    if (m_negotiate.size() >= 2) {
      m_wConditionCode = static_cast<WORD>(m_negotiate[1]);
      return static_cast<WORD>(m_negotiate[0]);
    }
    return CDeviceDriver::Negotiate(msg, capability);
  }
  WORD GetThumbImage(WORD index) override {
    Enter("GetThumbImage", Str(index));
    return CDeviceDriver::GetThumbImage(index);
  }
  WORD GetThumbCount() override {
    Enter("GetThumbCount");
    return CDeviceDriver::GetThumbCount();
  }
  WORD SetADFPageSize(WORD index) override {
    Enter("SetADFPageSize", Str(index));
    return CDeviceDriver::SetADFPageSize(index);
  }

 private:
  void Configure() {
    if (HasKey("ConstructError")) {
      m_dwError = Number(Script("ConstructError"));
      return;
    }
    if (HasKey("Vendor")) ReplaceText(&m_pszVendorID, Script("Vendor"));
    if (HasKey("Product")) ReplaceText(&m_pszProductID, Script("Product"));
    if (HasKey("ScannerType")) m_wScannerType = static_cast<WORD>(Number(Script("ScannerType")));
    std::vector<DWORD> v = Numbers(Script("BedSize"));
    if (v.size() >= 2) m_dwBedSize = MAKELONG(v[1], v[0]);
    v = Numbers(Script("MinSize"));
    if (v.size() >= 2) m_dwMinSize = MAKELONG(v[1], v[0]);
    if (HasKey("BWDepth")) m_dwBWDepth = Number(Script("BWDepth"));
    if (HasKey("GrayDepth")) m_dwGrayDepth = Number(Script("GrayDepth"));
    if (HasKey("ColorDepth")) m_dwColorDepth = Number(Script("ColorDepth"));
    if (HasKey("InterleaveCaps")) m_dwInterleaveCaps = Number(Script("InterleaveCaps"));
    if (HasKey("TransformCaps")) m_dwTransformCaps = Number(Script("TransformCaps"));
    v = Numbers(Script("Resolution"));
    if (v.size() >= 2) m_dwResolution = MAKELONG(v[1], v[0]);
    v = Numbers(Script("Window"));
    if (v.size() >= 4)
      m_window = {static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                  static_cast<int16_t>(v[3])};
    v = Numbers(Script("StdRes"));
    for (size_t i = 0; i + 1 < v.size(); i += 2) AddStdRes(static_cast<WORD>(v[i]), static_cast<WORD>(v[i + 1]));
    v = Numbers(Script("CustRes"));
    for (size_t i = 0; i + 1 < v.size(); i += 2) AddCustRes(static_cast<WORD>(v[i]), static_cast<WORD>(v[i + 1]));
    v = Numbers(Script("CustRange"));
    if (v.size() >= 6)
      AddCustResRange(static_cast<WORD>(v[0]), static_cast<WORD>(v[1]), static_cast<WORD>(v[2]),
                      static_cast<WORD>(v[3]), static_cast<WORD>(v[4]), static_cast<WORD>(v[5]));
    for (const std::string& n : Names(Script("ColorHalftones"))) AddColorHalftoneName(n.c_str());
    PublishColorHalftoneNames();
    for (const std::string& n : Names(Script("BWHalftones"))) AddBWHalftoneName(n.c_str());
    PublishBWHalftoneNames();
    for (const std::string& n : Names(Script("PaperSizes"))) AddADFPageSizeName(n.c_str());
    PublishADFPageSizeNames();
    m_numPages = Number(Script("NumPages"));
    if (HasKey("ThumbCount")) m_wCatalogCount = static_cast<WORD>(Number(Script("ThumbCount")));
    m_bInterleaveSet = HasKey("Interleave");
    m_interleave = Number(Script("Interleave"));
    m_imageBytes = Number(Script("ImageBytes"));
    m_readChunk = Number(Script("ReadChunk"));
    m_lineBytes = Number(Script("LineBytes"));
    m_negotiate = Numbers(Script("Negotiate"));
    m_bTraceYield = Number(Script("TraceYield")) != 0;
    m_bTraceHost = Number(Script("TraceHost")) != 0;
    m_scan.Configure([](const char* key) { return Numbers(Script(key)); });
  }

  // Bytes the scan delivers in all: the scripted picture's, else ImageBytes.
  DWORD ScanBytes() const { return m_scan.Active() ? m_scan.Size() : m_imageBytes; }

  static void ReplaceText(char** field, const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    delete[] *field;
    *field = copy;
  }

  // Traces the call and raises the scripted failure of the operation.
  void Enter(const char* op, const std::string& args = std::string(), bool traced = true) {
    if (traced) Trace(args.empty() ? std::string(op) : std::string(op) + " " + args);
    if (Number(Script((std::string("Throw.") + op).c_str())))
      throw std::runtime_error("scripted failure outside the exception family");
    std::string key = std::string("Fail.") + op;
    std::vector<DWORD> fail = Numbers(Script(key.c_str()));
    if (fail.empty() || fail[0] == 0) return;
    DWORD from = fail.size() >= 2 ? fail[1] : 1;
    DWORD& calls = m_calls[key];
    if (++calls < from) return;
    if (fail.size() >= 3 && calls >= from + fail[2]) return;
    Trace(std::string("fail ") + op + " " + Str(fail[0]));
    zb::Raise(CreateExceptionById(fail[0], "scripted failure", IDS_DEVTEST_CULPRIT));
  }

  DWORD m_numPages = 0;
  bool m_bInterleaveSet = false;
  DWORD m_interleave = 0;
  DWORD m_imageBytes = 0;
  DWORD m_position = 0;
  DWORD m_readChunk = 0;
  DWORD m_lineBytes = 0;
  bool m_bTraceYield = false;
  bool m_bTraceHost = false;
  std::vector<DWORD> m_negotiate;
  std::map<std::string, DWORD> m_calls;
  devscan::CScriptedScan m_scan;
};

}  // namespace

CDeviceDriver* CreateDeviceObject(const char* engineName) {
  Trace(std::string("create ") + (engineName ? engineName : "(null)"));
  return new CTestScanner(engineName);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(self);
    DWORD n = GetModuleFileNameA(self, g_tracePath, MAX_PATH);
    g_tracePath[n < MAX_PATH ? n : MAX_PATH] = '\0';
    char* dot = std::strrchr(g_tracePath, '.');
    char* slash = std::strrchr(g_tracePath, '\\');
    if (!dot || (slash && dot < slash)) dot = g_tracePath + std::strlen(g_tracePath);
    std::strcpy(dot, "." DEVTEST_TRACE_EXTENSION);
    TraceRaw("load\n");
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    TraceRaw("unload\n");
  }
  return TRUE;
}
