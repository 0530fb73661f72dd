// The tab strip of the page host: a one-line row of named tabs with scroll
// arrows in the window class "DLLClassTabList". It knows nothing of pages:
// a tab is a name and a measured width. When its selection changes it sends
// its parent WM_COMMAND with (control id, kTabListSelChange) in wParam and
// its window in lParam.
//
// Declared here because the page host holds one by value; only the engine
// builds it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "afx/wnd.h"

#define TABLIST_CLASS_NAME "DLLClassTabList"

// The notification code of a selection change.
constexpr WORD kTabListSelChange = 1;
// The framework's help hit-test message; the strip answers 0x50000 + its id.
constexpr UINT kWmHelpHitTest = 0x0366;
// The arrow bitmap: four 16 x 15 cells (left, right, left pressed, right
// pressed).
constexpr UINT kTabListArrowBitmap = 95;

class CTabItem : public CObject {
 public:
  CTabItem() : m_nWidth(0) {}
  CTabItem(const std::string& name, int width) : m_strName(name), m_nWidth(static_cast<short>(width)) {}

  std::string m_strName;
  short m_nWidth;  // pixels: text width + 16
};

class CTabList : public CWnd {
 public:
  // Registers the window class (counted) and loads the arrow bitmap; makes
  // the strip's font once.
  CTabList();
  // Deletes the tabs, frees the font and the bitmap, drops its count of the
  // class.
  ~CTabList() override;

  // Registers "DLLClassTabList" for this library (counted: every call adds
  // one use, every strip's destructor drops one); TRUE when the class exists.
  static BOOL RegisterTabListClass();
  static int ClassUseCount();

  // A tab with that name at the end (Insert: before index; an index outside
  // the tabs appends). Answers its index.
  int AddTab(const char* name);
  int InsertTab(int index, const char* name);
  // Index of the first tab whose name equals the text exactly, else -1.
  int FindTab(const char* name) const;
  // Selects tab i, scrolling until it is drawn, and notifies the parent:
  // answers i, or -1 when i is not a tab or already selected.
  int Select(int index);
  int GetCurSel() const { return m_nSelected; }
  int GetCount() const { return static_cast<int>(m_tabs.size()); }
  int GetPrevSel() const { return m_nPrevSelected; }
  const char* GetTabName(int index) const;
  int GetTabWidth(int index) const;

  // Scrolling by one tab: TRUE when the first visible tab changed.
  BOOL ScrollLeft();
  BOOL ScrollRight();

  // Geometry (client coordinates), from the first visible tab: the tab's
  // rectangle (empty when it is not drawn), the tab under a point (-1 for
  // none), whether every tab from `from` fits.
  void GetTabRect(int index, RECT* rect) const;
  int HitTest(POINT point) const;
  bool AllFit(int from) const;

  int GetFirstVisible() const { return m_nFirstVisible; }
  int GetFirstHidden() const { return m_nFirstHidden; }
  bool ArrowsShown() const { return m_bArrowsShown != 0; }
  int GetPressedArrow() const { return m_nPressedArrow; }
  bool HasFocus() const { return m_bHasFocus != 0; }
  HFONT GetFont() const { return m_hFont; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- fields -----------------------------------------------------------------
  std::vector<CTabItem*> m_tabs;  // owned, in display order
  HFONT m_hFont;                  // 8-point "MS Sans Serif" (or the system font)
  short m_nSelected;              // -1: none
  short m_nFirstVisible;          // leftmost tab drawn
  short m_nFirstHidden;           // set by painting: first tab that did not fit
  WORD m_bHasFocus;
  HBRUSH m_hBackground;           // the class's button-face brush
  short m_nPrevSelected;          // selection before the last change
  WORD m_bArrowsShown;
  HBITMAP m_hArrows;              // bitmap 95 in the button colours
  WORD m_nPressedArrow;           // 0 none, 1 left, 2 right
  COLORREF m_crFace;
  WORD m_nLeftMargin;             // 0
  WORD m_nArrowArea;              // 42
  HPEN m_hHighlightPen;           // the four pens live for one paint
  HPEN m_hFramePen;
  HPEN m_hShadowPen;
  HPEN m_hFacePen;

 protected:
  void OnPaint() override;
  void OnKillFocus(CWnd* newWnd) override;

 private:
  bool m_bOwnsFont;
  int MeasureWidth(const char* name) const;
  int AvailableRight(const RECT& client) const;
  // The walk over the tabs drawn, from the first visible one while they
  // fit: the first tab `match` takes (given its index and rectangle), its
  // rectangle in *found; -1 when none does.
  int FindVisibleTab(const std::function<bool(int, const RECT&)>& match, RECT* found) const;
  void InvalidateTab(int index, bool selectedWidth);
  void InvalidateArrows();
  void LoadArrowBitmap();
  // Painting, in its steps (into a memory picture, then one copy).
  void Paint(HDC target);
  void LayOutTabs();
  void FillBackground(HDC mem, const RECT& client) const;
  void CreatePens();
  void DeletePens();
  bool DrawTabs(HDC mem, const RECT& client, int* selL, int* selR);
  void DrawSelectedFrame(HDC mem, int L, int R, int T, int B) const;
  void DrawPlainFrame(HDC mem, int L, int R, int T, int B) const;
  void DrawBaseLines(HDC mem, const RECT& client, bool selectedDrawn, int selL, int selR) const;
  void DrawArrows(HDC mem, const RECT& client) const;
  void DrawOuterEdges(HDC mem, const RECT& client) const;
  void Notify();
  void DeleteAllTabs();
};
