// ZQJASP16.DLL as the device-module framework uses it: loaded with
// LoadLibrary, every entry point bound by name with GetProcAddress, and the
// simulated bus set up through the library's control exports. Expected image
// data is computed here from the documented chart and sampling rules, not
// taken from the library.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zbtest/bus_connection.h"
#include "zbtest/sense_keys.h"
#include "zbtest/zqjasp_library.h"
#include "zqjasp/zqjasp.h"

using namespace zbtest::sense;

namespace {

// ---------------------------------------------------------------------------
// The library, bound as a caller binds it.

using Library = zbtest::ZqLibrary;

Library& Lib() { return zbtest::TheZqLibrary(); }

// A scratch folder of the test's own, removed with everything in it.
class Scratch {
 public:
  // The process id keeps parallel runs apart and the counter keeps several objects of one run
  // apart. GetTempPathA ends its path with a backslash, so the name is simply appended.
  Scratch() {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    char name[64];
    std::snprintf(name, sizeof name, "zqjasp_test_%lu_%lu", GetCurrentProcessId(), ++s_counter);
    m_dir = std::string(tmp) + name;
    CreateDirectoryA(m_dir.c_str(), nullptr);
  }
  // Windows removes a directory only when it is empty, so the files go first. The search also
  // returns the entries . and .., which the directory attribute filters out; a folder inside would
  // be left alone and keep the scratch folder in place.
  ~Scratch() {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((m_dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((m_dir + "\\" + fd.cFileName).c_str());
      } while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryA(m_dir.c_str());
  }
  std::string Path(const std::string& name) const { return m_dir + "\\" + name; }
  const std::string& Dir() const { return m_dir; }

 private:
  static unsigned long s_counter;
  std::string m_dir;
};
unsigned long Scratch::s_counter = 0;

// Binary mode writes the text byte for byte, which the bitmaps need and which keeps the line ends
// of the profiles.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Reads in binary mode and drops a carriage return at the end of a line, so files with either kind
// of line end give the same strings.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// ---------------------------------------------------------------------------
// The chart and the sampling, computed from their documentation.

using zbtest::Chart;
using zbtest::Colour;

// A scan window as the tests describe it, used both to build the parameter list and to compute the
// expected image. The defaults are one inch square at 300 dpi in 24-bit colour: 300 x 300 pixels,
// 270000 bytes.
struct Win {
  uint16_t xres = 300, yres = 300;
  uint32_t x = 0, y = 0, width = 1200, length = 1200;  // 1/1200 inch
  // The compositions used here are 0 line art, 1 halftone, 2 grey and 5 colour, the last with 24
  // bits for a whole pixel or with 8 for one plane of three.
  uint8_t composition = 5, bpp = 24;
  // 128 is the neutral middle, and a 0 counts as 128 in all three.
  uint8_t brightness = 128, threshold = 128, contrast = 128;
  uint8_t rif = 0;
  uint8_t id = 0;
};

// Fractions of a pixel are dropped: 1212 units at 100 dpi are 101 pixels, and 3 units at 300 dpi
// are none.
uint32_t Pixels(const Win& w) { return w.width * w.xres / 1200; }
uint32_t Lines(const Win& w) { return w.length * w.yres / 1200; }
// Bits are rounded up to whole bytes: 101 pixels of 4 bits are 404 bits, so a line takes 51 bytes,
// the last one half used.
uint32_t LineBytes(const Win& w) {
  const uint32_t bits = w.composition == 5 && w.bpp == 24 ? 24 : w.bpp;
  return (Pixels(w) * bits + 7) / 8;
}

// Contrast stretches the distance from the middle 128, brightness then moves the result, and it is
// cut to 0 to 255. With brightness 170 and contrast 220 the value 100 becomes 170 - 48 = 122,
// while 200 becomes 170 + 123 = 293 and so 255. With both at 128 the value is unchanged.
int AdjustBy(const Win& w, int v) {
  const int b = w.brightness ? w.brightness : 128, c = w.contrast ? w.contrast : 128;
  return std::min(255, std::max(0, b + (v - 128) * c / 128));
}

using BedFn = Colour (*)(uint32_t, uint32_t);

// The image data of a window as the documentation describes it.
std::vector<uint8_t> Expected(const Win& w, BedFn bed, int plane = 0, uint32_t bedW = 10200, uint32_t bedL = 16800) {
  const uint32_t p = Pixels(w), n = Lines(w), bpl = LineBytes(w);
  // Must start as zeros, since the bit and 4-bit cases OR into it. The unused bits at the end of a
  // line stay 0, in a reversed image too.
  std::vector<uint8_t> out((size_t)bpl * n, 0);
  // Ordered dither matrix, repeated after 4 pixels both ways. An entry times 16 plus 8 gives
  // limits from 8 to 248, spread evenly between black and white.
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (uint32_t j = 0; j < n; ++j) {
    uint8_t* line = &out[(size_t)j * bpl];
    for (uint32_t i = 0; i < p; ++i) {
      // Position of the sample on the bed in 1/1200 inch, cut to whole units. At 75 dpi neighbours
      // lie 16 units apart; at 2400 dpi two pixels share one unit.
      const uint32_t X = w.x + i * 1200 / w.xres, Y = w.y + j * 1200 / w.yres;
      // Off the bed the scanner sees white, so a window may reach past the edge.
      const Colour c = X < bedW && Y < bedL ? bed(X, Y) : Colour{255, 255, 255};
      // The weights add up to 256, so pure white stays 255.
      const int grey = (77 * c.r + 150 * c.g + 29 * c.b) / 256;
      switch (w.composition) {
        case 0:
        case 1: {
          const int v = AdjustBy(w, grey);
          const bool black = w.composition == 0 ? v < (w.threshold ? w.threshold : 128) : v < m[j % 4][i % 4] * 16 + 8;
          // A set bit is black, with the leftmost pixel in the highest bit; rif turns the meaning
          // round. Pixel 9 is the mask 0x40 in byte 1.
          if (black != (w.rif != 0)) line[i / 8] |= (uint8_t)(0x80 >> (i % 8));
          break;
        }
        case 2:
          // At 4 bits two pixels share a byte, the even one in the high half, and both keep the
          // top four bits of the adjusted value: 0xB7 and 0x3C give 0xB3.
          if (w.bpp == 8) line[i] = (uint8_t)AdjustBy(w, grey);
          else line[i / 2] |= (uint8_t)(i % 2 ? AdjustBy(w, grey) >> 4 : AdjustBy(w, grey) & 0xF0);
          break;
        default:
          // 24 bits send red, green and blue together for each pixel. With 8 bits the image holds
          // a single colour, picked by plane: 0 red, 1 green, 2 blue.
          if (w.bpp == 24) {
            line[3 * i] = (uint8_t)AdjustBy(w, c.r);
            line[3 * i + 1] = (uint8_t)AdjustBy(w, c.g);
            line[3 * i + 2] = (uint8_t)AdjustBy(w, c.b);
          } else {
            line[i] = (uint8_t)AdjustBy(w, plane == 0 ? c.r : plane == 1 ? c.g : c.b);
          }
      }
    }
  }
  return out;
}

// SCSI fields are big-endian: 300 becomes 01 2C.
void Put16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  d[at] = (uint8_t)(v >> 8);
  d[at + 1] = (uint8_t)v;
}
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) d[at + k] = (uint8_t)(v >> (24 - 8 * k));
}

// SET WINDOW parameter list: 8-byte header and one 40-byte descriptor.
std::vector<uint8_t> WindowList(const Win& w) {
  // The descriptor starts at byte 8, after the header. The test of refused windows further down
  // names the fields by these same offsets, so 14 is the left edge there too.
  std::vector<uint8_t> d(48, 0);
  Put16(d, 6, 40);
  d[8] = w.id;
  Put16(d, 10, w.xres);
  Put16(d, 12, w.yres);
  Put32(d, 14, w.x);
  Put32(d, 18, w.y);
  Put32(d, 22, w.width);
  Put32(d, 26, w.length);
  d[30] = w.brightness;
  d[31] = w.threshold;
  d[32] = w.contrast;
  d[33] = w.composition;
  d[34] = w.bpp;
  d[37] = w.rif ? 0x80 : 0;
  return d;
}

// ---------------------------------------------------------------------------
// One connection of a test, with the steps of one command.

struct Result {
  bool ok = false;
  ScsiStatus status{};
  // What the library keeps of the execution beside the record.
  uint8_t opcode = 0, flags = 0;
  uint16_t libraryStatus = 0;
  // The raw sense bytes the record pointed at, copied right after it.
  std::vector<uint8_t> sense;
};

class ScsiTest : public zbtest::BusConnectionTest {
 protected:
  // Switches the trace off first, so a test that stopped half way leaves no trace running for the
  // next one.
  void TearDown() override {
    L().SimTrace(nullptr);
    BusConnectionTest::TearDown();
  }

