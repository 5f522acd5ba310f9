// WebServer: cpp-httplib's servers with devsim's own connection handling
// (raw request kept, faults played), the one request handler, and the
// request store.
#include "web_server.h"

#include <openssl/ssl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <charconv>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "connection_stream.h"
#include "date_key.h"
#include "device_cgis.h"
#include "fixture.h"
#include "multipart_reading.h"
#include "platform/base/unique_fd.h"
#include "request_store.h"

namespace devsim {
namespace {

using std::chrono::milliseconds;

// The connection the calling thread serves: cpp-httplib hands its handlers
// the parsed request only, and the faults need the connection itself.
thread_local ConnectionStream* t_connection = nullptr;

// A cpp-httplib server (plain or TLS) whose connections are devsim's
// ConnectionStreams: each carries one request, read and answered through
// cpp-httplib's own request processing.
template <typename Base>
class DeviceServer final : public Base {
 public:
  template <typename... Args>
  DeviceServer(int stop_fd, const WebSettings& settings, Args&&... args)
      : Base(std::forward<Args>(args)...), stop_fd_(stop_fd), settings_(settings) {}

 private:
  bool process_and_close_socket(socket_t sock) override {
    platform::UniqueFd fd(sock);
    const timeval limit{static_cast<time_t>(settings_.idle_timeout.count() / 1000),
                        static_cast<suseconds_t>(settings_.idle_timeout.count() % 1000 * 1000)};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, &SSL_free);
    if constexpr (std::is_same_v<Base, httplib::SSLServer>) {
      ssl.reset(SSL_new(this->ssl_context()));
      // A client that refuses the certificate ends here, before a request.
      if (!ssl || SSL_set_fd(ssl.get(), sock) != 1 || SSL_accept(ssl.get()) != 1) return false;
    }
    bool closed = false;
    {
      ConnectionStream stream(sock, ssl.get(), stop_fd_, settings_.idle_timeout, settings_.max_request_bytes);
      t_connection = &stream;
      this->process_request(stream, true, closed, nullptr);
      t_connection = nullptr;
    }
    if (ssl) SSL_shutdown(ssl.get());
    ::shutdown(sock, SHUT_RDWR);
    return true;
  }

  int stop_fd_;
  const WebSettings& settings_;
};

std::string ReadingOfDate(const std::optional<std::string>& key, const std::string& date) {
  if (key) return "date-key: " + *key;
  return date.empty() ? "date-key: none (no Date header)" : "date-key: none (the Date header does not read)";
}

}  // namespace

class WebServer::Impl {
 public:
  explicit Impl(const WebSettings& settings, std::FILE* log) : settings_(settings), log_(log) {}

  bool Start(std::string& error);
  void Stop();
  std::optional<std::uint16_t> http_port() const { return http_port_; }
  std::optional<std::uint16_t> https_port() const { return https_port_; }

 private:
  template <typename Server>
  bool Listen(Server& server, std::uint16_t port, std::optional<std::uint16_t>& bound, std::thread& thread,
              std::string& error);
  void Handle(const httplib::Request& request, httplib::Response& response, bool has_body);
  void Keep(ConnectionStream& connection, std::vector<std::string>& reading, const std::vector<std::string>& parts);
  void Log(const std::string& line);

  WebSettings settings_;
  std::FILE* log_;
  platform::UniqueFd stop_;
  std::optional<RequestStore> store_;
  DeviceCgis cgis_;
  std::mutex log_lock_;
  std::unique_ptr<DeviceServer<httplib::Server>> plain_;
  std::unique_ptr<DeviceServer<httplib::SSLServer>> secure_;
  std::thread plain_thread_, secure_thread_;
  std::optional<std::uint16_t> http_port_, https_port_;
  bool stopped_ = false;
};

