#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

using uitest::IsFace;

// ------------------------------------------------------------ conversions

struct Conversion {
  WORD units;
  WORD dpi;
  long pixels;  // scanner pixels
  long value;   // pixels in the unit
  long back;    // `value` in the unit as scanner pixels
};

TEST(RulerConversions, UnitsAndPixelsBothWays) {
  const Conversion table[] = {
      {kRulerPixels, 300, 7, 7, 7},
      {kRulerInches, 300, 600, 2, 600},
      {kRulerInches, 300, 599, 1, 300},          // truncated
      {kRulerCentimetres, 300, 300, 2, 236},     // 2 cm are 236.2 pixels
      {kRulerMillimetres, 300, 300, 25, 295},    // 25.4 mm; 25 mm are 295.2 pixels
      {kRulerPoints, 300, 300, 72, 300},
      {kRulerPoints, 300, 302, 72, 300},         // 72.48 rounds down
      {kRulerPoints, 300, 303, 73, 304},         // 72.72 rounds up
      {kRulerPicas, 300, 300, 6, 300},
      {kRulerPicas, 300, 325, 7, 350},           // 6.5 rounds up
      {999, 300, 300, 0, 0},
  };
  for (const Conversion& c : table) {
    SCOPED_TRACE(::testing::Message() << "units " << c.units << " pixels " << c.pixels);
    EXPECT_EQ(c.value, RulerPixelsToUnits(c.pixels, c.units, c.dpi));
    EXPECT_EQ(c.back, RulerUnitsToPixels(c.value, c.units, c.dpi));
  }
  // No resolution: nothing divides by it.
  EXPECT_EQ(0, RulerPixelsToUnits(300, kRulerInches, 0));
  EXPECT_EQ(0, RulerPixelsToUnits(300, kRulerPoints, 0));
  // Large values do not wrap.
  EXPECT_EQ(10000L * 300, RulerUnitsToPixels(10000, kRulerInches, 300));
  EXPECT_EQ(23622047, RulerUnitsToPixels(100000, kRulerCentimetres, 600));  // 6e9 / 254
}

// ------------------------------------------------------------ the scale

RulerGeometry Horizontal(WORD units, WORD dpi, WORD extent, int length = 170, WORD offset = 0) {
  return RulerGeometry{false, length, 19, units, dpi, offset, extent};
}

std::vector<RulerTick> DivisionAt(int x, int d, int T, bool twentieths) {
  std::vector<RulerTick> t = {{x, T - T / 4}, {x + d / 2, T - T / 2}};
  for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) t.push_back({x + d * k / 10, T / 4});
  if (twentieths)
    for (int k = 1; k < 20; k += 2) t.push_back({x + d * k / 20, T / 8});
  return t;
}

void ExpectTicks(const std::vector<RulerTick>& want, const std::vector<RulerTick>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].pos, got[i].pos) << "tick " << i;
    EXPECT_EQ(want[i].length, got[i].length) << "tick " << i;
  }
}

TEST(RulerScale, InchesAtThreeHundredGrowToTenInchDivisions) {
  // 8.5 inches on 170 pixels: one inch is 20 pixels, narrower than a label.
  const RulerScale s = ComputeRulerScale(Horizontal(kRulerInches, 300, 2550));
  EXPECT_EQ(10, s.step);
  ExpectTicks(DivisionAt(0, 200, 19, true), s.ticks);
  EXPECT_TRUE(s.labels.empty());  // the origin has no label, 10 inches lie beyond the end
}

TEST(RulerScale, PointsDoubleToTwoInchDivisionsWithLabels) {
  const RulerScale s = ComputeRulerScale(Horizontal(kRulerPoints, 300, 2550));
  EXPECT_EQ(144, s.step);
  std::vector<RulerTick> want;
  for (int x = 0; x < 170; x += 40)
    for (const RulerTick& t : DivisionAt(x, 40, 19, false)) want.push_back(t);
  ExpectTicks(want, s.ticks);
  const std::vector<std::pair<int, std::string>> labels = {{40, "144"}, {80, "288"}, {120, "432"}, {160, "576"}};
  ASSERT_EQ(labels.size(), s.labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].first, s.labels[i].pos);
    EXPECT_EQ(labels[i].second, s.labels[i].text);
  }
}

TEST(RulerScale, AnOffsetShiftsTheDivisionsAndTheirLabels) {
  // Pixels, 1000 of them on 500 ruler pixels, 150 before the origin.
  const RulerScale s = ComputeRulerScale(Horizontal(kRulerPixels, 300, 1000, 500, 150));
  EXPECT_EQ(100, s.step);
  ASSERT_EQ(11u, s.labels.size());  // 100 at -25 ... 1100 at 475
  EXPECT_EQ(-25, s.labels[0].pos);
  EXPECT_EQ("100", s.labels[0].text);
  EXPECT_EQ(475, s.labels[10].pos);
  EXPECT_EQ("1100", s.labels[10].text);
  EXPECT_EQ(-75, s.ticks[0].pos);
}

