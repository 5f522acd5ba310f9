// Requests against a scripted server on 127.0.0.1: what goes on the wire,
// how the answer is read and queried, the notifications on the way, and
// the answers that are not answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "refused_port.h"
#include "support/loopback_peer.h"
#include "support/test_client.h"

namespace platform::inet::testing {
namespace {

std::string Answer(const std::string& body, const std::string& extra_headers = "") {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n" + extra_headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(WinInetRequest, AStreamedPostGoesOutAsTheConnectionWritesIt) {
  ScriptedServer server({PeerScript::Mode::kAnswer, Answer("<R/>"), {}});
  TestClient client;
  HINTERNET request = client.OpenRequest(server.port(), "POST", "/cgi-bin/Authenticate.cgi",
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE);
  ASSERT_NE(request, nullptr) << GetLastError();
  for (const char* line : {"Accept: application/*, text/*, image/*\r\n", "User-Agent: QELClient\r\n",
                           "Date: Tue, 01 Dec 2026 10:20:30 GMT\r\n", "Content-Type: application/xml\r\n"}) {
    ASSERT_TRUE(HttpAddRequestHeadersA(request, line, DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW)) << line;
  }
  const std::string body = "<?xml version=\"1.0\"?>\r\n<REQUEST><COMMAND>X</COMMAND></REQUEST>\r\n";
  INTERNET_BUFFERSA buffers{};
  buffers.dwStructSize = sizeof buffers;
  buffers.dwBufferTotal = static_cast<DWORD>(body.size());
  ASSERT_TRUE(HttpSendRequestExA(request, &buffers, nullptr, HSR_INITIATE, 1)) << GetLastError();
  for (std::size_t at = 0; at < body.size(); at += 10) {
    const std::string chunk = body.substr(at, 10);
    DWORD written = 0;
    ASSERT_TRUE(InternetWriteFile(request, chunk.data(), static_cast<DWORD>(chunk.size()), &written));
    EXPECT_EQ(written, chunk.size());
  }
  ASSERT_TRUE(HttpEndRequestA(request, nullptr, 0, 1)) << GetLastError();

  // libcurl writes the Host header first, wherever it stands in the list.
  const std::string expected = "POST /cgi-bin/Authenticate.cgi HTTP/1.0\r\n"
                               "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"
                               "Accept: application/*, text/*, image/*\r\n"
                               "User-Agent: QELClient\r\n"
                               "Date: Tue, 01 Dec 2026 10:20:30 GMT\r\n"
                               "Content-Type: application/xml\r\n"
                               "Content-Length: " + std::to_string(body.size()) + "\r\n"
                               "Cache-Control: no-cache\r\n"
                               "\r\n" + body;
  EXPECT_EQ(server.WaitForRequest(), expected);
  DWORD error = 0;
  EXPECT_EQ(ReadAll(request, error), "<R/>");
  EXPECT_EQ(error, 0u);
}

TEST(WinInetRequest, AStreamedBodyKeepsToItsAnnouncedLength) {
  ScriptedServer server({PeerScript::Mode::kSilent, "", {}});
  TestClient client;
  HINTERNET request = client.OpenRequest(server.port(), "POST", "/x");
  INTERNET_BUFFERSA buffers{};
  buffers.dwStructSize = sizeof buffers;
  buffers.dwBufferTotal = 4;
  ASSERT_TRUE(HttpSendRequestExA(request, &buffers, nullptr, 0, 1)) << GetLastError();
  DWORD written = 0;
  EXPECT_FALSE(InternetWriteFile(request, "12345", 5, &written));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(InternetWriteFile(request, "12", 2, &written));
  EXPECT_EQ(written, 2u);
  EXPECT_FALSE(HttpEndRequestA(request, nullptr, 0, 1));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
}

TEST(WinInetRequest, AGetCarriesNoBodyAndTheSessionsAgent) {
  ScriptedServer server({PeerScript::Mode::kAnswer, Answer("ok"), {}});
  TestClient client;
  HINTERNET request = client.OpenRequest(server.port(), "GET", "/file.cgi?a=1&b=%20", 0);
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(server.WaitForRequest(), "GET /file.cgi?a=1&b=%20 HTTP/1.0\r\nHost: 127.0.0.1:" +
                                         std::to_string(server.port()) + "\r\nUser-Agent: QELClient\r\n\r\n");
}

TEST(WinInetRequest, TheAnswersStatusAndHeadersCanBeQueried) {
  ScriptedServer server({PeerScript::Mode::kAnswer,
                         "HTTP/1.1 404 Not Found\r\nX-Two: first\r\nContent-Type: text/html; charset=utf-8\r\n"
                         "X-Two: second\r\nContent-Length: 3\r\n\r\nnot",
                         {}});
  TestClient client;
  HINTERNET request = client.OpenRequest(server.port(), "POST", "/x");
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();

  EXPECT_EQ(QueryNumber(request, HTTP_QUERY_STATUS_CODE), 404u);
  EXPECT_EQ(QueryText(request, HTTP_QUERY_STATUS_TEXT), "Not Found");
  EXPECT_EQ(QueryNumber(request, HTTP_QUERY_CONTENT_LENGTH), 3u);
  EXPECT_EQ(QueryText(request, HTTP_QUERY_CONTENT_TYPE), "text/html; charset=utf-8");
  EXPECT_EQ(QueryText(request, HTTP_QUERY_RAW_HEADERS_CRLF),
            "HTTP/1.1 404 Not Found\r\nX-Two: first\r\nContent-Type: text/html; charset=utf-8\r\n"
            "X-Two: second\r\nContent-Length: 3\r\n\r\n");

  // The two-call size protocol, and the index over headers of one name.
  DWORD length = 4;
  char small[4];
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_CONTENT_TYPE, small, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, sizeof "text/html; charset=utf-8");
  DWORD index = 0;
  for (const char* expected : {"first", "second"}) {
    char value[32] = "X-Two";
    length = sizeof value;
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, value, &length, &index)) << expected;
    EXPECT_EQ(std::string(value, length), expected);
  }
  EXPECT_EQ(index, 2u);
  char value[32] = "X-Two";
  length = sizeof value;
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, value, &length, &index));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
}

