// InternetRequest: the object behind a request handle. Its transfer, its
// headers and its state belong to the one thread that makes the request's
// calls (RequestCall keeps a second one out); a close from any thread only
// sets the first error and wakes the transfer.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "curl_transfer.h"
#include "header_fields.h"
#include "internet_objects.h"

namespace platform::inet {

class InternetRequest final : public InternetObject {
 public:
  // Where the request is in its life (see wininet.h).
  enum class State { kOpen, kSendingBody, kAnswer };

  InternetRequest(std::shared_ptr<InternetConnection> connection, std::string verb, std::string target, bool http10,
                  DWORD flags, DWORD_PTR context, HeaderFields headers)
      : InternetObject(HandleKind::kRequest, context, connection->options(), connection->callback()),
        connection_(std::move(connection)),
        verb_(std::move(verb)),
        target_(std::move(target)),
        http10_(http10),
        flags_(flags),
        headers_(std::move(headers)),
        transfer_(first_error_, *this) {}

  void OnClosed() override;

  // Fail records `error` unless an error came first; answers the first.
  DWORD Fail(DWORD error);
  DWORD first_error() const { return first_error_.load(); }

  // TryEnter claims the request for one call; false when a call is running.
  bool TryEnter() { return !busy_.exchange(true); }
  void Leave() { busy_.store(false); }

  State state() const { return state_; }
  void set_state(State state) { state_ = state; }
  bool secure() const { return (flags_ & INTERNET_FLAG_SECURE) != 0; }

  // The caller's headers until the request is sent; then those on the wire.
  const HeaderFields& headers() const { return headers_; }
  HeaderFields& caller_headers() { return headers_; }
  // "VERB target HTTP/1.x".
  std::string RequestLine() const;

  // Send starts the transfer with `body_length` body bytes, of which
  // `first_body` come now. The wire headers replace the caller's.
  DWORD Send(std::uint64_t body_length, std::span<const std::uint8_t> first_body);
  CurlTransfer& transfer() { return transfer_; }

 private:
  TransferSetup BuildSetup(std::uint64_t body_length);

  const std::shared_ptr<InternetConnection> connection_;
  const std::string verb_;
  const std::string target_;
  const bool http10_;
  const DWORD flags_;
  HeaderFields headers_;
  State state_ = State::kOpen;
  std::atomic<DWORD> first_error_{0};
  std::atomic<bool> busy_{false};
  CurlTransfer transfer_;
};

}  // namespace platform::inet