TEST(RulerScale, TwentiethsOnlyOnWideHorizontalDivisionsAndOnEveryVerticalOne) {
  struct Case {
    bool vertical;
    int length;
    size_t ticksPerDivision;
  };
  // 100 pixels in the unit on `length` ruler pixels: one division `length` wide.
  const Case cases[] = {{false, 50, 10}, {false, 51, 20}, {true, 50, 20}, {true, 30, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.length);
    const RulerScale s = ComputeRulerScale(RulerGeometry{c.vertical, c.length, 19, kRulerPixels, 96, 0, 100});
    EXPECT_EQ(100, s.step);
    EXPECT_EQ(c.ticksPerDivision, s.ticks.size());
  }
}

TEST(RulerScale, NothingToScaleDrawsNothingAndEveryLoopEnds) {
  const RulerGeometry empty[] = {
      Horizontal(kRulerInches, 300, 0),        // no extent
      Horizontal(kRulerInches, 300, 2550, 0),  // no room
      Horizontal(kRulerInches, 0, 2550),       // no resolution
      Horizontal(999, 300, 2550),              // unknown unit
  };
  for (const RulerGeometry& g : empty) {
    const RulerScale s = ComputeRulerScale(g);
    EXPECT_EQ(0, s.step);
    EXPECT_TRUE(s.ticks.empty());
    EXPECT_TRUE(s.labels.empty());
  }
  // A ruler far too short for any label: the step stops growing once one
  // division spans the whole extent, without wrapping.
  const RulerGeometry tight[] = {
      Horizontal(kRulerPixels, 300, 65535, 1),
      Horizontal(kRulerInches, 65535, 65535, 2),
      Horizontal(kRulerCentimetres, 65535, 65535, 1, 65535),
      Horizontal(kRulerPoints, 1, 65535, 1),
  };
  for (const RulerGeometry& g : tight) {
    SCOPED_TRACE(::testing::Message() << "units " << g.units);
    const RulerScale s = ComputeRulerScale(g);
    EXPECT_GT(s.step, 0);
    EXPECT_GE(RulerUnitsToPixels(s.step, g.units, g.resolution), g.extent);
    EXPECT_LE(s.ticks.size(), 40u);
  }
}

// ------------------------------------------------------------ the windows

class Rulers : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::RegisterOwnClasses();
    corner = MakeChild(MRULER_CLASS_NAME, 0, 10, 10, 20, 20, parent.hwnd, 4110);
    hruler = MakeChild(HRULER_CLASS_NAME, 0, 30, 10, 170, 20, parent.hwnd, 4109);
    vruler = MakeChild(VRULER_CLASS_NAME, 0, 10, 30, 20, 170, parent.hwnd, 4108);
    ASSERT_NE(nullptr, corner);
    ASSERT_NE(nullptr, hruler);
    ASSERT_NE(nullptr, vruler);
  }

  // Every tick of the window's scale shows at its position near the outer
  // edge, the columns (rows) between them show the face.
  std::vector<bool> ExpectScaleOnScreen(HWND ruler, bool vertical) {
    RECT rc;
    GetClientRect(ruler, &rc);
    const int L = vertical ? rc.bottom : rc.right;
    RulerGeometry g;
    g.vertical = vertical;
    g.length = L;
    g.depth = vertical ? rc.right : rc.bottom - 1;
    g.units = static_cast<WORD>(SendMessageA(ruler, RM_GETUNITS, 0, 0));
    g.resolution = static_cast<WORD>(SendMessageA(ruler, RM_GETRESOLUTION, 0, 0));
    g.offset = static_cast<WORD>(SendMessageA(ruler, RM_GETOFFSET, 0, 0));
    g.extent = static_cast<WORD>(SendMessageA(ruler, RM_GETEXTENT, 0, 0));
    const RulerScale s = ComputeRulerScale(g);
    EXPECT_FALSE(s.ticks.empty());
    std::vector<bool> tick(L, false);
    for (const RulerTick& t : s.ticks)
      if (t.pos >= 0 && t.pos < L) tick[t.pos] = true;
    UpdateWindow(ruler);
    const int edge = (vertical ? rc.right : rc.bottom) - 2;  // inside the shadow line
    for (int p = 1; p < L - 1; ++p) {
      const COLORREF c = vertical ? PixelAt(ruler, edge, p) : PixelAt(ruler, p, edge);
      if (tick[p])
        EXPECT_EQ(RGB(0, 0, 0), c) << "tick at " << p;
      else
        EXPECT_TRUE(IsFace(c)) << "no tick at " << p;
    }
    return tick;
  }

  // Dark pixels of a horizontal ruler in the columns without a tick: the
  // labels.
  int LabelPixels(HWND ruler, int from, int to, const std::vector<bool>& tick) {
    RECT rc;
    GetClientRect(ruler, &rc);
    int n = 0;
    for (int x = from; x < to && x < rc.right - 1; ++x)
      for (int y = 1; y < rc.bottom - 1 && !tick[x]; ++y)
        if (!IsFace(PixelAt(ruler, x, y))) ++n;
    return n;
  }

  Recorder parent{true};
  HWND corner = nullptr, hruler = nullptr, vruler = nullptr;
};

