#include "entry/app.h"

#include <cstring>
#include <memory>

#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/wnd.h"
#include "entry/instance.h"
#include "ctl3d/ctl3d.h"
#include "engine/progressdlg.h"
#include "entry/texts.h"
#include "except/zexception.h"
#include "support/error_log.h"
#include "support/profile.h"
#include "support/twain_log.h"
#include "win16/toolhelp.h"

extern "C" BOOL WINAPI DsTaskNotify(WORD id, DWORD data);

namespace {

CDataSourceApp s_app;
bool s_started = false;

CRITICAL_SECTION s_lock;
bool s_lockReady = false;

int16_t s_yield = 1;
WORD s_stackSwitch = 0;

// The framework commands that end at the application object.
const UINT kIdContextHelp = 0xE144;
const UINT kIdHelp = 0xE145;

// A text the caller passed, copied while it is readable; empty otherwise.
std::string CallerText(const char* text) {
  if (!afx::IsReadableText(text, MAX_PATH)) return std::string();
  return std::string(text, strnlen(text, MAX_PATH));
}

}  // namespace

// ---------------------------------------------------------------------------
// CLibraryApp

BOOL CLibraryApp::PreTranslateMessage(MSG* msg) {
  // The framework's walk: from the message's window up through its parents
  // to the main window, each window object of this library offered the
  // message (a dialog takes its keyboard navigation, F1 its help).
  CWnd* main = afx::GetMainWnd();
  if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg)) return TRUE;
  // A dialog of this library that no window object holds still gets its
  // keyboard and mouse input through the dialog manager.
  bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  for (HWND hwnd = msg->hwnd; hwnd && IsWindow(hwnd); hwnd = GetParent(hwnd)) {
    char cls[16] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    bool ours = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)) == m_hInstance;
    if (ours && std::strcmp(cls, "#32770") == 0 && !CWnd::FromHandlePermanent(hwnd) && IsDialogMessageA(hwnd, msg))
      return TRUE;
    if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}

void CLibraryApp::WinHelp(DWORD data, UINT command) {
  std::string help = zb::ProfileNameFromModulePath(afx::ModulePath());
  if (help.size() >= 3) help.replace(help.size() - 3, 3, "hlp");
  ::WinHelpA(::GetActiveWindow(), help.c_str(), command, data);
}

void CLibraryApp::SetDialogBkColor(COLORREF background, COLORREF text) {
  m_crDialogBk = background;
  m_crDialogText = text;
}

// ---------------------------------------------------------------------------
// CMultiTaskApp

CDataSourceInstance* CMultiTaskApp::CreateTaskInstance(HTASK) { return nullptr; }

void CMultiTaskApp::DeleteTaskInstance(CDataSourceInstance*) {}

WORD CMultiTaskApp::AddTask(HTASK task) {
  auto it = m_tasks.find(task);
  if (it != m_tasks.end()) {
    // A task whose instance could not be made gets another try, instead of
    // failing every call until it ends.
    if (!it->second) it->second = CreateTaskInstance(task);
    return 1;
  }
  CDataSourceInstance*& slot = zb::GuardMemory([&]() -> CDataSourceInstance*& { return m_tasks[task]; });
  slot = CreateTaskInstance(task);
  NotifyRegister(task, DsTaskNotify, NF_NORMAL);
  return 1;
}

CDataSourceInstance* CMultiTaskApp::FindTask(HTASK task) const {
  auto it = m_tasks.find(task);
  return it == m_tasks.end() ? nullptr : it->second;
}

bool CMultiTaskApp::HasTask(HTASK task) const { return m_tasks.count(task) != 0; }

void CMultiTaskApp::RemoveTask(HTASK task) {
  auto it = m_tasks.find(task);
  if (it == m_tasks.end()) return;
  CDataSourceInstance* instance = it->second;
  // The entry goes first, so that nothing run while the instance is being
  // destroyed can meet it half destroyed.
  m_tasks.erase(it);
  DeleteTaskInstance(instance);
  NotifyUnRegister(task);
}

void CMultiTaskApp::RemoveAllTasks() {
  size_t count = m_tasks.size();
  for (size_t i = 0; i < count && !m_tasks.empty(); ++i) RemoveTask(m_tasks.begin()->first);
  m_tasks.clear();
}

// ---------------------------------------------------------------------------
// CDataSourceApp

BOOL CDataSourceApp::InitInstance() {
  afx::CatchAllVoid([&] {
    try {
      // The 3-D look of the library's dialogs, with automatic subclassing.
      if (!CTL3DENABLED()) {
        CTL3DREGISTER(m_hInstance);
        CTL3DAUTOSUBCLASS(m_hInstance);
      }
      BindYieldFlag(&s_yield);
      SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
      // A window object without a window, so that code asking for the main
      // window finds one.
      if (!m_pMainWnd) m_pMainWnd = zb::GuardMemory([] { return new CWnd; });
      afx::SetMainWnd(m_pMainWnd);
      SetProfileName();
      CreateLogs();
      SetDialogBkColor(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNTEXT));
      LoadStdProfileSettings();
      EngineLog(texts::kInitialized);
    } catch (...) {
      EngineLog(texts::kExceptionCaught);
      throw;
    }
  });
  return TRUE;
}

