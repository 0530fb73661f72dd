#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

TEST(SpinLogic, ArrowUnderAPoint) {
  struct Case {
    DWORD style;
    int x, y;
    WORD arrow;
  };
  // A 12 x 20 control.
  const Case cases[] = {
      {SPS_VERTICAL, 6, 0, kSpinIncrement}, {SPS_VERTICAL, 6, 9, kSpinIncrement},
      {SPS_VERTICAL, 6, 10, kSpinDecrement}, {SPS_VERTICAL, 0, 19, kSpinDecrement},
      {0, 5, 10, kSpinDecrement}, {0, 6, 10, kSpinIncrement}, {0, 11, 0, kSpinIncrement},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.arrow, SpinArrowAt(c.style, 12, 20, c.x, c.y)) << c.style << " " << c.x << "," << c.y;
}

TEST(SpinLogic, StepsStopOrWrapAtTheEnds) {
  struct Case {
    short pos;
    WORD arrow;
    bool wrap;
    short next;
  };
  const Case cases[] = {
      {50, kSpinIncrement, false, 51}, {100, kSpinIncrement, false, 100}, {100, kSpinIncrement, true, 0},
      {50, kSpinDecrement, false, 49}, {0, kSpinDecrement, false, 0},     {0, kSpinDecrement, true, 100},
      {50, kSpinNone, true, 50},       {150, kSpinIncrement, false, 150}, {150, kSpinDecrement, false, 149},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.next, SpinStep(c.pos, 0, 100, c.arrow, c.wrap)) << c.pos << " " << c.arrow << " " << c.wrap;
}

class Spin : public ::testing::Test {
 protected:
  void SetUp() override { uitest::RegisterOwnClasses(); }

