// Files: CreateFileW and the calls on its handles, the calls the system makes
// on files and folders by path, and file times.
//
// Paths are native POSIX paths held in UTF-16 (platform::ToPath). A file
// handle is a kernel object of the handle table (platform/handle.h), never
// inherited by child processes (O_CLOEXEC); CloseHandle closes it.
//
// Share modes. Windows refuses an open whose access the share mode of a handle
// already open on the file does not allow, and an open whose share mode does
// not allow the access of such a handle (ERROR_SHARING_VIOLATION). Here every
// handle with read or write access marks what it does (reads, writes) and what
// it refuses (others reading: no FILE_SHARE_READ; others writing: no
// FILE_SHARE_WRITE) as shared byte-range locks of its open file description on
// four bytes far past any file's data, and an open that finds a conflicting
// mark of another handle fails. flock cannot serve here: it gives a file one
// shared-or-exclusive lock, which cannot say "readers welcome, writers
// refused"; these locks (F_OFD_SETLK) have flock's owner (the open file
// description) and flock's release (on the last close of it).
// What the approximation covers:
//   - it is advisory: it holds between handles of this layer, in this process
//     and in others, never against programs that open the file by other means;
//   - an open marks first and checks then, so of two conflicting opens that
//     race, both may fail; an open is never granted against a mark that was
//     set before it checked;
//   - FILE_SHARE_DELETE is accepted and not enforced: a file can be deleted or
//     renamed while it is open, as POSIX allows;
//   - a write-only handle on a file this process may not read cannot set marks
//     (the locks need a readable descriptor); it still checks the others'.
// Handles without read or write access neither mark nor check, as on Windows;
// nor do handles on devices (/dev/null), which have no data to guard.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/types.h"
#include "platform/kernel/handle.h"

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
inline constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000u;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// The record of an overlapped request. Handles here are synchronous, so ReadFile
// and WriteFile accept only a null one; the record exists for their signatures.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

namespace platform {

// A kernel object that ReadFile, WriteFile and FlushFileBuffers drive: files
// here, and any other kind (pipes) that derives from it. Each call returns
// FALSE with the last error set on failure; `done` tells the bytes moved.
class StreamObject : public KernelObject {
 public:
  virtual BOOL Read(std::span<std::byte> buffer, DWORD& done) = 0;
  virtual BOOL Write(std::span<const std::byte> data, DWORD& done) = 0;
  virtual BOOL Flush() = 0;
};

// Opens or creates a file as CreateFileW does, for files that must not be
// reached through a planted link: a link as the last component is refused
// (ERROR_ACCESS_DENIED), only regular files open, and a file it creates is made
// 0600. Logs that exist only while their file is present open with
// OPEN_EXISTING; temporary files are made with CREATE_NEW in a private folder.
HANDLE OpenPrivateFile(std::u16string_view path, DWORD access, DWORD share_mode, DWORD disposition,
                       DWORD flags_and_attributes = FILE_ATTRIBUTE_NORMAL);

// FILETIME of a POSIX time: 100 ns ticks since 1601-01-01 UTC. Times before 1601
// give 0.
FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

// What WIN32_FIND_DATAW and the file calls tell of a file.
struct FileFacts {
  DWORD attributes = 0;
  ULONGLONG size = 0;
  FILETIME creation{};  // the birth time where the file system keeps one, else the change time
  FILETIME last_access{};
  FILETIME last_write{};
};
// The attributes Windows would show for a file of this mode: FILE_ATTRIBUTE_DIRECTORY
// for a folder; FILE_ATTRIBUTE_READONLY for a file its owner may not write;
// FILE_ATTRIBUTE_NORMAL for any other file.
DWORD FileAttributesFromMode(mode_t mode);
// Facts of `name` in the folder open as `folder_fd` (AT_FDCWD: relative to the
// working folder), following links; a dangling link tells of itself. nullopt
// with errno set when the file cannot be examined.
std::optional<FileFacts> QueryFileFacts(int folder_fd, const char* name);

}  // namespace platform

extern "C" {

// Opens or creates a file. Access: GENERIC_READ, GENERIC_WRITE, both, or 0
// (facts only). Attributes: FILE_ATTRIBUTE_READONLY makes a new file read-only;
// the others are accepted. Flags: FILE_FLAG_WRITE_THROUGH (synchronous data
// writes), FILE_FLAG_DELETE_ON_CLOSE (the file goes when this handle closes; a
// process that ends without closing leaves it), the access hints (accepted);
// FILE_FLAG_OVERLAPPED fails with ERROR_NOT_SUPPORTED. Folders do not open
// (ERROR_ACCESS_DENIED). Security attributes are accepted: handles are never
// inherited, and a new file gets the usual mode under the umask. A template
// handle fails with ERROR_NOT_SUPPORTED. On success the last error is
// ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS found the file, else
// ERROR_SUCCESS; on failure the result is INVALID_HANDLE_VALUE.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// Reads at the file position. At the end of a file the call succeeds with 0 bytes
// read, as for a synchronous file on Windows. lpOverlapped must be null.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);

// Moves the file position. Without lpDistanceToMoveHigh the distance is the
// signed 32-bit value and a position that does not fit 32 bits fails; with it the
// distance is the 64-bit value of both parts and *lpDistanceToMoveHigh receives
// the new position's high part. The result is the new position's low part, or
// INVALID_SET_FILE_POINTER; since that is also a valid low part, a successful
// call sets the last error to NO_ERROR. A position before the start fails with
// ERROR_NEGATIVE_SEEK and leaves the position where it was.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod);
// The file size's low part (high part into *lpFileSizeHigh when given), or
// INVALID_FILE_SIZE; a successful call sets the last error to NO_ERROR.
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
// Cuts or extends the file at the file position.
BOOL WINAPI SetEndOfFile(HANDLE hFile);
BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime);

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
// Renames a file or folder, atomically on one file system. Without
// MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS.
// Across file systems a file moves only with MOVEFILE_COPY_ALLOWED (else
// ERROR_NOT_SAME_DEVICE): it is copied beside the target under a temporary name,
// renamed into place and the source deleted, so the target is never half a file.
// MOVEFILE_WRITE_THROUGH returns only when the move is on the disk.
BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// Copies a file's data, mode and last-write time; the target appears whole or not
// at all. bFailIfExists with an existing target fails with ERROR_FILE_EXISTS.
BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);

// -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
// UTC calendar time of a FILETIME and back (years 1601 to 30827). The day of the
// week is filled in one direction and ignored in the other; a field out of
// range fails with ERROR_INVALID_PARAMETER.
BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);

}  // extern "C"
