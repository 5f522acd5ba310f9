// CDialog: the object's dialog procedure, the modal and modeless dialog,
// and the default OK and Cancel.
#include "classlib/dialog.h"

#include "classlib/data_exchange.h"
#include "classlib/win_app.h"
#include "platform/kernel/module.h"
#include "platform/user/resource.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CALLBACK AfxDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The object that made the dialog: a CDialog, or a form view on its
    // template, which answers WM_INITDIALOG through its message map.
    auto* object = reinterpret_cast<CWnd*>(lParam);
    if (!object || !object->Attach(hwnd)) return TRUE;
    if (auto* dialog = DYNAMIC_DOWNCAST(CDialog, object)) return dialog->OnInitDialog();
  }
  CWnd* window = CWnd::FromHandlePermanent(hwnd);
  if (!window) return FALSE;
  if (message == WM_NCDESTROY) {
    window->OnNcDestroyed();
    return FALSE;
  }
  bool handled = false;
  LRESULT result = window->WindowProc(message, wParam, lParam, &handled);
  if (!handled) return FALSE;
  if (message == WM_QUERYDRAGICON) return static_cast<INT_PTR>(result);
  if (::IsWindow(hwnd)) ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  INT_PTR result = ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDHelp), owner, AfxDialogProc,
                                     reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
  // The dialog is gone: the object was let go of at its WM_NCDESTROY.
  if (m_hWnd) Detach();
  DeleteTempMap();
  return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDHelp = nIDTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  HWND made = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate), owner, AfxDialogProc,
                                   reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
  return made != nullptr;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return m_hWnd ? ::IsDialogMessageW(m_hWnd, pMsg) : FALSE; }
