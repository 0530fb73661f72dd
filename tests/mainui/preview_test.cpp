// The preview as a child window of the test program: geometry, conversions
// and the crop-frame tracking driven by posted mouse messages.
#include <gtest/gtest.h>
#include <windows.h>

#include "preview.h"

// Rectangles compared and printed by the assertions (found by argument
// lookup in the global namespace, where RECT lives).
static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// A preview that counts the frames it reports.
class TestPreview : public CPreview {
 public:
  // Called by the preview itself. The tests read `last` to see the rectangle it reported, in bed
  // units.
  void OnFrameChanged(RECT r) override {
    ++changes;
    last = r;
  }
  int changes = 0;
  RECT last = {};
};

// Each test calls Make first, then SetBedAndFrame, and only then sends input. Mouse input is
// queued with Post and runs when Pump dispatches it, so the state is read after Pump or Drag
// returns.
class Preview : public ::testing::Test {
 protected:
  void Make(int width, int height) {
    m_parent = CreateWindowExA(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(nullptr, m_parent);
    HWND child = CreateWindowExA(0, PREVIEW_CLASS_NAME, "Preview", WS_CHILD | WS_VISIBLE, 10, 10, width, height,
                                 m_parent, reinterpret_cast<HMENU>(4636), nullptr, nullptr);
    ASSERT_NE(nullptr, child);
    ASSERT_TRUE(m_preview.SubclassWindow(child));
  }
  // Leftover messages are dispatched while the windows still exist. The IsWindow check is for a
  // test that closes the parent itself. Destroying the parent takes the child with it, and this
  // happens before the member m_preview is destructed.
  ~Preview() override {
    Pump();
    if (m_parent && IsWindow(m_parent)) DestroyWindow(m_parent);
  }
  // Dispatches everything queued (the tracking loop takes its share).
  int Pump() {
    // Returns the code of a WM_QUIT found in the queue, or -1 if there was none. The quit message
    // is not dispatched and does not stop the loop, so the queue is empty on return.
    MSG msg;
    int quit = -1;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = static_cast<int>(msg.wParam);
        continue;
      }
      DispatchMessageA(&msg);
    }
    return quit;
  }
  // MAKELPARAM keeps the low 16 bits of each coordinate, so a negative one such as -30 arrives
  // correctly only if the receiver reads the words as signed.
  void Post(UINT message, int x, int y) {
    PostMessageA(m_preview.GetSafeHwnd(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
  }
  // Hover at `from`, press, move through `path`, release.
  void Drag(POINT from, std::initializer_list<POINT> path) {
    // The whole gesture is queued before Pump runs, because the press starts a tracking loop that
    // takes the moves and the release from the queue itself. The release is posted at 0,0, while
    // the tests expect the edge where the last move put it.
    Post(WM_MOUSEMOVE, from.x, from.y);
    Post(WM_LBUTTONDOWN, from.x, from.y);
    for (POINT p : path) Post(WM_MOUSEMOVE, p.x, p.y);
    Post(WM_LBUTTONUP, 0, 0);
    Pump();
  }

  HWND m_parent = nullptr;
  TestPreview m_preview;
};

TEST_F(Preview, ThePortraitBedFillsTheHeightAndTheLandscapeBedTheWidth) {
  Make(200, 236);
  // The arguments are the handle size, the frame, then the bed. 9921 / 14031 is 0.7071, so a
  // height of 236 gives a width of 166.9, cut to 166. With the sides swapped the ratio stays short
  // over long, and the width of 200 gives a height of 141.
  m_preview.SetBedAndFrame(6, {0, 0, 9921, 14031}, {0, 0, 9921, 14031});
  EXPECT_NEAR(0.7071f, m_preview.GetAspect(), 1e-4);
  EXPECT_EQ((RECT{0, 0, 166, 236}), m_preview.GetBoundsRect());
  m_preview.SetBedAndFrame(6, {0, 0, 14031, 9921}, {0, 0, 14031, 9921});
  EXPECT_NEAR(0.7071f, m_preview.GetAspect(), 1e-4);
  EXPECT_EQ((RECT{0, 0, 200, 141}), m_preview.GetBoundsRect());
}

TEST_F(Preview, HandlesAreCappedAtTenPixels) {
  Make(200, 200);
  struct {
    int given, kept;
  } cases[] = {{6, 6}, {9, 9}, {10, 10}, {15, 10}};
  for (auto c : cases) {
    m_preview.SetBedAndFrame(c.given, {0, 0, 1200, 1200}, {0, 0, 1200, 1200});
    EXPECT_EQ(c.kept, m_preview.GetHandleSize()) << c.given;
  }
}

TEST_F(Preview, PixelsAndBedUnitsConvertBothWays) {
  Make(100, 100);
  m_preview.SetBedAndFrame(6, {0, 0, 1200, 1200}, {0, 0, 1200, 1200});
  // Right and bottom name the last pixel inside the frame, so 1200 units on 100 pixels end at 99.
  // The way back has to give 1200 again, not 99 * 12 = 1188.
  EXPECT_EQ((RECT{0, 0, 99, 99}), m_preview.GetTrackRect());
  m_preview.FrameToSelection();
  EXPECT_EQ((RECT{0, 0, 1200, 1200}), m_preview.GetFrameRect());
  EXPECT_EQ((RECT{0, 0, 1200, 1200}), m_preview.last);
}

TEST_F(Preview, AnEmptyBedDividesByNothing) {
  Make(100, 100);
  m_preview.SetBedAndFrame(6, {0, 0, 0, 0}, {0, 0, 0, 0});
  // No bed: the letter page's ratio sizes the image area.
  EXPECT_EQ((RECT{0, 0, 100, 77}), m_preview.GetBoundsRect());
  m_preview.FrameToSelection();
  EXPECT_EQ((RECT{0, 0, 0, 0}), m_preview.GetFrameRect());
}

TEST_F(Preview, ANewFrameIsConstrainedAgainstItselfNotTheOldFrame) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 600, 600}, {0, 0, 2400, 2400});
  EXPECT_EQ((RECT{0, 0, 49, 49}), m_preview.GetTrackRect());
  // The old frame ends at pixel 49 and the new one starts at 1500 * 200 / 2400 = 125. Limiting the
  // new left edge by the old right edge would pull it back to 49 or less.
  m_preview.SetFrame({1500, 1500, 2400, 2400});
  EXPECT_EQ((RECT{125, 125, 199, 199}), m_preview.GetTrackRect());
  EXPECT_EQ((RECT{1500, 1500, 2400, 2400}), m_preview.GetFrameRect());
}

