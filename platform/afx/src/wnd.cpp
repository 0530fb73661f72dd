#include "afx/wnd.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "afx/catchall.h"
#include "afx/module.h"

IMPLEMENT_DYNCREATE(CWnd, CObject)

namespace {

// What this module knows of one window: the object bound to it, and for a
// window that still runs AfxWndProc after its object let go (another
// procedure was installed over ours), the procedure to pass its messages to.
struct Binding {
  CWnd* wnd = nullptr;
  WNDPROC orphanSuper = nullptr;
};

struct ClassRecord {
  std::string name;
  HINSTANCE instance;
};

// Tasks are threads here, so the module's maps are guarded.
struct ModuleWindows {
  std::recursive_mutex lock;
  std::unordered_map<HWND, Binding> bound;
  std::unordered_map<HWND, CWnd*> temporary;
  std::vector<ClassRecord> classes;

  ~ModuleWindows() {
    // Temporary objects only name windows; they must not destroy them.
    for (auto& t : temporary) {
      t.second->m_hWnd = nullptr;
      delete t.second;
    }
  }
};

ModuleWindows& Windows() {
  static ModuleWindows windows;
  return windows;
}

using Guard = std::lock_guard<std::recursive_mutex>;

bool RunsOurProcedure(HWND hWnd) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == AfxWndProc;
}

HWND ChildOfNotification(UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      return reinterpret_cast<HWND>(lParam);
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      return item && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  m_hWndLastControl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  return m_hWndLastControl;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd) return;
  if (HWND item = pDX->PrepareCtrl(id)) control.SubclassWindow(item);
}

CWnd::~CWnd() {
  if (!m_hWnd) return;
  if (m_bTemporary) {
    m_hWnd = nullptr;
    return;
  }
  DestroyWindow();
  if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  ModuleWindows& w = Windows();
  Guard g(w.lock);
  auto it = w.bound.find(hWnd);
  return it == w.bound.end() ? nullptr : it->second.wnd;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* bound = FromHandlePermanent(hWnd)) return bound;
  ModuleWindows& w = Windows();
  Guard g(w.lock);
  auto it = w.temporary.find(hWnd);
  if (it != w.temporary.end()) return it->second;
  // Forget the temporary objects of windows that have gone since.
  for (auto t = w.temporary.begin(); t != w.temporary.end();) {
    if (!::IsWindow(t->first)) {
      t->second->m_hWnd = nullptr;
      delete t->second;
      t = w.temporary.erase(t);
    } else {
      ++t;
    }
  }
  CWnd* wnd = new CWnd;
  wnd->m_hWnd = hWnd;
  wnd->m_bTemporary = true;
  w.temporary[hWnd] = wnd;
  return wnd;
}

BOOL CWnd::Attach(HWND hWnd) {
  if (!hWnd || m_hWnd || !::IsWindow(hWnd)) return FALSE;
  ModuleWindows& w = Windows();
  Guard g(w.lock);
  Binding& b = w.bound[hWnd];
  if (b.wnd) return FALSE;  // another object of this module holds it
  b.wnd = this;
  m_hWnd = hWnd;
  return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  ModuleWindows& w = Windows();
  Guard g(w.lock);
  Binding& b = w.bound[hWnd];
  if (b.orphanSuper) {
    // Our procedure is still in the window's chain from an earlier object
    // (perhaps under another procedure): take over that place rather than
    // installing it a second time, which would loop.
    m_pfnSuper = b.orphanSuper;
  } else {
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (!m_pfnSuper || m_pfnSuper == AfxWndProc) {
      m_pfnSuper = nullptr;  // no procedure, or ours without a record below it
      w.bound.erase(hWnd);
      m_hWnd = nullptr;
      return FALSE;
    }
  }
  b.orphanSuper = nullptr;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || !parent->m_hWnd) return FALSE;
  HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (!hWnd) return nullptr;
  ModuleWindows& w = Windows();
  Guard g(w.lock);
  auto it = w.bound.find(hWnd);
  if (it != w.bound.end() && it->second.wnd == this) {
    if (m_pfnSuper && ::IsWindow(hWnd)) {
      if (RunsOurProcedure(hWnd)) {
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        w.bound.erase(it);
      } else {
        // Someone subclassed the window after us; our procedure stays in
        // their chain and must go on passing messages down.
        it->second.wnd = nullptr;
        it->second.orphanSuper = m_pfnSuper;
      }
    } else {
      w.bound.erase(it);
    }
  }
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
  return hWnd;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  BOOL done = ::DestroyWindow(m_hWnd);
  // A window that was only attached sends us no WM_NCDESTROY.
  if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
  return done;
}

