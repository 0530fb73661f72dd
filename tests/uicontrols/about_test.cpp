#include <gtest/gtest.h>

#define _USE_MATH_DEFINES
#include <cmath>
#include <string>
#include <vector>

#include "devtest_fixture.h"
#include "engine/about_res.h"
#include "engine/aboutbox.h"
#include "ui_fixture.h"
#include "test_windows.h"

namespace {

// The process's GDI objects. Wine answers GetGuiResources with 0; its
// handle table also answers a handle by its index alone, so the live entries
// can be counted there.
DWORD GdiObjects() {
  const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported) return reported;
  DWORD n = 0;
  for (ULONG_PTR index = 1; index < 0x10000; ++index)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++n;
  return n;
}

TEST(GdiCount, SeesAnObjectComeAndGo) {
  const DWORD before = GdiObjects();
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  EXPECT_EQ(before + 1, GdiObjects());
  DeleteObject(pen);
  EXPECT_EQ(before, GdiObjects());
}

SIZE ClientSize(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return SIZE{rc.right, rc.bottom};
}

TEST(AboutCredits, LinesEndAtTheTerminatorOrTheResourcesSize) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {std::string("one\r\ntwo\r\n\0junk", 15), {"one", "two"}},
      {std::string("one\r\n\r\n\\bHead\r\n\0", 16), {"one", "", "\\bHead"}},
      {"no terminator", {"no terminator"}},  // the size ends it
      {std::string("\0", 1), {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The bytes lie at the very end of a block, so reading past them would
    // be seen by the heap checker rather than pass by luck.
    std::vector<char> block(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(c.lines, CAboutBoxDlg::SplitCredits(block.data(), block.size())) << c.bytes;
  }
  EXPECT_TRUE(CAboutBoxDlg::SplitCredits(nullptr, 10).empty());
}

class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg.LoadCredits();
    ASSERT_TRUE(dlg.Create(IDD_ABOUTBOX));
    ShowWindow(dlg.m_hWnd, SW_SHOWNA);
    logo = GetDlgItem(dlg.m_hWnd, IDC_ABOUT_LOGO);
    ASSERT_NE(nullptr, logo);
  }
  void TearDown() override { dlg.DestroyWindow(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) SendMessageA(dlg.m_hWnd, WM_TIMER, 1, 0);
  }

  CAboutBoxDlg dlg{nullptr};
  HWND logo = nullptr;
};

TEST_F(AboutBox, TheLogoStandsStillTwoSecondsThenTumblesWithinItsSpeedLimit) {
  Frames(40);
  EXPECT_EQ(0, dlg.StartDelay());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0.0, dlg.Angles()[i]);
  std::srand(7);
  double moved = 0;
  for (int frame = 0; frame < 400; ++frame) {
    Frames(1);
    for (int i = 0; i < 3; ++i) ASSERT_LE(std::fabs(dlg.Velocities()[i]), 0.15) << frame;
  }
  for (int i = 0; i < 3; ++i) moved += std::fabs(dlg.Angles()[i]);
  EXPECT_GT(moved, 0.1);  // the random pushes add up
  EXPECT_TRUE(uitest::Shot(dlg.m_hWnd, "about_box.bmp"));
}

TEST_F(AboutBox, FarBoxesComeFirstAndCornersProjectOntoThePicture) {
  dlg.RotateModel();
  // Unturned, every box lies at the same depth: the key's index decides.
  EXPECT_EQ((std::vector<int>{6, 5, 4, 3, 2, 1, 0}), dlg.BoxOrder());
  // Tipped a quarter turn about the horizontal axis, the model's lower bar
  // (box 1) lies farthest and the upper bar (box 0) nearest.
  dlg.SetAngles(M_PI / 2, 0, 0);
  dlg.RotateModel();
  const std::vector<int> order = dlg.BoxOrder();
  EXPECT_EQ(1, order.front());
  EXPECT_EQ(0, order.back());
  // The upper bar's first corner (100, 100, 0), unturned, on an 80 x 80 picture.
  dlg.SetAngles(0, 0, 0);
  dlg.RotateModel();
  dlg.Project(40, 40);
  const LogoVertex& v = dlg.Vertices()[0];
  EXPECT_EQ(-850, v.x);
  EXPECT_EQ(-800, v.y);
  EXPECT_EQ(-150, v.z);
  EXPECT_EQ(40 - 29, v.sx);  // 40 + 160 * -850 / 4650
  EXPECT_EQ(40 - 27, v.sy);
  EXPECT_EQ(4794, v.distance);
}

TEST_F(AboutBox, ADoubleClickShowsTheCreditsOverTheEnlargedLogoAndAnotherRestoresIt) {
  ASSERT_FALSE(dlg.Credits().empty());
  EXPECT_EQ("\\bZembra TWAIN", dlg.Credits().front());
  const SIZE small = ClientSize(logo);
  const SIZE large = ClientSize(GetDlgItem(dlg.m_hWnd, IDC_ABOUT_CREDITS_AREA));
  ASSERT_GT(large.cx, small.cx);
  SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LOGO, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(logo));
  EXPECT_TRUE(dlg.InCredits());
  EXPECT_EQ(-100, dlg.Scroll());
  EXPECT_EQ(large.cx, ClientSize(logo).cx);
  EXPECT_EQ(large.cy, ClientSize(logo).cy);
  // The credits scroll by a pixel a frame and start again after the last line.
  short highest = dlg.Scroll();
  bool restarted = false;
  for (int i = 0; i < 900 && !restarted; ++i) {
    const short before = dlg.Scroll();
    Frames(1);
    if (dlg.Scroll() < before) restarted = true;
    highest = std::max(highest, dlg.Scroll());
    if (dlg.Scroll() == 180) {
      EXPECT_TRUE(uitest::Shot(dlg.m_hWnd, "about_credits.bmp"));
    }
  }
  EXPECT_TRUE(restarted);
  EXPECT_GT(highest, large.cy);  // every line went over the top first
  SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LOGO, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(logo));
  EXPECT_FALSE(dlg.InCredits());
  EXPECT_EQ(small.cx, ClientSize(logo).cx);
  EXPECT_EQ(small.cy, ClientSize(logo).cy);
}

