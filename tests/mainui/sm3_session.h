// A simulated ScanMaker III on this test program's bus behind the Microtek
// stub and the real engine: the FINAL set of a colour scan at 300 dpi of a
// square `side` (1/1200 inch) an inch from the bed's corner, the scanner's
// waits on virtual time, message boxes into the source folder's boxes.txt.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "dialog_helpers.h"
#include "module_session.h"
#include "sim.h"

namespace mainuitest {

class ScanMakerIIISession : public acqtest::ModuleSession {
 protected:
  explicit ScanMakerIIISession(long side) : ModuleSession("devbanu.dll") {
    fwscsi::TheSim().SimReset();
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 4, 0, "Microtek", "Model=ScanMakerIII;"));
    Final({TWPT_RGB, 300, 1200, 1200, side, side});
  }
  ~ScanMakerIIISession() override { Pump(); }
};

}  // namespace mainuitest
