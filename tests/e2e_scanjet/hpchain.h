// A source folder with the whole ScanJet chain (our Source Manager, the
// ScanJet stub, the engine, devtorn, ZQJASP16.DLL, twacquire) and a bus with
// a simulated ScanJet at 1:1:0 beside a Microtek at 0:4:0; twacquire run as a
// child process; the image a ScanJet delivers, computed from the chart and
// the scanner's documented sampling.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "family_chain.h"
#include "devtest_fixture.h"
#include "expected.h"

namespace hpe2e {

using e2e::Frame;

constexpr const char* kProduct = "Zembra Hewlett Packard ScanJet(16)";
constexpr const char* kDevice = "devtorn.DLL";

using Child = acqtest::ChildRun;

// The tone settings the image depends on: the module's brightness and
// contrast (0 to 255) and its inverse-image state.
struct Tone {
  int brightness = 128, contrast = 128, inverse = 0;
};

// The DIB a scan of `frame` (1/1200 inch, as the source holds it) at `res`
// dpi delivers, pixel type TWPT_BW, TWPT_GRAY, TWPT_PALETTE (made by the
// engine from the scanner's colour) or TWPT_RGB.
acqtest::Image HpImage(unsigned res, const Frame& frame, int pixelType, const Tone& tone = Tone());

class Chain : public acqtest::FamilyChain {
 public:
  Chain();

  // The bus: the ScanJet's settings ("" none on the bus), the library's
  // trace on into bus.trc.
  void Bus(const std::string& scanjet);
  // The ScanJet's commands on the bus: each SEND as its text (ESC as
  // "ESC"), each RECEIVE of an inquiry reply as "RECEIVE", a run of image
  // RECEIVEs as "IMAGE <bytes>".
  std::vector<std::string> Commands() const;
};

}  // namespace hpe2e
