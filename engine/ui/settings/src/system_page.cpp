#include "engine/system_page.h"

#include <cstdint>
#include <cstdio>

#include "afx/ddx.h"
#include "afx/module.h"
#include "afx/seams.h"
#include "dialog_math.h"
#include "engine/settings_res.h"
#include "pages/notify_codes.h"

namespace {

// The notifications the page sends and answers.
using namespace pagenotify;

enum : WORD { kLogNone = 0, kLogToFile = 3 };
// Modes of the engine's log that kLogOptions asks for.
enum : WORD { kModeFile = 1, kModeOff = 3 };

std::string Percent(WORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d %%", value);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSystemPage, CTABPage)
  ON_BN_CLICKED(IDC_SYSTEM_LOG_NONE, CSystemPage::OnLogNone)
  ON_BN_CLICKED(IDC_SYSTEM_LOG_FILE, CSystemPage::OnLogFile)
  ON_BN_CLICKED(IDC_SYSTEM_LOG_BROWSE, CSystemPage::OnBrowseLogFile)
  ON_EN_KILLFOCUS(IDC_SYSTEM_LOG_NAME, CSystemPage::OnLogNameKillFocus)
  ON_BN_CLICKED(IDC_SYSTEM_TEMP_BROWSE, CSystemPage::OnBrowseTempDir)
  ON_BN_CLICKED(IDC_SYSTEM_ABOUT, CSystemPage::OnAbout)
  ON_BN_CLICKED(IDC_SYSTEM_LOG_CLEAR, CSystemPage::OnClearLog)
END_MESSAGE_MAP()

CSystemPage::CSystemPage(CTabPageDialog* host, ISystemServices* services)
    : CTABPage(IDD_SYSTEM, host), m_pServices(services) {
  m_nLogOption = m_pServices->LogMode() == kModeFile ? kLogToFile : kLogNone;
  m_strLogFile = m_pServices->LogFileName();
  m_strTempDir = m_pServices->TempDir();
  if (m_nLogOption == kLogToFile) NotifyParent(kLogOptions, kModeFile, PointerParam(m_strLogFile.c_str()));
  NotifyParent(kTempDir, 0, PointerParam(m_strTempDir.c_str()));
}

CSystemPage::~CSystemPage() = default;

HWND CSystemPage::Item(int id) const {
  HWND host = m_pHost ? m_pHost->m_hWnd : nullptr;
  return host && HasControls() ? ::GetDlgItem(host, id) : nullptr;
}

void CSystemPage::EnableItem(int id, bool enable) {
  if (HWND h = Item(id)) ::EnableWindow(h, enable ? TRUE : FALSE);
}

bool CSystemPage::IsActive() const { return HasControls() && m_pHost && m_pHost->GetCurrentPage() == this; }

void CSystemPage::OnBeforeCreate() {
  CTABPage::OnBeforeCreate();
  m_nGdiShown = m_nUserShown = m_nLowShown = 0;
}

void CSystemPage::OnInitPage() {
  if (!IsActive()) return;
  CTABPage::OnInitPage();
  if (m_nLogOption == kLogToFile) {
    CheckRadioButton(m_pHost->m_hWnd, IDC_SYSTEM_LOG_NONE, IDC_SYSTEM_LOG_FILE, IDC_SYSTEM_LOG_FILE);
    OnLogFile();
  } else {
    CheckRadioButton(m_pHost->m_hWnd, IDC_SYSTEM_LOG_NONE, IDC_SYSTEM_LOG_FILE, IDC_SYSTEM_LOG_NONE);
    OnLogNone();
  }
  if (m_bFirstDisplay) UpdateData(FALSE);
  m_bFirstDisplay = 0;
  RefreshResources();
}

void CSystemPage::DoDataExchange(CDataExchange* pDX) {
  CTABPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SYSTEM_LOG_NAME, m_strLogFile);
  DDX_Text(pDX, IDC_SYSTEM_TEMP_DIR, m_strTempDir);
}

void CSystemPage::RefreshResources() {
  if (!IsActive()) return;
  HWND host = m_pHost->m_hWnd;
  const WORD gdi = m_pServices->GdiFreePercent();
  if (m_nGdiShown == 0 || m_nGdiShown != gdi) {
    m_nGdiShown = gdi;
    SetDlgItemTextA(host, IDC_SYSTEM_GDI, ("Free GDI Heap:  " + Percent(gdi)).c_str());
  }
  const WORD user = m_pServices->UserFreePercent();
  if (m_nUserShown == 0 || m_nUserShown != user) {
    m_nUserShown = user;
    SetDlgItemTextA(host, IDC_SYSTEM_USER, ("Free User Heap:   " + Percent(user)).c_str());
  }
  const uint64_t low = m_pServices->LowMemory();
  if (m_nLowShown == 0 || m_nLowShown != low) {
    m_nLowShown = low;
    SetDlgItemTextA(host, IDC_SYSTEM_LOW_MEMORY, ("Free Low DOS Memory:  " + mainui::FormatThousands(low)).c_str());
  }
}

void CSystemPage::OnLogNone() {
  EnableItem(IDC_SYSTEM_LOG_NAME, false);
  EnableItem(IDC_SYSTEM_LOG_BROWSE, false);
  m_nLogOption = kLogNone;
  NotifyParent(kLogOptions, kModeOff, 0);
}

void CSystemPage::OnLogFile() {
  EnableItem(IDC_SYSTEM_LOG_NAME, true);
  EnableItem(IDC_SYSTEM_LOG_BROWSE, true);
  m_nLogOption = kLogToFile;
  UpdateData(FALSE);
  // A log needs a file: ask for one; giving up on the dialog means no log,
  // not the dialog again.
  if (m_strLogFile.empty() && !BrowseLogFile()) {
    if (HasControls())
      CheckRadioButton(m_pHost->m_hWnd, IDC_SYSTEM_LOG_NONE, IDC_SYSTEM_LOG_FILE, IDC_SYSTEM_LOG_NONE);
    OnLogNone();
    return;
  }
  NotifyParent(kLogOptions, kModeFile, PointerParam(m_strLogFile.c_str()));
}

bool CSystemPage::BrowseLogFile() {
  UpdateData(TRUE);
  std::string path = m_strLogFile;
  if (!m_pServices->ChooseLogFile(m_pHost ? m_pHost->m_hWnd : nullptr, &path) || path.empty()) return false;
  m_strLogFile = path;
  UpdateData(FALSE);
  NotifyParent(kLogOptions, kModeFile, PointerParam(m_strLogFile.c_str()));
  UpdateData(FALSE);
  return true;
}

void CSystemPage::OnBrowseLogFile() { BrowseLogFile(); }

void CSystemPage::OnLogNameKillFocus() { UpdateData(TRUE); }

void CSystemPage::OnBrowseTempDir() {
  UpdateData(TRUE);
  std::string directory = m_strTempDir;
  if (m_pServices->ChooseDirectory(m_pHost ? m_pHost->m_hWnd : nullptr, &directory)) {
    m_strTempDir = directory;
    NotifyParent(kTempDir, 0, PointerParam(m_strTempDir.c_str()));
  }
  UpdateData(FALSE);
}

void CSystemPage::OnAbout() {
  const std::string caption = afx::LoadString(IDS_ABOUT_CAPTION);
  const std::string text = afx::LoadString(IDS_ABOUT_TEXT);
  m_pServices->ShowAbout(m_pHost ? m_pHost->m_hWnd : nullptr, caption.c_str(), text.c_str());
}

void CSystemPage::OnClearLog() {
  UpdateData(TRUE);
  const std::string text = m_strLogFile + "\nLog file will be deleted!";
  if (afx::MessageBox(m_pHost ? m_pHost->m_hWnd : nullptr, text.c_str(), "Clear Log File",
                      MB_ICONWARNING | MB_OKCANCEL) == IDOK)
    DeleteFileA(m_strLogFile.c_str());  // a failure is not reported
}

void CSystemPage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  CTABPage::ProcessNotification(code, wParam, lParam);
  RefreshResources();
  if (!IsActive()) return;
  if (code == kBeginScan || code == kEndScan) {
    EnableItem(IDC_SYSTEM_TEMP_DIR, code == kEndScan);
    EnableItem(IDC_SYSTEM_TEMP_BROWSE, code == kEndScan);
  }
}
