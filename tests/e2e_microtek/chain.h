// The whole chain in a scratch source folder, as the end-to-end tests use it:
// our Source Manager, the Microtek stub, the engine, devbanu, ZQJASP16.DLL
// and its bus description, and the programs run from that folder as child
// processes.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "devtest_fixture.h"
#include "expected.h"
#include "twacquire_child.h"
#include "zbtest/child.h"

namespace e2e {

// How the scan settings reach the source: through the application's
// capability negotiation (twacquire's --pixel, --dpi and --frame), or
// (false) through the engine's "FINAL" set written to its profile before the
// run, for a source that answers those with TWCC_BADCAP.
constexpr bool kThroughCapabilities = true;

struct Settings {
  int pixel;      // TWPT_BW, TWPT_GRAY, TWPT_RGB
  unsigned res;   // dpi, both axes
  Frame frame;    // 1/1200 inch
};

// The frame the source scans for `f`: through the capabilities the inches of
// --frame as the source converts them (0.48 inch is 575 units, not 576);
// through the profile the units themselves.
inline Frame Held(const Frame& f) { return kThroughCapabilities ? FrameForArg(f) : f; }

// The one place the settings go to the source: the arguments for twacquire.
inline std::string Apply(acqtest::Source& s, const Settings& c) {
  if (kThroughCapabilities)
    return std::string(" --pixel ") + PixelArg(c.pixel) + " --dpi " + std::to_string(c.res) + " --frame " +
           FrameArg(c.frame);
  s.Final("FINALPixelType", std::to_string(c.pixel));
  s.Final("FINALXResolution", std::to_string(c.res));
  s.Final("FINALYResolution", std::to_string(c.res));
  s.Final("FINALXOrigin", std::to_string(c.frame.left));
  s.Final("FINALYOrigin", std::to_string(c.frame.top));
  s.Final("FINALImageWidth", std::to_string(c.frame.width));
  s.Final("FINALImageHeight", std::to_string(c.frame.height));
  return "";
}

using Child = acqtest::ChildRun;

// A source folder with the whole chain and a bus of one Microtek at 0:4:0.
class Chain {
 public:
  Chain() {
    const std::string bin = devtest::BinDir();
    // The Microtek module in place of the tests' module the fixture puts there.
    s.folder().Copy(bin + "devbanu.dll", acqtest::Source::kDevice);
    s.folder().Copy(bin + "ZQJASP16.DLL", "ZQJASP16.DLL");
    // The application beside them, so that the libraries it loads by name
    // (twain_32.dll, and devbanu's ZQJASP16.DLL) are the folder's.
    s.folder().Copy(bin + "twain_32.dll", "twain_32.dll");
    s.folder().Copy(bin + "twacquire.exe", "twacquire.exe");
  }
  ~Chain() { DeleteFileA(s.folder().Path("boxes.txt").c_str()); }

  // The bus: the scanner's settings ("" for none on the bus).
  void Bus(const std::string& device) {
    std::string ini = "[ZQJASP16]\r\nAdapters=1\r\nTransferBuffer=65536\r\n";
    if (!device.empty()) ini += "[Device 0:4:0]\r\nFamily=Microtek\r\nBed=Chart\r\n" + device;
    s.folder().WriteFile("ZQJASP16.INI", ini);
  }
  void Scanner(const Model& m, const std::string& more = "") {
    Bus(std::string("Model=") + m.name + "\r\n" + more);
  }

  // Runs twacquire with `args` (besides --source and --out); `whileRunning`
  // is called every 20 ms until the child ends, with its process id.
  Child Run(const std::string& args, const std::function<void(DWORD)>& whileRunning = nullptr,
            bool virtualClock = true) {
    DeleteFileA(Out().c_str());
    return RunProgram("\"" + s.folder().Path("twacquire.exe") + "\" --source \"" + acqtest::Source::kProduct +
                          "\" --out \"" + Out() + "\" " + args,
                      whileRunning, virtualClock);
  }

  // Runs a command line from the folder, as Run does twacquire.
  Child RunProgram(const std::string& command, const std::function<void(DWORD)>& whileRunning = nullptr,
                   bool virtualClock = true) {
    DeleteFileA(s.folder().Path("boxes.txt").c_str());
    zbtest::ChildOptions o;
    o.commandLine = command;
    o.directory = s.folder().dir();
    // Busy waits of the scanner's polls on virtual time.
    o.environment = {{"ZB_TWAIN_DIR", s.folder().dir()},
                     {"ZB_MSGBOX_LOG", s.folder().Path("boxes.txt")},
                     {"ZB_VIRTUAL_CLOCK", virtualClock ? "250" : ""}};
    o.whileRunning = whileRunning;
    zbtest::ChildResult r = zbtest::RunChild(o);
    Child child;
    child.exitCode = r.exitCode;
    child.out = r.out + r.err;
    return child;
  }
  // A scan with these settings by that transfer.
  Child Scan(const Settings& c, const char* xfer) {
    return Run(std::string("--xfer ") + xfer + Apply(s, c));
  }

  std::string Out() { return s.folder().Path("out.bmp"); }
  acqtest::Image Delivered() { return acqtest::FromBmpFile(Out()); }
  std::string Boxes() { return s.folder().ReadFile("boxes.txt"); }
  std::string Temp() {
    std::string all;
    for (const std::string& name : s.TempFiles()) all += name + " ";
    return all;
  }

  acqtest::Source s;
};

}  // namespace e2e
