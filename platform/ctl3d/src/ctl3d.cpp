// Our 3-D controls: registration state, subclassing of controls and their
// parents, colour answers and the per-thread hook of automatic subclassing.
//
// A subclassed control keeps its original window procedure in a window
// property; its 3-D frame is the system's sunken client edge, which replaces
// a flat WS_BORDER (and is given back when the control is released). A
// control subclassed while it is being created (automatic subclassing) is
// made with the edge from the start, so an edit that draws its flat border
// itself never gets to. The parent of a subclassed control is subclassed too
// and answers the WM_CTLCOLOR* messages of those controls with our brushes:
// window colours for edits and list boxes, the button face (grey) for
// everything else.
#include <map>
#include <set>
#include <vector>

#include "afx/catchall.h"
#include "ctl3d/ctl3d.h"

namespace {

enum Kind : DWORD { kNone = 0, kButton, kEdit, kList, kCombo, kStatic };

// Flags kept beside the original procedure.
constexpr DWORD kKindMask = 0xFF;
constexpr DWORD kFramed = 0x100;        // we swapped WS_BORDER for the client edge
constexpr DWORD kFramePending = 0x200;  // subclassed during creation; frame at WM_CREATE
constexpr DWORD kDialogItself = 0x400;  // parent: also answers WM_CTLCOLORDLG for itself

const char kControlProc[] = "Zembra3dProc";
const char kControlFlags[] = "Zembra3dFlags";
const char kParentProc[] = "Zembra3dParentProc";
const char kParentFlags[] = "Zembra3dParentFlags";

struct ThreadHook {
  HHOOK hook = nullptr;
  std::set<HINSTANCE> instances;
};

struct State {
  State() { InitializeCriticalSection(&lock); }
  ~State() { DeleteCriticalSection(&lock); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  CRITICAL_SECTION lock;
  std::map<HINSTANCE, int> registrations;  // instance -> count
  std::map<DWORD, ThreadHook> hooks;       // thread -> its automatic subclassing
  std::set<HWND> windows;                  // every window subclassed here
  HBRUSH face = nullptr;
  HBRUSH window = nullptr;
};

State& S() {
  static State state;
  return state;
}

class Lock {
 public:
  Lock() : m_cs(S().lock) { EnterCriticalSection(&m_cs); }
  ~Lock() { LeaveCriticalSection(&m_cs); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  CRITICAL_SECTION& m_cs;
};

bool Enabled() {
  Lock lock;
  return !S().registrations.empty();
}

void MakeBrushes(State& s) {
  if (s.face) DeleteObject(s.face);
  if (s.window) DeleteObject(s.window);
  s.face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  s.window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
}

void FreeBrushes(State& s) {
  if (s.face) DeleteObject(s.face);
  if (s.window) DeleteObject(s.window);
  s.face = s.window = nullptr;
}

bool ClassIs(HWND hwnd, const char* name) {
  char cls[32];
  return GetClassNameA(hwnd, cls, sizeof cls) > 0 && lstrcmpiA(cls, name) == 0;
}

bool IsDialog(HWND hwnd) { return hwnd && ClassIs(hwnd, "#32770"); }

Kind KindOf(HWND hwnd) {
  static const struct {
    const char* name;
    Kind kind;
  } classes[] = {{"Button", kButton}, {"Edit", kEdit}, {"ListBox", kList}, {"ComboBox", kCombo}, {"Static", kStatic}};
  for (const auto& c : classes)
    if (ClassIs(hwnd, c.name)) return c.kind;
  return kNone;
}

bool OwnWindow(HWND hwnd) {
  DWORD pid = 0;
  return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, &pid) && pid == GetCurrentProcessId();
}

// The system procedure of a control class, for windows not subclassed here.
WNDPROC SystemProc(Kind kind) {
  static WNDPROC procs[6] = {};
  static const char* names[6] = {nullptr, "Button", "Edit", "ListBox", "ComboBox", "Static"};
  if (kind == kNone || kind > kStatic) return nullptr;
  if (!procs[kind]) {
    WNDCLASSA wc = {};
    if (GetClassInfoA(nullptr, names[kind], &wc)) procs[kind] = wc.lpfnWndProc;
  }
  return procs[kind];
}

WNDPROC OurProc(Kind kind) {
  switch (kind) {
    case kButton: return BTNWNDPROC3D;
    case kEdit: return EDITWNDPROC3D;
    case kList: return LISTWNDPROC3D;
    case kCombo: return COMBOWNDPROC3D;
    case kStatic: return STATICWNDPROC3D;
    default: return nullptr;
  }
}

HANDLE AsProp(DWORD flags) { return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(flags)); }

DWORD PropFlags(HWND hwnd, const char* name) {
  return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropA(hwnd, name)));
}