  void AddScanner(uint16_t h, uint16_t t, uint16_t l, const char* settings = "") {
    ASSERT_EQ(1, L().SimAddTarget(h, t, l, "Generic", settings)) << L().LastError();
  }
  // A scanner at that address with the scan of window w begun.
  void ScanAt(uint16_t h, uint16_t t, uint16_t l, const Win& w) {
    // Select, SET WINDOW and SCAN have to come in this order. The connection keeps the selected
    // address, so the test can go straight on with Read.
    AddScanner(h, t, l);
    ASSERT_TRUE(SelectAt(h, t, l));
    ASSERT_TRUE(SetWindow(w).ok);
    ASSERT_TRUE(Scan(w.id).ok);
  }
  bool SelectAt(uint16_t h, uint16_t t, uint16_t l) {
    ScsiAddress a{h, t, l};
    return L().Select(&a, m_conn) != 0;
  }
  // Runs one whole command: prepare the CDB, attach the buffer, execute, collect the result,
  // release. The mode limits the data phase: 0 lets data pass either way, 1 out to the device, 3
  // not at all. Afterwards no command is prepared any more, which some tests use to call Execute
  // without a CDB.
  Result Run(const std::vector<uint8_t>& cdb, void* buffer, uint32_t length, uint16_t mode) {
    Result r;
    EXPECT_EQ(1, L().SetCdb(cdb.data(), (uint32_t)cdb.size(), m_conn));
    L().SetBuffer(buffer, length, m_conn);
    r.ok = L().Execute(mode, m_conn) != 0;
    Collect(r);
    L().Release(m_conn);
    return r;
  }
  // The status of the connection's last execution, as Run reports it.
  void Collect(Result& r) {
    EXPECT_EQ(1, L().GetStatus(&r.status, m_conn));
    r.opcode = (uint8_t)ConnectionValue("opcode");
    r.flags = (uint8_t)ConnectionValue("flags");
    r.libraryStatus = (uint16_t)ConnectionValue("status");
    // Pointer and length must agree: null exactly when there are no bytes. The bytes are copied at
    // once, since the memory is the library's and the connection's next execution replaces them.
    const uint32_t n = ConnectionValue("senselength");
    EXPECT_EQ(r.status.lpSenseData == nullptr, n == 0);
    if (r.status.lpSenseData) r.sense.assign(r.status.lpSenseData, r.status.lpSenseData + n);
  }
  uint32_t ConnectionValue(const char* key) {
    // A striking start value, so a query that was refused shows up in the caller's comparison as
    // well.
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(1, L().SimQueryConnection(m_conn, key, &v)) << key << ": " << L().LastError();
    return v;
  }
  Result Inquiry(std::vector<uint8_t>& data, uint8_t alloc = 36) {
    // Filled with 0xEE to show which bytes the device really wrote. There is at least one byte, so
    // an allocation length of 0 still comes with a real buffer.
    data.assign(alloc ? alloc : 1, 0xEE);
    return Run({0x12, 0, 0, 0, alloc, 0}, data.data(), (uint32_t)data.size(), 0);
  }
  Result Tur() { return Run({0x00, 0, 0, 0, 0, 0}, nullptr, 0, 3); }
  Result SetWindow(const Win& w) {
    // The list has 48 bytes, which goes into byte 8 of the CDB and into the buffer length alike.
    std::vector<uint8_t> list = WindowList(w);
    return Run({0x24, 0, 0, 0, 0, 0, 0, 0, (uint8_t)list.size(), 0}, list.data(), (uint32_t)list.size(), 1);
  }
  Result Scan(uint8_t id) {
    // SCAN sends a list of window ids, here one byte. The mode is 0 although the data goes out, as
    // 0 leaves the direction to the command.
    uint8_t list = id;
    return Run({0x1B, 0, 0, 0, 1, 0}, &list, 1, 0);
  }
  static std::vector<uint8_t> ReadCdb(uint32_t length) {
    // The length takes three bytes, so 1000 is 00 03 E8.
    return {0x28, 0, 0, 0, 0, 0, (uint8_t)(length >> 16), (uint8_t)(length >> 8), (uint8_t)length, 0};
  }
  Result Read(uint8_t* buffer, uint32_t length) { return Run(ReadCdb(length), buffer, length, 0); }
  // The whole image of the scan in progress, in READ chunks of `lines` lines.
  std::vector<uint8_t> ReadImage(const Win& w, uint32_t lines) {
    const uint32_t total = LineBytes(w) * Lines(w);
    std::vector<uint8_t> image(total, 0xCD);
    for (uint32_t done = 0; done < total;) {
      // Whole lines in each chunk and the remainder in the last: 2400 lines in chunks of 37 make
      // 64 READs and one more of 32 lines. The 0xCD filled in above marks bytes that no READ
      // delivered.
      uint32_t chunk = std::min(total - done, lines * LineBytes(w));
      Result r = Read(&image[done], chunk);
      EXPECT_TRUE(r.ok) << "READ at byte " << done;
      EXPECT_EQ(0u, r.status.dwResidual);
      if (!r.ok) break;
      done += chunk;
    }
    return image;
  }
  uint32_t Query(uint16_t h, uint16_t t, uint16_t l, const char* key) {
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(1, L().SimQuery(h, t, l, key, &v)) << key;
    return v;
  }
  std::string Text(uint16_t code) {
    char* text = L().ErrorText(code);
    std::string s = text ? text : "";
    std::free(text);  // the C run time's free, as the caller's contract says
    return s;
  }

};

// ---------------------------------------------------------------------------

TEST_F(ScsiTest, EntriesTheFrameworkNeverCallsExistAndAnswerZero) {
  // entry[] is indexed by the number in the entry's name. Each cast supplies the parameters of
  // that entry; with stdcall it is the called function that takes them off the stack, so the types
  // have to match exactly.
  auto* f1 = reinterpret_cast<PFN_ZQ_FUNC1>(reinterpret_cast<void*>(L().entry[1]));
  auto* f9 = reinterpret_cast<PFN_ZQ_FUNC9>(reinterpret_cast<void*>(L().entry[9]));
  auto* f14 = reinterpret_cast<PFN_ZQ_FUNC14>(reinterpret_cast<void*>(L().entry[14]));
  auto* f15 = reinterpret_cast<PFN_ZQ_FUNC15>(reinterpret_cast<void*>(L().entry[15]));
  auto* f16 = reinterpret_cast<PFN_ZQ_FUNC16>(reinterpret_cast<void*>(L().entry[16]));
  auto* f18 = reinterpret_cast<PFN_ZQ_FUNC18>(reinterpret_cast<void*>(L().entry[18]));
  auto* f19 = reinterpret_cast<PFN_ZQ_FUNC19>(reinterpret_cast<void*>(L().entry[19]));
  auto* f20 = reinterpret_cast<PFN_ZQ_FUNC20>(reinterpret_cast<void*>(L().entry[20]));
  auto* f22 = reinterpret_cast<PFN_ZQ_FUNC22>(reinterpret_cast<void*>(L().entry[22]));
  auto* f23 = reinterpret_cast<PFN_ZQ_FUNC23>(reinterpret_cast<void*>(L().entry[23]));
  auto* f25 = reinterpret_cast<PFN_ZQ_FUNC25>(reinterpret_cast<void*>(L().entry[25]));
  auto* f26 = reinterpret_cast<PFN_ZQ_FUNC26>(reinterpret_cast<void*>(L().entry[26]));
  EXPECT_EQ(0, f1(1, 2));
  EXPECT_EQ(0, f9(1, 2, m_conn));
  EXPECT_EQ(0, f14(1, 2, m_conn));
  EXPECT_EQ(0, f15(1, 2, m_conn));
  EXPECT_EQ(0, f16(1, 2, m_conn));
  EXPECT_EQ(0, f18(1, m_conn));
  EXPECT_EQ(0, f19(m_conn));
  EXPECT_EQ(0, f20(m_conn));
  EXPECT_EQ(0, f22(1, 2, 3, 4, m_conn));
  EXPECT_EQ(0, f23(1, 2, m_conn));
  EXPECT_EQ(0, f25(m_conn));
  EXPECT_EQ(0, f26());
  // The stack stays balanced across the stdcall entries (a wrong argument
  // count would have corrupted it before here): the connection still works.
  EXPECT_EQ(ZQ_OK, L().Status(m_conn));
}

