// The binding to ZQJASP16.DLL: loading, binding by name, start-up status,
// the wrappers' connection rule and the error texts.
#include <cstdlib>
#include <cstring>

#include "devframe/aspilibrary.h"
#include "fixture.h"
#include "zbtest/sense_keys.h"

using namespace zbtest::sense;

namespace fwscsi {
namespace {

class BindingTest : public BusTest {
 protected:
  // Clears the file override after every test, also after one that stopped at an ASSERT, so the
  // next test's library loads from the normal place.
  ~BindingTest() override { CAspiLibrary::SetLibraryFileForTest(nullptr); }
};

// Every operation that passes the connection answers 0 without one.
void ExpectEveryCommandOperationAnswers0(CAspiLibrary& lib) {
  // The arguments are well formed, a 6-byte INQUIRY asking for 36 bytes and a 36-byte buffer, so
  // each 0 below comes from the absent connection and not from a bad argument.
  BYTE cdb[6] = {0x12, 0, 0, 0, 36, 0};
  BYTE data[36];
  ScsiStatus status = {};
  ScsiAddress address = {0, 3, 0};
  EXPECT_EQ(0, lib.CallFunc1(1, 2));
  EXPECT_EQ(0, lib.CloseConnection());
  EXPECT_EQ(0, lib.GetStatus(&status));
  EXPECT_EQ(0, lib.SelectDevice(&address));
  EXPECT_EQ(0, lib.CallFunc9(1, 2));
  EXPECT_EQ(0, lib.SetCdb(cdb, sizeof cdb));
  EXPECT_EQ(0, lib.SetDataBuffer(data, sizeof data));
  EXPECT_EQ(0, lib.ExecuteCommand(0));
  EXPECT_EQ(0u, lib.AllocTransferBuffer(1000));
  EXPECT_EQ(0, lib.CallFunc14(1, 2));
  EXPECT_EQ(0, lib.CallFunc15(1, 2));
  EXPECT_EQ(0, lib.CallFunc16(1, 2));
  EXPECT_EQ(0, lib.ReleaseTransfer());
  EXPECT_EQ(0, lib.CallFunc18(1));
  EXPECT_EQ(0, lib.CallFunc19());
  EXPECT_EQ(0, lib.CallFunc20());
  EXPECT_EQ(0, lib.AbortCommand());
  EXPECT_EQ(0, lib.CallFunc22(1, 2, 3, 4));
  EXPECT_EQ(0, lib.CallFunc23(1, 2));
  EXPECT_EQ(0, lib.SetMode(1));
  EXPECT_EQ(0, lib.CallFunc25());
  EXPECT_EQ(0, lib.CallFunc26());
  EXPECT_EQ(kNoSense, lib.GetSenseKey());
  EXPECT_EQ(0, lib.GetAdditionalSenseCode());
  EXPECT_EQ(0, lib.GetAdditionalSenseQualifier());
}

TEST_F(BindingTest, LoadsTheLibraryAndOpensAConnection) {
  // The count is compared with its value at the start, so connections that already exist do not
  // disturb the check.
  const DWORD before = TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections");
  {
    // The inner scope ends the object's life before the last check, which needs the destructor to
    // have run.
    CAspiLibrary lib;
    EXPECT_TRUE(lib.IsLoaded());
    EXPECT_NE(0u, lib.GetConnection());
    EXPECT_EQ(0, lib.GetInitStatus());
    EXPECT_EQ(before + 1, TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections"));
    WORD count = 0;
    // The adapter number is changed after the connection was opened, so the 3 shows that the count
    // is fetched at the call and not kept from loading.
    TheSim().SimSetAdapters(3);
    lib.GetHostAdapterCount(&count);
    EXPECT_EQ(3, count);
    EXPECT_EQ(1, lib.SetMode(0));  // the previous mode word of a new connection
    EXPECT_EQ(0u, TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "mode"));
  }
  // The destructor closed the connection.
  EXPECT_EQ(before, TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections"));
}

TEST_F(BindingTest, ASecondLoadOnAConnectedObjectChangesNothing) {
  CAspiLibrary lib;
  const DWORD connection = lib.GetConnection();
  ASSERT_NE(0u, connection);
  const DWORD connections = TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections");
  // A repeated Load() answers 0 and must keep the same handle. The unchanged count shows that no
  // second connection was opened and left behind.
  EXPECT_EQ(0u, lib.Load());
  EXPECT_EQ(connection, lib.GetConnection());
  EXPECT_EQ(connections, TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections"));
}

TEST_F(BindingTest, NoLibraryFileLeavesStatus1AndString137) {
  // The override has to be in place before the object exists, because the constructor does the
  // loading.
  CAspiLibrary::SetLibraryFileForTest(Scratch().Path("NOSUCH.DLL").c_str());
  CAspiLibrary lib;
  EXPECT_FALSE(lib.IsLoaded());
  EXPECT_EQ(0u, lib.GetConnection());
  EXPECT_EQ(1, lib.GetInitStatus());
  // Without a library the code passed in plays no part: even 0 gives the loading message.
  for (WORD code : {0, 1, 0x22, 0xFFFF})
    EXPECT_EQ("There was a problem loading ZQJASP16.DLL.", lib.GetErrorText(code)) << code;
  // The message is a block of its own that the caller releases with free(), not with delete.
  char* message = lib.GetErrorMessage(3);
  ASSERT_NE(nullptr, message);
  EXPECT_STREQ("There was a problem loading ZQJASP16.DLL.", message);
  std::free(message);
  // 7 is a marker: the failing call must leave the caller's variable untouched.
  WORD count = 7;
  EXPECT_EQ(0, lib.GetHostAdapterCount(&count));
  EXPECT_EQ(7, count);
  ExpectEveryCommandOperationAnswers0(lib);
}

TEST_F(BindingTest, ALibraryLackingFunc26IsGivenUpAndFreed) {
  const std::string fake = devtest::BinDir() + "fwscsi\\zqnofunc26.dll";
  CAspiLibrary::SetLibraryFileForTest(fake.c_str());
  CAspiLibrary lib;
  EXPECT_EQ(1, lib.GetInitStatus());
  EXPECT_FALSE(lib.IsLoaded());
  // The object is still alive here, so a missing module handle shows that the failed load itself
  // released the DLL and did not leave that to the destructor.
  EXPECT_EQ(nullptr, GetModuleHandleA(fake.c_str()));
  EXPECT_EQ("There was a problem loading ZQJASP16.DLL.", lib.GetErrorText(0x22));
  ExpectEveryCommandOperationAnswers0(lib);
}

TEST_F(BindingTest, ALibraryThatRefusesToStartStaysLoadedWithoutAConnection) {
  // Set before the object is built, since the constructor asks for the start-up status.
  TheSim().SimSetStartupStatus(ZQ_ERR_MANAGER_BUSY);
  const DWORD connections = TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections");
  CAspiLibrary lib;
  EXPECT_TRUE(lib.IsLoaded());
  EXPECT_EQ(0u, lib.GetConnection());
  EXPECT_EQ(ZQ_ERR_MANAGER_BUSY, lib.GetInitStatus());
  // Because the library stays loaded, the text follows the code, unlike the fixed loading message
  // of the two tests above.
  EXPECT_EQ("The SCSI manager is busy.", lib.GetErrorText(lib.GetInitStatus()));
  // FUNC2 was never called.
  EXPECT_EQ(connections, TheSim().Value(ZQ_SIM_LIBRARY, 0, 0, "connections"));
  // Only the loaded library is needed for the adapter count.
  WORD count = 0;
  EXPECT_NE(0, lib.GetHostAdapterCount(&count));
  EXPECT_EQ(1, count);
  ExpectEveryCommandOperationAnswers0(lib);
}

TEST_F(BindingTest, WithAConnectionTheStatusIsTheLastExecutionsAndTheSenseComesFromFunc7) {
  AddScanner(0, 3);
  // The fault reads: opcode 00, its first execution, then sense key 3, code 11, qualifier 00. The
  // getters below return these same three values.
  Fault(0, 3, 0, "check 00 1 3 11 00");
  CAspiLibrary lib;
  ScsiAddress address = {0, 3, 0};
  ASSERT_NE(0, lib.SelectDevice(&address));
  BYTE cdb[6] = {0, 0, 0, 0, 0, 0};
  ASSERT_NE(0, lib.SetCdb(cdb, 6));
  // TEST UNIT READY moves no data, hence the null buffer of length 0.
  lib.SetDataBuffer(nullptr, 0);
  EXPECT_EQ(0, lib.ExecuteCommand(3));
  // The same getter that reports the start-up status now reports the failed execution.
  EXPECT_EQ(ZQ_ERR_CHECK, lib.GetInitStatus());
  EXPECT_EQ("The device reported a check condition.", lib.GetErrorText(lib.GetInitStatus()));
  EXPECT_EQ(kMediumError, lib.GetSenseKey());
  EXPECT_EQ(0x11, lib.GetAdditionalSenseCode());
  EXPECT_EQ(0, lib.GetAdditionalSenseQualifier());
  lib.ReleaseTransfer();
  // The entries the framework never calls are bound and answer 0.
  EXPECT_EQ(0, lib.CallFunc1(1, 2));
  EXPECT_EQ(0, lib.CallFunc9(1, 2));
  EXPECT_EQ(0, lib.CallFunc26());
}

}  // namespace
}  // namespace fwscsi
