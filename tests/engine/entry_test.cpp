// The engine's entry inside this program: the libraries dscore.dll is made
// of are linked in, so a test reads the instance of its task directly. That
// shows what no application sees through a stub: the condition code a call
// leaves in state 3 (where DAT_STATUS is refused), the stack-switch
// permission, and an instance creation that runs out of memory (through
// this program's global operator new, which fails on demand).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "devtest_fixture.h"
#include "entry/app.h"
#include "entry/instance.h"
#include "source_folder.h"
#include "triplet_table.h"
#include "twain.h"
#include "win16/toolhelp.h"
#include "zbtest/stand_in_engine.h"

extern "C" TW_UINT16 WINAPI DS_ENTRY(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);
extern "C" TW_UINT16 WINAPI REGISTER(pTW_IDENTITY, const char*, const char*);

namespace {

// So many instance creations run out of memory.
int g_failInstances = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_failInstances > 0 && size == sizeof(CDataSourceInstance)) {
    --g_failInstances;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

using namespace enginetest;

namespace {

const char kProduct[] = "Zembra Microtek SM II/III (16)";
const char kDevice[] = "devbanu.DLL";

// The device module binds back to a stand-in engine.
[[maybe_unused]] ::testing::Environment* const g_host =
    ::testing::AddGlobalTestEnvironment(new zbtest::StandInEngine);

// The engine's profile is this program's (test_entry.INI beside it); its log
// goes to a file of its own. The application object starts on the first
// call and stays for the whole run. Each test has a scratch folder of its
// own for the device module.
class Entry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string exe = BinDir() + "test_entry.exe";
    s_profile = exe.substr(0, exe.rfind('.')) + ".INI";
    s_log = BinDir() + "test_entry.log";
    DeleteFileA(s_log.c_str());
    WriteFile(s_profile, "[Error Logging]\r\nLogFileName=" + s_log + "\r\nLOGMODE=1\r\nDebug=On\r\n");
  }
  static void TearDownTestSuite() { TheApp().RemoveAllTasks(); }
  void SetUp() override {
    ASSERT_NE(nullptr, GetModuleHandleA((devtest::ModuleDir() + "devhost.dll").c_str()));
    TheApp().RemoveAllTasks();
    folder_.reset(new devtest::ScratchFolder("entry"));
    device_ = folder_->Path(kDevice);
  }
  void TearDown() override {
    // The instances let go of the device module before its folder goes.
    TheApp().RemoveAllTasks();
    folder_.reset();
  }
  // The tests' device module as the stub's.
  bool PutDevice() { return !folder_->CopyModule(kDevice).empty(); }

  WORD Call(WORD dat, WORD msg, void* data) {
    REGISTER(&app_, device_.c_str(), kProduct);
    return DS_ENTRY(&app_, DG_CONTROL, dat, msg, data);
  }
  WORD Open() {
    TW_IDENTITY source = {};
    source.Id = 77;
    return Call(DAT_IDENTITY, MSG_OPENDS, &source);
  }
  CDataSourceInstance* Instance() { return TheApp().FindTask(GetCurrentTask()); }
  int State() { return Instance() ? Instance()->GetState() : -1; }
  int Code() { return Instance() ? Instance()->GetConditionCode() : -1; }
  std::string Log() { return ReadFile(s_log); }

  static std::string s_profile, s_log;
  std::unique_ptr<devtest::ScratchFolder> folder_;
  std::string device_;
  TW_IDENTITY app_ = AppIdentity(5);
};

std::string Entry::s_profile, Entry::s_log;

TEST_F(Entry, FailedInstanceCreationIsRetriedByTheNextRegister) {
  g_failInstances = 1;
  TW_IDENTITY source = {};
  size_t before = Log().size();
  EXPECT_EQ(TWRC_FAILURE, Call(DAT_IDENTITY, MSG_GET, &source));
  g_failInstances = 0;
  // The task is known, without an instance.
  EXPECT_EQ(1u, TheApp().TaskCount());
  EXPECT_EQ(nullptr, Instance());
  std::string log = Log().substr(before);
  EXPECT_NE(std::string::npos, log.find(std::string("ScannerProduct Name is ") + kProduct + "Exception caught."))
      << log;
  EXPECT_NE(std::string::npos, log.find(IdentityDump(app_) + "Invalid instance objects at index.")) << log;
  // The stub registers again before the next call: a new try.
  EXPECT_EQ(TWRC_SUCCESS, Call(DAT_IDENTITY, MSG_GET, &source));
  EXPECT_EQ(3, State());
  EXPECT_STREQ(kProduct, source.ProductName);
}

