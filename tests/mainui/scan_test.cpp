// Prescan, the crop frame and Scan in the main dialog, end to end: our
// Source Manager, the Microtek stub, the real engine and the tests' device
// module scanning its scripted picture. The dialog is driven by its
// messages; the image arrives by the transfer the application chose.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "acquire_fixture.h"
#include "dialog_helpers.h"
#include "image_quantize.h"
#include "screenshot.h"
#include "zbtest/child.h"
#include "zbtest/own_window.h"
#include "zbtest/process_window.h"

namespace {

using acqtest::Expected;
using acqtest::Image;

using mainuitest::Click;
using mainuitest::kCaption;
using mainuitest::Pump;

class MainScan : public ::testing::Test {
 protected:
  MainScan() {
    s.Device("Resolution", "100,100");
    s.Final("FINALPixelType", std::to_string(TWPT_RGB));
    // The whole bed at 100 dpi.
    s.Frame(0, 0, 850, 1166);
  }
  ~MainScan() override {
    Pump();
    s.Close();
  }

  HWND EnableUI() { return mainuitest::EnableWithDialog(s); }
  bool XferReady() { return mainuitest::WaitXferReady(s); }
  static bool Idle(HWND dialog) {
    for (int id : {4416, 4417, IDCANCEL, 4636})
      if (!IsWindowEnabled(GetDlgItem(dialog, id))) return false;
    return true;
  }
  // Hover, press, move, release on the preview, as the mouse would.
  static void Drag(HWND preview, POINT from, POINT to) {
    PostMessageA(preview, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    PostMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    PostMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    PostMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    PostMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    Pump();
  }
  // The preview's image area: the portrait bed fills the client height.
  static RECT ImageArea(HWND preview) {
    RECT c;
    GetClientRect(preview, &c);
    float aspect = 10200.0f / 14000.0f;
    return {0, 0, static_cast<LONG>(c.bottom * aspect), c.bottom};
  }
  std::string PreviewFile() { return s.folder().Path("devbanu.BMP"); }

  acqtest::Source s;
};

TEST_F(MainScan, PrescanScansTheWholeBedIntoThePreviewFile) {
  ASSERT_TRUE(s.Open());
  HWND dialog = EnableUI();
  ASSERT_NE(nullptr, dialog);
  s.folder().ClearTrace(acqtest::Source::kDevice);
  Click(dialog, 4417);
  EXPECT_TRUE(Idle(dialog));
  Image preview = acqtest::FromBmpFile(PreviewFile());
  ASSERT_TRUE(preview.ok) << preview.error << "\n" << s.Log();
  RECT area = ImageArea(GetDlgItem(dialog, 4636));
  EXPECT_EQ(static_cast<uint32_t>(area.right), preview.width);
  EXPECT_EQ(static_cast<uint32_t>(area.bottom), preview.height);
  // The device was given the whole bed (850 x 1166 pixels at the prescan's
  // 100 dpi; black-and-white widths are whole 16-pixel groups).
  bool wholeBed = false;
  for (const std::string& line : s.Trace())
    if (line.find("settings window 0,0,864,1166 res 100,100") == 0) wholeBed = true;
  EXPECT_TRUE(wholeBed) << ::testing::PrintToString(s.Trace());
  // A picture for a person to look at.
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "mainui_after_prescan.bmp"));
}

TEST_F(MainScan, AFailedPrescanLeavesThePreviewFileAsItWas) {
  ASSERT_TRUE(s.Open());
  HWND dialog = EnableUI();
  ASSERT_NE(nullptr, dialog);
  s.folder().WriteFile("devbanu.BMP", "the previous preview");
  s.Device("Fail.StartScan", "0x600,1");
  Click(dialog, 4417);
  EXPECT_EQ("the previous preview", s.folder().ReadFile("devbanu.BMP"));
  EXPECT_TRUE(Idle(dialog));
}

