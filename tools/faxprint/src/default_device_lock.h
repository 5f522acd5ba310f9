// The embedded default device is one per machine root: its queue points at
// the simulator of the job being printed. Jobs on the default device take
// this lock for as long as they run, one after another, so that no job
// re-points the queue while another job's spooler side still delivers
// through it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/unique_fd.h"

namespace faxprint {

// LockDefaultDevice waits until no other job of the machine root holds the
// lock and takes it; it is released when the descriptor is closed or the
// process ends, however it ends. An empty descriptor with `error` set when
// the lock file cannot be had.
platform::UniqueFd LockDefaultDevice(const std::filesystem::path& machine_root, std::string& error);

}  // namespace faxprint
