// WinInet: the HTTP and HTTPS client calls under the MFC internet classes
// (CInternetSession, CHttpConnection, CHttpFile, CInternetException), on
// libcurl. libplatform_inet.so holds them, apart from libplatform.so, so
// that only the modules that speak HTTP load curl.
//
// Handles. InternetOpenA makes a session, InternetConnectA a connection of
// the session (to one host and port), HttpOpenRequestA a request of the
// connection. A handle stays valid until InternetCloseHandle closes it or a
// handle it was made from; a closed handle is never handed out again.
// Every call is synchronous (INTERNET_FLAG_ASYNC is refused) and runs on the
// caller's thread; a request is used by one thread at a time, but
// InternetCloseHandle may come from any thread at any time (see there).
//
// A request's life:
//
//   HttpOpenRequestA ─> [HttpAddRequestHeadersA]* ─┬─> HttpSendRequestA ──────────────────────────┬─> [HttpQueryInfoA]* ─> [InternetReadFile]* until 0 bytes
//                                                  └─> HttpSendRequestExA ─> [InternetWriteFile]* ─> HttpEndRequestA ─┘
//
// Each request opens a connection of its own (HTTP/1.0 or 1.1 as asked, one
// request per connection, no keep-alive) and closes it when its answer has
// ended. Redirects are never followed: a 3xx answer is the answer. There is
// no cache, no cookie store, no proxy and no authentication of the layer's
// own: what the caller puts into the request's headers goes out.
//
// HTTPS (INTERNET_FLAG_SECURE on the request): the server's certificate is
// verified against the system's trusted certificates plus those in
// machine.ini's ExtraCAFile (a PEM file; one that cannot be read adds
// nothing), and its name against the host name or address the connection
// was made to. There is no way to turn either check off.
//
// Time limits, in milliseconds, set with InternetSetOptionA (a new handle
// starts with the values of the handle it is made from, a session with the
// defaults of wininet_constants.h):
//   INTERNET_OPTION_CONNECT_TIMEOUT  each attempt to connect: name
//                                    resolution, the TCP connection and
//                                    the TLS handshake together
//   INTERNET_OPTION_CONNECT_RETRIES  further attempts after a failed one
//                                    (refused, unresolved or timed out)
//   INTERNET_OPTION_SEND_TIMEOUT     while the request is sent: the longest
//                                    time without progress
//   INTERNET_OPTION_RECEIVE_TIMEOUT  while the answer is awaited or read:
//                                    the longest time without a byte
//   INTERNET_OPTION_NORVANE_REQUEST_DEADLINE
//                                    the longest a request may take in
//                                    all, from the start of its sending,
//                                    however steadily bytes trickle in
//   INTERNET_OPTION_NORVANE_MAX_ANSWER_BYTES
//                                    the largest answer body taken
// The inactivity limits run only while a call waits for the peer; time the
// caller spends between two calls does not count against them. The data
// time-outs (INTERNET_OPTION_DATA_*) are kept and read back but, as for
// WinInet's HTTP, the control ones above are the ones in force.
//
// Errors (GetLastError after a call that failed):
//   ERROR_INVALID_HANDLE                   not an open handle (or closed)
//   ERROR_INTERNET_INCORRECT_HANDLE_TYPE   a handle of the wrong kind
//   ERROR_INTERNET_INCORRECT_HANDLE_STATE  a call out of the order above
//   ERROR_INVALID_PARAMETER                an argument outside what is
//                                          supported (said at each call)
//   ERROR_INTERNET_NAME_NOT_RESOLVED       the host name does not resolve
//   ERROR_INTERNET_CANNOT_CONNECT          refused or unreachable
//   ERROR_INTERNET_TIMEOUT                 a time limit above ran out
//   ERROR_INTERNET_OPERATION_CANCELLED     the handle was closed meanwhile
//   ERROR_INTERNET_CONNECTION_RESET        the connection broke, or closed
//                                          before the answer was complete
//   ERROR_HTTP_INVALID_SERVER_RESPONSE     no answer, not HTTP, or larger
//                                          than the answer limit
//   ERROR_INTERNET_SEC_CERT_DATE_INVALID   certificate expired or not yet valid
//   ERROR_INTERNET_SEC_CERT_CN_INVALID     certificate for another name
//   ERROR_INTERNET_INVALID_CA              certificate of an untrusted issuer
//   ERROR_INTERNET_SEC_CERT_REVOKED        certificate revoked
//   ERROR_INTERNET_SEC_INVALID_CERT        any other certificate fault
//   ERROR_INTERNET_SECURITY_CHANNEL_ERROR  the TLS handshake failed otherwise
// A request keeps the first error it meets, whichever thread meets it (a
// time-out on the caller's thread, a close from another): that error is the
// one the failing call reports, and every later call on the request fails
// with it too. A successful call leaves the last error alone.
//
// Status notifications (InternetSetStatusCallback) come on the thread that
// makes the call, with the handle and context of the request, and with no
// lock of the layer held, so a callback may call into the layer (even
// InternetCloseHandle). A request sends, in order:
//   INTERNET_STATUS_RESOLVING_NAME        host name text   (zero-terminated;
//   INTERNET_STATUS_NAME_RESOLVED         address text      the length counts
//   INTERNET_STATUS_CONNECTING_TO_SERVER  address text      the zero)
//   INTERNET_STATUS_CONNECTED_TO_SERVER   address text
//   INTERNET_STATUS_SENDING_REQUEST       none; again before each InternetWriteFile
//   INTERNET_STATUS_REQUEST_SENT          DWORD: body bytes gone out since the last one
//   INTERNET_STATUS_RECEIVING_RESPONSE    none; once the request is out, and
//                                         whenever a call starts to wait for
//                                         answer bytes
//   INTERNET_STATUS_RESPONSE_RECEIVED     DWORD: bytes of the answer that came
//   INTERNET_STATUS_CLOSING_CONNECTION    none  } when the answer has ended
//   INTERNET_STATUS_CONNECTION_CLOSED     none  }
// A connection attempt that is repeated sends RESOLVING_NAME to
// CONNECTING_TO_SERVER again.
// INTERNET_STATUS_HANDLE_CREATED (INTERNET_ASYNC_RESULT with the new handle)
// comes from InternetConnectA and HttpOpenRequestA; INTERNET_STATUS_HANDLE_CLOSING
// (the HINTERNET value) for every handle InternetCloseHandle closes, on the
// closing thread.
#pragma once

