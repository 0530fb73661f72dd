// The DG_CONTROL state machine through a stub: every triplet in every state
// answers its return code, condition code and state change. Against the
// test build of the engine each cell runs on a thread of its own, which is a
// task of its own with a fresh instance; the ended threads' instances go
// with their task-exit notifications. Against the real engine, with the
// tests' device module behind the stub, the same table runs cell by cell on
// one task, which closes the source after every cell.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "fake_state.h"
#include "source_folder.h"
#include "twain.h"

using namespace enginetest;

namespace {

// What one cell expects: 'S' success, 'N' TWRC_NOTDSEVENT, 'F' failure, with
// the condition code after the failure; the state after the call (0: the
// instance is gone, as after a successful MSG_CLOSEDS; -1: unchanged).
struct Cell {
  char kind;
  int code;
  int state;
};

const Cell S = {'S', 0, -1};
const Cell N = {'N', 0, -1};
const Cell F5 = {'F', 5, -1};
const Cell F0 = {'F', 0, -1};
const Cell F11 = {'F', 11, -1};
Cell To(int state) { return {'S', 0, state}; }

enum class Data { None, Capability, CapabilitySet, Event, Identity, Pending, MemXfer, FileXfer, FileXferSet,
                  Status, UiShow, Group };

struct Row {
  const char* name;
  WORD dat;
  WORD msg;
  Data data;
  Cell cells[5];  // states 3 to 7
};

const Row kRows[] = {
    {"CAPABILITY GET", DAT_CAPABILITY, MSG_GET, Data::Capability, {F11, S, S, S, S}},
    {"CAPABILITY GETCURRENT", DAT_CAPABILITY, MSG_GETCURRENT, Data::Capability, {F11, S, S, S, S}},
    {"CAPABILITY GETDEFAULT", DAT_CAPABILITY, MSG_GETDEFAULT, Data::Capability, {F11, S, S, S, S}},
    {"CAPABILITY SET", DAT_CAPABILITY, MSG_SET, Data::CapabilitySet, {F11, S, F11, F11, F11}},
    {"CAPABILITY RESET", DAT_CAPABILITY, MSG_RESET, Data::Capability, {F11, S, F11, F11, F11}},
    {"EVENT PROCESSEVENT", DAT_EVENT, MSG_PROCESSEVENT, Data::Event, {F11, F11, N, N, N}},
    {"EVENT GET", DAT_EVENT, MSG_GET, Data::Event, {F11, F11, F5, F5, F5}},
    {"IDENTITY GET", DAT_IDENTITY, MSG_GET, Data::Identity, {S, S, S, S, S}},
    {"IDENTITY OPENDS", DAT_IDENTITY, MSG_OPENDS, Data::Identity, {To(4), F11, F11, F11, F11}},
    {"IDENTITY CLOSEDS", DAT_IDENTITY, MSG_CLOSEDS, Data::None, {F11, To(0), F11, F11, F11}},
    {"IDENTITY SET", DAT_IDENTITY, MSG_SET, Data::Identity, {F5, F5, F5, F5, F5}},
    {"PARENT OPENDSM", DAT_PARENT, MSG_OPENDSM, Data::None, {F5, F5, F5, F5, F5}},
    {"PARENT CLOSEDSM", DAT_PARENT, MSG_CLOSEDSM, Data::None, {F5, F5, F5, F5, F5}},
    {"PENDINGXFERS GET", DAT_PENDINGXFERS, MSG_GET, Data::Pending, {F11, S, S, S, S}},
    {"PENDINGXFERS ENDXFER", DAT_PENDINGXFERS, MSG_ENDXFER, Data::Pending, {F11, F11, F11, To(5), To(5)}},
    {"PENDINGXFERS RESET", DAT_PENDINGXFERS, MSG_RESET, Data::Pending, {F11, F11, F11, To(5), F11}},
    {"PENDINGXFERS SET", DAT_PENDINGXFERS, MSG_SET, Data::Pending, {F11, F5, F5, F5, F5}},
    {"SETUPMEMXFER GET", DAT_SETUPMEMXFER, MSG_GET, Data::MemXfer, {F11, S, S, S, S}},
    {"SETUPMEMXFER SET", DAT_SETUPMEMXFER, MSG_SET, Data::MemXfer, {F11, F5, F5, F5, F5}},
    {"SETUPFILEXFER GET", DAT_SETUPFILEXFER, MSG_GET, Data::FileXfer, {F11, S, S, S, S}},
    {"SETUPFILEXFER GETDEFAULT", DAT_SETUPFILEXFER, MSG_GETDEFAULT, Data::FileXfer, {F11, S, S, S, S}},
    {"SETUPFILEXFER SET", DAT_SETUPFILEXFER, MSG_SET, Data::FileXferSet, {F11, S, S, S, S}},
    {"SETUPFILEXFER RESET", DAT_SETUPFILEXFER, MSG_RESET, Data::FileXfer, {F11, S, F11, F11, F11}},
    {"SETUPFILEXFER GETCURRENT", DAT_SETUPFILEXFER, MSG_GETCURRENT, Data::FileXfer, {F11, F5, F5, F5, F5}},
    {"STATUS GET", DAT_STATUS, MSG_GET, Data::Status, {F11, S, S, S, S}},
    {"STATUS SET", DAT_STATUS, MSG_SET, Data::Status, {F11, F0, F0, F0, F0}},
    {"USERINTERFACE ENABLEDS", DAT_USERINTERFACE, MSG_ENABLEDS, Data::UiShow, {F11, To(5), F11, F11, F11}},
    {"USERINTERFACE DISABLEDS", DAT_USERINTERFACE, MSG_DISABLEDS, Data::UiShow, {F11, F11, To(4), To(4), To(4)}},
    {"USERINTERFACE GET", DAT_USERINTERFACE, MSG_GET, Data::UiShow, {F5, F5, F5, F5, F5}},
    {"XFERGROUP GET", DAT_XFERGROUP, MSG_GET, Data::Group, {F11, S, S, S, S}},
    {"XFERGROUP SET", DAT_XFERGROUP, MSG_SET, Data::Group, {F11, F5, F5, F5, F5}},
    {"DAT_NULL", DAT_NULL, MSG_GET, Data::None, {F5, F5, F5, F5, F5}},
    {"DAT 11", 11, MSG_GET, Data::None, {F5, F5, F5, F5, F5}},
};

// Room for any record a row passes.
union Record {
  TW_CAPABILITY capability;
  TW_EVENT event;
  TW_IDENTITY identity;
  TW_PENDINGXFERS pending;
  TW_SETUPMEMXFER mem;
  TW_SETUPFILEXFER file;
  TW_STATUS status;
  TW_USERINTERFACE ui;
  TW_UINT32 group;
};

struct Outcome {
  bool driven = false;
  std::string failure;  // what went wrong on the way to the state
  WORD rc = 0;
  int code = -1;
  int state = -1;
  bool present = false;
};

// Brings the calling thread's (fresh) instance to `state`.
bool DriveTo(DSENTRYPROC ds, TW_IDENTITY* app, int state, std::string* failure) {
  TW_IDENTITY source = {};
  if (ds(app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source) != TWRC_SUCCESS) {
    *failure = "IDENTITY GET";
    return false;
  }
  if (state == 3) return true;
  source.Id = 77;
  if (ds(app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS) {
    *failure = "OPENDS";
    return false;
  }
  if (state == 4) return true;
  TW_USERINTERFACE ui = {};
  ui.ShowUI = state == 5;
  if (ds(app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
    *failure = "ENABLEDS";
    return false;
  }
  if (state == 5) return true;
  if (state == 7) {
    TW_UINT32 handle = 0;
    WORD rc = ds(app, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (handle) GlobalFree(reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(handle)));
    if (rc != TWRC_XFERDONE) {
      *failure = "IMAGENATIVEXFER";
      return false;
    }
  }
  return true;
}

void FillRecord(Data kind, Record* r, MSG* message) {
  std::memset(r, 0, sizeof *r);
  switch (kind) {
    case Data::Capability:
      r->capability.Cap = CAP_XFERCOUNT;
      r->capability.ConType = TWON_ONEVALUE;
      break;
    case Data::CapabilitySet:
      // Any number of images.
      r->capability.Cap = CAP_XFERCOUNT;
      r->capability.ConType = TWON_ONEVALUE;
      if (HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE))) {
        auto value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
        value->ItemType = TWTY_INT16;
        value->Item = static_cast<TW_UINT16>(-1);
        GlobalUnlock(block);
        r->capability.hContainer = block;
      }
      break;
    case Data::Event:
      std::memset(message, 0, sizeof *message);
      r->event.pEvent = message;
      break;
    case Data::Identity:
      r->identity.Id = 77;
      break;
    case Data::FileXferSet:
      std::strcpy(r->file.FileName, "scan.bmp");
      r->file.Format = TWFF_BMP;
      break;
    case Data::UiShow:
      r->ui.ShowUI = 1;
      break;
    default:
      break;
  }
}

// The container the record holds after the call, the application's to free.
void FreeRecord(Data kind, Record* r) {
  if ((kind == Data::Capability || kind == Data::CapabilitySet) && r->capability.hContainer)
    GlobalFree(r->capability.hContainer);
}

class StateMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = folder_.Fake();
    ASSERT_NE(nullptr, fake_);
    ASSERT_NE(nullptr, folder_.Dsm());
    ds_ = folder_.Entry();
    ASSERT_NE(nullptr, ds_);
  }

  Outcome RunCell(const Row& row, int state) {
    Outcome out;
    std::thread task([&] {
      TW_IDENTITY app = AppIdentity(100 + state);
      if (!DriveTo(ds_, &app, state, &out.failure)) return;
      DWORD self = GetCurrentThreadId();
      if (fake_->stateOfTask(self) != state) {
        out.failure = "state " + std::to_string(fake_->stateOfTask(self));
        return;
      }
      out.driven = true;
      Record record;
      MSG message;
      FillRecord(row.data, &record, &message);
      out.rc = ds_(&app, DG_CONTROL, row.dat, row.msg, row.data == Data::None ? nullptr : &record);
      out.present = fake_->stateOfTask(self) >= 0;
      out.state = fake_->stateOfTask(self);
      out.code = fake_->conditionOfTask(self);
      FreeRecord(row.data, &record);
    });
    task.join();
    return out;
  }

  SourceFolder folder_;
  FakeEngineState* fake_ = nullptr;
  DSENTRYPROC ds_ = nullptr;
};

