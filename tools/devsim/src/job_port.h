// JobPort: the device's raw job port. One connection carries one job: the
// sender writes the PJL job stream and closes. Each job is stored in the job
// store as
//
//   job.pjl       the stream as it came (the bytes received, when the receive failed)
//   lines.txt     its PJL lines, one per line           } when the stream parses
//   page-NNN.tif  each page, and page-NNN.png           }   (see pjldump/job_files.h)
//   result.txt    "ok", or one line per fault: the receive's, the parse error
//                 with its byte offset, each page that does not decode, the
//                 job limit reached; then a "note: " line for each page kept
//                 as it came because it is too large to write back
//
// A connection that closes without sending a byte is not a job.
//
// With DEVSIM_HOLD_JOBS set in its environment (only tests set it) the
// simulator is a device that takes a connection and reads none of it until
// it is stopped: a job then stays being delivered for as long as a test
// needs to catch it there, however fast the machine is.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bounded_receive.h"
#include "fixture.h"
#include "job_store.h"
#include "listener.h"

namespace devsim {

// The name the job port's messages go by.
inline constexpr std::string_view kJobPortName = "job port";

// The environment variable that makes the job port hold its connections.
inline constexpr const char* kHoldJobsVariable = "DEVSIM_HOLD_JOBS";

// What became of one stored job.
struct StoredJob {
  std::filesystem::path folder;
  std::vector<std::string> faults;  // empty for a job that is ok
  std::vector<std::string> notes;   // pages kept as they came
};

// StoreJob takes one received stream apart and stores it as a job. Never
// throws; false with `error` set when the job could not be stored at all.
// `fixture` (may be null) holds the device's users, whose passwords check a
// job's digest (job_digest_check.h).
bool StoreJob(JobStore& store, const Received& received, const ReceiveLimits& limits, StoredJob& stored,
              std::string& error, const Fixture* fixture = nullptr) noexcept;

class JobPort final : public ConnectionHandler {
 public:
  // Called after each job, e.g. to end the simulator after one: with the
  // stored job, or nullptr when it could not be stored (the log says why).
  // It may be called from several threads at once.
  using JobStoredCallback = std::function<void(const StoredJob*)>;

  // `log` gets one line per job (and per job that could not be stored).
  // With `hold`, each connection is left unread until the stop descriptor
  // becomes readable, and then received as any job is on a stop.
  // `fixture` (when given) is read for each job, as the web side reads it
  // for each request: its users check the job's digest.
  JobPort(JobStore& store, ReceiveLimits limits, std::FILE* log, JobStoredCallback on_stored, bool hold = false,
          std::optional<std::filesystem::path> fixture = std::nullopt)
      : store_(store), limits_(limits), log_(log), on_stored_(std::move(on_stored)), hold_(hold),
        fixture_(std::move(fixture)) {}

  void Serve(platform::UniqueFd connection, int stop_fd) noexcept override;
  void Refuse(const platform::UniqueFd& connection, std::size_t limit) noexcept override;

 private:
  JobStore& store_;
  ReceiveLimits limits_;
  std::FILE* log_;
  JobStoredCallback on_stored_;
  bool hold_;
  std::optional<std::filesystem::path> fixture_;
};

}  // namespace devsim
