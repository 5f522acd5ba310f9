// WinInet's types, flags, option numbers, status notifications, query levels
// and error codes, as far as the system's HTTP client uses them. The calls
// and their semantics are in wininet.h.
#pragma once

#include "platform/base/last_error.h"
#include "platform/base/types.h"

// An open session, connection or request (see wininet.h). Values are owned
// by the layer and never reused while the process runs.
using HINTERNET = void*;
using LPHINTERNET = HINTERNET*;
using INTERNET_PORT = WORD;

// InternetOpenA access types. This platform keeps no proxy configuration, so
// the preconfigured access is direct access; a named proxy is not supported.
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

// InternetConnectA.
inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;
inline constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

// Flags of InternetOpenA, InternetConnectA and HttpOpenRequestA. There is no
// cache, so the cache flags are accepted and change nothing on the wire
// except INTERNET_FLAG_RELOAD (see HttpSendRequestA). Flags that would relax
// the certificate checks do not exist here.
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000u;
inline constexpr DWORD INTERNET_FLAG_RAW_DATA = 0x40000000u;
inline constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000u;
inline constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000u;
inline constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000u;
inline constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000u;
inline constexpr DWORD INTERNET_FLAG_DONT_CACHE = INTERNET_FLAG_NO_CACHE_WRITE;
inline constexpr DWORD INTERNET_FLAG_MAKE_PERSISTENT = 0x02000000u;
inline constexpr DWORD INTERNET_FLAG_OFFLINE = 0x01000000u;
inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000u;
inline constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000u;
inline constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000u;
inline constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000u;
inline constexpr DWORD INTERNET_FLAG_NO_AUTH = 0x00040000u;
inline constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100u;
inline constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200u;

// HttpAddRequestHeadersA modifiers.
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000u;
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000u;

// HttpSendRequestExA and HttpEndRequestA.
inline constexpr DWORD HSR_ASYNC = 0x00000001u;
inline constexpr DWORD HSR_SYNC = 0x00000004u;
inline constexpr DWORD HSR_USE_CONTEXT = 0x00000008u;
inline constexpr DWORD HSR_INITIATE = 0x00000008u;
inline constexpr DWORD HSR_DOWNLOAD = 0x00000010u;
inline constexpr DWORD HSR_CHUNKED = 0x00000020u;

struct INTERNET_BUFFERSA {
  DWORD dwStructSize;            // sizeof(INTERNET_BUFFERSA)
  INTERNET_BUFFERSA* Next;       // must be null: one buffer descriptor only
  LPCSTR lpcszHeader;            // headers to add for this request, or null
  DWORD dwHeadersLength;         // their length; -1 (0xFFFFFFFF): zero-terminated
  DWORD dwHeadersTotal;
  LPVOID lpvBuffer;              // must be null: the body comes by InternetWriteFile
  DWORD dwBufferLength;          // must be 0
  DWORD dwBufferTotal;           // the body's whole length, sent as Content-Length
  DWORD dwOffsetLow;
  DWORD dwOffsetHigh;
};
using LPINTERNET_BUFFERSA = INTERNET_BUFFERSA*;
static_assert(sizeof(INTERNET_BUFFERSA) == 56);
static_assert(offsetof(INTERNET_BUFFERSA, lpcszHeader) == 16);
static_assert(offsetof(INTERNET_BUFFERSA, lpvBuffer) == 32);
static_assert(offsetof(INTERNET_BUFFERSA, dwBufferTotal) == 44);

// HttpQueryInfoA levels (low 16 bits) and modifiers (high bits).
inline constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
inline constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr DWORD HTTP_QUERY_DATE = 9;
inline constexpr DWORD HTTP_QUERY_VERSION = 18;
inline constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
inline constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
inline constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr DWORD HTTP_QUERY_SERVER = 37;
inline constexpr DWORD HTTP_QUERY_CUSTOM = 65535;
inline constexpr DWORD HTTP_QUERY_HEADER_MASK = 0x0000FFFFu;
inline constexpr DWORD HTTP_QUERY_MODIFIER_FLAGS_MASK = 0xFFFF0000u;
inline constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000u;
inline constexpr DWORD HTTP_QUERY_FLAG_REQUEST_HEADERS = 0x80000000u;

