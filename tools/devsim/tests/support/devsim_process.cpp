#include "devsim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace devsim::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

const char* const kReadyFile = "ready";
const char* const kOutputFile = "stdout.txt";
const char* const kErrorFile = "stderr.txt";

// Repeats `check` until it holds, `give_up` holds, or the wait limit passes.
template <typename Check, typename GiveUp>
bool WaitUntil(Check check, GiveUp give_up) {
  const auto deadline = Clock::now() + kWaitLimit;
  while (Clock::now() < deadline) {
    if (check()) return true;
    if (give_up()) return check();
    std::this_thread::sleep_for(kPollInterval);
  }
  return check();
}

}  // namespace

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DevsimProcess::~DevsimProcess() {
  if (pid_ > 0 && !exit_status_ && Running()) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool DevsimProcess::Spawn(const std::vector<std::string>& argv, std::string& error) {
  std::vector<std::string> copies = argv;
  std::vector<char*> args;
  for (auto& arg : copies) args.push_back(arg.data());
  args.push_back(nullptr);

  const int output = ::open((scratch_.path() / kOutputFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int errors = ::open((scratch_.path() / kErrorFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const bool opened = output >= 0 && errors >= 0 && input >= 0;
  if (opened && !argv.empty()) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(errors, 2) < 0) _exit(126);
      ::execv(args[0], args.data());
      _exit(127);
    }
  }
  for (int fd : {output, errors, input}) {
    if (fd >= 0) ::close(fd);
  }
  if (!opened || pid_ < 0) {
    error = opened ? "fork failed" : "cannot open the child's output files";
    return false;
  }
  return true;
}

bool DevsimProcess::Start(const std::string& program, const std::filesystem::path& out,
                          const std::vector<std::string>& extra, std::string& error) {
  const auto ready = scratch_.path() / kReadyFile;
  std::vector<std::string> argv = {program, "--port", "0", "--ready-file", ready.string(), "--out", out.string()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (!Spawn(argv, error)) return false;
  if (!WaitForPath(ready, this)) {
    error = "devsim did not come up: " + Errors();
    return false;
  }
  const std::string text = ReadText(ready);
  const unsigned long port = std::strtoul(text.c_str(), nullptr, 10);
  if (text.empty() || text.back() != '\n' || port == 0 || port > 65535) {
    error = "devsim's ready file holds \"" + text + "\"";
    return false;
  }
  port_ = static_cast<std::uint16_t>(port);
  // The web side's and the SNMP agent's lines follow the job port's: "http N",
  // "https N", "snmp N".
  for (std::size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size(); at = text.find('\n', at + 1)) {
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const unsigned long web_port = std::strtoul(line.c_str() + blank + 1, nullptr, 10);
    if (web_port == 0 || web_port > 65535) continue;
    if (line.substr(0, blank) == "http") http_port_ = static_cast<std::uint16_t>(web_port);
    if (line.substr(0, blank) == "https") https_port_ = static_cast<std::uint16_t>(web_port);
    if (line.substr(0, blank) == "snmp") snmp_port_ = static_cast<std::uint16_t>(web_port);
  }
  return true;
}

void DevsimProcess::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

bool DevsimProcess::Running() {
  if (pid_ <= 0 || exit_status_) return false;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done != pid_) return done == 0;
  exit_status_ = status;
  return false;
}

std::optional<int> DevsimProcess::WaitForExit() {
  WaitUntil([&] { return !Running(); }, [] { return false; });
  if (!exit_status_ || !WIFEXITED(*exit_status_)) return std::nullopt;
  return WEXITSTATUS(*exit_status_);
}

std::string DevsimProcess::Output() const { return ReadText(scratch_.path() / kOutputFile); }
std::string DevsimProcess::Errors() const { return ReadText(scratch_.path() / kErrorFile); }

bool DevsimProcess::WaitForOutput(std::string_view text) {
  return WaitUntil([&] { return Output().find(text) != std::string::npos; }, [&] { return !Running(); });
}

Connection::Connection(std::uint16_t port, const char* address) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  if (fd_ < 0 || ::inet_pton(AF_INET, address, &peer.sin_addr) != 1 ||
      ::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    error_code_ = errno;
    Close();
  }
}

Connection::~Connection() { Close(); }

bool Connection::Send(std::span<const std::uint8_t> bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL: a simulator that hung up is a failed send, not SIGPIPE.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return fd_ >= 0;
}

void Connection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SendJob(std::uint16_t port, std::span<const std::uint8_t> stream) {
  Connection connection(port);
  return connection.Send(stream);
}

bool WaitForPath(const std::filesystem::path& path, DevsimProcess* process) {
  return WaitUntil([&] { return std::filesystem::exists(path); },
                   [&] { return process != nullptr && !process->Running(); });
}

}  // namespace devsim::testing