#include "platform/inet/wininet_constants.h"

extern "C" {

// InternetOpenA opens a session. lpszAgent (null: none) becomes the
// User-Agent of its requests that carry none of their own. dwAccessType:
// INTERNET_OPEN_TYPE_PRECONFIG or INTERNET_OPEN_TYPE_DIRECT, both direct
// here; lpszProxy and lpszProxyBypass are then ignored. dwFlags: 0 or
// INTERNET_FLAG_DONT_CACHE. Anything else: null, ERROR_INVALID_PARAMETER.
HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy, LPCSTR lpszProxyBypass,
                               DWORD dwFlags);

// InternetConnectA makes a connection handle of session `hInternet` for
// host lpszServerName (a name, an IPv4 address, or an IPv6 address with or
// without brackets) and nServerPort (INTERNET_INVALID_PORT_NUMBER: 443 for
// secure requests, 80 for the others). No traffic yet: each request
// connects when it is sent. dwService must be INTERNET_SERVICE_HTTP; user
// name and password must be null or empty (no authentication of the
// layer's own); dwFlags is ignored. A missing host, or one holding
// characters no host name has (blanks, "/", "@", "?", "#", controls), gives
// ERROR_INTERNET_INVALID_URL.
HINTERNET WINAPI InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                                  LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                                  DWORD_PTR dwContext);

// HttpOpenRequestA makes a request handle of connection `hConnect`.
//   lpszVerb        "GET" or "POST" (null: "GET")
//   lpszObjectName  the request target, sent as given: "/" and then
//                   printable ASCII only (null or empty: "/"); anything
//                   else is ERROR_INTERNET_INVALID_URL
//   lpszVersion     "HTTP/1.0" or "HTTP/1.1" (null: "HTTP/1.1")
//   lpszReferrer    non-empty: a "Referer" header
//   lplpszAcceptTypes  null, or a null-ended list: one "Accept" header
//                   with the types joined by ", "
//   dwFlags         INTERNET_FLAG_SECURE (HTTPS), INTERNET_FLAG_RELOAD,
//                   INTERNET_FLAG_NO_CACHE_WRITE, INTERNET_FLAG_KEEP_CONNECTION,
//                   INTERNET_FLAG_NO_AUTO_REDIRECT, INTERNET_FLAG_NO_COOKIES,
//                   INTERNET_FLAG_NO_UI; any other bit (certificate
//                   relaxations among them) is ERROR_INVALID_PARAMETER
HINTERNET WINAPI HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName, LPCSTR lpszVersion,
                                  LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes, DWORD dwFlags,
                                  DWORD_PTR dwContext);