TEST_F(Preview, HitZonesFollowTheFrame) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 1200, 1200}, {0, 0, 2400, 2400});  // frame (0,0,99,99)
  // The edge points lie 3 or 4 pixels inside the frame, within the 6-pixel handle size, and
  // halfway along a side, away from the corners. x = 250 is past the 200-pixel client area, while
  // 150,150 is inside it but beyond the frame.
  struct {
    POINT p;
    WORD zone;
  } cases[] = {{{50, 3}, kZoneTop},   {{50, 95}, kZoneBottom},      {{3, 50}, kZoneLeft},
               {{95, 50}, kZoneRight}, {{50, 50}, kZoneMove},       {{150, 150}, kZoneOutsideFrame},
               {{250, 50}, kZoneOutsideClient}};
  for (auto c : cases) EXPECT_EQ(c.zone, m_preview.HitTest(c.p)) << c.p.x << "," << c.p.y;
}

TEST_F(Preview, DraggingTheTopEdgeMovesItAndKeepsFortyPixels) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 2400, 2400}, {0, 0, 2400, 2400});
  ASSERT_EQ((RECT{0, 0, 199, 199}), m_preview.GetTrackRect());
  // The press is 3 pixels below the edge, yet the top ends at 60, not 57: the edge goes to the
  // pointer, without keeping the grab offset. In bed units that is 60 * 12 = 720.
  Drag({100, 3}, {{100, 50}, {100, 60}});
  EXPECT_FALSE(m_preview.IsTracking());
  EXPECT_EQ((RECT{0, 60, 199, 199}), m_preview.GetTrackRect());
  EXPECT_EQ((RECT{0, 720, 2400, 2400}), m_preview.GetFrameRect());
  EXPECT_GT(m_preview.changes, 0);
  // Down to 10 pixels above the bottom: it stops 40 above.
  Drag({100, 63}, {{100, 190}});
  // 199 - 40 = 159. The next drag therefore presses at 162, again 3 pixels inside the edge.
  EXPECT_EQ(159, m_preview.GetTrackRect().top);
  // Above the image area: it stops at the image top.
  Drag({100, 162}, {{100, -30}});
  EXPECT_EQ(0, m_preview.GetTrackRect().top);
}

TEST_F(Preview, MovingTheFrameAgainstTheRightSideKeepsItsWidth) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 1200, 1200}, {0, 0, 2400, 2400});
  ASSERT_EQ((RECT{0, 0, 99, 99}), m_preview.GetTrackRect());
  // The last move would carry the frame far past the image. Its right edge stops at 199, and the
  // width of 99 puts the left edge at 100.
  Drag({50, 50}, {{60, 50}, {300, 50}});
  EXPECT_EQ((RECT{100, 0, 199, 99}), m_preview.GetTrackRect());
}

TEST_F(Preview, ACornerHandleMovesTwoEdges) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 2400, 2400}, {0, 0, 2400, 2400});
  UpdateWindow(m_preview.GetSafeHwnd());  // the handles are where they were drawn
  Pump();
  // The press is 4 pixels in from the corner on both axes, so right and bottom both follow the
  // pointer.
  Drag({195, 195}, {{150, 120}});
  EXPECT_EQ((RECT{0, 0, 150, 120}), m_preview.GetTrackRect());
}

TEST_F(Preview, APressOutsideTheFrameChangesNothing) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 1200, 1200}, {0, 0, 2400, 2400});
  Drag({150, 150}, {{180, 180}, {190, 190}});
  EXPECT_EQ((RECT{0, 0, 99, 99}), m_preview.GetTrackRect());
}

