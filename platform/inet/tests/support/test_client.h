// TestClient: a session with the time limits a test asks for, requests to
// 127.0.0.1, and the status notifications they send, as the MFC classes on
// top of these calls will use them.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/inet/wininet.h"

namespace platform::inet::testing {

struct ClientLimits {
  DWORD connect_timeout_ms = 10000;
  DWORD connect_retries = 0;
  DWORD send_timeout_ms = 10000;
  DWORD receive_timeout_ms = 10000;
  DWORD request_deadline_ms = 60000;
  DWORD max_answer_bytes = kInternetDefaultMaxAnswerBytes;
};

class TestClient {
 public:
  explicit TestClient(const ClientLimits& limits = {});
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  HINTERNET session() const { return session_; }
  // OpenRequest connects the session to 127.0.0.1:`port` (or `host`) and
  // opens a request there; null with the last error when either fails.
  HINTERNET OpenRequest(std::uint16_t port, const char* verb, const char* target, DWORD flags = 0,
                        const char* version = "HTTP/1.0", const char* host = "127.0.0.1");

  // The statuses notified so far, in order.
  std::vector<DWORD> statuses() const;
  std::size_t CountOf(DWORD status) const;
  // OnStatus runs `hook` on the calling thread at every notification.
  void OnStatus(std::function<void(DWORD)> hook) { hook_ = std::move(hook); }

 private:
  static void CALLBACK Callback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD length);

  HINTERNET session_ = nullptr;
  mutable std::mutex lock_;
  std::vector<DWORD> statuses_;
  std::function<void(DWORD)> hook_;
};

// The whole answer body, read in pieces of `piece` bytes; `error` is 0, or
// the error the read that failed left.
std::string ReadAll(HINTERNET request, DWORD& error, DWORD piece = 7);

// A DWORD answer of HttpQueryInfoA with HTTP_QUERY_FLAG_NUMBER.
DWORD QueryNumber(HINTERNET request, DWORD level);
// A text answer of HttpQueryInfoA; "" when it fails.
std::string QueryText(HINTERNET request, DWORD level);

}  // namespace platform::inet::testing