// HttpAddRequestHeadersA adds header lines ("Name: value", separated by CR
// LF or LF; empty lines are skipped) to a request not yet sent.
// dwHeadersLength: the text's length, or -1 (0xFFFFFFFF) when zero-ended.
// All lines are checked before any is added: a line without a colon, a name
// that is not an HTTP token, a control character in a value, or a header
// the layer frames itself (Content-Length, Transfer-Encoding) gives
// ERROR_HTTP_INVALID_HEADER and adds nothing.
// dwModifiers: HTTP_ADDREQ_FLAG_ADD (or 0) appends the lines;
// HTTP_ADDREQ_FLAG_ADD_IF_NEW adds them only when the request holds none of
// their names (compared without regard to case), else nothing is added and
// the error is ERROR_HTTP_HEADER_ALREADY_EXISTS. Other modifiers:
// ERROR_INVALID_PARAMETER. Headers go out in the order they were added.
BOOL WINAPI HttpAddRequestHeadersA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                                   DWORD dwModifiers);

// HttpSendRequestA sends the request with lpOptional (dwOptionalLength
// bytes; null: none) as its body, after adding lpszHeaders as
// HttpAddRequestHeadersA would with HTTP_ADDREQ_FLAG_ADD. It blocks until
// the answer's status line and headers are in (the body is then read with
// InternetReadFile). A request is sent once.
//
// On the wire: the request line ("VERB target HTTP/1.x"), the Host header
// (the caller's, else "<host>[:<port>]", the port only when it is not the
// scheme's default), the caller's other headers in order, then, each only
// when the caller's headers lack it,
//   User-Agent: <the session's agent>      (when the agent is not empty)
//   Content-Length: <body length>          (POST always, GET only with a body)
//   Cache-Control: no-cache                (INTERNET_FLAG_RELOAD)
// and the body.
BOOL WINAPI HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                             DWORD dwOptionalLength);

// HttpSendRequestExA starts sending a request whose body follows by
// InternetWriteFile: lpBuffersIn (null: an empty body) gives the body's
// whole length in dwBufferTotal and headers to add in lpcszHeader; its
// dwStructSize must be sizeof(INTERNET_BUFFERSA), Next and lpvBuffer null
// and dwBufferLength 0. lpBuffersOut must be null; dwFlags 0, HSR_INITIATE
// or HSR_SYNC. It blocks until the connection is made and the request line
// and headers are on their way.
BOOL WINAPI HttpSendRequestExA(HINTERNET hRequest, LPINTERNET_BUFFERSA lpBuffersIn, LPINTERNET_BUFFERSA lpBuffersOut,
                               DWORD dwFlags, DWORD_PTR dwContext);

// InternetWriteFile writes the next dwNumberOfBytesToWrite bytes of the
// body of a request started with HttpSendRequestExA. It blocks until the
// connection has taken them all (the send time-out applies) and stores the
// count in *lpdwNumberOfBytesWritten. More bytes in all than the announced
// length: ERROR_INVALID_PARAMETER, nothing written.
BOOL WINAPI InternetWriteFile(HINTERNET hFile, LPCVOID lpBuffer, DWORD dwNumberOfBytesToWrite,
                              LPDWORD lpdwNumberOfBytesWritten);

// HttpEndRequestA ends the sending begun with HttpSendRequestExA and, like
// HttpSendRequestA, blocks until the answer's status line and headers are
// in. Fewer body bytes written than announced fails the request with
// ERROR_INTERNET_INCORRECT_HANDLE_STATE. lpBuffersOut must be null;
// dwFlags 0, HSR_INITIATE or HSR_SYNC.
BOOL WINAPI HttpEndRequestA(HINTERNET hRequest, LPINTERNET_BUFFERSA lpBuffersOut, DWORD dwFlags,
                            DWORD_PTR dwContext);

// InternetReadFile reads answer body bytes: what has arrived, up to
// dwNumberOfBytesToRead, waiting only while nothing has. TRUE with
// *lpdwNumberOfBytesRead 0 means the answer is complete. An answer cut
// short of its Content-Length fails with ERROR_INTERNET_CONNECTION_RESET;
// one past the answer limit with ERROR_HTTP_INVALID_SERVER_RESPONSE.
BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                             LPDWORD lpdwNumberOfBytesRead);

