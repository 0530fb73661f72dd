// Small window fixtures for tests that drive controls with messages.
#pragma once

#include <windows.h>

#include <vector>

struct Recorded {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A top-level window that records what its children tell it (scroll,
// command, key, timer and private messages).
class Recorder {
 public:
  explicit Recorder(bool visible = false, int width = 420, int height = 320) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA cls = {};
      cls.lpfnWndProc = Proc;
      cls.hInstance = GetModuleHandleA(nullptr);
      cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      cls.lpszClassName = "ZbTestRecorder";
      registered = RegisterClassA(&cls) != 0;
    }
    hwnd = CreateWindowExA(0, "ZbTestRecorder", "recorder", WS_POPUP, 20, 20, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Shown without activation: without a window manager, Wine waits for
    // one when an activated window goes away.
    if (visible) ShowWindow(hwnd, SW_SHOWNA);
  }
  ~Recorder() { DestroyWindow(hwnd); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  std::vector<Recorded> Of(UINT message) const {
    std::vector<Recorded> out;
    for (const Recorded& r : got)
      if (r.message == message) out.push_back(r);
    return out;
  }

  HWND hwnd = nullptr;
  std::vector<Recorded> got;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    switch (m) {
      case WM_HSCROLL:
      case WM_VSCROLL:
      case WM_COMMAND:
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_TIMER:
        if (self) self->got.push_back({m, w, l});
        return 0;
      default:
        if (m >= WM_USER && m < 0x8000) {
          if (self) self->got.push_back({m, w, l});
          return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
  }
};

inline HWND MakeChild(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent, int id,
                      const char* text = "") {
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

// The colour on screen at a client point of a shown window.
inline COLORREF PixelAt(HWND h, int x, int y) {
  UpdateWindow(h);
  HDC dc = GetDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

inline void DispatchPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
