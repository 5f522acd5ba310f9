// JobStore: numbering, incoming folders and the rename that publishes a job.
#include "job_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>

namespace devsim {
namespace {

constexpr std::string_view kJobPrefix = "job-";
constexpr std::string_view kIncomingPattern = ".incoming-XXXXXX";
constexpr std::string_view kIncomingPrefix = ".incoming-";
// An incoming folder removed between its making and its lock is made again
// (a simulator starting beside took it for one left behind).
constexpr int kMaxIncomingAttempts = 8;
constexpr std::size_t kJobNumberDigits = 4;
// Names taken by someone else are skipped; this many in a row means
// something other than a race is wrong.
constexpr int kMaxTakenNames = 10000;

// The number of a "<prefix>NNNN" name; nullopt for any other name.
std::optional<std::size_t> NumberOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::size_t number = 0;
  const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (status != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// The folder's own descriptor, locked exclusively; an invalid one when
// another process holds the lock or the folder cannot be opened.
platform::UniqueFd LockFolder(const std::filesystem::path& folder) {
  platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) fd.Reset();
  return fd;
}

// Incoming folders whose writer is gone: a simulator killed in the middle
// of a job cannot remove its own.
void RemoveAbandonedIncoming(const std::filesystem::path& root) {
  std::error_code code;
  for (std::filesystem::directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
    if (!it->path().filename().string().starts_with(kIncomingPrefix)) continue;
    if (!it->is_directory(code) || it->is_symlink(code)) continue;
    if (platform::UniqueFd lock = LockFolder(it->path())) {
      std::error_code ignored;
      std::filesystem::remove_all(it->path(), ignored);
    }
  }
}

}  // namespace

std::string NumberedFolderName(std::string_view prefix, std::size_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < kJobNumberDigits) digits.insert(0, kJobNumberDigits - digits.size(), '0');
  return std::string(prefix) + digits;
}

std::string JobFolderName(std::size_t number) { return NumberedFolderName(kJobPrefix, number); }

IncomingJob::~IncomingJob() {
  if (committed_ || folder_.path().empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_.path(), ignored);
}

IncomingJob::IncomingJob(IncomingJob&& other) noexcept
    : folder_(std::exchange(other.folder_, pjldump::OutputFolder(std::filesystem::path()))),
      lock_(std::move(other.lock_)),
      committed_(other.committed_) {}

std::optional<JobStore> JobStore::Open(const std::filesystem::path& root, std::string& error,
                                       std::string_view prefix) {
  std::error_code code;
  const bool made = std::filesystem::create_directories(root, code);
  // A store made here is private whatever the umask.
  if (!code && made) std::filesystem::permissions(root, std::filesystem::perms::owner_all, code);
  if (code) {
    error = "cannot create " + root.string() + ": " + code.message();
    return std::nullopt;
  }
  RemoveAbandonedIncoming(root);
  std::size_t highest = 0;
  for (std::filesystem::directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
    if (auto number = NumberOf(it->path().filename().string(), prefix)) highest = std::max(highest, *number);
  }
  if (code) {
    error = "cannot read " + root.string() + ": " + code.message();
    return std::nullopt;
  }
  return JobStore(root, std::string(prefix), highest + 1);
}

std::optional<IncomingJob> JobStore::Begin(std::string& error) {
  for (int attempt = 0; attempt < kMaxIncomingAttempts; ++attempt) {
    std::string pattern = (root_ / std::string(kIncomingPattern)).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = "cannot create a folder in " + root_.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    platform::UniqueFd lock = LockFolder(pattern);
    struct stat st {};
    // A folder removed meanwhile has no links left.
    if (lock && ::fstat(lock.get(), &st) == 0 && st.st_nlink > 0) return IncomingJob(pattern, std::move(lock));
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
  }
  error = "cannot hold an incoming folder in " + root_.string();
  return std::nullopt;
}

std::optional<std::filesystem::path> JobStore::Commit(IncomingJob& job, std::string& error) {
  // A job (a fax and its sender's digest) stays private once named: the
  // folder is 0700 as mkdtemp made it, its files 0600.
  std::lock_guard lock(*numbering_);
  for (int attempt = 0; attempt < kMaxTakenNames; ++attempt) {
    const std::filesystem::path target = root_ / NumberedFolderName(prefix_, next_number_);
    // RENAME_NOREPLACE: a plain rename would replace an empty folder of the name.
    if (::renameat2(AT_FDCWD, job.folder_.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      job.committed_ = true;
      ++next_number_;
      return target;
    }
    if (errno != EEXIST) {
      error = "cannot name " + target.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    ++next_number_;
  }
  error = "no free job name in " + root_.string();
  return std::nullopt;
}

}  // namespace devsim
