// Starting and stopping snmpd for the peer tests.
#include "snmpd_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/unique_fd.h"
#include "platform/snmp/snmp_message.h"

extern char** environ;

namespace platform::snmp::testing {
namespace {

// How often a start is tried (a port found free may be taken before snmpd
// binds it), and how many probes a start waits for its first answer.
constexpr int kStartAttempts = 5;
// At most 100 probes of up to 100 ms each, so roughly ten seconds per start attempt and about
// fifty over all five attempts.
constexpr int kReadyProbes = 100;
constexpr int kProbeWaitMs = 100;

sockaddr_in AgentAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, SnmpdPeer::kAddress, &address.sin_addr);
  return address;
}

// A UDP port of 127.0.0.2 that nothing holds right now.
std::uint16_t FreePort() {
  UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  // Port 0 asks the kernel for a free port. The probe socket closes on return, leaving the port
  // free but unreserved, which is why Start retries.
  sockaddr_in address = AgentAddress(0);
  socklen_t size = sizeof(address);
  if (!probe || ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

}  // namespace

// The PATH folders are tried in order, then /usr/sbin, and the first executable snmpd wins. An
// empty PATH entry yields the bare name snmpd, checked against the working folder.
std::optional<std::filesystem::path> SnmpdPeer::FindProgram() {
  std::vector<std::filesystem::path> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream list(path);
    for (std::string folder; std::getline(list, folder, ':');) folders.emplace_back(folder);
  }
  folders.emplace_back("/usr/sbin");  // where Debian puts it, off a user's PATH
  for (const auto& folder : folders) {
    const auto candidate = folder / "snmpd";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::unique_ptr<SnmpdPeer> SnmpdPeer::Start(const SnmpdSettings& settings, std::string& why) {
  const auto program = FindProgram();
  if (!program) {
    why = "snmpd is not installed (Debian package snmpd)";
    return nullptr;
  }
  // One peer, and so one folder_, serves every attempt, so the log read after the loop lies in
  // that shared folder.
  std::unique_ptr<SnmpdPeer> peer(new SnmpdPeer);
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    // A spawn failure ends the start at once with Launch's reason. Only an snmpd that stays silent
    // or exits is retried.
    if (!peer->Launch(*program, settings, why)) return nullptr;
    if (peer->Answers(settings)) return peer;
    // Stop ends and reaps the silent snmpd before the next attempt draws a new port.
    peer->Stop();
  }
  std::ifstream log(peer->folder_.path() / "snmpd.log");
  why = "snmpd did not answer on " + std::string(kAddress) + ": " +
        std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  return nullptr;
}

bool SnmpdPeer::Launch(const std::filesystem::path& program, const SnmpdSettings& settings, std::string& why) {
  port_ = FreePort();
  const auto config = folder_.path() / "snmpd.conf";
  {
    // The stream closes at the end of this block, so the file is complete before snmpd reads it.
    std::ofstream out(config);
    out << "agentAddress udp:" << kAddress << ":" << port_ << "\n"
        << "rocommunity " << settings.community << " 127.0.0.0/8\n"
        << "sysDescr " << settings.sys_descr << "\n"
        << "sysContact " << settings.sys_contact << "\n"
        << "sysName " << settings.sys_name << "\n"
        << "sysLocation " << settings.sys_location << "\n";
  }
  // -f: stay in the foreground, a child of the test; -C: no configuration
  // but ours; no MIB files (MIBS empty) and a persistent folder of its own.
  const std::vector<std::string> arguments = {
      program.string(), "-f", "-C", "-c", config.string(), "-Lf", (folder_.path() / "snmpd.log").string(),
      "-p", (folder_.path() / "snmpd.pid").string()};
  // posix_spawn gets this list as the whole environment, so nothing of the test's own environment
  // reaches snmpd.
  std::vector<std::string> environment = {"MIBS=", "SNMP_PERSISTENT_DIR=" + (folder_.path() / "persist").string(),
                                          "SNMPCONFPATH=" + folder_.path().string(), "PATH=/usr/sbin:/usr/bin:/bin"};
  std::vector<char*> argv;
  // The strings in arguments and environment outlive the spawn, so the raw pointers stay valid.
  // argv and envp end with the null entry that posix_spawn needs.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // posix_spawn, unlike posix_spawnp, runs argv[0] as given, the full path FindProgram found,
  // without a PATH search.
  const int result = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    pid_ = -1;
    why = "snmpd cannot be started";
    return false;
  }
  return true;
}

// Each round sends a v2c get of sysDescr.0 and waits up to kProbeWaitMs. Any reply that decodes
// counts as ready, whatever its error status, and a late reply to an earlier probe counts too.
bool SnmpdPeer::Answers(const SnmpdSettings& settings) {
  UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket) return false;
  const Message probe{kVersion2c, settings.community, Pdu{kPduGet, 1, 0, 0, {{{1, 3, 6, 1, 2, 1, 1, 1, 0}, Value{}}}}};
  const auto request = EncodeMessage(probe);
  const sockaddr_in agent = AgentAddress(port_);
  std::vector<std::uint8_t> buffer(kMaxDatagramBytes);
  for (int attempt = 0; attempt < kReadyProbes; ++attempt) {
    // An snmpd that ended (its port was taken) will never answer.
    int status = 0;
    // WNOHANG reaps an snmpd that has already ended, and pid_ becomes -1 so that Stop will not
    // signal a reaped pid.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    (void)::sendto(socket.get(), request->data(), request->size(), 0, reinterpret_cast<const sockaddr*>(&agent),
                   sizeof(agent));
    pollfd ready{socket.get(), POLLIN, 0};
    if (::poll(&ready, 1, kProbeWaitMs) == 1) {
      const auto received = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
      // A datagram that does not decode is ignored, and probing goes on.
      if (received > 0 && DecodeMessage(std::span(buffer.data(), static_cast<std::size_t>(received)))) return true;
    }
  }
  return false;
}

void SnmpdPeer::Stop() {
  // pid_ is -1 when snmpd never started or was already reaped, so Stop may run more than once, as
  // Start's loop and the destructor can call it.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

SnmpdPeer::~SnmpdPeer() { Stop(); }

}  // namespace platform::snmp::testing
