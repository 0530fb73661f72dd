/*
 * Drives a CScanParameters set against a fake scanner and checks what the set stores, what it
 * passes to the device and what it writes to the profile. Tests change settings and read the frame
 * back either as stored or through the rotated and pixel views. Order matters: the resolution
 * fixes the pixel size and the smallest frame, and rotation and mirror decide where a viewed
 * origin lands, so they are set before the frame. The fake's fields may change between calls, and
 * the set answers by what the scanner offers at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/scan_parameters.h"
#include "params_fixture.h"
#include "support/profile.h"
#include "support/scanner_ds_exception.h"
#include "support/string_ids.h"
#include "support_test.h"
#include "twain.h"
#include "zbtest/code_of.h"

using paramstest::Bed;
using paramstest::FakeDevice;
using paramstest::Res;

namespace {

typedef std::vector<LONG> Frame;  // left, top, width, height

// A set on the fake scanner: bed 10200 x 14040, resolutions 75 to 600.
class ParametersTest : public ::testing::Test {
 protected:
  // SetDefaults leaves the rotated view on, so a test that thinks in device coordinates has to
  // switch it off first.
  ParametersTest() : set(&device) { set.SetDefaults(); }

  // The stored frame: device orientation, 1/1200 inch. The views are put
  // back as they were.
  Frame Stored() {
    // Both views are noted before anything is read, because the same getters answer in whatever
    // view is on.
    WORD rotated = set.GetRotated(), pixels = set.GetPixelUnits();
    set.SetRotated(0);
    set.SetPixelUnits(0);
    Frame f{set.GetXOrigin(), set.GetYOrigin(), set.GetWidth(), set.GetHeight()};
    set.SetRotated(rotated);
    set.SetPixelUnits(pixels);
    return f;
  }
  // Puts a frame in by device orientation. The origin goes first because an extent is clamped to
  // the room beyond the origin. The pixel view is not touched, so f counts as units only while
  // that view is off.
  void Store(const Frame& f) {
    WORD rotated = set.GetRotated();
    set.SetRotated(0);
    set.SetXOrigin(f[0]);
    set.SetYOrigin(f[1]);
    set.SetWidth(f[2]);
    set.SetHeight(f[3]);
    set.SetRotated(rotated);
  }
  // The frame in the current views.
  Frame Viewed() { return Frame{set.GetXOrigin(), set.GetYOrigin(), set.GetWidth(), set.GetHeight()}; }
  std::vector<WORD> Depth() {
    return {set.GetSamplesPerPixel(), set.GetBitsPerSample(), set.GetBitsPerPixel()};
  }

  // Declared before the set, which takes its address on construction; members are built in this
  // order and destroyed in reverse.
  FakeDevice device;
  CScanParameters set;
};

// What an exception thrown through the set carries; the exception is
// released.
const auto ThrownCode = [](auto&& f) { return zbtest::CodeOf<CZScannerDSException>(f); };

// ---- construction and defaults -------------------------------------------------------

TEST_F(ParametersTest, DefaultsComeFromTheDevice) {
  EXPECT_EQ(75, set.GetXResolution());
  EXPECT_EQ(75, set.GetYResolution());
  EXPECT_EQ((Frame{0, 0, 10200, 14040}), Stored());
  EXPECT_EQ(TWPT_BW, set.GetPixelType());
  EXPECT_EQ((std::vector<WORD>{1, 1, 1}), Depth());
  EXPECT_EQ(0, set.GetPlanarMode());
  EXPECT_EQ(0, set.GetCompression());
  EXPECT_EQ(0, set.GetPaperSize());
  EXPECT_EQ(0, set.GetSheetFeeder());
  EXPECT_EQ(0, set.GetBatchMode());
  EXPECT_EQ(0, set.GetRotation());
  EXPECT_EQ(0, set.GetMirror());
  // The defaults switch the rotated view on; with rotation and mirror at 0 it shows the same
  // numbers as the stored frame.
  EXPECT_EQ(1, set.GetRotated());
  EXPECT_EQ(0, set.GetPixelUnits());
  EXPECT_EQ(1, set.GetBoundsCheck());
  // No feeder: the device is told that none of its page sizes is in use.
  ASSERT_FALSE(device.pageSelections.empty());
  EXPECT_EQ(0xFFFF, device.pageSelections.back());
  EXPECT_EQ(10200, set.GetBedWidth());
  EXPECT_EQ(14040, set.GetBedHeight());
}

// Before SetDefaults the rotated view is still off but the bounds check is already on, so a bare
// set starts in device orientation with clamping.
TEST(Parameters, ConstructionSetsOnlyTheModes) {
  FakeDevice device;
  CScanParameters set(&device);
  EXPECT_EQ(0, set.GetRotated());
  EXPECT_EQ(1, set.GetBoundsCheck());
  EXPECT_EQ(0, set.GetPixelUnits());
  EXPECT_EQ(nullptr, set.GetInstance());
}

TEST(Parameters, DefaultResolutionIsTheFirstStandardOneElseTheFirstCustomOne) {
  FakeDevice device;
  device.custom = {Res(100), Res(200)};
  CScanParameters both(&device);
  both.SetDefaults();
  EXPECT_EQ(75, both.GetXResolution());
  // With the standard list empty, the first custom entry, 100, takes over for both axes.
  device.standard.clear();
  CScanParameters custom(&device);
  custom.SetDefaults();
  EXPECT_EQ(100, custom.GetXResolution());
  EXPECT_EQ(100, custom.GetYResolution());
}

TEST(Parameters, ASetWithoutItsOwnerAnswersNothing) {
  // Allocating a page and releasing it gives an address that is not null but has nothing mapped
  // behind it, so the loop covers a device that has gone away as well as a null one. This holds
  // only while nothing else gets mapped there.
  void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(nullptr, page);
  ASSERT_TRUE(VirtualFree(page, 0, MEM_RELEASE));
  supporttest::ScratchDir dir;
  zb::SetProfileFile(dir.File("dscore.INI"));
  SetProfileSection("C:\\TWAIN\\devtest.dll");
  for (IScanDevice* device : {static_cast<IScanDevice*>(nullptr), static_cast<IScanDevice*>(page)}) {
    CScanParameters set(device);
    // A section and a prefix are in place, so a missing profile key is not what makes Load and
    // Save fail below.
    set.GetProfileKey().SetPrefixId(IDS_PREFIX_FINAL);
    EXPECT_FALSE(set.SetDefaults());
    EXPECT_FALSE(set.Load());
    EXPECT_FALSE(set.Save());
    EXPECT_FALSE(set.SetXResolution(300));
    EXPECT_FALSE(set.SetYResolution(300));
    EXPECT_FALSE(set.SetXOrigin(10));
    EXPECT_FALSE(set.SetYOrigin(10));
    EXPECT_FALSE(set.SetRight(10));
    EXPECT_FALSE(set.SetBottom(10));
    EXPECT_FALSE(set.SetWidth(10));
    EXPECT_FALSE(set.SetHeight(10));
    EXPECT_FALSE(set.SetSamplesPerPixel(0));
    EXPECT_FALSE(set.SetBitsPerSample(0));
    EXPECT_FALSE(set.SetBitsPerPixel(0));
    // A set with a device accepts 0 for planar mode, compression, rotation and mirror, so FALSE
    // here comes from the missing device and not from the value.
    EXPECT_FALSE(set.SetPlanarMode(0));
    EXPECT_FALSE(set.SetPixelType(0));
    EXPECT_FALSE(set.SetCompression(0));
    EXPECT_FALSE(set.SetSheetFeeder(0));
    EXPECT_FALSE(set.SetRotation(0));
    EXPECT_FALSE(set.SetMirror(0));
    EXPECT_FALSE(set.SetBatchMode(0));
    EXPECT_FALSE(set.SetPaperSize(0));
    // With both views on, the frame getters would need the bed and the resolution to convert. Both
    // are 0 without a device, and the answers still have to be plain zeros, with no division by
    // that resolution.
    set.SetRotated(1);
    set.SetPixelUnits(1);
    EXPECT_EQ(0, set.GetXResolution());
    EXPECT_EQ(0, set.GetYResolution());
    EXPECT_EQ(0, set.GetXOrigin());
    EXPECT_EQ(0, set.GetYOrigin());
    EXPECT_EQ(0, set.GetRight());
    EXPECT_EQ(0, set.GetBottom());
    EXPECT_EQ(0, set.GetWidth());
    EXPECT_EQ(0, set.GetHeight());
    EXPECT_EQ(0, set.GetSamplesPerPixel());
    EXPECT_EQ(0, set.GetBitsPerSample());
    EXPECT_EQ(0, set.GetBitsPerPixel());
    EXPECT_EQ(0, set.GetPlanarMode());
    EXPECT_EQ(0, set.GetPixelType());
    EXPECT_EQ(0, set.GetCompression());
    EXPECT_EQ(0, set.GetPaperSize());
    EXPECT_EQ(0, set.GetSheetFeeder());
    EXPECT_EQ(0, set.GetRotation());
    EXPECT_EQ(0, set.GetMirror());
    EXPECT_EQ(0, set.GetBatchMode());
    EXPECT_EQ(0, set.GetBedWidth());
    EXPECT_EQ(0, set.GetBedHeight());
  }
  // Nothing written over the stored settings.
  EXPECT_FALSE(supporttest::FileExists(dir.File("dscore.INI")));
  zb::SetProfileFile("");
  zb::ClearProfileSectionForTest();
}

// ---- the views ----------------------------------------------------------------------

struct ViewCase {
  WORD rotation;
  WORD mirror;
  Frame output;  // left, top, width, height in the output orientation
};

// The expected numbers come from the free bed beyond the frame: 10200 - 1000 - 3000 = 6200 to the
// right and 14040 - 2000 - 4000 = 8040 below. The mirror flips the device's X axis before the
// turn, so under rotation 1 it changes the output's top, from 6200 to 1000, and leaves its left at
// 2000.
TEST_F(ParametersTest, RotatedViewShowsTheFrameAsDelivered) {
  // Stored 1000, 2000, 3000 x 4000 on a bed 10200 x 14040.
  const ViewCase cases[] = {
      {0, 0, {1000, 2000, 3000, 4000}},   {0, 128, {6200, 2000, 3000, 4000}},
      {1, 0, {2000, 6200, 4000, 3000}},   {1, 128, {2000, 1000, 4000, 3000}},
      {2, 0, {6200, 8040, 3000, 4000}},   {2, 128, {1000, 8040, 3000, 4000}},
      {3, 0, {8040, 1000, 4000, 3000}},   {3, 128, {8040, 6200, 4000, 3000}},
  };
  // At 300 dpi a pixel is 1200 / 300 = 4 units, which divides every coordinate in the table, so
  // the pixel checks involve no rounding.
  set.SetXResolution(300);
  // Stored once for all cases: rotation and mirror change only how the frame is shown, and the
  // last check of each round confirms that it has not moved.
  Store({1000, 2000, 3000, 4000});
  for (const ViewCase& c : cases) {
    set.SetRotation(c.rotation);
    set.SetMirror(c.mirror);
    set.SetRotated(1);
    set.SetPixelUnits(0);
    EXPECT_EQ(c.output, Viewed()) << c.rotation << "/" << c.mirror;
    // The right edge is left plus width, so it lies just past the frame: 2000 + 4000 = 6000 for
    // rotation 1.
    EXPECT_EQ(c.output[0] + c.output[2], set.GetRight()) << c.rotation << "/" << c.mirror;
    EXPECT_EQ(c.output[1] + c.output[3], set.GetBottom()) << c.rotation << "/" << c.mirror;
    // The pixel view applies after the rotated one, at the X resolution.
    set.SetPixelUnits(1);
    EXPECT_EQ((Frame{c.output[0] / 4, c.output[1] / 4, c.output[2] / 4, c.output[3] / 4}), Viewed())
        << c.rotation << "/" << c.mirror;
    // Without the rotated view: the stored frame.
    set.SetRotated(0);
    set.SetPixelUnits(0);
    EXPECT_EQ((Frame{1000, 2000, 3000, 4000}), Viewed());
  }
}

// The reverse of the test above: the frame is entered as output and the stored one is derived. For
// rotation 1, output top 700 and height 3500 lie along the device's X axis from its far side, so
// the stored left is 10200 - 700 - 3500 = 6000, while output left 500 becomes the stored top.
TEST_F(ParametersTest, FrameSetThroughTheRotatedViewReadsBack) {
  // Output frame 500, 700, 2500 x 3500; the stored frame is where the
  // scanner must read for the delivered image to show it.
  struct Case {
    WORD rotation;
    WORD mirror;
    Frame stored;
  } cases[] = {
      {0, 0, {500, 700, 2500, 3500}},    {0, 128, {7200, 700, 2500, 3500}},
      {1, 0, {6000, 500, 3500, 2500}},   {1, 128, {700, 500, 3500, 2500}},
      {2, 0, {7200, 9840, 2500, 3500}},  {2, 128, {500, 9840, 2500, 3500}},
      {3, 0, {700, 11040, 3500, 2500}},  {3, 128, {6000, 11040, 3500, 2500}},
  };
  const Frame output{500, 700, 2500, 3500};
  // The result must not depend on the frame that was there before: the whole bed, a small frame
  // inside it, and one ending exactly at the far corner, 9000 + 1200 = 10200 and 13000 + 1040 =
  // 14040.
  const Frame starts[] = {{0, 0, 10200, 14040}, {3000, 4000, 1000, 1000}, {9000, 13000, 1200, 1040}};
  set.SetXResolution(300);
  enum Way { kExtents, kEdges, kPixels };
  for (const Case& c : cases) {
    for (const Frame& start : starts) {
      for (Way way : {kExtents, kEdges, kPixels}) {
        // Rotation and mirror come before the frame is entered, since they decide which stored
        // edge a viewed coordinate moves.
        set.SetRotation(c.rotation);
        set.SetMirror(c.mirror);
        Store(start);
        set.SetRotated(1);
        BOOL left, top;
        if (way == kPixels) {
          set.SetPixelUnits(1);  // 300 dpi: a pixel is 4 units
          left = set.SetXOrigin(output[0] / 4);
          top = set.SetYOrigin(output[1] / 4);
          set.SetWidth(output[2] / 4);
          set.SetHeight(output[3] / 4);
          EXPECT_EQ((Frame{125, 175, 625, 875}), Viewed());
          // Back to units before the comparisons below, and because Store in the next round would
          // otherwise read its numbers as pixels.
          set.SetPixelUnits(0);
        } else {
          left = set.SetXOrigin(output[0]);
          top = set.SetYOrigin(output[1]);
          if (way == kExtents) {
            set.SetWidth(output[2]);
            set.SetHeight(output[3]);
          } else {
            // A far edge changes the extent and keeps the origin, so the origin must already be in
            // place: right 3000 with left 500 gives a width of 2500.
            EXPECT_TRUE(set.SetRight(output[0] + output[2]));
            EXPECT_TRUE(set.SetBottom(output[1] + output[3]));
          }
        }
        // The tag names the combination in a failure message, as one check serves 8 orientations,
        // 3 starting frames and 3 ways of entry.
        std::string tag = std::to_string(c.rotation) + "/" + std::to_string(c.mirror) + " way " +
                          std::to_string(way) + " from " + std::to_string(start[0]);
        EXPECT_TRUE(left) << tag;
        EXPECT_TRUE(top) << tag;
        EXPECT_EQ(output, Viewed()) << tag;
        EXPECT_EQ(c.stored, Stored()) << tag;
      }
    }
  }
}

TEST_F(ParametersTest, AQuarterTurnPutsTheDevicesHeightAcross) {
  set.SetXResolution(300);
  Store({1000, 2000, 3000, 4000});
  set.SetRotation(1);
  set.SetRotated(1);
  EXPECT_EQ(4000, set.GetWidth());
  EXPECT_EQ(3000, set.GetHeight());
  EXPECT_TRUE(set.SetXOrigin(1500));
  // Output X runs along the device's Y axis here, so the new X origin moves only the stored top,
  // from 2000 to 1500; the extents stay as they were.
  EXPECT_EQ((Frame{1000, 1500, 3000, 4000}), Stored());
}

// ---- the bed clamp ---------------------------------------------------------------------

TEST_F(ParametersTest, FrameStaysOnTheBedAndKeepsTenPixels) {
  set.SetXResolution(300);
  set.SetRotated(0);
  // Ten pixels at 4 units each make the smallest frame 40 units.
  EXPECT_EQ(40, set.GetMinFrameWidth());
  EXPECT_EQ(40, set.GetMinFrameHeight());
  // An origin must leave room for the smallest frame, so 10190 is pulled back to 10200 - 40 =
  // 10160, and FALSE reports that the value was changed.
  EXPECT_FALSE(set.SetXOrigin(10190));
  EXPECT_EQ(10160, set.GetXOrigin());
  EXPECT_TRUE(set.SetXOrigin(0));
  // Extents differ from origins in what they answer: a clamped width or height still returns TRUE,
  // so a caller has to read it back to learn the real value.
  EXPECT_TRUE(set.SetWidth(5));
  EXPECT_EQ(40, set.GetWidth());
  EXPECT_TRUE(set.SetWidth(41));
  EXPECT_EQ(41, set.GetWidth());
  EXPECT_TRUE(set.SetXOrigin(2000));
  // From origin 2000 only 10200 - 2000 = 8200 units are left, so 9000 is cut to that.
  EXPECT_TRUE(set.SetWidth(9000));
  EXPECT_EQ(8200, set.GetWidth());
  EXPECT_TRUE(set.SetWidth(-300));
  EXPECT_EQ(40, set.GetWidth());
  EXPECT_FALSE(set.SetYOrigin(14040));
  EXPECT_EQ(14000, set.GetYOrigin());
  // The origin sits at 14000, where 40 units remain, so 500 shrinks to the minimum.
  EXPECT_TRUE(set.SetHeight(500));
  EXPECT_EQ(40, set.GetHeight());
  EXPECT_TRUE(set.SetYOrigin(13000));
  // Clamped at the bed's end: 14040 - 13000 = 1040, and the origin does not move.
  EXPECT_TRUE(set.SetBottom(20000));
  EXPECT_EQ(1040, set.GetHeight());
  EXPECT_TRUE(set.SetRight(2100));
  EXPECT_EQ(100, set.GetWidth());
  // The minimum follows the resolution.
  set.SetXResolution(75);
  // At 75 dpi a pixel is 16 units and the minimum 160; at 600 dpi it is 2 units and the minimum
  // 20.
  EXPECT_EQ(160, set.GetMinFrameWidth());
  set.SetXResolution(600);
  EXPECT_EQ(20, set.GetMinFrameWidth());
}

TEST_F(ParametersTest, AnOriginNeverLiesBeforeTheBed) {
  set.SetXResolution(300);
  set.SetRotated(0);
  EXPECT_FALSE(set.SetXOrigin(-50));
  EXPECT_EQ(0, set.GetXOrigin());
  EXPECT_FALSE(set.SetYOrigin(-1));
  EXPECT_EQ(0, set.GetYOrigin());
  // Not even without the bounds check, which lets a frame grow past the
  // bed while the scan aligns it.
  set.SetBoundsCheck(0);
  // With the check off, both the extent and the origin may pass the bed's 10200 units.
  EXPECT_TRUE(set.SetWidth(20000));
  EXPECT_EQ(20000, set.GetWidth());
  EXPECT_TRUE(set.SetXOrigin(12000));
  EXPECT_EQ(12000, set.GetXOrigin());
  // The lower limit of 0 is separate from the bounds check and holds without it, in the pixel view
  // as well.
  EXPECT_FALSE(set.SetXOrigin(-1));
  EXPECT_EQ(0, set.GetXOrigin());
  set.SetPixelUnits(1);
  EXPECT_FALSE(set.SetYOrigin(-10));
  EXPECT_EQ(0, set.GetYOrigin());
}

// ---- the pixel view ----------------------------------------------------------------------

TEST_F(ParametersTest, PixelViewWorksAtTheResolution) {
  set.SetXResolution(300);
  set.SetRotated(0);
  set.SetPixelUnits(1);
  EXPECT_TRUE(set.SetWidth(100));
  EXPECT_EQ(100, set.GetWidth());
  // The frame is kept in units, 100 pixels as 400, and the setter must not leave the pixel view
  // switched off after converting.
  EXPECT_EQ(1, set.GetPixelUnits());
  set.SetPixelUnits(0);
  EXPECT_EQ(400, set.GetWidth());
}

TEST_F(ParametersTest, PixelsBecomeTheSmallestLengthThatCoversThem) {
  // The list changes after the set was built, yet 350 is accepted below, so the set must look the
  // lists up at the request. 350 matters because 1200 / 350 is not a whole number.
  device.custom = {Res(350)};
  struct Case {
    WORD dpi;
    LONG pixels;
    LONG units;
  } cases[] = {
      {300, 0, 0},   {300, 1, 4},   {300, 7, 28},  {75, 1, 16},    {600, 3, 6},
      {350, 1, 4},   {350, 7, 24},  {350, 10, 35}, {350, 100, 343}, {350, 2550, 8743},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set.SetXResolution(c.dpi)) << c.dpi;
    // Lengths round up. Ten pixels at 350 dpi are 34.3 units and become 35; 34 units would hold
    // only 9.9 pixels and read back as 9.
    EXPECT_EQ(c.units, set.PixelsToUnitsX(c.pixels)) << c.pixels << " at " << c.dpi;
    EXPECT_EQ(c.units, set.PixelsToUnitsY(c.pixels)) << c.pixels << " at " << c.dpi;
    // Read back in pixels, the length gives the count again.
    set.SetRotated(0);
    // With the check on, the ten-pixel minimum would lift counts such as 0, 1 and 7, and they
    // could not read back.
    set.SetBoundsCheck(0);
    set.SetPixelUnits(1);
    set.SetWidth(c.pixels);
    EXPECT_EQ(c.pixels, set.GetWidth()) << c.pixels << " at " << c.dpi;
    set.SetPixelUnits(0);
    set.SetBoundsCheck(1);
  }
}

// ---- resolution ------------------------------------------------------------------------

TEST(Parameters, ResolutionSnapsToTheCustomThenTheStandardList) {
  // The largest entry of both lists that is not above the request wins, so 599 gives 300 and not
  // the nearer 600, and 125 gives 100 rather than 75. A request below every entry gets the bottom
  // of the standard list, 75, or that of the custom list, 100, where no standard list exists.
  struct Case {
    std::vector<DWORD> custom;
    std::vector<DWORD> standard;
    WORD request;
    WORD snapped;
    BOOL exact;
  } cases[] = {
      {{}, {Res(75), Res(150), Res(300), Res(600)}, 250, 150, FALSE},
      {{}, {Res(75), Res(150), Res(300), Res(600)}, 300, 300, TRUE},
      {{}, {Res(75), Res(150), Res(300), Res(600)}, 50, 75, FALSE},
      {{}, {Res(75), Res(150), Res(300), Res(600)}, 0, 75, FALSE},
      {{}, {Res(75), Res(150), Res(300), Res(600)}, 1000, 600, FALSE},
      {{}, {Res(75), Res(150), Res(300), Res(600)}, 599, 300, FALSE},
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 160, 150, FALSE},  // 10 beats 60
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 90, 75, FALSE},    // 100 lies above
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 100, 100, TRUE},
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 200, 200, TRUE},
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 125, 100, FALSE},
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 250, 200, FALSE},
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 400, 300, FALSE},
      {{Res(100), Res(200)}, {Res(75), Res(150), Res(300)}, 0, 75, FALSE},
      {{Res(100), Res(200)}, {}, 0, 100, FALSE},
      {{Res(100), Res(200)}, {}, 150, 100, FALSE},
      {{Res(100), Res(200)}, {}, 999, 200, FALSE},
      // Only the low word (the Y resolution) of an entry counts.
      {{}, {MAKELONG(300, 150)}, 300, 300, TRUE},
  };
  for (const Case& c : cases) {
    FakeDevice device;
    device.custom = c.custom;
    device.standard = c.standard;
    CScanParameters set(&device);
    // TRUE only when the request itself is listed; on FALSE the set has still moved to the snapped
    // value.
    EXPECT_EQ(c.exact, set.SetXResolution(c.request)) << c.request;
    EXPECT_EQ(c.snapped, set.GetXResolution()) << c.request;
    EXPECT_EQ(c.snapped, set.GetYResolution()) << c.request;
    // A fresh set, so that nothing carries over from the first. Either setter moves both axes
    // together.
    CScanParameters other(&device);
    EXPECT_EQ(c.exact, other.SetYResolution(c.request)) << c.request;
    EXPECT_EQ(c.snapped, other.GetXResolution()) << c.request;
    EXPECT_EQ(c.snapped, other.GetYResolution()) << c.request;
  }
}

TEST(Parameters, ADeviceWithoutResolutionsKeepsTheResolution) {
  FakeDevice device;
  CScanParameters set(&device);
  set.SetXResolution(300);
  device.standard.clear();
  // With no entry to snap to, FALSE means that nothing changed, whereas with a filled list it
  // comes with a new, snapped value.
  EXPECT_FALSE(set.SetXResolution(150));
  EXPECT_EQ(300, set.GetXResolution());
}

// ---- pixel type --------------------------------------------------------------------------

TEST(Parameters, PixelTypeFallsBackToWhatTheDeviceOffers) {
  // Bit n of a depth mask stands for n bits, so b24 has only bit 24 set.
  const DWORD b1 = 1u << 1, b8 = 1u << 8, b24 = 1u << 24;
  // A type that is not offered passes the request on: black and white to grey, grey to palette,
  // colour to palette, and palette back to black and white, which is the last stop even if its own
  // mask is 0. With only 24-bit colour, a request for black and white therefore ends at palette.
  // Palette needs 24-bit colour although its own depth is 8, so a colour mask of b8 does not serve
  // it.
  struct Case {
    DWORD bw, gray, color;
    WORD request;
    WORD type;
    std::vector<WORD> depth;  // samples, bits per sample, bits per pixel
    BOOL result;
  } cases[] = {
      {b1, b8, b24, TWPT_BW, TWPT_BW, {1, 1, 1}, TRUE},
      {b1, b8, b24, TWPT_GRAY, TWPT_GRAY, {1, 8, 8}, TRUE},
      {b1, b8, b24, TWPT_RGB, TWPT_RGB, {3, 8, 24}, TRUE},
      {b1, b8, b24, TWPT_PALETTE, TWPT_PALETTE, {1, 8, 8}, TRUE},
      {b1, b8, b24, 4, TWPT_BW, {1, 1, 1}, FALSE},
      {b1, b8, b24, 0xFFFF, TWPT_BW, {1, 1, 1}, FALSE},
      {b1, 0, b24, TWPT_GRAY, TWPT_PALETTE, {1, 8, 8}, FALSE},
      {b1, b8 | b1, b8, TWPT_PALETTE, TWPT_BW, {1, 1, 1}, FALSE},
      {b1, b8, 0, TWPT_RGB, TWPT_BW, {1, 1, 1}, FALSE},
      {b1, b8, 0, TWPT_PALETTE, TWPT_BW, {1, 1, 1}, FALSE},
      {0, b8, 0, TWPT_BW, TWPT_GRAY, {1, 8, 8}, FALSE},
      {0, 0, b24, TWPT_BW, TWPT_PALETTE, {1, 8, 8}, FALSE},
      {0, 0, b24, TWPT_RGB, TWPT_RGB, {3, 8, 24}, TRUE},
      // The chain wraps to black and white: the depth goes with it (a grey
      // set asked for colour on a grey-only scanner is 1-bit afterwards).
      {0, b8, 0, TWPT_PALETTE, TWPT_BW, {1, 1, 1}, FALSE},
      {0, b8, 0, TWPT_RGB, TWPT_BW, {1, 1, 1}, FALSE},
      {b8, 0, 0, TWPT_BW, TWPT_BW, {1, 1, 1}, TRUE},
      {0, 0, 0, TWPT_GRAY, TWPT_BW, {1, 1, 1}, FALSE},
  };
  for (const Case& c : cases) {
    FakeDevice device;
    device.bwDepth = c.bw;
    device.grayDepth = c.gray;
    device.colorDepth = c.color;
    CScanParameters set(&device);
    set.SetDefaults();
    // Start from a depth the request must replace.
    device.grayDepth |= b8;
    // Grey is lent to the scanner for this call alone, so the set holds 1, 8, 8 whatever the case
    // offers; the case's own mask goes back before the request under test. A fallback to black and
    // white must then bring the depth down to 1, 1, 1.
    set.SetPixelType(TWPT_GRAY);
    device.grayDepth = c.gray;
    EXPECT_EQ(c.result, set.SetPixelType(c.request))
        << std::hex << c.bw << "/" << c.gray << "/" << c.color << " asked " << c.request;
    EXPECT_EQ(c.type, set.GetPixelType()) << std::hex << c.bw << "/" << c.gray << "/" << c.color
                                          << " asked " << c.request;
    EXPECT_EQ(c.depth, (std::vector<WORD>{set.GetSamplesPerPixel(), set.GetBitsPerSample(),
                                          set.GetBitsPerPixel()}))
        << std::hex << c.bw << "/" << c.gray << "/" << c.color << " asked " << c.request;
  }
}

TEST_F(ParametersTest, DepthFollowsThePixelTypeOnly) {
  set.SetPixelType(TWPT_RGB);
  // The depth setters only compare: TRUE if the value matches what the pixel type implies, FALSE
  // otherwise, with the depth unchanged either way.
  EXPECT_TRUE(set.SetSamplesPerPixel(3));
  EXPECT_FALSE(set.SetSamplesPerPixel(1));
  EXPECT_TRUE(set.SetBitsPerSample(8));
  EXPECT_FALSE(set.SetBitsPerSample(1));
  EXPECT_TRUE(set.SetBitsPerPixel(24));
  EXPECT_FALSE(set.SetBitsPerPixel(8));
  EXPECT_EQ((std::vector<WORD>{3, 8, 24}), Depth());
  // Planar mode and compression accept nothing but 0; a refused value leaves them at 0.
  EXPECT_FALSE(set.SetPlanarMode(1));
  EXPECT_EQ(0, set.GetPlanarMode());
  EXPECT_TRUE(set.SetPlanarMode(0));
  EXPECT_FALSE(set.SetCompression(5));
  EXPECT_EQ(0, set.GetCompression());
  EXPECT_TRUE(set.SetCompression(0));
}

// ---- orientation ---------------------------------------------------------------------------

TEST_F(ParametersTest, RotationIsZeroToThreeAndMirrorIsAFlag) {
  for (WORD r = 0; r <= 3; ++r) {
    EXPECT_TRUE(set.SetRotation(r));
    EXPECT_EQ(r, set.GetRotation());
  }
  // A rotation out of range is not ignored but resets the set to 0. That is why 2 is set before
  // the second attempt: a value merely left alone would show up as 2.
  EXPECT_FALSE(set.SetRotation(5));
  EXPECT_EQ(0, set.GetRotation());
  set.SetRotation(2);
  EXPECT_FALSE(set.SetRotation(0xFFFF));
  EXPECT_EQ(0, set.GetRotation());
  // Any nonzero value counts as on and is kept as 128, the value the profile also holds.
  EXPECT_TRUE(set.SetMirror(7));
  EXPECT_EQ(128, set.GetMirror());
  EXPECT_TRUE(set.SetMirror(0));
  EXPECT_EQ(0, set.GetMirror());
}

// ---- feeder, batch and page size -------------------------------------------------------------

TEST_F(ParametersTest, AFlatbedHasNoFeeder) {
  // Drops what the fixture's SetDefaults may have logged, so the empty list below shows that the
  // refusal came without asking the device for its feeder.
  device.adfRequests.clear();
  EXPECT_FALSE(set.SetSheetFeeder(1));
  EXPECT_EQ(0, set.GetSheetFeeder());
  EXPECT_TRUE(device.adfRequests.empty());
  EXPECT_TRUE(set.SetBatchMode(1));
  EXPECT_EQ(1, set.GetBatchMode());
}

TEST(Parameters, AFeederOnlyScannerAlwaysFeeds) {
  // Neither type has bit 1, the flatbed, so there is no other source to switch to.
  for (WORD type : {WORD(4), WORD(2)}) {
    FakeDevice device;
    device.type = type;
    device.pageSizes = 2;
    CScanParameters set(&device);
    set.SetDefaults();
    EXPECT_EQ(1, set.GetSheetFeeder()) << type;
    // Switching the feeder off returns TRUE but has no effect, so the return value alone does not
    // tell the state.
    EXPECT_TRUE(set.SetSheetFeeder(0)) << type;
    EXPECT_EQ(1, set.GetSheetFeeder()) << type;
    EXPECT_EQ(1, device.adfMode);
    // The device has the feeder's page size.
    EXPECT_EQ(0, device.pageSelections.back());
  }
}

TEST(Parameters, FeederAndBatchModeExcludeEachOther) {
  FakeDevice device;
  device.type = 1 | 2;  // flatbed with a feeder
  device.pageSizes = 3;
  CScanParameters set(&device);
  set.SetDefaults();
  EXPECT_EQ(0, set.GetSheetFeeder());
  EXPECT_TRUE(set.SetBatchMode(1));
  EXPECT_EQ(1, set.GetBatchMode());
  // The page size is stored even while the feeder is off, but the device gets 0xFFFF until the
  // feeder is switched on.
  EXPECT_TRUE(set.SetPaperSize(2));
  EXPECT_EQ(0xFFFF, device.pageSelections.back());  // feeder off: no page size
  // Switching one on switches the other off, in both directions, and the device is told its feeder
  // mode and page selection each time.
  EXPECT_TRUE(set.SetSheetFeeder(1));
  EXPECT_EQ(1, set.GetSheetFeeder());
  EXPECT_EQ(0, set.GetBatchMode());
  EXPECT_EQ(1, device.adfMode);
  EXPECT_EQ(2, device.pageSelections.back());  // the stored page size goes to the device
  EXPECT_TRUE(set.SetBatchMode(1));
  EXPECT_EQ(0, set.GetSheetFeeder());
  EXPECT_EQ(0, device.adfMode);
  EXPECT_EQ(1, set.GetBatchMode());
  EXPECT_EQ(0xFFFF, device.pageSelections.back());
  // A scanner that reports no feeder: refused, and the state is off.
  device.type = 1;
  // The set reads the scanner's type anew at the request, so a feeder it accepted a moment ago is
  // refused now.
  EXPECT_FALSE(set.SetSheetFeeder(1));
  EXPECT_EQ(0, set.GetSheetFeeder());
}

TEST(Parameters, PaperSizeIsAnIndexIntoTheDevicesListAndReclampsTheFrame) {
  FakeDevice device;
  device.type = 1 | 4;
  device.pageSizes = 3;
  device.pageBeds = {{0, Bed(10200, 14040)}, {1, Bed(8598, 12141)}, {2, Bed(6987, 9921)}};
  CScanParameters set(&device);
  set.SetDefaults();
  set.SetXResolution(300);
  // Without the feeder the device would be told 0xFFFF instead of the index, as the test above
  // shows.
  ASSERT_TRUE(set.SetSheetFeeder(1));
  set.SetRotated(1);
  // Both views are on when the page size changes, so the clamp to the new bed has to work in
  // device units and put the views back.
  set.SetPixelUnits(1);
  EXPECT_TRUE(set.SetPaperSize(1));
  EXPECT_EQ(1, set.GetPaperSize());
  EXPECT_EQ(1, device.pageSelections.back());
  // The views are as they were; the frame now fits the smaller bed.
  EXPECT_EQ(1, set.GetRotated());
  EXPECT_EQ(1, set.GetPixelUnits());
  set.SetRotated(0);
  set.SetPixelUnits(0);
  EXPECT_EQ(8598, set.GetWidth());
  EXPECT_EQ(12141, set.GetHeight());
  // Three sizes give the indexes 0 to 2. An index past the end selects 0, for the set and the
  // device alike, and does not keep the former 1.
  EXPECT_FALSE(set.SetPaperSize(3));
  EXPECT_EQ(0, set.GetPaperSize());
  EXPECT_EQ(0, device.pageSelections.back());
  EXPECT_TRUE(set.SetPaperSize(2));
  EXPECT_EQ(6987, set.GetWidth());
  EXPECT_EQ(9921, set.GetHeight());
}

TEST_F(ParametersTest, TheBindingsRefusalPassesThroughAndTheViewsStay) {
  set.SetRotated(1);
  set.SetPixelUnits(1);
  device.refusePageSize = true;
  // What the fake throws crosses the set with its code intact: 0x4711 from the page selection,
  // 0x4712 from the bed.
  EXPECT_EQ(0x4711u, ThrownCode([&] { set.SetPaperSize(0); }));
  device.refusePageSize = false;
  device.refuseBed = true;
  EXPECT_EQ(0x4712u, ThrownCode([&] { set.SetWidth(10); }));
  EXPECT_EQ(0x4712u, ThrownCode([&] { set.SetXOrigin(10); }));
  // A setter that switches a view off while it works must restore it when an exception leaves it
  // too.
  EXPECT_EQ(1, set.GetRotated());
  EXPECT_EQ(1, set.GetPixelUnits());
  device.refuseBed = false;
}

// ---- the profile -----------------------------------------------------------------------------

class ProfileTest : public ::testing::Test {
 protected:
  // The profile file and section are kept outside any set, so they would carry over into later
  // tests without the destructor. The scanner gets a flatbed, a feeder and two page sizes, which
  // the feeder, batch and paper size settings below need.
  ProfileTest() {
    zb::SetProfileFile(m_file);
    SetProfileSection(kSection);
    device.type = 1 | 2;
    device.pageSizes = 2;
  }
  ~ProfileTest() override {
    zb::SetProfileFile("");
    zb::ClearProfileSectionForTest();
  }

  // Builds the expected text by pairing value i with key i, so the array's order is the order Save
  // has to write in. Prefix FINAL with a first value of 300 gives FINALXResolution=300. At most 17
  // values may be passed, one for each key.
  static std::string Keys(const std::string& prefix, const std::vector<std::string>& values) {
    static const char* const kKeys[] = {"XResolution",   "YResolution", "XOrigin",     "YOrigin",
                                        "ImageWidth",    "ImageHeight", "SamplesPerPix", "BitsPerSample",
                                        "BitsPerPix",    "PlanarMode",  "PixelType",   "Compression",
                                        "PaperSize",     "SheetFeeder", "BatchMode",   "Rotation",
                                        "Mirror"};
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += prefix + kKeys[i] + "=" + values[i] + "\r\n";
    return text;
  }
  std::string File() const { return supporttest::ReadBytes(m_file); }

  static constexpr const char* kSection = "C:\\TWAIN\\ZEMBRA\\devtest.dll";
  supporttest::ScratchDir m_dir;
  // Needs m_dir, which is declared above it and so is built first.
  std::string m_file = m_dir.File("dscore.INI");
  FakeDevice device;
};

TEST_F(ProfileTest, BothSetsSaveTheirKeysInOrderAndLoadThemBack) {
  CScanParameters final(&device);
  final.GetProfileKey().SetPrefixId(IDS_PREFIX_FINAL);
  final.SetDefaults();
  final.SetXResolution(300);
  final.SetPixelType(TWPT_RGB);
  final.SetSheetFeeder(1);
  final.SetPaperSize(1);
  final.SetRotation(1);
  final.SetMirror(1);
  // The frame is entered in device orientation although the rotation is 1, so the same numbers
  // must appear in the file.
  final.SetRotated(0);
  final.SetXOrigin(1200);
  final.SetYOrigin(2400);
  final.SetWidth(3000);
  final.SetHeight(4000);
  final.SetRotated(1);
  final.SetPixelUnits(1);
  // Save writes device units even with both views on: 1200 goes to the file, not 300 pixels. It
  // returns with both views off, so a caller that needs them must switch them on again.
  EXPECT_TRUE(final.Save());
  EXPECT_EQ(0, final.GetRotated());
  EXPECT_EQ(0, final.GetPixelUnits());

  CScanParameters pres(&device);
  pres.GetProfileKey().SetPrefixId(IDS_PREFIX_PRES);
  pres.SetDefaults();
  pres.SetXResolution(75);
  pres.SetPixelType(TWPT_GRAY);
  pres.SetBatchMode(1);
  EXPECT_TRUE(pres.Save());

  const std::string finalKeys =
      Keys("FINAL", {"300", "300", "1200", "2400", "3000", "4000", "3", "8", "24", "0", "2", "0", "1", "1", "0",
                     "1", "128"});
  const std::string presKeys =
      Keys("PRES", {"75", "75", "0", "0", "10200", "14040", "1", "8", "8", "0", "1", "0", "0", "0", "1", "0",
                    "0"});
  // Both sets share one section and differ only in the prefix; FINAL stands first because it was
  // saved first.
  const std::string expected = std::string("[") + kSection + "]\r\n" + finalKeys + presKeys;
  EXPECT_EQ(expected, File());

  // Loaded again into new sets: the same values, and saved again the same
  // bytes.
  CScanParameters finalAgain(&device);
  finalAgain.GetProfileKey().SetPrefixId(IDS_PREFIX_FINAL);
  // If Load honoured this view, the stored 1200 would be taken for pixels and become 4800 units.
  // It ends as SetDefaults does, with the rotated view on and pixels off.
  finalAgain.SetPixelUnits(1);
  EXPECT_TRUE(finalAgain.Load());
  EXPECT_EQ(1, finalAgain.GetRotated());
  EXPECT_EQ(0, finalAgain.GetPixelUnits());
  finalAgain.SetRotated(0);
  EXPECT_EQ(300, finalAgain.GetXResolution());
  EXPECT_EQ(300, finalAgain.GetYResolution());
  EXPECT_EQ(1200, finalAgain.GetXOrigin());
  EXPECT_EQ(2400, finalAgain.GetYOrigin());
  EXPECT_EQ(3000, finalAgain.GetWidth());
  EXPECT_EQ(4000, finalAgain.GetHeight());
  EXPECT_EQ(TWPT_RGB, finalAgain.GetPixelType());
  EXPECT_EQ(24, finalAgain.GetBitsPerPixel());
  EXPECT_EQ(1, finalAgain.GetPaperSize());
  EXPECT_EQ(1, finalAgain.GetSheetFeeder());
  EXPECT_EQ(0, finalAgain.GetBatchMode());
  EXPECT_EQ(1, finalAgain.GetRotation());
  EXPECT_EQ(128, finalAgain.GetMirror());

  CScanParameters presAgain(&device);
  presAgain.GetProfileKey().SetPrefixId(IDS_PREFIX_PRES);
  EXPECT_TRUE(presAgain.Load());
  EXPECT_EQ(75, presAgain.GetXResolution());
  EXPECT_EQ(TWPT_GRAY, presAgain.GetPixelType());
  EXPECT_EQ(1, presAgain.GetBatchMode());
  EXPECT_EQ(0, presAgain.GetSheetFeeder());

  // Saving over existing keys must leave their order and every byte as they were.
  EXPECT_TRUE(finalAgain.Save());
  EXPECT_TRUE(presAgain.Save());
  EXPECT_EQ(expected, File());
}

TEST_F(ProfileTest, LoadChecksEveryStoredValueAgainstTheDevice) {
  supporttest::WriteBytes(m_file, std::string("[") + kSection + "]\r\n" +
                                      "FINALXResolution=250\r\n"
                                      "FINALXOrigin=-5\r\n"
                                      "FINALYOrigin=100\r\n"
                                      "FINALImageWidth=20000\r\n"
                                      "FINALPixelType=9\r\n"
                                      "FINALRotation=4\r\n"
                                      "FINALMirror=5\r\n"
                                      "FINALPaperSize=7\r\n"
                                      "FINALPlanarMode=1\r\n");
  CScanParameters set(&device);
  set.GetProfileKey().SetPrefixId(IDS_PREFIX_FINAL);
  // Values pass through the same checks as the setters apply, and Load answers TRUE even when some
  // had to be replaced.
  EXPECT_TRUE(set.Load());
  set.SetRotated(0);
  // 250 snaps down to 150, where a pixel is 8 units and the smallest frame 80; the limits below
  // follow from that.
  EXPECT_EQ(150, set.GetXResolution());
  // -5 is read as the 16-bit 65531: an origin beyond the bed.
  EXPECT_EQ(10200 - 80, set.GetXOrigin());
  EXPECT_EQ(100, set.GetYOrigin());
  // The origin stopped at 10120, so only 80 units remain and the stored 20000 shrinks to them.
  EXPECT_EQ(80, set.GetWidth());
  EXPECT_EQ(14040 - 100, set.GetHeight());  // absent: the default, the whole bed
  EXPECT_EQ(TWPT_BW, set.GetPixelType());
  EXPECT_EQ(0, set.GetRotation());
  EXPECT_EQ(128, set.GetMirror());
  // The scanner has two page sizes, so index 7 falls back to 0.
  EXPECT_EQ(0, set.GetPaperSize());
  EXPECT_EQ(0, set.GetPlanarMode());
}

TEST_F(ProfileTest, AnEmptyProfileLoadsTheDefaults) {
  CScanParameters set(&device);
  set.GetProfileKey().SetPrefixId(IDS_PREFIX_PRES);
  // Absent keys are no failure: each setting takes its default and Load returns TRUE.
  EXPECT_TRUE(set.Load());
  set.SetRotated(0);
  EXPECT_EQ(75, set.GetXResolution());
  EXPECT_EQ((Frame{0, 0, 10200, 14040}),
            (Frame{set.GetXOrigin(), set.GetYOrigin(), set.GetWidth(), set.GetHeight()}));
  EXPECT_EQ(TWPT_BW, set.GetPixelType());
  // Loading only reads, so it must not create the file.
  EXPECT_FALSE(supporttest::FileExists(m_file));
}

}  // namespace