TEST(WinInetRequest, ARedirectIsTheAnswer) {
  ScriptedServer server(
      {PeerScript::Mode::kAnswer, "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.2/elsewhere\r\nContent-Length: 0\r\n\r\n", {}});
  TestClient client;
  HINTERNET request = client.OpenRequest(server.port(), "GET", "/");
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(QueryNumber(request, HTTP_QUERY_STATUS_CODE), 302u);
  DWORD error = 0;
  EXPECT_EQ(ReadAll(request, error), "");
  EXPECT_EQ(error, 0u);
}

TEST(WinInetRequest, AnswersThatAreNotWholeFail) {
  struct Case {
    const char* what;
    PeerScript::Mode mode;
    const char* answer;
    bool head_fails;  // HttpSendRequestA fails; otherwise reading the body does
    DWORD expected;
  };
  constexpr Case kCases[] = {
      {"the connection closes without a byte", PeerScript::Mode::kAnswer, "", true, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"something that is not HTTP", PeerScript::Mode::kAnswer, "SSH-2.0-OpenSSH\r\n\r\n", true,
       ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"a head cut off", PeerScript::Mode::kAnswer, "HTTP/1.0 200 OK\r\nContent-Le", true,
       ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"a body short of its length", PeerScript::Mode::kAnswer, "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc",
       false, ERROR_INTERNET_CONNECTION_RESET},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server({c.mode, c.answer, {}});
    TestClient client;
    HINTERNET request = client.OpenRequest(server.port(), "POST", "/x");
    const BOOL sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
    if (c.head_fails) {
      EXPECT_FALSE(sent);
      EXPECT_EQ(GetLastError(), c.expected);
      continue;
    }
    ASSERT_TRUE(sent) << GetLastError();
    DWORD error = 0;
    ReadAll(request, error);
    EXPECT_EQ(error, c.expected);
    // The request keeps its first error for every later call.
    DWORD read = 0;
    char byte;
    EXPECT_FALSE(InternetReadFile(request, &byte, 1, &read));
    EXPECT_EQ(GetLastError(), c.expected);
  }
}

TEST(WinInetRequest, ANameThatDoesNotResolveAndAPortNobodyListensOn) {
  TestClient client;
  HINTERNET unresolved = client.OpenRequest(80, "GET", "/", 0, "HTTP/1.0", "no-such-host.invalid");
  EXPECT_FALSE(HttpSendRequestA(unresolved, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_NAME_NOT_RESOLVED);

  const platform::testing::RefusedLoopbackPort nobody;
  HINTERNET refused = client.OpenRequest(nobody.port(), "GET", "/");
  EXPECT_FALSE(HttpSendRequestA(refused, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
}

TEST(WinInetRequest, ARequestNotifiesEachStepInOrder) {
  ScriptedServer server({PeerScript::Mode::kAnswer, Answer("body"), {}});
  TestClient client;
  HINTERNET request = client.OpenRequest(server.port(), "POST", "/x");
  const char body[] = "0123456789";
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, const_cast<char*>(body), 10)) << GetLastError();
  DWORD error = 0;
  ReadAll(request, error, 64);
  ASSERT_EQ(error, 0u);

  const auto seen = client.statuses();
  constexpr DWORD kOrder[] = {INTERNET_STATUS_HANDLE_CREATED,     INTERNET_STATUS_RESOLVING_NAME,
                              INTERNET_STATUS_NAME_RESOLVED,      INTERNET_STATUS_CONNECTING_TO_SERVER,
                              INTERNET_STATUS_CONNECTED_TO_SERVER, INTERNET_STATUS_SENDING_REQUEST,
                              INTERNET_STATUS_REQUEST_SENT,       INTERNET_STATUS_RECEIVING_RESPONSE,
                              INTERNET_STATUS_RESPONSE_RECEIVED,  INTERNET_STATUS_CLOSING_CONNECTION,
                              INTERNET_STATUS_CONNECTION_CLOSED};
  auto at = seen.begin();
  for (DWORD status : kOrder) {
    at = std::find(at, seen.end(), status);
    ASSERT_NE(at, seen.end()) << "status " << status << " missing or out of order";
  }
}

}  // namespace
}  // namespace platform::inet::testing
