// CurlTransfer: the easy handle's set-up, the multi loop and libcurl's
// callbacks.
#include "curl_transfer.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>

#include "curl_error_map.h"
#include "header_fields.h"
#include "tls_checks.h"

namespace platform::inet {
namespace {

using std::chrono::milliseconds;

// The longest one wait of the loop lasts before it looks at the clock again.
constexpr milliseconds kLongestPoll{1000};
// Answer bytes held for the caller before the transfer is paused.
constexpr std::size_t kAnswerBufferBytes = 1024 * 1024;
// libcurl's connect time-out cannot be switched off; this stands for none.
constexpr long kNoConnectLimitMs = LONG_MAX / 2;

void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsConnectFailure(CURLcode result) {
  return result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT ||
         result == CURLE_OPERATION_TIMEDOUT;
}

// A decimal Content-Length; nullopt when it is not one.
std::optional<std::uint64_t> DeclaredLength(const AnswerHead& head) {
  const HeaderField* field = FindHeader(head.fields(), "Content-Length");
  if (!field || field->value.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = field->value.data() + field->value.size();
  const auto [stop, status] = std::from_chars(field->value.data(), end, value);
  if (status != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

CurlTransfer::CurlTransfer(std::atomic<DWORD>& first_error, InternetObject& notifier)
    : first_error_(first_error), notifier_(notifier) {
  InitializeCurlOnce();
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
}

CurlTransfer::~CurlTransfer() {
  if (in_multi_) curl_multi_remove_handle(multi_, easy_);
  if (easy_) curl_easy_cleanup(easy_);
  if (multi_) curl_multi_cleanup(multi_);
  curl_slist_free_all(header_list_);
}

DWORD CurlTransfer::Fail(DWORD error) {
  DWORD expected = 0;
  first_error_.compare_exchange_strong(expected, error);
  return first_error_.load();
}

void CurlTransfer::Wake() {
  if (multi_) curl_multi_wakeup(multi_);
}

void CurlTransfer::Notify(DWORD status, const void* information, DWORD length) {
  notifier_.Notify(status, information, length);
}

void CurlTransfer::NotifyText(DWORD status, const std::string& text) {
  Notify(status, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void CurlTransfer::NotifyCount(DWORD status, std::size_t count) {
  const DWORD value = static_cast<DWORD>(count);
  Notify(status, &value, sizeof value);
}

bool CurlTransfer::ConfigureEasy(const TransferSetup& setup) {
  for (const auto& line : setup.header_lines) {
    curl_slist* grown = curl_slist_append(header_list_, line.c_str());
    if (!grown) return false;
    header_list_ = grown;
  }
  const long connect_ms = setup.options.connect_timeout_ms == 0 || setup.options.connect_timeout_ms == 0xFFFFFFFFu
                              ? kNoConnectLimitMs
                              : static_cast<long>(setup.options.connect_timeout_ms);
  bool ok = true;
  auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK; };
  set(CURLOPT_URL, setup.url.c_str());
  set(CURLOPT_REQUEST_TARGET, setup.target.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_HTTP_VERSION, setup.http10 ? long{CURL_HTTP_VERSION_1_0} : long{CURL_HTTP_VERSION_1_1});
  set(CURLOPT_HTTPHEADER, header_list_);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PROXY, "");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FORBID_REUSE, 1L);
  set(CURLOPT_FRESH_CONNECT, 1L);
  // Every request has its own handle and connection, so a TLS session is
  // never resumed. Keeping none also matters: a TLS 1.3 server's session
  // tickets can arrive while the connection is being closed, and libcurl
  // then drops the sessions it took without freeing them.
  set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
  set(CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
  set(CURLOPT_HTTP09_ALLOWED, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // The trust store is built for each request, so that a changed
  // ExtraCAFile counts at once.
  set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
  if (setup.secure) {
    set(CURLOPT_SSL_CTX_FUNCTION, &CurlTransfer::OnSslContext);
    set(CURLOPT_SSL_CTX_DATA, this);
  }
  if (setup.sends_body) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body_length));
    set(CURLOPT_READFUNCTION, &CurlTransfer::OnUploadRead);
    set(CURLOPT_READDATA, this);
    if (setup.verb != "POST") set(CURLOPT_CUSTOMREQUEST, setup.verb.c_str());
  } else {
    set(CURLOPT_HTTPGET, 1L);
    if (setup.verb != "GET") set(CURLOPT_CUSTOMREQUEST, setup.verb.c_str());
  }
  set(CURLOPT_OPENSOCKETFUNCTION, &CurlTransfer::OpenSocket);
  set(CURLOPT_OPENSOCKETDATA, this);
  set(CURLOPT_PREREQFUNCTION, &CurlTransfer::OnConnected);
  set(CURLOPT_PREREQDATA, this);
  set(CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeaderLine);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBodyBytes);
  set(CURLOPT_WRITEDATA, this);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
  set(CURLOPT_XFERINFODATA, this);
  return ok;
}

DWORD CurlTransfer::Start(const TransferSetup& setup, std::span<const std::uint8_t> body) {
  if (!multi_ || !easy_) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  started_ = true;
  setup_ = setup;
  upload_.assign(body.begin(), body.end());
  body_given_ = body.size();
  if (setup_.secure) extra_ca_file_ = ExtraCaFilePath();
  if (!ConfigureEasy(setup_)) return Fail(ERROR_INTERNET_INTERNAL_ERROR);

  if (auto limit = TimeLimit(setup_.options.request_deadline_ms)) deadline_ = Clock::now() + *limit;
  Touch();
  NotifyText(INTERNET_STATUS_RESOLVING_NAME, setup_.host);
  attempts_ = 1;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return Fail(ERROR_INTERNET_INTERNAL_ERROR);
  in_multi_ = true;
  return Drive([this] { return connected_; }, ERROR_INTERNET_CANNOT_CONNECT);
}

DWORD CurlTransfer::WriteBody(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > setup_.body_length - body_given_) return ERROR_INVALID_PARAMETER;
  Notify(INTERNET_STATUS_SENDING_REQUEST);
  upload_.erase(upload_.begin(), upload_.begin() + static_cast<std::ptrdiff_t>(upload_taken_));
  upload_taken_ = 0;
  upload_.insert(upload_.end(), bytes.begin(), bytes.end());
  body_given_ += bytes.size();
  Resume();
  return Drive([this] { return upload_taken_ == upload_.size(); }, ERROR_INTERNET_CONNECTION_RESET);
}

DWORD CurlTransfer::AwaitAnswerHead() {
  if (body_given_ < setup_.body_length) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  return Drive([this] { return head_.complete(); }, ERROR_HTTP_INVALID_SERVER_RESPONSE);
}

DWORD CurlTransfer::ReadBody(std::span<std::uint8_t> bytes, std::size_t& count) {
  count = 0;
  if (answer_read_ == answer_.size() && !finished_) {
    Notify(INTERNET_STATUS_RECEIVING_RESPONSE);
    Resume();
    if (DWORD error = Drive([this] { return answer_read_ < answer_.size() || finished_; }, 0)) return error;
  }
  count = std::min(bytes.size(), answer_.size() - answer_read_);
  if (count > 0) std::memcpy(bytes.data(), answer_.data() + answer_read_, count);
  answer_read_ += count;
  // A body that broke off fails the read after its last good byte.
  if (count == 0 && body_error_ != 0) return Fail(body_error_);
  return 0;
}

void CurlTransfer::Resume() {
  if (!upload_paused_ && !download_paused_) return;
  upload_paused_ = false;
  download_paused_ = false;
  // libcurl may call the callbacks from inside this call; they pause again
  // when there is still nothing to send or no room.
  curl_easy_pause(easy_, CURLPAUSE_CONT);
}

void CurlTransfer::EnterReceiving() {
  if (phase_ == Phase::kReceiving) return;
  phase_ = Phase::kReceiving;
  Notify(INTERNET_STATUS_RECEIVING_RESPONSE);
}

std::optional<milliseconds> CurlTransfer::PhaseLimit() const {
  switch (phase_) {
    case Phase::kConnecting: return std::nullopt;  // libcurl times each attempt itself
    case Phase::kSending: return TimeLimit(setup_.options.send_timeout_ms);
    case Phase::kReceiving: return TimeLimit(setup_.options.receive_timeout_ms);
  }
  return std::nullopt;
}

template <typename Done>
DWORD CurlTransfer::Drive(Done done, DWORD if_ended) {
  // Time the caller spent between two calls is not the peer's silence.
  const Clock::time_point call_start = Clock::now();
  for (;;) {
    if (DWORD error = first_error_.load()) return error;
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE) HandleFinished(message->data.result);
    }
    if (DWORD error = first_error_.load()) return error;
    if (done()) return 0;
    if (finished_) return Fail(if_ended);

