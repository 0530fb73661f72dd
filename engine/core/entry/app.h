// The engine's one application object: started on the first call into the
// library, ended when the library is freed. It owns the engine-wide logs,
// names the profile file and keeps one data-source instance per calling
// application task.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "twain.h"

class CDataSourceInstance;
class CErrorLog;
class CWnd;
class CTwainLogFormatter;

// The library application object of the class library: InitInstance on the
// first call into the library, ExitInstance when it is freed.
class CLibraryApp {
 public:
  CLibraryApp() = default;
  virtual ~CLibraryApp() = default;
  CLibraryApp(const CLibraryApp&) = delete;
  CLibraryApp& operator=(const CLibraryApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  // The walk of one message from its window up through its parents.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void WinHelp(DWORD data, UINT command);

  // The colours dialogs are painted with.
  void SetDialogBkColor(COLORREF background, COLORREF text);
  COLORREF GetDialogBkColor() const { return m_crDialogBk; }
  COLORREF GetDialogTextColor() const { return m_crDialogText; }

  // The framework's standard profile settings (recent files, preview pages):
  // nothing of it is used by the engine.
  void LoadStdProfileSettings() {}

  HINSTANCE m_hInstance = nullptr;

 private:
  COLORREF m_crDialogBk = RGB(192, 192, 192);
  COLORREF m_crDialogText = RGB(0, 0, 0);
};

// An application object that serves several tasks: a map from the task
// handle to that task's instance (a task may be present with none).
class CMultiTaskApp : public CLibraryApp {
 public:
  ~CMultiTaskApp() override = default;

  virtual CDataSourceInstance* CreateTaskInstance(HTASK task);
  virtual void DeleteTaskInstance(CDataSourceInstance* instance);

  // 1 always: a task not yet in the map gets an instance (or none, when
  // creating it fails) and a task-exit notification; a task present without
  // an instance tries to create one again.
  WORD AddTask(HTASK task);
  CDataSourceInstance* FindTask(HTASK task) const;
  bool HasTask(HTASK task) const;
  void RemoveTask(HTASK task);
  void RemoveAllTasks();
  size_t TaskCount() const { return m_tasks.size(); }

 private:
  std::map<HTASK, CDataSourceInstance*> m_tasks;
};

class CDataSourceApp : public CMultiTaskApp {
 public:
  CDataSourceApp() = default;
  ~CDataSourceApp() override = default;

  BOOL InitInstance() override;
  int ExitInstance() override;
  CDataSourceInstance* CreateTaskInstance(HTASK task) override;
  void DeleteTaskInstance(CDataSourceInstance* instance) override;

  // REGISTER: keeps copies of the application's identity, the device-module
  // path and the product name, adds the current task and refreshes its
  // instance's device-module path. Answers 1.
  WORD Register(pTW_IDENTITY identity, const char* path, const char* product);

  void CreateLogs();
  void SetProfileName();

  CErrorLog* GetErrorLog() const { return m_pErrorLog; }
  CTwainLogFormatter* GetTwainLog() const { return m_pTwainLog; }

  // The commands ID_CONTEXT_HELP and ID_HELP end here without effect.
  BOOL OnCommand(UINT id);

  // The main-window object (no window of its own) while the library runs.
  CWnd* GetMainWndObject() const { return m_pMainWnd; }

 private:
  CWnd* m_pMainWnd = nullptr;
  TW_IDENTITY m_regIdentity = {};       // copy of the latest REGISTER's identity
  bool m_bRegIdentityValid = false;     // it was readable
  std::string m_strRegPath;             // device-module path of the latest REGISTER
  std::string m_strRegProduct;          // product name of the latest REGISTER
  CErrorLog* m_pErrorLog = nullptr;
  CTwainLogFormatter* m_pTwainLog = nullptr;
};

// The library's application object.
CDataSourceApp& TheApp();
// Starts the application object on the first call into the library.
void EnsureAppStarted();
// Whether InitInstance has run (and ExitInstance has not).
bool AppStarted();
// Runs ExitInstance when the library is freed (from DllMain, lpReserved
// null, only when the object was started).
void EndApp();

// Writes one text to the engine's error log (dropped while the log is
// disabled or absent).
void EngineLog(const char* text);
void EngineLog(const std::string& text);
// The engine's log object (null before start-up).
CErrorLog* EngineErrorLog();
CTwainLogFormatter* EngineTwainLog();

// One call at a time inside the library: every export holds this lock for
// its whole body. Library-wide state (the task map, the registered texts,
// the current profile section, the logs) is touched only under it. The lock
// is recursive: a call that comes back into the library from inside a call
// (a window procedure run by a message pump, a notification) goes on.
class CEntryLock {
 public:
  CEntryLock();
  ~CEntryLock();
  CEntryLock(const CEntryLock&) = delete;
  CEntryLock& operator=(const CEntryLock&) = delete;

  // From DllMain at attach and detach.
  static void Initialize();
  static void Destroy();
};

// Library-wide switches set by the applications that open the source.
// Yielding: 1 until an application (or the profile) switches it off; never
// switched on again while the library stays loaded.
WORD GetEngineYield();
void DisableEngineYield();
// Permission to move a window message to the private stack (the switch
// itself is not needed on a flat 32-bit stack).
WORD GetStackSwitchPermission();
void SetStackSwitchPermission(WORD permission);
