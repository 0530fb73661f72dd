// The command base and the standard commands against the simulated bus: CDB
// bytes as the device receives them, the BUSY retry and its bound, chunked
// transfers (piece sizes, READ lengths, progress, error words, cancel).
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "devframe/scsicommand.h"
#include "devframe/setwindowcmd.h"
#include "fixture.h"
#include "zbtest/sense_keys.h"

using namespace zbtest::sense;

namespace fwscsi {
namespace {

// The parentheses of this call keep a braced list together as one macro argument; EXPECT_EQ would
// split a bare list at its commas.
std::vector<int> Bytes(std::initializer_list<int> b) { return std::vector<int>(b); }

// Copies the CDB into ints so that it compares directly with the bytes in a trace line.
std::vector<int> CdbOf(CScsiCommand& cmd) {
  std::vector<int> cdb;
  for (DWORD i = 0; i < cmd.GetCdbLength(); ++i) cdb.push_back(cmd.GetCdb()[i]);
  return cdb;
}

class CommandTest : public BusTest {
 protected:
  CommandTest() {
    AddScanner(0, 3);
    m_lib.reset(new CAspiLibrary);
    ScsiAddress address = {0, 3, 0};
    // The selection belongs to the library object, so every command given m_lib goes to 0:3:0.
    m_lib->SelectDevice(&address);
  }

  // A grey window of 300 x 300 pixels at 300 dpi and its SCAN: 90000 image
  // bytes to read.
  void StartImage() {
    // This undoes a smaller buffer left by an earlier table row. A test that wants its own size
    // must therefore set it after StartImage().
    TheSim().SimSetTransferBuffer(65536);
    CSetWindowCmd window(48);
    window.SetScsiLibrary(m_lib.get());
    window.SetDescriptorLength(40);
    window.SetXResolution(300);
    window.SetYResolution(300);
    window.SetBaseUnits(1200);
    window.SetWidth(300);
    window.SetLength(300);
    window.SetImageComposition(2);
    // 300 x 300 pixels at 8 bits make 90000 bytes, far more than the roughly 1000 bytes a test
    // reads, so no transfer ends because the image runs out.
    window.SetBitsPerPixel(8);
    ASSERT_NE(0, window.Send());
    CScanCmd scan;
    scan.SetScsiLibrary(m_lib.get());
    scan.SetWindowId(0);
    ASSERT_NE(0, scan.Execute(0));
    // SET WINDOW and SCAN are dropped from the trace, so a test can count its own commands from
    // index 0.
    m_trace->Clear();
    ClearSeams();
  }