    const Clock::time_point now = Clock::now();
    milliseconds wait = kLongestPoll;
    if (deadline_) {
      if (now >= *deadline_) return Fail(ERROR_INTERNET_TIMEOUT);
      wait = std::min(wait, std::chrono::ceil<milliseconds>(*deadline_ - now));
    }
    if (auto limit = PhaseLimit()) {
      const Clock::time_point expiry = std::max(last_activity_, call_start) + *limit;
      if (now >= expiry) return Fail(ERROR_INTERNET_TIMEOUT);
      wait = std::min(wait, std::chrono::ceil<milliseconds>(expiry - now));
    }
    long curl_wait_ms = -1;
    curl_multi_timeout(multi_, &curl_wait_ms);
    if (curl_wait_ms >= 0) wait = std::min(wait, milliseconds(curl_wait_ms));
    // Returns on socket activity, at the time-out, or at once on Wake().
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
}

void CurlTransfer::HandleFinished(CURLcode result) {
  if (result == CURLE_OK) {
    finished_ = true;
    Notify(INTERNET_STATUS_CLOSING_CONNECTION);
    Notify(INTERNET_STATUS_CONNECTION_CLOSED);
    return;
  }
  // Nothing has been sent before the connection is made, so an attempt
  // that failed to connect can be made again from the start.
  if (!connected_ && IsConnectFailure(result) && attempts_ <= setup_.options.connect_retries &&
      first_error_.load() == 0) {
    ++attempts_;
    curl_multi_remove_handle(multi_, easy_);
    NotifyText(INTERNET_STATUS_RESOLVING_NAME, setup_.host);
    if (curl_multi_add_handle(multi_, easy_) == CURLM_OK) return;
    in_multi_ = false;
    finished_ = true;
    Fail(ERROR_INTERNET_INTERNAL_ERROR);
    return;
  }
  finished_ = true;
  long verify_result = 0;
  curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &verify_result);
  const DWORD error = body_error_ != 0 ? body_error_ : WinInetErrorFromCurl(result, verify_result);
  // Once the head is in, the answer has begun: a fault in its body is the
  // reader's to meet, after the bytes that came before it.
  if (head_.complete()) {
    body_error_ = error;
  } else {
    Fail(error);
  }
}

