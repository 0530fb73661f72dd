/*
 * Checks the geometry services bit by bit: converting lengths of 1/1200 inch to and from TW_FIX32,
 * storing and reading back the layout frame, applying page sizes, searching resolution lists and
 * capping free memory and disk figures. Most tests share a fixture in which the services reach the
 * parameter set through a fake owner, and that set takes its bed from a fake device. A test
 * changes the owner, set or device, calls one service and then compares the stored region, the
 * page code or the recorded host calls. The free memory and disk tests swap in global hooks
 * instead and have to remove them at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "afx/seams.h"
#include "params/geometry.h"
#include "params_fixture.h"
#include "win16/kernel.h"

using paramstest::Bed;
using paramstest::FakeDevice;
using paramstest::FakeOwner;
using paramstest::RecordingHost;
using paramstest::Res;

namespace {

TW_FIX32 Fix(int16_t whole, WORD frac = 0) {
  TW_FIX32 v;
  v.Whole = whole;
  v.Frac = frac;
  return v;
}

// The four values are edge positions, not an origin and a size: Frame(1, 2, 3, 4) in inches is a
// region 2 inches wide and 2 high.
TW_FRAME Frame(TW_FIX32 left, TW_FIX32 top, TW_FIX32 right, TW_FIX32 bottom) {
  TW_FRAME f;
  f.Left = left;
  f.Top = top;
  f.Right = right;
  f.Bottom = bottom;
  return f;
}

::testing::AssertionResult SameFix(const TW_FIX32& expected, const TW_FIX32& actual) {
  // Both halves must match exactly, without tolerance, so a result off by 1/65536 fails. Negative
  // values have a negative whole part and a positive fraction: -1+32769/65536 is about -0.49998.
  if (expected.Whole == actual.Whole && expected.Frac == actual.Frac) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected.Whole << "+" << expected.Frac << "/65536, got "
                                       << actual.Whole << "+" << actual.Frac << "/65536";
}

// A set on the fake scanner (bed 10200 x 14040, 300 dpi) and the services
// over it.
class GeometryTest : public ::testing::Test {
 protected:
  // The services know only the owner, so the set has to be hung on it before a conversion in
  // pixels or a frame call can work. The resolution is chosen after SetDefaults because the pixel
  // rows below count on 300 dpi, that is 4 units a pixel.
  GeometryTest() : set(&device), geometry(&owner) {
    owner.parameters = &set;
    set.SetDefaults();
    set.SetXResolution(300);
  }

  // The stored frame, device orientation, 1/1200 inch.
  std::vector<LONG> Stored() {
    // Reading is not free of side effects: the set is left with pixel units 0 and rotated 1,
    // whatever they were before. A test that checks either flag has to do so before it calls this.
    set.SetRotated(0);
    set.SetPixelUnits(0);
    std::vector<LONG> v{set.GetXOrigin(), set.GetYOrigin(), set.GetWidth(), set.GetHeight()};
    set.SetRotated(1);
    return v;
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse, so the device outlives the set that points to it and the owner outlives the services.
  FakeDevice device;
  CScanParameters set;
  FakeOwner owner;
  CGeometry geometry;
};

// ---- conversions ------------------------------------------------------------------

TEST_F(GeometryTest, LengthsConvertBitExactlyBothWays) {
  // The last column is the length after a round trip, which may lose one unit because the way back
  // truncates. 10199 / 1200 inches gives the fraction 32713, and 8+32713/65536 times 1200 is
  // 10198.99, hence 10198. An exact fraction does not prevent the loss: 777 units at 75 dpi are
  // exactly 48.5625 pixels, yet 776 comes back.
  struct Case {
    WORD units;
    WORD dpi;
    LONG length;
    int16_t whole;
    WORD frac;
    int16_t back;
  } cases[] = {
      {TWUN_INCHES, 300, 9921, 8, 17531, 9921},    // A4 width comes back whole
      {TWUN_INCHES, 300, 10199, 8, 32713, 10198},  // Letter width: just below one half, one unit lost
      {TWUN_PIXELS, 300, 1200, 300, 0, 1200},
      {1, 300, 9921, 8, 17531, 9921},  // any unit but pixels converts as inches
      {7, 300, 10199, 8, 32713, 10198},
      {TWUN_INCHES, 300, 0, 0, 0, 0},
      {TWUN_INCHES, 300, 1, 0, 55, 1},
      {TWUN_INCHES, 300, 14031, 11, 45384, 14031},
      {TWUN_INCHES, 300, 14040, 11, 45875, 14039},
      {TWUN_INCHES, 300, -600, -1, 32769, -599},  // the sign kept in the shift
      {TWUN_INCHES, 300, -1, -1, 65482, 0},
      {TWUN_INCHES, 300, 32767, 27, 20043, 32766},
      {TWUN_PIXELS, 600, 10199, 5099, 32768, 10198},
      {TWUN_PIXELS, 300, 9921, 2480, 16384, 9920},
      {TWUN_PIXELS, 75, 777, 48, 36864, 776},
      {TWUN_PIXELS, 300, 10200, 2550, 0, 10200},
  };
  for (const Case& c : cases) {
    owner.units = c.units;
    ASSERT_TRUE(set.SetXResolution(c.dpi));
    TW_FIX32 fix;
    geometry.LengthToFix32(c.length, &fix);
    EXPECT_TRUE(SameFix(Fix(c.whole, c.frac), fix)) << c.length << " units " << c.units << " at " << c.dpi;
    // The 16-bit and 32-bit overloads must agree in both directions, so each row runs through
    // both. The lengths in the table all fit in 16 bits, so the cast changes none of them.
    TW_FIX32 fix16;
    geometry.LengthToFix32(static_cast<int16_t>(c.length), &fix16);
    EXPECT_TRUE(SameFix(fix, fix16)) << c.length;
    int16_t back16 = 0;
    LONG back32 = 0;
    geometry.Fix32ToLength(fix, &back16);
    geometry.Fix32ToLength(fix, &back32);
    EXPECT_EQ(c.back, back16) << c.length << " units " << c.units << " at " << c.dpi;
    EXPECT_EQ(LONG(c.back), back32) << c.length;
  }
}

TEST_F(GeometryTest, InwardLengthsTruncateTheExactProductOfTheSinglePrecisionValue) {
  // The pixel rows run at the fixture's 300 dpi: 2550 pixels times 4 are 10200 units, while 20000
  // pixels would be 80000 and stop at 32767.
  struct Case {
    WORD units;
    int16_t whole;
    WORD frac;
    int16_t length;
  } cases[] = {
      // 8 + 1693/65536 times 1200 is 9630.99976: truncated, not rounded
      // (a single-precision product would round it up to 9631).
      {TWUN_INCHES, 8, 1693, 9630},
      {TWUN_INCHES, 20, 5789, 24105},
      {TWUN_INCHES, 0, 32768, 600},
      {TWUN_INCHES, -1, 0, -1200},
      // Beyond the 16-bit range: saturated, not wrapped (36000 would wrap to
      // -29536, 48000 to -17536).
      {TWUN_INCHES, 30, 0, 32767},
      {TWUN_INCHES, 40, 0, 32767},
      {TWUN_INCHES, -30, 0, -32768},
      {TWUN_INCHES, 32767, 65535, 32767},
      {TWUN_INCHES, -32768, 0, -32768},
      {TWUN_PIXELS, 20000, 0, 32767},
      {TWUN_PIXELS, -20000, 0, -32768},
      {TWUN_PIXELS, 2550, 0, 10200},
  };
  for (const Case& c : cases) {
    owner.units = c.units;
    int16_t length16 = 0;
    LONG length32 = 0;
    geometry.Fix32ToLength(Fix(c.whole, c.frac), &length16);
    // The 32-bit overload saturates at the 16-bit limits too: 40 inches gives 32767 here, not
    // 48000. A caller gains no range by passing a LONG.
    geometry.Fix32ToLength(Fix(c.whole, c.frac), &length32);
    EXPECT_EQ(c.length, length16) << c.whole << "+" << c.frac;
    EXPECT_EQ(LONG(c.length), length32) << c.whole << "+" << c.frac;
  }
}

TEST_F(GeometryTest, PixelsWithoutAResolutionConvertToNothing) {
  FakeOwner bare;  // no set: no resolution
  bare.units = TWUN_PIXELS;
  CGeometry services(&bare);
  TW_FIX32 fix;
  services.LengthToFix32(LONG(1200), &fix);
  EXPECT_TRUE(SameFix(Fix(0, 0), fix));
  // Starts at a value other than 0, so the check below shows that the result is written and not
  // just left alone.
  int16_t length = 5;
  services.Fix32ToLength(Fix(300), &length);
  EXPECT_EQ(0, length);
}

// ---- the layout frame ---------------------------------------------------------------

TEST_F(GeometryTest, DefaultFrameIsTheBedTurnedWithAQuarterTurn) {
  // The bed of 10200 x 14040 units is 8.5 x 11.7 inches, and 0.7 * 65536 rounds to 45875. In
  // pixels at 300 dpi it is 2550 x 3510. Rotations 1 and 3 swap the two edges, 0 and 2 do not.
  struct Case {
    WORD rotation;
    WORD units;
    TW_FIX32 right;
    TW_FIX32 bottom;
  } cases[] = {
      {0, TWUN_INCHES, Fix(8, 32768), Fix(11, 45875)},
      {2, TWUN_INCHES, Fix(8, 32768), Fix(11, 45875)},
      {1, TWUN_INCHES, Fix(11, 45875), Fix(8, 32768)},
      {3, TWUN_INCHES, Fix(11, 45875), Fix(8, 32768)},
      {0, TWUN_PIXELS, Fix(2550), Fix(3510)},
      {1, TWUN_PIXELS, Fix(3510), Fix(2550)},
  };
  for (const Case& c : cases) {
    owner.units = c.units;
    set.SetRotation(c.rotation);
    TW_FRAME frame;
    // Filled with a pattern so that an edge the call fails to write cannot pass for the expected
    // 0.
    std::memset(&frame, 0xA5, sizeof frame);
    geometry.GetDefaultLayoutFrame(&frame);
    EXPECT_TRUE(SameFix(Fix(0), frame.Left)) << c.rotation;
    EXPECT_TRUE(SameFix(Fix(0), frame.Top)) << c.rotation;
    EXPECT_TRUE(SameFix(c.right, frame.Right)) << c.rotation << " units " << c.units;
    EXPECT_TRUE(SameFix(c.bottom, frame.Bottom)) << c.rotation << " units " << c.units;
  }
}

TEST_F(GeometryTest, SetFrameCutsRightAndBottomToTheBedAndTellsTheHost) {
  RecordingHost host;
  ASSERT_TRUE(IsWindow(host.GetHostWindow()));
  owner.host = &host;
  // Both flags start opposite to what the call leaves behind, so the checks after it show that
  // SetLayoutFrame itself sets pixel units to 0 and rotated to 1.
  set.SetPixelUnits(1);
  set.SetRotated(0);
  EXPECT_EQ(TRUE, geometry.SetLayoutFrame(Frame(Fix(1), Fix(2), Fix(9), Fix(12))));
  EXPECT_EQ(0, set.GetPixelUnits());
  EXPECT_EQ(1, set.GetRotated());
  // 9 and 12 inches are 10800 and 14400 units, cut to 10200 and 14040. Less the origin that leaves
  // 9000 x 11640. Cutting these two edges still counts as success, unlike moving the origin.
  EXPECT_EQ((std::vector<LONG>{1200, 2400, 9000, 11640}), Stored());
  // The host gets two calls in a fixed order: first the frame code with the four edges as already
  // cut, then 4128 without edges.
  ASSERT_EQ(2u, host.calls.size());
  EXPECT_EQ(kNotifyLayoutFrame, host.calls[0].code);
  EXPECT_EQ(4130, host.calls[0].code);
  ASSERT_TRUE(host.calls[0].hasEdges);
  EXPECT_EQ((std::vector<int16_t>{1200, 2400, 10200, 14040}),
            std::vector<int16_t>(host.calls[0].edges, host.calls[0].edges + 4));
  EXPECT_EQ(4128, host.calls[1].code);
  EXPECT_FALSE(host.calls[1].hasEdges);

  TW_FRAME back;
  geometry.GetLayoutFrame(&back);
  EXPECT_TRUE(SameFix(Fix(1), back.Left));
  EXPECT_TRUE(SameFix(Fix(2), back.Top));
  EXPECT_TRUE(SameFix(Fix(8, 32768), back.Right));
  EXPECT_TRUE(SameFix(Fix(11, 45875), back.Bottom));
}

TEST_F(GeometryTest, AFrameTooLargeForSixteenBitsIsCutNotWrapped) {
  // 40 inches is 48000 units: wrapped it would be -17536 and leave a frame
  // of the minimum width; saturated it is cut to the bed.
  EXPECT_EQ(TRUE, geometry.SetLayoutFrame(Frame(Fix(1), Fix(1), Fix(40), Fix(40))));
  EXPECT_EQ((std::vector<LONG>{1200, 1200, 9000, 12840}), Stored());
}

TEST_F(GeometryTest, AnOriginBeforeTheBedIsClampedAndReported) {
  RecordingHost host;
  owner.host = &host;
  EXPECT_EQ(FALSE, geometry.SetLayoutFrame(Frame(Fix(-1), Fix(-2), Fix(3), Fix(4))));
  // The size is taken from the edges before the origin is moved: 3600 - (-1200) = 4800 wide and
  // 4800 - (-2400) = 7200 high. Only then does the origin go to 0. FALSE here means stored with
  // changes, and the host still hears of it, with the edges as they were before the clamp.
  EXPECT_EQ((std::vector<LONG>{0, 0, 3600 + 1200, 4800 + 2400}), Stored());
  ASSERT_EQ(2u, host.calls.size());
  EXPECT_EQ((std::vector<int16_t>{-1200, -2400, 3600, 4800}),
            std::vector<int16_t>(host.calls[0].edges, host.calls[0].edges + 4));
}

TEST_F(GeometryTest, AnOriginBeyondTheBedIsClampedAndReported) {
  // The left edge, 10800, lies beyond the bed, but the frame is not empty as passed, so it is
  // stored and not refused. The width falls to the minimum of 40 units and the origin is pulled
  // back to 10200 - 40 = 10160.
  EXPECT_EQ(FALSE, geometry.SetLayoutFrame(Frame(Fix(9), Fix(1), Fix(9, 0x8000), Fix(2))));
  // Ten pixels at 300 dpi are 40 units.
  EXPECT_EQ((std::vector<LONG>{10160, 1200, 40, 1200}), Stored());
}

TEST_F(GeometryTest, AnEmptyOrInvertedFrameIsRefusedAndNothingStored) {
  ASSERT_EQ(TRUE, geometry.SetLayoutFrame(Frame(Fix(1), Fix(1), Fix(3), Fix(2))));
  const std::vector<LONG> before = Stored();
  // One frame has equal left and right edges, the other a bottom above its top. Both return FALSE
  // like a clamped origin does, so the return value alone does not tell whether the stored frame
  // changed.
  EXPECT_EQ(FALSE, geometry.SetLayoutFrame(Frame(Fix(9), Fix(1), Fix(9), Fix(2))));
  EXPECT_EQ(FALSE, geometry.SetLayoutFrame(Frame(Fix(1), Fix(3), Fix(2), Fix(1))));
  EXPECT_EQ(before, Stored());
}

TEST_F(GeometryTest, NoHostWindowNoBroadcast) {
  RecordingHost host;
  // The handle stays in the host but no longer names a window, so a test for null would not be
  // enough to hold back the calls. The frame itself is stored as usual.
  DestroyWindow(host.window);
  owner.host = &host;
  EXPECT_EQ(TRUE, geometry.SetLayoutFrame(Frame(Fix(1), Fix(1), Fix(2), Fix(2))));
  EXPECT_TRUE(host.calls.empty());
  host.window = nullptr;
}

TEST_F(GeometryTest, FrameInEveryOrientationComesBackAsSet) {
  // The application's frame is in the orientation of the delivered image;
  // whatever the rotation and mirror, it reads back unchanged, and the
  // scanned region is the one that turns into it.
  struct Case {
    WORD rotation;
    WORD mirror;
    std::vector<LONG> stored;
  } cases[] = {
      {0, 0, {1200, 2400, 2400, 2400}},   {0, 128, {6600, 2400, 2400, 2400}},
      {1, 0, {5400, 1200, 2400, 2400}},   {1, 128, {2400, 1200, 2400, 2400}},
      {2, 0, {6600, 9240, 2400, 2400}},   {2, 128, {1200, 9240, 2400, 2400}},
      {3, 0, {2400, 10440, 2400, 2400}},  {3, 128, {5400, 10440, 2400, 2400}},
  };
  // The frame's edges are 1200, 2400, 3600 and 4800 units. Rotation 1 without mirror puts the
  // origin at x = 10200 - 4800 = 5400 and y = 1200; rotation 2 at 10200 - 3600 = 6600 and 14040 -
  // 4800 = 9240. The region is square, so only the origin tells the cases apart. Rotation and
  // mirror are set before the frame, since they decide where it is stored.
  for (const Case& c : cases) {
    set.SetDefaults();
    set.SetXResolution(300);
    set.SetRotation(c.rotation);
    set.SetMirror(c.mirror);
    TW_FRAME frame = Frame(Fix(1), Fix(2), Fix(3), Fix(4));
    EXPECT_EQ(TRUE, geometry.SetLayoutFrame(frame)) << c.rotation << "/" << c.mirror;
    TW_FRAME back;
    geometry.GetLayoutFrame(&back);
    EXPECT_TRUE(SameFix(frame.Left, back.Left)) << c.rotation << "/" << c.mirror;
    EXPECT_TRUE(SameFix(frame.Top, back.Top)) << c.rotation << "/" << c.mirror;
    EXPECT_TRUE(SameFix(frame.Right, back.Right)) << c.rotation << "/" << c.mirror;
    EXPECT_TRUE(SameFix(frame.Bottom, back.Bottom)) << c.rotation << "/" << c.mirror;
    EXPECT_EQ(c.stored, Stored()) << c.rotation << "/" << c.mirror;
  }
}

TEST_F(GeometryTest, ResetAppliesTheDefaultFrame) {
  set.SetRotation(1);
  geometry.SetLayoutFrame(Frame(Fix(1), Fix(1), Fix(2), Fix(2)));
  // The frame passed in is only an output: its empty contents would be refused as a layout, yet
  // the reset succeeds and overwrites them with the default.
  TW_FRAME frame = Frame(Fix(5), Fix(5), Fix(5), Fix(5));
  EXPECT_EQ(TRUE, geometry.ResetLayoutFrame(&frame));
  EXPECT_TRUE(SameFix(Fix(0), frame.Left));
  EXPECT_TRUE(SameFix(Fix(11, 45875), frame.Right));
  EXPECT_TRUE(SameFix(Fix(8, 32768), frame.Bottom));
  // With a quarter turn the default's right edge is the bed's length, but
  // the frame's right edge is cut to the bed's width before it is stored.
  EXPECT_EQ((std::vector<LONG>{0, 0, 10200, 10200}), Stored());
}

TEST_F(GeometryTest, NumbersOfTheImageLayoutAreOne) {
  EXPECT_EQ(1u, geometry.GetDocumentNumber());
  EXPECT_EQ(1u, geometry.GetPageNumber());
  EXPECT_EQ(1u, geometry.GetFrameNumber());
  // The setters have no effect on what is read back: the document number is still 1 after 7 was
  // set.
  geometry.SetDocumentNumber(7);
  geometry.SetPageNumber(8);
  geometry.SetFrameNumber(9);
  EXPECT_EQ(1u, geometry.GetDefaultDocumentNumber());
  EXPECT_EQ(1u, geometry.GetDefaultPageNumber());
  EXPECT_EQ(1u, geometry.GetDefaultFrameNumber());
  EXPECT_EQ(1u, geometry.GetDocumentNumber());
}

// ---- page sizes ---------------------------------------------------------------------

TEST_F(GeometryTest, PageSizesAgainstTheBed) {
  EXPECT_EQ(9921, PaperSizeTable[1].width);
  EXPECT_EQ(14031, PaperSizeTable[1].length);
  EXPECT_EQ(16799, PaperSizeTable[4].length);
  struct Case {
    DWORD bed;
    std::vector<WORD> allowed;
  } cases[] = {
      {Bed(10200, 14040), {0, 1, 2, 3, 5}},
      {Bed(10200, 17000), {0, 1, 2, 3, 4, 5}},
      {Bed(10199, 16799), {0, 1, 2, 3, 4, 5}},
      {Bed(10198, 16799), {0, 1, 2, 5}},
      {Bed(9921, 14030), {0, 2, 5}},
      {Bed(100, 100), {0}},
  };
  // Only the device's bed changes between cases, without a new SetDefaults, so the check follows
  // the current bed. A page as large as the bed fits: code 3 is allowed at a width of 10199 and
  // drops out at 10198. Code 0 passes even on a bed of 100 x 100, and codes from 6 up never do.
  for (const Case& c : cases) {
    device.bed = c.bed;
    std::vector<WORD> allowed;
    for (WORD code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFF})
      if (geometry.IsPaperSizeAllowed(code)) allowed.push_back(code);
    EXPECT_EQ(c.allowed, allowed) << HIWORD(c.bed) << " x " << LOWORD(c.bed);
  }
}

TEST_F(GeometryTest, ApplyingAPageSizeTheBedCannotHoldChangesNothing) {
  device.bed = Bed(10200, 14031);
  set.SetDefaults();
  set.SetXResolution(300);
  set.SetRotated(0);
  set.SetXOrigin(100);
  set.SetYOrigin(200);
  set.SetWidth(3000);
  set.SetHeight(4000);
  // A page code other than the one applied, so that a refused call that still wrote its code would
  // show. Code 4 is 16799 units long and this bed only 14031.
  owner.pageCode = 3;
  EXPECT_EQ(FALSE, geometry.ApplyPaperSize(4));
  EXPECT_EQ(3, owner.pageCode);
  EXPECT_EQ((std::vector<LONG>{100, 200, 3000, 4000}), Stored());
}

TEST_F(GeometryTest, ApplyingAPageSizePutsItAtTheBedCorner) {
  set.SetRotation(1);
  set.SetRotated(0);
  set.SetXOrigin(100);
  set.SetYOrigin(200);
  set.SetWidth(3000);
  set.SetHeight(4000);
  set.SetRotated(1);
  set.SetPixelUnits(1);
  // Code 0 has no size of its own: the origin moves to the corner and the 3000 x 4000 region
  // stays. Unlike SetLayoutFrame, this leaves rotated at 0, which has to be checked before Stored
  // sets it to 1.
  EXPECT_EQ(TRUE, geometry.ApplyPaperSize(0));
  EXPECT_EQ(0, owner.pageCode);
  EXPECT_EQ(0, set.GetRotated());
  EXPECT_EQ(0, set.GetPixelUnits());
  EXPECT_EQ((std::vector<LONG>{0, 0, 3000, 4000}), Stored());
  EXPECT_EQ(TRUE, geometry.ApplyPaperSize(1));
  EXPECT_EQ(1, owner.pageCode);
  EXPECT_EQ((std::vector<LONG>{0, 0, 9921, 14031}), Stored());
  EXPECT_EQ(TRUE, geometry.ApplyPaperSize(5));
  EXPECT_EQ((std::vector<LONG>{0, 0, 6987, 9921}), Stored());
  EXPECT_EQ(FALSE, geometry.ApplyPaperSize(6));
  EXPECT_EQ(5, owner.pageCode);
}

// ---- resolution lists -------------------------------------------------------------------

TEST_F(GeometryTest, ResolutionIndexIsTheFirstEntryNotBelow) {
  // An entry holds X in its high word and Y in its low word, so MAKELONG(150, 300) is 300 x 150. X
  // decides first and Y counts only when X is equal: 149 x 60000 stops at 150 x 150, index 1,
  // while 150 x 151 moves on to index 2. Past the last entry the result is the list's length,
  // which is not a valid index.
  owner.standard = {Res(75), Res(150), MAKELONG(150, 300), Res(300)};
  struct Case {
    WORD x, y, index;
  } cases[] = {
      {0, 0, 0}, {75, 75, 0}, {75, 76, 1}, {150, 150, 1}, {150, 151, 2}, {149, 60000, 1},
      {300, 150, 2}, {300, 151, 3}, {300, 300, 3}, {301, 0, 4}, {65535, 65535, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.index, geometry.FindStdResIndex(c.x, c.y)) << c.x << "x" << c.y;
    EXPECT_EQ(0, geometry.FindCustomResIndex(c.x, c.y)) << "empty list";
  }
  owner.custom = {Res(100), Res(200)};
  EXPECT_EQ(1, geometry.FindCustomResIndex(150, 150));
  EXPECT_EQ(2, geometry.FindCustomResIndex(201, 0));
}

TEST_F(GeometryTest, FirstAndLastResolutionPreferTheCustomList) {
  // With both lists empty the result is 0 and not an error, so callers have to be ready for a
  // resolution of 0.
  EXPECT_EQ(0, geometry.GetFirstXResolution());
  EXPECT_EQ(0, geometry.GetLastXResolution());
  EXPECT_EQ(0u, geometry.GetFirstResolutionValue());
  EXPECT_EQ(0u, geometry.GetLastResolutionValue());
  owner.standard = {MAKELONG(100, 200), MAKELONG(400, 800)};
  EXPECT_EQ(200, geometry.GetFirstXResolution());
  EXPECT_EQ(800, geometry.GetLastXResolution());
  EXPECT_EQ(DWORD(MAKELONG(100, 200)), geometry.GetFirstResolutionValue());
  EXPECT_EQ(DWORD(MAKELONG(400, 800)), geometry.GetLastResolutionValue());
  // Once the custom list has entries, the standard list, still filled here, is no longer consulted
  // for either end.
  owner.custom = {MAKELONG(50, 60), MAKELONG(70, 90), MAKELONG(1200, 2400)};
  EXPECT_EQ(60, geometry.GetFirstXResolution());
  EXPECT_EQ(2400, geometry.GetLastXResolution());
  EXPECT_EQ(1200, LOWORD(geometry.GetLastResolutionValue()));
}

// ---- free memory and disk ------------------------------------------------------------------

uint64_t g_freeMemory = 0;
uint64_t FakeFreeMemory() { return g_freeMemory; }

TEST(FreeFigures, FreeMemoryIsSaturatedAtFourGigabytes) {
  afx::SetFreeMemoryHook(FakeFreeMemory);
  g_freeMemory = 123456;
  EXPECT_EQ(123456u, GetFreeGlobalMemory());
  g_freeMemory = 0xFFFFFFFFull;
  EXPECT_EQ(0xFFFFFFFFu, GetFreeGlobalMemory());
  g_freeMemory = 6ull << 30;  // wrapped this would read 2 GB
  EXPECT_EQ(0xFFFFFFFFu, GetFreeGlobalMemory());
  // The hook is global, so it is removed here to keep later tests from reading the fake figure.
  afx::SetFreeMemoryHook(nullptr);
}

std::vector<std::string> g_roots;
uint64_t g_diskFree = 0;
bool g_diskKnown = true;
bool FakeDiskFree(const char* root, uint64_t* freeBytes, uint64_t* totalBytes) {
  // Keeps each root asked for, so the tests can check both how a path is reduced to its drive and
  // that no query was made.
  g_roots.push_back(root);
  *freeBytes = *totalBytes = g_diskFree;
  return g_diskKnown;
}

TEST(FreeFigures, DiskFreeSpaceOfThePathsDrive) {
  win16::SetDiskFreeHook(FakeDiskFree);
  g_roots.clear();
  g_diskKnown = true;
  g_diskFree = (1u << 20) + 100;  // whole clusters of 4096 bytes
  // The extra 100 bytes do not fill a cluster and are dropped: 256 * 4096 is 1 << 20. The recorded
  // roots show that the letter is made upper case and the rest of the path replaced by a
  // backslash, even for a bare "D:".
  EXPECT_EQ(1u << 20, GetPathDiskFreeSpace("c:\\temp\\"));
  EXPECT_EQ(1u << 20, GetPathDiskFreeSpace("D:"));
  EXPECT_EQ((std::vector<std::string>{"C:\\", "D:\\"}), g_roots);
  // Above 4 GB: the largest whole number of clusters below it, not the
  // remainder of a wrapped product.
  g_diskFree = 10ull << 30;
  // 0xFFFFF000 is 1048575 clusters of 4096 bytes, the last multiple that fits in 32 bits.
  EXPECT_EQ(0xFFFFF000u, GetPathDiskFreeSpace("Z:\\images"));
  // The fake still reports 10 GB, so the 0 comes from the failed query and not from the figure.
  g_diskKnown = false;
  EXPECT_EQ(0u, GetPathDiskFreeSpace("C:\\"));

  // No drive letter: nothing is asked.
  g_roots.clear();
  g_diskKnown = true;
  // "@" and "[" are the characters just before "A" and just after "Z", so they catch a letter
  // range that is one too wide at either end.
  for (const char* path : {"\\temp", "1:", "", "C", "ab", ":\\", "@:\\", "[:\\"})
    EXPECT_EQ(0u, GetPathDiskFreeSpace(path)) << path;
  EXPECT_EQ(0u, GetPathDiskFreeSpace(nullptr));
  EXPECT_TRUE(g_roots.empty());
  win16::SetDiskFreeHook(nullptr);
}

}  // namespace
