#include "spooler_spool_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "errno_map.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"

namespace platform::internal::spooler {

DWORD CreateSpoolFile(DWORD job_id, UniqueFd* file, std::u16string* path) {
  auto folder = GetMachineFolder(MachineFolder::kSpool);
  if (!folder) return GetLastError();
  char name[32];
  std::snprintf(name, sizeof(name), "%05u.SPL", static_cast<unsigned>(job_id));
  std::filesystem::path native = *folder / name;

  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd fd(::open(native.c_str(), kFlags, 0600));
  if (!fd && errno == EEXIST) {
    // Job ids are never reused within one spooler.db, so a file of this name
    // belongs to a database that is gone. unlink removes the name itself (a
    // planted link included, never what it points to); then the exclusive
    // open decides again.
    ::unlink(native.c_str());
    fd = UniqueFd(::open(native.c_str(), kFlags, 0600));
  }
  if (!fd) return Win32ErrorFromPathErrno(errno, native);
  // Nobody else can have the new file open yet, so the lock is granted.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    DWORD code = Win32ErrorFromErrno(errno);
    ::unlink(native.c_str());
    return code;
  }
  *file = std::move(fd);
  *path = FromPath(native);
  return ERROR_SUCCESS;
}

void RemoveSpoolFile(std::u16string_view path) {
  if (!path.empty()) ::unlink(ToPath(path).c_str());
}

bool SpoolFileHasWriter(std::u16string_view path) {
  if (path.empty()) return false;
  UniqueFd fd(::open(ToPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return false;
  // A second open file description conflicts with the writer's lock even
  // within the writer's own process. Closing the descriptor drops ours.
  return ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

std::vector<std::u16string> ListSpoolFiles() {
  std::vector<std::u16string> files;
  auto folder = GetMachineFolder(MachineFolder::kSpool);
  if (!folder) return files;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(*folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.ends_with(".SPL") && entry.is_regular_file(ignored)) {
      files.push_back(FromPath(entry.path()));
    }
  }
  return files;
}

}  // namespace platform::internal::spooler
