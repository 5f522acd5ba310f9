// ConnectionStream: one accepted connection of the web side, plain or TLS,
// as cpp-httplib's server reads and writes it. It keeps every byte read
// (the raw request, for the request store) and can be told to misbehave:
// to stop writing after so many bytes and close, or to write nothing at
// all. Every wait is bounded by the idle time-out and ends at the stop.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

namespace devsim {

class ConnectionStream final : public httplib::Stream {
 public:
  // `ssl` is null for plain HTTP; it must have finished its handshake.
  ConnectionStream(int fd, SSL* ssl, int stop_fd, std::chrono::milliseconds idle, std::size_t max_request_bytes)
      : fd_(fd), ssl_(ssl), stop_fd_(stop_fd), idle_(idle), max_request_bytes_(max_request_bytes) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* buffer, size_t size) override;
  ssize_t write(const char* buffer, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // ReadBody reads the `length` bytes of a request body that cpp-httplib
  // left unread; false when the client sends fewer or more than the limit.
  bool ReadBody(std::size_t length, std::string& body);

  // The bytes read so far: the request, once cpp-httplib has read it.
  const std::string& received() const { return received_; }
  bool recorded() const { return recorded_; }
  void set_recorded() { recorded_ = true; }

  // CloseAfter lets `bytes` more bytes out and then closes the connection.
  void CloseAfter(std::size_t bytes);
  // Abandon makes every later write fail: nothing more goes out.
  void Abandon() { abandoned_ = true; }
  // WaitForPeerToGo waits up to `limit` (at most the idle time-out) for the
  // client to close; true when it has, or when devsim stops.
  bool WaitForPeerToGo(std::chrono::milliseconds limit) const;

 private:
  // Waits for `events` on the socket; false at the idle time-out or the stop.
  bool Wait(short events) const;

  int fd_;
  SSL* ssl_;
  int stop_fd_;
  std::chrono::milliseconds idle_;
  std::size_t max_request_bytes_;
  std::string received_;
  bool recorded_ = false;
  bool abandoned_ = false;
  bool limited_ = false;
  std::size_t write_allowance_ = 0;
};

}  // namespace devsim
