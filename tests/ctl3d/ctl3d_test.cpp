#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ctl3d/ctl3d.h"

namespace {

HINSTANCE Self() { return GetModuleHandleA(nullptr); }

const char kParentClass[] = "ZbCtl3dTestParent";

void RegisterParentClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = Self();
  wc.lpszClassName = kParentClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  ASSERT_TRUE(RegisterClassA(&wc));
  done = true;
}

HWND Child(HWND parent, const char* cls, DWORD style, int y, const char* text = "") {
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 200, 60, parent, nullptr, Self(), nullptr);
}

WNDPROC ProcOf(HWND hwnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)); }

COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH lb = {};
  GetObjectA(brush, sizeof lb, &lb);
  return lb.lbColor;
}

// An in-memory dialog template: edit, list box, static, button, combo box.
class DialogTemplate {
 public:
  DialogTemplate() {
    Dword(WS_POPUP | DS_SETFONT | DS_3DLOOK);
    Dword(0);
    Word(5);  // items
    Word(0), Word(0), Word(200), Word(150);
    Word(0), Word(0), Text("3-D");  // no menu, the dialog class, title
    Word(8), Text("MS Shell Dlg");
    Item(0x0081, 101, WS_BORDER | ES_AUTOHSCROLL, 10);
    Item(0x0083, 102, WS_BORDER | LBS_NOTIFY, 30);
    Item(0x0082, 103, SS_LEFT, 60);
    Item(0x0080, 104, BS_PUSHBUTTON, 80);
    Item(0x0085, 105, CBS_DROPDOWN, 100);
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  void Word(WORD w) { m_words.push_back(w); }
  void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
  void Text(const char* s) {
    while (*s) Word(static_cast<WORD>(*s++));
    Word(0);
  }
  void Item(WORD atom, WORD id, DWORD style, short y) {
    if (m_words.size() % 2) Word(0);  // DWORD alignment
    Dword(WS_CHILD | WS_VISIBLE | style);
    Dword(0);
    Word(10), Word(static_cast<WORD>(y)), Word(100), Word(14), Word(id);
    Word(0xFFFF), Word(atom), Text("x"), Word(0);
  }
  std::vector<WORD> m_words;
};

INT_PTR CALLBACK PlainDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

HWND MakeDialog(DLGPROC proc = PlainDialog) {
  static DialogTemplate t;
  return CreateDialogIndirectParamA(Self(), t.Get(), nullptr, proc, 0);
}

const WNDPROC kOurs[] = {EDITWNDPROC3D, LISTWNDPROC3D, STATICWNDPROC3D, BTNWNDPROC3D, COMBOWNDPROC3D};
const int kIds[] = {101, 102, 103, 104, 105};

class Ctl3d : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterParentClass();
    ASSERT_FALSE(Ctl3dEnabled()) << "a test left a registration behind";
  }
  void TearDown() override {
    for (HWND w : m_windows)
      if (IsWindow(w)) DestroyWindow(w);
    while (Ctl3dUnregister(Self())) {
    }
    EXPECT_FALSE(Ctl3dEnabled());
  }
  HWND Parent(bool visible = false) {
    HWND w = CreateWindowExA(0, kParentClass, "parent", WS_POPUP | (visible ? WS_VISIBLE : 0), 20, 20, 320, 260,
                             nullptr, nullptr, Self(), nullptr);
    m_windows.push_back(w);
    return w;
  }
  HWND Keep(HWND w) {
    m_windows.push_back(w);
    return w;
  }
  std::vector<HWND> m_windows;
};

TEST_F(Ctl3d, VersionAndStyle) {
  EXPECT_EQ(0x0231, Ctl3dGetVer());
  char name[] = "CHECKS";
  EXPECT_FALSE(Ctl3dSetStyle(Self(), name, 0));
}

TEST_F(Ctl3d, RegistrationsAreCountedPerInstance) {
  HINSTANCE other = GetModuleHandleA("kernel32.dll");
  EXPECT_FALSE(Ctl3dRegister(nullptr));
  EXPECT_FALSE(Ctl3dEnabled());
  EXPECT_FALSE(Ctl3dUnregister(Self()));
  EXPECT_TRUE(Ctl3dRegister(Self()));
  EXPECT_TRUE(Ctl3dEnabled());
  EXPECT_TRUE(Ctl3dRegister(Self()));
  EXPECT_TRUE(Ctl3dRegister(other));
  EXPECT_TRUE(Ctl3dUnregister(other));
  EXPECT_FALSE(Ctl3dUnregister(other));
  EXPECT_TRUE(Ctl3dUnregister(Self()));
  EXPECT_TRUE(Ctl3dEnabled());  // one registration of Self() is left
  EXPECT_TRUE(Ctl3dUnregister(Self()));
  EXPECT_FALSE(Ctl3dEnabled());
  EXPECT_FALSE(Ctl3dUnregister(Self()));
  EXPECT_FALSE(Ctl3dColorChange());
}

