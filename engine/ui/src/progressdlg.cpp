#include "engine/progressdlg.h"

IMPLEMENT_DYNAMIC(CEngineProgressDlg, CProgressDlgBase)

namespace {

const int16_t s_ownYieldFlag = 1;
const int16_t* s_yieldFlag = &s_ownYieldFlag;

bool Pumping() { return GetYieldFlag() != 0; }

}  // namespace

void BindYieldFlag(const int16_t* flag) { s_yieldFlag = flag ? flag : &s_ownYieldFlag; }

int16_t GetYieldFlag() { return *s_yieldFlag; }

CEngineProgressDlg::CEngineProgressDlg(CWnd* parent, int16_t cancelEnabled)
    : CProgressDlgBase(IDD_ENGINE_PROGRESS, IDC_ENGINE_PROGRESS_BAR, parent, cancelEnabled, Pumping) {}