int CDataSourceApp::ExitInstance() {
  afx::CatchAllVoid([&] {
    try {
      EngineLog(texts::kExitingCleanly);
      if (afx::GetMainWnd() == m_pMainWnd) afx::SetMainWnd(nullptr);
      delete m_pMainWnd;
      m_pMainWnd = nullptr;
      RemoveAllTasks();
      if (CTL3DENABLED()) CTL3DUNREGISTER(m_hInstance);
    } catch (...) {
      EngineLog(texts::kExceptionCaught);
      throw;
    }
  });
  // The logs go last: everything before may still write to them.
  delete m_pTwainLog;
  m_pTwainLog = nullptr;
  CErrorLog* log = m_pErrorLog;
  m_pErrorLog = nullptr;
  delete log;
  return 0;
}

void CDataSourceApp::CreateLogs() {
  zb::GuardMemory([&] {
    if (!m_pErrorLog) m_pErrorLog = new CErrorLog;
    if (!m_pTwainLog) m_pTwainLog = new CTwainLogFormatter;
  });
  m_pTwainLog->SetLog(m_pErrorLog);
}

void CDataSourceApp::SetProfileName() { zb::SetProfileNameFromModule(); }

BOOL CDataSourceApp::OnCommand(UINT id) { return id == kIdContextHelp || id == kIdHelp; }

WORD CDataSourceApp::Register(pTW_IDENTITY identity, const char* path, const char* product) {
  // Copies, not the caller's pointers: the texts live in the stub and the
  // identity in the application, and either may be gone by the time an
  // instance is made from them.
  m_bRegIdentityValid = afx::IsReadable(identity, sizeof(TW_IDENTITY));
  if (m_bRegIdentityValid)
    std::memcpy(&m_regIdentity, identity, sizeof m_regIdentity);
  else
    std::memset(&m_regIdentity, 0, sizeof m_regIdentity);
  zb::GuardMemory([&] {
    m_strRegPath = CallerText(path);
    m_strRegProduct = CallerText(product);
  });
  HTASK task = GetCurrentTask();
  WORD result = AddTask(task);
  if (result) {
    if (CDataSourceInstance* instance = FindTask(task)) instance->SetDriverPath(m_strRegPath);
  }
  return result;
}

CDataSourceInstance* CDataSourceApp::CreateTaskInstance(HTASK) {
  return afx::CatchAll<CDataSourceInstance*>(
      nullptr,
      [&] {
        EngineLog(texts::kScannerLibrary + m_strRegPath);
        EngineLog(texts::kScannerProduct + m_strRegProduct);
        std::unique_ptr<CDataSourceInstance> instance(zb::NewOrThrow<CDataSourceInstance>());
        instance->SetDriverPath(m_strRegPath);
        SetProfileSection(m_strRegPath.c_str());
        instance->BuildSourceIdentity(m_strRegProduct.c_str());
        instance->SetAppId(m_bRegIdentityValid ? m_regIdentity.Id : 0);
        return instance.release();
      },
      [] { EngineLog(texts::kExceptionCaught); });
}

void CDataSourceApp::DeleteTaskInstance(CDataSourceInstance* instance) {
  afx::CatchAllVoid([&] {
    try {
      if (afx::IsReadable(instance)) delete instance;
    } catch (...) {
      EngineLog(texts::kExceptionCaught);
      throw;
    }
  });
}

// ---------------------------------------------------------------------------
// The library's application object and its lock

CDataSourceApp& TheApp() { return s_app; }

void EnsureAppStarted() {
  if (s_started) return;
  s_started = true;
  s_app.m_hInstance = afx::ThisModule();
  s_app.InitInstance();
}

bool AppStarted() { return s_started; }

void EndApp() {
  if (!s_started) return;
  s_started = false;
  afx::CatchAllVoid([] { s_app.ExitInstance(); });
}

void EngineLog(const char* text) {
  if (CErrorLog* log = s_app.GetErrorLog()) log->WriteLine(text);
}

void EngineLog(const std::string& text) { EngineLog(text.c_str()); }

CErrorLog* EngineErrorLog() { return s_app.GetErrorLog(); }

CTwainLogFormatter* EngineTwainLog() { return s_app.GetTwainLog(); }

CEntryLock::CEntryLock() {
  if (s_lockReady) EnterCriticalSection(&s_lock);
}

CEntryLock::~CEntryLock() {
  if (s_lockReady) LeaveCriticalSection(&s_lock);
}

void CEntryLock::Initialize() {
  if (s_lockReady) return;
  InitializeCriticalSection(&s_lock);
  s_lockReady = true;
}

void CEntryLock::Destroy() {
  if (!s_lockReady) return;
  s_lockReady = false;
  DeleteCriticalSection(&s_lock);
}

WORD GetEngineYield() { return (WORD)s_yield; }

void DisableEngineYield() { s_yield = 0; }

WORD GetStackSwitchPermission() { return s_stackSwitch; }

void SetStackSwitchPermission(WORD permission) { s_stackSwitch = permission; }
