#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devframe/slider.h"
#include "test_windows.h"

namespace {

class Slider : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterSliderBarClass()); }
  void TearDown() override { EXPECT_EQ(0, afx::UnregisterWindowClasses()); }

  HWND Make(DWORD style, int x, int y, int w, int h, HWND parent, int id = 101) {
    return MakeChild(SLIDER_CLASS, style, x, y, w, h, parent, id);
  }
};

struct GeometryCase {
  int width, height;
  bool vertical;
  int across, along, acrossThumb, half, edge;
};

TEST(SliderGeometry, ThumbSizeAndChannelEdgeFollowTheExtentAcross) {
  const GeometryCase cases[] = {
      // A = 22 is not above 22: the small thumb.
      {124, 23, false, 22, 10, 10, 5, 22 - 0 - 10 - 2},
      {124, 22, false, 21, 10, 10, 5, 21 - 1 - 10 - 2},
      {124, 24, false, 23, 15, 14, 7, 23 - 1 - 14 - 2},
      {124, 30, false, 29, 15, 14, 7, 29 - 1 - 14 - 2},
      {124, 31, false, 30, 15, 14, 7, 30 - 0 - 14 - 2},
      {20, 100, true, 19, 10, 10, 5, 19 - 1 - 10 - 2},
      {30, 100, true, 29, 15, 14, 7, 29 - 1 - 14 - 2},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SliderGeometry g = SliderGeometryFor(c.width, c.height, c.vertical);
    EXPECT_EQ(c.across, g.across);
    EXPECT_EQ(c.along, g.thumbAlong);
    EXPECT_EQ(c.acrossThumb, g.thumbAcross);
    EXPECT_EQ(c.half, g.half);
    EXPECT_EQ(c.edge, g.channelEdge);
  }
}

TEST(SliderGeometry, ValuesMapOntoTheTrackMinimumLeftOrBottom) {
  SliderGeometry h = SliderGeometryFor(124, 23, false);  // half 5, track 114
  EXPECT_EQ(5, SliderValuePixel(h, 0, 0, 100));
  EXPECT_EQ(5 + 57, SliderValuePixel(h, 50, 0, 100));
  EXPECT_EQ(5 + 114, SliderValuePixel(h, 100, 0, 100));
  EXPECT_EQ(5 + 114 / 2, SliderValuePixel(h, 0, -100, 100));
  SliderGeometry v = SliderGeometryFor(20, 100, true);  // half 5, track 90
  EXPECT_EQ(4, SliderValuePixel(v, 100, 0, 100));
  EXPECT_EQ(4 + 90, SliderValuePixel(v, 0, 0, 100));
  EXPECT_EQ(4 + 45, SliderValuePixel(v, 50, 0, 100));
}