// Colours of a WM_CTLCOLOR* message; null when we leave it to the default.
HBRUSH Colours(UINT msg, HDC dc) {
  bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  bool face = msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG ||
              msg == WM_CTLCOLORMSGBOX;
  if (!field && !face) return nullptr;
  HBRUSH brush;
  {
    Lock lock;
    brush = field ? S().window : S().face;
  }
  if (!brush) return nullptr;
  if (dc) {
    SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  return brush;
}

bool IsColourMessage(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

// A control of ours, or a part of one (the edit or list inside a combo box).
bool IsOurControl(HWND hwnd) {
  if (!hwnd) return false;
  if (GetPropA(hwnd, kControlProc)) return true;
  HWND parent = GetParent(hwnd);
  return parent && GetPropA(parent, kControlProc) && (PropFlags(parent, kControlFlags) & kKindMask) == kCombo;
}

// Swaps a flat border for the sunken client edge.
void ApplyFrame(HWND hwnd, Kind kind) {
  if (kind != kEdit && kind != kList) return;
  LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  LONG_PTR ex = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
  if (!(style & WS_BORDER) || (ex & WS_EX_CLIENTEDGE)) return;
  SetPropA(hwnd, kControlFlags, AsProp((PropFlags(hwnd, kControlFlags) & ~kFramePending) | kFramed));
  SetWindowLongPtrA(hwnd, GWL_STYLE, style & ~WS_BORDER);
  SetWindowLongPtrA(hwnd, GWL_EXSTYLE, ex | WS_EX_CLIENTEDGE);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RemoveFrame(HWND hwnd) {
  LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  LONG_PTR ex = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
  SetWindowLongPtrA(hwnd, GWL_EXSTYLE, ex & ~WS_EX_CLIENTEDGE);
  SetWindowLongPtrA(hwnd, GWL_STYLE, style | WS_BORDER);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK ParentWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Puts our procedure in front of the window's own, which is kept in procProp
// (with flags in flagsProp), and remembers the window for the release.
bool Attach(HWND hwnd, const char* procProp, const char* flagsProp, DWORD flags, WNDPROC ours) {
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  if (!original) return false;
  if (!SetPropA(hwnd, flagsProp, AsProp(flags)) || !SetPropA(hwnd, procProp, reinterpret_cast<HANDLE>(original))) {
    RemovePropA(hwnd, flagsProp);
    RemovePropA(hwnd, procProp);
    return false;
  }
  {
    Lock lock;
    S().windows.insert(hwnd);
  }
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ours));
  return true;
}

bool SubclassControl(HWND hwnd, Kind kind, bool creating) {
  if (GetPropA(hwnd, kControlProc)) return true;
  if (!Attach(hwnd, kControlProc, kControlFlags, kind | (creating ? kFramePending : 0), OurProc(kind))) return false;
  if (!creating) ApplyFrame(hwnd, kind);
  return true;
}

bool SubclassParent(HWND hwnd, bool dialogItself) {
  if (!hwnd) return false;
  if (GetPropA(hwnd, kParentProc)) {
    if (dialogItself) SetPropA(hwnd, kParentFlags, AsProp(PropFlags(hwnd, kParentFlags) | kDialogItself));
    return true;
  }
  return Attach(hwnd, kParentProc, kParentFlags, dialogItself ? kDialogItself : 0, ParentWndProc);
}

// Gives a window its own procedure back (when ours is still on top of its
// chain) and drops our properties. restyle: also give a control its flat
// border back (only on the window's own thread, where no message has to
// cross threads).
void Release(HWND hwnd, bool restyle) {
  if (WNDPROC original = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kParentProc))) {
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == ParentWndProc) {
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      RemovePropA(hwnd, kParentProc);
      RemovePropA(hwnd, kParentFlags);
    }
  }
  if (WNDPROC original = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kControlProc))) {
    DWORD flags = PropFlags(hwnd, kControlFlags);
    Kind kind = static_cast<Kind>(flags & kKindMask);
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == OurProc(kind)) {
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      RemovePropA(hwnd, kControlProc);
      RemovePropA(hwnd, kControlFlags);
      if (restyle && (flags & kFramed)) RemoveFrame(hwnd);
    }
  }
}

