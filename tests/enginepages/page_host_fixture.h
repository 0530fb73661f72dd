// The page host the engine-page tests share: template 1000 with a tab strip
// and the page area; it records what reaches the dialog (texts and
// rectangles copied while they are valid) and, like the main dialog, keeps
// a new frame.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pages/tabpage.h"

namespace enginepages {

struct Notice {
  WORD code;
  WORD wParam;
  DWORD lParam;
  std::string text;  // a depth name, a directory, a file name
  RECT rect;         // a rectangle
};

class Host : public CTabPageDialog {
 public:
  Host() : CTabPageDialog(1000, nullptr) {}
  ~Host() override {
    if (m_hWnd) DestroyWindow();
  }
  BOOL OnInitDialog() override {
    SetTabListId(1001);
    SetPageAreaId(1002);
    return CTabPageDialog::OnInitDialog();
  }
  void OnPageNotify(WORD code, WORD wParam, DWORD lParam) override {
    Notice n = {code, wParam, lParam, "", {}};
    const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(lParam));
    if ((code == 4105 || code == 4114 || code == 4119 || (code == 4120 && wParam == 1)) && p &&
        !IsBadStringPtrA(static_cast<const char*>(p), 256))
      n.text = static_cast<const char*>(p);
    if ((code == 4103 || code == 4130) && p && !IsBadReadPtr(p, 8)) {
      const int16_t* r = static_cast<const int16_t*>(p);
      n.rect = RECT{r[0], r[1], r[2], r[3]};
    }
    notices.push_back(n);
    if (onNotice) onNotice(n);
  }
  std::vector<Notice> Of(WORD code) const {
    std::vector<Notice> out;
    for (const Notice& n : notices)
      if (n.code == code) out.push_back(n);
    return out;
  }
  // Opens the window shown without activation and the page as its one tab.
  bool Show(CTABPage* page, const char* tab) {
    if (!Create(1000, nullptr)) return false;
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    AddPage(tab, page);
    m_bOwnsPages = 1;
    SelectPage(0);
    return GetCurrentPage() == page;
  }
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  std::string Text(int id) const {
    char t[128] = "";
    ::GetWindowTextA(Item(id), t, sizeof t);
    return t;
  }
  void Command(int id, int code) {
    ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
  }
  void Click(int id) {
    ::SendMessageA(Item(id), BM_SETCHECK, ::SendMessageA(Item(id), BM_GETCHECK, 0, 0) ? BST_UNCHECKED : BST_CHECKED, 0);
    Command(id, BN_CLICKED);
  }
  bool Choose(int id, const char* row) {
    const LRESULT i = ::SendMessageA(Item(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row));
    if (i == CB_ERR) return false;
    ::SendMessageA(Item(id), CB_SETCURSEL, i, 0);
    Command(id, CBN_SELCHANGE);
    return true;
  }
  void Type(int id, const char* text) {
    ::SetWindowTextA(Item(id), text);
    Command(id, EN_KILLFOCUS);
  }
  std::vector<std::string> Rows(int id) const {
    std::vector<std::string> rows;
    const LRESULT n = ::SendMessageA(Item(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char t[128] = "";
      ::SendMessageA(Item(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t));
      rows.push_back(t);
    }
    return rows;
  }
  bool Checked(int id) const { return ::SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }

  std::vector<Notice> notices;
  std::function<void(const Notice&)> onNotice;
};

}  // namespace enginepages