curl_socket_t CurlTransfer::OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  char text[INET6_ADDRSTRLEN] = "";
  const void* where = nullptr;
  if (address->family == AF_INET) where = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
  if (address->family == AF_INET6) where = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
  if (where) inet_ntop(address->family, where, text, sizeof text);
  transfer.peer_address_ = text;
  transfer.Touch();
  transfer.NotifyText(INTERNET_STATUS_NAME_RESOLVED, transfer.peer_address_);
  transfer.NotifyText(INTERNET_STATUS_CONNECTING_TO_SERVER, transfer.peer_address_);
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int CurlTransfer::OnConnected(void* self, char*, char*, int, int) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  transfer.connected_ = true;
  transfer.phase_ = Phase::kSending;
  transfer.Touch();
  transfer.NotifyText(INTERNET_STATUS_CONNECTED_TO_SERVER, transfer.peer_address_);
  transfer.Notify(INTERNET_STATUS_SENDING_REQUEST);
  if (!transfer.setup_.sends_body || transfer.setup_.body_length == 0) transfer.EnterReceiving();
  return CURL_PREREQFUNC_OK;
}

int CurlTransfer::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t upload_now) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  if (upload_now <= 0 || static_cast<std::uint64_t>(upload_now) <= transfer.body_sent_) return 0;
  const std::uint64_t sent = static_cast<std::uint64_t>(upload_now);
  const std::uint64_t delta = sent - transfer.body_sent_;
  transfer.body_sent_ = sent;
  transfer.Touch();
  transfer.NotifyCount(INTERNET_STATUS_REQUEST_SENT, static_cast<std::size_t>(delta));
  if (transfer.body_sent_ >= transfer.setup_.body_length) transfer.EnterReceiving();
  return 0;
}

