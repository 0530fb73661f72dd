// The simulated Ricoh scanners through ZQJASP16.DLL's entry points, bound by
// name, with the commands of the Ricoh command set: the vital-product-data
// pages, MODE SELECT and SENSE with the feeder page, the 328-byte window and
// what it refuses, OBJECT POSITION and SCAN with the feeder, READ, GET DATA
// BUFFER STATUS and the diagnostics. Expected bytes come from the documented
// layouts and the chart, never from the library.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "zbtest/bus_connection.h"

namespace {

using fwscsi::Rgb;
using fwscsi::TheSim;
constexpr uint16_t kTarget = 2;

// Adds a printable sense to a bus command's outcome, so a refusal can be compared as one string:
// key 5, code 0x24, qualifier 0 read "5/24/00". The status fields count only when ok is false;
// otherwise the text is "GOOD".
struct Result : zbtest::BusCommand {
  std::string Sense() const {
    char b[16];
    std::snprintf(b, sizeof b, "%X/%02X/%02X", status.wSenseKey, status.wAdditionalSenseCode,
                  status.wAdditionalSenseQualifier);
    return ok ? "GOOD" : b;
  }
};

// Stores the low n bytes of v at d[at], most significant first: v = 328 with n = 2 gives 01 48.
// Higher bytes of v are dropped and nothing checks the bounds, so at + n must lie within d.
void Be(std::vector<uint8_t>& d, size_t at, uint32_t v, int n) {
  for (int k = 0; k < n; ++k) d[at + k] = uint8_t(v >> (8 * (n - 1 - k)));
}

// A window in pixels at its resolution, in Ricoh's 328-byte list.
struct Win {
  uint16_t res = 150;
  uint32_t x = 30, y = 40, width = 200, length = 10;
  uint8_t brightness = 128, threshold = 128, contrast = 128, composition = 2, bpp = 8;
  uint16_t halftone = 0x0202;
  uint8_t padding = 3, gamma = 0x80;
  uint16_t descriptor = 320;
  std::vector<uint8_t> List() const {
    // Offsets count from the start of the list: an 8-byte header, whose bytes 6 and 7 give the
    // descriptor's length, then the descriptor itself, 8 + 320 = 328. Fields not set below stay 0.
    std::vector<uint8_t> d(328, 0);
    Be(d, 6, descriptor, 2);
    Be(d, 10, res, 2);
    Be(d, 12, res, 2);
    Be(d, 14, x, 4);
    Be(d, 18, y, 4);
    Be(d, 22, width, 4);
    Be(d, 26, length, 4);
    d[30] = brightness, d[31] = threshold, d[32] = contrast, d[33] = composition, d[34] = bpp;
    Be(d, 35, halftone, 2);
    d[37] = padding;
    d[39] = 3;
    d[52] = gamma;
    d[264] = 1;
    return d;
  }
  // Composition 5 takes three bytes a pixel and 2 takes one; the others pack eight pixels to a
  // byte, rounded up, so 208 pixels take 26 bytes.
  uint32_t LineBytes() const { return composition == 5 ? 3 * width : composition == 2 ? width : (width + 7) / 8; }
};

// The bytes the scanner documents for a window at neutral settings.
std::vector<uint8_t> Image(const Win& w) {
  std::vector<uint8_t> out;
  for (uint32_t j = 0; j < w.length; ++j) {
    std::vector<uint8_t> line(w.LineBytes(), 0);
    for (uint32_t i = 0; i < w.width; ++i) {
      // The chart is addressed in 1200ths of an inch, so pixels are scaled by 1200 / res: at 150
      // dpi, x = 30 and i = 1 give column 248. Multiplying before dividing keeps the integer
      // result exact for resolutions that don't divide 1200.
      const Rgb c = fwscsi::Chart((w.x + i) * 1200 / w.res, (w.y + j) * 1200 / w.res);
      // The weights add up to 256, so full white stays 255 and grey never leaves 0 to 255.
      const int grey = (77 * c.r + 150 * c.g + 29 * c.b) / 256;
      if (w.composition == 5) {
        // Colour goes line by line in planes: all reds of the line, then the greens, then the
        // blues.
        line[i] = uint8_t(c.r), line[w.width + i] = uint8_t(c.g), line[2 * w.width + i] = uint8_t(c.b);
      } else if (w.composition == 2) {
        // Grey is inverted: white is sent as 0 and black as 255.
        line[i] = uint8_t(255 - grey);
      } else if ((grey >= w.threshold) == ((w.padding & 0x80) != 0)) {
        // Bit 7 of the padding byte picks the polarity: set, pixels at or above the threshold
        // become 1 bits; clear, those below it do. The leftmost pixel is the top bit.
        line[i / 8] |= uint8_t(0x80 >> (i % 8));
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

class RicohSim : public zbtest::BusConnectionTest {
 protected:
  void Add(const std::string& settings) {
    // The target is removed first so that one test can call Add again and go on with another model
    // at the same address.
    TheSim().SimRemoveTarget(0, kTarget, 0);
    AddSelected(0, kTarget, "Ricoh", settings);
  }
  DWORD Query(const char* key) { return TheSim().Value(0, kTarget, 0, key); }
  Result Run(const std::vector<uint8_t>& cdb, void* buffer, uint32_t length, uint16_t mode) {
    Result r;
    // Execute returns the base type, so only the base part of r is assigned; Result has no fields
    // of its own to fill.
    static_cast<zbtest::BusCommand&>(r) = Execute(cdb, buffer, length, mode);
    return r;
  }
  std::vector<uint8_t> Page(uint8_t page, uint8_t length, Result* result = nullptr) {
    std::vector<uint8_t> d(length, 0xEE);
    Result r = Run({0x12, 1, page, 0, length, 0}, d.data(), length, 0);
    if (result) *result = r;
    // Trimmed to the bytes really transferred, so comparing the vector also checks the reply's
    // length.
    d.resize(length - r.status.dwResidual);
    return d;
  }
  Result SetWindow(const Win& w) {
    std::vector<uint8_t> list = w.List();
    // Bytes 7 and 8 of the CDB, 01 48, announce 328 bytes. They are fixed, so they must change
    // together with the size List() builds.
    return Run({0x24, 0, 0, 0, 0, 0, 0, 0x01, 0x48, 0}, list.data(), uint32_t(list.size()), 1);
  }
  Result ModeSelect(std::vector<uint8_t> list, uint8_t pf = 0x10) {
    // The list length has a single CDB byte, so a list may hold at most 255 bytes. An empty one is
    // sent as a null buffer of length 0.
    return Run({0x15, pf, 0, 0, uint8_t(list.size()), 0}, list.empty() ? nullptr : list.data(), uint32_t(list.size()),
               1);
  }
  Result Scan() {
    uint8_t id = 0;
    return Run({0x1B, 0, 0, 0, 1, 0}, &id, 1, 0);
  }
  Result Position(uint8_t type) { return Run({0x31, type, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 3); }
  std::vector<uint8_t> ReadAll(uint32_t total) {
    std::vector<uint8_t> data(total, 0xCD);
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value. The length takes three CDB bytes, so total must stay below 16 MB.
    EXPECT_TRUE(Run({0x28, 0, 0, 0, 0, 0, uint8_t(total >> 16), uint8_t(total >> 8), uint8_t(total), 0}, data.data(),
                    total, 0)
                    .ok);
    return data;
  }
};

TEST_F(RicohSim, ThePagesDescribeTheModel) {
  Add("Model=IS410");
  EXPECT_EQ((std::vector<uint8_t>{6, 0, 0, 3, 0x00, 0xC0, 0xF0}), Page(0x00, 7));
  EXPECT_EQ((std::vector<uint8_t>{6, 0xC0, 0, 12, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0x0D, 0x48}), Page(0xC0, 16));
  const std::vector<uint8_t> f0 = Page(0xF0, 30);
  ASSERT_EQ(30u, f0.size());
  EXPECT_EQ((std::vector<uint8_t>{6, 0xF0, 0, 26, 0, 0x01, 0x90, 0x01, 0x90, 0x11, 0x01, 0x90, 0x01, 0x90, 0, 100, 0,
                                  100, 0x29, 0x50, 0, 0, 0x0D, 0x48, 0, 0, 0x15, 0xE0, 0x08, 0}),
            f0);
  // The allocation length is honoured.
  EXPECT_EQ((std::vector<uint8_t>{6, 0xC0, 0, 12}), Page(0xC0, 4));

  // An IS50: a feeder, no steps, the width in units of 8 pixels (3440 / 8).
  Add("Model=IS50");
  const std::vector<uint8_t> c0 = Page(0xC0, 16);
  EXPECT_EQ(1, c0[4]);
  const std::vector<uint8_t> f50 = Page(0xF0, 30);
  EXPECT_EQ(0, f50[9]);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0x01, 0xAE}), std::vector<uint8_t>(f50.begin() + 20, f50.begin() + 24));

  // A page not listed, or listed and failing: 5/24/00.
  Add("Model=IS11;Pages=00 F0;BadPages=F0");
  Result r;
  Page(0xC0, 16, &r);
  EXPECT_EQ("5/24/00", r.Sense());
  Page(0xF0, 30, &r);
  EXPECT_EQ("5/24/00", r.Sense());
  // F0 stays in the list of pages although asking for it fails. Two pages make six bytes, one
  // fewer than the seven allowed.
  EXPECT_EQ((std::vector<uint8_t>{6, 0, 0, 2, 0x00, 0xF0}), Page(0x00, 7));
}

TEST_F(RicohSim, AnAcceptedWindowGivesTheDocumentedImage) {
  Add("Model=IS410");
  struct Case {
    uint8_t composition, bpp, padding;
    uint16_t res;
  };
  for (const Case& c : {Case{5, 24, 3, 150}, Case{2, 8, 3, 300}, Case{0, 1, 0x83, 150}, Case{0, 1, 0x03, 100}}) {
    // Labels a failure with composition and resolution together, such as 5150 for colour at 150
    // dpi.
    SCOPED_TRACE(int(c.composition) * 1000 + c.res);
    Win w;
    w.composition = c.composition, w.bpp = c.bpp, w.padding = c.padding, w.res = c.res, w.width = 208;
    ASSERT_EQ("GOOD", SetWindow(w).Sense());
    EXPECT_EQ(0u, Query("window.gamma"));  // pattern 0 with the grey bit
    EXPECT_EQ(1u, Query("list.264"));
    ASSERT_EQ("GOOD", Scan().Sense());
    EXPECT_EQ(Image(w), ReadAll(w.LineBytes() * w.length));
  }
}

TEST_F(RicohSim, AWindowOutOfRangeIsRefusedAndChangesNothing) {
  Add("Model=IS11;MaxLinePixels=1000");  // 75 to 300 dpi, no steps, grey only
  struct Case {
    const char* name;
    void (*change)(Win&);
    const char* sense;
  };
  // The accepted window comes first, so that there is a kept one to compare with at the end. The
  // others start from a fresh default and spoil one aspect: x = 1200 at 150 dpi begins 8 inches
  // in, and width 1002 passes the limit of 1000.
  const Case cases[] = {
      {"accepted", [](Win&) {}, "GOOD"},
      {"descriptor_length", [](Win& w) { w.descriptor = 48; }, "5/26/00"},
      {"resolution_off_the_list", [](Win& w) { w.res = 123; }, "5/26/00"},
      {"colour_on_a_grey_scanner", [](Win& w) { w.composition = 5, w.bpp = 24; }, "5/26/00"},
      {"halftones_on_a_scanner_without", [](Win& w) { w.composition = 1, w.bpp = 1, w.halftone = 0x0201; }, "5/26/00"},
      {"threshold_0", [](Win& w) { w.threshold = 0; }, "5/26/00"},
      {"contrast_0", [](Win& w) { w.contrast = 0; }, "5/26/00"},
      {"gamma_5", [](Win& w) { w.gamma = 0x85; }, "5/26/00"},
      {"wider_than_a_line", [](Win& w) { w.width = 1002; }, "5/26/00"},
      {"past_the_bed", [](Win& w) { w.x = 1200; }, "5/26/00"},
      {"no_line", [](Win& w) { w.length = 0; }, "5/26/00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Win w;
    c.change(w);
    EXPECT_EQ(c.sense, SetWindow(w).Sense());
  }
  // A short list: 5/1A/00.
  std::vector<uint8_t> list = Win().List();
  // Here the CDB and the buffer agree on 48 bytes, so it is the length that is refused, with a
  // code other than the 5/26/00 of a bad field.
  EXPECT_EQ("5/1A/00", Run({0x24, 0, 0, 0, 0, 0, 0, 0, 48, 0}, list.data(), 48, 1).Sense());
  // The last accepted window is the one kept.
  EXPECT_EQ(200u, Query("window.width"));
}

TEST_F(RicohSim, TheFeederPageTurnsTheFeederOnlyOnAScannerWithOne) {
  // A 4-byte header, then page 0x26 with 6 bytes to follow; the 1 at byte 6 turns the feeder on.
  // MODE SENSE returns the mode at the same offset.
  const std::vector<uint8_t> on = {0, 0, 0, 0, 0x26, 6, 1, 0, 0, 0, 0, 0};
  Add("Model=IS410");
  EXPECT_EQ("5/26/00", ModeSelect(on).Sense());
  EXPECT_EQ("GOOD", ModeSelect({}).Sense());
  // Without the page format bit the fault is in the CDB, hence 5/24/00; an unknown page is a fault
  // in the list, 5/26/00.
  EXPECT_EQ("5/24/00", ModeSelect({}, 0).Sense());
  EXPECT_EQ("5/26/00", ModeSelect({0, 0, 0, 0, 0x2A, 6, 0, 0, 0, 0, 0, 0}).Sense());

  Add("Model=IS50;Sheets=1;JamAt=0");
  ASSERT_EQ("GOOD", ModeSelect(on).Sense());
  EXPECT_EQ(1u, Query("feeder.mode"));
  uint8_t sense[12] = {};
  ASSERT_TRUE(Run({0x1A, 0, 0x26, 0, 12, 0}, sense, 12, 0).ok);
  EXPECT_EQ(1, sense[6]);
  // With the feeder on a scan needs a sheet in position.
  ASSERT_EQ("GOOD", SetWindow(Win()).Sense());
  EXPECT_EQ("2/3A/00", Scan().Sense());
  EXPECT_EQ("GOOD", Position(1).Sense());
  EXPECT_EQ("GOOD", Scan().Sense());
  // Type 1 brings a sheet into position and type 0 releases it. The only sheet is then used up.
  EXPECT_EQ("GOOD", Position(0).Sense());
  EXPECT_EQ("2/3A/00", Position(1).Sense());  // the chute is empty
}

TEST_F(RicohSim, AJamAndAnOpenCoverHaveTheirOwnSense) {
  Add("Model=IS50;Sheets=3;JamAt=1;CoverOpen=1");
  // The order matters: the open cover is reported once, then the jam on the first sheet, and the
  // third attempt succeeds.
  EXPECT_EQ("2/89/00", Position(1).Sense());
  EXPECT_EQ("3/89/02", Position(1).Sense());
  EXPECT_EQ("GOOD", Position(1).Sense());
}

TEST_F(RicohSim, TheBufferStatusAndTheDiagnostics) {
  // The default grey window makes 200 x 10 = 2000 bytes, more than the 1000-byte buffer, so the
  // filled count equals the whole buffer, 0x03E8.
  Add("Model=IS410;Buffer=1000");
  Win w;
  ASSERT_EQ("GOOD", SetWindow(w).Sense());
  ASSERT_EQ("GOOD", Scan().Sense());
  uint8_t d[12];
  std::memset(d, 0xEE, sizeof d);
  Result r = Run({0x34, 0, 0, 0, 0, 0, 0, 0, 12, 0}, d, 12, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 9, 0, 0, 0, 0, 0x03, 0xE8, 0, 0x03, 0xE8}), std::vector<uint8_t>(d, d + 12));
  // Eleven bytes asked for: the filled count loses its last byte.
  std::memset(d, 0xEE, sizeof d);
  // The CDB asks for 11 while the buffer still holds 12, which leaves a residual of 1 and the last
  // 0xEE untouched.
  r = Run({0x34, 0, 0, 0, 0, 0, 0, 0, 11, 0}, d, 12, 0);
  EXPECT_EQ(1u, r.status.dwResidual);
  EXPECT_EQ(0xEE, d[11]);

  EXPECT_EQ("GOOD", Run({0x1D, 0x04, 0, 0, 0, 0}, nullptr, 0, 3).Sense());
  EXPECT_EQ("5/24/00", Run({0x1D, 0x00, 0, 0, 0, 0}, nullptr, 0, 3).Sense());
  // The refused diagnostic isn't counted as a self-test.
  EXPECT_EQ(1u, Query("selftests"));
  EXPECT_EQ("GOOD", Run({0x1C, 0, 0, 0, 0, 0}, nullptr, 0, 3).Sense());
  uint8_t result = 0xEE;
  EXPECT_EQ("GOOD", Run({0x1C, 0, 0, 0, 1, 0}, &result, 1, 0).Sense());
  EXPECT_EQ(0, result);
  // The request with an allocation length of 0 counts as well as the one that read a byte.
  EXPECT_EQ(2u, Query("diagresults"));
}

}  // namespace
