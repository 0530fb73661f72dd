// TWAIN Source Manager states as an application sees them: 1 (library not
// loaded), 2 (loaded, the application has not opened it) and 3 (opened by
// MSG_OPENDSM). Sources run the states above 3 themselves; the Source
// Manager only keeps which sources each application has open.
//
// The lock guards the bookkeeping only: no source is ever called, loaded or
// freed while it is held, since a source calls back into DSM_Entry (DAT_NULL)
// from inside the triplet the Source Manager forwarded to it.
#include "source_manager.h"

#include <cstring>

#include "afx/pointers.h"

namespace dsm {
namespace {

// Set once the library's own state is being torn down (library unload,
// under the loader lock): sources an application left open stay loaded then.
bool g_unloading = false;

bool IsSourceMessage(TW_UINT16 msg) {
  return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK;
}

}  // namespace

OpenSource::~OpenSource() {
  if (module && !g_unloading) FreeLibrary(module);
}

SourceManager::~SourceManager() { g_unloading = true; }

SourceManager& Manager() {
  static SourceManager manager;
  return manager;
}

SourceManager::Application* SourceManager::FindApp(pTW_IDENTITY origin) {
  if (!origin || origin->Id == 0) return nullptr;
  auto it = apps_.find(origin->Id);
  return it == apps_.end() ? nullptr : &it->second;
}

TW_UINT16 SourceManager::Fail(Application* app, TW_UINT16 code) {
  if (app) {
    app->condition = code;
  } else if (code == TWCC_SUCCESS) {
    threadCodes_.erase(GetCurrentThreadId());
  } else {
    threadCodes_[GetCurrentThreadId()] = code;
  }
  return TWRC_FAILURE;
}

TW_UINT16 SourceManager::Succeed(Application* app, TW_UINT16 rc) {
  if (app)
    app->condition = TWCC_SUCCESS;
  else
    threadCodes_.erase(GetCurrentThreadId());
  return rc;
}

void SourceManager::NoteFailure(pTW_IDENTITY origin, TW_UINT16 code) {
  std::lock_guard<std::mutex> g(lock_);
  Fail(FindApp(origin), code);
}

TW_UINT16 SourceManager::Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg,
                               TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (!origin) {
    std::lock_guard<std::mutex> g(lock_);
    return Fail(nullptr, TWCC_BADVALUE);
  }
  if (dg == DG_CONTROL && dat == DAT_NULL) {
    // A null message from anyone but an open application is a source
    // speaking to its application.
    bool fromApp;
    {
      std::lock_guard<std::mutex> g(lock_);
      fromApp = FindApp(origin) != nullptr;
    }
    if (!fromApp) return SourceMessage(origin, dest, msg);
  }
  if (!dest) return ManagerTriplet(origin, dg, dat, msg, data);
  return ToSource(origin, dest, dg, dat, msg, data);
}

TW_UINT16 SourceManager::ManagerTriplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data) {
  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_PARENT:
        if (msg == MSG_OPENDSM) return OpenManager(origin, data);
        if (msg == MSG_CLOSEDSM) return CloseManager(origin);
        break;
      case DAT_STATUS:
        if (msg == MSG_GET) return Status(origin, data);
        break;
      case DAT_IDENTITY:
        switch (msg) {
          case MSG_GETFIRST:
          case MSG_GETNEXT:
          case MSG_GETDEFAULT:
          case MSG_USERSELECT:
            return List(origin, msg, static_cast<pTW_IDENTITY>(data));
          case MSG_OPENDS:
            return OpenSourceFor(origin, static_cast<pTW_IDENTITY>(data));
          case MSG_CLOSEDS:
            return CloseSourceFor(origin, static_cast<pTW_IDENTITY>(data));
        }
        break;
    }
  }
  std::lock_guard<std::mutex> g(lock_);
  return Fail(FindApp(origin), TWCC_BADPROTOCOL);
}

TW_UINT16 SourceManager::OpenManager(pTW_IDENTITY origin, TW_MEMREF data) {
  std::lock_guard<std::mutex> g(lock_);
  if (Application* open = FindApp(origin)) return Fail(open, TWCC_SEQERROR);
  // The parent window is where posted null messages wake the application.
  HWND window = data ? *static_cast<HWND*>(data) : nullptr;
  if (!window || !IsWindow(window)) return Fail(nullptr, TWCC_BADVALUE);
  Application app;
  app.id = nextId_++;
  app.window = window;
  TW_UINT32 id = app.id;
  apps_.emplace(id, std::move(app));
  origin->Id = id;
  return Succeed(nullptr);
}