TEST_F(Ctl3d, SubclassedEditAnswersTheColourMessages) {
  HWND parent = Parent();
  HWND edit = Child(parent, "Edit", WS_BORDER | ES_AUTOHSCROLL, 10);
  HWND label = Child(parent, "Static", SS_LEFT, 100, "Label");
  ASSERT_TRUE(edit && label);
  WNDPROC editProc = ProcOf(edit), parentProc = ProcOf(parent);
  EXPECT_FALSE(Ctl3dSubclassCtl(edit));  // nothing registered
  EXPECT_EQ(editProc, ProcOf(edit));

  ASSERT_TRUE(Ctl3dRegister(Self()));
  ASSERT_TRUE(Ctl3dSubclassCtl(edit));
  EXPECT_TRUE(Ctl3dSubclassCtl(edit));  // once is enough
  EXPECT_EQ(EDITWNDPROC3D, ProcOf(edit));
  EXPECT_NE(parentProc, ProcOf(parent));

  // The parent answers the edit's colour message with the window colours.
  HDC dc = GetDC(parent);
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  HBRUSH field = reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), GetTextColor(dc));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetBkColor(dc));
  EXPECT_EQ(Ctl3dCtlColorEx(WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit), field);
  EXPECT_NE(GetSysColorBrush(COLOR_WINDOW), field);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), BrushColour(field));
  // A read-only edit asks with the static message: grey.
  HBRUSH grey = reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)edit));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), BrushColour(grey));

  // A control not subclassed keeps the default answer until it is.
  HBRUSH before = reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)label));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(DefWindowProcA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)label)), before);
  ASSERT_TRUE(Ctl3dSubclassCtl(label));
  EXPECT_EQ(STATICWNDPROC3D, ProcOf(label));
  SetTextColor(dc, RGB(1, 2, 3));
  HBRUSH face = reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)label));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), BrushColour(face));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), GetTextColor(dc));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetBkColor(dc));
  EXPECT_EQ(grey, face);

  // The control still works through our procedure, painting included.
  SetWindowTextA(edit, "hello");
  char text[16] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ("hello", text);
  UpdateWindow(parent);

  // The last unregistration gives everything back.
  ASSERT_TRUE(Ctl3dUnregister(Self()));
  EXPECT_EQ(editProc, ProcOf(edit));
  EXPECT_EQ(parentProc, ProcOf(parent));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(DefWindowProcA(parent, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit)),
            reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit)));
  ReleaseDC(parent, dc);
  EXPECT_FALSE(Ctl3dSubclassCtl(edit));
}

// The sunken frame: shadow outside and dark shadow inside at the top left,
// highlight and light at the bottom right.
void ExpectSunkenFrame(HWND hwnd) {
  EXPECT_FALSE(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  EXPECT_EQ(4, w - cr.right);  // two pixels of frame each side
  EXPECT_EQ(4, h - cr.bottom);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  HDC wdc = GetWindowDC(hwnd);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(wdc, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), GetPixel(wdc, 1, 1));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), GetPixel(wdc, w - 1, h - 1));
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), GetPixel(wdc, w - 2, h - 2));
  ReleaseDC(hwnd, wdc);
}

