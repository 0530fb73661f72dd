#include "devframe/progressdlg.h"

IMPLEMENT_DYNAMIC(CProgressDlg, CProgressDlgBase)

CProgressDlg::CProgressDlg(CWnd* parent, BOOL cancelEnabled)
    : CProgressDlgBase(IDD_DEVICE_PROGRESS, IDC_DEVICE_PROGRESS_BAR, parent, cancelEnabled, nullptr) {}
