// The device module's pages in the main dialog: the tests' page module
// (pagedev.dll, behind the Microtek stub as devbanu.DLL) with an "Image"
// page of its own tab and two pages that join the engine's "Custom" page;
// the dialog opened by MSG_ENABLEDS and driven by its messages and by an
// application's DAT_EVENT loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "devtest_fixture.h"
#include "dialog_helpers.h"
#include "screenshot.h"
#include "twain.h"

namespace {

constexpr int kTabList = 4642;
// What tells the pages apart on the host.
constexpr int kImageBrightness = 7110;  // "Image": brightness edit
constexpr int kImageSlider = 7113;
constexpr int kImageFeeder = 7111;
constexpr int kImageNotify = 7112;
constexpr int kOptionsFast = 7121;  // joins "Custom"
constexpr int kLogoButton = 7023;   // the logo page, joins "Custom"

typedef const char*(WINAPI* JOURNALPROC)();
typedef void(WINAPI* CLEARPROC)();

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The group boxes of the engine pages' templates name the pages.
BOOL CALLBACK CollectTexts(HWND child, LPARAM param) {
  if (IsWindowVisible(child)) reinterpret_cast<std::vector<std::string>*>(param)->push_back(TextOf(child));
  return TRUE;
}

bool Shows(HWND dialog, const std::string& text) {
  std::vector<std::string> texts;
  EnumChildWindows(dialog, CollectTexts, reinterpret_cast<LPARAM>(&texts));
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// Which page is shown, by what exists on the host.
std::string ShownPage(HWND dialog) {
  const bool image = GetDlgItem(dialog, kImageBrightness) != nullptr;
  const bool options = GetDlgItem(dialog, kOptionsFast) != nullptr;
  const bool logo = GetDlgItem(dialog, kLogoButton) != nullptr;
  std::string page;
  if (Shows(dialog, "Location")) page += "Layout";
  if (Shows(dialog, "Preview Window")) page += "Custom";
  if (options) page += "+Options";
  if (logo) page += "+Logo";
  if (image) page += "Image";
  if (Shows(dialog, "System Resources")) page += "About";
  return page;
}


// The preview's client area as drawn: one colour per pixel, rows top down.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  bool Black(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && pixels[static_cast<size_t>(y) * width + x] == 0;
  }
};

