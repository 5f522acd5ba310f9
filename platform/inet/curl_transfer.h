// CurlTransfer: one request's exchange with its server, on a libcurl easy
// handle in a multi handle of its own, driven on the calling thread.
//
// Every blocking step (Start, WriteBody, AwaitAnswerHead, ReadBody) runs
// libcurl's multi loop until it has what it waits for, checking between
// rounds the request's first error (set by a close from another thread,
// which also wakes the loop), the inactivity limit of the phase and the
// request's overall deadline:
//
//   connecting ──(connected)──> sending ──(body all out)──> receiving ──(answer ended)──> done
//   limit: the connect time-    limit: send time-out         limit: receive time-out
//   out, per attempt (libcurl)  without progress             without a byte
//   └────────────────── all within the overall deadline from Start ──────────────────┘
//
// A body larger than what the caller reads is held back (libcurl's
// transfer is paused), so memory stays bounded however much the server sends.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "answer_head.h"
#include "internet_objects.h"
#include "internet_options.h"

namespace platform::inet {

struct TransferSetup {
  std::string url;       // "http://host:port/": scheme and authority only
  std::string target;    // the request target, sent as it is
  std::string host;      // for INTERNET_STATUS_RESOLVING_NAME
  std::string verb;      // "GET" or "POST"
  bool http10 = false;
  bool secure = false;
  std::vector<std::string> header_lines;  // "Name: value", in wire order
  bool sends_body = false;                // POST, or a body of any length
  std::uint64_t body_length = 0;
  InternetOptions options;
};

class CurlTransfer {
 public:
  // `first_error` is the request's: the transfer sets it (first setter
  // wins) and stops as soon as anyone has. `notifier` is the request,
  // whose status callback hears of the transfer's progress.
  CurlTransfer(std::atomic<DWORD>& first_error, InternetObject& notifier);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Start sets the request up with `body` as the first body bytes (all of
  // it for HttpSendRequestA) and returns once it is connected and its head
  // is on its way. 0, or the request's first error.
  DWORD Start(const TransferSetup& setup, std::span<const std::uint8_t> body);

  // WriteBody hands over the next body bytes and waits until libcurl has
  // taken them. ERROR_INVALID_PARAMETER (the request stays usable) past the
  // announced length.
  DWORD WriteBody(std::span<const std::uint8_t> bytes);

  // AwaitAnswerHead waits for the answer's status line and headers; the
  // whole body must have been handed over.
  DWORD AwaitAnswerHead();

  // ReadBody copies up to bytes.size() answer bytes, waiting only while
  // none are there; `count` 0 means the answer has ended.
  DWORD ReadBody(std::span<std::uint8_t> bytes, std::size_t& count);

  // Wake makes a waiting step look at the first error at once. Any thread.
  void Wake();

  const AnswerHead& head() const { return head_; }
  std::uint64_t body_given() const { return body_given_; }
  bool started() const { return started_; }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase { kConnecting, kSending, kReceiving };

  DWORD Fail(DWORD error);
  bool ConfigureEasy(const TransferSetup& setup);
  // Drive runs the multi loop until `done()` holds; 0, or the first error.
  // A transfer that ends before `done()` holds fails with `if_ended`.
  template <typename Done>
  DWORD Drive(Done done, DWORD if_ended);
  std::optional<std::chrono::milliseconds> PhaseLimit() const;
  void Notify(DWORD status, const void* information = nullptr, DWORD length = 0);
  void NotifyText(DWORD status, const std::string& text);
  void NotifyCount(DWORD status, std::size_t count);
  void HandleFinished(CURLcode result);
  void Resume();
  void EnterReceiving();
  void Touch() { last_activity_ = Clock::now(); }

  static curl_socket_t OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int OnConnected(void* self, char* connection_ip, char* local_ip, int connection_port, int local_port);
  static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self);
  static size_t OnBodyBytes(char* data, size_t size, size_t count, void* self);
  static size_t OnUploadRead(char* buffer, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t download_total, curl_off_t download_now, curl_off_t upload_total,
                        curl_off_t upload_now);
  static CURLcode OnSslContext(CURL* easy, void* ssl_ctx, void* self);

  std::atomic<DWORD>& first_error_;
  InternetObject& notifier_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* header_list_ = nullptr;
  bool started_ = false;
  bool in_multi_ = false;

  TransferSetup setup_;
  std::string extra_ca_file_;
  std::string peer_address_;
  Phase phase_ = Phase::kConnecting;
  bool connected_ = false;
  bool finished_ = false;
  DWORD attempts_ = 0;
  std::optional<Clock::time_point> deadline_;
  Clock::time_point last_activity_{};

  // Body to send: bytes handed over but not yet taken by libcurl.
  std::vector<std::uint8_t> upload_;
  std::size_t upload_taken_ = 0;
  std::uint64_t body_given_ = 0;
  std::uint64_t body_sent_ = 0;
  bool upload_paused_ = false;

  AnswerHead head_;
  // Answer bytes received but not yet read.
  std::vector<std::uint8_t> answer_;
  std::size_t answer_read_ = 0;
  std::uint64_t answer_bytes_ = 0;
  bool download_paused_ = false;
  // The error that ended the answer's body, reported once its bytes are read.
  DWORD body_error_ = 0;
};

}  // namespace platform::inet
