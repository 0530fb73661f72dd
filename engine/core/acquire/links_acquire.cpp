// The engine entry's calls on the acquisition job and the DG_IMAGE handlers
// (the "Acquisition job" and "DG_IMAGE handlers" groups of entry/links.h).
#include "acquire/image_info.h"
#include "acquire/image_triplets.h"
#include "afx/pointers.h"
#include "entry/links.h"
#include "except/zexception.h"

namespace dslink {

CImageInfo* NewImageInfo(CErrorLog* log, ScannerDS* binding, CScanParameters* parameters) {
  CImageInfo* job = zb::NewOrThrow<CImageInfo>(log);
  job->SetDriver(binding);
  job->SetScanParameters(parameters);
  return job;
}

void DeleteImageInfo(CImageInfo* job) {
  if (afx::IsReadable(job)) delete job;
}

void SetJobParameters(CImageInfo* job, CScanParameters* parameters) {
  if (afx::IsReadable(job)) job->SetScanParameters(parameters);
}

void SetJobTempDir(CImageInfo* job, const std::string& directory) {
  if (afx::IsReadable(job)) job->SetDirectory(directory);
}

std::string GetJobTempDir(CImageInfo* job) { return afx::IsReadable(job) ? job->GetDirectory() : std::string(); }

void SetJobProgress(CImageInfo* job, CEngineProgressDlg* dialog) {
  if (afx::IsReadable(job)) job->SetProgressDialog(dialog);
}

CEngineProgressDlg* GetJobProgress(CImageInfo* job) { return afx::IsReadable(job) ? job->GetProgressDialog() : nullptr; }

BOOL StartScan(CImageInfo* job) { return afx::IsReadable(job) ? job->StartScan() : FALSE; }

DWORD GetRowBytes(CImageInfo* job) { return afx::IsReadable(job) ? job->GetRowBytes() : 0; }

CImageTriplets* NewImageTriplets(CDataSourceInstance* instance) {
  return zb::NewOrThrow<CImageTriplets>(instance);
}

void DeleteImageTriplets(CImageTriplets* triplets) {
  if (afx::IsReadable(triplets)) delete triplets;
}

WORD DispatchImage(CImageTriplets* triplets, pTW_IDENTITY origin, WORD dat, WORD msg, TW_MEMREF data) {
  return triplets->Dispatch(origin, dat, msg, data);
}

}  // namespace dslink