  std::unique_ptr<CAspiLibrary> m_lib;
};

// --- the standard commands' CDBs ---------------------------------------------

TEST_F(CommandTest, StandardCommandsSendTheirCdbs) {
  // Each row builds its command, sends it and names the CDB expected both in the object and at the
  // device. `len` is the transfer length in the trace, not the CDB's length field: for SET WINDOW
  // the CDB says 36 while 256 bytes go out.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CScsiCommand>()> make;
    std::function<WORD(CScsiCommand&)> send;
    std::vector<int> cdb;
    const char* dir;
    DWORD len;
  };
  const std::vector<Case> cases = {
      {"INQUIRY", [] { return std::unique_ptr<CScsiCommand>(new CInquiryCmd); },
       [](CScsiCommand& c) { return c.Execute(0); }, Bytes({0x12, 0, 0, 0, 36, 0}), "IN", 36},
      {"INQUIRY page 0", [] { return std::unique_ptr<CScsiCommand>(new CInquiryCmd(0, 96)); },
       [](CScsiCommand& c) { return c.Execute(0); }, Bytes({0x12, 1, 0, 0, 96, 0}), "IN", 96},
      {"TEST UNIT READY", [] { return std::unique_ptr<CScsiCommand>(new CTestUnitReadyCmd); },
       [](CScsiCommand& c) { return static_cast<CTestUnitReadyCmd&>(c).Send(); }, Bytes({0, 0, 0, 0, 0, 0}),
       "NONE", 0},
      {"RESERVE UNIT", [] { return std::unique_ptr<CScsiCommand>(new CReserveUnitCmd); },
       [](CScsiCommand& c) { return static_cast<CReserveUnitCmd&>(c).Send(); }, Bytes({0x16, 0, 0, 0, 0, 0}),
       "NONE", 0},
      {"RELEASE UNIT", [] { return std::unique_ptr<CScsiCommand>(new CReleaseUnitCmd); },
       [](CScsiCommand& c) { return static_cast<CReleaseUnitCmd&>(c).Send(); }, Bytes({0x17, 0, 0, 0, 0, 0}),
       "NONE", 0},
      {"OBJECT POSITION",
       [] {
         auto c = new CObjectPositionCmd;
         // The position type ends up in byte 1 of the CDB, which is why the expected bytes start
         // 31 02.
         EXPECT_EQ(2, c->SetPositionType(2));
         return std::unique_ptr<CScsiCommand>(c);
       },
       [](CScsiCommand& c) { return static_cast<CObjectPositionCmd&>(c).Send(); },
       Bytes({0x31, 2, 0, 0, 0, 0, 0, 0, 0, 0}), "NONE", 0},
      {"SCAN",
       [] {
         auto c = new CScanCmd;
         // The window identifier travels as data, not in the CDB: one identifier makes both byte 4
         // and the transfer length 1.
         c->SetWindowId(0);
         return std::unique_ptr<CScsiCommand>(c);
       },
       [](CScsiCommand& c) { return c.Execute(0); }, Bytes({0x1B, 0, 0, 0, 1, 0}), "OUT", 1},
      {"SET WINDOW", [] { return std::unique_ptr<CScsiCommand>(new CSetWindowCmd); },
       [](CScsiCommand& c) { return static_cast<CSetWindowCmd&>(c).Send(); },
       Bytes({0x24, 0, 0, 0, 0, 0, 0, 0, 36, 0}), "OUT", 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trace accumulates, so it is emptied for each row. Exactly one line afterwards also shows
    // that nothing was sent twice.
    m_trace->Clear();
    std::unique_ptr<CScsiCommand> cmd = c.make();
    // Checked before a library is attached: the CDB has to be complete once the command is built
    // and set up.
    EXPECT_EQ(c.cdb, CdbOf(*cmd));
    cmd->SetScsiLibrary(m_lib.get());
    c.send(*cmd);
    std::vector<TraceLine> lines = m_trace->Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("0:3:0", lines[0].address);
    EXPECT_EQ(c.cdb, lines[0].cdb);
    EXPECT_EQ(c.len, lines[0].len);
    EXPECT_EQ(c.dir, lines[0].dir);
  }
}

TEST_F(CommandTest, InquiryReadsTheStandardStrings) {
  CInquiryCmd inquiry;
  EXPECT_EQ(nullptr, inquiry.GetVendorId());  // not executed: the buffer holds zeros
  inquiry.SetScsiLibrary(m_lib.get());
  ASSERT_NE(0, inquiry.Execute(0));
  EXPECT_STREQ("ZEMBRA  ", inquiry.GetVendorId());
  EXPECT_STREQ("SCSI-2 SCANNER  ", inquiry.GetProductId());
  EXPECT_STREQ("1.00", inquiry.GetRevision());
  EXPECT_EQ(6, inquiry.GetDeviceType());
  // With a length of 0 there is no buffer to look into, so the string getters must answer null and
  // the device type 0.
  inquiry.SetAllocLength(0);
  EXPECT_EQ(0u, inquiry.GetDataLength());
  EXPECT_EQ(nullptr, inquiry.GetVendorId());
  EXPECT_EQ(nullptr, inquiry.GetProductId());
  EXPECT_EQ(nullptr, inquiry.GetRevision());
  EXPECT_EQ(0, inquiry.GetDeviceType());
  // A short allocation length never reads past the buffer.
  inquiry.SetAllocLength(12);
  // The vendor name starts at byte 8 of the INQUIRY data, so 12 bytes hold only 12 - 8 = 4 of its
  // characters. The product name starts at byte 16, beyond the buffer, hence null.
  ASSERT_NE(0, inquiry.Execute(0));
  EXPECT_STREQ("ZEMB", inquiry.GetVendorId());
  EXPECT_EQ(nullptr, inquiry.GetProductId());
}

TEST_F(CommandTest, CdbBytesOutsideTheCdbReadZeroAndAreNotWritten) {
  CScsiCommand cmd(6, {0x12, 1, 2, 3, 4, 5});
  EXPECT_EQ(Bytes({0x12, 1, 2, 3, 4, 5}), CdbOf(cmd));
  // A 6-byte CDB has the indexes 0 to 5, so 6 is the first one outside.
  cmd.SetCdbByte(6, 0xAA);
  cmd.SetCdbByte(100, 0xAA);
  EXPECT_EQ(0, cmd.GetCdbByte(6));
  EXPECT_EQ(0, cmd.GetCdbByte(0xFFFFFFFF));
  EXPECT_EQ(Bytes({0x12, 1, 2, 3, 4, 5}), CdbOf(cmd));
  cmd.SetCdbBytes({9, 9, 9, 9, 9, 9, 9});  // longer than the CDB: nothing
  EXPECT_EQ(Bytes({0x12, 1, 2, 3, 4, 5}), CdbOf(cmd));
  // The argument is a count from the front: bytes 0 and 1 are cleared and the rest stay.
  cmd.ZeroCdb(2);
  EXPECT_EQ(Bytes({0, 0, 2, 3, 4, 5}), CdbOf(cmd));
  // A new length also clears the contents, so the bytes must be filled in after the length is set,
  // never before.
  cmd.SetCdbLength(10);
  EXPECT_EQ(std::vector<int>(10, 0), CdbOf(cmd));
  const BYTE bytes[3] = {7, 8, 9};
  // The copy starts at byte 0 and leaves the bytes behind it as they were.
  cmd.CopyToCdb(bytes, 3);
  EXPECT_EQ(Bytes({7, 8, 9, 0, 0, 0, 0, 0, 0, 0}), CdbOf(cmd));
  EXPECT_EQ(0x3412, CScsiCommand::SwapWord(0x1234));
  EXPECT_EQ(0x78563412u, CScsiCommand::SwapLong(0x12345678));
  // The setter answers the previous value: swapping is on at first, and the second call puts it
  // back.
  EXPECT_EQ(1, cmd.SetSwapBytes(0));
  EXPECT_EQ(0, cmd.SetSwapBytes(1));
  CScsiCommand plain;
  EXPECT_EQ(6u, plain.GetCdbLength());
  EXPECT_EQ(0u, plain.GetDataLength());
  EXPECT_EQ(nullptr, plain.GetData());
  EXPECT_EQ(0, plain.GetLastError());
}

TEST_F(CommandTest, ReadWritesItsTransferLengthWheneverItsBufferChanges) {
  BYTE buffer[16];
  CReadCmd read(buffer, sizeof buffer);
  // The length stands in bytes 6 to 8, high byte first, so 16 shows up in byte 8.
  EXPECT_EQ(Bytes({0x28, 0, 0, 0, 0, 0, 0, 0, 16, 0}), CdbOf(read));
  read.SetDataTypeCode(0x80);
  read.SetDataTypeQualifier(0x1234);
  // The length given is far beyond the 16 bytes of the array. That does no harm here because
  // nothing is executed; only the pointer and the length are recorded.
  read.AttachData(buffer, 0x012345);
  EXPECT_EQ(Bytes({0x28, 0, 0x80, 0, 0x12, 0x34, 0x01, 0x23, 0x45, 0}), CdbOf(read));
  // The length field has 24 bits. 0x1000000 would leave 0 in them, so the field is held at its
  // maximum FF FF FF instead.
  read.AttachData(buffer, 0x1000000);  // above 0xFFFFFF
  EXPECT_EQ(0xFF, read.GetCdbByte(6));
  EXPECT_EQ(0xFF, read.GetCdbByte(7));
  EXPECT_EQ(0xFF, read.GetCdbByte(8));
  read.AttachData(buffer, sizeof buffer);
  EXPECT_EQ(0, read.AllocateForLines());  // neither lines nor bytes given
  read.SetLineCount(3);
  ASSERT_EQ(1, read.AllocateForLines());  // 3 lines of the default 1 byte
  EXPECT_EQ(3u, read.GetDataLength());
  read.SetBytesPerLine(100);
  // 3 lines of 100 bytes are 300 = 0x12C, so bytes 6 to 8 become 00 01 2C. Allocating again
  // replaces the 3-byte buffer from before.
  ASSERT_EQ(1, read.AllocateForLines());
  EXPECT_EQ(300u, read.GetDataLength());
  EXPECT_EQ(Bytes({0, 0x01, 0x2C}), Bytes({read.GetCdbByte(6), read.GetCdbByte(7), read.GetCdbByte(8)}));
  // This form takes type, qualifier and length, and brings a buffer of its own.
  CReadCmd typed(0x81, 0x0203, 10);
  EXPECT_EQ(Bytes({0x28, 0, 0x81, 0, 0x02, 0x03, 0, 0, 10, 0}), CdbOf(typed));
  EXPECT_EQ(10u, typed.GetDataLength());
}

// --- the BUSY retry ----------------------------------------------------------------

TEST_F(CommandTest, BusyOnceThenSuccessWaitsOnce) {
  // The device answers BUSY (status 08) once and then takes the command, so the trace has two
  // lines with one wait between them.
  Fault(0, 3, 0, "busy 1");
  CTestUnitReadyCmd tur;
  tur.SetScsiLibrary(m_lib.get());
  EXPECT_NE(0, tur.Send());
  EXPECT_EQ(1u, Waits());
  std::vector<TraceLine> lines = m_trace->Of(0x00);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("08", lines[0].target);
  EXPECT_EQ("00", lines[1].target);
}

TEST_F(CommandTest, WithoutRetryOnBusyTheFirstFailureReturnsAtOnce) {
  Fault(0, 3, 0, "busy 1");
  CTestUnitReadyCmd tur;
  tur.SetScsiLibrary(m_lib.get());
  // Turning the retry off also removes the wait: the failure comes back after a single execution.
  tur.SetRetryOnBusy(0);
  EXPECT_EQ(0, tur.Send());
  EXPECT_EQ(0u, Waits());
  EXPECT_EQ(1u, m_trace->Of(0x00).size());
}

TEST_F(CommandTest, ACheckConditionFailsAfterOneStatusReadAndOneWait) {
  Fault(0, 3, 0, "check 00 1 2 04 01");
  CTestUnitReadyCmd tur;
  tur.SetScsiLibrary(m_lib.get());
  EXPECT_EQ(0, tur.Send());
  // A failed execution is followed by a wait even when no retry comes; only BUSY leads to a second
  // execution.
  EXPECT_EQ(1u, Waits());
  std::vector<TraceLine> lines = m_trace->Of(0x00);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("2/04/01", lines[0].sense);
}

TEST_F(CommandTest, TheBusyRetryIsBounded) {
  // The device stays busy for longer than the limit, so it is the bound that ends the loop and not
  // a success.
  Fault(0, 3, 0, "busy 1000");
  CTestUnitReadyCmd tur;
  tur.SetScsiLibrary(m_lib.get());
  EXPECT_EQ(0, tur.Send());
  // The first execution and kBusyRetryLimit retries, each after a wait.
  EXPECT_EQ(static_cast<size_t>(kBusyRetryLimit + 1), m_trace->Of(0x00).size());
  // The last failed execution waits as well, so there are as many waits as executions: a limit of
  // 3 would give 4 of each.
  EXPECT_EQ(static_cast<DWORD>(kBusyRetryLimit + 1), Waits());
  ScsiStatus status = {};
  m_lib->GetStatus(&status);
  EXPECT_EQ(kTargetBusy, status.wTargetStatus);  // left for the error report
}

TEST_F(CommandTest, TestUnitReadySendsItsTriesWhateverEachAnswers) {
  // The first two executions fail and the third succeeds. With three tries Send() reports the
  // third, so the earlier failures do not show in its result.
  Fault(0, 3, 0, "notready 2");
  CTestUnitReadyCmd tur;
  tur.SetScsiLibrary(m_lib.get());
  tur.SetTries(0);  // ignored
  EXPECT_EQ(1, tur.GetTries());
  tur.SetTries(3);
  EXPECT_NE(0, tur.Send());
  EXPECT_EQ(3u, m_trace->Of(0x00).size());
  // Ready from the start: still three executions, the last one answers.
  m_trace->Clear();
  EXPECT_NE(0, tur.Send());
  EXPECT_EQ(3u, m_trace->Of(0x00).size());
}

TEST_F(CommandTest, WithoutALibraryEveryExecutionFails) {
  CTestUnitReadyCmd tur;
  EXPECT_EQ(0, tur.Send());
  BYTE buffer[100];
  CReadCmd read(buffer, sizeof buffer);
  // The transfer gives up before anything reaches the bus, as the empty trace shows.
  EXPECT_EQ(0, read.TransferInChunks(10, nullptr, nullptr, nullptr, 0));
  EXPECT_TRUE(m_trace->Lines().empty());
}

// --- chunked transfers ---------------------------------------------------------------

struct Calls {
  // The values in the order they arrive. A piece that fails adds none.
  std::vector<LONG> progress;
  int cancelAsked = 0;
  int cancelFrom = -1;  // the cancel callback answers 1 from this call on (-1: never)
};

void WINAPI RecordProgress(LONG value, LONG range, void* context) {
  EXPECT_EQ(100, range);
  static_cast<Calls*>(context)->progress.push_back(value);
}

WORD WINAPI AskCancel(void* context) {
  Calls* calls = static_cast<Calls*>(context);
  // Calls are numbered from 0. With cancelFrom 1 the first question is answered 0 and every later
  // one 1, which lets exactly one piece through.
  const int call = calls->cancelAsked++;
  return calls->cancelFrom >= 0 && call >= calls->cancelFrom ? 1 : 0;
}

struct ChunkCase {
  const char* name;
  // `unit` is the size that must not be split, `buffer` the library's transfer buffer and
  // `largest` the command's own limit, where 0 means no limit.
  DWORD length, unit, buffer, largest;
  WORD result, error;
  std::vector<DWORD> pieces;
  // One value follows each successful piece. With n full-size pieces, piece k (from 0) reports k *
  // 100 / n - 1, and a shorter last piece reports 100. Three pieces of 300 and one of 100 give -1,
  // 32, 65, 100; five equal pieces stop at 79.
  std::vector<LONG> progress;
  DWORD finalLength;
};

TEST_F(CommandTest, ChunkedTransfersMoveWholeUnitsInPieces) {
  // A piece is the smaller of the buffer and the largest transfer, rounded down to whole units:
  // 350 with unit 100 gives 300, and 250 gives 200. A length of 1050 loses its last 50 bytes. A
  // buffer of 50 cannot hold one unit, so nothing is sent. Unit 0 counts plain bytes, so 10 bytes
  // through a buffer of 4 go as 4, 4, 2.
  const std::vector<ChunkCase> cases = {
      {"buffer 350", 1000, 100, 350, 0, 1, 0, {300, 300, 300, 100}, {-1, 32, 65, 100}, 1000},
      {"length 1050", 1050, 100, 350, 0, 1, 0, {300, 300, 300, 100}, {-1, 32, 65, 100}, 1000},
      {"all at once", 1000, 100, 65536, 0, 1, 0, {1000}, {-1}, 1000},
      {"largest 250", 1000, 100, 65536, 250, 1, 0, {200, 200, 200, 200, 200}, {-1, 19, 39, 59, 79}, 1000},
      {"buffer 50", 1000, 100, 50, 0, 0, kScsiErrSmallBuffer, {}, {}, 1000},
      {"no buffer", 1000, 100, 0, 0, 0, kScsiErrNoBuffer, {}, {}, 1000},
      {"unit 0", 10, 0, 4, 0, 1, 0, {4, 4, 2}, {-1, 49, 100}, 10},
  };
  // 1200 units at 1200 to the inch are one inch, or 300 pixels at 300 dpi: the same area
  // StartImage() scans.
  const std::vector<BYTE> image = Expected(0, 0, 1200, 1200, 300, 300, 2, 8);
  for (const ChunkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a new scan, because its bytes are compared with the start of the image and
    // the READs of the row before have moved on.
    StartImage();
    TheSim().SimSetTransferBuffer(c.buffer);
    // 0xEE marks bytes that no READ has written; the check on the tail relies on it.
    std::vector<BYTE> buffer(c.length, 0xEE);
    CReadCmd read(buffer.data(), c.length);
    read.SetScsiLibrary(m_lib.get());
    read.SetMaxTransfer(c.largest);
    Calls calls;
    EXPECT_EQ(c.result, read.TransferInChunks(c.unit, RecordProgress, AskCancel, &calls, 0));
    EXPECT_EQ(c.error, read.GetLastError());
    EXPECT_EQ(0, read.GetLastError());  // read and cleared
    std::vector<DWORD> pieces;
    for (const TraceLine& l : m_trace->Of(0x28)) {
      pieces.push_back(l.len);
      // Every piece rewrites the length in the CDB, and it has to match what is really asked for
      // on the bus.
      EXPECT_EQ(l.len, DWORD(l.cdb[6]) << 16 | DWORD(l.cdb[7]) << 8 | DWORD(l.cdb[8]));
      EXPECT_EQ("IN", l.dir);
    }
    EXPECT_EQ(c.pieces, pieces);
    EXPECT_EQ(c.progress, calls.progress);
    EXPECT_EQ(c.finalLength, read.GetDataLength());
    // The pieces go to successive places in the buffer, yet afterwards the command must point at
    // its start again, after a failure too.
    EXPECT_EQ(buffer.data(), read.GetData());
    if (c.result) {
      // 1050 % 100 is 50, so 1000 bytes count as whole units.
      const DWORD whole = c.unit ? c.length - c.length % c.unit : c.length;
      EXPECT_EQ(whole, read.GetBytesMoved());
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + whole, image.begin()));
      // The bytes beyond the whole units were not transferred.
      for (DWORD i = whole; i < c.length; ++i) EXPECT_EQ(0xEE, buffer[i]);
      // After success the CDB holds the whole length again.
      EXPECT_EQ(whole, DWORD(read.GetCdbByte(7)) << 8 | read.GetCdbByte(8));
    }
  }
}

