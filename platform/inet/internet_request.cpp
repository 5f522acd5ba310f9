// InternetRequest: the headers the layer adds and the transfer's set-up.
#include "internet_request.h"

namespace platform::inet {
namespace {

// "[::1]" for an IPv6 address, the host as it is otherwise.
std::string HostForUrl(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

// One line of libcurl's header list. A field with an empty value is
// written "Name;", because "Name:" tells libcurl to drop the header.
std::string CurlHeaderLine(const HeaderField& field) {
  return field.value.empty() ? field.name + ";" : field.name + ": " + field.value;
}

}  // namespace

void InternetRequest::OnClosed() {
  Fail(ERROR_INTERNET_OPERATION_CANCELLED);
  transfer_.Wake();
}

DWORD InternetRequest::Fail(DWORD error) {
  DWORD expected = 0;
  first_error_.compare_exchange_strong(expected, error);
  return first_error_.load();
}

std::string InternetRequest::RequestLine() const {
  return verb_ + " " + target_ + (http10_ ? " HTTP/1.0" : " HTTP/1.1");
}

TransferSetup InternetRequest::BuildSetup(std::uint64_t body_length) {
  TransferSetup setup;
  const INTERNET_PORT default_port = secure() ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  const INTERNET_PORT port =
      connection_->port() == INTERNET_INVALID_PORT_NUMBER ? default_port : connection_->port();
  const std::string url_host = HostForUrl(connection_->host());
  setup.url = (secure() ? "https://" : "http://") + url_host + ":" + std::to_string(port) + "/";
  setup.target = target_;
  setup.host = connection_->host();
  setup.verb = verb_;
  setup.http10 = http10_;
  setup.secure = secure();
  setup.sends_body = verb_ == "POST" || body_length > 0;
  setup.body_length = body_length;
  setup.options = options();

  // Host leads, as libcurl writes it first whatever its place in the list;
  // the layer's other headers follow the caller's, each only when missing.
  HeaderFields wire;
  const HeaderField* host = FindHeader(headers_, "Host");
  wire.push_back(host ? *host
                      : HeaderField{"Host", port == default_port ? url_host : url_host + ":" + std::to_string(port)});
  for (const auto& field : headers_) {
    if (!SameHeaderName(field.name, "Host")) wire.push_back(field);
  }
  auto add_if_missing = [&wire](const char* name, std::string value) {
    if (!FindHeader(wire, name)) wire.push_back({name, std::move(value)});
  };
  const std::string& agent = connection_->session().agent();
  if (!agent.empty()) add_if_missing("User-Agent", agent);
  if (setup.sends_body) wire.push_back({"Content-Length", std::to_string(body_length)});
  if (flags_ & INTERNET_FLAG_RELOAD) add_if_missing("Cache-Control", "no-cache");

  for (const auto& field : wire) setup.header_lines.push_back(CurlHeaderLine(field));
  // Headers libcurl would add of its own accord, unless the caller gave them.
  for (const char* name : {"Accept", "Content-Type", "Expect"}) {
    if (!FindHeader(wire, name)) setup.header_lines.push_back(std::string(name) + ":");
  }
  headers_ = std::move(wire);
  return setup;
}

DWORD InternetRequest::Send(std::uint64_t body_length, std::span<const std::uint8_t> first_body) {
  return transfer_.Start(BuildSetup(body_length), first_body);
}

}  // namespace platform::inet
