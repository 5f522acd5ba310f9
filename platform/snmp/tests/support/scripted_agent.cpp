// The tests' scripted agent.
#include "scripted_agent.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <stdexcept>

namespace platform::snmp::testing {

ScriptedAgent::ScriptedAgent(Script script, const char* address) : script_(std::move(script)) {
  // Both descriptors are opened close-on-exec. The eventfd starts at 0 and becomes readable when
  // the destructor adds 1.
  socket_ = UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC));
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, address, &local.sin_addr);
  socklen_t size = sizeof(local);
  // local's port is 0, so the kernel chooses one, and getsockname then reads back the port it
  // gave.
  if (!socket_ || !stop_ || ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
      ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    throw std::runtime_error("the scripted agent cannot listen");
  }
  port_ = ntohs(local.sin_port);
  // The thread starts only after every check that can throw, since a joinable std::thread
  // destroyed while the constructor throws would terminate the program.
  thread_ = std::thread([this] { Serve(); });
}

// Writing to the eventfd wakes Serve's poll, which returns on it. If Serve already returned after
// kAgentWaitLimit, join returns at once.
ScriptedAgent::~ScriptedAgent() {
  const std::uint64_t one = 1;
  (void)!::write(stop_.get(), &one, sizeof(one));
  thread_.join();
}

std::vector<Message> ScriptedAgent::Requests() {
  std::lock_guard lock(lock_);
  return requests_;
}

bool ScriptedAgent::WaitForDatagrams(std::size_t count) {
  std::unique_lock lock(lock_);
  // The predicate counts every datagram, decoded or not. wait_for returns the predicate's last
  // value, so it is false only when the limit passed without enough datagrams.
  return came_.wait_for(lock, kAgentWaitLimit, [&] { return datagrams_ >= count; });
}

sockaddr_in ScriptedAgent::LastSender() {
  std::lock_guard lock(lock_);
  return last_sender_;
}

void ScriptedAgent::SendToLastSender(std::span<const std::uint8_t> datagram) {
  const sockaddr_in to = LastSender();
  (void)::sendto(socket_.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof(to));
}

void ScriptedAgent::Serve() {
  // One byte more than kMaxDatagramBytes, so a longer datagram arrives with more bytes than the
  // limit instead of being cut to exactly it.
  Bytes buffer(kMaxDatagramBytes + 1);
  for (;;) {
    pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    // The client may have gone long ago: an agent never outlives the limit.
    if (::poll(fds, 2, static_cast<int>(std::chrono::milliseconds(kAgentWaitLimit).count())) <= 0) return;
    if (fds[1].revents) return;
    sockaddr_in from{};
    socklen_t from_size = sizeof(from);
    const auto received =
        ::recvfrom(socket_.get(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    // A failed recvfrom is neither recorded nor counted.
    if (received < 0) continue;
    const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(received));
    const auto request = DecodeMessage(datagram);
    {
      std::lock_guard lock(lock_);
      // The sender is recorded for every datagram, decoded or not, so SendToLastSender can reach a
      // client whose request did not decode.
      last_sender_ = from;
      if (request) requests_.push_back(*request);
    }
    // The script runs without lock_ held, so the test thread can read Requests or LastSender
    // meanwhile.
    for (const Bytes& reply : script_(request, datagram)) {
      (void)::sendto(socket_.get(), reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                     sizeof(from));
    }
    // Counted after the replies went out, so that a test that waits for a
    // datagram also finds its answer sent.
    {
      std::lock_guard lock(lock_);
      ++datagrams_;
    }
    came_.notify_all();
  }
}

// Throws when the answer does not encode, for instance a Counter64 in an answer to a v1 request,
// so a broken script fails its test instead of going silent.
Bytes AnswerTo(const Message& request, std::vector<VarBind> bindings, std::int32_t error_status,
               std::int32_t error_index) {
  Message answer{request.version, request.community,
                 Pdu{kPduResponse, request.pdu.request_id, error_status, error_index, std::move(bindings)}};
  auto bytes = EncodeMessage(answer);
  if (!bytes) throw std::runtime_error("the scripted answer does not encode");
  return *bytes;
}

std::vector<VarBind> EachWith(const Message& request, const Value& value) {
  std::vector<VarBind> bindings;
  for (const VarBind& binding : request.pdu.bindings) bindings.push_back(VarBind{binding.name, value});
  return bindings;
}

}  // namespace platform::snmp::testing
