#include <gtest/gtest.h>

#include <string>

#include "afx/dialog.h"
#include "controls_test_res.h"
#include "devframe/controls.h"
#include "test_windows.h"

namespace {

// ---------------------------------------------------------------- window layer

const UINT kAnswer = WM_USER + 1;  // the plain window answers 11
const UINT kThrow = WM_USER + 5;   // the counting object throws

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kAnswer) return 11;
  return DefWindowProcA(h, m, w, l);
}

HWND MakePlain() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = PlainProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "ZbTestPlain";
    registered = RegisterClassA(&cls) != 0;
  }
  return CreateWindowExA(0, "ZbTestPlain", "plain", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

class Counting : public CWnd {
 public:
  int seen = 0;
  bool ended = false;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kAnswer) ++seen;
    if (message == kThrow) throw 42;
    return CWnd::WindowProc(message, wParam, lParam);
  }

 protected:
  void PostNcDestroy() override { ended = true; }
};

WNDPROC s_chainedSuper = nullptr;
int s_chainedCalls = 0;
LRESULT CALLBACK ChainedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kAnswer) ++s_chainedCalls;
  return CallWindowProcA(s_chainedSuper, h, m, w, l);
}

TEST(WindowObjects, SubclassingRoutesMessagesThroughTheObjectAndBack) {
  HWND h = MakePlain();
  const LONG_PTR original = GetWindowLongPtrA(h, GWLP_WNDPROC);
  {
    Counting wnd;
    ASSERT_TRUE(wnd.SubclassWindow(h));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(&wnd, CWnd::FromHandle(h));
    EXPECT_EQ(11, SendMessageA(h, kAnswer, 0, 0));  // Default() reaches the old procedure
    EXPECT_EQ(1, wnd.seen);
    EXPECT_EQ(0, SendMessageA(h, kThrow, 0, 0));  // nothing leaves the procedure
    Counting other;
    EXPECT_FALSE(other.Attach(h));  // one object per window and module
    EXPECT_EQ(h, wnd.UnsubclassWindow());
    EXPECT_EQ(original, GetWindowLongPtrA(h, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(11, SendMessageA(h, kAnswer, 0, 0));
    EXPECT_EQ(1, wnd.seen);
  }
  EXPECT_TRUE(IsWindow(h));  // a detached object leaves the window alone
  DestroyWindow(h);
}

TEST(WindowObjects, AnObjectSubclassedUnderAnotherProcedureLetsGoSafely) {
  HWND h = MakePlain();
  Counting first;
  ASSERT_TRUE(first.SubclassWindow(h));
  s_chainedSuper = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChainedProc)));
  s_chainedCalls = 0;
  first.Detach();  // our procedure stays in the chain and passes messages down
  EXPECT_EQ(11, SendMessageA(h, kAnswer, 0, 0));
  EXPECT_EQ(1, s_chainedCalls);
  Counting second;
  ASSERT_TRUE(second.SubclassWindow(h));
  EXPECT_EQ(11, SendMessageA(h, kAnswer, 0, 0));
  EXPECT_EQ(1, second.seen);
  EXPECT_EQ(2, s_chainedCalls);
  DestroyWindow(h);
  EXPECT_TRUE(second.ended);
  EXPECT_EQ(nullptr, second.m_hWnd);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

TEST(WindowObjects, TemporaryObjectsNameUnheldWindowsAndHeldOnesDie) {
  EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));
  HWND h = MakePlain();
  CWnd* temp = CWnd::FromHandle(h);
  ASSERT_NE(nullptr, temp);
  EXPECT_EQ(h, temp->m_hWnd);
  EXPECT_EQ(temp, CWnd::FromHandle(h));
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
  EXPECT_EQ(11, temp->SendMessage(kAnswer));
  HWND held = MakePlain();
  {
    CWnd owner;
    ASSERT_TRUE(owner.Attach(held));
    EXPECT_EQ(&owner, CWnd::FromHandle(held));
  }
  EXPECT_FALSE(IsWindow(held));  // an object that holds its window destroys it
  DestroyWindow(h);
  HWND next = MakePlain();
  EXPECT_NE(nullptr, CWnd::FromHandle(next));
  DestroyWindow(next);
  CWnd none;
  EXPECT_FALSE(none.Attach(reinterpret_cast<HWND>(0x1234)));
}

class HostDlg : public CDialog {
 public:
  int inits = 0, exchanges = 0, saves = 0, oks = 0, cancels = 0;
  CButton m_ok;
  std::vector<Recorded> scrolls;

