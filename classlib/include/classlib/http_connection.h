// CHttpConnection: a connection of a CInternetSession to one HTTP server and
// port (InternetConnectA), from which requests are opened. Made by
// CInternetSession::GetHttpConnection; see internet_session.h for failures,
// notifications and lifetimes.
#pragma once

#include "classlib/cstring.h"
#include "classlib/object.h"
#include "platform/inet/wininet.h"

class CInternetSession;
class CHttpFile;

class CHttpConnection : public CObject {
  DECLARE_DYNAMIC(CHttpConnection)

 public:
  // Throws a CInternetException* when the layer refuses (a host name that
  // is none, a user name or password, a closed session).
  CHttpConnection(CInternetSession* pSession, LPCSTR pstrServer, INTERNET_PORT nPort, LPCSTR pstrUserName,
                  LPCSTR pstrPassword, DWORD_PTR dwContext);
  ~CHttpConnection() override;

  // A new request (HttpOpenRequestA), which the caller deletes. A context of
  // 1 takes the connection's; a null version is "HTTP/1.0". The verb, the
  // object name, the referrer, the accept types and the flags go to the
  // layer as they are (wininet.h says what it accepts). Throws a
  // CInternetException* when the layer refuses.
  CHttpFile* OpenRequest(LPCSTR pstrVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer, DWORD_PTR dwContext,
                         LPCSTR* ppstrAcceptTypes, LPCSTR pstrVersion, DWORD dwFlags);

  // Closes the handle and the requests made from it; a second Close does
  // nothing.
  virtual void Close();

  operator HINTERNET() const { return m_hConnection; }
  CInternetSession* GetSession() const { return m_pSession; }
  const CStringA& GetServerName() const { return m_strServerName; }

 protected:
  CInternetSession* m_pSession;
  HINTERNET m_hConnection = nullptr;
  DWORD_PTR m_dwContext;
  CStringA m_strServerName;
  INTERNET_PORT m_nPort;
};
