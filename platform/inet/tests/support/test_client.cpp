// TestClient on the calls under test.
#include "test_client.h"

#include <algorithm>

namespace platform::inet::testing {

TestClient::TestClient(const ClientLimits& limits) {
  session_ = InternetOpenA("QELClient", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session_) return;
  InternetSetStatusCallback(session_, &TestClient::Callback);
  const std::pair<DWORD, DWORD> options[] = {
      {INTERNET_OPTION_CONNECT_TIMEOUT, limits.connect_timeout_ms},
      {INTERNET_OPTION_CONNECT_RETRIES, limits.connect_retries},
      {INTERNET_OPTION_SEND_TIMEOUT, limits.send_timeout_ms},
      {INTERNET_OPTION_RECEIVE_TIMEOUT, limits.receive_timeout_ms},
      {INTERNET_OPTION_NORVANE_REQUEST_DEADLINE, limits.request_deadline_ms},
      {INTERNET_OPTION_NORVANE_MAX_ANSWER_BYTES, limits.max_answer_bytes},
  };
  for (auto [option, value] : options) InternetSetOptionA(session_, option, &value, sizeof value);
}

TestClient::~TestClient() {
  if (session_) InternetCloseHandle(session_);
}

HINTERNET TestClient::OpenRequest(std::uint16_t port, const char* verb, const char* target, DWORD flags,
                                  const char* version, const char* host) {
  const auto context = reinterpret_cast<DWORD_PTR>(this);
  HINTERNET connection = InternetConnectA(session_, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, context);
  if (!connection) return nullptr;
  return HttpOpenRequestA(connection, verb, target, version, nullptr, nullptr, flags, context);
}

void CALLBACK TestClient::Callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  auto* client = reinterpret_cast<TestClient*>(context);
  if (!client) return;
  {
    std::lock_guard hold(client->lock_);
    client->statuses_.push_back(status);
  }
  if (client->hook_) client->hook_(status);
}

std::vector<DWORD> TestClient::statuses() const {
  std::lock_guard hold(lock_);
  return statuses_;
}

std::size_t TestClient::CountOf(DWORD status) const {
  const auto all = statuses();
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), status));
}

std::string ReadAll(HINTERNET request, DWORD& error, DWORD piece) {
  std::string body;
  error = 0;
  std::string buffer(piece, '\0');
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request, buffer.data(), piece, &read)) {
      error = GetLastError();
      return body;
    }
    if (read == 0) return body;
    body.append(buffer.data(), read);
  }
}

DWORD QueryNumber(HINTERNET request, DWORD level) {
  DWORD value = 0;
  DWORD length = sizeof value;
  if (!HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr)) return 0xFFFFFFFFu;
  return value;
}

std::string QueryText(HINTERNET request, DWORD level) {
  char text[2048];
  DWORD length = sizeof text;
  if (!HttpQueryInfoA(request, level, text, &length, nullptr)) return "";
  return std::string(text, length);
}

}  // namespace platform::inet::testing
