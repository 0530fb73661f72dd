// The DG_CONTROL state machine through a stub: every triplet in every state
// answers its return code, condition code and state change. Each cell runs
// on a thread of its own, which is a task of its own with a fresh instance;
// the ended threads' instances go with their task-exit notifications.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "control_matrix.h"
#include "fake_state.h"
#include "source_folder.h"
#include "twain.h"

using namespace enginetest;
using namespace controlmatrix;

namespace {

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
    if (ds(app, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) != TWRC_XFERDONE) {
      *failure = "IMAGENATIVEXFER";
      return false;
    }
  }
  return true;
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
    });
    task.join();
    return out;
  }

  SourceFolder folder_;
  FakeEngineState* fake_ = nullptr;
  DSENTRYPROC ds_ = nullptr;
};

TEST_F(StateMachine, EveryTripletInEveryState) {
  for (const Row& row : kRows) {
    for (int state = 3; state <= 7; ++state) {
      SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(state));
      const Cell& cell = row.cells[state - 3];
      Outcome out = RunCell(row, state);
      ASSERT_TRUE(out.driven) << "could not reach the state: " << out.failure;
      WORD rc = cell.kind == 'S' ? TWRC_SUCCESS : cell.kind == 'N' ? TWRC_NOTDSEVENT : TWRC_FAILURE;
      EXPECT_EQ(rc, out.rc);
      if (cell.state == 0) {
        EXPECT_FALSE(out.present) << "the instance stays after a successful CLOSEDS";
        continue;
      }
      ASSERT_TRUE(out.present);
      EXPECT_EQ(cell.code, out.code);
      EXPECT_EQ(cell.state < 0 ? state : cell.state, out.state);
    }
  }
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

}  // namespace