TEST_F(ScsiTest, StartUpOpensConnectionsWithHandlesOfTheirOwn) {
  EXPECT_EQ(ZQ_OK, L().Status(0));
  uint32_t second = L().Open();
  ASSERT_NE(0u, second);
  EXPECT_NE(m_conn, second);
  uint32_t count = 0;
  // ZQ_SIM_LIBRARY in place of a host number asks the library itself and not a device. The 2 are
  // the fixture's connection and the second one.
  ASSERT_EQ(1, L().SimQuery(ZQ_SIM_LIBRARY, 0, 0, "connections", &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(1, L().Close(second));
  EXPECT_EQ(0, L().Close(second));
  // A closed handle is no connection: every entry answers 0, FUNC5 not ready.
  ScsiStatus st{};
  ScsiAddress a{0, 0, 0};
  uint8_t cdb[6] = {};
  EXPECT_EQ(0, L().GetStatus(&st, second));
  EXPECT_EQ(0, L().Select(&a, second));
  EXPECT_EQ(0, L().SetCdb(cdb, 6, second));
  EXPECT_EQ(0, L().Execute(0, second));
  EXPECT_EQ(0u, L().TransferSize(100, second));
  EXPECT_EQ(0, L().Release(second));
  EXPECT_EQ(0, L().Abort(second));
  EXPECT_EQ(0, L().SetMode(0, second));
  EXPECT_EQ(ZQ_ERR_NO_CONNECTION, L().Status(second));
  EXPECT_EQ(ZQ_OK, L().Status(m_conn));
}

TEST_F(ScsiTest, AFailingStartUpRefusesConnectionsAndDescribesItsStatus) {
  ASSERT_EQ(1, L().SimSetStartupStatus(ZQ_ERR_NO_ADAPTER));
  EXPECT_EQ(ZQ_ERR_NO_ADAPTER, L().Status(0));
  EXPECT_EQ(0u, L().Open());
  EXPECT_EQ("No SCSI host adapter was found.", Text(ZQ_ERR_NO_ADAPTER));
  // 99 is not the expected answer, so it shows whether HostCount really wrote one.
  uint16_t count = 99;
  EXPECT_EQ(1, L().HostCount(&count));  // needs only the loaded library
  EXPECT_EQ(1, count);
  // Status 0 lets connections be opened again without reloading the library.
  ASSERT_EQ(1, L().SimSetStartupStatus(0));
  uint32_t c = L().Open();
  EXPECT_NE(0u, c);
  L().Close(c);
}

TEST_F(ScsiTest, StatusTextsAreNewCopiesForEveryCode) {
  const struct {
    uint16_t code;
    const char* text;
  } cases[] = {
      {ZQ_OK, "No error."},
      {ZQ_ERR_NOT_INSTALLED, "The SCSI manager is not installed."},
      {ZQ_ERR_SELECTION, "The device did not answer the selection."},
      {ZQ_ERR_CHECK, "The device reported a check condition."},
      {ZQ_ERR_ABORTED, "The command was cancelled."},
      {0x4711, "Unknown SCSI library status 18193."},
  };
  // 0x4711 stands for a code the library does not know; its text gives the number in decimal,
  // 18193.
  for (const auto& c : cases) EXPECT_EQ(c.text, Text(c.code)) << c.code;
  char* a = L().ErrorText(ZQ_OK);
  char* b = L().ErrorText(ZQ_OK);
  // Different pointers for the same code: each caller gets a copy of its own and has to free it.
  EXPECT_NE(a, b);
  std::free(a);
  std::free(b);
}

TEST_F(ScsiTest, HostAdaptersBoundTheAddressesThatCanBeSelected) {
  uint16_t count = 0;
  EXPECT_EQ(0, L().HostCount(nullptr));
  ASSERT_EQ(1, L().HostCount(&count));
  EXPECT_EQ(1, count);
  ASSERT_EQ(1, L().SimSetAdapters(3));
  ASSERT_EQ(1, L().HostCount(&count));
  EXPECT_EQ(3, count);
  // Nine adapters are refused and the three stay, as the cases below show.
  EXPECT_EQ(0, L().SimSetAdapters(9));
  const struct {
    uint16_t h, t, l;
    bool ok;
  } cases[] = {{0, 0, 0, true}, {2, 7, 7, true}, {3, 0, 0, false}, {0, 8, 0, false}, {0, 0, 8, false}};
  // Selection checks the range alone, as the bus is still empty. With three adapters 2:7:7 is the
  // highest address, and each refused case is one past a limit: host 3, target 8, LUN 8.
  for (const auto& c : cases) EXPECT_EQ(c.ok, SelectAt(c.h, c.t, c.l)) << c.h << ":" << c.t << ":" << c.l;
  // After a refused selection no device is addressed.
  AddScanner(0, 0, 0);
  ASSERT_FALSE(SelectAt(0, 8, 0));
  // The scanner at 0:0:0 is ready and would answer if a refused address were taken as zeros.
  Result r = Tur();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ZQ_ERR_BAD_ADDRESS, r.libraryStatus);
}

TEST_F(ScsiTest, InquiryAnswersTheConfiguredIdentification) {
  AddScanner(0, 3, 0, "Vendor=ACME;Product=FlatBed 9000;Revision=2.1");
  ASSERT_TRUE(SelectAt(0, 3, 0));
  std::vector<uint8_t> d;
  Result r = Inquiry(d);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(ZQ_HOST_OK, r.status.wHostStatus);
  EXPECT_EQ(ZQ_TARGET_GOOD, r.status.wTargetStatus);
  EXPECT_EQ(0u, r.status.dwResidual);
  EXPECT_EQ(0x12, r.opcode);
  EXPECT_EQ(6, d[0]);  // scanner
  EXPECT_EQ(2, d[2]);  // SCSI-2
  // Additional length: the bytes that follow byte 4, 36 - 5 = 31.
  EXPECT_EQ(31, d[4]);
  // The text fields have fixed widths of 8, 16 and 4 and are filled up with spaces.
  EXPECT_EQ("ACME    ", std::string(d.begin() + 8, d.begin() + 16));
  EXPECT_EQ("FlatBed 9000    ", std::string(d.begin() + 16, d.begin() + 32));
  EXPECT_EQ("2.1 ", std::string(d.begin() + 32, d.begin() + 36));
  EXPECT_EQ(ZQ_OK, L().Status(m_conn));
}

TEST_F(ScsiTest, InquiryHonoursTheAllocationLengthAndAnswersAResidual) {
  AddScanner(0, 3, 0);
  ASSERT_TRUE(SelectAt(0, 3, 0));
  const struct {
    uint8_t alloc;
    uint32_t buffer;
    uint32_t moved;
  } cases[] = {{36, 36, 36}, {5, 36, 5}, {96, 96, 36}, {36, 100, 36}};
  // The device sends the smaller of its 36 bytes and the allocation length, and the residual is
  // what stays free in the buffer: 5 of 36 leaves 31, 36 of 96 leaves 60, 36 of 100 leaves 64.
  for (const auto& c : cases) {
    std::vector<uint8_t> d(c.buffer, 0xEE);
    Result r = Run({0x12, 0, 0, 0, c.alloc, 0}, d.data(), c.buffer, 0);
    EXPECT_TRUE(r.ok) << (int)c.alloc;
    EXPECT_EQ(c.buffer - c.moved, r.status.dwResidual) << (int)c.alloc;
    EXPECT_EQ(6, d[0]) << (int)c.alloc;
    if (c.moved < c.buffer) {
      EXPECT_EQ(0xEE, d[c.moved]) << (int)c.alloc;  // nothing beyond what was sent
    }
    if (c.moved >= 16) {
      EXPECT_EQ("ZEMBRA  ", std::string(d.begin() + 8, d.begin() + 16)) << (int)c.alloc;
    }
  }
  // Vital product data: page 0 only.
  std::vector<uint8_t> d(36, 0);
  // Bit 0 of byte 1 asks for a vital product data page. Page 0 is 6 bytes long here; page 80 is
  // refused as an invalid field in the CDB, code 24.
  Result vpd = Run({0x12, 1, 0, 0, 36, 0}, d.data(), 36, 0);
  ASSERT_TRUE(vpd.ok);
  EXPECT_EQ(36u - 6u, vpd.status.dwResidual);
  Result bad = Run({0x12, 1, 0x80, 0, 36, 0}, d.data(), 36, 0);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(ZQ_TARGET_CHECK_CONDITION, bad.status.wTargetStatus);
  EXPECT_EQ(kIllegalRequest, bad.status.wSenseKey);
  EXPECT_EQ(0x24, bad.status.wAdditionalSenseCode);
}

TEST_F(ScsiTest, AnEmptyAddressAnswersASelectionTimeout) {
  AddScanner(0, 3, 0);
  ASSERT_TRUE(SelectAt(0, 4, 0));
  std::vector<uint8_t> d;
  Result r = Inquiry(d);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ZQ_HOST_SELECTION_TIMEOUT, r.status.wHostStatus);
  EXPECT_EQ(ZQ_TARGET_GOOD, r.status.wTargetStatus);
  // Nothing moved: the residual is the whole buffer and its 0xEE is untouched. The selection
  // itself had succeeded, so an empty address shows when a command is executed and not before.
  EXPECT_EQ(36u, r.status.dwResidual);
  EXPECT_EQ(0xEE, d[0]);
  EXPECT_EQ(ZQ_ERR_SELECTION, L().Status(m_conn));
  // Another LUN of an existing target is an empty address too.
  ASSERT_TRUE(SelectAt(0, 3, 1));
  EXPECT_EQ(ZQ_HOST_SELECTION_TIMEOUT, Inquiry(d).status.wHostStatus);
  ASSERT_TRUE(SelectAt(0, 3, 0));
  EXPECT_TRUE(Inquiry(d).ok);
  EXPECT_EQ(ZQ_OK, L().Status(m_conn));
}

TEST_F(ScsiTest, CheckConditionFaultsGiveTheirSenseOnTheKthCommandOfTheirKind) {
  // A check fault reads: opcode in hex or * for any, the number K of the command that fails, then
  // key, code and qualifier, and last how many in a row fail, 1 if left out. So "check 00 2 6 29
  // 00 3" fails the second to the fourth TEST UNIT READY.
  const struct {
    const char* fault;
    int failing[6];  // 1 = the n-th TEST UNIT READY fails
    uint16_t key, asc, ascq;
  } cases[] = {
      {"check 00 1 3 3B 09", {1, 0, 0, 0, 0, 0}, kMediumError, 0x3B, 0x09},
      {"check 00 3 4 44 00", {0, 0, 1, 0, 0, 0}, kHardwareError, 0x44, 0x00},
      {"check 00 2 6 29 00 3", {0, 1, 1, 1, 0, 0}, kUnitAttention, 0x29, 0x00},
      {"check * 2 B 47 00", {0, 1, 0, 0, 0, 0}, kAbortedCommand, 0x47, 0x00},
      {"check 12 1 3 3B 09", {0, 0, 0, 0, 0, 0}, 0, 0, 0},  // another kind
  };
  for (const auto& c : cases) {
    // Clears what the case before left on the bus. The connection stays open through it, and the
    // scanner is then added and selected anew.
    ASSERT_EQ(1, L().SimReset());
    AddScanner(0, 2, 0);
    ASSERT_EQ(1, L().SimSetFault(0, 2, 0, c.fault)) << c.fault;
    ASSERT_TRUE(SelectAt(0, 2, 0));
    for (int n = 0; n < 6; ++n) {
      Result r = Tur();
      EXPECT_EQ(!c.failing[n], r.ok) << c.fault << " command " << n + 1;
      if (c.failing[n]) {
        EXPECT_EQ(ZQ_HOST_OK, r.status.wHostStatus);
        EXPECT_EQ(ZQ_TARGET_CHECK_CONDITION, r.status.wTargetStatus);
        EXPECT_EQ(c.key, r.status.wSenseKey) << c.fault;
        EXPECT_EQ(c.asc, r.status.wAdditionalSenseCode) << c.fault;
        EXPECT_EQ(c.ascq, r.status.wAdditionalSenseQualifier) << c.fault;
        EXPECT_EQ(ZQ_STATUS_SENSE_VALID, r.flags & ZQ_STATUS_SENSE_VALID);
        EXPECT_EQ(ZQ_ERR_CHECK, L().Status(m_conn));
      } else {
        EXPECT_EQ(kNoSense, r.status.wSenseKey);
        EXPECT_EQ(0, r.flags);
      }
    }
  }
}

