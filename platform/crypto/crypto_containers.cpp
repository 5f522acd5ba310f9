#include "crypto_containers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/crypto.h"
#include "platform/kernel/account.h"

namespace platform::internal::crypto {
namespace {

// A folder only this process's user may enter, made when missing. NB: an
// existing entry must be a real folder owned by this user; a symbolic link
// (or someone else's folder) planted in its place is refused instead of
// followed, which Windows' own container store never has to consider.
DWORD EnsurePrivateFolder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Win32ErrorFromErrno(errno);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Win32ErrorFromErrno(errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return ERROR_ACCESS_DENIED;
  // mkdir's mode passes through the umask; the folder must end up exactly private.
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return Win32ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

// A single path component: the account hive names are user names or SIDs,
// but nothing from outside may climb out of the store.
bool IsPlainName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." && name.find(u'/') == std::u16string_view::npos &&
         name.find(u'\0') == std::u16string_view::npos;
}

// The store's folder, made private on the way; nullopt with `error` set.
std::optional<std::filesystem::path> StoreFolder(ContainerStore store, DWORD& error) {
  std::filesystem::path folder = MachineRoot() / "crypto";
  error = EnsurePrivateFolder(folder);
  if (error != ERROR_SUCCESS) return std::nullopt;
  if (store == ContainerStore::kMachine) {
    folder /= "machine";
  } else {
    std::u16string hive = CurrentUserHiveName();
    if (!IsPlainName(hive)) {
      error = ERROR_INVALID_NAME;
      return std::nullopt;
    }
    folder /= "users";
    error = EnsurePrivateFolder(folder);
    if (error != ERROR_SUCCESS) return std::nullopt;
    folder /= ToPath(hive);
  }
  error = EnsurePrivateFolder(folder);
  if (error != ERROR_SUCCESS) return std::nullopt;
  return folder;
}

std::string RecordName(std::u16string_view name) {
  std::string folded = Utf16ToUtf8(ToLowerAscii(name));
  auto digest = Sha1(std::span(reinterpret_cast<const std::uint8_t*>(folded.data()), folded.size()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0xF]);
  }
  return hex;
}

// Writes all of `text` to `fd`; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

DWORD OpenKeyContainer(ContainerStore store, std::u16string_view name) {
  DWORD error = ERROR_SUCCESS;
  auto folder = StoreFolder(store, error);
  if (!folder) return error;
  struct stat st {};
  // lstat: whatever entry holds the record's name is the record; none is followed.
  if (::lstat((*folder / RecordName(name)).c_str(), &st) == 0) return ERROR_SUCCESS;
  return errno == ENOENT ? NTE_BAD_KEYSET : Win32ErrorFromErrno(errno);
}

DWORD CreateKeyContainer(ContainerStore store, std::u16string_view name) {
  DWORD error = ERROR_SUCCESS;
  auto folder = StoreFolder(store, error);
  if (!folder) return error;
  std::filesystem::path record = *folder / RecordName(name);
  int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? NTE_EXISTS : Win32ErrorFromErrno(errno);
  bool written = WriteAll(fd, Utf16ToUtf8(name) + "\n");
  int saved = errno;
  ::close(fd);
  if (!written) {
    // A container that could not be recorded whole is not made at all.
    ::unlink(record.c_str());
    return Win32ErrorFromErrno(saved);
  }
  return ERROR_SUCCESS;
}

}  // namespace platform::internal::crypto
