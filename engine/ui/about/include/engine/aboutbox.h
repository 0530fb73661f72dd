// The engine's about box (template 15): the caller's caption and text and a
// logo of seven boxes that tumbles slowly, drawn 20 times a second into an
// off-screen bitmap. A double-click on the picture enlarges it over the
// dialog and scrolls the credits over the logo; another restores it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "afx/dialog.h"

// A memory device context with a bitmap of its own.
class CMemoryDC {
 public:
  CMemoryDC() = default;
  ~CMemoryDC();
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  // A context compatible with `reference` holding a width x height bitmap;
  // what it held before is released first. FALSE when either cannot be made.
  BOOL Create(HDC reference, int width, int height);
  HDC GetSafeHdc() const { return m_hDC; }

 private:
  void Release();

  HDC m_hDC = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
};

// One corner of the logo: after rotation (x, y, depth), after projection
// (screen x, screen y, distance from the eye).
struct LogoVertex {
  short x, y, z;
  short sx, sy, distance;
};

class CAboutBoxDlg : public CDialog {
 public:
  enum { kBoxes = 7, kCorners = kBoxes * 8 };

  explicit CAboutBoxDlg(CWnd* parent);
  ~CAboutBoxDlg() override;

  void SetText(const char* text) { m_strText = text ? text : ""; }
  void SetCaption(const char* caption) { m_strCaption = caption ? caption : ""; }
  // The lines of the engine's credits text (none when it is missing).
  void LoadCredits();
  // Splits a credits text of `size` bytes into lines: never reads past the
  // size, stops at a NUL.
  static std::vector<std::string> SplitCredits(const char* text, size_t size);

  INT_PTR DoModal();

  // The animation, public for the tests.
  void OnTimer();
  void DrawLogo();
  void OnLogoDoubleClick();
  // Turns the model by the current angles into m_vertices.
  void RotateModel();
  // The boxes from the farthest to the nearest.
  std::vector<int> BoxOrder() const;
  // Projects m_vertices onto a picture of half-size cx, cy.
  void Project(int cx, int cy);

  const double* Angles() const { return m_angles; }
  const double* Velocities() const { return m_velocities; }
  const LogoVertex* Vertices() const { return m_vertices; }
  const std::vector<std::string>& Credits() const { return m_credits; }
  bool InCredits() const { return m_bCredits != 0; }
  short Scroll() const { return m_nScroll; }
  WORD StartDelay() const { return m_nStartDelay; }
  void SetAngles(double a0, double a1, double a2);

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDestroy();

 private:
  void DrawCredits(HDC dc, int w, int h);
  SIZE LogoClientSize() const;

  UINT_PTR m_nTimer = 0;
  LogoVertex m_vertices[kCorners] = {};
  double m_angles[3] = {0, 0, 0};
  double m_velocities[3] = {0, 0, 0};
  double m_accelerations[3] = {0, 0, 0};
  CMemoryDC m_memDC;
  std::string m_strText;
  std::string m_strCaption;
  WORD m_nStartDelay = 40;
  std::vector<std::string> m_credits;
  short m_nScroll = 0;
  HFONT m_fontNormal = nullptr;
  HFONT m_fontHeading = nullptr;
  WORD m_bCredits = 0;
  SIZE m_sizeLogo = {0, 0};
};

// The export: a modal about box over `parent` with that caption and text.
extern "C" void WINAPI ABOUTBOX(HWND parent, LPCSTR caption, LPCSTR text);