TEST_F(MainScan, TheDraggedFrameIsTheRegionScanDelivers) {
  ASSERT_TRUE(s.Open());
  HWND dialog = EnableUI();
  ASSERT_NE(nullptr, dialog);
  HWND preview = GetDlgItem(dialog, 4636);
  RECT area = ImageArea(preview);
  // The left edge a quarter in, then the top edge a third down.
  int midY = area.bottom / 2, midX = area.right / 2;
  int left = area.right / 4, top = area.bottom / 3;
  Drag(preview, {2, midY}, {left, midY});
  Drag(preview, {midX, 2}, {midX, top});
  Click(dialog, 4416);
  ASSERT_TRUE(XferReady()) << s.Log();
  EXPECT_FALSE(Idle(dialog));  // busy until the transfers end
  TW_IMAGEINFO info = s.Info();
  // Bed units of the dragged edges, then pixels at 100 dpi.
  long leftUnits = left * 10200L / area.right, topUnits = top * 14000L / area.bottom;
  EXPECT_NEAR((10200 - leftUnits) * 100 / 1200, info.ImageWidth, 1);
  EXPECT_NEAR((13992 - topUnits) * 100 / 1200, info.ImageLength, 1);
  Image got;
  ASSERT_EQ(TWRC_XFERDONE, s.Native(&got));
  Image want = Expected(static_cast<uint32_t>(info.ImageWidth), static_cast<uint32_t>(info.ImageLength), TWPT_RGB, 0,
                        false);
  EXPECT_EQ("", acqtest::ComparePixels(got, want));
  EXPECT_EQ(TWRC_SUCCESS, s.EndXfer());
  Pump();
  EXPECT_TRUE(Idle(dialog));
}

// A scanner without 8-bit colour delivering chunky pixels: the engine reduces
// or dithers the 24-bit rows as they arrive, numbering them (the dither
// matrix's rows) from the top row of the image.
TEST_F(MainScan, TwoHundredFiftySixColoursFromA24BitScannerAreTheEnginesKernelOnItsRows) {
  s.Device("ColorDepth", "0x1000000");
  s.Frame(8, 8, 120, 90);
  ASSERT_TRUE(s.Open());
  HWND dialog = EnableUI();
  ASSERT_NE(nullptr, dialog);
  auto choose = [&](int id, const char* row) { return mainuitest::Choose(dialog, id, row); };
  ASSERT_TRUE(choose(4411, "256 Colors"));
  const Image colour = Expected(120, 90, TWPT_RGB, 0, false);
  for (const char* halftone : {"None", "Ordered"}) {
    SCOPED_TRACE(halftone);
    ASSERT_TRUE(choose(4412, halftone));
    Click(dialog, 4416);
    ASSERT_TRUE(XferReady()) << s.Log();
    Image got;
    ASSERT_EQ(TWRC_XFERDONE, s.Native(&got));
    EXPECT_EQ(TWRC_SUCCESS, s.EndXfer());
    Pump();
    Image want = colour;
    want.bits = 8;
    want.table.assign(1024, 0);
    imagepx::BuildReducedColorTable(want.table.data());
    want.rows.assign(size_t(want.RowBytes()) * want.height, 0);
    const unsigned method = std::string(halftone) == "Ordered" ? imagepx::MethodDither : imagepx::MethodReduce;
    for (uint32_t y = 0; y < want.height; ++y)  // bottom-up rows
      imagepx::QuantizeRow(&want.rows[size_t(y) * want.RowBytes()], &colour.rows[size_t(y) * colour.RowBytes()],
                           want.width, method, want.height - 1 - y, false);
    EXPECT_EQ("", acqtest::ComparePixels(got, want)) << s.Log();
    if (method == imagepx::MethodReduce) {
      EXPECT_EQ("", acqtest::ComparePixels(got, Expected(120, 90, TWPT_PALETTE, 0, true)));
    }
  }
}