Picture Capture(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Picture p;
  RECT r;
  GetClientRect(window, &r);
  p.width = r.right;
  p.height = r.bottom;
  HDC source = GetDC(window);
  HDC dc = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, p.width, p.height, source, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD* px = static_cast<const DWORD*>(bits);
  for (int i = 0; i < p.width * p.height; ++i) p.pixels.push_back(px[i] & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(window, source);
  return p;
}

// A vertical black line at x (one pixel either way) from top to bottom.
bool VerticalLineNear(const Picture& p, int x, int top, int bottom) {
  for (int dx = -1; dx <= 1; ++dx) {
    bool all = true;
    for (int y = top; y <= bottom && all; ++y) all = p.Black(x + dx, y);
    if (all) return true;
  }
  return false;
}

#pragma pack(push, 2)
struct NotifyRect {
  int16_t left, top, right, bottom;
};
#pragma pack(pop)

DWORD Param(const void* p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

typedef WORD(WINAPI* BROADCASTPROC)(WORD, WORD, DWORD);
typedef void(WINAPI* SETBEDPROC)(WORD, WORD);

class DevicePages : public ::testing::Test {
 protected:
  DevicePages() : m_folder("mainui_devpages") {
    m_folder.Copy(devtest::BinDir() + "dsbanu.ds", "dsbanu.ds");
    m_folder.Copy(devtest::BinDir() + "dscore.dll", "dscore.DLL");
    m_folder.WriteFile("dscore.INI", "[Error Logging]\r\nLogFileName=" + m_folder.Path("zembrads.log") +
                                         "\r\nLOGMODE=1\r\nDebug=On\r\n");
    m_folder.Copy(devtest::BinDir() + "pagedev\\pagedev.dll", kDevice);
    SetEnvironmentVariableA("ZB_WINHELP_LOG", m_folder.Path("help.log").c_str());
  }
  ~DevicePages() override {
    mainuitest::Pump();
    if (m_caller.Loaded()) {
      Disable();
      m_caller.Close();
    }
    SetEnvironmentVariableA("ZB_WINHELP_LOG", nullptr);
  }

  WORD Disable() {
    TW_USERINTERFACE ui = {};
    return m_caller.Control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  HWND Enable() {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = 1;
    if (m_caller.Control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return nullptr;
    mainuitest::Pump();
    return mainuitest::FindMainDialog();
  }
  HWND OpenDialog() {
    if (m_caller.Open(21) != TWRC_SUCCESS) return nullptr;
    return Enable();
  }
  HWND Reenable() {
    if (Disable() != TWRC_SUCCESS) return nullptr;
    mainuitest::Pump();
    return Enable();
  }
  // The tab strip's next tab, as the user's right-arrow key gives it.
  static void NextTab(HWND dialog) {
    SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
    mainuitest::Pump();
  }
  std::string Journal() {
    HMODULE module = GetModuleHandleA(m_folder.Path(kDevice).c_str());
    auto journal = module ? reinterpret_cast<JOURNALPROC>(GetProcAddress(module, "PagedevJournal")) : nullptr;
    return journal ? journal() : std::string();
  }
  void ClearJournal() {
    HMODULE module = GetModuleHandleA(m_folder.Path(kDevice).c_str());
    if (auto clear = module ? reinterpret_cast<CLEARPROC>(GetProcAddress(module, "PagedevClearJournal")) : nullptr)
      clear();
  }
  // A notification sent by the device's Image page through the engine's
  // broadcast entry.
  bool Broadcast(WORD code, WORD wParam, DWORD lParam) {
    HMODULE module = GetModuleHandleA(m_folder.Path(kDevice).c_str());
    auto send = module ? reinterpret_cast<BROADCASTPROC>(GetProcAddress(module, "PagedevBroadcast")) : nullptr;
    bool sent = send && send(code, wParam, lParam) != 0;
    mainuitest::Pump();
    return sent;
  }
  void SetBed(WORD width, WORD length) {
    HMODULE module = GetModuleHandleA(m_folder.Path(kDevice).c_str());
    if (auto set = module ? reinterpret_cast<SETBEDPROC>(GetProcAddress(module, "PagedevSetBed")) : nullptr)
      set(width, length);
  }
  // The FINAL frame as the application reads it (1/1200 inch).
  RECT Frame() {
    TW_IMAGELAYOUT layout = {};
    if (m_caller.Image(DAT_IMAGELAYOUT, MSG_GET, &layout) != TWRC_SUCCESS) return {-1, -1, -1, -1};
    auto units = [](TW_FIX32 v) { return static_cast<LONG>((v.Whole * 65536L + v.Frac) * 1200L / 65536L); };
    return {units(layout.Frame.Left), units(layout.Frame.Top), units(layout.Frame.Right), units(layout.Frame.Bottom)};
  }
  std::string Profile(const std::string& key) {
    char text[512] = {};
    GetPrivateProfileStringA(m_folder.Path(kDevice).c_str(), key.c_str(), "", text, sizeof text,
                             m_folder.Path("dscore.INI").c_str());
    return text;
  }
  void SetProfile(const std::string& key, const std::string& value) {
    WritePrivateProfileStringA(m_folder.Path(kDevice).c_str(), key.c_str(), value.c_str(),
                               m_folder.Path("dscore.INI").c_str());
  }
  static int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++n;
    return n;
  }

  static constexpr const char* kDevice = "devbanu.DLL";
  devtest::ScratchFolder m_folder;
  devtest::StubCaller m_caller{m_folder, 12, "Device Page Tests"};
};

TEST_F(DevicePages, TabsRunLayoutCustomTheDevicesOwnThenAbout) {
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  // The first tab at start; one step right after another, each page's
  // controls replace the previous page's.
  const char* expected[] = {"Layout", "Custom+Options+Logo", "Image", "About"};
  const char* shots[] = {"mainui_page_layout.bmp", "mainui_page_custom.bmp", "mainui_page_image.bmp",
                         "mainui_page_about.bmp"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i], ShownPage(dialog)) << "tab " << i;
    EXPECT_TRUE(mainuitest::Screenshot(dialog, shots[i]));
    NextTab(dialog);
  }
  // "About" is the last tab.
  EXPECT_EQ("About", ShownPage(dialog));
  // The pages that join "Custom" are placed at the page area's corner, as
  // the composite page's own template is.
  SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
  SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
  mainuitest::Pump();
  ASSERT_EQ("Custom+Options+Logo", ShownPage(dialog));
  RECT area, logo;
  GetWindowRect(GetDlgItem(dialog, 4644), &area);
  GetWindowRect(GetDlgItem(dialog, kLogoButton), &logo);
  RECT unit = {88, 9, 0, 0};
  MapDialogRect(dialog, &unit);
  EXPECT_EQ(area.left + unit.left, logo.left);
  EXPECT_EQ(area.top + unit.top, logo.top);
  // The module was asked once, for this dialog.
  EXPECT_EQ(1, Count(Journal(), "CreatePages\n")) << Journal();
}

TEST_F(DevicePages, ActivePageIsReadAtStartAndWrittenAtTheEnd) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"2", "Image"}, {"3", "About"}, {"-1", "Layout"}, {"4", "Layout"}, {"99", "Layout"}};
  ASSERT_EQ(TWRC_SUCCESS, m_caller.Open(21));
  for (const Case& c : cases) {
    SetProfile("ActivePage", c.stored);
    HWND dialog = Enable();
    ASSERT_NE(nullptr, dialog) << c.stored;
    EXPECT_EQ(c.shown, ShownPage(dialog)) << c.stored;
    ASSERT_EQ(TWRC_SUCCESS, Disable());
  }
  // The tab selected when the dialog goes is kept.
  SetProfile("ActivePage", "0");
  HWND dialog = Enable();
  ASSERT_NE(nullptr, dialog);
  NextTab(dialog);
  NextTab(dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  EXPECT_EQ("2", Profile("ActivePage"));
}

