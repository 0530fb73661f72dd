#include "afx/controls.h"

#include <string>

#include "afx/module.h"

IMPLEMENT_DYNCREATE(CButton, CWnd)
IMPLEMENT_DYNCREATE(CEdit, CWnd)
IMPLEMENT_DYNCREATE(CBitmapButton, CButton)

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  *result = TRUE;
  return TRUE;
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

int CEdit::GetLine(int line, char* buffer, int maxLength) const {
  if (!buffer || maxLength <= 0) return 0;
  buffer[0] = 0;
  if (!m_hWnd) return 0;
  // EM_GETLINE takes the buffer's size in its first word.
  const int room = maxLength > 0xFFFF ? 0xFFFF : maxLength;
  *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(room);
  if (room < 2) buffer[1] = 0;
  int n = static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
  if (n < 0) n = 0;
  if (n >= maxLength) n = maxLength - 1;
  buffer[n] = 0;
  return n;
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::ReplaceSel(const char* text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text ? text : ""));
}

CBitmapButton::~CBitmapButton() { FreeBitmaps(); }

void CBitmapButton::FreeBitmaps() {
  for (HBITMAP* b : {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled}) {
    if (*b) DeleteObject(*b);
    *b = nullptr;
  }
}

BOOL CBitmapButton::LoadBitmaps(const char* up, const char* down, const char* focus, const char* disabled) {
  FreeBitmaps();
  HINSTANCE module = afx::ThisModule();
  auto load = [module](const char* name) -> HBITMAP {
    return name && *name ? LoadBitmapA(module, name) : nullptr;
  };
  m_bitmap = load(up);
  m_bitmapSel = load(down);
  m_bitmapFocus = load(focus);
  m_bitmapDisabled = load(disabled);
  return m_bitmap != nullptr;
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  const std::string caption = GetWindowText();
  if (caption.empty()) return FALSE;
  return LoadBitmaps((caption + "U").c_str(), (caption + "D").c_str(), (caption + "F").c_str(),
                     (caption + "X").c_str());
}

HBITMAP CBitmapButton::ChooseBitmap(const DRAWITEMSTRUCT* item) const {
  if ((item->itemState & ODS_SELECTED) && m_bitmapSel) return m_bitmapSel;
  if ((item->itemState & ODS_FOCUS) && m_bitmapFocus) return m_bitmapFocus;
  if ((item->itemState & ODS_DISABLED) && m_bitmapDisabled) return m_bitmapDisabled;
  return m_bitmap;
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  HBITMAP face = ChooseBitmap(item);
  if (!face) return;
  HDC mem = CreateCompatibleDC(item->hDC);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, face);
  BITMAP size = {};
  if (old && GetObjectA(face, sizeof size, &size)) DrawFace(item->hDC, item->rcItem, mem, size);
  if (old) SelectObject(mem, old);
  DeleteDC(mem);
}

void CBitmapButton::DrawFace(HDC target, const RECT& item, HDC face, const BITMAP&) {
  BitBlt(target, item.left, item.top, item.right - item.left, item.bottom - item.top, face, 0, 0, SRCCOPY);
}