  BOOL OnInitDialog() override {
    ++inits;
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    ++exchanges;
    if (pDX->m_bSaveAndValidate) ++saves;
    DDX_Control(pDX, IDOK, m_ok);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL || message == WM_VSCROLL) scrolls.push_back({message, wParam, lParam});
    return CDialog::WindowProc(message, wParam, lParam);
  }

 protected:
  void OnOK() override {
    ++oks;
    UpdateData(TRUE);
  }
  void OnCancel() override { ++cancels; }
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterSliderBarClass()); }
  void TearDown() override { EXPECT_EQ(0, afx::UnregisterWindowClasses()); }
};

TEST_F(Controls, DialogsComeFromTemplatesWithInitialisationAndDataExchange) {
  HostDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_HOST));
  EXPECT_EQ(1, dlg.inits);
  EXPECT_EQ(1, dlg.exchanges);
  EXPECT_EQ(GetDlgItem(dlg.m_hWnd, IDOK), dlg.m_ok.m_hWnd);
  EXPECT_EQ("Host", dlg.GetWindowText());
  EXPECT_FALSE(dlg.IsWindowVisible());
  SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dlg.m_hWnd, IDCANCEL)));
  EXPECT_EQ(1, dlg.cancels);
  SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.m_ok.m_hWnd));
  EXPECT_EQ(1, dlg.oks);
  EXPECT_EQ(1, dlg.saves);
  // Centred on the work area without an owner.
  dlg.CenterWindow();
  RECT r, area;
  GetWindowRect(dlg.m_hWnd, &r);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_NEAR((area.left + area.right) / 2, (r.left + r.right) / 2, 1);
  EXPECT_NEAR((area.top + area.bottom) / 2, (r.top + r.bottom) / 2, 1);
  HWND h = dlg.m_hWnd;
  EXPECT_TRUE(dlg.DestroyWindow());
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  EXPECT_EQ(nullptr, dlg.m_ok.m_hWnd);  // the child's object let go with its window
  HostDlg missing;
  EXPECT_FALSE(missing.Create(4999));
  EXPECT_EQ(nullptr, missing.m_hWnd);
}

// ------------------------------------------------------------ percentage bar

TEST(ProgressBarText, PercentAndFilledWidthTable) {
  struct {
    uint32_t pos, total;
    const char* text;
    int width, filled;
  } cases[] = {
      {45, 100, "45%", 200, 90},
      {0, 100, "0%", 200, 0},
      {100, 100, "100%", 200, 200},
      {1, 3, "33%", 200, 66},
      {150, 100, "150%", 200, 200},  // more than the total fills the bar, no more
      {7, 0, "0%", 200, 0},          // a total of 0 shows 0 percent and an empty bar
      {50000000, 100000000, "50%", 1000, 500},          // x 100 passes 32 bits
      {3000000000u, 4000000000u, "75%", 1000, 750},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, ProgressBar::PercentText(c.pos, c.total)) << c.pos << "/" << c.total;
    EXPECT_EQ(c.filled, ProgressBar::FilledWidth(c.width, c.pos, c.total)) << c.pos << "/" << c.total;
  }
}

TEST_F(Controls, ProgressBarPaintsTheDonePartInvertedAndRepaintsAtOnce) {
  Recorder parent(true);
  ProgressBar bar;
  EXPECT_TRUE(afx::IsWindowClassRegistered(PROGRESS_CLASS));
  HWND h = MakeChild(PROGRESS_CLASS, 0, 10, 10, 200, 24, parent.hwnd, 4100, "progress");
  ASSERT_NE(nullptr, h);
  ASSERT_TRUE(bar.SubclassWindow(h));
  bar.SetTotal(100);
  bar.SetPos(45);
  EXPECT_EQ(45u, bar.GetPos());
  EXPECT_EQ(100u, bar.GetTotal());
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), paper = GetSysColor(COLOR_WINDOW);
  // The repaint has happened already: no WM_PAINT is pending.
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, h, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(ink, PixelAt(h, 2, 1));
  EXPECT_EQ(ink, PixelAt(h, 88, 1));
  EXPECT_EQ(paper, PixelAt(h, 92, 1));
  EXPECT_EQ(paper, PixelAt(h, 197, 22));
  // The figure straddles the boundary at 100: somewhere around the middle
  // the inverted part shows paper-coloured text pixels.
  bool textInDone = false, textInRest = false;
  for (int x = 60; x < 90; ++x)
    for (int y = 4; y < 20; ++y) textInDone |= PixelAt(h, x, y) == paper;
  for (int x = 92; x < 140; ++x)
    for (int y = 4; y < 20; ++y) textInRest |= PixelAt(h, x, y) == ink;
  EXPECT_TRUE(textInDone);
  EXPECT_TRUE(textInRest);
  bar.SetTotal(0);
  EXPECT_EQ(paper, PixelAt(h, 2, 1));
  bar.DestroyWindow();
}