// InternetSetOptionA / InternetQueryOptionA options. Time-outs are DWORD
// milliseconds; 0 and 0xFFFFFFFF mean no limit of that kind.
inline constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr DWORD INTERNET_OPTION_CONNECT_RETRIES = 3;
inline constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
inline constexpr DWORD INTERNET_OPTION_CONTROL_SEND_TIMEOUT = INTERNET_OPTION_SEND_TIMEOUT;
inline constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr DWORD INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT = INTERNET_OPTION_RECEIVE_TIMEOUT;
inline constexpr DWORD INTERNET_OPTION_DATA_SEND_TIMEOUT = 7;
inline constexpr DWORD INTERNET_OPTION_DATA_RECEIVE_TIMEOUT = 8;
inline constexpr DWORD INTERNET_OPTION_CONTEXT_VALUE = 45;
inline constexpr DWORD INTERNET_OPTION_CONNECTED_STATE = 50;
// This platform's own options (DWORD): the largest answer body a request
// takes, and the longest a request may take in all, from HttpSendRequestA
// (or HttpSendRequestExA) to the last byte of its answer. They bound a
// device that sends without end, or slowly enough that no inactivity
// time-out ever fires.
inline constexpr DWORD INTERNET_OPTION_NORVANE_MAX_ANSWER_BYTES = 0x4E560001u;
inline constexpr DWORD INTERNET_OPTION_NORVANE_REQUEST_DEADLINE = 0x4E560002u;

// The defaults a new session starts with.
inline constexpr DWORD kInternetDefaultConnectTimeoutMs = 60000;
inline constexpr DWORD kInternetDefaultConnectRetries = 5;
inline constexpr DWORD kInternetDefaultSendTimeoutMs = 30000;
inline constexpr DWORD kInternetDefaultReceiveTimeoutMs = 30000;
inline constexpr DWORD kInternetDefaultMaxAnswerBytes = 64u * 1024 * 1024;
inline constexpr DWORD kInternetDefaultRequestDeadlineMs = 5u * 60 * 1000;

// INTERNET_OPTION_CONNECTED_STATE: a DWORD when queried, this record when set.
inline constexpr DWORD INTERNET_STATE_CONNECTED = 0x00000001u;
inline constexpr DWORD INTERNET_STATE_DISCONNECTED = 0x00000002u;
inline constexpr DWORD INTERNET_STATE_DISCONNECTED_BY_USER = 0x00000010u;
struct INTERNET_CONNECTED_INFO {
  DWORD dwConnectedState;
  DWORD dwFlags;
};
static_assert(sizeof(INTERNET_CONNECTED_INFO) == 8);

// Status notifications (InternetSetStatusCallback). What each one carries in
// lpvStatusInformation is said in wininet.h.
inline constexpr DWORD INTERNET_STATUS_RESOLVING_NAME = 10;
inline constexpr DWORD INTERNET_STATUS_NAME_RESOLVED = 11;
inline constexpr DWORD INTERNET_STATUS_CONNECTING_TO_SERVER = 20;
inline constexpr DWORD INTERNET_STATUS_CONNECTED_TO_SERVER = 21;
inline constexpr DWORD INTERNET_STATUS_SENDING_REQUEST = 30;
inline constexpr DWORD INTERNET_STATUS_REQUEST_SENT = 31;
inline constexpr DWORD INTERNET_STATUS_RECEIVING_RESPONSE = 40;
inline constexpr DWORD INTERNET_STATUS_RESPONSE_RECEIVED = 41;
inline constexpr DWORD INTERNET_STATUS_CLOSING_CONNECTION = 50;
inline constexpr DWORD INTERNET_STATUS_CONNECTION_CLOSED = 51;
inline constexpr DWORD INTERNET_STATUS_HANDLE_CREATED = 60;
inline constexpr DWORD INTERNET_STATUS_HANDLE_CLOSING = 70;

using INTERNET_STATUS_CALLBACK = void(CALLBACK*)(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus,
                                                 LPVOID lpvStatusInformation, DWORD dwStatusInformationLength);
using LPINTERNET_STATUS_CALLBACK = INTERNET_STATUS_CALLBACK*;
inline INTERNET_STATUS_CALLBACK const INTERNET_INVALID_STATUS_CALLBACK =
    reinterpret_cast<INTERNET_STATUS_CALLBACK>(static_cast<LONG_PTR>(-1));

// INTERNET_STATUS_HANDLE_CREATED carries the new handle in dwResult.
struct INTERNET_ASYNC_RESULT {
  DWORD_PTR dwResult;
  DWORD dwError;
};
static_assert(sizeof(INTERNET_ASYNC_RESULT) == 16);

// WinInet error codes (ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_OPERATION_CANCELLED,
// ERROR_INTERNET_CONNECTION_RESET and ERROR_HTTP_INVALID_SERVER_RESPONSE are in
// last_error.h, where the modules that set them themselves find them).
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
inline constexpr DWORD ERROR_INTERNET_OPTION_NOT_SETTABLE = 12011;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12153;
inline constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
inline constexpr DWORD ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
inline constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
inline constexpr DWORD ERROR_INTERNET_SEC_INVALID_CERT = 12169;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_REVOKED = 12170;
