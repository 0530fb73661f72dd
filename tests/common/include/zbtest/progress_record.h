// The image store's progress dialog replaced by a record of its calls, for
// the tests of the store and of its transforms: each call as a word
// ("create", "destroy", "title <text>", "range <n>", "pos <n>", "show"), the
// dialogs alive, and a position step that throws a write failure.
#pragma once

#include <string>
#include <vector>

#include "image_log.h"
#include "image_progress.h"

namespace zbtest {

struct ProgressRecord {
  std::vector<std::string> calls;
  int alive = 0;
  int failAt = 0;  // the position step that throws, from 1; 0 none
  int steps = 0;
  // The calls, each followed by "|".
  std::string Joined() const {
    std::string s;
    for (const std::string& c : calls) s += c + "|";
    return s;
  }
};

inline ProgressRecord& TheProgressRecord() {
  static ProgressRecord record;
  return record;
}

namespace progress_detail {
inline CEngineProgressDlg* Create() {
  ++TheProgressRecord().alive;
  TheProgressRecord().calls.push_back("create");
  return reinterpret_cast<CEngineProgressDlg*>(&TheProgressRecord());
}
inline void Destroy(CEngineProgressDlg*) {
  --TheProgressRecord().alive;
  TheProgressRecord().calls.push_back("destroy");
}
inline void Title(CEngineProgressDlg*, const char* t) { TheProgressRecord().calls.push_back(std::string("title ") + t); }
inline void Range(CEngineProgressDlg*, uint32_t r) { TheProgressRecord().calls.push_back("range " + std::to_string(r)); }
inline void Percent(CEngineProgressDlg*, uint32_t p) {
  ProgressRecord& record = TheProgressRecord();
  record.calls.push_back("pos " + std::to_string(p));
  if (record.failAt && ++record.steps == record.failAt)
    throw new CZImageException(nullptr, CZImageException::EX_FILE_WRITE);
}
inline void Show(CEngineProgressDlg*) { TheProgressRecord().calls.push_back("show"); }
}  // namespace progress_detail

// A fresh record, and the recording operations installed in the store.
inline void RecordImageProgress() {
  static const ImageProgressOps kOps = {progress_detail::Create, progress_detail::Destroy, progress_detail::Title,
                                        progress_detail::Range,  progress_detail::Percent, progress_detail::Show};
  TheProgressRecord() = ProgressRecord();
  SetImageProgressOps(&kOps);
}
inline void StopRecordingImageProgress() { SetImageProgressOps(nullptr); }

}  // namespace zbtest
