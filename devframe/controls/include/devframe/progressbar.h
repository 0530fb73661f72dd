// The percentage bar (window class QZ21Progress): a window of a global class
// with the default window procedure, taken over by a ProgressBar object that
// paints the percentage of its position in its total.
#pragma once

#include <cstdint>
#include <string>

#include "afx/controls.h"

#define PROGRESS_CLASS "QZ21Progress"

class ProgressBar : public CButton {
  DECLARE_DYNCREATE(ProgressBar)
 public:
  // Registers QZ21Progress for this module unless a class of that name exists.
  ProgressBar();

  static bool RegisterProgressClass();

  // Store the value; a bar with a window repaints at once.
  void SetTotal(uint32_t total);
  void SetPos(uint32_t position);
  uint32_t GetTotal() const { return m_dwTotal; }
  uint32_t GetPos() const { return m_dwPos; }

  // What the bar shows: "%d%%" of position x 100 / total (0 for a total of
  // 0), and the width of the part drawn inverted, at most the whole width.
  static std::string PercentText(uint32_t position, uint32_t total);
  static int FilledWidth(int width, uint32_t position, uint32_t total);

 protected:
  void OnPaint() override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  uint32_t m_dwPos = 0;
  uint32_t m_dwTotal = 0;

 private:
  void Repaint();
};
