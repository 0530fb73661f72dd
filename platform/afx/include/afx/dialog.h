// Dialog objects. A dialog is created from a DIALOG template of a module;
// its window is subclassed while WM_INITDIALOG is delivered, so every later
// message runs through the object's WindowProc, and OnInitDialog runs then.
#pragma once

#include "afx/wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  // Remembers the template and the parent; the window comes with Create.
  explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
  ~CDialog() override;

  // Creates the dialog modeless from the template of `module` (null: the
  // module this code is linked into) as a window owned by `parent` (null:
  // none). OnInitDialog runs before it returns. TRUE when the window exists.
  BOOL Create(UINT templateId, CWnd* parent = nullptr, HINSTANCE module = nullptr);
  // The same with the template and parent given at construction.
  BOOL Create() { return Create(m_nIDTemplate, m_pParentWnd); }

  // The initialisation: the data exchange into the controls; TRUE lets the
  // dialog manager set the focus.
  virtual BOOL OnInitDialog();

  // The dialog's pre-translation: keyboard and mouse input for the dialog
  // or one of its controls goes through the dialog manager (Tab, arrow keys,
  // mnemonics, the default and cancel buttons).
  BOOL PreTranslateMessage(MSG* msg) override;

  void EndDialog(int result);
  UINT GetTemplateId() const { return m_nIDTemplate; }

 protected:
  // IDOK and IDCANCEL buttons. OnOK exchanges the data back and ends the
  // dialog; OnCancel ends it.
  virtual void OnOK();
  virtual void OnCancel();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure of every dialog this module creates.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
