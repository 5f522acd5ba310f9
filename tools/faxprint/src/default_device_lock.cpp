// The default device's lock: flock on a file of the machine root.
#include "default_device_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace faxprint {

platform::UniqueFd LockDefaultDevice(const std::filesystem::path& machine_root, std::string& error) {
  const auto path = machine_root / "default-device.lock";
  platform::UniqueFd lock(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return lock;
  }
  // The holder is a job, bounded by its own limits; a holder that dies
  // lets go with its descriptors.
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error = "cannot lock " + path.string() + ": " + std::strerror(errno);
    return platform::UniqueFd();
  }
  return lock;
}

}  // namespace faxprint
