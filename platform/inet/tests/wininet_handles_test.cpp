// Handles, options and status callbacks without any traffic: the kinds of
// handle each call takes, the options a new handle inherits, the refusals
// of what the layer does not support, and closing a tree of handles.
#include <gtest/gtest.h>

#include <vector>

#include "platform/inet/wininet.h"

namespace {

struct Closing {
  HINTERNET handle;
  DWORD_PTR context;
};
std::vector<Closing> g_closed;

void CALLBACK RecordClosing(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
  if (status != INTERNET_STATUS_HANDLE_CLOSING) return;
  ASSERT_EQ(length, sizeof(HINTERNET));
  EXPECT_EQ(*static_cast<HINTERNET*>(information), handle);
  g_closed.push_back({handle, context});
}

void CALLBACK OtherCallback(HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD) {}

DWORD QueryDword(HINTERNET handle, DWORD option) {
  DWORD value = 0;
  DWORD length = sizeof value;
  EXPECT_TRUE(InternetQueryOptionA(handle, option, &value, &length)) << GetLastError();
  EXPECT_EQ(length, sizeof value);
  return value;
}

TEST(WinInetHandles, ANewSessionHasTheDefaultTimeLimits) {
  HINTERNET session = InternetOpenA("QELClient", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(QueryDword(session, INTERNET_OPTION_CONNECT_TIMEOUT), kInternetDefaultConnectTimeoutMs);
  EXPECT_EQ(QueryDword(session, INTERNET_OPTION_CONNECT_RETRIES), kInternetDefaultConnectRetries);
  EXPECT_EQ(QueryDword(session, INTERNET_OPTION_SEND_TIMEOUT), kInternetDefaultSendTimeoutMs);
  EXPECT_EQ(QueryDword(session, INTERNET_OPTION_RECEIVE_TIMEOUT), kInternetDefaultReceiveTimeoutMs);
  EXPECT_EQ(QueryDword(session, INTERNET_OPTION_NORVANE_MAX_ANSWER_BYTES), kInternetDefaultMaxAnswerBytes);
  EXPECT_EQ(QueryDword(session, INTERNET_OPTION_NORVANE_REQUEST_DEADLINE), kInternetDefaultRequestDeadlineMs);
  EXPECT_TRUE(InternetCloseHandle(session));
}

TEST(WinInetHandles, HandlesMadeAfterAnOptionIsSetStartWithIt) {
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  HINTERNET before = InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
  ASSERT_NE(before, nullptr);
  DWORD timeout = 1234;
  ASSERT_TRUE(InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
  HINTERNET after = InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
  ASSERT_NE(after, nullptr);
  HINTERNET request = HttpOpenRequestA(after, "POST", "/x", "HTTP/1.0", nullptr, nullptr, 0, 1);
  ASSERT_NE(request, nullptr);

  EXPECT_EQ(QueryDword(before, INTERNET_OPTION_RECEIVE_TIMEOUT), kInternetDefaultReceiveTimeoutMs);
  EXPECT_EQ(QueryDword(after, INTERNET_OPTION_RECEIVE_TIMEOUT), 1234u);
  EXPECT_EQ(QueryDword(request, INTERNET_OPTION_RECEIVE_TIMEOUT), 1234u);
  InternetCloseHandle(session);
}

TEST(WinInetHandles, OptionBuffersOfTheWrongSizeAreRefused) {
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  std::uint64_t wide = 5;
  EXPECT_FALSE(InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &wide, sizeof wide));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_BAD_OPTION_LENGTH);

  WORD small = 0;
  DWORD length = sizeof small;
  EXPECT_FALSE(InternetQueryOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &small, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, sizeof(DWORD));

  DWORD value = 0;
  length = sizeof value;
  EXPECT_FALSE(InternetQueryOptionA(session, 9999, &value, &length));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
  InternetCloseHandle(session);
}

TEST(WinInetHandles, TheConnectedStateIsAlwaysConnected) {
  DWORD state = 0;
  DWORD length = sizeof state;
  ASSERT_TRUE(InternetQueryOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &state, &length));
  EXPECT_EQ(state, INTERNET_STATE_CONNECTED);