bool WebServer::Impl::Start(std::string& error) {
  stop_ = platform::UniqueFd(::eventfd(0, EFD_CLOEXEC));
  if (!stop_) {
    error = "cannot make the web side's stop event";
    return false;
  }
  if (settings_.requests) {
    store_ = RequestStore::Open(*settings_.requests, error);
    if (!store_) return false;
  }
  if (settings_.http_port) {
    plain_ = std::make_unique<DeviceServer<httplib::Server>>(stop_.get(), settings_);
    if (!Listen(*plain_, *settings_.http_port, http_port_, plain_thread_, error)) return false;
  }
  if (settings_.https_port) {
    secure_ = std::make_unique<DeviceServer<httplib::SSLServer>>(stop_.get(), settings_,
                                                                 settings_.tls_certificate.c_str(),
                                                                 settings_.tls_key.c_str());
    if (!secure_->is_valid()) {
      error = "cannot load the TLS certificate " + settings_.tls_certificate.string() + " and key " +
              settings_.tls_key.string();
      return false;
    }
    if (!Listen(*secure_, *settings_.https_port, https_port_, secure_thread_, error)) return false;
  }
  return true;
}

template <typename Server>
bool WebServer::Impl::Listen(Server& server, std::uint16_t port, std::optional<std::uint16_t>& bound,
                             std::thread& thread, std::string& error) {
  // A POST's body is read by Handle itself, so that cpp-httplib's
  // multipart parser never judges it (see multipart_reading.h).
  server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Handle(request, response, false);
  });
  server.Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader&) { Handle(request, response, true); });
  // What cpp-httplib refuses before any handler runs is kept too.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [this](const httplib::Request&, httplib::Response& response) {
        if (t_connection && !t_connection->recorded()) {
          std::vector<std::string> reading = {"rejected: " + std::to_string(response.status) +
                                              " by the HTTP parser"};
          Keep(*t_connection, reading, {});
        }
        return httplib::Server::HandlerResponse::Unhandled;
      }));
  server.set_payload_max_length(settings_.max_request_bytes);
  server.set_read_timeout(settings_.idle_timeout);
  server.set_write_timeout(settings_.idle_timeout);
  const bool bound_ok = port == 0 ? (port = static_cast<std::uint16_t>(server.bind_to_any_port("127.0.0.1"))) > 0
                                  : server.bind_to_port("127.0.0.1", port);
  if (!bound_ok) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for the web side";
    return false;
  }
  bound = port;
  thread = std::thread([&server] { server.listen_after_bind(); });
  return true;
}

void WebServer::Impl::Log(const std::string& line) {
  if (!log_) return;
  std::lock_guard hold(log_lock_);
  std::fprintf(log_, "devsim: %s\n", line.c_str());
  std::fflush(log_);
}

void WebServer::Impl::Keep(ConnectionStream& connection, std::vector<std::string>& reading,
                           const std::vector<std::string>& parts) {
  connection.set_recorded();
  if (!store_) return;
  std::string error;
  if (!store_->Store(connection.received(), reading, parts, error)) Log("cannot keep a request: " + error);
}