TEST_F(CommandTest, AnOwnedBufferSurvivesAChunkedTransfer) {
  StartImage();
  TheSim().SimSetTransferBuffer(300);
  CReadCmd read(1000);
  read.SetScsiLibrary(m_lib.get());
  // Remembered before the transfer: the command must end up with this same pointer, since this is
  // the block it has to free.
  BYTE* const owned = read.GetData();
  EXPECT_EQ(1, read.TransferInChunks(100, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(owned, read.GetData());
  EXPECT_EQ(4u, m_trace->Of(0x28).size());
  // Deleting the command frees the block it owns (no double free, no leak:
  // the heap check of the run time would stop the program otherwise).
}

TEST_F(CommandTest, ARefusedCdbAndAFailedPieceSetTheirErrorWords) {
  StartImage();
  TheSim().SimSetTransferBuffer(300);
  std::vector<BYTE> buffer(1000);
  {
    // Here the library turns the READ's CDB down, which has an error word different from that of
    // an execution that fails.
    Fault(0, 3, 0, "reject 28");
    CReadCmd read(buffer.data(), 1000);
    read.SetScsiLibrary(m_lib.get());
    EXPECT_EQ(0, read.TransferInChunks(100, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(kScsiErrCdbRefused, read.GetLastError());
    // Removes the rejection, so that the next block meets only its own fault.
    Fault(0, 3, 0, "none");
  }
  {
    // The second READ fails with sense 3/11/00; the first still succeeds.
    Fault(0, 3, 0, "check 28 2 3 11 00");
    CReadCmd read(buffer.data(), 1000);
    read.SetScsiLibrary(m_lib.get());
    Calls calls;
    EXPECT_EQ(0, read.TransferInChunks(100, RecordProgress, nullptr, &calls, 0));
    EXPECT_EQ(kScsiErrExecute, read.GetLastError());
    // Only the first piece was reported, with -1. The failed READ is in the trace, but it adds no
    // progress value and is not repeated.
    EXPECT_EQ(std::vector<LONG>({-1}), calls.progress);
    EXPECT_EQ(2u, m_trace->Of(0x28).size());
    // The library's status still describes the failed execution.
    EXPECT_EQ(kMediumError, m_lib->GetSenseKey());
    EXPECT_EQ(0x11, m_lib->GetAdditionalSenseCode());
  }
}

TEST_F(CommandTest, AShortPieceEndsTheTransferWithTheBytesMoved) {
  StartImage();
  TheSim().SimSetTransferBuffer(300);
  // The first READ asks for 300 bytes and gets 150.
  Fault(0, 3, 0, "short 28 1 150");
  std::vector<BYTE> buffer(1000, 0xEE);
  CReadCmd read(buffer.data(), 1000);
  read.SetScsiLibrary(m_lib.get());
  // A short piece counts as success: the result is 1 although 850 of the 1000 bytes are missing. A
  // caller has to ask GetBytesMoved() how much of the buffer is valid.
  EXPECT_EQ(1, read.TransferInChunks(100, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(150u, read.GetBytesMoved());
  ASSERT_EQ(1u, m_trace->Of(0x28).size());
  EXPECT_EQ(150u, m_trace->Of(0x28)[0].moved);
}

TEST_F(CommandTest, CallbacksThatAreNoCodeAreNotCalled) {
  StartImage();
  TheSim().SimSetTransferBuffer(300);
  std::vector<BYTE> buffer(1000);
  CReadCmd read(buffer.data(), 1000);
  read.SetScsiLibrary(m_lib.get());
  // Address 1 is not null, so a plain null test would let it through and the call would crash.
  // Both callbacks are skipped and the transfer still makes its 4 READs.
  EXPECT_EQ(1, read.TransferInChunks(100, reinterpret_cast<SCSIPROGRESSPROC>(1),
                                     reinterpret_cast<SCSICANCELPROC>(1), nullptr, 0));
  EXPECT_EQ(4u, m_trace->Of(0x28).size());
}

TEST_F(CommandTest, ACancelTheLibraryAcceptsEndsTheTransferWithoutABox) {
  StartImage();
  TheSim().SimSetTransferBuffer(300);
  std::vector<BYTE> buffer(1000);
  CReadCmd read(buffer.data(), 1000);
  read.SetScsiLibrary(m_lib.get());
  Calls calls;
  calls.cancelFrom = 1;  // after the first piece
  // The question comes before each piece: the first lets one READ pass, the second stops the
  // transfer, so the trace holds one READ and one accepted ABORT.
  EXPECT_EQ(0, read.TransferInChunks(100, RecordProgress, AskCancel, &calls, 0));
  EXPECT_EQ(kScsiErrCancelled, read.GetLastError());
  EXPECT_TRUE(TheSeams().boxes.empty());
  std::vector<TraceLine> lines = m_trace->Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0x28, lines[0].cdb[0]);
  EXPECT_TRUE(lines[1].abort);
  EXPECT_TRUE(lines[1].accepted);
}

TEST_F(CommandTest, ACancelTheLibraryRefusesAsksRetryOrCancel) {
  struct Case {
    const char* name;
    const char* fault;
    std::vector<int> answers;
    WORD result, error;
    size_t boxes, reads;
    std::vector<bool> aborts;  // accepted, per ABORT line
  };
  // "abort refuse" turns down every abort, "abort refuse 1" only the first. Giving up on the
  // cancel makes the transfer a normal success, with result 1, no error and all 4 READs. A cancel
  // that gets through on a retry leaves the single READ made before it.
  const std::vector<Case> cases = {
      // Cancel in the box: the transfer runs to its end, asked no more.
      {"cancel", "abort refuse", {IDCANCEL}, 1, 0, 1, 4, {false}},
      // Retry: the library is asked again, and now cancels.
      {"retry", "abort refuse 1", {IDRETRY}, 0, kScsiErrCancelled, 1, 1, {false, true}},
      // Retry twice, then Cancel.
      {"retry, retry, cancel", "abort refuse", {IDRETRY, IDRETRY, IDCANCEL}, 1, 0, 3, 4, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartImage();
    TheSim().SimSetTransferBuffer(300);
    // Clears the fault of the row before, so that refusals do not carry over into this one.
    Fault(0, 3, 0, "none");
    Fault(0, 3, 0, c.fault);
    // The boxes take these answers in order, so a row lists one answer for each box it expects.
    TheSeams().answers.assign(c.answers.begin(), c.answers.end());
    std::vector<BYTE> buffer(1000);
    CReadCmd read(buffer.data(), 1000);
    read.SetScsiLibrary(m_lib.get());
    Calls calls;
    calls.cancelFrom = 1;
    EXPECT_EQ(c.result, read.TransferInChunks(100, RecordProgress, AskCancel, &calls, 0));
    EXPECT_EQ(c.error, read.GetLastError());
    ASSERT_EQ(c.boxes, TheSeams().boxes.size());
    for (const Box& box : TheSeams().boxes) {
      EXPECT_EQ("Cancel Error", box.caption);
      EXPECT_EQ("Cancel was not successful.", box.text);
      EXPECT_EQ(UINT(MB_RETRYCANCEL | MB_ICONEXCLAMATION), box.type);
    }
    EXPECT_EQ(c.reads, m_trace->Of(0x28).size());
    std::vector<bool> aborts;
    for (const TraceLine& l : m_trace->Lines())
      if (l.abort) aborts.push_back(l.accepted);
    EXPECT_EQ(c.aborts, aborts);
    // After Cancel in the box the callback is asked no more.
    if (c.result) {
      // Two questions: the one before the first piece, and the one that started the cancel. The
      // remaining three pieces run without asking.
      EXPECT_EQ(2, calls.cancelAsked);
    }
  }
}

}  // namespace
}  // namespace fwscsi
