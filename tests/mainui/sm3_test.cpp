// The main dialog with the Microtek module and a simulated ScanMaker III on
// the SCSI bus: the frame moved with the mouse is the region of the bed the
// application receives, pixel for pixel against the test chart.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>

#include "acquire_fixture.h"
#include "dialog_helpers.h"
#include "sm3_session.h"
#include "sim.h"

namespace {

using mainuitest::Pump;

double Inches(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

class ScanMakerIII : public mainuitest::ScanMakerIIISession {
 protected:
  // Two inches square.
  ScanMakerIII() : ScanMakerIIISession(2400) {}
  HWND EnableUI() { return mainuitest::EnableWithDialog(s); }
  bool XferReady() { return mainuitest::WaitXferReady(s); }
  TW_FRAME Layout() {
    TW_IMAGELAYOUT layout = {};
    s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout);
    return layout.Frame;
  }
};

TEST_F(ScanMakerIII, TheMovedFrameIsTheRegionOfTheBedDelivered) {
  ASSERT_TRUE(s.Open()) << s.folder().ReadFile("boxes.txt");
  HWND dialog = EnableUI();
  ASSERT_NE(nullptr, dialog);
  TW_FRAME before = Layout();
  HWND preview = GetDlgItem(dialog, 4636);
  // Grab the frame in its middle and move it right and down. The bed is
  // 14 inches long and fills the preview's height.
  RECT client;
  GetClientRect(preview, &client);
  const double perInch = client.bottom / 14.0;
  int midX = static_cast<int>((Inches(before.Left) + Inches(before.Right)) / 2 * perInch);
  int midY = static_cast<int>((Inches(before.Top) + Inches(before.Bottom)) / 2 * perInch);
  PostMessageA(preview, WM_MOUSEMOVE, 0, MAKELPARAM(midX, midY));
  PostMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(midX, midY));
  PostMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(midX + 10, midY + 15));
  PostMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(midX + 20, midY + 30));
  PostMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(midX + 20, midY + 30));
  Pump();
  TW_FRAME after = Layout();
  EXPECT_GT(Inches(after.Left), Inches(before.Left) + 0.5);
  EXPECT_GT(Inches(after.Top), Inches(before.Top) + 0.5);
  // Moved, not resized: the size is kept to one preview pixel.
  EXPECT_NEAR(Inches(before.Right) - Inches(before.Left), Inches(after.Right) - Inches(after.Left), 1.0 / perInch);
  EXPECT_NEAR(Inches(before.Bottom) - Inches(before.Top), Inches(after.Bottom) - Inches(after.Top), 1.0 / perInch);

  mainuitest::Click(dialog, 4416);
  ASSERT_TRUE(XferReady()) << s.Log();
  TW_IMAGEINFO info = s.Info();
  ASSERT_EQ(300, info.XResolution.Whole);
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, s.Native(&got)) << s.Log();
  ASSERT_TRUE(got.ok) << got.error;
  ASSERT_EQ(24u, got.bits);
  // Pixels at 300 dpi from the frame's corner: the chart at 4/1200 inch a pixel.
  const unsigned left = static_cast<unsigned>(std::lround(Inches(after.Left) * 300));
  const unsigned top = static_cast<unsigned>(std::lround(Inches(after.Top) * 300));
  EXPECT_NEAR((Inches(after.Right) - Inches(after.Left)) * 300, got.width, 2);
  EXPECT_NEAR((Inches(after.Bottom) - Inches(after.Top)) * 300, got.height, 2);
  ASSERT_GT(got.width * got.height, 0u);
  unsigned bad = 0;
  std::string first;
  for (unsigned j = 0; j < got.height; ++j) {
    const uint8_t* row = &got.rows[(got.height - 1 - j) * got.RowBytes()];
    for (unsigned i = 0; i < got.width; ++i) {
      fwscsi::Rgb c = fwscsi::Chart((left + i) * 4, (top + j) * 4);
      const uint8_t* p = row + 3 * i;
      if (p[0] != c.b || p[1] != c.g || p[2] != c.r) {
        if (!bad++)
          first = "pixel " + std::to_string(i) + "," + std::to_string(j) + " got " + std::to_string(p[2]) + "," +
                  std::to_string(p[1]) + "," + std::to_string(p[0]) + " want " + std::to_string(c.r) + "," +
                  std::to_string(c.g) + "," + std::to_string(c.b);
      }
    }
  }
  EXPECT_EQ(0u, bad) << first << " (frame at " << left << "," << top << ")";
  s.EndXfer();
}

}  // namespace
