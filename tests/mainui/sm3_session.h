// A simulated ScanMaker III on this test program's bus behind the Microtek
// stub and the real engine: the FINAL set of a colour scan at 300 dpi of a
// square `side` (1/1200 inch) an inch from the bed's corner, the scanner's
// waits on virtual time, message boxes into the source folder's boxes.txt.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "acquire_fixture.h"
#include "dialog_helpers.h"
#include "sim.h"

namespace mainuitest {

class ScanMakerIIISession : public ::testing::Test {
 protected:
  explicit ScanMakerIIISession(long side) {
    fwscsi::TheSim().SimReset();
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 4, 0, "Microtek", "Model=ScanMakerIII;"));
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", s.folder().Path("boxes.txt").c_str());
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "250");
    // The Microtek module in place of the tests' module.
    s.folder().Copy(devtest::BinDir() + "devbanu.dll", acqtest::Source::kDevice);
    s.Final("FINALPixelType", std::to_string(TWPT_RGB));
    s.Final("FINALXResolution", "300");
    s.Final("FINALYResolution", "300");
    s.Final("FINALXOrigin", "1200");
    s.Final("FINALYOrigin", "1200");
    s.Final("FINALImageWidth", std::to_string(side));
    s.Final("FINALImageHeight", std::to_string(side));
  }
  ~ScanMakerIIISession() override {
    Pump();
    s.Close();
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", nullptr);
  }

  acqtest::Source s;
};

}  // namespace mainuitest