TW_UINT16 SourceManager::CloseManager(pTW_IDENTITY origin) {
  std::lock_guard<std::mutex> g(lock_);
  Application* app = FindApp(origin);
  if (!app) return Fail(nullptr, TWCC_SEQERROR);
  if (!app->sources.empty()) return Fail(app, TWCC_SEQERROR);
  apps_.erase(app->id);
  return Succeed(nullptr);
}

TW_UINT16 SourceManager::Status(pTW_IDENTITY origin, TW_MEMREF data) {
  std::lock_guard<std::mutex> g(lock_);
  Application* app = FindApp(origin);
  if (!data) return Fail(app, TWCC_BADVALUE);
  auto* status = static_cast<TW_STATUS*>(data);
  if (app) {
    status->ConditionCode = app->condition;
  } else {
    auto it = threadCodes_.find(GetCurrentThreadId());
    status->ConditionCode = it == threadCodes_.end() ? TWCC_SUCCESS : it->second;
  }
  status->Reserved = 0;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::List(pTW_IDENTITY origin, TW_UINT16 msg, pTW_IDENTITY out) {
  {
    std::lock_guard<std::mutex> g(lock_);
    Application* app = FindApp(origin);
    if (!app) return Fail(nullptr, TWCC_SEQERROR);
    if (!out) return Fail(app, TWCC_BADVALUE);
    if (msg == MSG_GETNEXT) {
      if (!app->listed) return Fail(app, TWCC_SEQERROR);
      if (app->next >= app->listing.size()) return Succeed(app, TWRC_ENDOFLIST);
      *out = app->listing[app->next++].identity;
      return Succeed(app);
    }
  }
  std::vector<FoundSource> found = ScanSources(origin);
  std::lock_guard<std::mutex> g(lock_);
  Application* app = FindApp(origin);
  if (!app) return Fail(nullptr, TWCC_SEQERROR);
  if (msg == MSG_GETFIRST) {
    app->listing = std::move(found);
    app->listed = true;
    app->next = 0;
    if (app->listing.empty()) return Succeed(app, TWRC_ENDOFLIST);
    *out = app->listing[app->next++].identity;
    return Succeed(app);
  }
  // MSG_GETDEFAULT, and MSG_USERSELECT, which offers no dialog: the default.
  const FoundSource* pick = PickSource(found, std::string());
  if (!pick) return Fail(app, TWCC_NODS);
  *out = pick->identity;
  return Succeed(app);
}

TW_UINT16 SourceManager::SourceCondition(const OpenSource& s, pTW_IDENTITY origin) {
  TW_STATUS status;
  std::memset(&status, 0, sizeof status);
  if (s.entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS &&
      status.ConditionCode != TWCC_SUCCESS)
    return status.ConditionCode;
  return TWCC_OPERATIONERROR;
}

TW_UINT16 SourceManager::OpenSourceFor(pTW_IDENTITY origin, pTW_IDENTITY wanted) {
  // Declared first so that a record dropped below frees its library only
  // after every lock of this call is released.
  auto src = std::make_shared<OpenSource>();
  std::string name;
  {
    std::lock_guard<std::mutex> g(lock_);
    Application* app = FindApp(origin);
    if (!app) return Fail(nullptr, TWCC_SEQERROR);
    if (!wanted) return Fail(app, TWCC_BADVALUE);
    if (wanted->Id != 0 && app->sources.count(wanted->Id)) return Fail(app, TWCC_SEQERROR);
    name = FieldText(wanted->ProductName);
  }
  std::vector<FoundSource> found = ScanSources(origin);
  const FoundSource* pick = PickSource(found, name);
  {
    std::lock_guard<std::mutex> g(lock_);
    Application* app = FindApp(origin);
    if (!app) return Fail(nullptr, TWCC_SEQERROR);
    if (!pick) return Fail(app, TWCC_NODS);
    for (const auto& kv : app->sources)
      if (_stricmp(kv.second->path.c_str(), pick->path.c_str()) == 0)
        return Fail(app, TWCC_SEQERROR);  // this application has it open already
  }
  src->path = pick->path;
  src->module = LoadQuietly(src->path);
  if (src->module)
    src->entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(src->module, "DS_Entry"));
  if (!src->entry) {
    std::lock_guard<std::mutex> g(lock_);
    return Fail(FindApp(origin), TWCC_NODS);
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    Application* app = FindApp(origin);
    if (!app) return Fail(nullptr, TWCC_SEQERROR);
    src->id = nextId_++;
    src->appId = app->id;
    app->sources[src->id] = src;
    sourceOwner_[src->id] = app->id;
  }
  *wanted = pick->identity;
  wanted->Id = src->id;
  TW_UINT16 rc = src->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, wanted);
  if (rc == TWRC_SUCCESS) {
    wanted->Id = src->id;
    std::lock_guard<std::mutex> g(lock_);
    return Succeed(FindApp(origin));
  }
  TW_UINT16 code = SourceCondition(*src, origin);
  wanted->Id = 0;
  std::lock_guard<std::mutex> g(lock_);
  sourceOwner_.erase(src->id);
  Application* app = FindApp(origin);
  if (app) app->sources.erase(src->id);
  return Fail(app, code);
}

