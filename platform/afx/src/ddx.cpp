#include "afx/ddx.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "afx/seams.h"

IMPLEMENT_DYNAMIC(CUserException, CException)

void AfxThrowUserException() { throw new CUserException; }

namespace afx {

namespace {

const char kLockoutProperty[] = "ZbNotifyLockout";

void Tell(CDataExchange* pDX, const char* text) {
  HWND owner = pDX && pDX->m_pDlgWnd ? pDX->m_pDlgWnd->m_hWnd : nullptr;
  afx::MessageBox(owner, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// The text as a decimal number within [lo, hi]; false when it is not one.
bool ParseNumber(const std::string& text, long long lo, long long hi, long long* out) {
  const char* s = text.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  if (!*s) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

std::string TextOf(HWND control) {
  int n = GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  int got = GetWindowTextA(control, &text[0], n + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

template <class T>
void NumberText(CDataExchange* pDX, int id, T& value, long long lo, long long hi) {
  HWND control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseNumber(TextOf(control), lo, hi, &v)) {
      Tell(pDX, "Please enter an integer.");
      FailExchange(pDX);
    }
    value = static_cast<T>(v);
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    SetWindowTextA(control, text);
  }
}

}  // namespace

void FailExchange(CDataExchange* pDX) {
  if (HWND control = pDX ? pDX->m_hWndLastControl : nullptr) {
    SetFocus(control);
    char cls[16] = "";
    GetClassNameA(control, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0) SendMessageA(control, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

CNotifyLockout::CNotifyLockout(HWND window) : m_hWnd(window), m_hPrevious(nullptr) {
  if (!m_hWnd) return;
  m_hPrevious = GetPropA(m_hWnd, kLockoutProperty);
  SetPropA(m_hWnd, kLockoutProperty, reinterpret_cast<HANDLE>(1));
}

CNotifyLockout::~CNotifyLockout() {
  if (!m_hWnd || !IsWindow(m_hWnd)) return;
  if (m_hPrevious)
    SetPropA(m_hWnd, kLockoutProperty, m_hPrevious);
  else
    RemovePropA(m_hWnd, kLockoutProperty);
}

bool IsNotifyLockedOut(HWND window) { return window && GetPropA(window, kLockoutProperty) != nullptr; }

}  // namespace afx

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  HWND control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate)
    value = afx::TextOf(control);
  else
    SetWindowTextA(control, value.c_str());
}

void DDX_Text(CDataExchange* pDX, int id, int& value) { afx::NumberText(pDX, id, value, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* pDX, int id, short& value) { afx::NumberText(pDX, id, value, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* pDX, int id, long& value) { afx::NumberText(pDX, id, value, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* pDX, int id, WORD& value) { afx::NumberText(pDX, id, value, 0, 0xFFFF); }
void DDX_Text(CDataExchange* pDX, int id, DWORD& value) { afx::NumberText(pDX, id, value, 0, 0xFFFFFFFFll); }

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  HWND control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
  else
    SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  HWND control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
  else
    SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value) {
  HWND control = pDX->PrepareCtrl(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    value = afx::TextOf(control);
    return;
  }
  LRESULT found = SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(value.c_str()));
  if (found == CB_ERR) SetWindowTextA(control, value.c_str());
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
  if (!pDX->m_bSaveAndValidate || !pDX->m_hWndLastControl) return;
  if (value >= minValue && value <= maxValue) return;
  char text[96];
  std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", minValue, maxValue);
  afx::Tell(pDX, text);
  afx::FailExchange(pDX);
}