void WebServer::Impl::Handle(const httplib::Request& request, httplib::Response& response, bool has_body) {
  ConnectionStream* connection = t_connection;
  if (!connection) return;
  const std::string content_type = request.get_header_value("Content-Type");
  std::vector<std::string> reading = {"method: " + request.method, "path: " + request.path,
                                      "version: " + request.version, "content-type: " + content_type};
  const std::string date = request.get_header_value("Date");
  CgiRequest cgi{request.path, DateKeyFromHttpDate(date), request.body};
  reading.push_back(ReadingOfDate(cgi.date_key, date));

  if (has_body) {
    const std::string declared = request.get_header_value("Content-Length");
    std::size_t length = 0;
    const auto [end, status] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
    const bool readable = status == std::errc() && end == declared.data() + declared.size();
    if (!readable || length > settings_.max_request_bytes || !connection->ReadBody(length, cgi.xml)) {
      reading.push_back("body: fewer bytes than its Content-Length, or more than devsim takes");
      Keep(*connection, reading, {});
      response.status = 400;
      return;
    }
  }
  // A multipart body's parts in their order; the XML is the "datafile" part.
  std::vector<std::string> parts;
  if (request.is_multipart_form_data()) {
    std::string error;
    const auto read = ReadMultipart(content_type, cgi.xml, error);
    cgi.xml.clear();
    if (!read) reading.push_back("multipart: " + error);
    for (const auto& part : read.value_or(std::vector<MultipartPart>{})) {
      parts.push_back(part.content);
      reading.push_back("part: " + std::to_string(parts.size()) + " name=" + part.name + " type=" +
                        part.content_type + " bytes=" + std::to_string(part.content.size()));
      if (part.name == "datafile") cgi.xml = part.content;
    }
  }

  Fixture fixture;
  std::string error;
  if (settings_.fixture) {
    auto loaded = LoadFixture(*settings_.fixture, error);
    if (!loaded) reading.push_back("fixture: " + error);
    if (loaded) fixture = std::move(*loaded);
  }
  CgiAnswer answer;
  const FixtureCgi* override = fixture.FindCgi(request.path);
  if (!error.empty()) {
    answer = {500, "text/plain", "the fixture does not read: " + error + "\n"};
  } else if (override && override->body) {
    answer = {override->status.value_or(200), override->content_type.value_or("text/xml"), *override->body};
  } else {
    answer = cgis_.Answer(fixture, cgi, reading);
    if (override) {
      answer.status = override->status.value_or(answer.status);
      answer.content_type = override->content_type.value_or(answer.content_type);
    }
  }
  const AnswerFault fault = override ? override->fault : AnswerFault::kNone;
  constexpr const char* kFaultNames[] = {"none", "silent", "drip", "close", "oversized"};
  if (fault != AnswerFault::kNone) reading.push_back(std::string("fault: ") + kFaultNames[static_cast<int>(fault)]);
  reading.push_back("answer: " + std::to_string(answer.status) + " " + answer.content_type);
  Keep(*connection, reading, parts);
  Log("web " + request.method + " " + request.path + ": " + std::to_string(answer.status));

  response.status = answer.status;
  switch (fault) {
    case AnswerFault::kNone: response.set_content(answer.body, answer.content_type); return;
    case AnswerFault::kSilent:
      connection->Abandon();
      connection->WaitForPeerToGo(settings_.idle_timeout);
      return;
    case AnswerFault::kClose:
      connection->CloseAfter(override->close_after_bytes);
      response.set_content(answer.body, answer.content_type);
      return;
    case AnswerFault::kDrip: {
      const milliseconds interval(override->drip_interval_ms);
      response.set_content_provider(
          answer.body.size(), answer.content_type,
          [body = answer.body, interval, connection](size_t offset, size_t, httplib::DataSink& sink) {
            if (connection->WaitForPeerToGo(interval)) return false;
            return sink.write(body.data() + offset, 1);
          });
      return;
    }
    case AnswerFault::kOversized:
      response.set_content_provider(override->oversized_bytes, answer.content_type,
                                    [](size_t, size_t length, httplib::DataSink& sink) {
                                      static const std::string filler(64 * 1024, 'x');
                                      return sink.write(filler.data(), std::min(length, filler.size()));
                                    });
      return;
  }
}

void WebServer::Impl::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (stop_) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(stop_.get(), &one, sizeof one);
  }
  if (plain_) plain_->stop();
  if (secure_) secure_->stop();
  if (plain_thread_.joinable()) plain_thread_.join();
  if (secure_thread_.joinable()) secure_thread_.join();
}

std::unique_ptr<WebServer> WebServer::Start(const WebSettings& settings, std::FILE* log, std::string& error) {
  auto impl = std::make_unique<Impl>(settings, log);
  if (!impl->Start(error)) {
    impl->Stop();
    return nullptr;
  }
  return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebServer::~WebServer() { Stop(); }

std::optional<std::uint16_t> WebServer::http_port() const { return impl_->http_port(); }
std::optional<std::uint16_t> WebServer::https_port() const { return impl_->https_port(); }
void WebServer::Stop() { impl_->Stop(); }

}  // namespace devsim