TEST_F(ScsiTest, RequestSenseReadsTheSenseOfThePreviousCommandOnce) {
  AddScanner(0, 2, 0, "Faults=check 00 1 3 3B 09");
  ASSERT_TRUE(SelectAt(0, 2, 0));
  ASSERT_FALSE(Tur().ok);
  std::vector<uint8_t> sense(18, 0xEE);
  Result r = Run({0x03, 0, 0, 0, 18, 0}, sense.data(), 18, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(0x70, sense[0]);
  EXPECT_EQ(kMediumError, sense[2]);
  // Additional length 10 after byte 7 makes the 18 bytes of fixed format sense.
  EXPECT_EQ(10, sense[7]);
  EXPECT_EQ(0x3B, sense[12]);
  EXPECT_EQ(0x09, sense[13]);
  // Reading the sense used it up, so the same command now finds none.
  r = Run({0x03, 0, 0, 0, 18, 0}, sense.data(), 18, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(kNoSense, sense[2]);
  EXPECT_EQ(0, sense[12]);
  // Allocation length 0 sends four bytes.
  r = Run({0x03, 0, 0, 0, 0, 0}, sense.data(), 18, 0);
  EXPECT_EQ(14u, r.status.dwResidual);
}

// The record's sense pointer shows exactly what REQUEST SENSE then answers.
TEST_F(ScsiTest, ACheckConditionPointsAtTheRawFixedFormatSense) {
  AddScanner(0, 2, 0);
  ASSERT_TRUE(SelectAt(0, 2, 0));
  Win w;
  w.composition = 2;
  w.bpp = 8;
  w.xres = w.yres = 10;  // 10 x 10 pixels
  std::vector<uint8_t> buf(150, 0);
  const struct {
    const char* name;
    const char* fault;  // set before the command
    int command;        // 0 TEST UNIT READY, 1 unknown opcode, 2 READ past the end
    // Pairs of offset and value. For the READ, 0xF0 is 0x70 with the information-valid bit, 0x60
    // is end of medium with incorrect length, and the 50 in byte 6 is 150 asked less 100 in the
    // image. For the unknown opcode, 0xC0 in byte 15 marks a pointer into the CDB, and byte 17
    // names its byte 0.
    std::vector<std::pair<int, uint8_t>> bytes;
  } cases[] = {
      {"injected medium error", "check 00 1 3 3B 09", 0, {{0, 0x70}, {2, 0x03}, {7, 10}, {12, 0x3B}, {13, 0x09}, {15, 0}}},
      {"unknown opcode", "none", 1, {{0, 0x70}, {2, 0x05}, {7, 10}, {12, 0x20}, {13, 0}, {15, 0xC0}, {17, 0}}},
      {"end of medium", "none", 2, {{0, 0xF0}, {2, 0x60}, {3, 0}, {6, 50}, {7, 10}, {12, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, L().SimSetFault(0, 2, 0, c.fault));
    // The window and the scan run before the command under test, because each execution replaces
    // the sense data of the one before.
    if (c.command == 2) {
      ASSERT_TRUE(SetWindow(w).ok);
      ASSERT_TRUE(Scan(0).ok);
    }
    Result r = c.command == 0   ? Tur()
               : c.command == 1 ? Run({0xC1, 0, 0, 0, 0, 0}, nullptr, 0, 3)
                                : Read(buf.data(), 150);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ZQ_TARGET_CHECK_CONDITION, r.status.wTargetStatus);
    ASSERT_NE(nullptr, r.status.lpSenseData);
    ASSERT_EQ(18u, r.sense.size());
    for (const auto& b : c.bytes) EXPECT_EQ(b.second, r.sense[b.first]) << "byte " << b.first;
    // The words of the record agree with the raw bytes.
    EXPECT_EQ(r.sense[2] & 0x0F, r.status.wSenseKey);
    EXPECT_EQ(r.sense[12], r.status.wAdditionalSenseCode);
    EXPECT_EQ(r.sense[13], r.status.wAdditionalSenseQualifier);
    std::vector<uint8_t> requested(18, 0xEE);
    Result rs = Run({0x03, 0, 0, 0, 18, 0}, requested.data(), 18, 0);
    ASSERT_TRUE(rs.ok);
    EXPECT_EQ(requested, r.sense);
    EXPECT_EQ(nullptr, rs.status.lpSenseData);  // REQUEST SENSE itself ends GOOD
  }
}

TEST_F(ScsiTest, NoSenseDataMeansANullSensePointer) {
  AddScanner(0, 2, 0);
  ASSERT_TRUE(SelectAt(0, 2, 0));
  ScsiStatus fresh{};
  // An invalid pointer on purpose: if GetStatus left the field alone, it would still be there.
  fresh.lpSenseData = reinterpret_cast<const uint8_t*>(1);
  ASSERT_EQ(1, L().GetStatus(&fresh, m_conn));
  EXPECT_EQ(nullptr, fresh.lpSenseData);  // before any execution
  EXPECT_EQ(0u, ConnectionValue("senselength"));
  const struct {
    const char* name;
    const char* fault;
    uint16_t target, host;
    bool addressed;
  } cases[] = {
      {"good", "none", ZQ_TARGET_GOOD, ZQ_HOST_OK, true},
      {"busy", "busy 1", ZQ_TARGET_BUSY, ZQ_HOST_OK, true},
      {"selection timeout", "timeout 1", ZQ_TARGET_GOOD, ZQ_HOST_SELECTION_TIMEOUT, true},
      {"empty address", "none", ZQ_TARGET_GOOD, ZQ_HOST_SELECTION_TIMEOUT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A check condition first, so that a pointer left behind would show.
    ASSERT_EQ(1, L().SimSetFault(0, 2, 0, "none; check 00 1 4 44 00"));
    ASSERT_TRUE(SelectAt(0, 2, 0));
    ASSERT_NE(nullptr, Tur().status.lpSenseData);
    // Set after the failing command, so the case's own fault meets the next one. The check was
    // meant for one command and is used up by now.
    ASSERT_EQ(1, L().SimSetFault(0, 2, 0, c.fault));
    if (!c.addressed) {
      ASSERT_TRUE(SelectAt(0, 5, 0));
    }
    Result r = Tur();
    EXPECT_EQ(c.target, r.status.wTargetStatus);
    EXPECT_EQ(c.host, r.status.wHostStatus);
    EXPECT_EQ(nullptr, r.status.lpSenseData);
    EXPECT_TRUE(r.sense.empty());
    EXPECT_EQ(kNoSense, r.status.wSenseKey);
    EXPECT_EQ(0, r.flags);
  }
  // A command that never reached the bus has none either.
  ASSERT_TRUE(SelectAt(0, 2, 0));
  ASSERT_EQ(1, L().SimSetFault(0, 2, 0, "check 00 1 4 44 00"));
  ASSERT_NE(nullptr, Tur().status.lpSenseData);
  // Run released its command, so Execute has no CDB. Even this replaces the status: the sense of
  // the check condition before it is gone.
  EXPECT_EQ(0, L().Execute(3, m_conn));  // nothing prepared
  Result none;
  Collect(none);
  EXPECT_EQ(nullptr, none.status.lpSenseData);
  EXPECT_EQ(ZQ_ERR_NO_CDB, none.libraryStatus);
  EXPECT_EQ(0, none.opcode);
}

TEST_F(ScsiTest, TheSenseBytesStayUntilTheConnectionsNextExecution) {
  AddScanner(0, 2, 0, "Faults=check 00 1 3 3B 09");
  AddScanner(0, 4, 0, "Faults=check 00 1 4 44 00");
  ASSERT_TRUE(SelectAt(0, 2, 0));
  Result first = Tur();
  ASSERT_NE(nullptr, first.status.lpSenseData);
  ASSERT_EQ(18u, first.sense.size());
  // p points into the library's memory, first.sense is the copy. Comparing the two after each step
  // shows whether that step disturbed the bytes.
  const uint8_t* p = first.status.lpSenseData;
  // Ending the command, reading the status again and the bus's queries leave
  // them alone.
  ScsiStatus again{};
  ASSERT_EQ(1, L().GetStatus(&again, m_conn));
  EXPECT_EQ(p, again.lpSenseData);
  EXPECT_EQ(1u, Query(0, 2, 0, "commands"));
  EXPECT_EQ(first.sense, std::vector<uint8_t>(p, p + 18));
  // Another connection's executions neither.
  const uint32_t other = L().Open();
  ASSERT_NE(0u, other);
  ScsiAddress a{0, 4, 0};
  ASSERT_EQ(1, L().Select(&a, other));
  const uint8_t tur[6] = {};
  // The steps are written out here because Run works on m_conn.
  ASSERT_EQ(1, L().SetCdb(tur, 6, other));
  ASSERT_EQ(0, L().Execute(3, other));
  ScsiStatus theirs{};
  ASSERT_EQ(1, L().GetStatus(&theirs, other));
  ASSERT_NE(nullptr, theirs.lpSenseData);
  EXPECT_NE(p, theirs.lpSenseData);
  EXPECT_EQ(0x44, theirs.lpSenseData[12]);
  EXPECT_EQ(first.sense, std::vector<uint8_t>(p, p + 18));
  ASSERT_EQ(1, L().GetStatus(&again, m_conn));
  EXPECT_EQ(p, again.lpSenseData);
  EXPECT_EQ(1, L().Close(other));
  EXPECT_EQ(first.sense, std::vector<uint8_t>(p, p + 18));
  // The connection's next execution replaces them.
  Result next = Tur();
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(nullptr, next.status.lpSenseData);
}

TEST_F(ScsiTest, TheLibraryKeepsTheOpcodeFlagsAndStatusOfTheLastExecution) {
  AddScanner(0, 2, 0, "Faults=check 00 1 3 3B 09");
  ASSERT_TRUE(SelectAt(0, 2, 0));
  EXPECT_EQ(0u, ConnectionValue("opcode"));  // before any execution
  EXPECT_EQ(0u, ConnectionValue("flags"));
  EXPECT_EQ(0u, ConnectionValue("status"));
  Result r = Tur();
  EXPECT_EQ(0x00, r.opcode);
  EXPECT_EQ(ZQ_STATUS_SENSE_VALID, r.flags);
  EXPECT_EQ(ZQ_ERR_CHECK, r.libraryStatus);
  // 18 bytes is the length of the fixed format sense; after the good INQUIRY below it is 0 again.
  EXPECT_EQ(18u, ConnectionValue("senselength"));
  std::vector<uint8_t> d;
  r = Inquiry(d);
  EXPECT_EQ(0x12, r.opcode);
  EXPECT_EQ(0, r.flags);
  EXPECT_EQ(ZQ_OK, r.libraryStatus);
  EXPECT_EQ(0u, ConnectionValue("senselength"));
  // Keys are case-blind; unknown keys and closed connections are refused.
  uint32_t v = 0;
  EXPECT_EQ(1, L().SimQueryConnection(m_conn, "OpCode", &v));
  EXPECT_EQ(0x12u, v);
  EXPECT_EQ(0, L().SimQueryConnection(m_conn, "residual", &v));
  EXPECT_EQ("no value residual", L().LastError());
  EXPECT_EQ(0, L().SimQueryConnection(m_conn, nullptr, &v));
  EXPECT_EQ(0, L().SimQueryConnection(m_conn, "opcode", nullptr));
  const uint32_t closed = L().Open();
  L().Close(closed);
  EXPECT_EQ(0, L().SimQueryConnection(closed, "opcode", &v));
  EXPECT_EQ("the connection is not open", L().LastError());
}

TEST_F(ScsiTest, BusyFaultsAnswerBusyNTimesThenTheCommandRuns) {
  AddScanner(0, 1, 0, "Faults=busy 2");
  ASSERT_TRUE(SelectAt(0, 1, 0));
  std::vector<uint8_t> d;
  // busy 2 holds for two commands of whatever kind and is then used up. Busy is a target status
  // without sense data, so the flags stay 0.
  for (int n = 0; n < 2; ++n) {
    Result r = Inquiry(d);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ZQ_TARGET_BUSY, r.status.wTargetStatus);
    EXPECT_EQ(ZQ_HOST_OK, r.status.wHostStatus);
    EXPECT_EQ(0, r.flags);
    EXPECT_EQ(ZQ_ERR_BUSY, L().Status(m_conn));
  }
  EXPECT_TRUE(Inquiry(d).ok);
  // Busy for one kind leaves the others alone.
  ASSERT_EQ(1, L().SimSetFault(0, 1, 0, "busy 1 00"));
  // busy 1 00 waits for opcode 00: the INQUIRY passes and leaves the fault in place for the TEST
  // UNIT READY after it.
  EXPECT_TRUE(Inquiry(d).ok);
  EXPECT_EQ(ZQ_TARGET_BUSY, Tur().status.wTargetStatus);
  EXPECT_TRUE(Tur().ok);
  // A command answered BUSY does not count for a check on the K-th.
  ASSERT_EQ(1, L().SimSetFault(0, 1, 0, "none; busy 1 00; check 00 1 2 3A 00"));
  // The first command is answered busy and not counted. The second is then number 1 for the check
  // fault and fails, and the third runs.
  EXPECT_EQ(ZQ_TARGET_BUSY, Tur().status.wTargetStatus);
  Result r = Tur();
  EXPECT_EQ(ZQ_TARGET_CHECK_CONDITION, r.status.wTargetStatus);
  EXPECT_EQ(0x3A, r.status.wAdditionalSenseCode);
  EXPECT_TRUE(Tur().ok);
}

TEST_F(ScsiTest, TestUnitReadyIsNotReadyNTimesWithSense020401) {
  AddScanner(0, 1, 0, "Faults=notready 3");
  ASSERT_TRUE(SelectAt(0, 1, 0));
  std::vector<uint8_t> d;
  EXPECT_TRUE(Inquiry(d).ok);  // INQUIRY is not held up
  for (int n = 0; n < 3; ++n) {
    Result r = Tur();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ZQ_TARGET_CHECK_CONDITION, r.status.wTargetStatus);
    EXPECT_EQ(kNotReady, r.status.wSenseKey);
    EXPECT_EQ(4, r.status.wAdditionalSenseCode);
    EXPECT_EQ(1, r.status.wAdditionalSenseQualifier);
  }
  EXPECT_TRUE(Tur().ok);
  // One INQUIRY and four TEST UNIT READY: the three refused ones count too, since the device did
  // receive them.
  EXPECT_EQ(5u, Query(0, 1, 0, "count.00") + Query(0, 1, 0, "count.12"));
}

TEST_F(ScsiTest, SelectionTimeoutFaultsMakeAPresentDeviceSilent) {
  AddScanner(0, 1, 0, "Faults=timeout 2");
  ASSERT_TRUE(SelectAt(0, 1, 0));
  EXPECT_EQ(ZQ_HOST_SELECTION_TIMEOUT, Tur().status.wHostStatus);
  EXPECT_EQ(ZQ_HOST_SELECTION_TIMEOUT, Tur().status.wHostStatus);
  EXPECT_TRUE(Tur().ok);
  EXPECT_EQ(1u, Query(0, 1, 0, "commands"));  // the silent ones never arrived
  // Without a number the timeout lasts until "none" clears it.
  ASSERT_EQ(1, L().SimSetFault(0, 1, 0, "timeout"));
  for (int n = 0; n < 5; ++n) EXPECT_EQ(ZQ_HOST_SELECTION_TIMEOUT, Tur().status.wHostStatus);
  ASSERT_EQ(1, L().SimSetFault(0, 1, 0, "none"));
  EXPECT_TRUE(Tur().ok);
}

TEST_F(ScsiTest, RefusedAndRejectedCdbs) {
  // Several faults can be given in one setting. refuse 24 lets the device answer each SET WINDOW
  // with illegal request; reject 28 2 makes SetCdb itself turn down the second READ.
  AddScanner(0, 1, 0, "Faults=refuse 24, reject 28 2");
  ASSERT_TRUE(SelectAt(0, 1, 0));
  Win w;
  for (int n = 0; n < 2; ++n) {
    Result r = SetWindow(w);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(kIllegalRequest, r.status.wSenseKey);
    EXPECT_EQ(0x24, r.status.wAdditionalSenseCode);
    EXPECT_EQ(0, r.status.wAdditionalSenseQualifier);
  }
  std::vector<uint8_t> read = ReadCdb(100);
  EXPECT_EQ(1, L().SetCdb(read.data(), 10, m_conn));
  EXPECT_EQ(0, L().SetCdb(read.data(), 10, m_conn));  // the second READ CDB
  EXPECT_EQ(0, L().Execute(0, m_conn));                // nothing is prepared now
  EXPECT_EQ(ZQ_ERR_NO_CDB, L().Status(m_conn));
  EXPECT_EQ(1, L().SetCdb(read.data(), 10, m_conn));
  // CDBs the library cannot take at all.
  EXPECT_EQ(0, L().SetCdb(nullptr, 6, m_conn));
  EXPECT_EQ(0, L().SetCdb(read.data(), 0, m_conn));
  uint8_t big[17] = {};
  // 16 bytes is the longest CDB taken; 17 is one too many.
  EXPECT_EQ(0, L().SetCdb(big, 17, m_conn));
  EXPECT_EQ(1, L().SetCdb(big, 16, m_conn));
  // An unknown opcode is an invalid command operation code.
  Result r = Run({0xC1, 0, 0, 0, 0, 0}, nullptr, 0, 3);
  EXPECT_EQ(kIllegalRequest, r.status.wSenseKey);
  EXPECT_EQ(0x20, r.status.wAdditionalSenseCode);
}

TEST_F(ScsiTest, DataLongerThanTheBufferIsADataOverrun) {
  Win w;
  ScanAt(0, 1, 0, w);
  std::vector<uint8_t> buf(1000, 0xEE);
  // The CDB asks for 1000 bytes and the buffer holds 500. The first 500 arrive, the rest is
  // dropped, and the residual is 0 because the buffer is full.
  Result r = Run(ReadCdb(1000), buf.data(), 500, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ZQ_HOST_DATA_RUN, r.status.wHostStatus);
  EXPECT_EQ(ZQ_TARGET_GOOD, r.status.wTargetStatus);
  EXPECT_EQ(0u, r.status.dwResidual);
  EXPECT_EQ(ZQ_ERR_DATA_RUN, L().Status(m_conn));
  std::vector<uint8_t> expect = Expected(w, Chart);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 500, expect.begin()));
  EXPECT_EQ(0xEE, buf[500]);
  // The device sent its 1000 bytes: the next READ goes on after them.
  r = Run(ReadCdb(100), buf.data(), 100, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 100, expect.begin() + 1000));
}

