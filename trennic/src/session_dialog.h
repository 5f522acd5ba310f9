// CSessionDlg: the progress dialog of a connection's request, shown by the
// watchdog once the progress delay has passed, modally on the watchdog's
// thread. While it is up it does the watchdog's work: every 100 ms (timer 1)
// it checks the session's time-out and moves its progress bar; it ends with
// IDOK when the session is gone or has timed out. Its Cancel closes the
// session's handle as CQelNet::CancelSession does and ends it with IDCANCEL.
#pragma once

#include "classlib/dialog.h"

class CQelNet;

class CSessionDlg : public CDialog {
 public:
  // The template's ids.
  static constexpr UINT kTemplate = 2000;
  static constexpr int kText = 2000;
  static constexpr int kProgressBar = 2001;
  static constexpr UINT_PTR kTimer = 1;
  static constexpr UINT kTimerMs = 100;

  explicit CSessionDlg(CQelNet* connection);

  // The bar's position for the counters: the send phase fills the first
  // half, the receive phase the second; a zero count or total adds nothing.
  static int ProgressPosition(bool send_phase, DWORD done, DWORD total);

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnCancel() override;

  DECLARE_MESSAGE_MAP()

 private:
  CQelNet* m_pConnection;
  UINT_PTR m_nTimer = 0;
};
