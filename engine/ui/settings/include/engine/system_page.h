// The engine's system page (template 6, the "About" tab): free resources,
// the temporary directory, the log (none or a file, which it can delete)
// and the about box. The directory and the log settings go to the main
// dialog as page notifications.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "pages/tabpage.h"

class ISystemServices {
 public:
  // The engine's log: mode (1 appends to a file) and file name.
  virtual WORD LogMode() = 0;
  virtual std::string LogFileName() = 0;
  // The acquisition job's temporary directory.
  virtual std::string TempDir() = 0;
  virtual WORD GdiFreePercent() = 0;
  virtual WORD UserFreePercent() = 0;
  virtual uint64_t LowMemory() = 0;
  // The file dialog for the log file and the directory dialog; true with a
  // choice, false when cancelled.
  virtual bool ChooseLogFile(HWND owner, std::string* path) = 0;
  virtual bool ChooseDirectory(HWND owner, std::string* directory) = 0;
  virtual void ShowAbout(HWND owner, const char* caption, const char* text) = 0;

 protected:
  ~ISystemServices() = default;
};

class CSystemPage : public CTABPage {
 public:
  CSystemPage(CTabPageDialog* host, ISystemServices* services);
  ~CSystemPage() override;

  void OnBeforeCreate() override;
  void OnInitPage() override;
  void ProcessNotification(WORD code, WORD wParam, DWORD lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;

  WORD LogOption() const { return m_nLogOption; }
  const std::string& LogFileName() const { return m_strLogFile; }
  const std::string& TempDir() const { return m_strTempDir; }
  bool IsActive() const;
  void RefreshResources();

 protected:
  void OnLogNone();
  void OnLogFile();
  void OnBrowseLogFile();
  void OnLogNameKillFocus();
  void OnBrowseTempDir();
  void OnAbout();
  void OnClearLog();

  DECLARE_MESSAGE_MAP()

 private:
  HWND Item(int id) const;
  void EnableItem(int id, bool enable);
  bool BrowseLogFile();

  ISystemServices* m_pServices;
  std::string m_strLogFile;
  std::string m_strTempDir;
  WORD m_nLogOption = 0;
  uint64_t m_nGdiShown = 0, m_nUserShown = 0, m_nLowShown = 0;
  WORD m_bFirstDisplay = 1;
};
