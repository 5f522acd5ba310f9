// JobPort: receive a job, then take it apart into its folder.
//
// The order of the files matters to whoever watches the store: job.pjl is
// written first, so a job whose parts fail to write still has its stream,
// and result.txt last; only then does the folder get its job name.
#include "job_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <new>
#include <span>

#include "job_digest_check.h"
#include "pjldump/job_files.h"
#include "pjldump/pjl_parser.h"

namespace devsim {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The faults of a stream that arrived whole: the parse error, or those of
// writing its lines and pages.
// Pages are decoded one at a time within the job's limits; what is too large
// to write back is kept as it came, and noted.
void TakeApart(const Received& received, const ReceiveLimits& limits, const pjldump::OutputFolder& folder,
               const Fixture* fixture, StoredJob& stored) {
  auto job = pjldump::ParseJobStream(received.bytes);
  if (!job.ok()) {
    stored.faults.push_back(pjldump::DescribeParseError(job.error));
    return;
  }
  const DigestVerdict digest = CheckJobDigest(*job.value, fixture);
  if (digest.fault) stored.faults.push_back(*digest.fault);
  pjldump::DumpLimits dump_limits;
  dump_limits.deadline = JobDeadline(limits, received.started);
  auto dump = pjldump::DumpJob(*job.value, &folder, dump_limits);
  for (auto& fault : dump.errors) stored.faults.push_back(std::move(fault));
  stored.notes = std::move(dump.notes);
  if (digest.note) stored.notes.push_back(*digest.note);
}

// A fault is one line of result.txt and of the log, whatever a decoder's
// message held.
void MakeOneLine(std::string& fault) {
  for (char& c : fault) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
}

std::string ResultText(const StoredJob& stored) {
  std::string text = stored.faults.empty() ? "ok\n" : "";
  for (const auto& fault : stored.faults) text += fault + "\n";
  for (const auto& note : stored.notes) text += "note: " + note + "\n";
  return text;
}

}  // namespace

bool StoreJob(JobStore& store, const Received& received, const ReceiveLimits& limits, StoredJob& stored,
              std::string& error, const Fixture* fixture) noexcept {
  try {
    auto incoming = store.Begin(error);
    if (!incoming) return false;
    const pjldump::OutputFolder& folder = incoming->folder();

    stored.faults.clear();
    stored.notes.clear();
    std::string write_error;
    if (!folder.Write("job.pjl", received.bytes, write_error)) stored.faults.push_back(write_error);
    if (received.end != ReceiveEnd::kPeerClosed) {
      stored.faults.push_back(DescribeReceiveEnd(received, limits));
    } else {
      try {
        TakeApart(received, limits, folder, fixture, stored);
      } catch (const std::bad_alloc&) {
        stored.faults.push_back("the job does not fit in memory");
      }
    }
    for (auto& fault : stored.faults) MakeOneLine(fault);
    for (auto& note : stored.notes) MakeOneLine(note);
    if (!folder.Write("result.txt", AsBytes(ResultText(stored)), error)) return false;

    auto path = store.Commit(*incoming, error);
    if (!path) return false;
    stored.folder = std::move(*path);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

namespace {

// "127.0.0.1:54321": the sender, for the log.
std::string PeerName(int fd) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  char address[INET_ADDRSTRLEN] = {};
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
      ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address) == nullptr) {
    return "an unknown sender";
  }
  return std::string(address) + ":" + std::to_string(ntohs(peer.sin_port));
}

// Reads nothing until the simulator is stopped: the sender's bytes stay in
// the connection, so that it cannot finish sending a job larger than what
// the connection buffers, nor see the device's close.
void HoldUntilStopped(int stop_fd) {
  pollfd watch{stop_fd, POLLIN, 0};
  while (::poll(&watch, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void JobPort::Serve(platform::UniqueFd connection, int stop_fd) noexcept {
  try {
    // Said before the job is read, so that a watcher knows the job is being received.
    std::fprintf(log_, "devsim: %s: a connection from %s\n", std::string(kJobPortName).c_str(),
                 PeerName(connection.get()).c_str());
    std::fflush(log_);
    if (hold_) {
      std::fprintf(log_, "devsim: %s: the connection is held unread until the simulator stops\n",
                   std::string(kJobPortName).c_str());
      std::fflush(log_);
      HoldUntilStopped(stop_fd);
    }
    const auto started = std::chrono::steady_clock::now();
    const Received received = ReceiveUntilClosed(connection.get(), limits_, stop_fd, started);
    // The sender is done with us either way; it need not wait for the decoding.
    connection.Reset();
    if (received.bytes.empty()) return;

    // A fixture that does not read is a device that knows no users.
    std::optional<Fixture> fixture;
    if (fixture_) {
      std::string ignored;
      fixture = LoadFixture(*fixture_, ignored);
    }
    StoredJob stored;
    std::string error;
    if (!StoreJob(store_, received, limits_, stored, error, fixture ? &*fixture : nullptr)) {
      std::fprintf(log_, "devsim: a job of %zu bytes could not be stored: %s\n", received.bytes.size(), error.c_str());
      std::fflush(log_);
      if (on_stored_) on_stored_(nullptr);
      return;
    }
    const std::string name = stored.folder.filename().string();
    std::fprintf(log_, "devsim: %s: %s\n", name.c_str(), stored.faults.empty() ? "ok" : stored.faults.front().c_str());
    std::fflush(log_);
    if (on_stored_) on_stored_(&stored);
  } catch (const std::exception& e) {
    std::fprintf(log_, "devsim: a connection to the %s failed: %s\n", std::string(kJobPortName).c_str(), e.what());
    std::fflush(log_);
  }
}

void JobPort::Refuse(const platform::UniqueFd& connection, std::size_t limit) noexcept {
  std::fprintf(log_, "devsim: %s: a connection from %s refused: the most at once (%zu) are being served\n",
               std::string(kJobPortName).c_str(), PeerName(connection.get()).c_str(), limit);
  std::fflush(log_);
}

}  // namespace devsim
