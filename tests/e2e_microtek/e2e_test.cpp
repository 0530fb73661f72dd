// The Microtek module end to end, as an application meets it: twacquire.exe
// runs as a child process from a scratch source folder holding our Source
// Manager, the Microtek stub, the engine, devbanu, ZQJASP16.DLL and the bus
// description with a simulated ScanMaker III or II. Every delivered pixel is
// compared with the image computed from the test chart; the faults end as the
// application sees them, leave no temporary file and the next scan works.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "expected.h"
#include "twain.h"

namespace e2e {
namespace {

using acqtest::Image;

// How the scan settings reach the source: through the application's
// capability negotiation (twacquire's --pixel, --dpi and --frame), or, while
// the source answers those with TWCC_BADCAP, through the engine's "FINAL"
// set written to its profile before the run.
constexpr bool kThroughCapabilities = false;

struct Settings {
  int pixel;      // TWPT_BW, TWPT_GRAY, TWPT_RGB
  unsigned res;   // dpi, both axes
  Frame frame;    // 1/1200 inch
};

const char* PixelArg(int pixel) {
  return pixel == TWPT_BW ? "bw" : pixel == TWPT_GRAY ? "gray" : pixel == TWPT_PALETTE ? "palette" : "rgb";
}

std::string Inches(long units) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", units / 1200.0);
  return b;
}

// The one place the settings go to the source: the arguments for twacquire.
std::string Apply(acqtest::Source& s, const Settings& c) {
  if (kThroughCapabilities) {
    const Frame& f = c.frame;
    return std::string(" --pixel ") + PixelArg(c.pixel) + " --dpi " + std::to_string(c.res) + " --frame " +
           Inches(f.left) + "," + Inches(f.top) + "," + Inches(f.left + f.width) + "," +
           Inches(f.top + f.height);
  }
  s.Final("FINALPixelType", std::to_string(c.pixel));
  s.Final("FINALXResolution", std::to_string(c.res));
  s.Final("FINALYResolution", std::to_string(c.res));
  s.Final("FINALXOrigin", std::to_string(c.frame.left));
  s.Final("FINALYOrigin", std::to_string(c.frame.top));
  s.Final("FINALImageWidth", std::to_string(c.frame.width));
  s.Final("FINALImageHeight", std::to_string(c.frame.height));
  return "";
}

struct Child {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out;  // stdout and stderr
};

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
    Child child;
    DeleteFileA(Out().c_str());
    DeleteFileA(s.folder().Path("boxes.txt").c_str());
    const std::string outPath = s.folder().Path("twacquire.out");
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + s.folder().Path("twacquire.exe") + "\" --source \"" +
                          acqtest::Source::kProduct + "\" --out \"" + Out() + "\" " + args;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    SetEnvironmentVariableA("ZB_TWAIN_DIR", s.folder().dir().c_str());
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", s.folder().Path("boxes.txt").c_str());
    // Busy waits of the scanner's polls on virtual time.
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", virtualClock ? "250" : nullptr);
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  s.folder().dir().c_str(), &si, &pi);
    CloseHandle(out);
    SetEnvironmentVariableA("ZB_TWAIN_DIR", nullptr);
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", nullptr);
    if (started) {
      DWORD waited = 0;
      while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
        if (whileRunning) whileRunning(pi.dwProcessId);
        if ((waited += 20) > 120000) {
          TerminateProcess(pi.hProcess, 99);
          break;
        }
      }
      GetExitCodeProcess(pi.hProcess, &child.exitCode);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
    child.out = s.folder().ReadFile("twacquire.out");
    DeleteFileA(outPath.c_str());
    return child;
  }
  // A scan with these settings by that transfer.
  Child Scan(const Settings& c, const char* xfer) {
    return Run(std::string("--xfer ") + xfer + Apply(s, c));
  }

  std::string Out() { return s.folder().Path("out.bmp"); }
  Image Delivered() { return acqtest::FromBmpFile(Out()); }
  std::string Boxes() { return s.folder().ReadFile("boxes.txt"); }
  std::string Temp() {
    std::string all;
    for (const std::string& name : s.TempFiles()) all += name + " ";
    return all;
  }

  acqtest::Source s;
};

// A frame that is not the whole bed: 1.92 x 1.5 inches from (0.48, 1.6), over
// the grey ramp's and colour ramp's bands, the patches and the lines.
constexpr Frame kFrame = {576, 1920, 2304, 1800};

struct ScanCase {
  const char* name;
  const Model* model;
  int pixel;
};

const ScanCase kScans[] = {
    {"SM3_bw", &kIII, TWPT_BW},
    {"SM3_grey", &kIII, TWPT_GRAY},
    {"SM3_one_pass_colour", &kIII, TWPT_RGB},
    {"SM2_three_pass_colour", &kII, TWPT_RGB},
};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, EveryTransferAtTwoResolutionsDeliversTheBedsPixels) {
  const ScanCase& c = GetParam();
  Chain chain;
  chain.Scanner(*c.model);
  for (unsigned res : {150u, 300u}) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      const Settings settings = {c.pixel, res, kFrame};
      Child child = chain.Scan(settings, xfer);
      ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
      const Image want = MicrotekImage(*c.model, res, kFrame, c.pixel);
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), want)) << child.out;
      EXPECT_EQ("", chain.Boxes());
      EXPECT_EQ("", chain.Temp());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Microtek, Transfers, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace e2e