TEST_F(ScsiTest, DataShorterThanTheBufferSucceedsWithAResidual) {
  Win w;
  ScanAt(0, 1, 0, w);
  std::vector<uint8_t> buf(1000, 0xEE);
  Result r = Run(ReadCdb(600), buf.data(), 1000, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(400u, r.status.dwResidual);
  EXPECT_EQ(0xEE, buf[600]);
  // A short-transfer fault sends less than the READ asks for.
  ASSERT_EQ(1, L().SimSetFault(0, 1, 0, "short 28 1 100"));
  r = Run(ReadCdb(600), buf.data(), 600, 0);
  ASSERT_TRUE(r.ok);
  // 600 asked less 100 sent. The device goes on from what it really sent: after 600 and 100 bytes
  // the next READ starts at 700 and not at 1200.
  EXPECT_EQ(500u, r.status.dwResidual);
  std::vector<uint8_t> expect = Expected(w, Chart);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 100, expect.begin() + 600));
  r = Run(ReadCdb(50), buf.data(), 50, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(0u, r.status.dwResidual);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 50, expect.begin() + 700));
}

TEST_F(ScsiTest, ADataPhaseAgainstTheModeIsADataOverrun) {
  AddScanner(0, 1, 0);
  ASSERT_TRUE(SelectAt(0, 1, 0));
  std::vector<uint8_t> d(36, 0);
  // The mode must admit the direction of the command. INQUIRY sends data in, so it fails with mode
  // 1, which is for data out, and with 3, which is for none. TEST UNIT READY moves nothing and
  // runs with either.
  const struct {
    std::vector<uint8_t> cdb;
    uint16_t mode;
    bool ok;
  } cases[] = {
      {{0x12, 0, 0, 0, 36, 0}, 0, true},
      {{0x12, 0, 0, 0, 36, 0}, 2, true},
      {{0x12, 0, 0, 0, 36, 0}, 1, false},
      {{0x12, 0, 0, 0, 36, 0}, 3, false},
      {{0x00, 0, 0, 0, 0, 0}, 3, true},
      {{0x00, 0, 0, 0, 0, 0}, 1, true},
  };
  for (const auto& c : cases) {
    Result r = Run(c.cdb, d.data(), 36, c.mode);
    EXPECT_EQ(c.ok, r.ok) << (int)c.cdb[0] << " mode " << c.mode;
    EXPECT_EQ(c.ok ? ZQ_HOST_OK : ZQ_HOST_DATA_RUN, r.status.wHostStatus) << (int)c.cdb[0] << " mode " << c.mode;
  }
  // A parameter list that the mode does not send never reaches the device.
  Win w;
  std::vector<uint8_t> list = WindowList(w);
  Result r = Run({0x24, 0, 0, 0, 0, 0, 0, 0, 48, 0}, list.data(), 48, 3);
  EXPECT_EQ(ZQ_HOST_DATA_RUN, r.status.wHostStatus);
  EXPECT_EQ(0u, Query(0, 1, 0, "scans"));
  uint32_t v = 0;
  // A 0 from SimQuery means that there is no window to ask about, so the scanner did not take the
  // list.
  EXPECT_EQ(0, L().SimQuery(0, 1, 0, "window.xres", &v));
  // A list longer than the buffer neither.
  r = Run({0x24, 0, 0, 0, 0, 0, 0, 0, 48, 0}, list.data(), 40, 1);
  EXPECT_EQ(ZQ_HOST_DATA_RUN, r.status.wHostStatus);
  EXPECT_EQ(0, L().SimQuery(0, 1, 0, "window.xres", &v));
}