TEST_F(Rulers, CreationSetsTheWordsAndTheMessagesReadAndWriteThem) {
  // Horizontal: units, offset, resolution, extent; vertical: extent first.
  EXPECT_EQ(kRulerInches, GetWindowWord(hruler, 0));
  EXPECT_EQ(0, GetWindowWord(hruler, 2));
  EXPECT_EQ(96, GetWindowWord(hruler, 4));
  EXPECT_EQ(170, GetWindowWord(hruler, 6));
  EXPECT_EQ(170, GetWindowWord(vruler, 0));
  EXPECT_EQ(kRulerInches, GetWindowWord(vruler, 2));
  EXPECT_EQ(96, GetWindowWord(vruler, 6));
  HDC screen = GetDC(nullptr);
  const LRESULT dpi = MAKELONG(GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(dpi, SendMessageA(corner, RM_GETRESOLUTION, 0, 0));
  EXPECT_EQ(kRulerInches, SendMessageA(corner, RM_GETUNITS, 0, 0));

  for (HWND r : {hruler, vruler}) {
    EXPECT_EQ(0, SendMessageA(r, RM_SETUNITS, kRulerCentimetres, 0));
    EXPECT_EQ(0, SendMessageA(r, RM_SETOFFSET, 120, 0));
    EXPECT_EQ(0, SendMessageA(r, RM_SETRESOLUTION, 300, 0));
    EXPECT_EQ(0, SendMessageA(r, RM_SETEXTENT, 2550, 0));
    EXPECT_EQ(kRulerCentimetres, SendMessageA(r, RM_GETUNITS, 0, 0));
    EXPECT_EQ(120, SendMessageA(r, RM_GETOFFSET, 0, 0));
    EXPECT_EQ(300, SendMessageA(r, RM_GETRESOLUTION, 0, 0));
    EXPECT_EQ(2550, SendMessageA(r, RM_GETEXTENT, 0, 0));
    // A resolution of 0 is refused and changes nothing.
    EXPECT_EQ(-1, SendMessageA(r, RM_SETRESOLUTION, 0, 0));
    EXPECT_EQ(300, SendMessageA(r, RM_GETRESOLUTION, 0, 0));
  }
  // The corner box takes one resolution for both axes.
  EXPECT_EQ(0, SendMessageA(corner, RM_SETRESOLUTION, 200, 0));
  EXPECT_EQ(MAKELONG(200, 200), SendMessageA(corner, RM_GETRESOLUTION, 0, 0));
  EXPECT_EQ(0, SendMessageA(corner, RM_SETUNITS, kRulerPicas, 0));
  EXPECT_EQ(kRulerPicas, SendMessageA(corner, RM_GETUNITS, 0, 0));
}

TEST_F(Rulers, TheScaleFollowsUnitsAndExtentOnScreen) {
  for (HWND r : {hruler, vruler}) {
    SendMessageA(r, RM_SETRESOLUTION, 300, 0);
    SendMessageA(r, RM_SETEXTENT, 2550, 0);
    SendMessageA(r, RM_SETUNITS, kRulerPoints, 0);
  }
  SendMessageA(corner, RM_SETUNITS, kRulerPoints, 0);
  {
    SCOPED_TRACE("points");
    const std::vector<bool> ticks = ExpectScaleOnScreen(hruler, false);
    ExpectScaleOnScreen(vruler, true);
    // Labels stand in the divisions after the origin's, none in the first.
    EXPECT_EQ(0, LabelPixels(hruler, 1, 40, ticks));
    EXPECT_GT(LabelPixels(hruler, 40, 80, ticks), 0);
  }
  EXPECT_TRUE(uitest::Shot(parent.hwnd, "rulers_points.bmp"));

  for (HWND r : {hruler, vruler}) {
    SendMessageA(r, RM_SETUNITS, kRulerCentimetres, 0);
    SendMessageA(r, RM_SETEXTENT, 1200, 0);
  }
  SendMessageA(corner, RM_SETUNITS, kRulerCentimetres, 0);
  {
    SCOPED_TRACE("centimetres over four inches");
    ExpectScaleOnScreen(hruler, false);
    ExpectScaleOnScreen(vruler, true);
  }
  EXPECT_TRUE(uitest::Shot(parent.hwnd, "rulers_centimetres.bmp"));

  // No extent: the border alone.
  SendMessageA(hruler, RM_SETEXTENT, 0, 0);
  UpdateWindow(hruler);
  for (int x = 1; x < 169; ++x) EXPECT_TRUE(IsFace(PixelAt(hruler, x, 18))) << x;
}

TEST_F(Rulers, TheCornerBoxNamesKnownUnitsOnly) {
  auto inked = [&] {
    UpdateWindow(corner);
    int n = 0;
    for (int x = 1; x < 19; ++x)
      for (int y = 1; y < 19; ++y)
        if (!IsFace(PixelAt(corner, x, y))) ++n;
    return n;
  };
  for (WORD units = kRulerPixels; units <= kRulerPicas; ++units) {
    SendMessageA(corner, RM_SETUNITS, units, 0);
    EXPECT_GT(inked(), 0) << units;
  }
  SendMessageA(corner, RM_SETUNITS, 999, 0);
  EXPECT_EQ(0, inked());
  // The abbreviations come from this module's strings.
  char text[8];
  ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), 17, text, sizeof text), 0);
  EXPECT_STREQ("in", text);
}

