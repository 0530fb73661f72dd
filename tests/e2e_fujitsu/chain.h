// The whole chain for the Fujitsu tests: a scratch source folder with our
// Source Manager, a family's stub, the engine, its device module,
// ZQJASP16.DLL and a bus description; twacquire.exe run in it as a child
// process; the image a window of the test chart must give.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "frame_args.h"
#include "twacquire_child.h"

namespace fujitsu {

// A family's source: its stub, its device module, its product name.
struct Family {
  const char* stub;
  const char* module;
  const char* product;
  const char* simFamily;  // the simulator's family name
  const char* address;    // where Scanner() puts it, "H:T:L"
};
extern const Family kM309x;
extern const Family kScanPartner;

using acqtest::Frame;
using acqtest::FrameArg;
using acqtest::kChartFrame;

using Child = acqtest::ChildRun;

class Chain {
 public:
  explicit Chain(const Family& family);
  ~Chain();

  // The bus: "[Device H:T:L]" sections with their settings; 2 adapters.
  void Bus(const std::string& devices, bool trace = false);
  // One scanner of the family at its address.
  void Scanner(const std::string& model, const std::string& more = "", bool trace = false);

  // A key of the engine's settings for the module ("FINAL" set and others).
  void Engine(const std::string& key, const std::string& value);
  // A key of the module's own profile.
  void Module(const std::string& section, const std::string& key, const std::string& value);
  std::string ModuleProfile(const std::string& section, const std::string& key);

  // twacquire with `args` (besides --source and --out); the answer every
  // message box gets (0: its default button).
  Child Run(const std::string& args, int boxAnswer = 0,
            const std::function<void(DWORD)>& whileRunning = nullptr, bool virtualClock = true);
  // A scan of `frame` at `res` dpi, pixel type "bw" or "gray".
  Child Scan(const char* pixel, unsigned res, const Frame& frame, const char* xfer, const std::string& more = "",
             int boxAnswer = 0);

  std::string Out(int k = 1) const;
  acqtest::Image Delivered(int k = 1) const { return acqtest::FromBmpFile(Out(k)); }
  std::string Boxes() { return s.folder().ReadFile("boxes.txt"); }
  std::string Temp();
  // The trace lines of one opcode ("24", "28", "31", ...).
  std::vector<std::string> Trace(const std::string& opcode);
  void ClearTrace();

  const Family& family;
  acqtest::Source s;
};

// One scanner of the family acquiring kChartFrame at each resolution by
// the native, memory and file transfers: every pixel as the chart gives it,
// no box, no temporary file left.
void ExpectEveryTransfer(const Family& family, const char* model, const char* pixel, int pixelType,
                         std::initializer_list<unsigned> resolutions);

// Cancel clicked in the progress dialog of a scan of two inches square by
// one scanner of the family, busy at its first reads so that the scan lasts
// on the real clock (its address in the module profile, so no probe of the
// whole bus runs on it): the scan ends as a cancel, no image, no box, no
// temporary file.
void ExpectCancelFromProgress(Chain& chain, const char* model, const char* pixel, unsigned dpi, const char* xfer);

// The frame the source keeps for `f` given in inches through --frame.
inline Frame Held(const Frame& f) { return acqtest::FrameForArg(f); }

// The DIB the chain must deliver for a window of `f` at `res` dpi on the
// chart: pixel type TWPT_BW (line art at threshold 128), TWPT_GRAY or
// TWPT_RGB.
acqtest::Image ChartImage(const Frame& f, unsigned res, int pixelType);

// The data bytes of a trace line ("DATA=..."), as numbers.
std::vector<int> DataBytes(const std::string& line);

}  // namespace fujitsu
