#include "devframe/progress_base.h"

#include <limits>
#include <new>

#include "afx/catchall.h"
#include "afx/pointers.h"

IMPLEMENT_DYNAMIC(CProgressDlgBase, CDialog)

bool ProgressPercent(int32_t done, int32_t total, int32_t passCount, int32_t pass, int32_t* percent) {
  if (total == 0) return false;
  const int64_t passes = passCount < 1 ? 1 : passCount;
  const int64_t value = int64_t(done) * 100 / (int64_t(total) * passes) + (int64_t(pass) - 1) * 100 / passes;
  const int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
  *percent = static_cast<int32_t>(value < low ? low : value > high ? high : value);
  return true;
}

void PumpPendingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

CProgressDlgBase::CProgressDlgBase(UINT templateId, int barId, CWnd* parent, BOOL cancelEnabled,
                                   bool (*pumping)())
    : CDialog(templateId, parent), ProgressObjectRecord(), m_pBar(nullptr), m_pfnPumping(pumping) {
  dwSignature = PROGRESS_SIGNATURE;
  dwOwner = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
  m_dwTotal = 100;
  m_dwPassCount = 1;
  m_pBar = new (std::nothrow) ProgressBar;
  CWnd* owner = parent ? parent : CWnd::GetActiveWindow();
  if (!owner) owner = CWnd::GetDesktopWindow();
  if (Create(templateId, owner)) {
    if (m_pBar) m_pBar->SubclassDlgItem(static_cast<UINT>(barId), this);
    CenterWindow();
    EnableCancel(cancelEnabled);
  }
  m_dwPassCount = 1;
  m_dwPass = 0;
  PumpIfOn();
}

CProgressDlgBase::~CProgressDlgBase() {
  DestroyWindow();
  delete m_pBar;
  m_pBar = nullptr;
  dwSignature = 0;
  dwOwner = 0;
}

CProgressDlgBase* CProgressDlgBase::FromProgressObject(const void* progress) {
  auto* record = static_cast<const ProgressObjectRecord*>(progress);
  if (!afx::IsReadable(record) || record->dwSignature != PROGRESS_SIGNATURE)
    return nullptr;
  auto* dlg = reinterpret_cast<CProgressDlgBase*>(static_cast<uintptr_t>(record->dwOwner));
  if (!dlg || static_cast<const ProgressObjectRecord*>(dlg) != record) return nullptr;
  return dlg;
}

bool CProgressDlgBase::IsReadable() const {
  return afx::IsReadable(static_cast<const ProgressObjectRecord*>(this));
}

void CProgressDlgBase::PumpIfOn() const {
  if (m_pfnPumping && !m_pfnPumping()) return;
  // From here on nothing of this object is touched: a dispatched message may
  // delete it.
  PumpPendingMessages();
}

void CProgressDlgBase::SetPassCount(int32_t n) { m_dwPassCount = n >= 2 ? n : 1; }

void CProgressDlgBase::NextPass() { ++m_dwPass; }

int16_t CProgressDlgBase::SetPercent(int32_t value) {
  if (!IsReadable()) return 1;
  if (m_hWnd && !::IsWindowVisible(m_hWnd)) {
    ShowWindow(SW_SHOW);
  } else if (m_pBar && value == static_cast<int32_t>(m_dwPos)) {
    // The same position again (a device reports after every piece it moves,
    // hundreds of times a percent): nothing to draw and no new percentage to
    // pump messages after.
    return 0;
  }
  if (!m_pBar) return 0;
  m_pBar->SetPos(value < 0 ? 0u : static_cast<uint32_t>(value));
  m_dwPos = value;
  PumpIfOn();
  return 0;
}

int32_t CProgressDlgBase::SetRange(int32_t total) {
  if (!IsReadable()) return 1;
  if (!m_pBar) return 0;
  m_pBar->SetTotal(static_cast<uint32_t>(total));
  m_dwTotal = static_cast<uint32_t>(total);
  return total;
}

void CProgressDlgBase::Reset() {
  if (!IsReadable() || !m_pBar) return;
  m_pBar->SetTotal(100);
  m_pBar->SetPos(0);
  m_dwTotal = 100;
  m_dwPos = 0;
  m_bAbort = 0;
}

void CProgressDlgBase::EnableCancel(BOOL enable) { m_btnCancel.EnableWindow(enable); }

BOOL CProgressDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bAbort = 0;
  m_dwTotal = 100;
  m_dwPos = 0;
  SetRange(100);
  return TRUE;
}

void CProgressDlgBase::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

void CProgressDlgBase::OnCancel() {
  // A disabled Cancel can still be "pressed" by a WM_COMMAND (Escape, the
  // close box); a dialog whose Cancel is off never sets the abort word.
  if (m_btnCancel.m_hWnd && !m_btnCancel.IsWindowEnabled()) return;
  m_bAbort = 1;
}

int16_t CProgressDlgBase::CheckProgressStatus(int32_t done, int32_t total, const void* progress) {
  CProgressDlgBase* dlg = FromProgressObject(progress);
  int32_t percent;
  if (!dlg || !ProgressPercent(done, total, dlg->m_dwPassCount, dlg->m_dwPass, &percent)) return 0;
  return dlg->SetPercent(percent);
}

int16_t CProgressDlgBase::CheckAbort(const void* progress) {
  CProgressDlgBase* dlg = FromProgressObject(progress);
  return dlg ? dlg->m_bAbort : 0;
}