TEST_F(MainScan, ACancelDuringTheScanLeavesTheDialogUsable) {
  // Reads of a few rows each, so the progress dialog sees the cancel
  // between two of them.
  s.Device("ReadChunk", "8192");
  ASSERT_TRUE(s.Open());
  HWND dialog = EnableUI();
  ASSERT_NE(nullptr, dialog);
  Click(dialog, 4416);
  ASSERT_TRUE(XferReady()) << s.Log();
  HWND progress = zbtest::FindOwnWindow(nullptr, "Scan...");
  ASSERT_NE(nullptr, progress);
  EXPECT_EQ(dialog, GetWindow(progress, GW_OWNER));
  PostMessageA(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(progress, IDCANCEL)));
  Image got;
  s.folder().ClearTrace(acqtest::Source::kDevice);
  TW_UINT16 rc = s.Native(&got);
  EXPECT_NE(TWRC_XFERDONE, rc);
  bool cancelled = false;
  for (const std::string& line : s.Trace())
    if (line.find(" cancelled") != std::string::npos) cancelled = true;
  EXPECT_TRUE(cancelled) << ::testing::PrintToString(s.Trace());
  TW_UINT16 count = 0;
  s.EndXfer(&count);
  Pump();
  EXPECT_TRUE(Idle(dialog));
  // Usable again: the next scan goes through.
  Click(dialog, 4416);
  ASSERT_TRUE(XferReady()) << s.Log();
  EXPECT_EQ(TWRC_XFERDONE, s.Native(&got));
  s.EndXfer();
}

// twacquire --ui: the application shows the source's dialog and waits; a
// press on Scan (posted from here, as the user's click) delivers the image.
//
// Runs twacquire --ui with a file transfer to out.bmp, presses the dialog's
// button `id` once the dialog shows, and answers the exit code (0xFFFFFFFF
// when it did not start; the dialog's window in *dialog).
DWORD RunWithDialog(acqtest::Source& s, int id, HWND* dialog) {
  zbtest::ChildOptions o;
  o.commandLine = "\"" + devtest::BinDir() + "twacquire.exe\" --ui --source \"" +
                  std::string(acqtest::Source::kProduct) + "\" --xfer file --out \"" + s.folder().Path("out.bmp") +
                  "\"";
  o.directory = s.folder().dir();
  o.environment = {{"ZB_TWAIN_DIR", s.folder().dir()}};
  o.timeoutMs = 80000;
  *dialog = nullptr;
  o.whileRunning = [&](DWORD pid) {
    if (*dialog) return;
    *dialog = zbtest::FindProcessWindow(pid, kCaption, true);
    if (*dialog) PostMessageA(*dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  };
  return zbtest::RunChild(o).exitCode;
}

TEST_F(MainScan, TwacquireWithTheDialogDeliversTheImageWhenScanIsPressed) {
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((devtest::BinDir() + "twacquire.exe").c_str()))
      << "twacquire.exe is not beside the tests";
  s.Device("Negotiate", "0,0");
  s.Frame(8, 8, 40, 30);
  HWND dialog = nullptr;
  DWORD code = RunWithDialog(s, 4416, &dialog);
  EXPECT_NE(nullptr, dialog);
  EXPECT_EQ(0u, code);
  Image got = acqtest::FromBmpFile(s.folder().Path("out.bmp"));
  ASSERT_TRUE(got.ok) << got.error << "\n" << s.Log();
  EXPECT_EQ(40u, got.width);
  EXPECT_EQ(30u, got.height);
  EXPECT_EQ("", acqtest::ComparePixels(got, Expected(40, 30, TWPT_RGB, 0, false)));
}

TEST_F(MainScan, TwacquireClosesTheSourceWhenTheDialogIsCancelled) {
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((devtest::BinDir() + "twacquire.exe").c_str()))
      << "twacquire.exe is not beside the tests";
  HWND dialog = nullptr;
  DWORD code = RunWithDialog(s, IDCANCEL, &dialog);
  EXPECT_NE(nullptr, dialog);
  // The application was asked to close the source and ended without an image.
  EXPECT_NE(0u, code);
  EXPECT_NE(99u, code);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(s.folder().Path("out.bmp").c_str()));
}

}  // namespace