TEST_F(Preview, AQuitDuringTrackingIsPostedAgainForTheApplication) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 2400, 2400}, {0, 0, 2400, 2400});
  Post(WM_MOUSEMOVE, 100, 3);
  Post(WM_LBUTTONDOWN, 100, 3);
  Post(WM_MOUSEMOVE, 100, 40);
  // No release is posted, so the quit has to end the tracking. Windows delivers WM_QUIT only after
  // the posted messages, so the move to 40 is handled first. If the tracking loop swallowed the
  // quit, Pump would return -1.
  PostQuitMessage(7);
  EXPECT_EQ(7, Pump());
  EXPECT_FALSE(m_preview.IsTracking());
  EXPECT_EQ(40, m_preview.GetTrackRect().top);
  EXPECT_NE(GetCapture(), m_preview.GetSafeHwnd());
}

TEST_F(Preview, TrackingEndsWhenADispatchedMessageDestroysTheWindow) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 2400, 2400}, {0, 0, 2400, 2400});
  HWND preview = m_preview.GetSafeHwnd();
  Post(WM_MOUSEMOVE, 100, 3);
  Post(WM_LBUTTONDOWN, 100, 3);
  // Queued between the press and the move, so the tracking loop is what dispatches it. Default
  // handling of WM_CLOSE destroys the parent and, with it, the preview.
  PostMessageA(m_parent, WM_CLOSE, 0, 0);
  Post(WM_MOUSEMOVE, 100, 40);
  Pump();
  EXPECT_FALSE(IsWindow(preview));
  EXPECT_FALSE(IsWindow(m_parent));
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(Preview, TheCursorFollowsTheZone) {
  Make(200, 200);
  m_preview.SetBedAndFrame(6, {0, 0, 1200, 1200}, {0, 0, 2400, 2400});
  struct {
    POINT p;
    DWORD cursor;
  } cases[] = {{{50, 3}, 32645}, {{3, 50}, 32644}, {{50, 50}, 32640}, {{150, 150}, 32515}};
  for (auto c : cases) {
    // Sent rather than posted, so the move has been handled when the call returns and no Pump is
    // needed.
    SendMessageA(m_preview.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(c.p.x, c.p.y));
    EXPECT_EQ(c.cursor, m_preview.GetCursorId());
  }
}

TEST_F(Preview, TheShownImageIsKeptWhenGivenAgain) {
  Make(100, 100);
  m_preview.SetBedAndFrame(6, {0, 0, 1200, 1200}, {0, 0, 1200, 1200});
  // Two 24-bit pixels take 6 bytes, padded to 8 a row, so two rows need 4 * 2 * 2 = 16 bytes after
  // the header.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 4 * 2 * 2);
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  h->biSize = sizeof *h;
  h->biWidth = 2;
  h->biHeight = 2;
  h->biPlanes = 1;
  h->biBitCount = 24;
  GlobalUnlock(dib);
  m_preview.SetPreviewDib(dib);
  // A setter that freed its current block before taking the new one would free the very block it
  // is given here. GlobalSize answers 0 for a handle that is no longer valid.
  m_preview.SetPreviewDib(dib);
  EXPECT_EQ(dib, m_preview.GetPreviewDib());
  EXPECT_NE(0u, GlobalSize(dib));  // still a live block
  // Forces a paint, so the kept block is really drawn from.
  m_preview.Invalidate(TRUE);
  UpdateWindow(m_preview.GetSafeHwnd());
}

// A whole-frame move on each axis: the leading edge stops at the image's
// last pixel (or its first), the trailing edge follows only when the
// leading one moved, and the frame keeps its size.
TEST(PreviewMove, EachAxisStopsAtTheImageAndKeepsTheFrameSize) {
  // The last pixels are 99 and 79. Moving 10..50 by 70 stops the right edge at 99, a step of 49,
  // so the left edge lands on 59.
  const RECT image = {0, 0, 100, 80};
  struct Case {
    RECT frame;
    int dx, dy;
    RECT moved;
  } const kCases[] = {
      {{10, 10, 50, 40}, 20, 0, {30, 10, 70, 40}},
      {{10, 10, 50, 40}, 70, 0, {59, 10, 99, 40}},
      {{10, 10, 50, 40}, -30, 0, {0, 10, 40, 40}},
      {{10, 10, 50, 40}, 0, 50, {10, 49, 50, 79}},
      {{10, 10, 50, 40}, 0, -5, {10, 5, 50, 35}},
      {{10, 10, 50, 40}, 5, -20, {15, 0, 55, 30}},
      {{59, 10, 99, 40}, 5, 0, {59, 10, 99, 40}},
      {{0, 49, 40, 79}, -3, 4, {0, 49, 40, 79}},
  };
  for (const Case& c : kCases) {
    // MoveFrame changes the rectangle in place, so a copy is moved and the starting frame stays
    // available for the failure message.
    RECT f = c.frame;
    CPreview::MoveFrame(f, image, c.dx, c.dy);
    EXPECT_EQ(c.moved, f) << "frame " << c.frame << " by " << c.dx << "," << c.dy;
  }
}

}  // namespace
