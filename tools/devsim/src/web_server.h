// WebServer: the device's HTTP and HTTPS side on 127.0.0.1, on cpp-httplib.
//
// Each service runs cpp-httplib's server on threads of its own; devsim's
// event loop keeps the job port. A connection carries one request (the
// clients speak HTTP/1.0); cpp-httplib parses its head, a parser
// independent of the client's, GMime its multipart body, libxml2 its XML. The
// answer comes from DeviceCgis and the fixture (fixture.h), read afresh for
// every request; every request is kept in the request store
// (request_store.h). The fixture's faults (silent, drip, close, oversized)
// are played on the connection itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace devsim {

struct WebSettings {
  std::optional<std::uint16_t> http_port;   // 0: the system chooses
  std::optional<std::uint16_t> https_port;
  std::filesystem::path tls_certificate;    // PEM, for HTTPS
  std::filesystem::path tls_key;            // PEM, unencrypted
  std::optional<std::filesystem::path> fixture;   // none: a device without users or books
  std::optional<std::filesystem::path> requests;  // none: requests are not kept
  std::chrono::milliseconds idle_timeout{30000};  // the longest wait for a client
  std::size_t max_request_bytes = 64 * 1024 * 1024;
};

class WebServer {
 public:
  // Start listens and serves; nullptr with `error` when a port cannot be
  // had, the certificate does not load or the request store cannot be made.
  // `log` gets one line per request.
  static std::unique_ptr<WebServer> Start(const WebSettings& settings, std::FILE* log, std::string& error);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  std::optional<std::uint16_t> http_port() const;
  std::optional<std::uint16_t> https_port() const;

  // Stop ends every wait of a connection, then the services; it returns
  // when their threads have ended.
  void Stop();

  class Impl;

 private:
  explicit WebServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace devsim