// Runs every cell of the table and checks its return code; `check` checks
// what else the run could see of the cell.
template <class Run, class Check>
void ForEveryCell(Run run, Check check) {
  for (const Row& row : kRows) {
    for (int state = 3; state <= 7; ++state) {
      SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(state));
      const Cell& cell = row.cells[state - 3];
      Outcome out = run(row, state);
      ASSERT_TRUE(out.driven) << "could not reach the state: " << out.failure;
      WORD rc = cell.kind == 'S' ? TWRC_SUCCESS : cell.kind == 'N' ? TWRC_NOTDSEVENT : TWRC_FAILURE;
      EXPECT_EQ(rc, out.rc);
      check(cell, state, out);
    }
  }
}

TEST_F(StateMachine, EveryTripletInEveryState) {
  ForEveryCell([&](const Row& row, int state) { return RunCell(row, state); },
               [](const Cell& cell, int state, const Outcome& out) {
                 if (cell.state == 0) {
                   EXPECT_FALSE(out.present) << "the instance stays after a successful CLOSEDS";
                   return;
                 }
                 ASSERT_TRUE(out.present);
                 EXPECT_EQ(cell.code, out.code);
                 EXPECT_EQ(cell.state < 0 ? state : cell.state, out.state);
               });
  // Every cell's task has ended; the next call hands out their exits.
  TW_IDENTITY app = AppIdentity(1);
  TW_IDENTITY source = {};
  ds_(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source);
  EXPECT_EQ(1u, fake_->taskCount());
  EXPECT_EQ(0, fake_->bindingsLive);
  EXPECT_EQ(0, fake_->uiLive);
  EXPECT_EQ(0, fake_->jobsLive);
  EXPECT_EQ(0, fake_->progressLive);
}