void CWnd::SetWindowText(const char* text) {
  if (m_hWnd) ::SetWindowTextA(m_hWnd, text ? text : "");
}

int CWnd::GetWindowText(char* buffer, int maxCount) const {
  if (!buffer || maxCount <= 0) return 0;
  buffer[0] = 0;
  return m_hWnd ? ::GetWindowTextA(m_hWnd, buffer, maxCount) : 0;
}

std::string CWnd::GetWindowText() const {
  if (!m_hWnd) return std::string();
  std::vector<char> text(static_cast<size_t>(GetWindowTextLength()) + 2);
  int n = ::GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()));
  return std::string(text.data(), n > 0 ? n : 0);
}

int CWnd::GetWindowTextLength() const { return m_hWnd ? ::GetWindowTextLengthA(m_hWnd) : 0; }
BOOL CWnd::ShowWindow(int cmdShow) { return m_hWnd ? ::ShowWindow(m_hWnd, cmdShow) : FALSE; }
BOOL CWnd::EnableWindow(BOOL enable) { return m_hWnd ? ::EnableWindow(m_hWnd, enable) : FALSE; }
BOOL CWnd::IsWindowEnabled() const { return m_hWnd ? ::IsWindowEnabled(m_hWnd) : FALSE; }
BOOL CWnd::IsWindowVisible() const { return m_hWnd ? ::IsWindowVisible(m_hWnd) : FALSE; }
void CWnd::UpdateWindow() {
  if (m_hWnd) ::UpdateWindow(m_hWnd);
}
void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, rect, erase);
}
BOOL CWnd::BringWindowToTop() { return m_hWnd ? ::BringWindowToTop(m_hWnd) : FALSE; }
CWnd* CWnd::SetFocus() { return m_hWnd ? FromHandle(::SetFocus(m_hWnd)) : nullptr; }
CWnd* CWnd::GetParent() const { return m_hWnd ? FromHandle(::GetParent(m_hWnd)) : nullptr; }
CWnd* CWnd::GetDlgItem(int id) const { return m_hWnd ? FromHandle(::GetDlgItem(m_hWnd, id)) : nullptr; }
int CWnd::GetDlgCtrlID() const { return m_hWnd ? ::GetDlgCtrlID(m_hWnd) : 0; }
DWORD CWnd::GetStyle() const {
  return m_hWnd ? static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)) : 0;
}
void CWnd::GetClientRect(RECT* rect) const {
  if (!rect) return;
  SetRectEmpty(rect);
  if (m_hWnd) ::GetClientRect(m_hWnd, rect);
}
void CWnd::GetWindowRect(RECT* rect) const {
  if (!rect) return;
  SetRectEmpty(rect);
  if (m_hWnd) ::GetWindowRect(m_hWnd, rect);
}
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return m_hWnd ? ::SendMessageA(m_hWnd, message, wParam, lParam) : 0;
}
void CWnd::CenterWindow(CWnd* alternateOwner) {
  if (!m_hWnd) return;
  RECT me;
  ::GetWindowRect(m_hWnd, &me);
  const int w = me.right - me.left, h = me.bottom - me.top;
  const bool child = (GetStyle() & WS_CHILD) != 0;
  HWND over = alternateOwner ? alternateOwner->m_hWnd
                             : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  RECT area, centre;
  if (child) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    centre = area;
    if (over && over != parent) {
      ::GetWindowRect(over, &centre);
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&centre), 2);
    }
  } else {
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    HMONITOR monitor = MonitorFromWindow(over ? over : m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoA(monitor, &mi))
      area = mi.rcWork;
    else
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    if (over && ::IsWindowVisible(over) && !IsIconic(over))
      ::GetWindowRect(over, &centre);
    else
      centre = area;
  }
  int x = (centre.left + centre.right) / 2 - w / 2;
  int y = (centre.top + centre.bottom) / 2 - h / 2;
  if (x + w > area.right) x = area.right - w;
  if (x < area.left) x = area.left;
  if (y + h > area.bottom) y = area.bottom - h;
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  if (!m_hWnd) return FALSE;
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A control's notification goes to the control's own object first.
  if (ChildOfNotification(message, wParam, lParam) && ReflectChildNotify(message, wParam, lParam, &result))
    return result;
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) return 0;
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
      return 0;
    default:
      break;
  }
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CWnd* child = FromHandlePermanent(ChildOfNotification(message, wParam, lParam));
  LRESULT ignored = 0;
  return child ? child->OnChildNotify(message, wParam, lParam, result ? result : &ignored) : FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
