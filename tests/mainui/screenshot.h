// A window's picture as it is on the screen, written as a 24-bit BMP file
// into the build's test-output folder for a person to look at.
#pragma once

#include <windows.h>

#include <string>

#include "devtest_fixture.h"
#include "zbtest/bmp_file.h"

namespace mainuitest {

inline bool Screenshot(HWND window, const std::string& name) {
  // Above the windows of other test programs on the same display for the
  // moment of the copy, without taking the activation.
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, keep);
  struct Restore {
    HWND window;
    UINT keep;
    ~Restore() { SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, keep); }
  } restore{window, keep};
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::string out = devtest::BinDir() + "test-output";
  CreateDirectoryA(out.c_str(), nullptr);
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const bool ok = zbtest::WriteBmp24(out + "\\" + name, w, h, bits);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace mainuitest