// The last registration went: every window gets its procedure back.
void ReleaseAll() {
  std::set<HWND> windows;
  {
    Lock lock;
    windows.swap(S().windows);
  }
  DWORD self = GetCurrentThreadId();
  for (HWND hwnd : windows) {
    if (!IsWindow(hwnd)) continue;
    Release(hwnd, GetWindowThreadProcessId(hwnd, nullptr) == self);
  }
  Lock lock;
  // A window whose procedure someone else subclassed over ours keeps ours
  // (which keeps forwarding); remember it for the next release.
  for (HWND hwnd : windows)
    if (IsWindow(hwnd) && (GetPropA(hwnd, kControlProc) || GetPropA(hwnd, kParentProc))) S().windows.insert(hwnd);
  FreeBrushes(S());
}

// The end of a window: our part of it goes with it.
void Forget(HWND hwnd, const char* procProp, const char* flagsProp) {
  RemovePropA(hwnd, procProp);
  RemovePropA(hwnd, flagsProp);
  if (!GetPropA(hwnd, kControlProc) && !GetPropA(hwnd, kParentProc)) {
    Lock lock;
    S().windows.erase(hwnd);
  }
}

LRESULT ControlProc(Kind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kControlProc));
  if (!original) {
    WNDPROC system = SystemProc(kind);
    return system ? CallWindowProcA(system, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_NCCREATE: {
      // Subclassed while being created: the control is made with the
      // client edge in place of its flat border, so it never draws one.
      CREATESTRUCTA* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      DWORD flags = PropFlags(hwnd, kControlFlags);
      if (cs && (flags & kFramePending) && (kind == kEdit || kind == kList) && (cs->style & WS_BORDER) &&
          !(cs->dwExStyle & WS_EX_CLIENTEDGE)) {
        CREATESTRUCTA framed = *cs;
        framed.style &= ~WS_BORDER;
        framed.dwExStyle |= WS_EX_CLIENTEDGE;
        SetPropA(hwnd, kControlFlags, AsProp((flags & ~kFramePending) | kFramed));
        SetWindowLongPtrA(hwnd, GWL_STYLE, GetWindowLongPtrA(hwnd, GWL_STYLE) & ~WS_BORDER);
        SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        return CallWindowProcA(original, hwnd, msg, wParam, reinterpret_cast<LPARAM>(&framed));
      }
      return CallWindowProcA(original, hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
      LRESULT result = CallWindowProcA(original, hwnd, msg, wParam, lParam);
      if (result != -1 && (PropFlags(hwnd, kControlFlags) & kFramePending)) ApplyFrame(hwnd, kind);
      return result;
    }
    case WM_NCDESTROY:
      Forget(hwnd, kControlProc, kControlFlags);
      return CallWindowProcA(original, hwnd, msg, wParam, lParam);
    default:
      // The parts of a combo box ask the combo box for their colours.
      if (IsColourMessage(msg) && kind == kCombo)
        if (HBRUSH brush = Colours(msg, reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
      return CallWindowProcA(original, hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ParentWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return afx::CatchAll(LRESULT(0), [&]() -> LRESULT {
    WNDPROC original = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kParentProc));
    if (!original) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (IsColourMessage(msg)) {
      HWND from = reinterpret_cast<HWND>(lParam);
      bool itself = from == hwnd && msg == WM_CTLCOLORDLG && (PropFlags(hwnd, kParentFlags) & kDialogItself);
      if (itself || IsOurControl(from))
        if (HBRUSH brush = Colours(msg, reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
    } else if (msg == WM_NCDESTROY) {
      Forget(hwnd, kParentProc, kParentFlags);
    }
    return CallWindowProcA(original, hwnd, msg, wParam, lParam);
  });
}

// Automatic subclassing: dialogs and their controls as they are created.
LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    afx::CatchAllVoid([&] {
      if (!Enabled()) return;
      HWND hwnd = reinterpret_cast<HWND>(wParam);
      const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
      if (IsDialog(hwnd)) {
        SubclassParent(hwnd, true);
      } else if (cs && (cs->style & WS_CHILD) && IsDialog(cs->hwndParent)) {
        Kind kind = KindOf(hwnd);
        if (kind != kNone && SubclassControl(hwnd, kind, true)) SubclassParent(cs->hwndParent, true);
      }
    });
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD KindBit(HWND hwnd, Kind kind) {
  switch (kind) {
    case kButton: return CTL3D_BUTTONS;
    case kList: return CTL3D_LISTBOXES;
    case kEdit: return CTL3D_EDITS;
    case kCombo: return CTL3D_COMBOS;
    case kStatic: {
      DWORD type = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & SS_TYPEMASK;
      bool frame = (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME);
      return frame ? CTL3D_STATICFRAMES : CTL3D_STATICTEXTS;
    }
    default: return 0;
  }
}

bool SubclassDialog(HWND dlg, DWORD bits) {
  if (!Enabled() || !OwnWindow(dlg)) return false;
  bool colours = !(bits & CTL3D_NODLGWINDOW);
  if (colours) SubclassParent(dlg, true);
  for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    Kind kind = KindOf(child);
    if (kind != kNone && (KindBit(child, kind) & bits)) SubclassControl(child, kind, false);
  }
  return true;
}

UINT ColourMessageOf(HWND hwnd) {
  switch (KindOf(hwnd)) {
    case kEdit: {
      LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
      return (style & ES_READONLY) || !IsWindowEnabled(hwnd) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    }
    case kList: return WM_CTLCOLORLISTBOX;
    case kCombo: return WM_CTLCOLOREDIT;
    case kButton: return WM_CTLCOLORBTN;
    default:
      if (ClassIs(hwnd, "ScrollBar")) return WM_CTLCOLORSCROLLBAR;
      return IsDialog(hwnd) ? WM_CTLCOLORDLG : WM_CTLCOLORSTATIC;
  }
}

}  // namespace

extern "C" {

BOOL WINAPI CTL3DREGISTER(HINSTANCE hinst) {
  return afx::CatchAll(FALSE, [&]() -> BOOL {
    if (!hinst) return FALSE;
    Lock lock;
    State& s = S();
    if (s.registrations.empty()) MakeBrushes(s);
    ++s.registrations[hinst];
    return TRUE;
  });
}

BOOL WINAPI CTL3DUNREGISTER(HINSTANCE hinst) {
  return afx::CatchAll(FALSE, [&]() -> BOOL {
    bool last;
    {
      Lock lock;
      State& s = S();
      auto it = s.registrations.find(hinst);
      if (it == s.registrations.end()) return FALSE;
      if (--it->second > 0) return TRUE;
      s.registrations.erase(it);
      for (auto h = s.hooks.begin(); h != s.hooks.end();) {
        h->second.instances.erase(hinst);
        if (h->second.instances.empty()) {
          UnhookWindowsHookEx(h->second.hook);
          h = s.hooks.erase(h);
        } else {
          ++h;
        }
      }
      last = s.registrations.empty();
    }
    if (last) ReleaseAll();
    return TRUE;
  });
}

BOOL WINAPI CTL3DAUTOSUBCLASS(HINSTANCE hinst) {
  return afx::CatchAll(FALSE, [&]() -> BOOL {
    Lock lock;
    State& s = S();
    if (!s.registrations.count(hinst)) return FALSE;
    DWORD thread = GetCurrentThreadId();
    auto it = s.hooks.find(thread);
    if (it == s.hooks.end()) {
      HHOOK hook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, thread);
      if (!hook) return FALSE;
      it = s.hooks.emplace(thread, ThreadHook{hook, {}}).first;
    }
    it->second.instances.insert(hinst);
    return TRUE;
  });
}

BOOL WINAPI CTL3DSUBCLASSCTL(HWND hwnd) {
  return afx::CatchAll(FALSE, [&]() -> BOOL {
    if (!Enabled() || !OwnWindow(hwnd)) return FALSE;
    Kind kind = KindOf(hwnd);
    if (kind == kNone || !SubclassControl(hwnd, kind, false)) return FALSE;
    if (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) SubclassParent(GetParent(hwnd), false);
    return TRUE;
  });
}

BOOL WINAPI CTL3DSUBCLASSDLG(HWND hwndDlg, WORD grbit) {
  return afx::CatchAll(FALSE, [&]() -> BOOL { return SubclassDialog(hwndDlg, grbit); });
}

BOOL WINAPI CTL3DSUBCLASSDLGEX(HWND hwndDlg, DWORD grbit) {
  return afx::CatchAll(FALSE, [&]() -> BOOL { return SubclassDialog(hwndDlg, grbit); });
}

HBRUSH WINAPI CTL3DCTLCOLOR(HDC hdc, LONG lParam) {
  return afx::CatchAll(HBRUSH(nullptr), [&]() -> HBRUSH {
    HWND control = reinterpret_cast<HWND>(static_cast<LONG_PTR>(lParam));
    if (!IsWindow(control)) return nullptr;
    return Colours(ColourMessageOf(control), hdc);
  });
}

HBRUSH WINAPI CTL3DCTLCOLOREX(UINT wm, WPARAM wParam, LPARAM) {
  return afx::CatchAll(HBRUSH(nullptr), [&]() -> HBRUSH {
    return IsColourMessage(wm) ? Colours(wm, reinterpret_cast<HDC>(wParam)) : nullptr;
  });
}

LRESULT WINAPI CTL3DDLGFRAMEPAINT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return afx::CatchAll(LRESULT(0), [&]() -> LRESULT { return DefWindowProcA(hwnd, msg, wParam, lParam); });
}

INT_PTR CALLBACK CTL3DDLGPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return afx::CatchAll(INT_PTR(FALSE), [&]() -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      SubclassDialog(hwnd, CTL3D_ALL);
      return TRUE;
    }
    if (IsColourMessage(msg)) return reinterpret_cast<INT_PTR>(Colours(msg, reinterpret_cast<HDC>(wParam)));
    if (msg == WM_SYSCOLORCHANGE) CTL3DCOLORCHANGE();
    (void)lParam;
    return FALSE;
  });
}

