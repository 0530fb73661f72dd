// What the engine's and the device modules' progress dialogs share: a
// modeless dialog with a percentage bar and a Cancel button, created hidden,
// shown by the first report, whose Cancel sets the abort word of its
// progress record and leaves the dialog open. While progress changes it
// dispatches the task's pending messages (when its pumping switch is on), so
// the Cancel press is seen during a long operation.
#pragma once

#include <cstdint>

#include "afx/controls.h"
#include "afx/dialog.h"
#include "devframe/progress_record.h"
#include "devframe/progressbar.h"

// The percentage a report (done of total in pass `pass` of `passCount`)
// shows: done x 100 / (total x passes) + (pass - 1) x 100 / passes, with
// division truncating toward zero. The arithmetic is 64-bit (done x 100
// does not fit in 32 bits above 21 million bytes) and the result is kept in
// 32 bits; a pass count below 1 counts as 1. False (nothing to show) for a
// total of 0.
bool ProgressPercent(int32_t done, int32_t total, int32_t passCount, int32_t pass, int32_t* percent);

// Removes and dispatches every pending message of the calling task. A
// WM_QUIT it meets is posted again and ends the pumping, so the task's own
// loop still sees it.
void PumpPendingMessages();

class CProgressDlgBase : public CDialog, public ProgressObjectRecord {
  DECLARE_DYNAMIC(CProgressDlgBase)
 public:
  // Destroys the window, then deletes the bar.
  ~CProgressDlgBase() override;

  // The record handed to a device module.
  ProgressObjectRecord* GetProgressObject() { return this; }
  // The live dialog a record belongs to; null for a null or unreadable
  // pointer or one that is not the record of a live dialog.
  static CProgressDlgBase* FromProgressObject(const void* progress);

  // passes = n when n is 2 or more, else 1; the current pass is not touched.
  void SetPassCount(int32_t n);
  void NextPass();
  // Shows the dialog when hidden, moves the bar (a negative value shows as
  // 0), remembers the value and dispatches pending messages when pumping is
  // on. Answers 0; non-zero when the object is not readable.
  int16_t SetPercent(int32_t value);
  // The bar's total; answers it (0 without a bar, non-zero when the object
  // is not readable).
  int32_t SetRange(int32_t total);
  void EnableCancel(BOOL enable);

  // The bodies of the CHECKPROGRESSSTATUS and CHECKABORT exports: a report
  // on a pointer that is no live dialog, or with a total of 0, changes
  // nothing; the abort word of such a pointer is 0.
  static int16_t CheckProgressStatus(int32_t done, int32_t total, const void* progress);
  static int16_t CheckAbort(const void* progress);

  CButton m_btnCancel;     // item IDCANCEL, bound by the data exchange
  ProgressBar* m_pBar;     // the bar control, owned; null when it could not be made

 protected:
  // Creates the dialog at once from `templateId` of this module, hidden,
  // owned by `parent` (null: the active window, else the desktop), attaches
  // the bar to item `barId`, centres the dialog, enables Cancel by the flag,
  // sets one pass and dispatches pending messages when pumping is on.
  // `pumping` answers whether it is (null: always).
  CProgressDlgBase(UINT templateId, int barId, CWnd* parent, BOOL cancelEnabled, bool (*pumping)());

  // Bar total 100 and position 0, value 0 and abort word 0.
  void Reset();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Sets the abort word, unless the Cancel button is disabled; the dialog
  // stays open.
  void OnCancel() override;

 private:
  bool IsReadable() const;
  void PumpIfOn() const;

  bool (*m_pfnPumping)();
};
