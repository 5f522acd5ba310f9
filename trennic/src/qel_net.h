// CQelNet: a connection that carries one device request at a time over HTTP
// or HTTPS. It opens a session, sends a GET or a POST whose URL, query,
// headers and body come from a command document, reads the answer's status,
// length and type, and hands the answer's bytes to a file or to the
// document's parser.
//
// Every request runs with a watchdog thread: the WinInet calls block the
// caller's thread, so the watchdog enforces the inactivity time-outs (and
// shows the progress dialog when one is asked for) by closing the session
// handle, which makes the blocked call fail at once.
//
// Errors. Each operation keeps the first error of a request as the last
// error, whichever thread meets it first (the caller, the status callback,
// the watchdog or the dialog), and returns TRUE exactly when the last error
// is 0.
#pragma once

#include <atomic>

#include "classlib/cstring.h"
#include "classlib/object.h"
#include "platform/base/types.h"
#include "platform/kernel/sync.h"

class CFile;
class CException;
class CQelCmd;
class CInternetSessionEx;
class CHttpConnection;
class CHttpFile;

class CQelNet : public CObject {
  DECLARE_DYNAMIC(CQelNet)

 public:
  static constexpr int kMethodPost = 0;
  static constexpr int kMethodGet = 1;

  static constexpr DWORD kDefaultConnectTimeout = 10000;
  static constexpr DWORD kDefaultSendTimeout = 60000;
  static constexpr DWORD kDefaultReceiveTimeout = 60000;
  // INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE
  static constexpr DWORD kDefaultRequestFlags = 0x84000000;

  // A connection to `host`; null for a null or empty host. Creation looks at
  // the log switch again.
  static CQelNet* Create(const char* host);
  // Closes the session (waiting for the watchdog) and frees the lock.
  ~CQelNet() override;

  // CloseSession, then the answer fields, the last error and every setting
  // back to their defaults.
  void ResetDefaults();

  BOOL OpenSession(int port);
  // `method` is kMethodGet; any other number is kMethodPost. The document
  // may be null.
  BOOL SendRequest(int method, const char* url, CQelCmd* document);
  // Up to `size` answer bytes; `count` 0 once the answer is complete.
  BOOL ReadAnswer(BYTE* buffer, DWORD size, DWORD& count);
  BOOL ReceiveToFile(const char* path, BOOL append);
  BOOL ReceiveXml(CQelCmd* document);
  void CloseSession();

  // The one-call operations: open, send, read a 200 answer (any other
  // status fails with 12152 and leaves the document's tree empty), close.
  BOOL NetGetToFile(int port, const char* url, CQelCmd* document, const char* path, BOOL append);
  BOOL NetPostXml(int port, const char* url, CQelCmd* document);

  // Null or empty restores "QELClient".
  void SetUserAgent(const char* agent);
  // Null counts as empty; an empty user sends no Authorization header.
  void SetCredentials(const char* user, const char* password);
  // A zero time-out takes its default; retries are taken as they are.
  void SetTimeouts(DWORD connect_ms, DWORD retries, DWORD send_ms, DWORD receive_ms);
  // 0 (preconfigured) or 1 (direct); other values are ignored.
  void SetAccessType(DWORD type);
  void SetSecure(BOOL secure);
  // A delay of 0 never shows the dialog; an empty cancel text shows it
  // without a Cancel button.
  void SetProgress(DWORD delay_ms, const char* title, const char* text, const char* cancel_text);

  // Cancels the running request from another thread, as the progress
  // dialog's Cancel does: while the session's handle is open, the last error
  // becomes 12017 (ERROR_INTERNET_OPERATION_CANCELLED) unless one is kept,
  // the handle is closed (the blocked call on the caller's thread fails at
  // once), and "SessionCancelled" is logged. TRUE when it closed the handle;
  // FALSE, changing nothing, without an open session.
  BOOL CancelSession();

  DWORD GetLastError() const { return m_dwLastError.load(); }
  int GetStatus() const { return m_nStatus; }
  int GetContentType() const { return m_nContentType; }
  int GetContentLength() const { return m_nContentLength; }

 private:
  // The progress dialog does the watchdog's work while it is up.
  friend class CSessionDlg;

  explicit CQelNet(const char* host);

  // Keeps `error` as the last error unless one is kept already; the first
  // writer wins, whichever thread it runs on.
  void KeepError(DWORD error);

  // Runs a step, catching every exception: the first error is kept and the
  // exception logged with the source line.
  template <class Body>
  BOOL Run(int line, Body&& body);
  void Record(const CException* exception, int line);

  // Closes and deletes the request, when there is one.
  void CloseRequest();

  // SendRequest's steps.
  void OpenRequest(int method, const CStringA& url, DWORD body_bytes);
  void AddHeader(const CStringA& line);
  void AddRequestHeaders(int method, int content_type, const CStringA& date);
  void LogRequest(DWORD body_bytes);
  void SendBody(CQelCmd& document, DWORD body_bytes, DWORD buffer_bytes);
  void LogResponse();
  void ReadAnswerFields();
  // "Basic" credentials: the codec's Base64 of "user:password"; empty when
  // the codec fails.
  CStringA BasicCredentials() const;
  // Fails a call that needs a request when none is open.
  void RequireRequest() const;
  // Reads the whole answer into `sink`; false when no byte came.
  bool ReceiveInto(CFile& sink);
  // The one-call operations' answer to a status other than 200: 12152, and
  // the document emptied so that its request is never taken for an answer.
  void RefuseAnswer(CQelCmd* document);

  // The watchdog (watchdog.cpp).
  static DWORD WINAPI WatchdogThread(LPVOID connection);
  void StartWatchdog();
  void RunWatchdog();
  void WaitForWatchdog();
  // Under the session lock: whether the session has been idle longer than
  // the time-out of its phase, closing it (12002, "SessionTimeout") if so.
  bool SessionTimedOut();
  // Under the session lock: closes the open session handle for `error`,
  // keeping the error first and logging `log_line`; false when there is no
  // open handle.
  bool CloseSessionHandle(DWORD error, const char* log_line);
  // The text logged in place of the host.
  CStringA MaskHost(const CStringA& text) const;

  CStringA m_strHost;
  CInternetSessionEx* m_pSession = nullptr;
  CHttpConnection* m_pConnection = nullptr;
  CHttpFile* m_pRequest = nullptr;
  CRITICAL_SECTION m_sessionLock;
  // The running watchdog's thread; cleared by the thread as it ends.
  std::atomic<HANDLE> m_hWatchdog{nullptr};
  // The watchdog thread's handle, owned here: CloseSession waits on it so
  // that no code of this module still runs on the thread afterwards.
  HANDLE m_hWatchdogThread = nullptr;
  int m_nStatus = 0;
  int m_nContentType = 0;
  int m_nContentLength = 0;
  std::atomic<DWORD> m_dwLastError{0};
  CStringA m_strUserAgent;
  CStringA m_strUser;
  CStringA m_strPassword;
  BOOL m_bSecure = FALSE;
  DWORD m_dwRequestFlags = kDefaultRequestFlags;
  DWORD m_dwAccessType = 0;
  DWORD m_dwConnectTimeout = kDefaultConnectTimeout;
  DWORD m_dwConnectRetries = 0;
  DWORD m_dwSendTimeout = kDefaultSendTimeout;
  DWORD m_dwReceiveTimeout = kDefaultReceiveTimeout;
  DWORD m_dwProgressDelay = 0;
  CStringA m_strProgressTitle;
  CStringA m_strProgressText;
  CStringA m_strCancelText;
};