  HWND Make(DWORD style, int id = 4404) {
    HWND h = MakeChild(SPIN_CLASS_NAME, style, 10 + 20 * made++, 10, 12, 20, parent.hwnd, id);
    EXPECT_NE(nullptr, h);
    return h;
  }
  static void Press(HWND h, int x, int y) { SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  static void Tick(HWND h, int n = 1) {
    for (int i = 0; i < n; ++i) SendMessageA(h, WM_TIMER, 1, 0);
  }
  size_t Steps() const { return parent.Of(WM_COMMAND).size(); }

  Recorder parent{true};
  int made = 0;
};

TEST_F(Spin, RangeAndPositionLiveInTheWindowWords) {
  HWND h = Make(SPS_VERTICAL);
  EXPECT_EQ(MAKELONG(0, 100), SendMessageA(h, SPM_GETRANGE, 0, 0));
  EXPECT_EQ(MAKELONG(0, 100), GetWindowLongA(h, 0));
  EXPECT_EQ(50, SendMessageA(h, SPM_GETPOS, 0, 0));
  EXPECT_EQ(DLGC_WANTARROWS, SendMessageA(h, WM_GETDLGCODE, 0, 0));
  // The position is clamped to the range; the previous one is the answer.
  EXPECT_EQ(50, SendMessageA(h, SPM_SETPOS, 150, 0));
  EXPECT_EQ(100, SendMessageA(h, SPM_GETPOS, 0, 0));
  EXPECT_EQ(100, SendMessageA(h, SPM_SETPOS, static_cast<WPARAM>(-5), 0));
  EXPECT_EQ(0, SendMessageA(h, SPM_GETPOS, 0, 0));
  // A new range leaves the position alone until the next step.
  SendMessageA(h, SPM_SETPOS, 80, 0);
  EXPECT_EQ(MAKELONG(0, 100), SendMessageA(h, SPM_SETRANGE, 0, MAKELONG(-10, 20)));
  EXPECT_EQ(MAKELONG(-10, 20), SendMessageA(h, SPM_GETRANGE, 0, 0));
  EXPECT_EQ(80, SendMessageA(h, SPM_GETPOS, 0, 0));
  Press(h, 6, 15);  // decrement
  Tick(h);
  SendMessageA(h, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(79, SendMessageA(h, SPM_GETPOS, 0, 0));
  EXPECT_EQ(1u, Steps());
  EXPECT_EQ(0u, parent.Of(WM_USER + 4).size());  // nothing but WM_COMMAND reached the parent
  // The window object sends the same messages.
  CSpinWnd spin;
  ASSERT_TRUE(spin.Attach(h));
  spin.SetRange(-300, 300);
  spin.SetPos(-301);
  EXPECT_EQ(-300, spin.GetPos());
  EXPECT_EQ(MAKELONG(-300, 300), SendMessageA(h, SPM_GETRANGE, 0, 0));
  spin.Detach();
}

TEST_F(Spin, HoldingAnArrowStepsOncePerTickAndNotifiesEachStep) {
  HWND h = Make(SPS_VERTICAL, 4405);
  Press(h, 6, 2);  // increment
  EXPECT_EQ(h, GetCapture());
  EXPECT_EQ(kSpinIncrement, GetWindowWord(h, 6));
  EXPECT_EQ(0u, Steps());  // the first step comes with the first tick
  Tick(h, 20);             // a second's worth
  EXPECT_EQ(70, SendMessageA(h, SPM_GETPOS, 0, 0));
  const auto steps = parent.Of(WM_COMMAND);
  ASSERT_EQ(20u, steps.size());
  for (const Recorded& r : steps) {
    EXPECT_EQ(MAKEWPARAM(4405, SPN_STEP), r.wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(h), r.lParam);
  }
  EXPECT_TRUE(uitest::Shot(parent.hwnd, "spin_pressed.bmp"));
  // Sliding onto the other arrow turns the direction without a new press.
  SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 15));
  Tick(h, 5);
  EXPECT_EQ(65, SendMessageA(h, SPM_GETPOS, 0, 0));
  SendMessageA(h, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(kSpinNone, GetWindowWord(h, 6));
  Tick(h, 3);  // a late tick does nothing
  EXPECT_EQ(65, SendMessageA(h, SPM_GETPOS, 0, 0));
  EXPECT_EQ(25u, Steps());
  // A click shorter than a tick changes nothing.
  Press(h, 6, 2);
  SendMessageA(h, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(65, SendMessageA(h, SPM_GETPOS, 0, 0));
  EXPECT_EQ(25u, Steps());
}

TEST_F(Spin, AtAnEndOnlyAWrappingControlMovesOn) {
  HWND plain = Make(SPS_VERTICAL);
  HWND wrapping = Make(SPS_VERTICAL | SPS_WRAP);
  for (HWND h : {plain, wrapping}) {
    SendMessageA(h, SPM_SETPOS, 100, 0);
    Press(h, 6, 2);
    Tick(h);
    SendMessageA(h, WM_LBUTTONUP, 0, 0);
  }
  EXPECT_EQ(100, SendMessageA(plain, SPM_GETPOS, 0, 0));
  EXPECT_EQ(0, SendMessageA(wrapping, SPM_GETPOS, 0, 0));
  ASSERT_EQ(1u, Steps());
  EXPECT_EQ(reinterpret_cast<LPARAM>(wrapping), parent.Of(WM_COMMAND)[0].lParam);
  // And back over the lower end.
  Press(wrapping, 6, 15);
  Tick(wrapping);
  SendMessageA(wrapping, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(100, SendMessageA(wrapping, SPM_GETPOS, 0, 0));
}

TEST_F(Spin, LeavingTheControlEndsThePressForGood) {
  HWND h = Make(0);  // horizontal: decrement on the left
  Press(h, 9, 10);   // increment
  Tick(h, 2);
  EXPECT_EQ(52, SendMessageA(h, SPM_GETPOS, 0, 0));
  SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 10));
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(kSpinNone, GetWindowWord(h, 6));
  SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 10));  // back inside
  Tick(h, 3);
  EXPECT_EQ(52, SendMessageA(h, SPM_GETPOS, 0, 0));
  EXPECT_EQ(2u, Steps());
}

TEST_F(Spin, PaintsTheFaceWithBothArrowsAndThePressedOneShifted) {
  HWND v = Make(SPS_VERTICAL);
  HWND hz = Make(0);
  UpdateWindow(parent.hwnd);
  EXPECT_EQ(RGB(0, 0, 0), PixelAt(v, 6, 4));   // apex row of the up triangle (h/4 - 2 = 3)
  EXPECT_EQ(RGB(0, 0, 0), PixelAt(v, 6, 15));  // the down triangle
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelAt(v, 2, 6));
  EXPECT_EQ(RGB(0, 0, 0), PixelAt(hz, 3, 10));  // left triangle
  EXPECT_EQ(RGB(0, 0, 0), PixelAt(hz, 8, 10));  // right triangle
  EXPECT_TRUE(uitest::Shot(parent.hwnd, "spin_released.bmp"));
  // Pressed, the up triangle moves one pixel right and down.
  const COLORREF before = PixelAt(v, 6, 3);
  Press(v, 6, 2);
  EXPECT_NE(before, PixelAt(v, 6, 3));
  EXPECT_EQ(RGB(0, 0, 0), PixelAt(v, 7, 4));
  SendMessageA(v, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(before, PixelAt(v, 6, 3));
}

}  // namespace
