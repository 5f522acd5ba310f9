// CDialog: a dialog of the module's resources with a window object of its
// own, modal (DoModal) or modeless (Create).
//
// The dialog's messages reach the object's message map from WM_INITDIALOG on
// (OnInitDialog); the map of CDialog sends IDOK to OnOK and IDCANCEL to
// OnCancel. The template is looked for in the module's resources
// (AfxGetResourceHandle).
#pragma once

#include "classlib/wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog modally with the parent given at construction as owner;
  // the result EndDialog gave, -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  // Makes the dialog modeless; FALSE when it could not be made.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  using CWnd::Create;

  // Base: UpdateData(FALSE), then TRUE (the first control gets the focus).
  virtual BOOL OnInitDialog();
  // Base: UpdateData(TRUE) and, when it succeeds, EndDialog(IDOK).
  virtual void OnOK();
  // Base: EndDialog(IDCANCEL).
  virtual void OnCancel();
  void EndDialog(int nResult);

  // Base: the dialog's keyboard interface (IsDialogMessageW) for a modeless
  // dialog's messages.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  UINT m_nIDHelp;

 protected:
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()

 private:
  friend INT_PTR CALLBACK AfxDialogProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure every CDialog's window has.
INT_PTR CALLBACK AfxDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
