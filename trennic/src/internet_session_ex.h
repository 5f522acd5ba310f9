// CInternetSessionEx: the session of one request of a connection, which
// keeps what the watchdog (and the progress dialog) judge it by: when it last
// showed activity, the last status the layer notified, the bytes to send and
// sent, to receive and received, and whether the answer is being received.
//
// The caller's thread writes the counters and the activity time as it moves
// the body and the answer; the layer's notifications write the status and
// the activity time, on the thread of the call or of a close; the watchdog
// reads them from its own thread. Each value is atomic on its own; no
// reader needs two of them to agree.
#pragma once

#include <atomic>

#include "classlib/internet_session.h"
#include "platform/kernel/clock.h"

class CInternetSessionEx : public CInternetSession {
  DECLARE_DYNAMIC(CInternetSessionEx)

 public:
  // A session with the agent and access type, context 1, no proxy; its
  // activity time is now. Throws as CInternetSession does.
  CInternetSessionEx(LPCSTR pstrAgent, DWORD dwAccessType);

  // Every notification: the last status := it, the activity time := now;
  // INTERNET_STATUS_RECEIVING_RESPONSE ends the send phase.
  void OnStatusCallback(DWORD_PTR dwContext, DWORD dwInternetStatus, LPVOID lpvStatusInformation,
                        DWORD dwStatusInformationLength) override;

  // The activity time := now (the tick count).
  void MarkActivity() { m_dwLastActivity = GetTickCount(); }

  // Whether the handle is still open: neither closed by Close() nor by the
  // watchdog or a cancel (MarkClosed).
  bool IsHandleOpen() const { return m_hSession != nullptr && m_dwClosedWith.load() == 0; }
  // Records that the handle is being closed from another thread because of
  // `error` (time-out or cancel).
  void MarkClosed(DWORD error) { m_dwClosedWith = error; }
  // The error the handle was closed with; 0 while it is open.
  DWORD ClosedWith() const { return m_dwClosedWith.load(); }

  std::atomic<DWORD> m_dwLastActivity;
  std::atomic<int> m_nLastStatus{0};
  std::atomic<DWORD> m_dwBytesToSend{0};
  std::atomic<DWORD> m_dwBytesSent{0};
  std::atomic<DWORD> m_dwBytesToReceive{0};
  std::atomic<DWORD> m_dwBytesReceived{0};
  std::atomic<BOOL> m_bSendPhase{TRUE};

 private:
  std::atomic<DWORD> m_dwClosedWith{0};
};