TEST_F(Entry, EveryTripletInStateThreeLeavesItsConditionCode) {
  for (const Row& row : kRows) {
    const Cell& cell = row.cells[0];
    // Opening needs a device; that cell runs against the real engine.
    if (cell.state > 0) continue;
    SCOPED_TRACE(row.name);
    TW_IDENTITY source = {};
    ASSERT_EQ(TWRC_SUCCESS, Call(DAT_IDENTITY, MSG_GET, &source));
    ASSERT_EQ(3, State());
    Record record;
    MSG message;
    FillRecord(row.data, &record, &message);
    WORD rc = Call(row.dat, row.msg, row.data == Data::None ? nullptr : &record);
    FreeRecord(row.data, &record);
    WORD expected = cell.kind == 'S' ? TWRC_SUCCESS : cell.kind == 'N' ? TWRC_NOTDSEVENT : TWRC_FAILURE;
    EXPECT_EQ(expected, rc);
    EXPECT_EQ(cell.code, Code());
    EXPECT_EQ(3, State());
  }
}

TEST_F(Entry, FailuresInStateThreeLeaveTheirConditionCode) {
  enum Module { kMissing, kNotAModule };
  TW_IDENTITY good = {};
  good.Id = 77;
  struct Case {
    const char* name;
    Module module;
    WORD dat, msg;
    void* data;
    WORD code;
  } cases[] = {
      {"OPENDS without the module", kMissing, DAT_IDENTITY, MSG_OPENDS, &good, TWCC_OPERATIONERROR},
      {"OPENDS of a file that is no module", kNotAModule, DAT_IDENTITY, MSG_OPENDS, &good, TWCC_OPERATIONERROR},
      {"CLOSEDS before OPENDS", kNotAModule, DAT_IDENTITY, MSG_CLOSEDS, nullptr, TWCC_SEQERROR},
      {"IDENTITY GET null", kNotAModule, DAT_IDENTITY, MSG_GET, nullptr, TWCC_BADVALUE},
      {"IDENTITY GET bad pointer", kNotAModule, DAT_IDENTITY, MSG_GET, reinterpret_cast<void*>(0x10), TWCC_BADVALUE},
      {"OPENDS null", kNotAModule, DAT_IDENTITY, MSG_OPENDS, nullptr, TWCC_BADVALUE},
      {"OPENDS bad pointer", kNotAModule, DAT_IDENTITY, MSG_OPENDS, reinterpret_cast<void*>(0x10), TWCC_BADVALUE},
  };
  std::string boxes = folder_->Path("boxes.txt");
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheApp().RemoveAllTasks();
    DeleteFileA(device_.c_str());
    if (c.module == kNotAModule) WriteFile(device_, "");
    EXPECT_EQ(TWRC_FAILURE, Call(c.dat, c.msg, c.data));
    EXPECT_EQ(c.code, Code());
    EXPECT_EQ(3, State());
  }
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  // Only the missing module was reported to the user.
  EXPECT_EQ("Fatal Error\tCould not find " + device_ + "\n", ReadFile(boxes));
}

TEST_F(Entry, OpenTakesTheStackSwitchPermissionFromTheApplicationsMaker) {
  ASSERT_TRUE(PutDevice());
  struct Case {
    const char* maker;
    WORD permission;
  } cases[] = {{"Zembra Tests", 1}, {"Corex Software", 0}, {"Zembra Tests", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maker);
    TheApp().RemoveAllTasks();
    app_ = AppIdentity(5, "Test Application", c.maker);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    EXPECT_EQ(4, State());
    EXPECT_EQ(c.permission, GetStackSwitchPermission());
    EXPECT_EQ(1, GetEngineYield());
  }
}

TEST_F(Entry, ACloseRequestBeforeTheOpenAddressesNobody) {
  // The tests' Source Manager, loaded first, is the one the engine finds.
  HMODULE dsm = LoadLibraryA((BinDir() + "enginetest\\twain_32.dll").c_str());
  ASSERT_NE(nullptr, dsm);
  auto state = reinterpret_cast<FakeDsmStateProc>(GetProcAddress(dsm, "ZbFakeDsm"));
  ASSERT_NE(nullptr, state);
  FakeDsmState* seen = state();
  seen->answer = TWRC_SUCCESS;
  const int before = seen->calls;
  TW_IDENTITY source = {};
  ASSERT_EQ(TWRC_SUCCESS, Call(DAT_IDENTITY, MSG_GET, &source));
  // Before MSG_OPENDS the source knows no application to address.
  Instance()->NotifyCloseDSRequest();
  EXPECT_EQ(before, seen->calls);
  ASSERT_TRUE(PutDevice());
  ASSERT_EQ(TWRC_SUCCESS, Open());
  Instance()->NotifyCloseDSRequest();
  EXPECT_EQ(before + 1, seen->calls);
  EXPECT_EQ(MSG_CLOSEDSREQ, seen->lastMsg);
  EXPECT_STREQ("Test Application", seen->destProduct);
  TheApp().RemoveAllTasks();
  FreeLibrary(dsm);
}

}  // namespace