TEST_F(Ctl3d, ListBoxSubclassedLaterTradesItsBorderForTheSunkenFrame) {
  HWND parent = Parent(true);
  HWND list = Child(parent, "ListBox", WS_BORDER, 10);
  ASSERT_TRUE(GetWindowLongPtrA(list, GWL_STYLE) & WS_BORDER);
  ASSERT_TRUE(Ctl3dRegister(Self()));
  ASSERT_TRUE(Ctl3dSubclassCtl(list));
  EXPECT_EQ(LISTWNDPROC3D, ProcOf(list));
  ExpectSunkenFrame(list);
  ASSERT_TRUE(Ctl3dUnregister(Self()));
  EXPECT_TRUE(GetWindowLongPtrA(list, GWL_STYLE) & WS_BORDER);
  EXPECT_FALSE(GetWindowLongPtrA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT wr, cr;
  GetWindowRect(list, &wr);
  GetClientRect(list, &cr);
  EXPECT_EQ(2, (wr.right - wr.left) - cr.right);  // the flat border again
}

TEST_F(Ctl3d, EditMadeInADialogIsFramedFromTheStart) {
  ASSERT_TRUE(Ctl3dRegister(Self()));
  ASSERT_TRUE(Ctl3dAutoSubclass(Self()));
  HWND dlg = Keep(MakeDialog());
  ASSERT_NE(nullptr, dlg);
  ShowWindow(dlg, SW_SHOWNA);
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 150, 10, 120, 30, dlg, nullptr,
                              Self(), nullptr);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(EDITWNDPROC3D, ProcOf(edit));
  ExpectSunkenFrame(edit);
  HWND loose = Keep(CreateWindowExA(0, "Edit", "", WS_POPUP | WS_BORDER, 0, 0, 50, 20, nullptr, nullptr, Self(),
                                    nullptr));
  EXPECT_NE(EDITWNDPROC3D, ProcOf(loose));  // not a dialog's control
}

TEST_F(Ctl3d, RefusesWhatIsNotAControl) {
  ASSERT_TRUE(Ctl3dRegister(Self()));
  HWND parent = Parent();
  EXPECT_FALSE(Ctl3dSubclassCtl(parent));  // not a control class
  EXPECT_FALSE(Ctl3dSubclassCtl(nullptr));
  EXPECT_FALSE(Ctl3dSubclassCtl(reinterpret_cast<HWND>(0x1234)));
  EXPECT_FALSE(Ctl3dSubclassDlg(nullptr, CTL3D_ALL));
}

TEST_F(Ctl3d, ProceduresPassOtherWindowsToTheirClass) {
  HWND parent = Parent();
  struct Case {
    const char* cls;
    WNDPROC proc;
    DWORD style;
  } cases[] = {{"Button", BTNWNDPROC3D, BS_PUSHBUTTON}, {"Edit", EDITWNDPROC3D, 0}, {"ListBox", LISTWNDPROC3D, 0},
               {"ComboBox", COMBOWNDPROC3D, CBS_DROPDOWN}, {"Static", STATICWNDPROC3D, SS_LEFT}};
  int y = 0;
  for (const Case& c : cases) {
    HWND w = Child(parent, c.cls, c.style, y += 30);
    SetWindowTextA(w, "abcd");
    EXPECT_EQ(4, CallWindowProcA(c.proc, w, WM_GETTEXTLENGTH, 0, 0)) << c.cls;
  }
  HWND list = Child(parent, "ListBox", 0, 200);
  EXPECT_EQ(0, CallWindowProcA(LISTWNDPROC3D, list, LB_ADDSTRING, 0, (LPARAM) "one"));
  EXPECT_EQ(1, SendMessageA(list, LB_GETCOUNT, 0, 0));
}

TEST_F(Ctl3d, AutoSubclassCoversTheRegisteringThreadsDialogs) {
  HWND plain = Keep(MakeDialog());
  ASSERT_NE(nullptr, plain);
  WNDPROC system[5];
  for (int i = 0; i < 5; ++i) system[i] = ProcOf(GetDlgItem(plain, kIds[i]));

  EXPECT_FALSE(Ctl3dAutoSubclass(Self()));  // not registered
  ASSERT_TRUE(Ctl3dRegister(Self()));
  ASSERT_TRUE(Ctl3dAutoSubclass(Self()));
  EXPECT_TRUE(Ctl3dAutoSubclass(Self()));
  HWND dlg = Keep(MakeDialog());
  ASSERT_NE(nullptr, dlg);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kOurs[i], ProcOf(GetDlgItem(dlg, kIds[i]))) << kIds[i];
  HWND edit = GetDlgItem(dlg, 101);
  EXPECT_FALSE(GetWindowLongPtrA(edit, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(GetWindowLongPtrA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  HDC dc = GetDC(dlg);
  HBRUSH back = reinterpret_cast<HBRUSH>(SendMessageA(dlg, WM_CTLCOLORDLG, (WPARAM)dc, (LPARAM)dlg));
  EXPECT_EQ(Ctl3dCtlColorEx(WM_CTLCOLORDLG, (WPARAM)dc, (LPARAM)dlg), back);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), BrushColour(back));
  HBRUSH list = reinterpret_cast<HBRUSH>(SendMessageA(dlg, WM_CTLCOLORLISTBOX, (WPARAM)dc, (LPARAM)GetDlgItem(dlg, 102)));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), BrushColour(list));
  ReleaseDC(dlg, dc);

  // The hook belongs to this thread: another thread's dialog stays plain.
  struct Other {
    static DWORD WINAPI Run(void* p) {
      HWND d = MakeDialog();
      *static_cast<WNDPROC*>(p) = ProcOf(GetDlgItem(d, 101));
      DestroyWindow(d);
      return 0;
    }
  };
  WNDPROC otherProc = nullptr;
  HANDLE t = CreateThread(nullptr, 0, Other::Run, &otherProc, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_EQ(system[0], otherProc);

  // Unregistering restores the controls and removes the hook.
  ASSERT_TRUE(Ctl3dUnregister(Self()));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(system[i], ProcOf(GetDlgItem(dlg, kIds[i]))) << kIds[i];
  ASSERT_TRUE(Ctl3dRegister(Self()));
  HWND later = Keep(MakeDialog());
  EXPECT_EQ(system[0], ProcOf(GetDlgItem(later, 101)));
}