size_t CurlTransfer::OnUploadRead(char* buffer, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t available = transfer.upload_.size() - transfer.upload_taken_;
  if (available == 0) {
    if (transfer.body_given_ >= transfer.setup_.body_length) return 0;
    transfer.upload_paused_ = true;
    return CURL_READFUNC_PAUSE;
  }
  const std::size_t taken = std::min(available, size * count);
  std::memcpy(buffer, transfer.upload_.data() + transfer.upload_taken_, taken);
  transfer.upload_taken_ += taken;
  return taken;
}

size_t CurlTransfer::OnHeaderLine(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t length = size * count;
  transfer.Touch();
  transfer.EnterReceiving();
  transfer.NotifyCount(INTERNET_STATUS_RESPONSE_RECEIVED, length);
  // Lines after the head are trailers of a chunked body; nothing reads them.
  if (transfer.head_.complete()) return length;
  switch (transfer.head_.AddLine(std::string_view(data, length))) {
    case AnswerHead::Step::kInvalid:
      transfer.Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
      return 0;
    case AnswerHead::Step::kComplete:
      // An answer that says at once that it is too large is refused at once.
      if (auto declared = DeclaredLength(transfer.head_); declared && *declared > transfer.setup_.options.max_answer_bytes) {
        transfer.Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return 0;
      }
      return length;
    case AnswerHead::Step::kMore: return length;
  }
  return length;
}

size_t CurlTransfer::OnBodyBytes(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t length = size * count;
  if (transfer.answer_read_ > 0) {
    transfer.answer_.erase(transfer.answer_.begin(),
                           transfer.answer_.begin() + static_cast<std::ptrdiff_t>(transfer.answer_read_));
    transfer.answer_read_ = 0;
  }
  if (!transfer.answer_.empty() && transfer.answer_.size() + length > kAnswerBufferBytes) {
    transfer.download_paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  const std::uint64_t limit = transfer.setup_.options.max_answer_bytes;
  if (length > limit - std::min(transfer.answer_bytes_, limit)) {
    transfer.body_error_ = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    return 0;  // ends the transfer; the reader meets the error after what came within the limit
  }
  transfer.answer_.insert(transfer.answer_.end(), data, data + length);
  transfer.answer_bytes_ += length;
  transfer.Touch();
  transfer.NotifyCount(INTERNET_STATUS_RESPONSE_RECEIVED, length);
  return length;
}

CURLcode CurlTransfer::OnSslContext(CURL*, void* ssl_ctx, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  if (!transfer.extra_ca_file_.empty()) AddExtraTrust(ssl_ctx, transfer.extra_ca_file_);
  // libcurl checks the name too, after the handshake; this check comes
  // first and tells a wrong name apart from the other faults.
  return ExpectPeerName(ssl_ctx, transfer.setup_.host) ? CURLE_OK : CURLE_SSL_CONNECT_ERROR;
}

}  // namespace platform::inet
