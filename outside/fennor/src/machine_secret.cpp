// The secret file is the one thing that keeps stored passwords private, so it
// is handled strictly:
//   * the folder is made 0700 and must be a real folder of this user, not a
//     link (a planted link would send the secret elsewhere);
//   * the file is opened with O_NOFOLLOW and must be a regular file of this
//     user, readable by nobody else, of exactly 32 bytes; anything else is
//     refused rather than repaired, since it was not written by this codec;
//   * a new secret is written whole to a private temporary file and then
//     linked into place, which fails if the name exists: two processes making
//     the secret at once both end up reading the one that won, and nobody ever
//     reads a half-written file.
#include "machine_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "crypto.h"
#include "export_boundary.h"
#include "platform/base/machine_root.h"

namespace fennor {
namespace {

namespace fs = std::filesystem;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool PrivateFolder(const fs::path& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

enum class ReadOutcome { kRead, kMissing, kRefused };

ReadOutcome ReadSecret(const fs::path& file, std::string& secret) {
  FileDescriptor fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return errno == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kRefused;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0 || info.st_size != static_cast<off_t>(kMachineSecretBytes)) {
    return ReadOutcome::kRefused;
  }
  secret.assign(kMachineSecretBytes, '\0');
  std::size_t done = 0;
  while (done < secret.size()) {
    const ssize_t got = read(fd.get(), secret.data() + done, secret.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      Wipe(secret.data(), secret.size());
      return ReadOutcome::kRefused;
    }
    done += static_cast<std::size_t>(got);
  }
  return ReadOutcome::kRead;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Writes a fresh secret under a temporary name and links it to `file`. False
// only when the secret could not be written; losing the race to another
// process is success, since its secret is then in place.
bool MakeSecret(const fs::path& folder, const fs::path& file) {
  auto secret = RandomBytes(kMachineSecretBytes);
  auto tag = RandomBytes(8);
  if (!secret || !tag) return false;
  const fs::path temporary = folder / ("secret." + LowerHex(*tag) + ".new");
  bool placed = false;
  {
    FileDescriptor fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() >= 0 && WriteAll(fd.get(), *secret) && fsync(fd.get()) == 0) {
      placed = link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST;
    }
  }
  unlink(temporary.c_str());
  Wipe(secret->data(), secret->size());
  return placed;
}

}  // namespace

std::optional<std::string> LoadMachineSecret() {
  const fs::path folder = platform::MachineRoot() / "fennor";
  if (!platform::EnsureDirectory(folder, 0700) || !PrivateFolder(folder)) return std::nullopt;
  const fs::path file = folder / "secret";
  std::string secret;
  switch (ReadSecret(file, secret)) {
    case ReadOutcome::kRead:
      return secret;
    case ReadOutcome::kRefused:
      return std::nullopt;
    case ReadOutcome::kMissing:
      break;
  }
  if (!MakeSecret(folder, file)) return std::nullopt;
  if (ReadSecret(file, secret) != ReadOutcome::kRead) return std::nullopt;
  return secret;
}

}  // namespace fennor