TEST(SliderGeometry, NiceStepTable) {
  struct {
    int pixels, count, step;
  } cases[] = {
      {300, 101, 2},  {1000, 101, 1}, {110, 256, 8},  {200, 256, 4},  {50, 256, 16},
      {50, 101, 10},  {20, 101, 25},  {10, 101, 50},  {10, 1001, 100}, {5, 0, 1},
      {400, 256, 2},  {768, 256, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.step, SliderNiceStep(c.pixels, c.count)) << c.pixels << " pixels, " << c.count << " values";
}

// Ticks of a range whose nice step divides both spacings: the tick of
// value v is long at the majors (and the last tick), middle at the minors.
void ExpectTicks(int length, int n, int step, int minor, int major) {
  SCOPED_TRACE("range " + std::to_string(n) + " on " + std::to_string(length));
  ASSERT_EQ(step, SliderNiceStep(length, n + 1));
  const int depth = 9;
  std::vector<SliderTick> ticks = SliderTickMarks(length, n, depth);
  const int k = (n == 255 ? 256 : n) / step;
  ASSERT_EQ(static_cast<size_t>(k + 1), ticks.size());
  for (int i = 0; i <= k; ++i) {
    const int value = i * step;
    const int expected = i == k || value % major == 0 ? depth : value % minor == 0 ? 2 * (depth / 3) : depth / 3;
    EXPECT_EQ(expected, ticks[i].length) << "tick " << i << " value " << value;
    EXPECT_EQ(length * i / k, ticks[i].offset);
  }
}

TEST(SliderTicks, MajorAndMinorSpacingByRange) {
  ExpectTicks(400, 255, 2, 16, 64);  // nice step up to 4: minors every 16
  ExpectTicks(110, 255, 8, 32, 64);  // coarser steps: minors every 32
  ExpectTicks(200, 100, 2, 10, 50);
  ExpectTicks(600, 360, 2, 30, 60);
  ExpectTicks(1600, 1000, 2, 50, 250);
}

TEST(SliderTicks, TinyTracksStillEndWithOneLongTick) {
  std::vector<SliderTick> ticks = SliderTickMarks(2, 3, 6);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(6, ticks.back().length);
  EXPECT_EQ(2, ticks.back().offset);
  EXPECT_FALSE(SliderTickMarks(10, 0, 6).empty());  // an empty range counts as 1
}

TEST(SliderTracking, DraggingSnapsToTheValueUnderThePointerPreferringNiceSteps) {
  for (int height : {23, 30}) {
    SliderGeometry g = SliderGeometryFor(124, height, false);
    const int length = 124 - 2 * g.half, n = 255, step = SliderNiceStep(length, n + 1);
    SCOPED_TRACE("half " + std::to_string(g.half) + " step " + std::to_string(step));
    std::set<int> seen;
    for (int x = g.half; x <= 124 - g.half; ++x) {
      const int d = x - g.half;
      int v;
      ASSERT_TRUE(SliderTrackValue(g, 0, 255, x, 0, &v));
      std::vector<int> here;
      for (int u = 0; u <= 255; ++u)
        if (u * length / n == d) here.push_back(u);
      if (here.empty()) continue;
      EXPECT_EQ(d, v * length / n) << "x " << x;
      bool niceHere = false;
      for (int u : here) niceHere |= u % step == 0;
      if (niceHere) {
        EXPECT_EQ(0, v % step) << "x " << x << " value " << v;
      }
      seen.insert(v);
    }
    EXPECT_EQ(1u, seen.count(0));
    EXPECT_EQ(1u, seen.count(255));
  }
}

TEST(SliderTracking, FewValuesRoundToTheNearestAndClampAtTheEnds) {
  SliderGeometry g = SliderGeometryFor(124, 23, false);  // half 5, track 114
  int v;
  ASSERT_TRUE(SliderTrackValue(g, 0, 10, 5, 0, &v));
  EXPECT_EQ(0, v);
  ASSERT_TRUE(SliderTrackValue(g, 0, 10, 5 + 114, 0, &v));
  EXPECT_EQ(10, v);
  ASSERT_TRUE(SliderTrackValue(g, 0, 10, 5 + 57, 0, &v));
  EXPECT_EQ(5, v);
  ASSERT_TRUE(SliderTrackValue(g, 0, 10, -50, 0, &v));
  EXPECT_EQ(0, v);
  ASSERT_TRUE(SliderTrackValue(g, 0, 10, 500, 0, &v));
  EXPECT_EQ(10, v);
  ASSERT_TRUE(SliderTrackValue(g, 20, 30, 5 + 57, 0, &v));
  EXPECT_EQ(25, v);
  // A range of one value switches at half the track; an empty range or
  // track gives nothing.
  ASSERT_TRUE(SliderTrackValue(g, 0, 1, 5 + 56, 0, &v));
  EXPECT_EQ(0, v);
  ASSERT_TRUE(SliderTrackValue(g, 0, 1, 5 + 58, 0, &v));
  EXPECT_EQ(1, v);
  EXPECT_FALSE(SliderTrackValue(g, 7, 7, 50, 0, &v));
  EXPECT_FALSE(SliderTrackValue(SliderGeometryFor(10, 23, false), 0, 100, 5, 0, &v));
  // Vertical: the minimum at the bottom.
  SliderGeometry vg = SliderGeometryFor(20, 100, true);  // half 5, track 90
  ASSERT_TRUE(SliderTrackValue(vg, 0, 10, 0, 100 - 5, &v));
  EXPECT_EQ(0, v);
  ASSERT_TRUE(SliderTrackValue(vg, 0, 10, 0, 5, &v));
  EXPECT_EQ(10, v);
}

TEST_F(Slider, CreationSetsRangePositionAndColours) {
  Recorder parent;
  HWND s = Make(0x0200, 10, 10, 124, 23, parent.hwnd);
  ASSERT_NE(nullptr, s);
  short lo = -1, hi = -1;
  SliderGetRange(s, &lo, &hi);
  EXPECT_EQ(0, lo);
  EXPECT_EQ(100, hi);
  EXPECT_EQ(0, SliderGetPos(s));
  EXPECT_EQ(0, GetWindowLongA(s, SLIDER_EXTRA_LOW));
  EXPECT_EQ(0xFFFFFF, GetWindowLongA(s, SLIDER_EXTRA_HIGH));
  EXPECT_EQ(DLGC_WANTARROWS, SendMessageA(s, WM_GETDLGCODE, 0, 0));
  WNDCLASSA cls;
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), SLIDER_CLASS, &cls));
  EXPECT_EQ(SLIDER_EXTRA_BYTES, cls.cbWndExtra);
  EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS), cls.style);
  EXPECT_EQ(reinterpret_cast<void*>(SLIDERBARWNDPROC), reinterpret_cast<void*>(cls.lpfnWndProc));
}

