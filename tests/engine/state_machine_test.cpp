// The DG_CONTROL state machine through a stub: every triplet in every state
// answers its return code, condition code and state change. The real
// engine, with the tests' device module behind the stub, runs the table
// cell by cell on one task, which closes the source after every cell. The
// condition codes of state 3, where DAT_STATUS is refused, are checked by
// the entry's own tests (test_entry) against the same table.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "source_folder.h"
#include "triplet_table.h"
#include "twain.h"

using namespace enginetest;

namespace {

struct Outcome {
  bool driven = false;
  std::string failure;  // what went wrong on the way to the state
  WORD rc = 0;
  int code = -1;
  int state = -1;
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

class RealStateMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    SourceFolder::Options options;
    options.testDevice = true;
    folder_.reset(new SourceFolder(options));
    // The small picture's scan brings a cell to states 6 and 7.
    folder_->ScriptSmallFlatbed();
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
    out.rc = ds_(&app_, DG_CONTROL, row.dat, row.msg, row.data == Data::None ? nullptr : &record);
    out.state = folder_->LoggedState(app_.Id);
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
                 if (out.state >= 4) { EXPECT_EQ(cell.code, out.code); }
               });
  // Every cell's source was closed: no device object or module is left.
  EXPECT_EQ(folder_->TraceCount("create DSCORE.DLL"), folder_->TraceCount("destroy"));
  EXPECT_EQ(folder_->TraceCount("load"), folder_->TraceCount("unload"));
  EXPECT_LT(0, folder_->TraceCount("unload"));
}

}  // namespace
