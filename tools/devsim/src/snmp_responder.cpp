// The SNMP agent's socket: a datagram in, an answer out.
#include "snmp_responder.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fixture.h"
#include "platform/snmp/snmp_message.h"
#include "snmp_agent.h"

namespace devsim {

using namespace platform::snmp;

std::unique_ptr<SnmpResponder> SnmpResponder::Open(std::uint16_t port, std::optional<std::filesystem::path> fixture,
                                                   std::FILE* log, std::string& error) {
  platform::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (!socket || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    error = "cannot listen for SNMP on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<SnmpResponder>(
      new SnmpResponder(std::move(socket), ntohs(address.sin_port), std::move(fixture), log));
}

void SnmpResponder::OnReadable(int) {
  std::vector<std::uint8_t> buffer(kMaxDatagramBytes + 1);
  sockaddr_in from{};
  socklen_t from_size = sizeof(from);
  const auto received = ::recvfrom(socket_.get(), buffer.data(), buffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &from_size);
  if (received < 0) return;  // nothing waiting after all
  auto request = static_cast<std::size_t>(received) <= kMaxDatagramBytes
                     ? DecodeMessage(std::span(buffer.data(), static_cast<std::size_t>(received)))
                     : std::nullopt;
  if (!request) {
    std::fprintf(log_, "devsim: snmp: dropped a datagram that is no message\n");
    std::fflush(log_);
    return;
  }

  // The description and community as the fixture gives them now.
  Fixture fixture;
  if (fixture_) {
    std::string error;
    auto loaded = LoadFixture(*fixture_, error);
    if (!loaded) {
      std::fprintf(log_, "devsim: snmp: fixture: %s\n", error.c_str());
      std::fflush(log_);
      return;
    }
    fixture = std::move(*loaded);
  }
  const auto up_time = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
  const SnmpMib mib = SystemGroup(fixture.sys_descr, static_cast<std::uint32_t>(up_time.count() / 10));
  const auto answer = AnswerSnmpRequest(*request, mib, fixture.snmp_community);
  const std::string first = request->pdu.bindings.empty() ? "" : OidToText(request->pdu.bindings.front().name);
  const char* kind = request->pdu.type == kPduGet ? "get" : request->pdu.type == kPduGetNext ? "get-next" : "other";
  auto bytes = answer ? EncodeMessage(*answer) : std::nullopt;
  if (!bytes) {
    std::fprintf(log_, "devsim: snmp: %s %s: no answer\n", kind, first.c_str());
    std::fflush(log_);
    return;
  }
  (void)::sendto(socket_.get(), bytes->data(), bytes->size(), 0, reinterpret_cast<const sockaddr*>(&from),
                 sizeof(from));
  std::fprintf(log_, "devsim: snmp: %s %s\n", kind, first.c_str());
  std::fflush(log_);
}

}  // namespace devsim