TEST_F(Slider, AVerticalSliderGrowsByAThumbAndMovesUpByHalfOfIt) {
  Recorder parent;
  HWND s = Make(SLIDER_VERTICAL | 0x0200, 30, 50, 20, 100, parent.hwnd);
  RECT r;
  GetWindowRect(s, &r);
  MapWindowPoints(HWND_DESKTOP, parent.hwnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(30, r.left);
  EXPECT_EQ(20, r.right - r.left);
  EXPECT_EQ(50 - 5, r.top);
  EXPECT_EQ(2 * 5 + 100 - 1, r.bottom - r.top);
}

TEST_F(Slider, FunctionsStoreInExtraBytesAndAnswerOldValues) {
  Recorder parent;
  HWND s = Make(0x0200, 10, 10, 124, 23, parent.hwnd);
  SliderSetRange(s, -20, 300, FALSE);
  EXPECT_EQ(-20, static_cast<short>(GetWindowWord(s, SLIDER_EXTRA_MIN)));
  EXPECT_EQ(300, static_cast<short>(GetWindowWord(s, SLIDER_EXTRA_MAX)));
  EXPECT_EQ(0, SliderSetPos(s, 42, TRUE));
  EXPECT_EQ(42, SliderSetPos(s, 42, TRUE));
  EXPECT_EQ(42, SliderSetPos(s, -7, FALSE));
  EXPECT_EQ(-7, SliderGetPos(s));
  EXPECT_EQ(static_cast<COLORREF>(0xFFFFFF), SliderSetColors(s, RGB(1, 2, 3), RGB(4, 5, 6), TRUE));
  EXPECT_EQ(RGB(4, 5, 6), SliderSetColors(s, 0, 0, FALSE));
  EXPECT_TRUE(parent.got.empty());  // the functions notify nobody
  // A null handle beeps and does nothing.
  EXPECT_EQ(0, SliderSetPos(nullptr, 5, TRUE));
  EXPECT_EQ(0, SliderGetPos(nullptr));
  EXPECT_EQ(0, SliderGetTrackPos(nullptr));
  short lo = 9, hi = 9;
  SliderGetRange(nullptr, &lo, &hi);
  EXPECT_EQ(9, lo);
  SliderSetRange(nullptr, 1, 2, TRUE);
}

struct KeyCase {
  WPARAM key;
  int code;  // -1: nothing sent
};

TEST_F(Slider, KeysBecomeScrollCodesWithTheSliderInLParam) {
  Recorder parent;
  HWND s = Make(0x0200, 10, 10, 124, 23, parent.hwnd);
  const KeyCase cases[] = {{VK_LEFT, SB_LINEDOWN}, {VK_DOWN, SB_LINEDOWN}, {VK_UP, SB_LINEUP},
                           {VK_RIGHT, SB_LINEUP},  {VK_PRIOR, SB_PAGEUP},  {VK_NEXT, SB_PAGEDOWN},
                           {VK_END, SB_BOTTOM},    {VK_HOME, SB_TOP},      {'A', -1},
                           {VK_SPACE, -1}};
  for (const KeyCase& c : cases) {
    parent.got.clear();
    EXPECT_EQ(0, SendMessageA(s, WM_KEYDOWN, c.key, 0));
    if (c.code < 0) {
      EXPECT_TRUE(parent.got.empty()) << c.key;
      continue;
    }
    ASSERT_EQ(1u, parent.got.size()) << c.key;
    EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), parent.got[0].message);
    EXPECT_EQ(c.code, LOWORD(parent.got[0].wParam)) << c.key;
    EXPECT_EQ(reinterpret_cast<LPARAM>(s), parent.got[0].lParam);
  }
  parent.got.clear();
  SendMessageA(s, WM_KEYUP, VK_LEFT, 0);
  ASSERT_EQ(1u, parent.got.size());
  EXPECT_EQ(SB_ENDSCROLL, LOWORD(parent.got[0].wParam));
  EXPECT_EQ(reinterpret_cast<LPARAM>(s), parent.got[0].lParam);
  EXPECT_EQ(0, SliderGetPos(s));  // the slider itself does not move
}