TEST(AboutBoxEmpty, WithoutCreditsTheCreditsViewShowsTheLogoAlone) {
  CAboutBoxDlg dlg(nullptr);  // no LoadCredits
  ASSERT_TRUE(dlg.Create(IDD_ABOUTBOX));
  HWND logo = GetDlgItem(dlg.m_hWnd, IDC_ABOUT_LOGO);
  SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LOGO, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(logo));
  for (int i = 0; i < 50; ++i) SendMessageA(dlg.m_hWnd, WM_TIMER, 1, 0);
  EXPECT_TRUE(dlg.InCredits());
  EXPECT_EQ(-50, dlg.Scroll());
  dlg.DestroyWindow();
}

// ------------------------------------------------------------ through dscore

struct Driven {
  HWND dialog = nullptr;
  std::string text;
  SIZE small = {}, large = {};
  DWORD gdiStart = 0, gdiAfterLogo = 0, gdiAfterCredits = 0;
  bool done = false;
};
Driven* s_driven = nullptr;

BOOL CALLBACK FindAbout(HWND h, LPARAM) {
  char caption[64] = "";
  GetWindowTextA(h, caption, sizeof caption);
  if (std::string(caption) == "About Zembra TWAIN") {
    s_driven->dialog = h;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK DriveAbout(HWND, UINT, UINT_PTR id, DWORD) {
  Driven& d = *s_driven;
  EnumThreadWindows(GetCurrentThreadId(), FindAbout, 0);
  if (!d.dialog || d.done) return;
  KillTimer(nullptr, id);
  d.done = true;
  char text[64] = "";
  GetDlgItemTextA(d.dialog, IDC_ABOUT_TEXT, text, sizeof text);
  d.text = text;
  HWND logo = GetDlgItem(d.dialog, IDC_ABOUT_LOGO);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) SendMessageA(d.dialog, WM_TIMER, 1, 0);
  };
  frames(50);
  d.gdiStart = GdiObjects();
  frames(300);
  d.gdiAfterLogo = GdiObjects();
  uitest::Shot(d.dialog, "aboutbox_dscore.bmp");
  d.small = ClientSize(logo);
  SendMessageA(d.dialog, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LOGO, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(logo));
  d.large = ClientSize(logo);
  frames(300);
  uitest::Shot(d.dialog, "aboutbox_dscore_credits.bmp");
  SendMessageA(d.dialog, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LOGO, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(logo));
  frames(10);
  d.gdiAfterCredits = GdiObjects();
  PostMessageA(d.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// The owner's paints and whatever else is waiting, done before a count: the
// count is then of what the box holds, not of when the system last got round
// to repainting the window under it.
void Settle(HWND owner) {
  RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  MSG msg;
  for (int i = 0; i < 10; ++i) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

TEST(AboutBoxExport, TheEngineShowsItModallyAndItsGdiUseStaysFlat) {
  HMODULE engine = LoadLibraryA((devtest::BinDir() + "dscore.dll").c_str());
  ASSERT_NE(nullptr, engine);
  using AboutProc = void(WINAPI*)(HWND, LPCSTR, LPCSTR);
  auto about = reinterpret_cast<AboutProc>(GetProcAddress(engine, "ABOUTBOX"));
  ASSERT_NE(nullptr, about);
  EXPECT_EQ(reinterpret_cast<FARPROC>(about), GetProcAddress(engine, MAKEINTRESOURCEA(19)));
  Recorder owner(true);
  // The first box also brings the system's lazily made objects (colour
  // brushes, cached device contexts and the like), and under a loaded
  // display some come one box later. A box that keeps what it takes grows
  // the count every time (or every other time); so the boxes are shown until
  // two in a row give back all they took, which must happen within a few.
  std::vector<DWORD> growth;
  auto settled = [&] { return growth.size() >= 3 && growth.back() == 0 && growth[growth.size() - 2] == 0; };
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Driven d;
    s_driven = &d;
    Settle(owner.hwnd);
    const DWORD before = GdiObjects();
    SetTimer(nullptr, 0, 20, DriveAbout);
    about(owner.hwnd, "About Zembra TWAIN", "Zembra TWAIN Data Source");
    s_driven = nullptr;
    ASSERT_TRUE(d.done);
    EXPECT_EQ("Zembra TWAIN Data Source", d.text);
    EXPECT_GT(d.large.cx, d.small.cx);
    EXPECT_GT(d.gdiStart, 0u);
    EXPECT_EQ(d.gdiStart, d.gdiAfterLogo);
    EXPECT_EQ(d.gdiStart, d.gdiAfterCredits);
    EXPECT_FALSE(IsWindow(d.dialog));
    Settle(owner.hwnd);
    growth.push_back(GdiObjects() - before);
    if (settled()) break;  // the boxes took everything with them
  }
  EXPECT_TRUE(settled()) << "objects kept by each box: " << ::testing::PrintToString(growth);
  FreeLibrary(engine);
}

}  // namespace