// Windows scanned and read in chunks against the documented image.
TEST_F(ScsiTest, SetWindowThenReadDeliversExactlyTheChartsPixels) {
  struct Case {
    const char* name;
    Win w;
    uint32_t chunkLines;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, uint16_t xres, uint16_t yres, uint32_t x, uint32_t y, uint32_t width,
                 uint32_t length, uint8_t comp, uint8_t bpp, uint32_t chunk) {
    Case c;
    c.name = name;
    c.w.xres = xres;
    c.w.yres = yres;
    c.w.x = x;
    c.w.y = y;
    c.w.width = width;
    c.w.length = length;
    c.w.composition = comp;
    c.w.bpp = bpp;
    c.chunkLines = chunk;
    cases.push_back(c);
  };
  add("rgb 300 dpi, all eight bands", 300, 300, 0, 0, 10200, 9600, 5, 24, 37);
  add("rgb 600x300 offset", 600, 300, 1234, 2401, 2400, 1200, 5, 24, 5);
  add("grey 150 dpi", 150, 150, 600, 0, 9600, 9600, 2, 8, 100);
  // 1212 units at 100 dpi are 101 pixels, so the last byte of a line is half used. The halftone's
  // 4812 units below make 401 pixels, one bit into a 51st byte.
  add("grey 4-bit, odd pixel count", 100, 100, 12, 3600, 1212, 1200, 2, 4, 7);
  add("line art 200 dpi", 200, 200, 0, 3600, 8000, 2400, 0, 1, 9);
  add("halftone 100 dpi", 100, 100, 0, 0, 4812, 4800, 1, 1, 13);
  add("grey 1200 dpi detail", 1200, 1200, 500, 8400, 300, 300, 2, 8, 64);
  // Pixels lie 16 units apart and 600 of the 2400 units in width are on the bed, so pixels 0 to 37
  // show the chart and 38 to 149 are white. Of the 150 lines the first 75 are on the bed.
  add("rgb 75 dpi beyond the bed edge", 75, 75, 9600, 15600, 2400, 2400, 5, 24, 50);
  // Twice as fine as the bed's units: 200 units give 400 pixels, each unit read twice.
  add("rgb 2400 dpi", 2400, 2400, 100, 3700, 200, 50, 5, 24, 3);
  // The variants copy earlier rows by index: 4 is the line art, 2 the grey at 150 dpi, 1 the
  // colour window with an offset. A new row must therefore not go in among the first five.
  cases.push_back(cases[4]);
  cases.back().name = "line art reversed, threshold 200";
  cases.back().w.rif = 1;
  cases.back().w.threshold = 200;
  cases.push_back(cases[2]);
  cases.back().name = "grey brighter and harder";
  cases.back().w.brightness = 170;
  cases.back().w.contrast = 220;
  cases.push_back(cases[1]);
  cases.back().name = "rgb darker and softer";
  cases.back().w.brightness = 60;
  cases.back().w.contrast = 40;

  AddScanner(0, 5, 0);
  ASSERT_TRUE(SelectAt(0, 5, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = SetWindow(c.w);
    ASSERT_TRUE(r.ok) << "sense " << r.status.wSenseKey << "/" << r.status.wAdditionalSenseCode;
    EXPECT_EQ(Pixels(c.w), Query(0, 5, 0, "window.pixels"));
    EXPECT_EQ(Lines(c.w), Query(0, 5, 0, "window.lines"));
    EXPECT_EQ(LineBytes(c.w), Query(0, 5, 0, "window.bytesperline"));
    ASSERT_TRUE(Scan(c.w.id).ok);
    std::vector<uint8_t> image = ReadImage(c.w, c.chunkLines);
    std::vector<uint8_t> expect = Expected(c.w, Chart);
    ASSERT_EQ(expect.size(), image.size());
    size_t first = std::mismatch(image.begin(), image.end(), expect.begin()).first - image.begin();
    EXPECT_EQ(image.size(), first) << "first difference at byte " << first << " (line " << first / LineBytes(c.w)
                                   << ")";
    EXPECT_EQ(0u, Query(0, 5, 0, "remaining"));
  }
}

TEST_F(ScsiTest, ThreePassColourSendsRedGreenBluePlanesInTurn) {
  AddScanner(0, 5, 0);
  ASSERT_TRUE(SelectAt(0, 5, 0));
  Win w;
  w.xres = w.yres = 100;
  w.x = 1200;
  w.y = 1200;
  w.width = 2400;
  w.length = 3600;
  w.composition = 5;
  w.bpp = 8;
  // The scanner moves on to the next plane with each pass. The fourth one, 3 % 3 = 0, must be red
  // again.
  for (int pass = 0; pass < 4; ++pass) {
    ASSERT_TRUE(SetWindow(w).ok);  // one window per pass, as the framework sends them
    ASSERT_TRUE(Scan(0).ok);
    EXPECT_EQ(Expected(w, Chart, pass % 3), ReadImage(w, 16)) << "pass " << pass;
  }
  // A window of another kind starts the turn again at red.
  Win grey = w;
  grey.composition = 2;
  ASSERT_TRUE(SetWindow(grey).ok);
  ASSERT_TRUE(SetWindow(w).ok);
  ASSERT_TRUE(Scan(0).ok);
  // After the fourth pass, a red one, green would have been next, so the 0 shows the restart.
  EXPECT_EQ(0u, Query(0, 5, 0, "plane"));
}

TEST_F(ScsiTest, ReadingPastTheImageEndsWithEndOfMedium) {
  Win w;
  w.composition = 2;
  w.bpp = 8;
  w.xres = w.yres = 10;
  ScanAt(0, 5, 0, w);  // 10 x 10 pixels
  std::vector<uint8_t> buf(150, 0);
  // 100 bytes of image are there and 150 are asked for. The 100 arrive, yet the command ends in a
  // check condition whose key is no sense: the flags and the residual of 50 tell the end, not an
  // error key.
  Result r = Read(buf.data(), 150);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ZQ_TARGET_CHECK_CONDITION, r.status.wTargetStatus);
  EXPECT_EQ(kNoSense, r.status.wSenseKey);
  EXPECT_EQ(ZQ_STATUS_SENSE_VALID | ZQ_STATUS_EOM | ZQ_STATUS_ILI, r.flags);
  EXPECT_EQ(50u, r.status.dwResidual);
  std::vector<uint8_t> sense(18, 0);
  ASSERT_TRUE(Run({0x03, 0, 0, 0, 18, 0}, sense.data(), 18, 0).ok);
  EXPECT_EQ(0xF0, sense[0]);  // information valid
  EXPECT_EQ(0x60, sense[2]);  // EOM and ILI, no sense
  EXPECT_EQ(50, sense[6]);
  EXPECT_EQ(Expected(w, Chart), std::vector<uint8_t>(buf.begin(), buf.begin() + 100));
}

TEST_F(ScsiTest, WindowsTheScannerCannotScanAreRefusedWithTheirField) {
  AddScanner(0, 5, 0, "MaxResolution=1200");
  ASSERT_TRUE(SelectAt(0, 5, 0));
  struct Case {
    const char* name;
    Win w;
    // Byte offset of the refused field in the parameter list, as WindowList lays it out.
    uint16_t field;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, uint16_t field, void (*change)(Win&)) {
    Case c;
    c.name = name;
    c.field = field;
    change(c.w);
    cases.push_back(c);
  };
  add("resolution 0", 10, [](Win& w) { w.xres = 0; });
  // The 2400 dpi scan above passes on a scanner with default settings; here MaxResolution=1200
  // rules it out.
  add("resolution above the maximum", 12, [](Win& w) { w.yres = 2400; });
  add("composition 3", 33, [](Win& w) { w.composition = 3; });
  add("grey with 24 bits", 34, [](Win& w) {
    w.composition = 2;
    w.bpp = 24;
  });
  add("line art with 8 bits", 34, [](Win& w) {
    w.composition = 0;
    w.bpp = 8;
  });
  // The bed covers units 0 to 10199 across and 0 to 16799 down, so this and the next case are the
  // first positions off it.
  add("left edge beyond the bed", 14, [](Win& w) { w.x = 10200; });
  add("top edge beyond the bed", 18, [](Win& w) { w.y = 16800; });
  add("width below one pixel", 22, [](Win& w) { w.width = 3; });
  add("length 0", 26, [](Win& w) { w.length = 0; });
  for (const Case& c : cases) {
    Result r = SetWindow(c.w);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(kIllegalRequest, r.status.wSenseKey) << c.name;
    EXPECT_EQ(0x26, r.status.wAdditionalSenseCode) << c.name;
    std::vector<uint8_t> sense(18, 0);
    ASSERT_TRUE(Run({0x03, 0, 0, 0, 18, 0}, sense.data(), 18, 0).ok);
    EXPECT_EQ(0x80, sense[15] & 0xC0) << c.name;  // field pointer valid, in the data
    EXPECT_EQ(c.field, (sense[16] << 8) | sense[17]) << c.name;
  }
  // Lists too short to hold a window: parameter list length error.
  std::vector<uint8_t> list = WindowList(Win());
  // 34 bytes end just before byte 34, the bits per pixel, so the window is incomplete. With 36 it
  // is taken, and of the 256 bytes offered 220 stay unsent.
  Result r = Run({0x24, 0, 0, 0, 0, 0, 0, 0, 34, 0}, list.data(), 34, 1);
  EXPECT_EQ(0x1A, r.status.wAdditionalSenseCode);
  // The framework's default: 36 bytes asked, a 256-byte buffer offered.
  std::vector<uint8_t> big(256, 0);
  std::copy(list.begin(), list.end(), big.begin());
  r = Run({0x24, 0, 0, 0, 0, 0, 0, 0, 36, 0}, big.data(), 256, 1);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(220u, r.status.dwResidual);
  EXPECT_EQ(300u, Query(0, 5, 0, "window.xres"));
  EXPECT_EQ(5u, Query(0, 5, 0, "window.composition"));
}