TEST_F(Slider, AVerticalSliderReportsWithVScroll) {
  Recorder parent;
  HWND s = Make(SLIDER_VERTICAL | 0x0200, 10, 10, 20, 100, parent.hwnd);
  SendMessageA(s, WM_KEYDOWN, VK_UP, 0);
  SendMessageA(s, WM_KEYUP, VK_UP, 0);
  ASSERT_EQ(2u, parent.got.size());
  EXPECT_EQ(static_cast<UINT>(WM_VSCROLL), parent.got[0].message);
  EXPECT_EQ(SB_LINEUP, LOWORD(parent.got[0].wParam));
  EXPECT_EQ(static_cast<UINT>(WM_VSCROLL), parent.got[1].message);
  EXPECT_EQ(SB_ENDSCROLL, LOWORD(parent.got[1].wParam));
}

TEST_F(Slider, TabEnterEscapeAndSystemKeysGoToTheParent) {
  Recorder parent(true);
  HWND s = Make(0x0200, 10, 10, 124, 23, parent.hwnd);
  for (WPARAM key : {VK_TAB, VK_RETURN, VK_ESCAPE}) {
    SetFocus(s);
    parent.got.clear();
    SendMessageA(s, WM_KEYDOWN, key, 0x1234);
    ASSERT_EQ(1u, parent.got.size());
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), parent.got[0].message);
    EXPECT_EQ(key, parent.got[0].wParam);
    EXPECT_EQ(0x1234, parent.got[0].lParam);
    EXPECT_EQ(parent.hwnd, GetFocus());
  }
  parent.got.clear();
  SendMessageA(s, WM_SYSKEYDOWN, 'X', 0x20000000);
  ASSERT_EQ(1u, parent.got.size());
  EXPECT_EQ(static_cast<UINT>(WM_SYSKEYDOWN), parent.got[0].message);
  EXPECT_EQ(static_cast<WPARAM>('X'), parent.got[0].wParam);
}

