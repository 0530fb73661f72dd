// The Source Manager's bookkeeping: applications that opened it, the sources
// each has open, the messages sources left for their applications, and the
// condition code DAT_STATUS reports.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "source_folder.h"
#include "twain.h"

namespace dsm {

// One open data source: its library stays loaded while the record lives.
struct OpenSource {
  TW_UINT32 id = 0;
  TW_UINT32 appId = 0;
  std::string path;
  HMODULE module = nullptr;
  DSENTRYPROC entry = nullptr;
  ~OpenSource();
};

class SourceManager {
 public:
  SourceManager() = default;
  ~SourceManager();
  SourceManager(const SourceManager&) = delete;
  SourceManager& operator=(const SourceManager&) = delete;

  TW_UINT16 Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                  TW_UINT16 msg, TW_MEMREF data);

  // An exception reached the export: the caller learns TWCC_LOWMEMORY.
  void NoteFailure(pTW_IDENTITY origin, TW_UINT16 code);

 private:
  struct Application {
    TW_UINT32 id = 0;
    HWND window = nullptr;
    TW_UINT16 condition = TWCC_SUCCESS;
    std::map<TW_UINT32, std::shared_ptr<OpenSource>> sources;
    std::vector<FoundSource> listing;  // the latest GETFIRST
    size_t next = 0;
    bool listed = false;
    std::deque<std::pair<TW_UINT32, TW_UINT16>> pending;  // (source Id, message)
  };

  // Called with the lock held.
  Application* FindApp(pTW_IDENTITY origin);
  TW_UINT16 Fail(Application* app, TW_UINT16 code);
  TW_UINT16 Succeed(Application* app, TW_UINT16 rc = TWRC_SUCCESS);

  TW_UINT16 ManagerTriplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF data);
  TW_UINT16 OpenManager(pTW_IDENTITY origin, TW_MEMREF data);
  TW_UINT16 CloseManager(pTW_IDENTITY origin);
  TW_UINT16 Status(pTW_IDENTITY origin, TW_MEMREF data);
  TW_UINT16 List(pTW_IDENTITY origin, TW_UINT16 msg, pTW_IDENTITY out);
  TW_UINT16 OpenSourceFor(pTW_IDENTITY origin, pTW_IDENTITY wanted);
  TW_UINT16 CloseSourceFor(pTW_IDENTITY origin, pTW_IDENTITY source);
  TW_UINT16 SourceMessage(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT16 msg);
  TW_UINT16 ToSource(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                     TW_UINT16 msg, TW_MEMREF data);

  // The reason a source gives for a failure, asked through its DAT_STATUS.
  static TW_UINT16 SourceCondition(const OpenSource& s, pTW_IDENTITY origin);

  std::mutex lock_;
  TW_UINT32 nextId_ = 1;
  std::map<TW_UINT32, Application> apps_;
  std::map<TW_UINT32, TW_UINT32> sourceOwner_;  // source Id -> application Id
  // Condition codes of calls that no open application made, per thread.
  std::map<DWORD, TW_UINT16> threadCodes_;
};

SourceManager& Manager();

}  // namespace dsm
