// A source folder with the whole Ricoh chain (our Source Manager, the Ricoh
// stub, the engine, devkelm, ZQJASP16.DLL, twacquire) and a bus with one
// simulated Ricoh scanner at 0:2:0; twacquire run as a child process; the
// image a Ricoh scanner delivers, computed from the chart and the scanner's
// documented sampling; the commands on the bus read back from the trace.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "family_chain.h"
#include "devtest_fixture.h"
#include "expected.h"

namespace ricohe2e {

using e2e::Frame;

constexpr const char* kProduct = "Zembra Ricoh IS/FS2 & IBM 2456(16";
constexpr const char* kDevice = "devkelm.DLL";

using Child = acqtest::ChildRun;

// The bed the module holds a window to (1/1200 inch).
struct Bed {
  long width, length;
};
constexpr Bed kFlatbed = {10200, 16800};  // the IS410
constexpr Bed kA4 = {9921, 14031};        // a sheet from the feeder

// The DIB a scan of `frame` (1/1200 inch, as the source holds it) at `res`
// dpi delivers, pixel type TWPT_BW, TWPT_GRAY or TWPT_RGB, with the
// brightness, contrast and threshold the scanner applies (128 leave the
// values as they are).
acqtest::Image RicohImage(unsigned res, const Frame& frame, int pixelType, const Bed& bed = kFlatbed,
                          int brightness = 128, int contrast = 128, int threshold = 128);

// One command on the bus: CDB and the data sent to the device.
struct Command {
  std::vector<int> cdb;
  std::vector<int> data;
  std::string sense;  // K/AA/QQ
};

class Chain : public acqtest::FamilyChain {
 public:
  Chain();

  // The bus: the Ricoh's settings ("" none on the bus), trace on.
  void Bus(const std::string& ricoh);
  // twacquire as the family chain runs it, the bus trace started afresh.
  Child Run(const std::string& args, int answer = 0, const std::function<void(DWORD)>& whileRunning = nullptr,
            bool virtualClock = true);
  // The commands of one operation code on the bus, in order.
  std::vector<Command> Commands(int opcode) const;
};

}  // namespace ricohe2e