// --------------------------------------------------------------- number edit

struct EditCase {
  const char* typed;
  bool linked;
  short slider;       // where the linked slider ends
  const char* shown;  // the edit's text afterwards
};

TEST_F(Controls, NumberEditLimitsItsValueAndMovesItsSlider) {
  HostDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_HOST));
  CSliderBar slider;
  CNumberEdit edit;
  ASSERT_TRUE(slider.SubclassDlgItem(IDC_SLIDER, &dlg));
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_NUMBER, &dlg));
  EXPECT_EQ(255, edit.m_nMax);
  EXPECT_EQ(0, edit.m_nMin);
  SliderSetRange(slider.m_hWnd, 0, 255, FALSE);
  const EditCase cases[] = {
      {"300", true, 255, "255"}, {"-5", true, 0, "0"},     {"77", true, 77, "77"},
      {"12abc", true, 12, "12"}, {"abc", true, 0, "0"},    {"300", false, -1, "255"},
      {"abc", false, -1, "abc"}, {"99999999999", false, -1, "255"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.typed);
    slider.SetBuddy(c.linked ? &edit : nullptr);
    edit.SetSlider(c.linked ? &slider : nullptr);
    SliderSetPos(slider.m_hWnd, 99, FALSE);
    dlg.scrolls.clear();
    edit.SetWindowText(c.typed);
    edit.SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(c.shown, edit.GetWindowText());
    if (c.linked) {
      EXPECT_EQ(c.slider, SliderGetPos(slider.m_hWnd));
      ASSERT_EQ(1u, dlg.scrolls.size());
      EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), dlg.scrolls[0].message);
      EXPECT_EQ(SB_ENDSCROLL, LOWORD(dlg.scrolls[0].wParam));
      EXPECT_EQ(reinterpret_cast<LPARAM>(slider.m_hWnd), dlg.scrolls[0].lParam);
    } else {
      EXPECT_EQ(99, SliderGetPos(slider.m_hWnd));
      EXPECT_TRUE(dlg.scrolls.empty());
    }
  }
  edit.m_nMin = 10;
  edit.m_nMax = 20;
  edit.SetSlider(nullptr);
  edit.SetWindowText("5");
  edit.SendMessage(WM_KILLFOCUS);
  EXPECT_EQ("10", edit.GetWindowText());
}

