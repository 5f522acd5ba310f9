// The connection's life: creation, settings, opening and closing a session,
// and the one-call operations that run a whole request.
#include "qel_net.h"

#include <climits>

#include "classlib/http_connection.h"
#include "classlib/http_file.h"
#include "error_mapping.h"
#include "internet_session_ex.h"
#include "module_log.h"
#include "qel_cmd.h"
#include "qel_net_run.h"
#include "source_units.h"

IMPLEMENT_DYNAMIC(CQelNet, CObject)

using trennic::kUnitQelNet;

namespace {

constexpr char kDefaultUserAgent[] = "QELClient";
// What the log shows in place of the device's address.
constexpr char kMaskedHost[] = "***.***.***.***";

// Sets a session option, failing the request when the layer refuses: a
// time-out left at the layer's default would let the request run longer than
// the caller asked.
void SetSessionOption(CInternetSessionEx& session, DWORD option, DWORD value) {
  if (!session.SetOption(option, value)) AfxThrowInternetException(session.GetContext(), 0);
}

}  // namespace

CQelNet* CQelNet::Create(const char* host) {
  if (host == nullptr || *host == 0) return nullptr;
  try {
    return new CQelNet(host);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return nullptr;
}

CQelNet::CQelNet(const char* host) : m_strHost(host) {
  InitializeCriticalSection(&m_sessionLock);
  ResetDefaults();
  trennic::LogOpen();
}

CQelNet::~CQelNet() {
  CloseSession();
  DeleteCriticalSection(&m_sessionLock);
}

void CQelNet::KeepError(DWORD error) {
  if (error == 0) return;
  DWORD none = 0;
  m_dwLastError.compare_exchange_strong(none, error);
}

void CQelNet::Record(const CException* exception, int line) {
  KeepError(trennic::ErrorFromException(exception));
  trennic::LogException(exception, line, kUnitQelNet);
}

CStringA CQelNet::MaskHost(const CStringA& text) const {
  CStringA masked = text;
  masked.Replace(m_strHost, kMaskedHost);
  return masked;
}

void CQelNet::ResetDefaults() {
  CloseSession();
  m_nStatus = 0;
  m_nContentType = 0;
  m_nContentLength = 0;
  m_dwLastError = 0;
  m_strUserAgent = kDefaultUserAgent;
  m_strUser.Empty();
  m_strPassword.Empty();
  m_bSecure = FALSE;
  m_dwRequestFlags = kDefaultRequestFlags;
  m_dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG;
  m_dwConnectTimeout = kDefaultConnectTimeout;
  m_dwConnectRetries = 0;
  m_dwSendTimeout = kDefaultSendTimeout;
  m_dwReceiveTimeout = kDefaultReceiveTimeout;
  m_dwProgressDelay = 0;
  m_strProgressTitle.Empty();
  m_strProgressText.Empty();
  m_strCancelText.Empty();
}

void CQelNet::SetUserAgent(const char* agent) {
  m_strUserAgent = agent != nullptr && *agent != 0 ? agent : kDefaultUserAgent;
}

void CQelNet::SetCredentials(const char* user, const char* password) {
  m_strUser = user;
  m_strPassword = password;
}

void CQelNet::SetTimeouts(DWORD connect_ms, DWORD retries, DWORD send_ms, DWORD receive_ms) {
  m_dwConnectTimeout = connect_ms != 0 ? connect_ms : kDefaultConnectTimeout;
  m_dwConnectRetries = retries;
  m_dwSendTimeout = send_ms != 0 ? send_ms : kDefaultSendTimeout;
  m_dwReceiveTimeout = receive_ms != 0 ? receive_ms : kDefaultReceiveTimeout;
}

void CQelNet::SetAccessType(DWORD type) {
  if (type == INTERNET_OPEN_TYPE_PRECONFIG || type == INTERNET_OPEN_TYPE_DIRECT) m_dwAccessType = type;
}

void CQelNet::SetSecure(BOOL secure) { m_bSecure = secure; }

void CQelNet::SetProgress(DWORD delay_ms, const char* title, const char* text, const char* cancel_text) {
  m_dwProgressDelay = delay_ms;
  m_strProgressTitle = title;
  m_strProgressText = text;
  m_strCancelText = cancel_text;
}

BOOL CQelNet::OpenSession(int port) {
  // A session left open by a caller of the step-by-step operations goes
  // first, so that neither it nor its watchdog is lost.
  if (m_pSession != nullptr || m_pConnection != nullptr || m_pRequest != nullptr) CloseSession();
  if (trennic::LogIsOn()) {
    trennic::LogResetTimeBase();
    trennic::LogBanner("");
    // The device's address never reaches the log, not even here.
    trennic::LogFormat(true, "OpenSession (Server=%s port=%d)\r\n", kMaskedHost, port);
  }
  m_dwLastError = 0;
  const BOOL opened = Run(__LINE__, [&] {
    // A port outside the 16 bits of TCP would be cut to another port.
    if (port < 0 || port > USHRT_MAX) AfxThrowInvalidArgException();
    auto* session = new CInternetSessionEx(m_strUserAgent, m_dwAccessType);
    EnterCriticalSection(&m_sessionLock);
    m_pSession = session;
    LeaveCriticalSection(&m_sessionLock);
    session->EnableStatusCallback(TRUE);

    DWORD state = 0;
    if (session->QueryOption(INTERNET_OPTION_CONNECTED_STATE, state) && (state & INTERNET_STATE_CONNECTED) == 0) {
      INTERNET_CONNECTED_INFO connected{INTERNET_STATE_CONNECTED, 0};
      session->SetOption(INTERNET_OPTION_CONNECTED_STATE, &connected, sizeof connected);
    }
    SetSessionOption(*session, INTERNET_OPTION_CONNECT_TIMEOUT, m_dwConnectTimeout);
    SetSessionOption(*session, INTERNET_OPTION_CONNECT_RETRIES, m_dwConnectRetries);
    SetSessionOption(*session, INTERNET_OPTION_CONTROL_SEND_TIMEOUT, m_dwSendTimeout);
    SetSessionOption(*session, INTERNET_OPTION_DATA_SEND_TIMEOUT, m_dwSendTimeout);
    SetSessionOption(*session, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, m_dwReceiveTimeout);
    SetSessionOption(*session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, m_dwReceiveTimeout);

    m_pConnection = session->GetHttpConnection(m_strHost, static_cast<INTERNET_PORT>(port), nullptr, nullptr);
  });
  if (!opened) CloseSession();
  return opened;
}

void CQelNet::CloseRequest() {
  if (m_pRequest == nullptr) return;
  m_pRequest->Close();
  delete m_pRequest;
  m_pRequest = nullptr;
}

void CQelNet::CloseSession() {
  CloseRequest();
  if (m_pConnection != nullptr) {
    m_pConnection->Close();
    delete m_pConnection;
    m_pConnection = nullptr;
  }
  // The watchdog and a cancel touch the session only under the lock, so it
  // is never closed under their hands.
  EnterCriticalSection(&m_sessionLock);
  if (m_pSession != nullptr) {
    m_pSession->Close();
    delete m_pSession;
    m_pSession = nullptr;
    trennic::LogFormat(true, "CloseSession (error=%d)\r\n", static_cast<int>(m_dwLastError.load()));
  }
  LeaveCriticalSection(&m_sessionLock);
  WaitForWatchdog();
}

void CQelNet::RefuseAnswer(CQelCmd* document) {
  KeepError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
  if (document != nullptr) document->Reset();
}

BOOL CQelNet::NetGetToFile(int port, const char* url, CQelCmd* document, const char* path, BOOL append) {
  if (OpenSession(port)) {
    if (SendRequest(kMethodGet, url, document)) {
      if (m_nStatus == 200) {
        ReceiveToFile(path, append);
      } else {
        RefuseAnswer(document);
      }
    }
    CloseSession();
  }
  return m_dwLastError.load() == 0;
}

BOOL CQelNet::NetPostXml(int port, const char* url, CQelCmd* document) {
  if (OpenSession(port)) {
    if (SendRequest(kMethodPost, url, document)) {
      if (m_nStatus == 200) {
        ReceiveXml(document);
      } else {
        RefuseAnswer(document);
      }
    }
    CloseSession();
  }
  return m_dwLastError.load() == 0;
}