TEST_F(Ctl3d, SubclassDlgTakesTheChosenKinds) {
  ASSERT_TRUE(Ctl3dRegister(Self()));
  HWND dlg = Keep(MakeDialog());
  HWND button = GetDlgItem(dlg, 104);
  WNDPROC buttonProc = ProcOf(button), dlgProc = ProcOf(dlg);
  ASSERT_TRUE(Ctl3dSubclassDlg(dlg, CTL3D_EDITS | CTL3D_LISTBOXES));
  EXPECT_EQ(EDITWNDPROC3D, ProcOf(GetDlgItem(dlg, 101)));
  EXPECT_EQ(LISTWNDPROC3D, ProcOf(GetDlgItem(dlg, 102)));
  EXPECT_EQ(buttonProc, ProcOf(button));
  EXPECT_NE(dlgProc, ProcOf(dlg));

  HWND second = Keep(MakeDialog());
  WNDPROC secondProc = ProcOf(second);
  ASSERT_TRUE(Ctl3dSubclassDlgEx(second, CTL3D_BUTTONS | CTL3D_STATICTEXTS | CTL3D_NODLGWINDOW));
  EXPECT_EQ(BTNWNDPROC3D, ProcOf(GetDlgItem(second, 104)));
  EXPECT_EQ(STATICWNDPROC3D, ProcOf(GetDlgItem(second, 103)));
  EXPECT_NE(EDITWNDPROC3D, ProcOf(GetDlgItem(second, 101)));
  EXPECT_EQ(secondProc, ProcOf(second));  // the dialog window itself left alone
}

TEST_F(Ctl3d, DialogProcedureGivesItsDialogTheLook) {
  ASSERT_TRUE(Ctl3dRegister(Self()));
  HWND dlg = Keep(MakeDialog(CTL3DDLGPROC));
  ASSERT_NE(nullptr, dlg);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kOurs[i], ProcOf(GetDlgItem(dlg, kIds[i]))) << kIds[i];
  HDC dc = GetDC(dlg);
  HBRUSH b = reinterpret_cast<HBRUSH>(CTL3DDLGPROC(dlg, WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)GetDlgItem(dlg, 104)));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), BrushColour(b));
  EXPECT_EQ(FALSE, CTL3DDLGPROC(dlg, WM_COMMAND, 0, 0));
  EXPECT_EQ(DefWindowProcA(dlg, WM_GETTEXTLENGTH, 0, 0), Ctl3dDlgFramePaint(dlg, WM_GETTEXTLENGTH, 0, 0));
  ReleaseDC(dlg, dc);
}

