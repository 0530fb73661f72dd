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
#include "devtest_fixture.h"
#include "expected.h"

namespace ricohe2e {

using e2e::Frame;

constexpr const char* kProduct = "Zembra Ricoh IS/FS2 & IBM 2456(16";
constexpr const char* kDevice = "devkelm.DLL";

struct Child {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out;  // stdout and stderr
};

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

class Chain {
 public:
  Chain();
  ~Chain();

  // The bus: the Ricoh's settings ("" none on the bus), trace on.
  void Bus(const std::string& ricoh);
  // A key of the module's own profile (devkelm.INI), of the engine's FINAL set.
  void Module(const std::string& section, const std::string& key, const std::string& value);
  void Final(const std::string& key, const std::string& value);

  // twacquire with `args` besides --source and --out; `answer` the button
  // every message box answers (0: its default).
  Child Run(const std::string& args, int answer = 0, const std::function<void(DWORD)>& whileRunning = nullptr,
            bool virtualClock = true);

  std::string Out(int n = 1) const;
  acqtest::Image Delivered(int n = 1) const { return acqtest::FromBmpFile(Out(n)); }
  std::string Boxes() const { return m_folder.ReadFile("boxes.txt"); }
  std::string Log() const { return m_folder.ReadFile("zembrads.log"); }
  std::string Temp() const;
  // The commands of one operation code on the bus, in order.
  std::vector<Command> Commands(int opcode) const;

  devtest::ScratchFolder& folder() { return m_folder; }

 private:
  devtest::ScratchFolder m_folder;
  std::string m_temp;
};

}  // namespace ricohe2e