TEST_F(DevicePages, ANotificationOfADevicePageReachesEveryPageButItsSender) {
  SetProfile("ActivePage", "2");
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  ClearJournal();
  mainuitest::Click(dialog, kImageNotify);
  const std::string journal = Journal();
  EXPECT_EQ(0, Count(journal, "Image notify")) << journal;
  // The Options page receives it inside "Custom", whose controls do not
  // exist right now.
  EXPECT_EQ(1, Count(journal, "Options notify 4129 7 305419896\n")) << journal;
  // The dialog's own announcements reach the device pages too.
  ClearJournal();
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  EXPECT_EQ(1, Count(Journal(), "Image destroy\n")) << Journal();
}

TEST_F(DevicePages, EnablingAgainMakesFreshPagesForTheNewDialog) {
  HWND first = OpenDialog();
  ASSERT_NE(nullptr, first);
  NextTab(first);
  NextTab(first);
  ASSERT_EQ("Image", ShownPage(first));
  for (int round = 0; round < 2; ++round) {
    ClearJournal();
    HWND dialog = Reenable();
    ASSERT_NE(nullptr, dialog) << round;
    const std::string journal = Journal();
    // The earlier dialog's pages went before this dialog's were made.
    EXPECT_EQ(1, Count(journal, "CreatePages\n")) << journal;
    EXPECT_EQ(1, Count(journal, "Image delete\n")) << journal;
    EXPECT_EQ(1, Count(journal, "Options delete\n")) << journal;
    // Four tabs, the device's pages on this dialog: "Image" is shown again
    // (ActivePage) and lives on the new window.
    EXPECT_EQ("Image", ShownPage(dialog)) << round;
    HWND edit = GetDlgItem(dialog, kImageBrightness);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(dialog, GetParent(edit));
    NextTab(dialog);
    EXPECT_EQ("About", ShownPage(dialog));
    NextTab(dialog);
    EXPECT_EQ("About", ShownPage(dialog)) << "no fifth tab";
    SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_LEFT, 0);
    mainuitest::Pump();
    EXPECT_EQ("Image", ShownPage(dialog));
  }
}