TEST_F(Slider, ClickDragAndReleaseReportTrackPositionsAndEndScroll) {
  Recorder parent(true);
  HWND s = Make(0x0200, 10, 10, 124, 30, parent.hwnd);  // half 7, track 110
  SliderSetRange(s, 0, 255, FALSE);
  SliderSetPos(s, 128, FALSE);
  // The thumb centre of 128 is at 7 + 128 * 110 / 255 = 62; grabbing it two
  // pixels left of centre keeps the value.
  SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 20));
  EXPECT_EQ(s, GetCapture());
  EXPECT_EQ(s, GetFocus());
  ASSERT_EQ(1u, parent.got.size());
  EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), parent.got[0].message);
  EXPECT_EQ(SB_THUMBTRACK, LOWORD(parent.got[0].wParam));
  EXPECT_EQ(reinterpret_cast<LPARAM>(s), parent.got[0].lParam);
  EXPECT_EQ(128, SliderGetTrackPos(s));
  EXPECT_EQ(128, static_cast<short>(HIWORD(parent.got[0].wParam)));
  // Moving keeps the grab offset: pointer 93 stands for pixel 95, d = 88.
  SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(93, 20));
  int expected;
  ASSERT_TRUE(SliderTrackValue(SliderGetGeometry(s), 0, 255, 95, 20, &expected));
  EXPECT_EQ(expected, SliderGetTrackPos(s));
  EXPECT_EQ(88, expected * 110 / 255);
  EXPECT_EQ(2u, parent.got.size());
  // Releasing tracks once more and ends the scroll; the position is the
  // parent's to set.
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(98, 20));
  EXPECT_EQ(nullptr, GetCapture());
  ASSERT_EQ(4u, parent.got.size());
  EXPECT_EQ(SB_THUMBTRACK, LOWORD(parent.got[2].wParam));
  EXPECT_EQ(SB_ENDSCROLL, LOWORD(parent.got[3].wParam));
  EXPECT_EQ(reinterpret_cast<LPARAM>(s), parent.got[3].lParam);
  EXPECT_EQ(128, SliderGetPos(s));
  // Without the capture, moves and releases send nothing.
  parent.got.clear();
  SendMessageA(s, WM_MOUSEMOVE, 0, MAKELPARAM(30, 20));
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(30, 20));
  EXPECT_TRUE(parent.got.empty());
}

TEST_F(Slider, ClickingAwayFromTheThumbJumpsToThePointer) {
  Recorder parent(true);
  HWND s = Make(0x0200, 10, 10, 124, 30, parent.hwnd);
  SliderSetRange(s, 0, 100, FALSE);
  SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7 + 55, 20));
  EXPECT_EQ(50, SliderGetTrackPos(s));
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(7 + 55, 20));
}

TEST_F(Slider, AnEmptyRangeSendsNoTrackingOnlyTheEnd) {
  Recorder parent(true);
  HWND s = Make(0x0200, 10, 10, 124, 30, parent.hwnd);
  SliderSetRange(s, 40, 40, FALSE);
  SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 20));
  SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 20));
  EXPECT_TRUE(parent.got.empty());
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(70, 20));
  ASSERT_EQ(1u, parent.got.size());
  EXPECT_EQ(SB_ENDSCROLL, LOWORD(parent.got[0].wParam));
}

