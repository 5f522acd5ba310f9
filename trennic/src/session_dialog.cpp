/*
 * Runs the progress dialog on the thread that shows it. Its title, text and Cancel label come from
 * the connection's settings. Each timer tick reads the session under the connection's session
 * lock. Cancel defers to CQelNet::CancelSession, so a cancel from the dialog keeps the same error
 * and log line as one from another thread.
 */
#include "session_dialog.h"

#include <algorithm>

#include "internet_session_ex.h"
#include "platform/base/code_page.h"
#include "platform/inet/wininet_constants.h"
#include "platform/user/timer.h"
#include "qel_net.h"

namespace {

// The connection's texts are ANSI; the window's are wide.
CStringW WideText(const CStringA& text) {
  CStringW wide;
  const int length = text.GetLength();
  if (length == 0) return wide;
  // The first call only asks for the wide length. The second fills a buffer of that size, and
  // ReleaseBuffer takes the count written, or 0 when the conversion failed.
  const int needed = MultiByteToWideChar(CP_ACP, 0, text.GetString(), length, nullptr, 0);
  if (needed <= 0) return wide;
  LPWSTR buffer = wide.GetBuffer(needed);
  const int made = MultiByteToWideChar(CP_ACP, 0, text.GetString(), length, buffer, needed);
  wide.ReleaseBuffer(made > 0 ? made : 0);
  return wide;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSessionDlg, CDialog)
  ON_WM_TIMER()
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CSessionDlg::CSessionDlg(CQelNet* connection) : CDialog(kTemplate), m_pConnection(connection) {}

int CSessionDlg::ProgressPosition(bool send_phase, DWORD done, DWORD total) {
  // The product is taken in 64 bits so that done * 50 cannot wrap. For example, the receive phase
  // with 300 of 600 bytes gives 50 + 25 = 75; any larger result is capped at 100.
  const unsigned long long part = total == 0 ? 0 : static_cast<unsigned long long>(done) * 50 / total;
  const unsigned long long position = (send_phase ? 0 : 50) + part;
  return static_cast<int>(std::min<unsigned long long>(position, 100));
}

BOOL CSessionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(WideText(m_pConnection->m_strProgressTitle));
  SetDlgItemText(kText, WideText(m_pConnection->m_strProgressText));
  SendDlgItemMessageW(m_hWnd, kProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  CWnd* cancel = GetDlgItem(IDCANCEL);
  // An empty Cancel label disables and hides the button, so the dialog can then end only through
  // the timer.
  if (m_pConnection->m_strCancelText.IsEmpty()) {
    cancel->EnableWindow(FALSE);
    cancel->ShowWindow(SW_HIDE);
  } else {
    cancel->SetWindowText(WideText(m_pConnection->m_strCancelText));
  }
  m_nTimer = SetTimer(m_hWnd, kTimer, kTimerMs, nullptr);
  return TRUE;
}

void CSessionDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimer) return;
  CQelNet& connection = *m_pConnection;
  // SessionTimedOut may close the session handle itself, so it runs under the same lock as the
  // counter reads. EndDialog and the bar update run after the lock is left.
  EnterCriticalSection(&connection.m_sessionLock);
  const bool ended = connection.m_pSession == nullptr || connection.SessionTimedOut();
  int position = 0;
  if (!ended) {
    const CInternetSessionEx& session = *connection.m_pSession;
    const bool send_phase = session.m_bSendPhase.load() != FALSE;
    position = send_phase ? ProgressPosition(true, session.m_dwBytesSent.load(), session.m_dwBytesToSend.load())
                          : ProgressPosition(false, session.m_dwBytesReceived.load(), session.m_dwBytesToReceive.load());
  }
  LeaveCriticalSection(&connection.m_sessionLock);
  if (ended) {
    KillTimer(m_hWnd, kTimer);
    EndDialog(IDOK);
    return;
  }
  SendDlgItemMessageW(m_hWnd, kProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void CSessionDlg::OnCancel() {
  // Without an open session there is nothing to cancel.
  if (!m_pConnection->CancelSession()) return;
  KillTimer(m_hWnd, kTimer);
  EndDialog(IDCANCEL);
}