BOOL WINAPI CTL3DCOLORCHANGE(void) {
  return afx::CatchAll(FALSE, []() -> BOOL {
    Lock lock;
    if (S().registrations.empty()) return FALSE;
    MakeBrushes(S());
    return TRUE;
  });
}

BOOL WINAPI CTL3DENABLED(void) {
  return afx::CatchAll(FALSE, []() -> BOOL { return Enabled(); });
}

WORD WINAPI CTL3DGETVER(void) { return CTL3D_VERSION; }

BOOL WINAPI CTL3DSETSTYLE(HANDLE, LPSTR, WORD) { return FALSE; }

void WINAPI CTL3DWININICHANGE(void) { CTL3DCOLORCHANGE(); }

#define ZB_CONTROL_PROC(NAME, KIND)                                                       \
  LRESULT CALLBACK NAME(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {            \
    return afx::CatchAll(LRESULT(0), [&] { return ControlProc(KIND, hwnd, msg, wParam, lParam); }); \
  }
ZB_CONTROL_PROC(BTNWNDPROC3D, kButton)
ZB_CONTROL_PROC(EDITWNDPROC3D, kEdit)
ZB_CONTROL_PROC(LISTWNDPROC3D, kList)
ZB_CONTROL_PROC(COMBOWNDPROC3D, kCombo)
ZB_CONTROL_PROC(STATICWNDPROC3D, kStatic)
#undef ZB_CONTROL_PROC

}  // extern "C"