// An application's loop: every queued message goes to the source first.
void RunEventLoop(devtest::StubCaller& source) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TW_EVENT event = {&msg, MSG_NULL};
    if (source.Control(DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PostKey(HWND target, WPARAM key) {
  PostMessageA(target, WM_KEYDOWN, key, 1);
  PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

TEST_F(DevicePages, TabAndArrowKeysMoveBetweenAPagesControlsThroughTheEventLoop) {
  SetProfile("ActivePage", "2");
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  HWND edit = GetDlgItem(dialog, kImageBrightness);
  HWND slider = GetDlgItem(dialog, kImageSlider);
  EXPECT_TRUE(mainuitest::WithFocus([&] {
    if (!mainuitest::FocusOn(edit)) return false;
    PostKey(edit, VK_TAB);
    RunEventLoop(m_caller);
    return GetFocus() == slider;
  }));
  // Arrow keys move inside a group of buttons: from the check box to the
  // push button behind it.
  HWND feeder = GetDlgItem(dialog, kImageFeeder);
  HWND button = GetDlgItem(dialog, kImageNotify);
  EXPECT_TRUE(mainuitest::WithFocus([&] {
    if (!mainuitest::FocusOn(feeder)) return false;
    PostKey(feeder, VK_DOWN);
    RunEventLoop(m_caller);
    return GetFocus() == button;
  }));
}

TEST_F(DevicePages, F1OnADevicePageGivesThePagesOwnHelp) {
  SetProfile("ActivePage", "2");
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_EQ("Image", ShownPage(dialog));
  // The engine has no map for a proxy's template: the device page answers
  // with its own map's context on the module's help file.
  const std::string wanted = m_folder.Path("devbanu.HLP") + "\t" + std::to_string(HELP_CONTEXT) + "\t61";
  HWND edit = GetDlgItem(dialog, kImageBrightness);
  EXPECT_TRUE(mainuitest::WithFocus([&] {
    if (!mainuitest::FocusOn(edit)) return false;
    // F1's key-up through the application's loop.
    PostMessageA(edit, WM_KEYUP, VK_F1, 0xC0000001);
    RunEventLoop(m_caller);
    return m_folder.ReadFile("help.log").find(wanted) != std::string::npos;
  })) << m_folder.ReadFile("help.log");
}

TEST_F(DevicePages, TheFrameAnnouncedWhileTheDialogIsOpenMovesThePreviewsFrame) {
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  HWND preview = GetDlgItem(dialog, 4636);
  // The bed is 8.5 by 11.7 inches, upright: the image area fills the
  // preview's height.
  RECT client;
  GetClientRect(preview, &client);
  const LONG imageWidth = static_cast<LONG>(client.bottom * (10200.0f / 14040.0f));
  auto column = [&](LONG units) { return static_cast<int>(units * imageWidth / 10200); };
  auto row = [&](LONG units) { return static_cast<int>(units * client.bottom / 14040); };
  // What the instance sends when an application sets the frame: the frame,
  // then the preview's redraw.
  const NotifyRect frame = {2400, 3600, 7200, 10800};
  ASSERT_TRUE(Broadcast(4130, 0, Param(&frame)));
  ASSERT_TRUE(Broadcast(4128, 0, 0));
  const RECT final = Frame();
  EXPECT_EQ(2400, final.left);
  EXPECT_EQ(3600, final.top);
  EXPECT_EQ(7200, final.right);
  EXPECT_EQ(10800, final.bottom);
  Picture after = Capture(preview);
  const int top = row(3600) + 12, bottom = row(10800) - 12;
  EXPECT_TRUE(VerticalLineNear(after, column(2400), top, bottom)) << column(2400);
  EXPECT_TRUE(VerticalLineNear(after, column(7200) - 1, top, bottom)) << column(7200);
  // The whole bed's frame is gone.
  EXPECT_FALSE(VerticalLineNear(after, 1, top, bottom));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "mainui_announced_frame.bmp"));
}

// One notification and what it leaves behind: in the FINAL frame the
// application reads, in the dialog's status lines, and in the profile keys
// the two sets are saved under when the source closes.
struct NotifyCase {
  const char* name;
  WORD code;
  WORD wParam;
  DWORD (*lParam)();
  const char* key;     // profile key after closing ("" = none)
  const char* value;   // its value
  RECT frame;          // the FINAL frame afterwards ({-1} = unchanged)
  bool turned = false;  // the output is turned: the frame is read turned too
};

const NotifyRect kPage = {0, 0, 5000, 7000};
const NotifyRect kFrame = {1200, 1200, 6000, 8400};
const char kGrays[] = "256 Grays";
const char kBW[] = "B/W";
const char kUnknownDepth[] = "1 Gray";
DWORD NoPointer() { return 0; }
DWORD BadPointer() { return 0x10; }
DWORD PagePointer() { return Param(&kPage); }
DWORD FramePointer() { return Param(&kFrame); }
DWORD Grays() { return Param(kGrays); }
DWORD BW() { return Param(kBW); }
DWORD UnknownDepth() { return Param(kUnknownDepth); }
DWORD Left2400() { return 2400; }
DWORD Two() { return 2; }
DWORD Four() { return 4; }
// X 300 in the high word, Y 150 in the low word.
DWORD Entry300By150() { return MAKELONG(150, 300); }

constexpr RECT kSame = {-1, -1, -1, -1};

TEST_F(DevicePages, EachNotificationHasItsEffectOnTheSets) {
  const NotifyCase cases[] = {
      {"output depth", 4105, 0, Grays, "FINALPixelType", "1", kSame},
      {"unknown depth name", 4105, 0, UnknownDepth, "FINALPixelType", "2", kSame},
      {"depth without a pointer", 4105, 0, NoPointer, "FINALPixelType", "2", kSame},
      {"depth from an unreadable pointer", 4105, 0, BadPointer, "FINALPixelType", "2", kSame},
      {"prescan depth", 4114, 0, BW, "PRESPixelType", "0", kSame},
      {"depth by index, output", 4137, 0, Two, "FINALPixelType", "3", kSame},
      {"depth by index, prescan", 4137, 1, Two, "PRESPixelType", "3", kSame},
      {"depth index out of range", 4137, 0, Four, "FINALPixelType", "2", kSame},
      {"rotation", 4116, 1, NoPointer, "FINALRotation", "1", kSame, true},
      {"rotation code not offered", 4116, 3, NoPointer, "FINALRotation", "0", kSame},
      {"mirror", 4117, 1, NoPointer, "FINALMirror", "128", kSame},
      // The device's feeder page is half as long as its flatbed.
      {"sheet feeder", 4132, 1, NoPointer, "PRESSheetFeeder", "1", {-1, -1, -1, 7020}},
      {"resolution entry", 4104, 0, Entry300By150, "FINALXResolution", "300", kSame},
      {"prescan resolution entry", 4115, 0, Entry300By150, "PRESXResolution", "300", kSame},
      {"left edge", 4098, 0, Left2400, "FINALXOrigin", "2400", {2400, 0, -1, -1}},
      {"frame", 4130, 0, FramePointer, "", "", {1200, 1200, 6000, 8400}},
      {"frame without a pointer", 4130, 0, NoPointer, "", "", kSame},
      {"page size chosen", 4103, 1, PagePointer, "", "", {0, 0, 5000, 7000}},
      {"page size chosen, unreadable", 4103, 1, BadPointer, "", "", kSame},
      {"custom page size", 4103, 0, NoPointer, "", "", kSame},
  };
  for (const NotifyCase& c : cases) {
    // Every case starts from colour, the whole bed, upright and unmirrored.
    for (const char* key : {"FINALPixelType", "PRESPixelType"}) SetProfile(key, "2");
    for (const char* key : {"FINALXResolution", "FINALYResolution", "PRESXResolution", "PRESYResolution"})
      SetProfile(key, "100");
    for (const char* key : {"FINALRotation", "FINALMirror", "FINALSheetFeeder", "PRESSheetFeeder", "FINALXOrigin",
                            "FINALYOrigin"})
      SetProfile(key, "0");
    SetProfile("FINALImageWidth", "10200");
    SetProfile("FINALImageHeight", "14040");
    ASSERT_EQ(TWRC_SUCCESS, m_caller.Open(21)) << c.name;
    HWND dialog = Enable();
    ASSERT_NE(nullptr, dialog) << c.name;
    const RECT before = Frame();
    ASSERT_TRUE(Broadcast(c.code, c.wParam, c.lParam())) << c.name;
    const RECT after = Frame();
    if (c.turned) {
      // Width and length change places with a quarter turn.
      EXPECT_EQ(before.right - before.left, after.bottom - after.top) << c.name;
    } else {
      // Edges the case names, within the inch fractions' rounding; all four
      // unchanged when it names none.
      const bool same = EqualRect(&c.frame, &kSame) != 0;
      const LONG want[4] = {same ? before.left : c.frame.left, same ? before.top : c.frame.top,
                            same ? before.right : c.frame.right, same ? before.bottom : c.frame.bottom};
      const LONG got[4] = {after.left, after.top, after.right, after.bottom};
      for (int edge = 0; edge < 4; ++edge) {
        if (want[edge] >= 0) {
          EXPECT_NEAR(want[edge], got[edge], 1) << c.name << ", edge " << edge;
        }
      }
    }
    ASSERT_EQ(TWRC_SUCCESS, Disable()) << c.name;
    ASSERT_EQ(TWRC_SUCCESS, m_caller.Close()) << c.name;
    if (*c.key) {
      EXPECT_EQ(c.value, Profile(c.key)) << c.name;
    }
  }
}

TEST_F(DevicePages, ADepthByIndexIsAnnouncedToThePagesAndAnIndexOutOfRangeToNobody) {
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ClearJournal();
  ASSERT_TRUE(Broadcast(4137, 0, 2));
  // The dialog announces the depth it chose, inside the sender's own
  // broadcast: every page hears it but the sender.
  EXPECT_EQ(1, Count(Journal(), "Options notify 4105 0 ")) << Journal();
  EXPECT_EQ(0, Count(Journal(), "Image notify 4105 0 ")) << Journal();
  ClearJournal();
  ASSERT_TRUE(Broadcast(4137, 1, 0));
  EXPECT_EQ(1, Count(Journal(), "Options notify 4114 0 ")) << Journal();
  ClearJournal();
  // Not even the status lines are refreshed: a new free-memory figure shows
  // only with the next notification.
  HWND memory = GetDlgItem(dialog, 4217);
  const std::string shown = TextOf(memory);
  SetEnvironmentVariableA("ZB_FREE_MEMORY", "1234567");
  ASSERT_TRUE(Broadcast(4137, 0, 4));
  EXPECT_EQ(0, Count(Journal(), "notify 4105")) << Journal();
  EXPECT_EQ(shown, TextOf(memory));
  ASSERT_TRUE(Broadcast(4131, 0, 0));
  EXPECT_EQ("Available Memory:  1,234,567", TextOf(memory));
  SetEnvironmentVariableA("ZB_FREE_MEMORY", nullptr);
}

TEST_F(DevicePages, TheTemporaryDirectoryAndTheLogFollowTheSystemPagesNotifications) {
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  HWND disk = GetDlgItem(dialog, 4218);
  const char nowhere[] = "";
  ASSERT_TRUE(Broadcast(4119, 0, Param(nowhere)));
  EXPECT_EQ("Available Disk Space:  0", TextOf(disk));
  const char drive[] = "C:\\";
  ASSERT_TRUE(Broadcast(4119, 0, Param(drive)));
  EXPECT_NE("Available Disk Space:  0", TextOf(disk));
  ASSERT_TRUE(Broadcast(4119, 0, 0x10));
  EXPECT_NE("Available Disk Space:  0", TextOf(disk));
  // The log to a file of the page's choosing, then off.
  const std::string file = m_folder.Path("chosen.log");
  ASSERT_TRUE(Broadcast(4120, 1, Param(file.c_str())));
  ASSERT_TRUE(Broadcast(4105, 0, 0x10));
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  const std::string written = m_folder.ReadFile("chosen.log");
  EXPECT_FALSE(written.empty());
  ASSERT_NE(nullptr, Enable());
  ASSERT_TRUE(Broadcast(4120, 3, 0));
  const std::string off = m_folder.ReadFile("chosen.log");
  EXPECT_GT(off.size(), written.size());
  ASSERT_EQ(TWRC_SUCCESS, Disable());
  EXPECT_EQ(off, m_folder.ReadFile("chosen.log"));
}

// A small picture for the preview to show.
void WriteBmp(const std::string& path) {
  const int w = 4, h = 4;
  BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof file + sizeof(BITMAPINFOHEADER) + w * h * 3), 0, 0,
                           static_cast<DWORD>(sizeof file + sizeof(BITMAPINFOHEADER))};
  BITMAPINFOHEADER info = {sizeof info, w, h, 1, 24, BI_RGB};
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  bytes.append(static_cast<size_t>(w * h * 3), '\x80');
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

