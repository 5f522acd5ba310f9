// CInternetFile and CHttpFile: an HTTP request of a CHttpConnection and its
// answer, read and written like a file. Made by CHttpConnection::OpenRequest;
// see internet_session.h for notifications and lifetimes.
//
// A request's life (wininet.h has the order the layer holds it to):
//
//   OpenRequest ─> [AddRequestHeaders]* ─┬─> SendRequest ─────────────────────┬─> [QueryInfo]* ─> [Read]* until 0
//                                        └─> SendRequestEx ─> [Write]* ─> EndRequest ─┘
//
// Failures. As in MFC, SendRequest, SendRequestEx, EndRequest, Read and Write
// throw a CInternetException* carrying the layer's last error and the
// request's context; AddRequestHeaders, QueryInfo, QueryInfoStatusCode,
// SetOption and QueryOption answer FALSE and leave the error in
// GetLastError(). Of CFile's members only Read, Write and Close are offered;
// the others fail as on a file that is not open.
#pragma once

#include "classlib/cstring.h"
#include "classlib/file.h"
#include "platform/inet/wininet.h"

class CHttpConnection;

class CInternetFile : public CFile {
  DECLARE_DYNAMIC(CInternetFile)

 public:
  ~CInternetFile() override;

  // Answer bytes: what has arrived, up to nCount, waiting only while nothing
  // has; 0 once the answer is complete.
  UINT Read(void* lpBuf, UINT nCount) override;
  // The next nCount bytes of a body begun with SendRequestEx, all of them.
  void Write(const void* lpBuf, UINT nCount) override;
  // Closes the request's handle; a second Close does nothing. Never throws.
  void Close() override;

  // InternetSetOptionA / InternetQueryOptionA on the request's handle, which
  // takes its values when it is sent.
  BOOL SetOption(DWORD dwOption, DWORD dwValue);
  BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;

  operator HINTERNET() const { return m_hRequest; }
  DWORD_PTR GetContext() const { return m_dwContext; }

 protected:
  CInternetFile(HINTERNET hFile, HINTERNET hConnection, DWORD_PTR dwContext);

  // The request's handle; CFile's own m_hFile stays closed.
  HINTERNET m_hRequest;
  HINTERNET m_hConnection;
  DWORD_PTR m_dwContext;
};

class CHttpFile : public CInternetFile {
  DECLARE_DYNAMIC(CHttpFile)

 public:
  // Takes over an open request handle of the connection.
  CHttpFile(HINTERNET hFile, HINTERNET hConnection, DWORD_PTR dwContext);

  // Adds header lines ("Name: value", each ended by CR LF) before sending;
  // dwHeadersLen -1 reads up to the terminator. HTTP_ADDREQ_FLAG_ADD_IF_NEW
  // adds nothing when the request holds a header of a name already.
  BOOL AddRequestHeaders(LPCSTR pstrHeaders, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW, int dwHeadersLen = -1);

  // Sends the request with lpOptional as its whole body and waits for the
  // answer's status and headers.
  BOOL SendRequest(LPCSTR pstrHeaders = nullptr, DWORD dwHeadersLen = 0, LPVOID lpOptional = nullptr,
                   DWORD dwOptionalLen = 0);
  // Starts a request whose body of dwTotalLen bytes follows by Write; a
  // context of 1 takes the request's.
  BOOL SendRequestEx(DWORD dwTotalLen, DWORD dwFlags = HSR_INITIATE, DWORD_PTR dwContext = 1);
  // Ends the body and waits for the answer's status and headers.
  BOOL EndRequest(DWORD dwFlags = 0, LPINTERNET_BUFFERSA lpBuffIn = nullptr, DWORD_PTR dwContext = 1);

  // HttpQueryInfoA as it is, and its text levels into a string (the whole
  // text, however long).
  BOOL QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength, LPDWORD lpdwIndex = nullptr) const;
  BOOL QueryInfo(DWORD dwInfoLevel, CStringA& str, LPDWORD lpdwIndex = nullptr) const;
  // The answer's status code.
  BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;
};
