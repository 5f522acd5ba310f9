// CInternetSession: a WinInet session as MFC wraps it, for the one module that
// speaks HTTP (the device-command library, an ANSI build: its texts are
// LPCSTR). With CHttpConnection (http_connection.h) and CHttpFile
// (http_file.h) it is the whole of MFC's internet classes the system calls.
// They sit in the target classlib_inet, apart from the rest of the class
// library, so that only modules that speak HTTP load libplatform_inet.so.
//
// Failures. As in MFC, the constructor, GetHttpConnection and
// EnableStatusCallback throw a CInternetException* (new, freed with Delete())
// carrying the layer's last error and the session's context; QueryOption and
// SetOption answer FALSE and leave the error in GetLastError().
//
// Status notifications. After EnableStatusCallback(), every notification the
// layer sends for the session or for a connection or request made from it
// afterwards reaches OnStatusCallback, on the thread the layer sends it on
// (the thread of the call, or the thread that closes a handle): an override
// must be ready to run on two threads at once. Notifications that come while
// a handle is still being made (INTERNET_STATUS_HANDLE_CREATED) precede the
// object that would route them and are not delivered, as in MFC.
//
// Lifetime. Connections and requests are deleted before their session, and a
// session is deleted by the thread that uses it while no call on one of its
// handles runs on another thread. Close() (also run by the destructor) closes
// the handle and with it every connection and request made from it; closing
// the handle from another thread with InternetCloseHandle (operator HINTERNET)
// makes a call blocked on one of them fail at once.
#pragma once

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "classlib/object.h"
#include "platform/inet/wininet.h"

class CHttpConnection;

class CInternetSession : public CObject {
  DECLARE_DYNAMIC(CInternetSession)

 public:
  // Opens the session (InternetOpenA). A null agent takes the application's
  // name, as MFC does; the access type is INTERNET_OPEN_TYPE_PRECONFIG or
  // INTERNET_OPEN_TYPE_DIRECT (both direct here), and the proxy texts are
  // then ignored. Throws when the layer refuses.
  explicit CInternetSession(LPCSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                            DWORD dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCSTR pstrProxyName = nullptr,
                            LPCSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
  ~CInternetSession() override;

  // InternetQueryOptionA / InternetSetOptionA on the session's handle. A
  // value set applies to the connections and requests made afterwards.
  BOOL QueryOption(DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength) const;
  BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;
  BOOL SetOption(DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength);
  BOOL SetOption(DWORD dwOption, DWORD dwValue);

  // A new connection to the server and port (INTERNET_INVALID_PORT_NUMBER:
  // the scheme's default), which the caller deletes. The layer takes no user
  // name or password of its own: both must be null or empty. Throws when the
  // layer refuses.
  CHttpConnection* GetHttpConnection(LPCSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                     LPCSTR pstrUserName = nullptr, LPCSTR pstrPassword = nullptr);

  // Routes the layer's notifications to OnStatusCallback (TRUE) or stops
  // them (FALSE). Throws when the layer refuses.
  BOOL EnableStatusCallback(BOOL bEnable = TRUE);
  // A notification; the base does nothing with it.
  virtual void OnStatusCallback(DWORD_PTR dwContext, DWORD dwInternetStatus, LPVOID lpvStatusInformation,
                                DWORD dwStatusInformationLength);

  // Closes the handle (and everything made from it); a second Close does
  // nothing.
  virtual void Close();

  operator HINTERNET() const { return m_hSession; }
  DWORD_PTR GetContext() const { return m_dwContext; }

 protected:
  HINTERNET m_hSession = nullptr;
  DWORD_PTR m_dwContext;
  BOOL m_bCallbackEnabled = FALSE;
};
