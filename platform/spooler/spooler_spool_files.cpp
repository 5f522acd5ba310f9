#include "spooler_spool_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
  *file = std::move(fd);
  *path = FromPath(native);
  return ERROR_SUCCESS;
}

void RemoveSpoolFile(std::u16string_view path) {
  if (!path.empty()) ::unlink(ToPath(path).c_str());
}

}  // namespace platform::internal::spooler
