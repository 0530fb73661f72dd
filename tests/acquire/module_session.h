// A family's device module behind the Microtek stub and the real engine, in
// place of the tests' module, driven through our Source Manager: message
// boxes into the source folder's boxes.txt, the scanner's busy waits on
// virtual time, and the engine's FINAL set the session starts from. The
// family's fixture puts its scanner on the bus.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "acquire_fixture.h"
#include "zbtest/module_seams.h"

namespace acqtest {

// The FINAL set: pixel type, one resolution both ways, and the frame in
// 1/1200 inch.
struct FinalScan {
  int pixelType;
  unsigned res;
  long left, top, width, height;
};

class ModuleSession : public ::testing::Test {
 protected:
  // `module`, a file beside the test program.
  explicit ModuleSession(const char* module) { s.folder().Copy(devtest::BinDir() + module, Source::kDevice); }
  ~ModuleSession() override { s.Close(); }
  void Final(const FinalScan& scan) {
    s.Final("FINALPixelType", std::to_string(scan.pixelType));
    s.Final("FINALXResolution", std::to_string(scan.res));
    s.Final("FINALYResolution", std::to_string(scan.res));
    s.Final("FINALXOrigin", std::to_string(scan.left));
    s.Final("FINALYOrigin", std::to_string(scan.top));
    s.Final("FINALImageWidth", std::to_string(scan.width));
    s.Final("FINALImageHeight", std::to_string(scan.height));
  }

  Source s;
  zbtest::ModuleSeams m_seams{s.folder().Path("boxes.txt")};
};

}  // namespace acqtest
