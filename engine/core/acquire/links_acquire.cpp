// The engine entry's calls on the acquisition job and the DG_IMAGE handlers
// (the "Acquisition job" and "DG_IMAGE handlers" groups of entry/links.h).
#include "acquire/image_info.h"
#include "acquire/image_triplets.h"
#include "entry/links.h"
#include "except/zexception.h"

namespace {

template <class T>
bool Readable(const T* object) {
  return object && !IsBadReadPtr(object, sizeof *object);
}

}  // namespace

namespace dslink {

CImageInfo* NewImageInfo(CErrorLog* log, ScannerDS* binding, CScanParameters* parameters) {
  CImageInfo* job = zb::NewOrThrow<CImageInfo>(log);
  job->SetDriver(binding);
  job->SetScanParameters(parameters);
  return job;
}

void DeleteImageInfo(CImageInfo* job) {
  if (Readable(job)) delete job;
}

void SetJobParameters(CImageInfo* job, CScanParameters* parameters) {
  if (Readable(job)) job->SetScanParameters(parameters);
}

void SetJobTempDir(CImageInfo* job, const std::string& directory) {
  if (Readable(job)) job->SetDirectory(directory);
}

std::string GetJobTempDir(CImageInfo* job) { return Readable(job) ? job->GetDirectory() : std::string(); }

void SetJobProgress(CImageInfo* job, CEngineProgressDlg* dialog) {
  if (Readable(job)) job->SetProgressDialog(dialog);
}

CEngineProgressDlg* GetJobProgress(CImageInfo* job) { return Readable(job) ? job->GetProgressDialog() : nullptr; }

BOOL StartScan(CImageInfo* job) { return Readable(job) ? job->StartScan() : FALSE; }

DWORD GetRowBytes(CImageInfo* job) { return Readable(job) ? job->GetRowBytes() : 0; }

CImageTriplets* NewImageTriplets(CDataSourceInstance* instance) {
  return zb::NewOrThrow<CImageTriplets>(instance);
}

void DeleteImageTriplets(CImageTriplets* triplets) {
  if (Readable(triplets)) delete triplets;
}

WORD DispatchImage(CImageTriplets* triplets, pTW_IDENTITY origin, WORD dat, WORD msg, TW_MEMREF data) {
  return triplets->Dispatch(origin, dat, msg, data);
}

}  // namespace dslink
