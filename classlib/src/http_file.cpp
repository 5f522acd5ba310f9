#include "classlib/http_file.h"

#include <string>

#include "classlib/exceptions.h"
#include "internet_handle_map.h"
#include "platform/base/last_error.h"

IMPLEMENT_DYNAMIC(CInternetFile, CFile)
IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)

CInternetFile::CInternetFile(HINTERNET hFile, HINTERNET hConnection, DWORD_PTR dwContext)
    : m_hRequest(hFile), m_hConnection(hConnection), m_dwContext(dwContext) {}

CInternetFile::~CInternetFile() { Close(); }

UINT CInternetFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  DWORD read = 0;
  if (!InternetReadFile(m_hRequest, lpBuf, nCount, &read)) AfxThrowInternetException(m_dwContext, 0);
  return read;
}

void CInternetFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  DWORD written = 0;
  if (!InternetWriteFile(m_hRequest, lpBuf, nCount, &written)) AfxThrowInternetException(m_dwContext, 0);
  // The layer takes everything or fails; a short write is a broken request.
  if (written != nCount) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_CONNECTION_ABORTED);
}

void CInternetFile::Close() {
  if (m_hRequest == nullptr) return;
  InternetCloseHandle(m_hRequest);
  classlib_internal::UnmapInternetHandle(m_hRequest);
  m_hRequest = nullptr;
}

BOOL CInternetFile::SetOption(DWORD dwOption, DWORD dwValue) {
  return InternetSetOptionA(m_hRequest, dwOption, &dwValue, sizeof dwValue);
}

BOOL CInternetFile::QueryOption(DWORD dwOption, DWORD& dwValue) const {
  DWORD length = sizeof dwValue;
  return InternetQueryOptionA(m_hRequest, dwOption, &dwValue, &length);
}

CHttpFile::CHttpFile(HINTERNET hFile, HINTERNET hConnection, DWORD_PTR dwContext)
    : CInternetFile(hFile, hConnection, dwContext) {}

BOOL CHttpFile::AddRequestHeaders(LPCSTR pstrHeaders, DWORD dwFlags, int dwHeadersLen) {
  return HttpAddRequestHeadersA(m_hRequest, pstrHeaders, static_cast<DWORD>(dwHeadersLen), dwFlags);
}

BOOL CHttpFile::SendRequest(LPCSTR pstrHeaders, DWORD dwHeadersLen, LPVOID lpOptional, DWORD dwOptionalLen) {
  if (!HttpSendRequestA(m_hRequest, pstrHeaders, dwHeadersLen, lpOptional, dwOptionalLen)) {
    AfxThrowInternetException(m_dwContext, 0);
  }
  return TRUE;
}

BOOL CHttpFile::SendRequestEx(DWORD dwTotalLen, DWORD dwFlags, DWORD_PTR dwContext) {
  if (dwContext == 1) dwContext = m_dwContext;
  INTERNET_BUFFERSA buffers{};
  buffers.dwStructSize = sizeof buffers;
  buffers.dwBufferTotal = dwTotalLen;
  if (!HttpSendRequestExA(m_hRequest, &buffers, nullptr, dwFlags, dwContext)) {
    AfxThrowInternetException(dwContext, 0);
  }
  return TRUE;
}

BOOL CHttpFile::EndRequest(DWORD dwFlags, LPINTERNET_BUFFERSA lpBuffIn, DWORD_PTR dwContext) {
  if (dwContext == 1) dwContext = m_dwContext;
  if (!HttpEndRequestA(m_hRequest, lpBuffIn, dwFlags, dwContext)) AfxThrowInternetException(dwContext, 0);
  return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength, LPDWORD lpdwIndex) const {
  return HttpQueryInfoA(m_hRequest, dwInfoLevel, lpvBuffer, lpdwBufferLength, lpdwIndex);
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CStringA& str, LPDWORD lpdwIndex) const {
  // The first call asks for the size (the terminator included); the text may
  // not change between the two, as the request's answer is in already.
  DWORD length = 0;
  if (HttpQueryInfoA(m_hRequest, dwInfoLevel, nullptr, &length, lpdwIndex)) {
    str.Empty();
    return TRUE;
  }
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return FALSE;
  std::string text(length, '\0');
  if (!HttpQueryInfoA(m_hRequest, dwInfoLevel, text.data(), &length, lpdwIndex)) return FALSE;
  str = CStringA(text.data(), static_cast<int>(length < text.size() ? length : text.size()));
  return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const {
  DWORD length = sizeof dwStatusCode;
  return HttpQueryInfoA(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatusCode, &length,
                        nullptr);
}
