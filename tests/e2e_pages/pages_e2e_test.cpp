#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "acquire_fixture.h"
#include "dialog_helpers.h"
#include "sm3_session.h"
#include "expected.h"
#include "image_quantize.h"
#include "sim.h"

namespace {

using mainuitest::Pump;

// Controls of the Layout page (template 8) and the main dialog.
enum {
  kLeft = 4400, kTop = 4401, kHeight = 4402, kWidth = 4403, kUnits = 4410, kCropSize = 4420, kDepth = 4411,
  kResolution = 4413, kRotation = 4554, kHalftone = 4412, kScan = 4416,
};

class LayoutToScan : public mainuitest::ScanMakerIIISession {
 protected:
  // Four inches square.
  LayoutToScan() : ScanMakerIIISession(4800) {}

  HWND Open() {
    if (!s.Open()) return nullptr;
    return mainuitest::EnableWithDialog(s);
  }
  static bool Choose(HWND dialog, int id, const char* row) { return mainuitest::Choose(dialog, id, row); }
  static void Type(HWND dialog, int id, const char* text) {
    HWND edit = GetDlgItem(dialog, id);
    SetWindowTextA(edit, text);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
    Pump();
  }
  static std::string Rows(HWND dialog, int id) {
    std::string rows;
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char t[64] = "";
      SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t));
      rows += std::string(i ? ", " : "") + t;
    }
    return rows;
  }
  // Scan pressed, the image taken by the native, file or memory transfer.
  acqtest::Image Scan(HWND dialog, const std::string& xfer) {
    mainuitest::Click(dialog, kScan);
    acqtest::Image got;
    if (!mainuitest::WaitXferReady(s)) {
      got.error = "no MSG_XFERREADY\n" + s.Log() + s.folder().ReadFile("boxes.txt");
      return got;
    }
    const TW_UINT16 rc = xfer == "file" ? s.File(&got) : xfer == "memory" ? s.Memory(&got) : s.Native(&got);
    if (rc != TWRC_XFERDONE) got.error += "\n" + s.Log();
    s.EndXfer();
    return got;
  }
  acqtest::Image ScanNative(HWND dialog) { return Scan(dialog, "native"); }

  // The FINAL frame as the source reports it (DAT_IMAGELAYOUT, inches), in
  // 1/1200 inch: the region the device is asked for, upright.
  e2e::Frame SourceFrame() {
    TW_IMAGELAYOUT layout = {};
    s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout);
    auto units = [](const TW_FIX32& f) { return std::lround((f.Whole + f.Frac / 65536.0) * 1200); };
    const long l = units(layout.Frame.Left), t = units(layout.Frame.Top);
    return e2e::Frame{l, t, units(layout.Frame.Right) - l, units(layout.Frame.Bottom) - t};
  }

};

// The image turned as the engine turns it (transform code 1, 2, 4).
acqtest::Image Turned(const acqtest::Image& in, uint32_t code) {
  acqtest::Image out = in;
  const bool quarter = code == 1 || code == 4;
  out.width = quarter ? in.height : in.width;
  out.height = quarter ? in.width : in.height;
  const uint32_t bytes = in.bits / 8, inRow = in.RowBytes(), outRow = out.RowBytes();
  out.rows.assign(size_t(outRow) * out.height, 0);
  for (uint32_t oy = 0; oy < out.height; ++oy)
    for (uint32_t ox = 0; ox < out.width; ++ox) {
      uint32_t x, y;
      devscan::SourceOf(code, in.width, in.height, ox, oy, &x, &y);
      const uint8_t* from = &in.rows[size_t(in.height - 1 - y) * inRow + x * bytes];
      uint8_t* to = &out.rows[size_t(out.height - 1 - oy) * outRow + ox * bytes];
      for (uint32_t b = 0; b < bytes; ++b) to[b] = from[b];
    }
  return out;
}

// The left `width` columns of an image.
acqtest::Image Left(const acqtest::Image& in, uint32_t width) {
  acqtest::Image out = in;
  out.width = std::min(width, in.width);
  const uint32_t bytes = in.bits / 8, inRow = in.RowBytes(), outRow = out.RowBytes();
  out.rows.assign(size_t(outRow) * out.height, 0);
  for (uint32_t y = 0; y < out.height; ++y)
    std::copy(&in.rows[size_t(y) * inRow], &in.rows[size_t(y) * inRow] + out.width * bytes, &out.rows[size_t(y) * outRow]);
  return out;
}

