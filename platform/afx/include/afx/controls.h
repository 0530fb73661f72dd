// Window objects for the standard controls the system's dialogs use.
#pragma once

#include "afx/wnd.h"

class CButton : public CWnd {
  DECLARE_DYNCREATE(CButton)
 public:
  // Owner-drawn buttons draw themselves when their parent is asked to.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
};

class CEdit : public CWnd {
  DECLARE_DYNCREATE(CEdit)
 public:
  // Copies up to maxLength characters of the line (not terminated by the
  // control; this wrapper terminates it) and answers how many were copied.
  int GetLine(int line, char* buffer, int maxLength) const;
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void ReplaceSel(const char* text, BOOL canUndo = FALSE);
};

// A push button drawn from up to four bitmaps of this module: up, down
// (selected), focused and disabled.
class CBitmapButton : public CButton {
  DECLARE_DYNCREATE(CBitmapButton)
 public:
  ~CBitmapButton() override;

  // Loads the named bitmaps (missing names or resources stay empty); TRUE
  // when the up bitmap was loaded.
  BOOL LoadBitmaps(const char* up, const char* down = nullptr, const char* focus = nullptr,
                   const char* disabled = nullptr);
  // Subclasses the parent's control `id` and loads the bitmaps named after
  // its caption followed by "U", "D", "F" and "X"; TRUE when the up bitmap
  // exists.
  BOOL AutoLoad(UINT id, CWnd* parent);

  HBITMAP m_bitmap = nullptr;          // up
  HBITMAP m_bitmapSel = nullptr;       // down
  HBITMAP m_bitmapFocus = nullptr;     // focus
  HBITMAP m_bitmapDisabled = nullptr;  // disabled

 protected:
  // The face for the item's state: down when selected, else focus when
  // focused, else disabled when disabled (each only when loaded), else up.
  HBITMAP ChooseBitmap(const DRAWITEMSTRUCT* item) const;
  // Selects the chosen face into a memory context compatible with the
  // item's and lets DrawFace copy it; draws nothing when that fails.
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // Copies the face unscaled to the item's top-left corner.
  virtual void DrawFace(HDC target, const RECT& item, HDC face, const BITMAP& size);

 private:
  void FreeBitmaps();
};
