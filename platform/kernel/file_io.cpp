#include "platform/kernel/file_io.h"
#include "platform/kernel/named_pipe.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"

namespace platform {
namespace {

using internal::GuardExport;
using internal::SetLastErrorFromErrno;
using internal::SetLastErrorFromPathErrno;

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

HANDLE FailHandle(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

// Owns a POSIX descriptor for the length of one call.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  // Takes `fd` in place of the one held; errno stays as the call that made `fd` left it.
  void reset(int fd) {
    if (fd_ >= 0) {
      int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The path argument of a call by path: null is a bad parameter, and an empty
// path names no file, as Windows answers both.
std::optional<std::filesystem::path> PathArgument(LPCWSTR wide_path) {
  if (!wide_path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  if (*wide_path == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return ToPath(wide_path);
}

// ---------------------------------------------------------------------------
// Share-mode marks (see file_io.h). Each mark is one byte far past any file's
// data, above the lock bytes that databases use (SQLite's sit at 1 GiB).
//
//   kMarkBase + 0   a handle reads          kMarkBase + 2   a handle refuses readers
//   kMarkBase + 1   a handle writes         kMarkBase + 3   a handle refuses writers

constexpr off_t kMarkBase = 0x7FFFFFFFFFFFFF00;

enum Mark : int { kReads = 0, kWrites = 1, kRefusesReaders = 2, kRefusesWriters = 3 };

struct ShareIntent {
  bool reads = false;
  bool writes = false;
  bool refuses_readers = false;
  bool refuses_writers = false;
};

// What a handle with the intent marks, and whose mark on another handle
// conflicts with it.
struct ShareRule {
  bool ShareIntent::*applies;
  Mark sets;
  Mark conflicts_with;
};
constexpr ShareRule kShareRules[] = {
    {&ShareIntent::reads, kReads, kRefusesReaders},
    {&ShareIntent::writes, kWrites, kRefusesWriters},
    {&ShareIntent::refuses_readers, kRefusesReaders, kReads},
    {&ShareIntent::refuses_writers, kRefusesWriters, kWrites},
};

struct flock MarkLock(short type, Mark mark) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkBase + mark;
  lock.l_len = 1;
  return lock;
}

// True when another open file description holds `mark`. A write-lock probe
// conflicts with every shared mark but those of `fd` itself.
bool OtherHandleHolds(int fd, Mark mark) {
  struct flock probe = MarkLock(F_WRLCK, mark);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;  // a file system without locks checks nothing
  return probe.l_type != F_UNLCK;
}

// Marks the handle's intent, then looks for a conflicting mark of another
// handle. FALSE with ERROR_SHARING_VIOLATION on a conflict.
BOOL ApplyShareMode(int fd, const ShareIntent& intent, bool can_mark) {
  if (can_mark) {
    for (const auto& rule : kShareRules) {
      if (!(intent.*rule.applies)) continue;
      struct flock lock = MarkLock(F_RDLCK, rule.sets);
      ::fcntl(fd, F_OFD_SETLK, &lock);  // a shared mark never conflicts; a file system without locks keeps none
    }
  }
  for (const auto& rule : kShareRules) {
    if ((intent.*rule.applies) && OtherHandleHolds(fd, rule.conflicts_with)) return Fail(ERROR_SHARING_VIOLATION);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// The file kernel object.

class FileObject final : public StreamObject {
 public:
  FileObject(int fd, DWORD access) : fd_(fd), access_(access) {}
  ~FileObject() override { ::close(fd_); }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd() const { return fd_; }
  bool can_read() const { return (access_ & GENERIC_READ) != 0; }
  bool can_write() const { return (access_ & GENERIC_WRITE) != 0; }

  void DeleteOnClose(std::filesystem::path absolute_path, const struct stat& st) {
    delete_path_ = std::move(absolute_path);
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }

  BOOL Read(std::span<std::byte> buffer, DWORD& done) override {
    done = 0;
    if (!can_read()) return Fail(ERROR_ACCESS_DENIED);
    // A regular file gives all it has; the loop covers signals and the
    // per-call limit of read(2).
    while (done < buffer.size()) {
      ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return SetLastErrorFromErrno();
      }
      if (n == 0) break;
      done += static_cast<DWORD>(n);
    }
    return TRUE;
  }

  BOOL Write(std::span<const std::byte> data, DWORD& done) override {
    done = 0;
    if (!can_write()) return Fail(ERROR_ACCESS_DENIED);
    while (done < data.size()) {
      ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return SetLastErrorFromErrno();
      }
      done += static_cast<DWORD>(n);
    }
    return TRUE;
  }

  BOOL Flush() override {
    if (!can_write()) return Fail(ERROR_ACCESS_DENIED);
    // Devices such as /dev/null have nothing to flush.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return SetLastErrorFromErrno();
    return TRUE;
  }

  // The descriptor itself closes when the last user lets go of the object
  // (the destructor), so a thread still inside ReadFile never sees its
  // descriptor number reused.
  BOOL Close() override {
    if (delete_path_.empty()) return TRUE;
    // Only the file this handle opened goes: a file renamed over its name
    // since then is someone else's.
    struct stat now {};
    if (::lstat(delete_path_.c_str(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_) {
      ::unlink(delete_path_.c_str());
    }
    return TRUE;
  }

 private:
  int fd_;
  DWORD access_;
  std::filesystem::path delete_path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

std::shared_ptr<FileObject> LookupFile(HANDLE handle) { return LookupHandleAs<FileObject>(handle); }

// ---------------------------------------------------------------------------
// Opening.

struct OpenRequest {
  DWORD access;
  DWORD share_mode;
  DWORD disposition;
  DWORD flags;
  bool private_file;  // refuse links, regular files only, new files 0600
};

constexpr DWORD kKnownAccess = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kKnownShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the file once with the access mode the request needs. A handle that
// writes opens read-write where it may, because its share marks need a readable
// descriptor; `can_mark` turns false when only write-only is allowed.
int OpenOnce(const std::filesystem::path& path, const OpenRequest& request, int create_flags, mode_t mode,
             bool& can_mark) {
  int base = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | create_flags;  // O_NONBLOCK: a planted FIFO must not hang the open
  if (request.private_file) base |= O_NOFOLLOW;
  if (request.flags & FILE_FLAG_WRITE_THROUGH) base |= O_DSYNC;
  bool reads = request.access & GENERIC_READ;
  bool writes = (request.access & GENERIC_WRITE) || request.disposition == CREATE_ALWAYS;
  can_mark = true;
  if (!writes) return ::open(path.c_str(), O_RDONLY | base, mode);
  int fd = ::open(path.c_str(), O_RDWR | base, mode);
  if (fd >= 0 || errno != EACCES || reads) return fd;
  can_mark = false;
  return ::open(path.c_str(), O_WRONLY | base, mode);
}

HANDLE OpenFile(std::u16string_view wide_path, const OpenRequest& request) {
  if (wide_path.empty()) return FailHandle(ERROR_PATH_NOT_FOUND);
  if (wide_path.find(u'\0') != std::u16string_view::npos) return FailHandle(ERROR_INVALID_NAME);
  if ((request.access & ~kKnownAccess) || (request.share_mode & ~kKnownShare)) {
    return FailHandle(ERROR_INVALID_PARAMETER);
  }
  if (request.disposition < CREATE_NEW || request.disposition > TRUNCATE_EXISTING) {
    return FailHandle(ERROR_INVALID_PARAMETER);
  }
  if (request.disposition == TRUNCATE_EXISTING && !(request.access & GENERIC_WRITE)) {
    return FailHandle(ERROR_INVALID_PARAMETER);
  }
  if (request.flags & FILE_FLAG_OVERLAPPED) return FailHandle(ERROR_NOT_SUPPORTED);

  const std::filesystem::path path = ToPath(wide_path);
  mode_t mode = request.private_file ? 0600 : 0666;
  if (request.flags & FILE_ATTRIBUTE_READONLY) mode &= ~0222;

  // Create-or-open is done as an exclusive create first and a plain open
  // second, so the call knows whether the file was there (Windows reports it)
  // without a window in which another process could slip a file in.
  bool can_mark = true;
  bool existed = false;
  UniqueFd fd;
  switch (request.disposition) {
    case CREATE_NEW:
      fd.reset(OpenOnce(path, request, O_CREAT | O_EXCL, mode, can_mark));
      if (!fd && errno == EEXIST) return FailHandle(ERROR_FILE_EXISTS);
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      fd.reset(OpenOnce(path, request, 0, mode, can_mark));
      existed = true;
      break;
    default:  // CREATE_ALWAYS, OPEN_ALWAYS
      // A file that comes and goes between the two opens is tried again, a
      // few times; a dangling link (which exists and cannot be opened) fails.
      for (int attempt = 0; attempt < 4; ++attempt) {
        fd.reset(OpenOnce(path, request, O_CREAT | O_EXCL, mode, can_mark));
        if (fd || errno != EEXIST) break;
        fd.reset(OpenOnce(path, request, 0, mode, can_mark));
        existed = true;
        if (fd || errno != ENOENT) break;
      }
      break;
  }
  if (!fd) {
    SetLastErrorFromPathErrno(errno, path);
    return INVALID_HANDLE_VALUE;
  }

  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return (SetLastErrorFromErrno(), INVALID_HANDLE_VALUE);
  // Folders do not open, as on Windows without backup semantics. Of the other
  // kinds only character devices (/dev/null) open, and never as a private
  // file; a FIFO or socket planted in a file's place never does.
  bool openable = S_ISREG(st.st_mode) || (!request.private_file && S_ISCHR(st.st_mode));
  if (!openable) return FailHandle(ERROR_ACCESS_DENIED);
  if (int fl = ::fcntl(fd.get(), F_GETFL); fl >= 0) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);

  // Share modes guard a file's data; a device such as /dev/null has none to
  // guard, as Windows' NUL never refuses a second open.
  ShareIntent intent;
  intent.reads = request.access & GENERIC_READ;
  intent.writes = request.access & GENERIC_WRITE;
  if ((intent.reads || intent.writes) && S_ISREG(st.st_mode)) {
    intent.refuses_readers = !(request.share_mode & FILE_SHARE_READ);
    intent.refuses_writers = !(request.share_mode & FILE_SHARE_WRITE);
    if (!ApplyShareMode(fd.get(), intent, can_mark)) return INVALID_HANDLE_VALUE;
  }

  // Truncation waits for the share check, so a refused open never empties a
  // file another handle protects.
  bool truncates = request.disposition == CREATE_ALWAYS || request.disposition == TRUNCATE_EXISTING;
  if (existed && truncates && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) {
    return (SetLastErrorFromErrno(), INVALID_HANDLE_VALUE);
  }
  // The umask may only take bits away; a private file is exactly 0600.
  if (!existed && request.private_file) ::fchmod(fd.get(), mode);

  auto file = std::make_shared<FileObject>(fd.release(), request.access);
  if (request.flags & FILE_FLAG_DELETE_ON_CLOSE) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    file->DeleteOnClose(ec ? path : absolute, st);
  }
  HANDLE handle = InsertHandle(std::move(file));
  bool reports_existing = request.disposition == CREATE_ALWAYS || request.disposition == OPEN_ALWAYS;
  SetLastError(existed && reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// ---------------------------------------------------------------------------
// File position.

// Moves the position of `file` by `distance` from `method`'s origin, to at most
// `limit`. The new position, or nullopt with the last error set (the position
// then stays where it was).
std::optional<std::int64_t> MovePointer(const FileObject& file, std::int64_t distance, DWORD method,
                                        std::int64_t limit) {
  std::int64_t origin = 0;
  switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT:
      origin = ::lseek(file.fd(), 0, SEEK_CUR);
      if (origin < 0) return (SetLastErrorFromErrno(), std::nullopt);
      break;
    case FILE_END: {
      struct stat st {};
      if (::fstat(file.fd(), &st) != 0) return (SetLastErrorFromErrno(), std::nullopt);
      origin = st.st_size;
      break;
    }
    default: return (SetLastError(ERROR_INVALID_PARAMETER), std::nullopt);
  }
  std::int64_t target = 0;
  if (__builtin_add_overflow(origin, distance, &target)) return (SetLastError(ERROR_INVALID_PARAMETER), std::nullopt);
  if (target < 0) return (SetLastError(ERROR_NEGATIVE_SEEK), std::nullopt);
  if (target > limit) return (SetLastError(ERROR_INVALID_PARAMETER), std::nullopt);
  if (::lseek(file.fd(), target, SEEK_SET) < 0) return (SetLastErrorFromErrno(), std::nullopt);
  return target;
}

std::optional<std::int64_t> FileSize(const FileObject& file) {
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) return (SetLastErrorFromErrno(), std::nullopt);
  return st.st_size;
}

// ---------------------------------------------------------------------------
// Facts and times.

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr std::uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFull;

ULONGLONG FileTimeValue(const FILETIME& t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME FileTimeOf(ULONGLONG value) {
  return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

FILETIME FileTimeOf(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

std::optional<FileFacts> FactsFromStatx(int folder_fd, const char* name, int flags) {
  struct statx sx {};
  if (::statx(folder_fd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return std::nullopt;
  FileFacts facts;
  facts.attributes = FileAttributesFromMode(sx.stx_mode);
  facts.size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;  // Windows reports no size for a folder
  facts.creation = FileTimeOf((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
  facts.last_access = FileTimeOf(sx.stx_atime);
  facts.last_write = FileTimeOf(sx.stx_mtime);
  return facts;
}

// Civil dates in the proleptic Gregorian calendar, as days since 1970-01-01
// (H. Hinnant's algorithms: eras of 400 years, March-based years).
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

constexpr CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr std::int64_t kDaysFrom1601To1970 = -DaysFromCivil(1601, 1, 1);
static_assert(kDaysFrom1601To1970 * 86'400 == kSecondsFrom1601To1970);

constexpr bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// ---------------------------------------------------------------------------
// Copying, for CopyFileW and moves across file systems.

// Copies the regular file `from` to `to`: into a temporary file beside the
// target first, which then takes the target's name in one step, so a reader
// or a crash sees the old target or the whole new one. `replace` false keeps
// an existing target (EEXIST). FALSE with the last error set on failure.
BOOL CopyRegularFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replace,
                     bool write_through) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!in) return SetLastErrorFromPathErrno(errno, from);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return SetLastErrorFromErrno();
  if (!S_ISREG(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);

  std::filesystem::path folder = to.parent_path();
  std::string staging = ((folder.empty() ? std::filesystem::path(".") : folder) / ".norvane-copy-XXXXXX").string();
  UniqueFd out(::mkostemp(staging.data(), O_CLOEXEC));
  if (!out) return SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);

  auto abandon = [&](int err) {
    ::unlink(staging.c_str());
    return SetLastErrorFromErrno(err);
  };
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon(errno);
    if (n == 0) break;
    for (ssize_t put = 0; put < n;) {
      ssize_t w = ::write(out.get(), buffer.data() + put, static_cast<std::size_t>(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return abandon(errno);
      put += w;
    }
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::fchmod(out.get(), st.st_mode & 07777);
  ::futimens(out.get(), times);
  if (write_through && ::fsync(out.get()) != 0) return abandon(errno);
  if (::close(out.release()) != 0) return abandon(errno);

  int published = replace ? ::rename(staging.c_str(), to.c_str())
                          : ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (published != 0 && !replace && errno == EINVAL) {
    // A file system without no-replace renames: a hard link is just as exclusive.
    published = ::link(staging.c_str(), to.c_str());
    if (published == 0) ::unlink(staging.c_str());
  }
  if (published != 0) return abandon(errno);
  return TRUE;
}

// Makes the entries of `path`'s folder durable (MOVEFILE_WRITE_THROUGH).
void SyncFolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace

HANDLE OpenPrivateFile(std::u16string_view path, DWORD access, DWORD share_mode, DWORD disposition,
                       DWORD flags_and_attributes) {
  return GuardExport(INVALID_HANDLE_VALUE, [&] {
    return OpenFile(path, {access, share_mode, disposition, flags_and_attributes, true});
  });
}

FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  __int128 ticks = (static_cast<__int128>(seconds) + kSecondsFrom1601To1970) * kTicksPerSecond + nanoseconds / 100;
  if (ticks < 0) ticks = 0;
  if (ticks > static_cast<__int128>(kLargestFileTime)) ticks = kLargestFileTime;
  return FileTimeOf(static_cast<ULONGLONG>(ticks));
}

DWORD FileAttributesFromMode(mode_t mode) {
  if (S_ISDIR(mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return (mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

std::optional<FileFacts> QueryFileFacts(int folder_fd, const char* name) {
  auto facts = FactsFromStatx(folder_fd, name, 0);
  if (!facts && errno == ENOENT) facts = FactsFromStatx(folder_fd, name, AT_SYMLINK_NOFOLLOW);
  return facts;
}

}  // namespace platform

using namespace platform;

extern "C" {

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (!lpFileName) return FailHandle(ERROR_INVALID_PARAMETER);
  if (hTemplateFile && hTemplateFile != INVALID_HANDLE_VALUE) return FailHandle(ERROR_NOT_SUPPORTED);
  // "\\X\pipe\NAME" opens the client end of a named pipe (named_pipe.h).
  if (HANDLE pipe; internal::OpenNamedPipeIfPipeName(lpFileName, dwDesiredAccess, &pipe)) return pipe;
  return GuardExport(INVALID_HANDLE_VALUE, [&] {
    return OpenFile(WideView(lpFileName),
                    {dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes, false});
  });
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  if (lpOverlapped || !lpNumberOfBytesRead || (!lpBuffer && nNumberOfBytesToRead)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  auto stream = LookupHandleAs<StreamObject>(hFile);
  if (!stream) return FALSE;
  DWORD done = 0;
  BOOL ok = stream->Read({static_cast<std::byte*>(lpBuffer), nNumberOfBytesToRead}, done);
  *lpNumberOfBytesRead = done;
  return ok;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  if (lpOverlapped || !lpNumberOfBytesWritten || (!lpBuffer && nNumberOfBytesToWrite)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  auto stream = LookupHandleAs<StreamObject>(hFile);
  if (!stream) return FALSE;
  DWORD done = 0;
  BOOL ok = stream->Write({static_cast<const std::byte*>(lpBuffer), nNumberOfBytesToWrite}, done);
  *lpNumberOfBytesWritten = done;
  return ok;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto stream = LookupHandleAs<StreamObject>(hFile);
  return stream ? stream->Flush() : FALSE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = LookupFile(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  std::int64_t distance = lDistanceToMove;
  std::int64_t limit = INT64_MAX;
  if (lpDistanceToMoveHigh) {
    distance = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                         static_cast<DWORD>(lDistanceToMove));
  } else {
    limit = 0xFFFFFFFFll;
  }
  auto position = MovePointer(*file, distance, dwMoveMethod, limit);
  if (!position) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(*position >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(*position & 0xFFFFFFFFu);
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  auto position = MovePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod, INT64_MAX);
  if (!position) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = *position;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = LookupFile(hFile);
  if (!file) return INVALID_FILE_SIZE;
  auto size = FileSize(*file);
  if (!size) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(*size) >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(*size & 0xFFFFFFFFu);
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  auto size = FileSize(*file);
  if (!size) return FALSE;
  lpFileSize->QuadPart = *size;
  return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->can_write()) return Fail(ERROR_ACCESS_DENIED);
  off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->fd(), position) != 0) return SetLastErrorFromErrno();
  return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  auto facts = FactsFromStatx(file->fd(), "", AT_EMPTY_PATH);
  if (!facts) return SetLastErrorFromErrno();
  if (lpCreationTime) *lpCreationTime = facts->creation;
  if (lpLastAccessTime) *lpLastAccessTime = facts->last_access;
  if (lpLastWriteTime) *lpLastWriteTime = facts->last_write;
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  return GuardExport(FALSE, [&] {
    auto path = PathArgument(lpFileName);
    if (!path) return FALSE;
    // unlink refuses a folder (EISDIR), which Windows answers with ERROR_ACCESS_DENIED.
    if (::unlink(path->c_str()) != 0) return SetLastErrorFromPathErrno(errno, *path);
    return TRUE;
  });
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  constexpr DWORD kKnownFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
  if ((dwFlags & ~kKnownFlags) || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  return GuardExport(FALSE, [&] {
    auto from = PathArgument(lpExistingFileName);
    if (!from) return FALSE;
    auto to = PathArgument(lpNewFileName);
    if (!to) return FALSE;
    struct stat st {};
    if (::lstat(from->c_str(), &st) != 0) return SetLastErrorFromPathErrno(errno, *from);

    const bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    const bool write_through = dwFlags & MOVEFILE_WRITE_THROUGH;
    int moved = replace ? ::rename(from->c_str(), to->c_str())
                        : ::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE);
    if (moved != 0 && !replace && errno == EINVAL) {
      // A file system without no-replace renames: check, then rename.
      struct stat target {};
      if (::lstat(to->c_str(), &target) == 0) return Fail(ERROR_ALREADY_EXISTS);
      moved = ::rename(from->c_str(), to->c_str());
    }
    if (moved != 0 && errno == EXDEV) {
      if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(st.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
      if (!CopyRegularFile(*from, *to, replace, write_through)) {
        // CopyRegularFile speaks for the target; a move reports an existing one as Windows does.
        if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) {
          SetLastError(ERROR_ALREADY_EXISTS);
        }
        return FALSE;
      }
      if (::unlink(from->c_str()) != 0) return SetLastErrorFromErrno();
      moved = 0;
    }
    if (moved != 0) return SetLastErrorFromPathErrno(errno, *to);
    if (write_through) {
      SyncFolderOf(*to);
      if (from->parent_path() != to->parent_path()) SyncFolderOf(*from);
    }
    return TRUE;
  });
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  return GuardExport(FALSE, [&] {
    auto from = PathArgument(lpExistingFileName);
    if (!from) return FALSE;
    auto to = PathArgument(lpNewFileName);
    if (!to) return FALSE;
    if (CopyRegularFile(*from, *to, !bFailIfExists, false)) return TRUE;
    if (GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  });
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  return GuardExport(FALSE, [&] {
    auto path = PathArgument(lpPathName);
    if (!path) return FALSE;
    // A missing parent is a missing path, never a missing file.
    if (::mkdir(path->c_str(), 0777) != 0) return SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
    return TRUE;
  });
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  return GuardExport(FALSE, [&] {
    auto path = PathArgument(lpPathName);
    if (!path) return FALSE;
    if (::rmdir(path->c_str()) == 0) return TRUE;
    int err = errno;
    struct stat st {};
    // rmdir says ENOTDIR both for a file named and for a file on the way;
    // Windows answers the first with ERROR_DIRECTORY.
    if (err == ENOTDIR && ::lstat(path->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    if (err == EEXIST) err = ENOTEMPTY;
    return SetLastErrorFromPathErrno(err, *path);
  });
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  return GuardExport(INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
    auto path = PathArgument(lpFileName);
    if (!path) return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) {
      SetLastErrorFromPathErrno(errno, *path);
      return INVALID_FILE_ATTRIBUTES;
    }
    return FileAttributesFromMode(st.st_mode);
  });
}

LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  if (!lpFileTime1 || !lpFileTime2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ULONGLONG a = FileTimeValue(*lpFileTime1);
  ULONGLONG b = FileTimeValue(*lpFileTime2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) return Fail(ERROR_INVALID_PARAMETER);
  ULONGLONG ticks = FileTimeValue(*lpFileTime);
  if (ticks > kLargestFileTime) return Fail(ERROR_INVALID_PARAMETER);
  const std::int64_t days_since_1601 = static_cast<std::int64_t>(ticks / kTicksPerDay);
  const std::int64_t tick_of_day = static_cast<std::int64_t>(ticks % kTicksPerDay);
  const std::int64_t days_since_1970 = days_since_1601 - kDaysFrom1601To1970;
  const CivilDate date = CivilFromDays(days_since_1970);
  const std::int64_t millisecond_of_day = tick_of_day / 10'000;
  lpSystemTime->wYear = static_cast<WORD>(date.year);
  lpSystemTime->wMonth = static_cast<WORD>(date.month);
  // 1601-01-01 was a Monday; Sunday is 0.
  lpSystemTime->wDayOfWeek = static_cast<WORD>((days_since_1601 + 1) % 7);
  lpSystemTime->wDay = static_cast<WORD>(date.day);
  lpSystemTime->wHour = static_cast<WORD>(millisecond_of_day / 3'600'000);
  lpSystemTime->wMinute = static_cast<WORD>(millisecond_of_day / 60'000 % 60);
  lpSystemTime->wSecond = static_cast<WORD>(millisecond_of_day / 1'000 % 60);
  lpSystemTime->wMilliseconds = static_cast<WORD>(millisecond_of_day % 1'000);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
  const SYSTEMTIME& t = *lpSystemTime;
  bool valid = t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
               t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
               t.wMilliseconds < 1000;
  if (!valid) return Fail(ERROR_INVALID_PARAMETER);
  const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysFrom1601To1970;
  const std::int64_t milliseconds =
      ((static_cast<std::int64_t>(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  *lpFileTime = FileTimeOf(static_cast<ULONGLONG>(days * kTicksPerDay + milliseconds * 10'000));
  return TRUE;
}

}  // extern "C"