// The state the log's last state change left, or `state` without one.
int StateAfter(const std::string& log, int state) {
  size_t at = log.rfind("State change from ");
  if (at == std::string::npos) return state;
  size_t to = log.find(" to ", at);
  return to == std::string::npos ? -1 : std::atoi(log.c_str() + to + 4);
}

class RealStateMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string module = BinDir() + "devtest\\devtest.dll";
    SourceFolder::Options options;
    options.engine = EngineKind::Real;
    options.deviceFiles = false;
    folder_.reset(new SourceFolder(options));
    const std::string device = folder_->DevicePath("dsbanu");
    ASSERT_TRUE(CopyFileA(module.c_str(), device.c_str(), FALSE));
    // A flatbed at 100 dpi whose scan, a 16 x 16 pixel square, is the image
    // that brings a cell to states 6 and 7.
    const std::string script = device.substr(0, device.rfind('.')) + ".INI";
    for (const auto& key : {std::make_pair("BedSize", "10200,14000"), std::make_pair("Resolution", "100,100"),
                            std::make_pair("StdRes", "100,100"), std::make_pair("BWDepth", "2"),
                            std::make_pair("GrayDepth", "0x100"), std::make_pair("InterleaveCaps", "1"),
                            std::make_pair("Image", "1")})
      WritePrivateProfileStringA("Script", key.first, key.second, script.c_str());
    // The engine's temporary files go with the folder's.
    const std::string profile = folder_->Path("dscore.INI");
    for (const auto& key : {std::make_pair("TempPath", folder_->dir()),
                            std::make_pair("FINALXResolution", std::string("100")),
                            std::make_pair("FINALYResolution", std::string("100")),
                            std::make_pair("FINALImageWidth", std::string("192")),
                            std::make_pair("FINALImageHeight", std::string("192"))})
      WritePrivateProfileStringA(device.c_str(), key.first, key.second.c_str(), profile.c_str());
    ds_ = folder_->Entry();
    ASSERT_NE(nullptr, ds_);
  }

  // The condition code the call left, read by DAT_STATUS (which answers
  // only in states 4 to 7: -1 in state 3).
  int Condition(int state) {
    if (state < 4) return -1;
    TW_STATUS status = {};
    if (ds_(&app_, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return -2;
    return status.ConditionCode;
  }

  // Back to state 3: the source disabled and closed.
  void Close(int state) {
    TW_USERINTERFACE ui = {};
    if (state >= 5) ds_(&app_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    if (state >= 4) ds_(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
  }

  Outcome RunCell(const Row& row, int state) {
    Outcome out;
    if (!DriveTo(ds_, &app_, state, &out.failure)) {
      Close(7);
      return out;
    }
    out.driven = true;
    Record record;
    MSG message;
    FillRecord(row.data, &record, &message);
    size_t before = folder_->Log().size();
    out.rc = ds_(&app_, DG_CONTROL, row.dat, row.msg, row.data == Data::None ? nullptr : &record);
    std::string log = folder_->Log();
    out.state = StateAfter(log.size() > before ? log.substr(before) : std::string(), state);
    out.code = Condition(out.state);
    FreeRecord(row.data, &record);
    Close(out.state);
    return out;
  }

  std::unique_ptr<SourceFolder> folder_;
  DSENTRYPROC ds_ = nullptr;
  TW_IDENTITY app_ = AppIdentity(5);
};

TEST_F(RealStateMachine, EveryTripletInEveryState) {
  ForEveryCell([&](const Row& row, int state) { return RunCell(row, state); },
               [](const Cell& cell, int state, const Outcome& out) {
                 // A successful MSG_CLOSEDS leaves state 3, where the instance goes.
                 int want = cell.state == 0 ? 3 : cell.state < 0 ? state : cell.state;
                 EXPECT_EQ(want, out.state);
                 if (out.state >= 4) EXPECT_EQ(cell.code, out.code);
               });
}

}  // namespace
