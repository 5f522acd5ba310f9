#include "internet_session_ex.h"

IMPLEMENT_DYNAMIC(CInternetSessionEx, CInternetSession)

CInternetSessionEx::CInternetSessionEx(LPCSTR pstrAgent, DWORD dwAccessType)
    : CInternetSession(pstrAgent, 1, dwAccessType, nullptr, nullptr, 0), m_dwLastActivity(GetTickCount()) {}

void CInternetSessionEx::OnStatusCallback(DWORD_PTR, DWORD dwInternetStatus, LPVOID, DWORD) {
  m_nLastStatus = static_cast<int>(dwInternetStatus);
  m_dwLastActivity = GetTickCount();
  if (dwInternetStatus == INTERNET_STATUS_RECEIVING_RESPONSE) m_bSendPhase = FALSE;
}