void CWnd::OnPaint() { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::PostNcDestroy() {}

LRESULT AfxCallWndProc(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG saved = wnd->m_current;
  wnd->m_current.hwnd = hWnd;
  wnd->m_current.message = message;
  wnd->m_current.wParam = wParam;
  wnd->m_current.lParam = lParam;
  LRESULT result = afx::CatchAll<LRESULT>(0, [&] { return wnd->WindowProc(message, wParam, lParam); });
  wnd->m_current = saved;
  if (message == WM_NCDESTROY && wnd->m_hWnd == hWnd) {
    wnd->Detach();
    afx::CatchAllVoid([&] { wnd->PostNcDestroy(); });
  }
  return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return afx::CatchAll<LRESULT>(0, [&]() -> LRESULT {
    CWnd* wnd = nullptr;
    WNDPROC orphanSuper = nullptr;
    {
      ModuleWindows& w = Windows();
      Guard g(w.lock);
      auto it = w.bound.find(hWnd);
      if (it != w.bound.end()) {
        wnd = it->second.wnd;
        orphanSuper = it->second.orphanSuper;
        if (!wnd && message == WM_NCDESTROY) w.bound.erase(it);
      }
    }
    if (wnd) return AfxCallWndProc(wnd, hWnd, message, wParam, lParam);
    if (orphanSuper) return CallWindowProcA(orphanSuper, hWnd, message, wParam, lParam);
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
  });
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  if (!msg) return FALSE;
  for (HWND hwnd = msg->hwnd; hwnd && ::IsWindow(hwnd);) {
    if (CWnd* wnd = FromHandlePermanent(hwnd))
      if (wnd->PreTranslateMessage(msg)) return TRUE;
    if (hwnd == stop) break;
    // A top-level window ends the walk: its owner is another window's
    // business.
    if (!(::GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) break;
    hwnd = ::GetParent(hwnd);
  }
  return FALSE;
}

namespace afx {

namespace {
CWnd* g_mainWnd = nullptr;
}

void SetMainWnd(CWnd* wnd) { g_mainWnd = wnd; }
CWnd* GetMainWnd() { return g_mainWnd; }

bool IsWindowClassRegistered(const char* className) {
  WNDCLASSA existing;
  return className && GetClassInfoA(ThisModule(), className, &existing);
}

bool RegisterWindowClass(const WNDCLASSA& cls) {
  if (!cls.lpszClassName) return false;
  WNDCLASSA own = cls;
  if (!own.hInstance) own.hInstance = ThisModule();
  WNDCLASSA existing;
  if (GetClassInfoA(own.hInstance, own.lpszClassName, &existing)) return true;
  if (!RegisterClassA(&own)) return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  ModuleWindows& w = Windows();
  Guard g(w.lock);
  w.classes.push_back({own.lpszClassName, own.hInstance});
  return true;
}

int UnregisterWindowClasses() {
  ModuleWindows& w = Windows();
  Guard g(w.lock);
  std::vector<ClassRecord> kept;
  for (const ClassRecord& c : w.classes)
    if (!UnregisterClassA(c.name.c_str(), c.instance) && GetLastError() == ERROR_CLASS_HAS_WINDOWS)
      kept.push_back(c);
  w.classes.swap(kept);
  return static_cast<int>(w.classes.size());
}

}  // namespace afx
