// Without an acquisition job in the build no scan can start: MSG_ENABLEDS
// without the dialog answers TWCC_SEQERROR and stays in state 5.
#include "entry/links.h"

namespace dslink {

CImageInfo* NewImageInfo(CErrorLog*, ScannerDS*, CScanParameters*) { return nullptr; }
void DeleteImageInfo(CImageInfo*) {}
void SetJobParameters(CImageInfo*, CScanParameters*) {}
void SetJobTempDir(CImageInfo*, const std::string&) {}
void SetJobPaletteMethod(CImageInfo*, WORD) {}
std::string GetJobTempDir(CImageInfo*) { return std::string(); }
void SetJobProgress(CImageInfo*, CEngineProgressDlg*) {}
CEngineProgressDlg* GetJobProgress(CImageInfo*) { return nullptr; }
BOOL StartScan(CImageInfo*) { return FALSE; }
DWORD GetRowBytes(CImageInfo*) { return 0; }

}  // namespace dslink