TEST(NumberEditParse, LeadingDecimalNumberOrZero) {
  struct {
    const char* text;
    int32_t value;
  } cases[] = {{"12", 12},  {" 7", 7},   {"12abc", 12},  {"abc", 0},
               {"", 0},     {"-40", -40}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(c.value, CNumberEdit::ParseNumber(c.text)) << c.text;
  EXPECT_EQ(0, CNumberEdit::ParseNumber(nullptr));
}

// --------------------------------------------------------------- logo button

TEST(LogoButtonSize, UnscaledWhenSmallerElseScaledByTheTighterPercentage) {
  struct {
    int bw, bh, iw, ih;
    bool scaled;
    int cx, cy;
  } cases[] = {
      {50, 40, 100, 100, false, 50, 40},
      {200, 50, 100, 100, true, 100, 25},  // too wide only: both sides by the width's 50 %
      {50, 300, 100, 150, true, 25, 150},  // too high only: both by 50 %
      {100, 100, 100, 100, true, 100, 100},
      {100, 40, 100, 100, true, 100, 40},  // as wide as the item is not narrower
      {300, 600, 100, 100, true, 48, 96},  // 33 % and 16 %: the smaller
  };
  for (const auto& c : cases) {
    SIZE s;
    EXPECT_EQ(c.scaled, CLogoButton::ScaledSize(c.bw, c.bh, c.iw, c.ih, &s)) << c.bw << "x" << c.bh;
    EXPECT_EQ(c.cx, s.cx) << c.bw << "x" << c.bh;
    EXPECT_EQ(c.cy, s.cy) << c.bw << "x" << c.bh;
  }
}

TEST_F(Controls, LogoButtonsLoadTheirFacesByCaptionAndDrawThem) {
  HostDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_HOST));
  dlg.ShowWindow(SW_SHOWNA);
  CLogoButton logo, wide, none;
  ASSERT_TRUE(logo.AutoLoad(IDC_LOGO, &dlg));
  EXPECT_NE(nullptr, logo.m_bitmap);
  EXPECT_NE(nullptr, logo.m_bitmapSel);
  EXPECT_EQ(nullptr, logo.m_bitmapFocus);
  EXPECT_EQ(nullptr, logo.m_bitmapDisabled);
  ASSERT_TRUE(wide.AutoLoad(IDC_LOGO2, &dlg));
  EXPECT_FALSE(none.AutoLoad(IDC_NOFACE, &dlg));  // no "NothingU"
  logo.Invalidate();
  wide.Invalidate();
  // The small face is copied unscaled to the corner.
  EXPECT_EQ(RGB(255, 0, 0), PixelAt(logo.m_hWnd, 2, 2));
  EXPECT_EQ(RGB(255, 0, 0), PixelAt(logo.m_hWnd, 19, 9));
  // The wide face (240 x 20) is scaled down to the button's width.
  RECT r;
  wide.GetClientRect(&r);
  SIZE s;
  ASSERT_TRUE(CLogoButton::ScaledSize(240, 20, r.right, r.bottom, &s));
  EXPECT_EQ(RGB(0, 0, 255), PixelAt(wide.m_hWnd, s.cx - 2, s.cy - 2));
  EXPECT_NE(RGB(0, 0, 255), PixelAt(wide.m_hWnd, s.cx / 2, s.cy + 4));
  // Pressed, the down face shows.
  logo.SendMessage(BM_SETSTATE, TRUE);
  EXPECT_EQ(RGB(0, 255, 0), PixelAt(logo.m_hWnd, 2, 2));
  logo.SendMessage(BM_SETSTATE, FALSE);
  EXPECT_EQ(RGB(255, 0, 0), PixelAt(logo.m_hWnd, 2, 2));
}

// A window object with no state of its own that answers -1 for what it does
// not handle, as a page attaches one to a host window it does not own.
class MessageWindow : public CWnd {
 protected:
  LRESULT DefWindowProc(UINT, WPARAM, LPARAM) override { return -1; }
};

TEST_F(Controls, OwnerDrawReachesTheControlObjectThroughAnAttachedParentObject) {
  Recorder host(true);
  HWND button = MakeChild("BUTTON", BS_OWNERDRAW, 10, 10, 60, 40, host.hwnd, IDC_LOGO, "Logo");
  CWnd hostObject;
  ASSERT_TRUE(hostObject.Attach(host.hwnd));
  CLogoButton logo;
  ASSERT_TRUE(logo.AutoLoad(IDC_LOGO, &hostObject));
  hostObject.Detach();
  // Draw into a bitmap of our own through the message window.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 60, 40);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, canvas);
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.CtlID = IDC_LOGO;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = button;
  item.hDC = mem;
  item.rcItem = {0, 0, 60, 40};
  MessageWindow relay;
  ASSERT_TRUE(relay.Attach(host.hwnd));
  EXPECT_EQ(TRUE, AfxCallWndProc(&relay, host.hwnd, WM_DRAWITEM, IDC_LOGO, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(-1, AfxCallWndProc(&relay, host.hwnd, WM_USER + 77, 0, 0));
  relay.Detach();
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(mem, 3, 3));
  SelectObject(mem, old);
  DeleteObject(canvas);
  DeleteDC(mem);
}

// -------------------------------------------------------- class registration

bool ClassExists(const char* name, WNDCLASSA* cls = nullptr) {
  WNDCLASSA ignored;
  return GetClassInfoA(GetModuleHandleA(nullptr), name, cls ? cls : &ignored) != 0;
}

void ExpectWorkingSlider(HWND parentHwnd, Recorder& parent) {
  HWND s = MakeChild(SLIDER_CLASS, 0x0200, 10, 10, 124, 23, parentHwnd, 55);
  ASSERT_NE(nullptr, s);
  parent.got.clear();
  SendMessageA(s, WM_KEYDOWN, VK_HOME, 0);
  ASSERT_EQ(1u, parent.got.size());
  EXPECT_EQ(SB_TOP, LOWORD(parent.got[0].wParam));
  short lo, hi;
  SliderGetRange(s, &lo, &hi);
  EXPECT_EQ(100, hi);
  DestroyWindow(s);
}

TEST(ClassRegistration, RegisterUnregisterAndRegisterAgain) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_FALSE(ClassExists(SLIDER_CLASS));
    ASSERT_TRUE(RegisterSliderBarClass());
    ASSERT_TRUE(RegisterSliderBarClass());  // once is enough; twice is harmless
    { ProgressBar bar; }
    EXPECT_TRUE(ClassExists(SLIDER_CLASS));
    WNDCLASSA cls;
    ASSERT_TRUE(ClassExists(PROGRESS_CLASS, &cls));
    EXPECT_EQ(static_cast<UINT>(CS_VREDRAW | CS_GLOBALCLASS), cls.style);
    EXPECT_EQ(0, cls.cbWndExtra);
    Recorder parent;
    ExpectWorkingSlider(parent.hwnd, parent);
    EXPECT_EQ(0, afx::UnregisterWindowClasses());
    EXPECT_FALSE(ClassExists(SLIDER_CLASS));
    EXPECT_FALSE(ClassExists(PROGRESS_CLASS));
    EXPECT_EQ(nullptr, MakeChild(SLIDER_CLASS, 0, 0, 0, 10, 10, parent.hwnd, 1));
  }
}

