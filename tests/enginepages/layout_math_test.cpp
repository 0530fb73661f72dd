/*
 * Checks the arithmetic and list building behind the layout page by plain calls, without a window
 * or a device. Lengths are in 1/1200 inch, and a resolution packs X in the high word and Y in the
 * low word. Page sizes are found by name, filtered against the bed and placed as frames, which
 * have limits of their own. Resolution lists are stored ascending but shown last first, so rows
 * and indexes are converted both ways. The tests share only the constant bed and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "engine/layout_math.h"

namespace {

using namespace layout;

// At 1200 units an inch, 8.5 * 1200 = 10200 and 14 * 1200 = 16800.
const RECT kLegalBed = {0, 0, 10200, 16800};  // 8.5 by 14 inches

TEST(LayoutUnits, LengthsShowInTheUnitWithThreeDecimals) {
  struct Case {
    DWORD length;
    int units;
    WORD dpi;
    const char* text;
  };
  // Results are cut off, not rounded: 1199 units at 150 dpi are 149.875 pixels and show as 149,
  // and 20409 units are 431.9905 mm and show as 431.990.
  const Case cases[] = {
      {1200, kInches, 300, "1.000"},      {1800, kInches, 300, "1.500"},
      {1200, kCentimeters, 300, "2.540"}, {20409, kMillimeters, 300, "431.990"},
      {1200, kPoints, 300, "72.000"},     {1200, kPicas, 300, "6.000"},
      {1200, kPixels, 300, "300"},        {1199, kPixels, 150, "149"},
      {65535, kPoints, 300, "3932.100"},  // 65535 * 72 * 1000 needs more than 32 bits
      {1200, 9, 300, "1.000"},            // an unknown unit as inches
      {1200, kPixels, 0, "0"},            // no resolution
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, FormatLength(c.length, c.units, c.dpi)) << c.length << " in unit " << c.units;
}

TEST(LayoutUnits, TypedNumbersBecomeLengths) {
  struct Case {
    const char* text;
    int units;
    WORD dpi;
    bool ok;
    LONG length;
  };
  // Parsing cuts off as well: 431.99 mm is 20408.98 units and gives 20408, so the text shown for
  // 20409 comes back one unit shorter. Text after the number is ignored, as in "1.5in".
  const Case cases[] = {
      {"2.54", kCentimeters, 300, true, 1200}, {"72", kPoints, 300, true, 1200}, {"1.5in", kInches, 300, true, 1800},
      {"150", kPixels, 300, true, 600},        {"431.99", kMillimeters, 300, true, 20408},
      {"abc", kInches, 300, false, 0},         {"150", kPixels, 0, false, 0},   // pixels without a resolution
      {"1e9", kInches, 300, false, 0},                                           // no edge is that long
  };
  for (const Case& c : cases) {
    // No row expects -1, so a success that stored nothing would show. After a refusal the value is
    // not checked.
    LONG v = -1;
    EXPECT_EQ(c.ok, ParseLength(c.text, c.units, c.dpi, &v)) << c.text;
    if (c.ok) { EXPECT_EQ(c.length, v) << c.text; }
  }
}

TEST(LayoutPageSizes, NamesAndCodes) {
  // The position in this array is the paper code, so the order matters.
  const char* names[6] = {"Custom", "A4", "B5", "Letter", "Legal", "A5"};
  for (WORD code = 0; code < 6; ++code) {
    EXPECT_EQ(names[code], PaperNameOfCode(code));
    EXPECT_EQ(code, PaperCodeOfName(names[code]));
  }
  EXPECT_EQ("Custom", PaperNameOfCode(9));
  // An unknown name gives 0, the code of "Custom" too, so the result alone cannot tell the two
  // apart.
  EXPECT_EQ(0, PaperCodeOfName("A3"));
  // "A3" has a row in the size table though it has no paper code; a name in neither gives -1.
  EXPECT_EQ(6, FindPageSize("A3"));
  EXPECT_EQ(-1, FindPageSize("Folio"));
}

TEST(LayoutPageSizes, TheCropListOffersWhatFitsTheBed) {
  // Accepts every code, so that the bed alone decides which sizes are listed.
  auto fits = [](WORD) { return true; };
  CropList l = BuildCropList(kLegalBed, {}, fits, "Letter", true);
  EXPECT_EQ((std::vector<std::string>{"Custom", "A4", "A5", "B5", "Letter", "Legal"}), l.rows);
  EXPECT_EQ("Letter", l.name);
  EXPECT_TRUE(l.paperChosen);
  // A stored size the bed cannot hold, and none at all.
  EXPECT_EQ("Custom", BuildCropList(kLegalBed, {}, fits, "A3", true).name);
  EXPECT_FALSE(BuildCropList(kLegalBed, {}, fits, "A3", true).paperChosen);
  EXPECT_EQ("Custom", BuildCropList(kLegalBed, {}, fits, "", true).name);
  // A large bed takes every size.
  EXPECT_EQ(9u, BuildCropList(RECT{0, 0, 14400, 20409 + 1}, {}, fits, "", true).rows.size());
  // With the sheet feeder on, only "Custom".
  l = BuildCropList(kLegalBed, {}, fits, "Letter", false);
  EXPECT_EQ("Custom", l.name);
  EXPECT_FALSE(l.paperChosen);
}

TEST(LayoutPageSizes, TheApplicationsSizesAndTheCodeZeroThatEmptiesTheList) {
  auto fits = [](WORD) { return true; };
  // Code 0 drops what came before it and offers "Custom": A4 (1) is listed, then removed by the 0,
  // and Letter (3) follows.
  CropList l = BuildCropList(kLegalBed, {1, 0, 3}, fits, "Letter", true);
  EXPECT_EQ((std::vector<std::string>{"Custom", "Letter"}), l.rows);
  EXPECT_TRUE(l.customOffered);
  EXPECT_EQ("Letter", l.name);
  // A listed size the bed cannot hold, while it is the stored name: the
  // first listed code's name.
  l = BuildCropList(kLegalBed, {3, 4}, [](WORD code) { return code != 4; }, "Legal", true);
  EXPECT_EQ((std::vector<std::string>{"Letter"}), l.rows);
  // Without a 0 in the application's list there is no "Custom" row to fall back on.
  EXPECT_FALSE(l.customOffered);
  EXPECT_EQ("Letter", l.name);
}

TEST(LayoutPageSizes, APageKeepsTheFramesCornerWhereItStillFits) {
  // Each axis is judged by itself: across, the corner falls back to 0, while down, 1200 + 13199 =
  // 14399 is below 16800 and the top stays.
  const RECT letter = PlacePage(FindPageSize("Letter"), kLegalBed, 1200, 1200);
  EXPECT_EQ(0, letter.left);  // 10199 + 1200 is not below 10200
  EXPECT_EQ(1200, letter.top);
  EXPECT_EQ(10199, letter.right);
  EXPECT_EQ(14399, letter.bottom);
  const RECT a5 = PlacePage(FindPageSize("A5"), kLegalBed, 600, 300);
  EXPECT_EQ(600, a5.left);
  EXPECT_EQ(300, a5.top);
  // The -1 of a failed FindPageSize may be passed straight on and gives an empty rectangle.
  const RECT none = PlacePage(-1, kLegalBed, 0, 0);
  EXPECT_TRUE(IsRectEmpty(&none));
}

TEST(LayoutFrame, MoreThanFortyPreviewPixelsAndInsideTheBed) {
  // The shown image ends at x 200, y 330: 40 pixels are 2040 wide, 2036 high.
  struct Case {
    RECT frame;
    bool ok;
  };
  // The minimum is 40 * 10200 / 200 = 2040 wide and 40 * 16800 / 330 = 2036 high, and a frame must
  // exceed both. Unlike a placed page, it may end exactly on the bed's edges.
  const Case cases[] = {
      {{0, 0, 2041, 2037}, true},     {{0, 0, 2040, 3000}, false},       {{0, 0, 3000, 2036}, false},
      {{100, 100, 10200, 16800}, true}, {{0, 0, 10201, 5000}, false},    {{0, 0, 5000, 16801}, false},
      {{-10, 0, 5000, 5000}, false},   {{0, -1, 5000, 5000}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.ok, FrameAcceptable(c.frame, kLegalBed, 200, 330))
        << c.frame.left << "," << c.frame.top << "," << c.frame.right << "," << c.frame.bottom;
  // No image shown yet: any frame with an extent inside the bed.
  EXPECT_TRUE(FrameAcceptable(RECT{0, 0, 10, 10}, kLegalBed, 0, 0));
  EXPECT_FALSE(FrameAcceptable(RECT{10, 10, 10, 20}, kLegalBed, 0, 0));
}

TEST(LayoutResolutions, RowsListTheEntriesLastFirstAndNeverReadOutside) {
  const DWORD list[3] = {MAKELONG(75, 75), MAKELONG(150, 300), MAKELONG(600, 600)};  // X in the high word
  EXPECT_EQ("300x150", ResolutionText(list[1]));
  // Row r shows entry count - 1 - r, so row 0 of three is entry 2.
  EXPECT_EQ(list[2], EntryOfRow(list, 3, 0));
  EXPECT_EQ(list[0], EntryOfRow(list, 3, 2));
  EXPECT_EQ(list[2], EntryOfRow(list, 3, -1));  // no row: the first row
  EXPECT_EQ(list[2], EntryOfRow(list, 3, 3));
  EXPECT_EQ(0u, EntryOfRow(list, 0, 0));
  EXPECT_EQ(0u, EntryOfRow(nullptr, 3, 0));
  EXPECT_EQ(2, RowOfIndex(3, 0));
  // Index 3 is what FirstNotBelow returns when all three entries are too small.
  EXPECT_EQ(0, RowOfIndex(3, 3));  // above every entry: the largest
  EXPECT_EQ(-1, RowOfIndex(0, 0));
  // High word first, then low word.
  EXPECT_EQ(1u, FirstNotBelow(list, 3, MAKELONG(100, 100)));
  EXPECT_EQ(1u, FirstNotBelow(list, 3, MAKELONG(150, 300)));
  // With X equal at 300 the low word decides: 151 is above 150, so the search moves on to entry 2.
  EXPECT_EQ(2u, FirstNotBelow(list, 3, MAKELONG(151, 300)));
  EXPECT_EQ(3u, FirstNotBelow(list, 3, MAKELONG(601, 601)));
  EXPECT_EQ(0u, FirstNotBelow(nullptr, 0, 1));
}

TEST(LayoutResolutions, TypedCustomResolutions) {
  const DWORD custom[2] = {MAKELONG(300, 300), MAKELONG(600, 600)};
  EXPECT_EQ(1u, CustomIndexOfText("400X400", custom, 2));
  EXPECT_EQ(0u, CustomIndexOfText("300", custom, 2));
  // 301 is above 300 and below 600, which settles the entry; the 999 does not push it past the
  // list.
  EXPECT_EQ(1u, CustomIndexOfText("301x999", custom, 2));
  EXPECT_EQ(2u, CustomIndexOfText("900", custom, 2));  // past the list: the spin clamps it
  EXPECT_EQ(0u, CustomIndexOfText("", custom, 2));
}

TEST(LayoutDepths, TheListFollowsTheDeviceAndTheApplication) {
  // Bit n of a mask stands for n bits per pixel, so color24 offers both 24 and 8.
  const DWORD bw = 1u << 1, gray = 1u << 8, color24 = (1u << 24) | (1u << 8), color8 = 1u << 8;
  EXPECT_EQ((std::vector<std::string>{"16 Million", "256 Colors", "256 Grays", "B/W"}),
            BuildDepthList(bw, gray, color24, {}));
  EXPECT_EQ((std::vector<std::string>{"256 Colors", "256 Grays", "B/W"}), BuildDepthList(bw, gray, color8, {}));
  EXPECT_EQ((std::vector<std::string>{"B/W"}), BuildDepthList(bw, 0, 0, {}));
  // The application's pixel types, from the last to the first.
  EXPECT_EQ((std::vector<std::string>{"16 Million", "256 Grays", "B/W"}), BuildDepthList(bw, gray, color24, {0, 1, 2}));
  // Type 3 adds no row here, and "256 Colors" is missing although the device has that depth.
  EXPECT_EQ((std::vector<std::string>{"256 Grays"}), BuildDepthList(bw, gray, color8, {1, 3}));
}

TEST(LayoutDepths, HalftonesPerDepth) {
  bool known = false;
  const std::vector<std::string> c256 = {"Fine"}, bw = {"Diffusion", "Bayer"};
  // "Ordered" is offered only while the colour mask lacks the 8-bit depth; the next call sets that
  // bit and loses the row.
  EXPECT_EQ((std::vector<std::string>{"None", "Ordered", "Fine"}),
            BuildHalftoneList("256 Colors", 1u << 24, c256, bw, &known));
  EXPECT_TRUE(known);
  EXPECT_EQ((std::vector<std::string>{"None", "Fine"}), BuildHalftoneList("256 Colors", 1u << 8, c256, bw, &known));
  EXPECT_EQ((std::vector<std::string>{"None", "Diffusion", "Bayer"}), BuildHalftoneList("B/W", 0, c256, bw, &known));
  EXPECT_EQ((std::vector<std::string>{"None"}), BuildHalftoneList("256 Grays", 0, c256, bw, &known));
  EXPECT_TRUE(known);
  // `known` is still true from the call before, so the false below must have been written by this
  // one.
  BuildHalftoneList("Sepia", 0, c256, bw, &known);
  EXPECT_FALSE(known);
}

}  // namespace