// HttpQueryInfoA reads the answer's status and headers, or with
// HTTP_QUERY_FLAG_REQUEST_HEADERS the request's (those added so far; once
// sent, with the layer's own). Levels:
//   HTTP_QUERY_STATUS_CODE    "200"          HTTP_QUERY_STATUS_TEXT  "OK"
//   HTTP_QUERY_VERSION        "HTTP/1.1"
//   HTTP_QUERY_RAW_HEADERS_CRLF  the status (or request) line and every
//                             header, each ended by CR LF, then CR LF
//   HTTP_QUERY_CONTENT_TYPE, _CONTENT_LENGTH, _DATE, _SERVER  that header
//   HTTP_QUERY_CUSTOM         the header named by the text in lpBuffer
// Header values come without the name and without surrounding blanks.
// *lpdwIndex (null: 0) picks the n-th header of the name and is increased
// on success; none (more) of the name: ERROR_HTTP_HEADER_NOT_FOUND.
// Text goes out zero-ended: *lpdwBufferLength is the buffer's size in
// bytes on entry and the text's length without the zero on success; a
// buffer too small (or null) gives ERROR_INSUFFICIENT_BUFFER with the size
// needed, zero included. With HTTP_QUERY_FLAG_NUMBER the value is read as a
// decimal DWORD into a DWORD buffer (*lpdwBufferLength at least 4, set to
// 4); a value that is no such number gives ERROR_HTTP_INVALID_HEADER.
// Answer levels before the answer's headers are in:
// ERROR_INTERNET_INCORRECT_HANDLE_STATE. Other levels or modifiers:
// ERROR_HTTP_INVALID_QUERY_REQUEST.
BOOL WINAPI HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength,
                           LPDWORD lpdwIndex);

// InternetSetOptionA / InternetQueryOptionA: the time limits above
// (DWORD each), INTERNET_OPTION_CONTEXT_VALUE (DWORD_PTR, the handle's
// context) and INTERNET_OPTION_CONNECTED_STATE. They take a handle of any
// kind; a value set applies to handles made from the handle afterwards,
// not to those made before, and a request takes its values when it is sent. A buffer of the wrong
// size: ERROR_INTERNET_BAD_OPTION_LENGTH when setting,
// ERROR_INSUFFICIENT_BUFFER (with the size needed) when querying. Other
// options: ERROR_INTERNET_INVALID_OPTION.
// INTERNET_OPTION_CONNECTED_STATE needs no handle (hInternet may be null):
// this layer has no offline mode, so the query always answers
// INTERNET_STATE_CONNECTED, and setting it takes an INTERNET_CONNECTED_INFO
// whose state is INTERNET_STATE_CONNECTED (anything else:
// ERROR_INVALID_PARAMETER).
BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength);
BOOL WINAPI InternetQueryOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength);

// InternetSetStatusCallback sets the handle's status callback (null: none)
// and answers the previous one (null when there was none). Handles made
// from the handle afterwards start with it. A handle that is not open:
// INTERNET_INVALID_STATUS_CALLBACK and ERROR_INVALID_HANDLE.
INTERNET_STATUS_CALLBACK WINAPI InternetSetStatusCallback(HINTERNET hInternet,
                                                          INTERNET_STATUS_CALLBACK lpfnInternetCallback);

// InternetCloseHandle closes the handle and every handle made from it (a
// session's connections, a connection's requests). A call blocked on any of
// them, on whatever thread, returns at once: FALSE with
// ERROR_INTERNET_OPERATION_CANCELLED, unless its request had failed
// already (the first error stays). The memory behind a handle goes when
// the last call using it has returned. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not open.
BOOL WINAPI InternetCloseHandle(HINTERNET hInternet);

// InternetGetLastResponseInfoA: HTTP here leaves no extended error text, so
// it answers TRUE, *lpdwError 0 and an empty text (*lpdwBufferLength 0);
// a null buffer or a size of 0 gives ERROR_INSUFFICIENT_BUFFER and the size
// 1.
BOOL WINAPI InternetGetLastResponseInfoA(LPDWORD lpdwError, LPSTR lpszBuffer, LPDWORD lpdwBufferLength);

}  // extern "C"