TEST_F(LayoutToScan, GreyAtOneFiftyLetterInInchesTurnedAQuarterIsWhatArrives) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << s.Log() << s.folder().ReadFile("boxes.txt");
  ASSERT_TRUE(Choose(dialog, kDepth, "256 Grays")) << Rows(dialog, kDepth);
  ASSERT_TRUE(Choose(dialog, kResolution, "150x150")) << Rows(dialog, kResolution);
  ASSERT_TRUE(Choose(dialog, kUnits, "Inches"));
  ASSERT_TRUE(Choose(dialog, kCropSize, "Letter")) << Rows(dialog, kCropSize);
  // Letter from the bed's corner across (the frame's corner does not leave
  // room there) and at the frame's top.
  e2e::Frame letter = SourceFrame();
  EXPECT_EQ(0, letter.left);
  EXPECT_EQ(1200, letter.top);
  EXPECT_EQ(10199, letter.width);
  EXPECT_EQ(13199, letter.height);
  const acqtest::Image upright = ScanNative(dialog);
  ASSERT_TRUE(upright.ok) << upright.error;
  EXPECT_EQ(8u, upright.bits);
  EXPECT_NEAR(13199 / 8.0, upright.height, 4);  // 150 dpi: 8 units a line
  // The chart, across as far as the scanner's lines reach.
  const e2e::Frame covered = {letter.left, letter.top, static_cast<long>(upright.width) * 8, letter.height};
  EXPECT_EQ("", acqtest::ComparePixels(upright, e2e::MicrotekImage(e2e::kIII, 150, covered, TWPT_GRAY)));
  // The same page turned a quarter: the page shows 11 by 8.5 inches, the
  // source reports the turned frame, the engine turns the same pixels.
  ASSERT_TRUE(Choose(dialog, kRotation, "90 Deg"));
  char text[32] = "";
  GetWindowTextA(GetDlgItem(dialog, kWidth), text, sizeof text);
  EXPECT_STREQ("10.999", text);
  GetWindowTextA(GetDlgItem(dialog, kHeight), text, sizeof text);
  EXPECT_STREQ("8.499", text);
  const e2e::Frame turned = SourceFrame();
  EXPECT_EQ(13199, turned.width);
  EXPECT_EQ(10199, turned.height);
  const acqtest::Image got = ScanNative(dialog);
  ASSERT_TRUE(got.ok) << got.error;
  // The turned scan reads the page's length up to a whole group of four
  // lines (the last columns of the turned image); the lines both scans read
  // are the same pixels, turned.
  ASSERT_GE(got.width, upright.height);
  EXPECT_LE(got.width, upright.height + 3);
  EXPECT_EQ("", acqtest::ComparePixels(Left(got, upright.height), Turned(upright, 1)));
}

TEST_F(LayoutToScan, AFrameTypedInCentimetresIsTheRegionScanned) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << s.Log() << s.folder().ReadFile("boxes.txt");
  ASSERT_TRUE(Choose(dialog, kDepth, "256 Grays"));
  ASSERT_TRUE(Choose(dialog, kResolution, "150x150")) << Rows(dialog, kResolution);
  ASSERT_TRUE(Choose(dialog, kUnits, "Centimeters"));
  // The rulers beside the preview follow: centimetres (103) at 150 dpi.
  char cls[32] = "";
  GetClassNameA(GetDlgItem(dialog, 4109), cls, sizeof cls);
  EXPECT_STREQ("QZ2HRuler", cls);
  for (int ruler : {4108, 4109, 4110}) EXPECT_EQ(103, SendMessageA(GetDlgItem(dialog, ruler), WM_USER + 5, 0, 0));
  for (int ruler : {4108, 4109}) {
    EXPECT_EQ(150, SendMessageA(GetDlgItem(dialog, ruler), WM_USER + 7, 0, 0));
    EXPECT_GT(SendMessageA(GetDlgItem(dialog, ruler), WM_USER + 8, 0, 0), 0);
  }
  Type(dialog, kHeight, "15.24");  // 6 inches from the top at 1 inch
  Type(dialog, kWidth, "12.2767");  // 5800 units from the left at 1 inch
  Type(dialog, kLeft, "1.27");     // half an inch: the right edge stays
  Type(dialog, kTop, "0.3");       // 141 units: the bottom edge stays
  // 0.3 cm is 141.7 units, truncated; the bottom edge stays.
  const e2e::Frame typed = SourceFrame();
  EXPECT_EQ(600, typed.left);
  EXPECT_EQ(141, typed.top);
  EXPECT_EQ(6400, typed.width);  // 800 pixels a line
  EXPECT_EQ(8400 - 141, typed.height);
  const acqtest::Image got = ScanNative(dialog);
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_EQ("", acqtest::ComparePixels(got, e2e::MicrotekImage(e2e::kIII, 150, typed, TWPT_GRAY)));
}

