/*
 * Shows the two transmission-result notices. Both set their title and a status line from the
 * language file, with the status chosen by m_nType. The success notice also arms a timer that
 * presses OK for the user.
 */
#include "result_notices.h"

#include "lrc/lrc_glue.h"
#include "platform/user/timer.h"

namespace dorvisk {

BEGIN_MESSAGE_MAP(CResultNotice, CDialog)
  ON_MESSAGE(WM_CTLCOLORDLG_MESSAGE, OnCtlColor)
  ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColor)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFaxsSendSuccess, CResultNotice)
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CResultNotice::OnInitDialog() {
  CDialog::OnInitDialog();
  OpenLrcFile();
  SetWindowText(GetLrcString(m_texts.title));
  UINT status = m_texts.send_box;
  // For example, m_nType 2 picks the shared-box text, while 0 and any value outside 1 to 3 keep
  // the send-box text.
  switch (m_nType) {
    case 1: status = m_texts.user_box; break;
    case 2: status = m_texts.shared_box; break;
    case 3: status = m_texts.cover_page; break;
    default: break;
  }
  SetDlgItemText(m_texts.status_control, GetLrcString(status));
  ReleaseLrcReader(&DialogLrcReader());
  return TRUE;
}

CFaxsSendFailed::CFaxsSendFailed()
    : CResultNotice(IDD_SEND_FAILED, {1860, IDC_FAILED_STATUS, 1863, 1864, 1865, 1862}) {}

CFaxsSendSuccess::CFaxsSendSuccess()
    : CResultNotice(IDD_SEND_SUCCESS, {1880, IDC_SUCCESS_STATUS, 1881, 1882, 1883, 1884}) {}

BOOL CFaxsSendSuccess::OnInitDialog() {
  CResultNotice::OnInitDialog();
  ::SetTimer(GetSafeHwnd(), kSuccessCloseTimer, kSuccessCloseMs, nullptr);
  return TRUE;
}

void CFaxsSendSuccess::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kSuccessCloseTimer) return;
  ::KillTimer(GetSafeHwnd(), kSuccessCloseTimer);
  PostMessage(WM_COMMAND, IDOK, 0);
}

}  // namespace dorvisk