TEST_F(ScsiTest, CommandSequenceAndUnitState) {
  AddScanner(0, 5, 0);
  ASSERT_TRUE(SelectAt(0, 5, 0));
  std::vector<uint8_t> buf(100, 0);
  // A step fails until the one before it was done: READ needs a SCAN, SCAN needs a window. Both
  // answer code 2C, while an unknown window id is an invalid field in the list, 26.
  Result r = Read(buf.data(), 100);
  EXPECT_EQ(kIllegalRequest, r.status.wSenseKey);
  EXPECT_EQ(0x2C, r.status.wAdditionalSenseCode);  // READ before SCAN
  r = Run({0x1B, 0, 0, 0, 0, 0}, nullptr, 0, 0);
  EXPECT_EQ(0x2C, r.status.wAdditionalSenseCode);  // SCAN before any window
  ASSERT_TRUE(SetWindow(Win()).ok);
  EXPECT_EQ(0x26, Scan(7).status.wAdditionalSenseCode);  // no window 7
  // A SCAN with an empty list of ids is accepted too, once a window exists.
  EXPECT_TRUE(Run({0x1B, 0, 0, 0, 0, 0}, nullptr, 0, 0).ok);
  EXPECT_EQ(1u, Query(0, 5, 0, "scans"));

  EXPECT_EQ(0u, Query(0, 5, 0, "reserved"));
  EXPECT_TRUE(Run({0x16, 0, 0, 0, 0, 0}, nullptr, 0, 3).ok);
  EXPECT_EQ(1u, Query(0, 5, 0, "reserved"));
  EXPECT_TRUE(Run({0x17, 0, 0, 0, 0, 0}, nullptr, 0, 3).ok);
  EXPECT_EQ(0u, Query(0, 5, 0, "reserved"));
  // Byte 1 is the kind of positioning. Kind 2 is accepted and recorded; 5 is refused as an invalid
  // field in the CDB.
  EXPECT_TRUE(Run({0x31, 2, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 3).ok);
  EXPECT_EQ(2u, Query(0, 5, 0, "position"));
  r = Run({0x31, 5, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 3);
  EXPECT_EQ(0x24, r.status.wAdditionalSenseCode);
  r = Run({0x28, 0, 3, 0, 0, 0, 0, 0, 10, 0}, buf.data(), 10, 0);
  EXPECT_EQ(0x24, r.status.wAdditionalSenseCode);  // only image data here
}

// The feeder model: OBJECT POSITION load (type 1) and eject (type 0) against
// sheets, a jam and an open cover, each condition with its sense.
TEST_F(ScsiTest, TheSheetFeederFeedsJamsAndRunsEmpty) {
  // One OBJECT POSITION command, the sense it must give and the state after it: the sheets still
  // in the chute, and 1 in loaded while a sheet is in position.
  struct Step {
    uint8_t type;  // OBJECT POSITION type
    uint8_t key, asc, ascq;  // 0, 0, 0: GOOD
    uint32_t sheets, loaded;
  };
  struct Case {
    const char* settings;
    std::vector<Step> steps;
  } cases[] = {
      // Two sheets, then an empty chute; a load with a sheet in position feeds nothing.
      {"Sheets=2", {{1, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1},
                    {0, 0, 0, 0, 0, 0}, {1, kNotReady, 0x3A, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
      // The second sheet jams and is lost; the third feeds.
      {"Sheets=3;JamAt=2",
       {{1, 0, 0, 0, 2, 1}, {0, 0, 0, 0, 2, 0}, {1, kMediumError, 0x80, 1, 1, 0}, {1, 0, 0, 0, 0, 1}}},
      // The cover is open for the first feed only.
      {"Sheets=1;CoverOpen=1", {{1, kNotReady, 0x80, 2, 1, 0}, {1, 0, 0, 0, 0, 1}}},
      {"Feeder=On", {{1, kNotReady, 0x3A, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // Adding at an occupied address replaces the device, so each case starts with its own sheets.
    AddScanner(0, 5, 0, c.settings);
    ASSERT_TRUE(SelectAt(0, 5, 0));
    EXPECT_EQ(1u, Query(0, 5, 0, "feeder"));
    // With Sheets=2 the first load leaves 1 in the chute and 1 in position, and a second load
    // changes nothing. After an eject the last sheet goes in: 0 and 1. With the chute empty a load
    // is not ready, 3A, while an eject with no sheet is still good. A jammed sheet leaves the
    // chute but does not get into position.
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(i);
      Result r = Run({0x31, s.type, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 3);
      EXPECT_EQ(s.key == 0, r.ok);
      EXPECT_EQ(s.key, r.status.wSenseKey);
      EXPECT_EQ(s.asc, r.status.wAdditionalSenseCode);
      EXPECT_EQ(s.ascq, r.status.wAdditionalSenseQualifier);
      EXPECT_EQ(s.sheets, Query(0, 5, 0, "feeder.sheets"));
      EXPECT_EQ(s.loaded, Query(0, 5, 0, "feeder.loaded"));
    }
  }
  EXPECT_EQ(0, L().SimAddTarget(0, 6, 0, "Generic", "JamAt=1"));  // a jam needs a feeder
  AddScanner(0, 6, 0);
  EXPECT_EQ(0u, Query(0, 6, 0, "feeder"));
}

TEST_F(ScsiTest, UnitAttentionAfterPowerOnIsReportedOnceButNotToInquiry) {
  AddScanner(0, 5, 0, "UnitAttention=On");
  ASSERT_TRUE(SelectAt(0, 5, 0));
  std::vector<uint8_t> d;
  EXPECT_TRUE(Inquiry(d).ok);
  // INQUIRY is answered without using up the unit attention; the TEST UNIT READY after it reports
  // the condition and clears it.
  EXPECT_EQ(1u, Query(0, 5, 0, "unitattention"));
  Result r = Tur();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(kUnitAttention, r.status.wSenseKey);
  EXPECT_EQ(0x29, r.status.wAdditionalSenseCode);
  EXPECT_EQ(0u, Query(0, 5, 0, "unitattention"));
  EXPECT_TRUE(Tur().ok);
  AddScanner(0, 6, 0);
  ASSERT_TRUE(SelectAt(0, 6, 0));
  EXPECT_TRUE(Tur().ok);  // none without the setting
}

TEST_F(ScsiTest, TheTransferBufferBoundsWhatOneExecutionMoves) {
  EXPECT_EQ(1000u, L().TransferSize(1000, m_conn));
  // The answer is the smaller of the request and the library's buffer, which is 65536 until the
  // test changes it.
  EXPECT_EQ(65536u, L().TransferSize(100000, m_conn));
  ASSERT_EQ(1, L().SimSetTransferBuffer(350));
  EXPECT_EQ(350u, L().TransferSize(1000, m_conn));
  EXPECT_EQ(100u, L().TransferSize(100, m_conn));
  EXPECT_EQ(0u, L().TransferSize(0, m_conn));
  ASSERT_EQ(1, L().SimSetTransferBuffer(0));
  EXPECT_EQ(0u, L().TransferSize(1000, m_conn));
}

TEST_F(ScsiTest, TheStatusStaysValidUntilTheNextExecution) {
  AddScanner(0, 1, 0, "Faults=check 00 1 3 3B 09");
  ASSERT_TRUE(SelectAt(0, 1, 0));
  uint8_t tur[6] = {};
  ASSERT_EQ(1, L().SetCdb(tur, 6, m_conn));
  ASSERT_EQ(1, L().SetBuffer(nullptr, 0, m_conn));
  ASSERT_EQ(0, L().Execute(3, m_conn));
  ASSERT_EQ(1, L().Release(m_conn));
  ScsiStatus st{};
  // The status outlives Release, and reading it does not use it up, so the second GetStatus gives
  // the same sense.
  ASSERT_EQ(1, L().GetStatus(&st, m_conn));
  EXPECT_EQ(kMediumError, st.wSenseKey);
  ASSERT_EQ(1, L().GetStatus(&st, m_conn));
  EXPECT_EQ(0x3B, st.wAdditionalSenseCode);
  // After FUNC17 the command is gone.
  EXPECT_EQ(0, L().Execute(3, m_conn));
  ASSERT_EQ(1, L().GetStatus(&st, m_conn));
  EXPECT_EQ(ZQ_ERR_NO_CDB, L().Status(m_conn));
  EXPECT_EQ((uint32_t)ZQ_ERR_NO_CDB, ConnectionValue("status"));
  EXPECT_EQ(kNoSense, st.wSenseKey);
  EXPECT_EQ(nullptr, st.lpSenseData);
  EXPECT_EQ(0, L().GetStatus(nullptr, m_conn));
  // A null buffer with a length is refused and means no data phase.
  EXPECT_EQ(0, L().SetBuffer(nullptr, 10, m_conn));
}

TEST_F(ScsiTest, TheModeWordAnswersThePreviousOne) {
  // SetMode answers the mode in force before the call, so this 1 is where a connection starts. The
  // new connection below answers 1 as well, although m_conn is at 5 by then.
  EXPECT_EQ(1, L().SetMode(0, m_conn));
  EXPECT_EQ(0, L().SetMode(5, m_conn));
  EXPECT_EQ(5u, Query(ZQ_SIM_LIBRARY, 0, 0, "mode"));
  uint32_t other = L().Open();
  EXPECT_EQ(1, L().SetMode(1, other));  // every connection has its own
  L().Close(other);
}

TEST_F(ScsiTest, AbortIsAcceptedOrRefusedAsTheDeviceIsSetUp) {
  Win w;
  ScanAt(0, 6, 0, w);
  std::vector<uint8_t> buf(1200, 0);
  ASSERT_TRUE(Read(buf.data(), 1200).ok);
  // Accepted: the scan ends and the status tells the cancel.
  EXPECT_EQ(1, L().Abort(m_conn));
  EXPECT_EQ((uint32_t)ZQ_STATUS_ABORTED, ConnectionValue("flags") & ZQ_STATUS_ABORTED);
  EXPECT_EQ(ZQ_ERR_ABORTED, L().Status(m_conn));
  EXPECT_EQ(0u, Query(0, 6, 0, "remaining"));
  // The cancelled scan is gone, so this READ is out of sequence. The window is kept: the SCAN
  // below works without a new one.
  EXPECT_EQ(0x2C, Read(buf.data(), 1200).status.wAdditionalSenseCode);
  // Refused twice, then accepted.
  ASSERT_TRUE(Scan(0).ok);
  ASSERT_EQ(1, L().SimSetFault(0, 6, 0, "abort refuse 2"));
  EXPECT_EQ(0, L().Abort(m_conn));
  EXPECT_EQ(0, L().Abort(m_conn));
  EXPECT_NE(0u, Query(0, 6, 0, "remaining"));  // the scan goes on
  // The two refusals are used up, so the third call goes through.
  EXPECT_EQ(1, L().Abort(m_conn));
  // Refused for good until accepted again.
  ASSERT_EQ(1, L().SimSetFault(0, 6, 0, "abort refuse"));
  for (int n = 0; n < 4; ++n) EXPECT_EQ(0, L().Abort(m_conn));
  ASSERT_EQ(1, L().SimSetFault(0, 6, 0, "abort accept"));
  EXPECT_EQ(1, L().Abort(m_conn));
  // Nothing to cancel at an empty address.
  ASSERT_TRUE(SelectAt(0, 0, 0));
  EXPECT_EQ(0, L().Abort(m_conn));
}

TEST_F(ScsiTest, TheTraceWritesOneLinePerCommand) {
  Scratch scratch;
  const std::string trace = scratch.Path("bus.trc");
  AddScanner(0, 3, 0, "Faults=check 00 1 3 3B 09");
  AddScanner(0, 4, 0, "Trace=Off");
  ASSERT_EQ(1, L().SimTrace(trace.c_str()));
  ASSERT_TRUE(SelectAt(0, 3, 0));
  std::vector<uint8_t> d;
  Inquiry(d);
  Tur();
  Win w;
  w.composition = 2;
  w.bpp = 8;
  w.xres = w.yres = 100;
  SetWindow(w);
  Scan(0);
  std::vector<uint8_t> buf(200);
  Read(buf.data(), 200);
  L().Abort(m_conn);
  ASSERT_TRUE(SelectAt(0, 2, 0));
  Tur();
  ASSERT_TRUE(SelectAt(0, 4, 0));
  Tur();  // this device writes no lines
  // Ends the trace before the file is read, and the command after it must leave no line.
  ASSERT_EQ(1, L().SimTrace(nullptr));
  ASSERT_TRUE(SelectAt(0, 3, 0));
  Tur();  // trace off

  // Each executed command has a line, also the one to the empty address 0:2:0, and the abort has
  // its own form. MOVED counts the bytes that passed. DATA shows just the first 16 of the 48 bytes
  // in the window list: 28 is the descriptor length 40, and the two 64 are the resolutions of 100
  // dpi.
  const std::vector<std::string> expect = {
      "0:3:0 CDB=12 00 00 00 24 00 DIR=IN LEN=36 HOST=00 TARGET=00 SENSE=0/00/00 MOVED=36",
      "0:3:0 CDB=00 00 00 00 00 00 DIR=NONE LEN=0 HOST=00 TARGET=02 SENSE=3/3B/09 MOVED=0",
      "0:3:0 CDB=24 00 00 00 00 00 00 00 30 00 DIR=OUT LEN=48 DATA=00 00 00 00 00 00 00 28 00 00 00 64 00 64 00 00 "
      "HOST=00 TARGET=00 SENSE=0/00/00 MOVED=48",
      "0:3:0 CDB=1B 00 00 00 01 00 DIR=OUT LEN=1 DATA=00 HOST=00 TARGET=00 SENSE=0/00/00 MOVED=1",
      "0:3:0 CDB=28 00 00 00 00 00 00 00 C8 00 DIR=IN LEN=200 HOST=00 TARGET=00 SENSE=0/00/00 MOVED=200",
      "0:3:0 ABORT ACCEPTED",
      "0:2:0 CDB=00 00 00 00 00 00 DIR=NONE LEN=0 HOST=11 TARGET=00 SENSE=0/00/00 MOVED=0",
  };
  EXPECT_EQ(expect, ReadLines(trace));
}

// A BMP of the test's own: 24-bit bottom-up or 8-bit with a palette.
std::string Bmp(int width, int height, int bits, int dpi, Colour (*pixel)(int, int)) {
  // BMP rows are padded to 4 bytes: 121 pixels of 24 bits are 363 bytes and take 364.
  const int stride = ((width * bits + 31) / 32) * 4;
  const int palette = bits == 8 ? 256 * 4 : 0;
  const int offset = 54 + palette;
  std::string f(offset + stride * height, '\0');
  // BMP numbers are little-endian, the reverse of the SCSI fields.
  auto put = [&](int at, uint32_t v, int n) {
    for (int k = 0; k < n; ++k) f[at + k] = (char)(v >> (8 * k));
  };
  f[0] = 'B';
  f[1] = 'M';
  put(2, (uint32_t)f.size(), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, bits, 2);
  // The file states pixels per metre: 100 dpi is 1000000 / 254 = 3937. A dpi of 0 leaves the
  // resolution open.
  put(38, (uint32_t)(dpi * 10000 / 254), 4);
  put(42, (uint32_t)(dpi * 10000 / 254), 4);
  for (int i = 0; bits == 8 && i < 256; ++i) {
    // Entry i: blue i, green 255 - i, red i / 2.
    f[54 + 4 * i] = (char)i;
    f[55 + 4 * i] = (char)(255 - i);
    f[56 + 4 * i] = (char)(i / 2);
  }
  for (int y = 0; y < height; ++y) {
    // A positive height means that the bottom row comes first, so row 0 of the picture is written
    // last.
    char* row = &f[offset + stride * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      Colour c = pixel(x, y);
      if (bits == 24) {
        row[3 * x] = (char)c.b;
        row[3 * x + 1] = (char)c.g;
        row[3 * x + 2] = (char)c.r;
      } else {
        row[x] = (char)c.r;  // the index
      }
    }
  }
  return f;
}

Colour BmpPixel(int x, int y) { return {(x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256}; }
Colour BmpIndex(int x, int y) { return {(x + 2 * y) % 256, 0, 0}; }

// The beds those files give, as documented: pixel (X * D / 1200, Y * D / 1200).
Colour Bed24(uint32_t X, uint32_t Y) {
  // At 100 dpi a pixel covers 12 units, so the photo ends at 1440 x 1080 units and the bed is
  // white beyond it.
  const int x = (int)(X * 100 / 1200), y = (int)(Y * 100 / 1200);
  return x < 120 && y < 90 ? BmpPixel(x, y) : Colour{255, 255, 255};
}
Colour Bed8(uint32_t X, uint32_t Y) {
  // At 50 dpi a pixel covers 24 units, 1536 x 960 in all. The index goes through the palette that
  // Bmp writes: 10 gives red 5, green 245 and blue 10.
  const int x = (int)(X * 50 / 1200), y = (int)(Y * 50 / 1200);
  if (x >= 64 || y >= 40) return {255, 255, 255};
  const int i = BmpIndex(x, y).r;
  return {i / 2, 255 - i, i};
}

TEST_F(ScsiTest, TheProfileDescribesTheBusWithBmpBeds) {
  Scratch scratch;
  WriteFile(scratch.Path("photo.bmp"), Bmp(120, 90, 24, 100, BmpPixel));
  WriteFile(scratch.Path("paper.bmp"), Bmp(64, 40, 8, 0, BmpIndex));
  // The names photo.bmp, paper.bmp and bus.trc are relative to the folder of the profile.
  // paper.bmp states no resolution, so its scale comes from BedDpi=50, while the photo's 100 dpi
  // stand in the file.
  WriteFile(scratch.Path("ZQJASP16.INI"),
            "[ZQJASP16]\r\n"
            "Adapters=2\r\n"
            "TransferBuffer=4096\r\n"
            "Trace=On\r\n"
            "TraceFile=bus.trc\r\n"
            "\r\n"
            "[Device 1:5:0]\r\n"
            "; the photo on the glass\r\n"
            "Family=Generic\r\n"
            "Vendor=ZEMBRA\r\n"
            "Product=PHOTO BED\r\n"
            "Bed=photo.bmp\r\n"
            "Faults=busy 1; check 1B 1 3 80 01\r\n"
            "\r\n"
            "[Device 0:2:3]\r\n"
            "Product=PAPER BED\r\n"
            "Bed=paper.bmp\r\n"
            "BedDpi=50\r\n"
            "Trace=Off\r\n");
  ASSERT_EQ(1, L().SimLoadProfile(scratch.Path("ZQJASP16.INI").c_str())) << L().LastError();
  uint16_t count = 0;
  L().HostCount(&count);
  EXPECT_EQ(2, count);
  EXPECT_EQ(4096u, L().TransferSize(100000, m_conn));

  ASSERT_TRUE(SelectAt(1, 5, 0));
  std::vector<uint8_t> d;
  EXPECT_EQ(ZQ_TARGET_BUSY, Inquiry(d).status.wTargetStatus);
  ASSERT_TRUE(Inquiry(d).ok);
  EXPECT_EQ("PHOTO BED       ", std::string(d.begin() + 16, d.begin() + 32));
  Win w;
  w.xres = w.yres = 150;
  w.width = 1500;
  w.length = 1200;
  ASSERT_TRUE(SetWindow(w).ok);
  EXPECT_EQ(0x80, Scan(0).status.wAdditionalSenseCode);  // the profile's fault
  ASSERT_TRUE(Scan(0).ok);
  EXPECT_EQ(Expected(w, Bed24), ReadImage(w, 11));

  ASSERT_TRUE(SelectAt(0, 2, 3));
  ASSERT_TRUE(Inquiry(d).ok);
  EXPECT_EQ("PAPER BED       ", std::string(d.begin() + 16, d.begin() + 32));
  w.xres = w.yres = 60;
  w.width = 1800;
  w.length = 1200;
  ASSERT_TRUE(SetWindow(w).ok);
  ASSERT_TRUE(Scan(0).ok);
  EXPECT_EQ(Expected(w, Bed8), ReadImage(w, 20));

  // Only the first device traced, into the file named beside the profile.
  std::vector<std::string> lines = ReadLines(scratch.Path("bus.trc"));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(0u, line.rfind("1:5:0 ", 0)) << line;
  // Busy ends the command before data moves, hence DIR=NONE and MOVED=0 although a buffer of 36
  // bytes was attached.
  EXPECT_EQ("1:5:0 CDB=12 00 00 00 24 00 DIR=NONE LEN=36 HOST=00 TARGET=08 SENSE=0/00/00 MOVED=0", lines[0]);
}

TEST_F(ScsiTest, TheShippedProfileHasAGenericScannerOnTheChart) {
  ASSERT_EQ(1, L().SimLoadProfile(ZQ_SHIPPED_PROFILE)) << L().LastError();
  ASSERT_TRUE(SelectAt(0, 3, 0));
  std::vector<uint8_t> d;
  ASSERT_TRUE(Inquiry(d).ok);
  EXPECT_EQ("ZEMBRA  SCSI-2 SCANNER  1.00", std::string(d.begin() + 8, d.begin() + 36));
  Win w;
  w.xres = w.yres = 50;
  // The whole bed at 50 dpi: 425 x 700 pixels.
  w.width = 10200;
  w.length = 16800;
  ASSERT_TRUE(SetWindow(w).ok);
  ASSERT_TRUE(Scan(0).ok);
  EXPECT_EQ(Expected(w, Chart), ReadImage(w, 100));
  uint32_t buffer = 1;
  ASSERT_EQ(1, L().SimQuery(ZQ_SIM_LIBRARY, 0, 0, "transferbuffer", &buffer));
  EXPECT_EQ(65536u, buffer);
}

TEST_F(ScsiTest, BadProfilesAndSettingsAreRefused) {
  Scratch scratch;
  EXPECT_EQ(0, L().SimLoadProfile(scratch.Path("missing.ini").c_str()));
  uint16_t count = 0;
  L().HostCount(&count);
  EXPECT_EQ(1, count);  // an empty bus with its defaults
  // The number of adapters and the family are not acceptable, the device 0:2:0 is. Loading answers
  // 0 yet goes on past the errors, so the last section still takes effect.
  WriteFile(scratch.Path("bad.ini"),
            "[ZQJASP16]\r\nAdapters=12\r\n[Device 0:1:0]\r\nFamily=Teapot\r\n[Device 0:2:0]\r\nProduct=GOOD\r\n");
  EXPECT_EQ(0, L().SimLoadProfile(scratch.Path("bad.ini").c_str()));
  EXPECT_NE(std::string::npos, L().LastError().find("Adapters=12")) << L().LastError();
  ASSERT_TRUE(SelectAt(0, 2, 0));
  std::vector<uint8_t> d;
  EXPECT_TRUE(Inquiry(d).ok);  // the valid device is there all the same
  ASSERT_TRUE(SelectAt(0, 1, 0));
  EXPECT_EQ(ZQ_HOST_SELECTION_TIMEOUT, Inquiry(d).status.wHostStatus);

  // From here on each call spoils one thing: the family, the target number, the width of the bed,
  // its file, the form of a setting, the fault text, the content of the bitmap.
  EXPECT_EQ(0, L().SimAddTarget(0, 1, 0, "Teapot", ""));
  EXPECT_EQ("unknown family Teapot", L().LastError());
  EXPECT_EQ(0, L().SimAddTarget(0, 8, 0, "Generic", ""));
  EXPECT_EQ(0, L().SimAddTarget(0, 1, 0, "Generic", "BedWidth=0"));
  EXPECT_EQ(0, L().SimAddTarget(0, 1, 0, "Generic", "Bed=nothing-here.bmp"));
  EXPECT_EQ(0, L().SimAddTarget(0, 1, 0, "Generic", "no equals sign"));
  EXPECT_EQ(0, L().SimAddTarget(0, 1, 0, "Generic", "Faults=explode 3"));
  WriteFile(scratch.Path("text.bmp"), "BM but not really a bitmap");
  EXPECT_EQ(0, L().SimAddTarget(0, 1, 0, "Generic", ("Bed=" + scratch.Path("text.bmp")).c_str()));
  AddScanner(0, 1, 0);
  EXPECT_EQ("", L().LastError());
  // Each text breaks one rule: a count is missing, 0 or no number, K starts at 1, an opcode is one
  // byte, a check needs key, code and qualifier, and abort takes accept or refuse.
  const char* bad[] = {"busy", "busy 0", "check 00 1 3 3B", "check 00 0 3 3B 09", "check 100 1 3 3B 09",
                       "short 28 1", "refuse", "abort maybe", "timeout x", "notready"};
  for (const char* spec : bad) EXPECT_EQ(0, L().SimSetFault(0, 1, 0, spec)) << spec;
  EXPECT_EQ(0, L().SimSetFault(0, 3, 0, "busy 1"));  // no device there
  EXPECT_EQ(1, L().SimRemoveTarget(0, 1, 0));
  // A second remove finds nothing and answers 0, and so does a query on the emptied address.
  EXPECT_EQ(0, L().SimRemoveTarget(0, 1, 0));
  uint32_t v = 0;
  EXPECT_EQ(0, L().SimQuery(0, 1, 0, "commands", &v));
}

}  // namespace
