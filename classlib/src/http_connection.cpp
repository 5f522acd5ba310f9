#include "classlib/http_connection.h"

#include <memory>

#include "classlib/exceptions.h"
#include "classlib/http_file.h"
#include "classlib/internet_session.h"
#include "internet_handle_map.h"

IMPLEMENT_DYNAMIC(CHttpConnection, CObject)

namespace {

// WinInet's own default version of a request.
constexpr char kDefaultHttpVersion[] = "HTTP/1.0";

}  // namespace

CHttpConnection::CHttpConnection(CInternetSession* pSession, LPCSTR pstrServer, INTERNET_PORT nPort,
                                 LPCSTR pstrUserName, LPCSTR pstrPassword, DWORD_PTR dwContext)
    : m_pSession(pSession), m_dwContext(dwContext), m_strServerName(pstrServer), m_nPort(nPort) {
  if (pSession == nullptr) AfxThrowInvalidArgException();
  m_hConnection = InternetConnectA(*pSession, pstrServer, nPort, pstrUserName, pstrPassword, INTERNET_SERVICE_HTTP,
                                   0, dwContext);
  if (m_hConnection == nullptr) AfxThrowInternetException(m_dwContext, 0);
  classlib_internal::MapInternetHandle(m_hConnection, m_pSession);
}

CHttpConnection::~CHttpConnection() { Close(); }

CHttpFile* CHttpConnection::OpenRequest(LPCSTR pstrVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer,
                                        DWORD_PTR dwContext, LPCSTR* ppstrAcceptTypes, LPCSTR pstrVersion,
                                        DWORD dwFlags) {
  if (dwContext == 1) dwContext = m_dwContext;
  HINTERNET request = HttpOpenRequestA(m_hConnection, pstrVerb, pstrObjectName,
                                       pstrVersion != nullptr ? pstrVersion : kDefaultHttpVersion, pstrReferer,
                                       ppstrAcceptTypes, dwFlags, dwContext);
  if (request == nullptr) AfxThrowInternetException(dwContext, 0);
  // Until the object owns it, the handle is closed on every way out.
  std::unique_ptr<void, BOOL(WINAPI*)(HINTERNET)> owner(request, InternetCloseHandle);
  CHttpFile* file = new CHttpFile(request, m_hConnection, dwContext);
  owner.release();
  classlib_internal::MapInternetHandle(request, m_pSession);
  return file;
}

void CHttpConnection::Close() {
  if (m_hConnection == nullptr) return;
  InternetCloseHandle(m_hConnection);
  classlib_internal::UnmapInternetHandle(m_hConnection);
  m_hConnection = nullptr;
}
