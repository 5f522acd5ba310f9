// InternetCloseHandle from another thread while a call is blocked in each
// phase of a request: the call ends with ERROR_INTERNET_OPERATION_CANCELLED.
// Every time limit is far longer than the test, so a close that did not
// end the call would show as another error, not as a hang.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/loopback_peer.h"
#include "support/test_client.h"

namespace platform::inet::testing {
namespace {

constexpr DWORD kLongMs = 60000;

ClientLimits LongLimits() {
  ClientLimits limits;
  limits.connect_timeout_ms = kLongMs;
  limits.send_timeout_ms = kLongMs;
  limits.receive_timeout_ms = kLongMs;
  limits.request_deadline_ms = 2 * kLongMs;
  return limits;
}

// Closes `handle` from a thread of its own once `client` has notified
// `status` (the blocked call is then waiting in that phase).
class CloserThread {
 public:
  CloserThread(TestClient& client, DWORD status, HINTERNET handle) {
    client.OnStatus([this, status](DWORD seen) {
      if (seen != status) return;
      std::lock_guard hold(lock_);
      reached_ = true;
      reached_cv_.notify_all();
    });
    thread_ = std::thread([this, handle] {
      std::unique_lock hold(lock_);
      if (reached_cv_.wait_for(hold, std::chrono::milliseconds(kLongMs), [this] { return reached_; })) {
        closed_ = InternetCloseHandle(handle);
      }
    });
  }
  ~CloserThread() {
    if (thread_.joinable()) thread_.join();
  }
  bool Join() {
    thread_.join();
    return closed_;
  }

 private:
  std::mutex lock_;
  std::condition_variable reached_cv_;
  bool reached_ = false;
  BOOL closed_ = FALSE;
  std::thread thread_;
};

TEST(WinInetCancel, ClosingTheSessionEndsABlockedConnect) {
  FullListener listener;
  TestClient client(LongLimits());
  HINTERNET request = client.OpenRequest(listener.port(), "POST", "/x");
  CloserThread closer(client, INTERNET_STATUS_CONNECTING_TO_SERVER, client.session());
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  EXPECT_TRUE(closer.Join());
}

TEST(WinInetCancel, ClosingTheSessionEndsAWaitForTheAnswer) {
  ScriptedServer server({PeerScript::Mode::kSilent, "", {}});
  TestClient client(LongLimits());
  HINTERNET request = client.OpenRequest(server.port(), "POST", "/x");
  CloserThread closer(client, INTERNET_STATUS_RECEIVING_RESPONSE, client.session());
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  EXPECT_TRUE(closer.Join());
  // Closed with its session, the request's handle is gone too.
  DWORD read = 0;
  char byte;
  EXPECT_FALSE(InternetReadFile(request, &byte, 1, &read));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WinInetCancel, ClosingTheRequestEndsABlockedRead) {
  ScriptedServer server({PeerScript::Mode::kDrip, "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n",
                         std::chrono::milliseconds(kLongMs)});
  TestClient client(LongLimits());
  HINTERNET request = client.OpenRequest(server.port(), "GET", "/x");
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  CloserThread closer(client, INTERNET_STATUS_RECEIVING_RESPONSE, request);
  char buffer[16];
  DWORD read = 0;
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &read));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
  EXPECT_TRUE(closer.Join());
}

TEST(WinInetCancel, AFailedRequestKeepsItsFirstError) {
  ScriptedServer server({PeerScript::Mode::kSilent, "", {}});
  ClientLimits limits = LongLimits();
  limits.receive_timeout_ms = 200;
  TestClient client(limits);
  HINTERNET request = client.OpenRequest(server.port(), "POST", "/x");
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  // Every later call on the request reports the error it died of.
  DWORD length = 0;
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, nullptr, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  EXPECT_TRUE(InternetCloseHandle(request));
}

}  // namespace
}  // namespace platform::inet::testing
