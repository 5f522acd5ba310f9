#include "classlib/internet_session.h"

#include "classlib/http_connection.h"
#include "classlib/win_app.h"
#include "internet_handle_map.h"

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCSTR pstrProxyName,
                                   LPCSTR pstrProxyBypass, DWORD dwFlags)
    : m_dwContext(dwContext) {
  // A null agent is the application's name; an empty one sends none.
  CStringA agent(pstrAgent);
  if (pstrAgent == nullptr) {
    if (const CWinApp* app = AfxGetApp(); app != nullptr) agent = CStringA(app->m_pszAppName);
  }
  m_hSession = InternetOpenA(agent.GetString(), dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags);
  if (m_hSession == nullptr) AfxThrowInternetException(m_dwContext, 0);
  classlib_internal::MapInternetHandle(m_hSession, this);
}

CInternetSession::~CInternetSession() {
  Close();
  classlib_internal::UnmapInternetSession(this);
}

BOOL CInternetSession::QueryOption(DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength) const {
  return InternetQueryOptionA(m_hSession, dwOption, lpBuffer, lpdwBufferLength);
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const {
  DWORD length = sizeof dwValue;
  return InternetQueryOptionA(m_hSession, dwOption, &dwValue, &length);
}

BOOL CInternetSession::SetOption(DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength) {
  return InternetSetOptionA(m_hSession, dwOption, lpBuffer, dwBufferLength);
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue) {
  return InternetSetOptionA(m_hSession, dwOption, &dwValue, sizeof dwValue);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCSTR pstrServer, INTERNET_PORT nPort, LPCSTR pstrUserName,
                                                     LPCSTR pstrPassword) {
  return new CHttpConnection(this, pstrServer, nPort, pstrUserName, pstrPassword, m_dwContext);
}

BOOL CInternetSession::EnableStatusCallback(BOOL bEnable) {
  if (bEnable && !m_bCallbackEnabled) {
    if (InternetSetStatusCallback(m_hSession, classlib_internal::InternetStatusCallback) ==
        INTERNET_INVALID_STATUS_CALLBACK) {
      AfxThrowInternetException(m_dwContext, 0);
    }
    m_bCallbackEnabled = TRUE;
  } else if (!bEnable && m_bCallbackEnabled) {
    if (InternetSetStatusCallback(m_hSession, nullptr) == INTERNET_INVALID_STATUS_CALLBACK) {
      AfxThrowInternetException(m_dwContext, 0);
    }
    m_bCallbackEnabled = FALSE;
  }
  return TRUE;
}

void CInternetSession::OnStatusCallback(DWORD_PTR, DWORD, LPVOID, DWORD) {}

void CInternetSession::Close() {
  if (m_hSession == nullptr) return;
  // The callback stays on the session's handles while they close, so that
  // their closing notifications still reach OnStatusCallback; the handle
  // goes from the map only afterwards.
  InternetCloseHandle(m_hSession);
  classlib_internal::UnmapInternetHandle(m_hSession);
  m_hSession = nullptr;
  m_bCallbackEnabled = FALSE;
}