TEST(ClassRegistration, AClassThatStillHasWindowsStaysUntilTheyAreGone) {
  ASSERT_TRUE(RegisterSliderBarClass());
  Recorder parent;
  HWND s = MakeChild(SLIDER_CLASS, 0, 0, 0, 50, 20, parent.hwnd, 1);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(1, afx::UnregisterWindowClasses());
  EXPECT_TRUE(ClassExists(SLIDER_CLASS));
  DestroyWindow(s);
  EXPECT_EQ(0, afx::UnregisterWindowClasses());
  EXPECT_FALSE(ClassExists(SLIDER_CLASS));
}

TEST(ClassRegistration, ALibraryFreedAndLoadedAgainRegistersAfresh) {
  ASSERT_FALSE(ClassExists(SLIDER_CLASS));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HMODULE dll = LoadLibraryA("zbdevtest.dll");
    ASSERT_NE(nullptr, dll);
    auto registerControls = reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(dll, "ZBTEST_REGISTER"));
    auto unregisterControls = reinterpret_cast<int(WINAPI*)()>(GetProcAddress(dll, "ZBTEST_UNREGISTER"));
    FARPROC proc = GetProcAddress(dll, "SLIDERBARWNDPROC");
    ASSERT_NE(nullptr, registerControls);
    ASSERT_NE(nullptr, unregisterControls);
    ASSERT_NE(nullptr, proc);
    EXPECT_EQ(proc, GetProcAddress(dll, MAKEINTRESOURCEA(3)));
    // The library's helper undoes its registration while it stays loaded.
    ASSERT_TRUE(registerControls());
    EXPECT_EQ(0, unregisterControls());
    EXPECT_FALSE(ClassExists(SLIDER_CLASS));
    ASSERT_TRUE(registerControls());
    WNDCLASSA cls;
    ASSERT_TRUE(ClassExists(SLIDER_CLASS, &cls));
    EXPECT_EQ(reinterpret_cast<void*>(proc), reinterpret_cast<void*>(cls.lpfnWndProc));
    // The class is global: this program's registration finds it and uses it.
    EXPECT_TRUE(RegisterSliderBarClass());
    ASSERT_TRUE(ClassExists(SLIDER_CLASS, &cls));
    EXPECT_EQ(reinterpret_cast<void*>(proc), reinterpret_cast<void*>(cls.lpfnWndProc));
    Recorder parent;
    ExpectWorkingSlider(parent.hwnd, parent);
    HWND bar = MakeChild(PROGRESS_CLASS, 0, 0, 0, 50, 10, parent.hwnd, 4100);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(dll), GetClassLongPtrA(bar, GCLP_HMODULE));
    DestroyWindow(bar);
    // Freeing the library takes its classes with it.
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_FALSE(ClassExists(SLIDER_CLASS));
    EXPECT_FALSE(ClassExists(PROGRESS_CLASS));
  }
  // Now this program registers its own.
  ASSERT_TRUE(RegisterSliderBarClass());
  WNDCLASSA cls;
  ASSERT_TRUE(ClassExists(SLIDER_CLASS, &cls));
  EXPECT_EQ(reinterpret_cast<void*>(SLIDERBARWNDPROC), reinterpret_cast<void*>(cls.lpfnWndProc));
  Recorder parent;
  ExpectWorkingSlider(parent.hwnd, parent);
  EXPECT_EQ(0, afx::UnregisterWindowClasses());
}

}  // namespace