// A 24-bit image made 8-bit by the engine's own kernel. The ScanMaker III
// delivers colour lines, so the engine converts the stored image after the
// scan, and that numbers the rows (the dither matrix's rows) from the first
// row of the file: the bottom of the image.
acqtest::Image EnginePalette(const acqtest::Image& rgb, unsigned method) {
  acqtest::Image out = rgb;
  out.bits = 8;
  out.table.assign(1024, 0);
  imagepx::BuildReducedColorTable(out.table.data());
  out.rows.assign(size_t(out.RowBytes()) * out.height, 0);
  for (uint32_t y = 0; y < rgb.height; ++y)
    imagepx::QuantizeRow(&out.rows[size_t(y) * out.RowBytes()], &rgb.rows[size_t(y) * rgb.RowBytes()], rgb.width,
                         method, y, false);
  return out;
}

TEST_F(LayoutToScan, TheOrderedHalftoneTurnsOnTheEnginesOwnDither) {
  // The four-inch square, then a frame four inches by one and a half, each
  // by the three transfers.
  for (const char* height : {"4800", "1800"}) {
    s.Close();
    s.Final("FINALImageHeight", height);
    HWND dialog = Open();
    ASSERT_NE(nullptr, dialog) << s.Log() << s.folder().ReadFile("boxes.txt");
    ASSERT_TRUE(Choose(dialog, kResolution, "150x150")) << Rows(dialog, kResolution);
    for (const char* xfer : {"native", "file", "memory"}) {
      SCOPED_TRACE(std::string(xfer) + ", " + height + " units high");
      // The frame in 24-bit colour: what the engine reduces.
      ASSERT_TRUE(Choose(dialog, kDepth, "16 Million")) << Rows(dialog, kDepth);
      const acqtest::Image colour = Scan(dialog, xfer);
      ASSERT_TRUE(colour.ok) << colour.error;
      ASSERT_EQ(24u, colour.bits);
      EXPECT_EQ(600u, colour.width);
      EXPECT_EQ(std::stoul(height) / 8, colour.height);
      EXPECT_EQ("", acqtest::ComparePixels(colour, e2e::MicrotekImage(e2e::kIII, 150, SourceFrame(), TWPT_RGB)));
      // No halftone: the colours reduced to the engine's palette.
      ASSERT_TRUE(Choose(dialog, kDepth, "256 Colors")) << Rows(dialog, kDepth);
      ASSERT_TRUE(Choose(dialog, kHalftone, "None")) << Rows(dialog, kHalftone);
      const acqtest::Image reduced = Scan(dialog, xfer);
      ASSERT_TRUE(reduced.ok) << reduced.error;
      // "Ordered": the same frame dithered on the same palette.
      ASSERT_TRUE(Choose(dialog, kHalftone, "Ordered"));
      const acqtest::Image dithered = Scan(dialog, xfer);
      ASSERT_TRUE(dithered.ok) << dithered.error;
      // Every pixel of both is the engine's kernel on the colour scan (the
      // matrix counted from the top row instead parts from it at row 299 of
      // 600 and 149 of 225).
      EXPECT_EQ("", acqtest::ComparePixels(reduced, EnginePalette(colour, imagepx::MethodReduce)));
      EXPECT_EQ("", acqtest::ComparePixels(dithered, EnginePalette(colour, imagepx::MethodDither)));
      EXPECT_NE("", acqtest::ComparePixels(dithered, reduced));
    }
  }
  // And the choice is kept for the next session under "Color256HT".
  char value[32] = "";
  GetPrivateProfileStringA(s.folder().Path(acqtest::Source::kDevice).c_str(), "Color256HT", "", value, sizeof value,
                           s.folder().Path("dscore.INI").c_str());
  EXPECT_STREQ("Ordered", value);
}