  INTERNET_CONNECTED_INFO connected{INTERNET_STATE_CONNECTED, 0};
  EXPECT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &connected, sizeof connected));
  INTERNET_CONNECTED_INFO offline{INTERNET_STATE_DISCONNECTED_BY_USER, 0};
  EXPECT_FALSE(InternetSetOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &offline, sizeof offline));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinInetHandles, EachCallTakesOnlyItsKindOfHandle) {
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
  ASSERT_NE(connection, nullptr);

  EXPECT_EQ(InternetConnectA(connection, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_EQ(HttpOpenRequestA(session, "GET", "/", nullptr, nullptr, nullptr, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_FALSE(HttpSendRequestA(connection, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  InternetCloseHandle(session);
}

TEST(WinInetHandles, WhatIsNotSupportedIsRefused) {
  struct Case {
    const char* what;
    DWORD access;
    DWORD session_flags;
    const char* host;
    const char* user;
    const char* verb;
    const char* target;
    const char* version;
    DWORD request_flags;
    DWORD expected;
  };
  constexpr DWORD kIgnoreCertName = 0x00001000;  // SECURITY_FLAG_IGNORE_CERT_CN_INVALID
  constexpr Case kCases[] = {
      {"a named proxy", INTERNET_OPEN_TYPE_PROXY, 0, "h", nullptr, "GET", "/", nullptr, 0, ERROR_INVALID_PARAMETER},
      {"asynchronous calls", 0, INTERNET_FLAG_ASYNC, "h", nullptr, "GET", "/", nullptr, 0, ERROR_INVALID_PARAMETER},
      {"a host with a slash", 0, 0, "h/x", nullptr, "GET", "/", nullptr, 0, ERROR_INTERNET_INVALID_URL},
      {"a host with a user part", 0, 0, "u@h", nullptr, "GET", "/", nullptr, 0, ERROR_INTERNET_INVALID_URL},
      {"an empty host", 0, 0, "", nullptr, "GET", "/", nullptr, 0, ERROR_INTERNET_INVALID_URL},
      {"credentials of the layer", 0, 0, "h", "user", "GET", "/", nullptr, 0, ERROR_INVALID_PARAMETER},
      {"another verb", 0, 0, "h", nullptr, "PUT", "/", nullptr, 0, ERROR_INVALID_PARAMETER},
      {"a target with a blank", 0, 0, "h", nullptr, "GET", "/a b", nullptr, 0, ERROR_INTERNET_INVALID_URL},
      {"a target without a slash", 0, 0, "h", nullptr, "GET", "x", nullptr, 0, ERROR_INTERNET_INVALID_URL},
      {"another HTTP version", 0, 0, "h", nullptr, "GET", "/", "HTTP/2", 0, ERROR_INVALID_PARAMETER},
      {"a certificate relaxation", 0, 0, "h", nullptr, "GET", "/", nullptr, INTERNET_FLAG_SECURE | kIgnoreCertName,
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    HINTERNET session = InternetOpenA("agent", c.access, nullptr, nullptr, c.session_flags);
    HINTERNET connection =
        session ? InternetConnectA(session, c.host, 80, c.user, nullptr, INTERNET_SERVICE_HTTP, 0, 1) : nullptr;
    HINTERNET request =
        connection ? HttpOpenRequestA(connection, c.verb, c.target, c.version, nullptr, nullptr, c.request_flags, 1)
                   : nullptr;
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(GetLastError(), c.expected);
    if (session) InternetCloseHandle(session);
  }
}

TEST(WinInetHandles, ClosingASessionClosesWhatWasMadeFromIt) {
  g_closed.clear();
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_EQ(InternetSetStatusCallback(session, RecordClosing), nullptr);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 7);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/", nullptr, nullptr, nullptr, 0, 9);
  ASSERT_NE(request, nullptr);

  ASSERT_TRUE(InternetCloseHandle(session));
  ASSERT_EQ(g_closed.size(), 3u);
  EXPECT_EQ(g_closed[0].handle, request);
  EXPECT_EQ(g_closed[0].context, 9u);
  EXPECT_EQ(g_closed[1].handle, connection);
  EXPECT_EQ(g_closed[1].context, 7u);
  EXPECT_EQ(g_closed[2].handle, session);

  for (HINTERNET gone : {request, connection, session}) {
    EXPECT_FALSE(InternetCloseHandle(gone));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WinInetHandles, SettingACallbackAnswersTheOneBefore) {
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  EXPECT_EQ(InternetSetStatusCallback(session, RecordClosing), nullptr);
  EXPECT_EQ(InternetSetStatusCallback(session, OtherCallback), RecordClosing);
  EXPECT_EQ(InternetSetStatusCallback(session, nullptr), OtherCallback);
  InternetCloseHandle(session);
  EXPECT_EQ(InternetSetStatusCallback(session, OtherCallback), INTERNET_INVALID_STATUS_CALLBACK);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WinInetHandles, AddingAHeaderThatIsThereFailsWithAddIfNew) {
  HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/", "HTTP/1.0", nullptr, nullptr, 0, 1);
  ASSERT_NE(request, nullptr);

  EXPECT_TRUE(HttpAddRequestHeadersA(request, "Accept: text/*\r\n", DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
  EXPECT_FALSE(HttpAddRequestHeadersA(request, "accept: image/*\r\n", DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_ALREADY_EXISTS);
  EXPECT_FALSE(HttpAddRequestHeadersA(request, "no colon here\r\n", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER);
  EXPECT_FALSE(HttpAddRequestHeadersA(request, "Content-Length: 5\r\n", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER);

  char block[256];
  DWORD length = sizeof block;
  ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF | HTTP_QUERY_FLAG_REQUEST_HEADERS, block, &length,
                             nullptr));
  EXPECT_EQ(std::string(block, length), "GET / HTTP/1.0\r\nAccept: text/*\r\n\r\n");
  InternetCloseHandle(session);
}

}  // namespace