TEST_F(DevicePages, ASmallerBedClipsTheFrameDropsTheOldPreviewAndTellsThePages) {
  WriteBmp(m_folder.Path("devbanu.BMP"));
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_NEAR(14040, Frame().bottom, 1);
  ClearJournal();
  // The feeder's page: the device's bed is half as long.
  ASSERT_TRUE(Broadcast(4132, 1, 0));
  EXPECT_NEAR(7020, Frame().bottom, 1);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(m_folder.Path("devbanu.BMP").c_str()));
  // The check's own announcement, and the preview's as it is given the new
  // bed.
  EXPECT_EQ(2, Count(Journal(), "Options notify 4130 ")) << Journal();
  // An unchanged bed: no check, no notification.
  ClearJournal();
  ASSERT_TRUE(Broadcast(4096, 0, 0));
  EXPECT_EQ(0, Count(Journal(), "Options notify 4130 ")) << Journal();
}

TEST_F(DevicePages, Notifications4096And4097PairUp) {
  HWND dialog = OpenDialog();
  ASSERT_NE(nullptr, dialog);
  // The bed changes before each code; a check that runs tells the pages the
  // clipped frame twice (its own announcement and the preview's).
  struct Step {
    WORD code;
    WORD length;
    int checks;  // bed checks so far
  } steps[] = {
      {4096, 7020, 1},   // the first of a pair runs the check
      {4097, 14040, 1},  // the second only clears the mark
      {4097, 14040, 2},  // a new pair: the preview still shows the half bed
      {4097, 7020, 3},   // a 4097 after a 4097 runs it again
      {4096, 14040, 3},  // and the 4096 after it closes that pair
      {4096, 14040, 4},
  };
  ClearJournal();
  for (const Step& s : steps) {
    SetBed(10200, s.length);
    ASSERT_TRUE(Broadcast(s.code, 0, 0));
    EXPECT_EQ(2 * s.checks, Count(Journal(), "Options notify 4130 ")) << s.code << " " << s.length << "\n" << Journal();
  }
}

}  // namespace
