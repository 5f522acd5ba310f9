#include "watchdog.h"

#include "classlib/exceptions.h"
#include "internet_session_ex.h"
#include "module_log.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/thread.h"
#include "qel_net.h"
#include "request_limits.h"
#include "session_dialog.h"

namespace {

// Marks a watchdog that is starting: the thread may end, and clear the
// pointer, before CreateThread has even returned its handle.
HANDLE const kWatchdogStarting = INVALID_HANDLE_VALUE;

}  // namespace

DWORD WINAPI CQelNet::WatchdogThread(LPVOID connection) {
  static_cast<CQelNet*>(connection)->RunWatchdog();
  return 0;
}

void CQelNet::StartWatchdog() {
  if (m_hWatchdog.load() != nullptr) return;
  // The handle of a watchdog that has ended since.
  WaitForWatchdog();
  m_hWatchdog = kWatchdogStarting;
  HANDLE thread = CreateThread(nullptr, 0, WatchdogThread, this, 0, nullptr);
  if (thread == nullptr) {
    m_hWatchdog = nullptr;
    // Without its watchdog a request would have no time-out of its phase.
    AfxThrowInternetException(1, 0);
  }
  m_hWatchdogThread = thread;
  HANDLE starting = kWatchdogStarting;
  m_hWatchdog.compare_exchange_strong(starting, thread);
}

void CQelNet::RunWatchdog() {
  const DWORD started = GetTickCount();
  bool progress_due = m_dwProgressDelay != 0;
  for (;;) {
    Sleep(trennic::kWatchdogTickMs);
    EnterCriticalSection(&m_sessionLock);
    const bool ended = m_pSession == nullptr || SessionTimedOut();
    LeaveCriticalSection(&m_sessionLock);
    if (ended) break;
    if (progress_due && GetTickCount() - started > m_dwProgressDelay) {
      progress_due = false;
      // The dialog checks the time-outs while it is up; a dialog that could
      // not be made leaves them to the watchdog, which goes on.
      CSessionDlg dialog(this);
      if (dialog.DoModal() != -1) break;
    }
  }
  // Nothing of the connection is touched after this: CloseSession may go on
  // and the connection be deleted.
  m_hWatchdog = nullptr;
}

void CQelNet::WaitForWatchdog() {
  while (m_hWatchdog.load() != nullptr) Sleep(trennic::kWatchdogEndPollMs);
  if (m_hWatchdogThread == nullptr) return;
  // The thread has cleared its pointer but may still be returning through
  // this module's code; once its handle is signalled, the module may go.
  WaitForSingleObject(m_hWatchdogThread, INFINITE);
  CloseHandle(m_hWatchdogThread);
  m_hWatchdogThread = nullptr;
}

bool CQelNet::SessionTimedOut() {
  const CInternetSessionEx& session = *m_pSession;
  const ULONGLONG limit = trennic::TimeoutForStatus(
      session.m_nLastStatus.load(), {m_dwConnectTimeout, m_dwConnectRetries, m_dwSendTimeout, m_dwReceiveTimeout});
  const DWORD idle = GetTickCount() - session.m_dwLastActivity.load();
  if (idle <= limit) return false;
  return CloseSessionHandle(ERROR_INTERNET_TIMEOUT, "SessionTimeout\r\n");
}

bool CQelNet::CloseSessionHandle(DWORD error, const char* log_line) {
  if (m_pSession == nullptr || !m_pSession->IsHandleOpen()) return false;
  // The error is kept before the handle closes, so that the failure the
  // close causes on the caller's thread never comes first. The session is
  // marked first: a SendRequest that clears the last error meanwhile either
  // sees the mark and keeps the error itself, or has cleared it before the
  // error is kept here.
  m_pSession->MarkClosed(error);
  KeepError(error);
  InternetCloseHandle(*m_pSession);
  trennic::LogFormat(true, "%s", log_line);
  return true;
}

BOOL CQelNet::CancelSession() {
  EnterCriticalSection(&m_sessionLock);
  const bool closed = CloseSessionHandle(ERROR_INTERNET_OPERATION_CANCELLED, "SessionCancelled\r\n");
  LeaveCriticalSection(&m_sessionLock);
  return closed ? TRUE : FALSE;
}
