// The time limits and the answer limit against peers that misbehave on
// purpose: one that never accepts, one that accepts and never answers, one
// that drips, one that floods. Each test asserts the error a call ends
// with, never how long it took.
#include <gtest/gtest.h>

#include <string>

#include "support/loopback_peer.h"
#include "support/test_client.h"

namespace platform::inet::testing {
namespace {

constexpr DWORD kShortMs = 300;
constexpr DWORD kLongMs = 60000;  // a limit no test waits for

TEST(WinInetTimeLimits, AServerThatNeverAcceptsTimesOutEachAttempt) {
  FullListener listener;
  ClientLimits limits;
  limits.connect_timeout_ms = kShortMs;
  limits.connect_retries = 1;
  TestClient client(limits);
  HINTERNET request = client.OpenRequest(listener.port(), "POST", "/x");
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  EXPECT_EQ(client.CountOf(INTERNET_STATUS_CONNECTING_TO_SERVER), 2u) << "one attempt and one retry";
  EXPECT_EQ(client.CountOf(INTERNET_STATUS_CONNECTED_TO_SERVER), 0u);
}

TEST(WinInetTimeLimits, AServerThatNeverAnswersTimesOutTheReceive) {
  ScriptedServer server({PeerScript::Mode::kSilent, "", {}});
  ClientLimits limits;
  limits.receive_timeout_ms = kShortMs;
  TestClient client(limits);
  HINTERNET request = client.OpenRequest(server.port(), "POST", "/x");
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  EXPECT_TRUE(server.WaitForRequest().has_value());
}

TEST(WinInetTimeLimits, ABodyThatStopsComingTimesOutTheRead) {
  // A head and two bytes, then nothing for longer than any test runs.
  ScriptedServer stalling({PeerScript::Mode::kDrip, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nab",
                           std::chrono::milliseconds(kLongMs)});
  ClientLimits limits;
  limits.receive_timeout_ms = kShortMs;
  TestClient client(limits);
  HINTERNET request = client.OpenRequest(stalling.port(), "GET", "/x");
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  DWORD error = 0;
  EXPECT_EQ(ReadAll(request, error), "ab");
  EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
}

TEST(WinInetTimeLimits, ADrippingServerMeetsTheOverallDeadline) {
  // A byte every 20 ms keeps every inactivity limit from running out; only
  // the deadline ends the request.
  ScriptedServer server({PeerScript::Mode::kDrip, "HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n",
                         std::chrono::milliseconds(20)});
  ClientLimits limits;
  limits.receive_timeout_ms = kShortMs;
  limits.request_deadline_ms = 1500;
  TestClient client(limits);
  HINTERNET request = client.OpenRequest(server.port(), "GET", "/x");
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  DWORD error = 0;
  const std::string body = ReadAll(request, error, 4096);
  EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
  EXPECT_FALSE(body.empty());
  EXPECT_EQ(body.find_first_not_of('x'), std::string::npos);
}

TEST(WinInetTimeLimits, AnAnswerPastTheLimitFails) {
  struct Case {
    const char* what;
    std::string head;
    bool head_fails;  // refused at once, from its Content-Length
  };
  const Case kCases[] = {
      {"a Content-Length past the limit", "HTTP/1.0 200 OK\r\nContent-Length: 2000000\r\n\r\n", true},
      {"a body without a length that goes on", "HTTP/1.0 200 OK\r\n\r\n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server({PeerScript::Mode::kFlood, c.head, {}});
    ClientLimits limits;
    limits.max_answer_bytes = 1000000;
    TestClient client(limits);
    HINTERNET request = client.OpenRequest(server.port(), "GET", "/x");
    const BOOL sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
    if (c.head_fails) {
      EXPECT_FALSE(sent);
      EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
      continue;
    }
    ASSERT_TRUE(sent) << GetLastError();
    DWORD error = 0;
    const std::string body = ReadAll(request, error, 65536);
    EXPECT_EQ(error, ERROR_HTTP_INVALID_SERVER_RESPONSE);
    EXPECT_LE(body.size(), 1000000u);
  }
}

TEST(WinInetTimeLimits, AnAnswerWithinTheLimitIsReadWhole) {
  const std::string body(1000000, 'b');
  ScriptedServer server({PeerScript::Mode::kAnswer,
                         "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, {}});
  ClientLimits limits;
  limits.max_answer_bytes = 1000000;
  TestClient client(limits);
  HINTERNET request = client.OpenRequest(server.port(), "GET", "/x");
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  DWORD error = 0;
  EXPECT_EQ(ReadAll(request, error, 65536), body);
  EXPECT_EQ(error, 0u);
}

}  // namespace
}  // namespace platform::inet::testing