TEST_F(Rulers, TheWindowObjectsSendTheSettersAndKeepTheDialogFontAway) {
  CHRulerWnd h;
  CVRulerWnd v;
  ASSERT_TRUE(h.SubclassWindow(hruler));
  ASSERT_TRUE(v.SubclassWindow(vruler));
  h.SetUnits(kRulerMillimetres);
  h.SetResolution(600);
  h.SetExtent(5100);
  v.SetResolution(0);  // refused by the ruler
  EXPECT_EQ(kRulerMillimetres, SendMessageA(hruler, RM_GETUNITS, 0, 0));
  EXPECT_EQ(600, SendMessageA(hruler, RM_GETRESOLUTION, 0, 0));
  EXPECT_EQ(5100, SendMessageA(hruler, RM_GETEXTENT, 0, 0));
  EXPECT_EQ(96, SendMessageA(vruler, RM_GETRESOLUTION, 0, 0));
  EXPECT_EQ(0, SendMessageA(hruler, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), 0));
  h.UnsubclassWindow();
  v.UnsubclassWindow();
}

// ------------------------------------------------------------ registration

TEST(ControlClasses, ALibraryFreedAndLoadedAgainRegistersAfresh) {
  // This program's own registrations go first, so the library's are seen.
  afx::UnregisterWindowClasses();
  const char* names[] = {HRULER_CLASS_NAME, VRULER_CLASS_NAME, MRULER_CLASS_NAME, SPIN_CLASS_NAME};
  for (const char* n : names) ASSERT_FALSE(uitest::ClassExists(n)) << n;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HMODULE dll = LoadLibraryA("zbuitest.dll");
    ASSERT_NE(nullptr, dll);
    auto registerControls = reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(dll, "ZBUI_REGISTER"));
    ASSERT_NE(nullptr, registerControls);
    ASSERT_TRUE(registerControls());
    ASSERT_TRUE(registerControls());  // the second call finds them registered
    Recorder parent;
    for (const char* n : names) {
      HWND w = MakeChild(n, 0, 0, 0, 40, 20, parent.hwnd, 1);
      ASSERT_NE(nullptr, w) << n;
      EXPECT_EQ(reinterpret_cast<ULONG_PTR>(dll), GetClassLongPtrA(w, GCLP_HMODULE)) << n;
      // Each answers from the library's procedure.
      const LRESULT units = SendMessageA(w, WM_USER + 5, 0, 0);
      const LRESULT answer = n == std::string(SPIN_CLASS_NAME) ? SendMessageA(w, SPM_GETRANGE, 0, 0) : units;
      EXPECT_EQ(n == std::string(SPIN_CLASS_NAME) ? MAKELONG(0, 100) : kRulerInches, answer) << n;
      DestroyWindow(w);
    }
    ASSERT_TRUE(FreeLibrary(dll));
    for (const char* n : names) EXPECT_FALSE(uitest::ClassExists(n)) << n;
  }
}

}  // namespace
