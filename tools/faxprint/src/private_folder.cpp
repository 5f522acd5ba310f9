// The private folder of one faxprint run.
#include "private_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace faxprint {
namespace {

constexpr char kFolderPrefix[] = "faxprint-";

// Removes the folders in `base` that a faxprint of this user made and no
// running faxprint holds. A folder without its lock is still being made (or
// is not one of ours) and is left alone.
void RemoveAbandonedFolders(const std::filesystem::path& base) {
  std::error_code code;
  for (std::filesystem::directory_iterator it(base, code), end; !code && it != end; it.increment(code)) {
    const auto& folder = it->path();
    if (!folder.filename().string().starts_with(kFolderPrefix)) continue;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    platform::UniqueFd lock(::open((folder / kOwnerLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

}  // namespace

std::optional<PrivateFolder> PrivateFolder::Create(std::string& error) {
  std::error_code code;
  auto base = std::filesystem::temp_directory_path(code);
  if (code) base = "/tmp";
  RemoveAbandonedFolders(base);
  std::string pattern = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a private folder in " + base.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // The lock gets its name only once it is held, so that no other faxprint
  // finds it free in between.
  const std::filesystem::path folder = pattern;
  const std::filesystem::path taking = folder / (std::string(kOwnerLockName) + ".new");
  platform::UniqueFd owner(::open(taking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!owner || ::flock(owner.get(), LOCK_EX | LOCK_NB) != 0 || ::rename(taking.c_str(), (folder / kOwnerLockName).c_str()) != 0) {
    error = "cannot hold the private folder " + folder.string() + ": " + std::strerror(errno);
    std::filesystem::remove_all(folder, code);
    return std::nullopt;
  }
  return PrivateFolder(folder, std::move(owner));
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace faxprint
