// What every SCSI test shares: the simulated bus reset to a known state, a
// virtual clock on the framework's tick seam, recorded message boxes, the
// test program's profile in a scratch folder, and an engine log that keeps
// every line a device object writes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "devtest_fixture.h"
#include "sim.h"
#include "support/error_log.h"

namespace fwscsi {

// The engine's log as a device object writes to it (through the stand-in
// engine's LogString), keeping each line.
class RecordingLog : public CErrorLog {
 public:
  int WriteLine(const char* text) override {
    lines.push_back(text ? text : "(null)");
    return 1;
  }
  // Index of the first line equal to `line` at or after `from`; -1 if none.
  int Find(const std::string& line, size_t from = 0) const;
  std::vector<std::string> lines;
};

struct Box {
  std::string caption, text;
  UINT type;
};

// The seams of the framework as the test program sees them.
struct Seams {
  // Every reading of the tick count advances it by 250 ms, so each busy
  // wait of 250 ms is exactly two readings.
  DWORD readings = 0;
  DWORD now = 0;
  std::vector<Box> boxes;
  std::deque<int> answers;  // the next boxes' answers; then the default
};
Seams& TheSeams();
// Busy waits of 250 ms since the readings were last cleared.
inline DWORD Waits() { return TheSeams().readings / 2; }

// The stand-in engine (devhost.dll) a device object binds back to.
std::string HostPath();
// The scratch folder of the whole program (its profile lies there).
devtest::ScratchFolder& Scratch();
std::string ProfilePath();
// Section "SCSI" of the test program's profile.
void WriteLists(const char* hosts, const char* devices, const char* luns);
// A list as the profile hands it back: without its trailing blank.
std::string ReadList(const char* key);

// Settings of a generic scanner (a device section's "Key=Value" items).
constexpr const char* kGeneric = "Generic";

class BusTest : public ::testing::Test {
 protected:
  BusTest();
  ~BusTest() override;

  // A generic SCSI-2 scanner at that address.
  void AddScanner(WORD host, WORD target, WORD lun = 0, const std::string& settings = "");
  void Fault(WORD host, WORD target, WORD lun, const std::string& spec);
  // Forget the readings and boxes so far.
  void ClearSeams();

  std::string m_tracePath;
  std::unique_ptr<Trace> m_trace;
};

}  // namespace fwscsi
