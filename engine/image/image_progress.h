// How the image store reaches the engine's progress dialog. The dialog
// belongs to the user interface; the store only creates one (no parent, Cancel
// disabled), titles it, sets its range and position, shows it and deletes it.
// The user interface installs these operations when the engine starts; until
// then (and in programs without the user interface) the store creates no
// dialog and shows no progress. Tests install their own to watch the calls.
#pragma once

#include <cstdint>

class CEngineProgressDlg;

struct ImageProgressOps {
  CEngineProgressDlg* (*create)();  // may answer null: no dialog
  void (*destroy)(CEngineProgressDlg* dialog);
  void (*setTitle)(CEngineProgressDlg* dialog, const char* text);
  void (*setRange)(CEngineProgressDlg* dialog, uint32_t range);
  void (*setPercent)(CEngineProgressDlg* dialog, uint32_t position);  // shows it too
  void (*show)(CEngineProgressDlg* dialog);                           // shows it, no step
};

// Installs the operations (null: none). The table must outlive every store.
void SetImageProgressOps(const ImageProgressOps* ops);
const ImageProgressOps* GetImageProgressOps();