TEST_F(Ctl3d, ColourAnswersByMessageAndControl) {
  HWND parent = Parent();
  HWND edit = Child(parent, "Edit", WS_BORDER, 10);
  HWND readOnly = Child(parent, "Edit", WS_BORDER | ES_READONLY, 40);
  HWND label = Child(parent, "Static", SS_LEFT, 70);
  HWND scroll = Child(parent, "ScrollBar", SBS_HORZ, 100);
  HDC dc = GetDC(parent);
  EXPECT_EQ(nullptr, Ctl3dCtlColorEx(WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)edit));  // not registered
  EXPECT_EQ(nullptr, Ctl3dCtlColor(dc, (LONG)(LONG_PTR)edit));
  ASSERT_TRUE(Ctl3dRegister(Self()));
  EXPECT_EQ(nullptr, Ctl3dCtlColorEx(WM_PAINT, (WPARAM)dc, 0));
  EXPECT_EQ(nullptr, Ctl3dCtlColorEx(WM_CTLCOLORSCROLLBAR, (WPARAM)dc, (LPARAM)scroll));
  EXPECT_EQ(nullptr, Ctl3dCtlColor(dc, (LONG)(LONG_PTR)scroll));
  HBRUSH field = Ctl3dCtlColor(dc, (LONG)(LONG_PTR)edit);
  HBRUSH face = Ctl3dCtlColor(dc, (LONG)(LONG_PTR)label);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), BrushColour(field));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), BrushColour(face));
  EXPECT_EQ(face, Ctl3dCtlColor(dc, (LONG)(LONG_PTR)readOnly));
  EXPECT_EQ(field, Ctl3dCtlColorEx(WM_CTLCOLORLISTBOX, (WPARAM)dc, 0));
  for (UINT m : {WM_CTLCOLORBTN, WM_CTLCOLORDLG, WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC})
    EXPECT_EQ(face, Ctl3dCtlColorEx(m, (WPARAM)dc, 0)) << m;
  EXPECT_EQ(nullptr, Ctl3dCtlColor(dc, 0x1234));
  // New brushes after a colour change, of the same colours.
  EXPECT_TRUE(Ctl3dColorChange());
  Ctl3dWinIniChange();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), BrushColour(Ctl3dCtlColorEx(WM_CTLCOLORSTATIC, (WPARAM)dc, 0)));
  ReleaseDC(parent, dc);
}

TEST_F(Ctl3d, ALibraryExportsTheTwentyEntryPointsAndTheAlias) {
  HMODULE lib = LoadLibraryA("win16probe.dll");
  ASSERT_NE(nullptr, lib);
  const char* names[] = {"CTL3DREGISTER", "CTL3DAUTOSUBCLASS", "CTL3DSUBCLASSCTL", "CTL3DSUBCLASSDLG",
                         "CTL3DSUBCLASSDLGEX", "CTL3DCTLCOLOR", "CTL3DCTLCOLOREX", "CTL3DDLGFRAMEPAINT",
                         "CTL3DDLGPROC", "CTL3DCOLORCHANGE", "CTL3DENABLED", "CTL3DGETVER", "CTL3DSETSTYLE",
                         "CTL3DUNREGISTER", "CTL3DWININICHANGE", "BTNWNDPROC3D", "EDITWNDPROC3D", "LISTWNDPROC3D",
                         "COMBOWNDPROC3D", "STATICWNDPROC3D"};
  for (const char* n : names) EXPECT_NE(nullptr, GetProcAddress(lib, n)) << n;
  EXPECT_EQ(GetProcAddress(lib, "CTL3DSUBCLASSCTL"), GetProcAddress(lib, "Ctl3dSubclassCtl"));
  EXPECT_EQ(GetProcAddress(lib, "CTL3DGETVER"), GetProcAddress(lib, MAKEINTRESOURCEA(20)));  // its own ordinal
  auto getVer = reinterpret_cast<WORD(WINAPI*)()>(GetProcAddress(lib, "CTL3DGETVER"));
  auto enabled = reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(lib, "CTL3DENABLED"));
  auto reg = reinterpret_cast<BOOL(WINAPI*)(HINSTANCE)>(GetProcAddress(lib, "CTL3DREGISTER"));
  auto unreg = reinterpret_cast<BOOL(WINAPI*)(HINSTANCE)>(GetProcAddress(lib, "CTL3DUNREGISTER"));
  auto subclass = reinterpret_cast<LPFNCTL3DSUBCLASSCTL>(GetProcAddress(lib, "Ctl3dSubclassCtl"));
  EXPECT_EQ(0x0231, getVer());
  // The library keeps its own registrations.
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(reg(lib));
  EXPECT_TRUE(enabled());
  EXPECT_FALSE(Ctl3dEnabled());
  HWND edit = Child(Parent(), "Edit", WS_BORDER, 10);
  EXPECT_TRUE(subclass(edit));
  EXPECT_NE(EDITWNDPROC3D, ProcOf(edit));  // the library's procedure, not ours
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetProcAddress(lib, "EDITWNDPROC3D")), ProcOf(edit));
  EXPECT_TRUE(unreg(lib));
  EXPECT_FALSE(enabled());
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetProcAddress(lib, "EDITWNDPROC3D")), ProcOf(edit));
  FreeLibrary(lib);
}

}  // namespace