TEST_F(Slider, PaintingShowsChannelTicksAndThumb) {
  Recorder parent(true);
  HWND s = Make(0x1200, 10, 10, 124, 30, parent.hwnd);  // red gradient, large thumb
  SliderSetRange(s, 0, 100, TRUE);
  SliderSetPos(s, 0, TRUE);
  InvalidateRect(s, nullptr, TRUE);
  const SliderGeometry g = SliderGetGeometry(s);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Channel: black at the minimum end, red at the maximum end.
  COLORREF low = PixelAt(s, g.half + 2, g.channelEdge / 2);
  COLORREF high = PixelAt(s, 124 - g.half - 2, g.channelEdge / 2);
  EXPECT_LT(GetRValue(low), 40);
  EXPECT_GT(GetRValue(high), 200);
  EXPECT_EQ(0, GetGValue(high));
  // The first tick is the full depth from the channel outwards, in the
  // button-text colour; between ticks lies the button face.
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), PixelAt(s, g.half, g.channelEdge + 1));
  // The thumb of 0 is drawn over the left end: light on its left edge, dark
  // on its right edge, the button face inside.
  const int y = g.channelEdge + 2 + g.thumbAcross - 3;
  auto expectThumbAt = [&](int centre) {
    EXPECT_EQ(RGB(255, 255, 255), PixelAt(s, centre - g.half, y)) << centre;
    EXPECT_EQ(RGB(0, 0, 0), PixelAt(s, centre + g.half, y)) << centre;
    EXPECT_EQ(face, PixelAt(s, centre, y)) << centre;
  };
  expectThumbAt(g.half);
  EXPECT_EQ(face, PixelAt(s, 60, y));
  // Moving the thumb erases it at its old place.
  SliderSetPos(s, 50, TRUE);
  EXPECT_EQ(face, PixelAt(s, 0, y));
  expectThumbAt(SliderValuePixel(g, 50, 0, 100));
}

TEST_F(Slider, AnEmptyRangeDrawsOnlyTheChannel) {
  Recorder parent(true);
  HWND s = Make(0x0900, 10, 10, 124, 30, parent.hwnd);  // black channel
  SliderSetRange(s, 5, 5, TRUE);
  InvalidateRect(s, nullptr, TRUE);
  const SliderGeometry g = SliderGetGeometry(s);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(RGB(0, 0, 0), PixelAt(s, 60, g.channelEdge / 2));
  for (int x = 0; x < 124; x += 3) {
    EXPECT_EQ(face, PixelAt(s, x, g.channelEdge + 1)) << x;
    EXPECT_EQ(face, PixelAt(s, x, g.channelEdge + 2 + g.thumbAcross / 2)) << x;
  }
}

TEST_F(Slider, SliderBarSetPosFillsTheBuddyAndAlwaysSendsHScroll) {
  Recorder parent(true);
  HWND v = Make(SLIDER_VERTICAL | 0x0200, 10, 10, 20, 100, parent.hwnd, 7);
  HWND edit = MakeChild("EDIT", WS_BORDER, 100, 10, 40, 20, parent.hwnd, 8);
  CSliderBar slider;
  CEdit buddy;
  ASSERT_TRUE(slider.SubclassWindow(v));
  ASSERT_TRUE(buddy.Attach(edit));
  slider.SetBuddy(&buddy);
  slider.SetPos(42, TRUE);
  EXPECT_EQ(42, SliderGetPos(v));
  EXPECT_EQ("42", buddy.GetWindowText());
  std::vector<Recorded> scrolls = parent.Of(WM_HSCROLL);
  ASSERT_EQ(1u, scrolls.size());
  EXPECT_TRUE(parent.Of(WM_VSCROLL).empty());
  EXPECT_EQ(SB_ENDSCROLL, LOWORD(scrolls[0].wParam));
  EXPECT_EQ(reinterpret_cast<LPARAM>(v), scrolls[0].lParam);
  // The dialog initialisation sets range and position and fills the buddy,
  // silently.
  parent.got.clear();
  CSliderBar::InitDlgSlider(parent.hwnd, 7, 10, 20, 15, &slider);
  short lo, hi;
  SliderGetRange(v, &lo, &hi);
  EXPECT_EQ(10, lo);
  EXPECT_EQ(20, hi);
  EXPECT_EQ(15, SliderGetPos(v));
  EXPECT_EQ("15", buddy.GetWindowText());
  EXPECT_TRUE(parent.Of(WM_HSCROLL).empty());
  EXPECT_TRUE(parent.Of(WM_VSCROLL).empty());
  buddy.Detach();
}

}  // namespace