TW_UINT16 SourceManager::CloseSourceFor(pTW_IDENTITY origin, pTW_IDENTITY source) {
  std::shared_ptr<OpenSource> src;
  {
    std::lock_guard<std::mutex> g(lock_);
    Application* app = FindApp(origin);
    if (!app) return Fail(nullptr, TWCC_SEQERROR);
    if (!source) return Fail(app, TWCC_BADVALUE);
    if (app->sources.empty()) return Fail(app, TWCC_SEQERROR);
    auto it = app->sources.find(source->Id);
    if (it == app->sources.end()) return Fail(app, TWCC_BADDEST);
    src = it->second;
  }
  TW_UINT16 rc = src->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, source);
  if (rc != TWRC_SUCCESS) {
    TW_UINT16 code = SourceCondition(*src, origin);
    std::lock_guard<std::mutex> g(lock_);
    return Fail(FindApp(origin), code);
  }
  std::lock_guard<std::mutex> g(lock_);
  sourceOwner_.erase(src->id);
  Application* app = FindApp(origin);
  if (app) {
    app->sources.erase(src->id);
    for (auto it = app->pending.begin(); it != app->pending.end();)
      it = it->first == src->id ? app->pending.erase(it) : it + 1;
  }
  return Succeed(app);
}

TW_UINT16 SourceManager::SourceMessage(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT16 msg) {
  std::lock_guard<std::mutex> g(lock_);
  auto owner = sourceOwner_.find(origin->Id);
  if (owner == sourceOwner_.end() || !dest || dest->Id != owner->second)
    return Fail(nullptr, TWCC_BADDEST);
  if (!IsSourceMessage(msg)) return Fail(nullptr, TWCC_BADPROTOCOL);
  auto app = apps_.find(owner->second);
  if (app == apps_.end()) return Fail(nullptr, TWCC_BADDEST);
  // Kept until the application's next DAT_EVENT for that source; the null
  // message makes sure such an event comes even while its queue is idle.
  app->second.pending.emplace_back(origin->Id, msg);
  PostMessageA(app->second.window, WM_NULL, 0, 0);
  return Succeed(nullptr);
}

TW_UINT16 SourceManager::ToSource(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg,
                                  TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  const bool event = dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT;
  std::shared_ptr<OpenSource> src;
  {
    std::lock_guard<std::mutex> g(lock_);
    Application* app = FindApp(origin);
    if (!app) return Fail(nullptr, TWCC_SEQERROR);
    auto it = app->sources.find(dest->Id);
    if (it == app->sources.end()) return Fail(app, TWCC_BADDEST);
    // Opening and closing go through the Source Manager, never around it.
    if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg != MSG_GET)
      return Fail(app, TWCC_BADPROTOCOL);
    // The event record is written (TWMessage) before and after the source's
    // call: it must be writable for its whole size.
    if (event && !afx::IsWritable(data, sizeof(TW_EVENT))) return Fail(app, TWCC_BADVALUE);
    src = it->second;
    Succeed(app);
  }
  auto* ev = static_cast<TW_EVENT*>(data);
  if (event) ev->TWMessage = MSG_NULL;
  TW_UINT16 rc = src->entry(origin, dg, dat, msg, data);
  if (!event) return rc;

  std::lock_guard<std::mutex> g(lock_);
  Application* app = FindApp(origin);
  if (!app) return rc;
  auto it = app->pending.begin();
  while (it != app->pending.end() && it->first != src->id) ++it;
  if (it == app->pending.end()) return rc;
  if (rc == TWRC_DSEVENT && ev->TWMessage != MSG_NULL) {
    // The source reported a message of its own in this event; ours waits
    // for the next one.
    PostMessageA(app->window, WM_NULL, 0, 0);
    return rc;
  }
  ev->TWMessage = it->second;
  app->pending.erase(it);
  return TWRC_DSEVENT;
}

}  // namespace dsm
