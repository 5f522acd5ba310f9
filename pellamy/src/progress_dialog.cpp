// CProgressDlg: the modeless one-line window shown while a device request
// runs. The object lives for the whole login; its window comes and goes.
#include "auth_dialogs.h"

namespace pellamy {

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* pOwner) : CDialog(IDD_PROGRESS, pOwner), m_pOwner(pOwner) {}

BOOL CProgressDlg::Open(LPCWSTR message) {
  Close();
  if (!Create(IDD_PROGRESS, m_pOwner)) return FALSE;
  m_bShown = 1;
  m_bClosed = 0;
  SetMessage(message);
  return TRUE;
}

void CProgressDlg::Close() {
  if (m_hWnd) DestroyWindow();
  m_bShown = 0;
  m_bClosed = 1;
}

void CProgressDlg::SetCaption(LPCWSTR text) { SetWindowText(text ? text : u""); }

void CProgressDlg::SetMessage(LPCWSTR text) { SetDlgItemText(IDC_PROGRESS_TEXT, text ? text : u""); }

BOOL CProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowWindow(SW_SHOW);
  CenterWindow(m_pOwner);
  return TRUE;
}

// The object outlives its window.
void CProgressDlg::PostNcDestroy() {}

// Esc closes the window; the request that runs goes on.
void CProgressDlg::OnCancel() {
  m_bClosed = 1;
  m_bShown = 0;
  DestroyWindow();
}

// A minimised window would show its icon, which is never set; the headless
// model has nothing to draw, so either way the base painting answers.
void CProgressDlg::OnPaint() { Default(); }

HCURSOR CProgressDlg::OnQueryDragIcon() { return m_hIcon; }

}  // namespace pellamy