TEST_F(LayoutToScan, APrescanAtTheGreyPrescanDepthShowsAGreyPreview) {
  s.Final("PRESPixelType", std::to_string(TWPT_RGB));
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << s.Log() << s.folder().ReadFile("boxes.txt");
  // The scan settings page ("Custom"), one tab to the right.
  SendMessageA(GetDlgItem(dialog, 4642), WM_KEYDOWN, VK_RIGHT, 0);
  Pump();
  ASSERT_TRUE(Choose(dialog, 4663, "256 Grays")) << Rows(dialog, 4663);
  mainuitest::Click(dialog, 4417);
  const acqtest::Image preview = acqtest::FromBmpFile(s.folder().Path("devbanu.BMP"));
  ASSERT_TRUE(preview.ok) << preview.error << "\n" << s.Log();
  // Grey: every pixel's three components equal (the chart's colour patches
  // would show otherwise); a colour prescan of the same bed is not grey.
  auto grey = [](const acqtest::Image& img) {
    if (img.bits == 8) {
      for (size_t i = 0; i + 3 < img.table.size(); i += 4)
        if (img.table[i] != img.table[i + 1] || img.table[i] != img.table[i + 2]) return false;
      return !img.table.empty();
    }
    for (uint32_t y = 0; y < img.height; ++y)
      for (uint32_t x = 0; x < img.width; ++x) {
        const uint8_t* p = &img.rows[size_t(y) * img.RowBytes() + 3 * x];
        if (p[0] != p[1] || p[0] != p[2]) return false;
      }
    return true;
  };
  EXPECT_TRUE(grey(preview));
  ASSERT_TRUE(Choose(dialog, 4663, "16 Million")) << Rows(dialog, 4663);
  mainuitest::Click(dialog, 4417);
  const acqtest::Image colour = acqtest::FromBmpFile(s.folder().Path("devbanu.BMP"));
  ASSERT_TRUE(colour.ok) << colour.error;
  EXPECT_FALSE(grey(colour));
}

TEST_F(LayoutToScan, TheLogFileChosenOnTheSystemPageGetsTheRunningLog) {
  HWND dialog = Open();
  ASSERT_NE(nullptr, dialog) << s.Log() << s.folder().ReadFile("boxes.txt");
  // The system page is the last tab.
  for (int i = 0; i < 8 && !GetDlgItem(dialog, 4675); ++i) {
    SendMessageA(GetDlgItem(dialog, 4642), WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
  }
  HWND toFile = GetDlgItem(dialog, 4675), name = GetDlgItem(dialog, 4672);
  ASSERT_NE(nullptr, toFile);
  ASSERT_NE(nullptr, name);
  const std::string log = s.folder().Path("chosen.log");
  DeleteFileA(log.c_str());
  // The name typed first (with a name the file dialog is not needed).
  SetWindowTextA(name, log.c_str());
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(4672, EN_KILLFOCUS), reinterpret_cast<LPARAM>(name));
  char typed[MAX_PATH] = "";
  GetWindowTextA(name, typed, sizeof typed);
  ASSERT_EQ(log, typed);
  SendMessageA(toFile, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(4675, BN_CLICKED), reinterpret_cast<LPARAM>(toFile));
  Pump();
  // A scan writes its lines into the chosen file.
  const acqtest::Image got = ScanNative(dialog);
  ASSERT_TRUE(got.ok) << got.error;
  const std::string text = s.folder().ReadFile("chosen.log");
  EXPECT_FALSE(text.empty()) << s.Log();
}

}  // namespace
