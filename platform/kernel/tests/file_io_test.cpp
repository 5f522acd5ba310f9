#include "platform/kernel/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

constexpr DWORD kSentinel = 0xDEADBEEF;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::u16string W(const std::filesystem::path& path) { return FromPath(path); }

HANDLE Open(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition,
            DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(W(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Closes a handle at the end of a test's scope.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool exists_before;
  bool succeeds;
  DWORD last_error;
  std::string content_after;  // "" also for a file that was made
  bool exists_after;
};

TEST(CreateFile, DispositionsAnswerAsWindowsDoes) {
  const DispositionCase kCases[] = {
      {"CREATE_NEW, missing", CREATE_NEW, false, true, ERROR_SUCCESS, "", true},
      {"CREATE_NEW, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old", true},
      {"CREATE_ALWAYS, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, "", true},
      {"CREATE_ALWAYS, existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "", true},
      {"OPEN_EXISTING, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "", false},
      {"OPEN_EXISTING, existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old", true},
      {"OPEN_ALWAYS, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, "", true},
      {"OPEN_ALWAYS, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old", true},
      {"TRUNCATE_EXISTING, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "", false},
      {"TRUNCATE_EXISTING, existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, "", true},
  };
  testing::TempMachineRoot root;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = root.path() / "file.dat";
    std::filesystem::remove(path);
    if (c.exists_before) WriteText(path, "old");

    SetLastError(kSentinel);
    HANDLE handle = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(GetLastError(), c.last_error);
    EXPECT_EQ(handle != INVALID_HANDLE_VALUE, c.succeeds);
    if (handle != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(handle));
    }
    EXPECT_EQ(std::filesystem::exists(path), c.exists_after);
    if (c.exists_after) {
      EXPECT_EQ(ReadText(path), c.content_after);
    }
  }
}

struct RefusalCase {
  const char* name;
  const char* relative_path;  // under the root; null for a null path
  DWORD access;
  DWORD disposition;
  DWORD flags;
  DWORD last_error;
};

TEST(CreateFile, RefusesBadArgumentsAndWhatIsNotAFile) {
  constexpr RefusalCase kCases[] = {
      {"missing folder, open", "nowhere/f", GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {"missing folder, create", "nowhere/f", GENERIC_WRITE, CREATE_NEW, 0, ERROR_PATH_NOT_FOUND},
      {"file on the way", "plain/f", GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {"folder", "folder", GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {"folder for writing", "folder", GENERIC_WRITE, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {"FIFO does not hang the open", "fifo", GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {"disposition 0", "plain", GENERIC_READ, 0, 0, ERROR_INVALID_PARAMETER},
      {"disposition 6", "plain", GENERIC_READ, 6, 0, ERROR_INVALID_PARAMETER},
      {"truncate without write", "plain", GENERIC_READ, TRUNCATE_EXISTING, 0, ERROR_INVALID_PARAMETER},
      {"unknown access", "plain", 0x00000001, OPEN_EXISTING, 0, ERROR_INVALID_PARAMETER},
      {"overlapped", "plain", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, ERROR_NOT_SUPPORTED},
      {"empty path", "", GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {"null path", nullptr, GENERIC_READ, OPEN_EXISTING, 0, ERROR_INVALID_PARAMETER},
  };
  testing::TempMachineRoot root;
  WriteText(root.path() / "plain", "x");
  std::filesystem::create_directory(root.path() / "folder");
  ASSERT_EQ(::mkfifo((root.path() / "fifo").c_str(), 0600), 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string path;
    if (c.relative_path) path = *c.relative_path ? W(root.path() / c.relative_path) : u"";
    SetLastError(kSentinel);
    HANDLE handle = CreateFileW(c.relative_path ? path.c_str() : nullptr, c.access, kShareAll, nullptr,
                                c.disposition, c.flags, nullptr);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.last_error);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  EXPECT_FALSE(std::filesystem::exists(root.path() / "nowhere"));
}

TEST(CreateFile, ReadOnlyAttributeMakesAReadOnlyFile) {
  testing::TempMachineRoot root;
  const auto path = root.path() / "ro.dat";
  HandleCloser file{Open(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY)};
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ModeOf(path) & 0222, 0u);
  EXPECT_EQ(GetFileAttributesW(W(path).c_str()), FILE_ATTRIBUTE_READONLY);
}

TEST(ReadFile, EndOfFileSucceedsWithNoBytes) {
  testing::TempMachineRoot root;
  HandleCloser file{Open(root.path() / "f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW)};
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file.handle, "hello", 5, &done, nullptr));
  EXPECT_EQ(done, 5u);
  ASSERT_EQ(SetFilePointer(file.handle, 0, nullptr, FILE_BEGIN), 0u);

  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(file.handle, buffer, sizeof(buffer), &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(std::string(buffer, done), "hello");
  done = 99;
  EXPECT_TRUE(ReadFile(file.handle, buffer, sizeof(buffer), &done, nullptr));
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(ReadFile(file.handle, nullptr, 0, &done, nullptr));
}

TEST(ReadFile, ChecksEachHandlesAccessAndArguments) {
  testing::TempMachineRoot root;
  const auto path = root.path() / "f";
  WriteText(path, "data");
  HandleCloser reader{Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING)};
  HandleCloser writer{Open(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING)};
  ASSERT_NE(reader.handle, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer.handle, INVALID_HANDLE_VALUE);
  char buffer[4];
  DWORD done = 0;
  OVERLAPPED overlapped{};

  HANDLE stale = reinterpret_cast<HANDLE>(0x12345678);
  struct Call {
    const char* name;
    std::function<BOOL()> call;
    DWORD last_error;
  };
  const Call kCalls[] = {
      {"read on a write-only handle", [&] { return ReadFile(writer.handle, buffer, 4, &done, nullptr); },
       ERROR_ACCESS_DENIED},
      {"write on a read-only handle", [&] { return WriteFile(reader.handle, "x", 1, &done, nullptr); },
       ERROR_ACCESS_DENIED},
      {"flush on a read-only handle", [&] { return FlushFileBuffers(reader.handle); }, ERROR_ACCESS_DENIED},
      {"cut on a read-only handle", [&] { return SetEndOfFile(reader.handle); }, ERROR_ACCESS_DENIED},
      {"read without a count", [&] { return ReadFile(reader.handle, buffer, 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"read overlapped", [&] { return ReadFile(reader.handle, buffer, 4, &done, &overlapped); },
       ERROR_INVALID_PARAMETER},
      {"read into nothing", [&] { return ReadFile(reader.handle, nullptr, 4, &done, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"read a stale handle", [&] { return ReadFile(stale, buffer, 4, &done, nullptr); }, ERROR_INVALID_HANDLE},
      {"write a stale handle", [&] { return WriteFile(stale, "x", 1, &done, nullptr); }, ERROR_INVALID_HANDLE},
  };
  for (const auto& c : kCalls) {
    SCOPED_TRACE(c.name);
    SetLastError(kSentinel);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.last_error);
  }
  EXPECT_TRUE(FlushFileBuffers(writer.handle));
  EXPECT_EQ(ReadText(path), "data");
}

struct PointerCase {
  const char* name;
  LONG distance;
  bool with_high;
  LONG high;
  DWORD method;
  DWORD result;
  LONG high_after;
  DWORD last_error;
  std::int64_t position_after;
};

TEST(SetFilePointer, FollowsTheHighPartProtocol) {
  // Each case starts from position 3 of a 10-byte file.
  constexpr PointerCase kCases[] = {
      {"from the start", 5, false, 0, FILE_BEGIN, 5, 0, NO_ERROR, 5},
      {"back from here", -2, false, 0, FILE_CURRENT, 1, 0, NO_ERROR, 1},
      {"the end", 0, false, 0, FILE_END, 10, 0, NO_ERROR, 10},
      {"past the end", 6, false, 0, FILE_END, 16, 0, NO_ERROR, 16},
      {"before the start", -11, false, 0, FILE_END, INVALID_SET_FILE_POINTER, 0, ERROR_NEGATIVE_SEEK, 3},
      {"low part alone is signed", -1, false, 0, FILE_BEGIN, INVALID_SET_FILE_POINTER, 0, ERROR_NEGATIVE_SEEK, 3},
      {"bad method", 0, false, 0, 3, INVALID_SET_FILE_POINTER, 0, ERROR_INVALID_PARAMETER, 3},
      {"high part moves past 4 GiB", 0x10, true, 1, FILE_BEGIN, 0x10, 1, NO_ERROR, 0x100000010},
      {"low part of all ones is no failure", -1, true, 0, FILE_BEGIN, 0xFFFFFFFFu, 0, NO_ERROR, 0xFFFFFFFF},
      {"negative 64-bit distance", -2, true, -1, FILE_CURRENT, 1, 0, NO_ERROR, 1},
      {"before the start in 64 bits", -4, true, -1, FILE_CURRENT, INVALID_SET_FILE_POINTER, -1,
       ERROR_NEGATIVE_SEEK, 3},
  };
  testing::TempMachineRoot root;
  HandleCloser file{Open(root.path() / "f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW)};
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file.handle, "0123456789", 10, &done, nullptr));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SetFilePointer(file.handle, 3, nullptr, FILE_BEGIN), 3u);
    LONG high = c.high;
    SetLastError(kSentinel);
    DWORD result = SetFilePointer(file.handle, c.distance, c.with_high ? &high : nullptr, c.method);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(GetLastError(), c.last_error);
    if (c.with_high) {
      EXPECT_EQ(high, c.high_after);
    }
    LARGE_INTEGER zero{}, now{};
    ASSERT_TRUE(SetFilePointerEx(file.handle, zero, &now, FILE_CURRENT));
    EXPECT_EQ(now.QuadPart, c.position_after);
  }
}

TEST(SetFilePointer, WithoutTheHighPartRefusesPositionsPast32Bits) {
  testing::TempMachineRoot root;
  HandleCloser file{Open(root.path() / "f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW)};
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
  LARGE_INTEGER far{};
  far.QuadPart = 0x100000000;
  ASSERT_TRUE(SetFilePointerEx(file.handle, far, nullptr, FILE_BEGIN));
  SetLastError(kSentinel);
  EXPECT_EQ(SetFilePointer(file.handle, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(file.handle, 0, &high, FILE_CURRENT), 0u);
  EXPECT_EQ(high, 1);
}

TEST(GetFileSize, ReportsTheHighPart) {
  testing::TempMachineRoot root;
  HandleCloser file{Open(root.path() / "sparse", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW)};
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
  LARGE_INTEGER end{};
  end.QuadPart = 0x100000005;  // sparse: no data is written
  ASSERT_TRUE(SetFilePointerEx(file.handle, end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file.handle));

  DWORD high = 0;
  SetLastError(kSentinel);
  EXPECT_EQ(GetFileSize(file.handle, &high), 5u);
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(GetLastError(), NO_ERROR);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file.handle, &size));
  EXPECT_EQ(size.QuadPart, 0x100000005);

  SetLastError(kSentinel);
  EXPECT_EQ(GetFileSize(reinterpret_cast<HANDLE>(0x12345678), &high), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(SetEndOfFile, CutsAtThePosition) {
  testing::TempMachineRoot root;
  const auto path = root.path() / "f";
  WriteText(path, "0123456789");
  HandleCloser file{Open(path, GENERIC_WRITE, 0, OPEN_EXISTING)};
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
  ASSERT_EQ(SetFilePointer(file.handle, 4, nullptr, FILE_BEGIN), 4u);
  ASSERT_TRUE(SetEndOfFile(file.handle));
  EXPECT_EQ(GetFileSize(file.handle, nullptr), 4u);
  CloseHandle(file.handle);
  file.handle = INVALID_HANDLE_VALUE;
  EXPECT_EQ(ReadText(path), "0123");
}

struct ShareCase {
  const char* name;
  DWORD first_access;
  DWORD first_share;
  DWORD second_access;
  DWORD second_share;
  bool second_opens;
};

TEST(CreateFile, ShareModesConflictAsOnWindows) {
  constexpr DWORD R = GENERIC_READ;
  constexpr DWORD W = GENERIC_WRITE;
  constexpr ShareCase kCases[] = {
      {"log writer lets readers in", W, FILE_SHARE_READ, R, kShareAll, true},
      {"log writer keeps writers out", W, FILE_SHARE_READ, W, kShareAll, false},
      {"reader without share-write keeps writers out", R, FILE_SHARE_READ, W, kShareAll, false},
      {"reader without share-write lets readers in", R, FILE_SHARE_READ, R, FILE_SHARE_READ, true},
      {"no sharing keeps readers out", R, 0, R, kShareAll, false},
      {"writers that share writing", W, kShareAll, W, kShareAll, true},
      {"second refuses writers, first only reads", R, kShareAll, R, FILE_SHARE_READ, true},
      {"second refuses writers, first writes", W, kShareAll, R, FILE_SHARE_READ, false},
      {"second refuses readers, first reads", R, kShareAll, W, FILE_SHARE_WRITE, false},
      {"read-write with share-read vs reader", R | W, FILE_SHARE_READ, R, kShareAll, true},
      {"facts-only handles neither mark nor check", 0, 0, R, 0, true},
      {"facts-only open beside exclusive handle", R | W, 0, 0, 0, true},
  };
  testing::TempMachineRoot root;
  const auto path = root.path() / "shared.dat";
  WriteText(path, "x");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HandleCloser first{Open(path, c.first_access, c.first_share, OPEN_EXISTING)};
    ASSERT_NE(first.handle, INVALID_HANDLE_VALUE);
    SetLastError(kSentinel);
    HandleCloser second{Open(path, c.second_access, c.second_share, OPEN_EXISTING)};
    EXPECT_EQ(second.handle != INVALID_HANDLE_VALUE, c.second_opens);
    EXPECT_EQ(GetLastError(), c.second_opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION);
  }
  // Closing the refusing handle lets the refused open in.
  HANDLE exclusive = Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  CloseHandle(exclusive);
  HandleCloser after{Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING)};
  EXPECT_NE(after.handle, INVALID_HANDLE_VALUE);

  // A device has no data to guard: exclusive opens of it never conflict.
  HandleCloser null_first{Open("/dev/null", GENERIC_WRITE, 0, OPEN_EXISTING)};
  HandleCloser null_second{Open("/dev/null", GENERIC_WRITE, 0, OPEN_EXISTING)};
  EXPECT_NE(null_first.handle, INVALID_HANDLE_VALUE);
  EXPECT_NE(null_second.handle, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(null_second.handle, "x", 1, &done, nullptr));
  EXPECT_TRUE(FlushFileBuffers(null_second.handle));
}

TEST(CreateFile, RefusedOpenNeverTruncates) {
  testing::TempMachineRoot root;
  const auto path = root.path() / "kept.dat";
  WriteText(path, "precious");
  HandleCloser holder{Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)};
  ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
  for (DWORD disposition : {CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SCOPED_TRACE(disposition);
    EXPECT_EQ(Open(path, GENERIC_WRITE, kShareAll, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadText(path), "precious");
  }
}

TEST(CreateFile, ShareModesHoldAcrossProcesses) {
  testing::TempMachineRoot root;
  const auto path = root.path() / "log.txt";
  WriteText(path, "");
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other process writes the log and lets readers in, as a log writer does.
    HANDLE log = Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    char status = log == INVALID_HANDLE_VALUE ? 'F' : 'K';
    if (::write(ready[1], &status, 1) != 1) ::_exit(2);
    char byte;
    if (::read(go[0], &byte, 1) != 1) ::_exit(3);
    ::_exit(0);
  }
  char status = 0;
  ASSERT_EQ(::read(ready[0], &status, 1), 1);
  ASSERT_EQ(status, 'K');

  SetLastError(kSentinel);
  EXPECT_EQ(Open(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  {
    HandleCloser reader{Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING)};
    EXPECT_NE(reader.handle, INVALID_HANDLE_VALUE);
  }
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

  // The writer is gone, and its marks with it.
  HandleCloser writer{Open(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING)};
  EXPECT_NE(writer.handle, INVALID_HANDLE_VALUE);
}

TEST(CreateFile, DeleteOnCloseRemovesOnlyItsOwnFile) {
  testing::TempMachineRoot root;
  const auto path = root.path() / "scratch.tmp";
  HANDLE handle = Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_FALSE(std::filesystem::exists(path));

  // A file renamed over the name while the handle was open is not the handle's to delete.
  handle = Open(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  WriteText(root.path() / "newer", "newer");
  std::filesystem::rename(root.path() / "newer", path);
  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_EQ(ReadText(path), "newer");
}

TEST(OpenPrivateFile, RefusesLinksAndMakesPrivateFiles) {
  testing::TempMachineRoot root;
  const auto target = root.path() / "target";
  const auto link = root.path() / "planted";
  WriteText(target, "victim");
  std::filesystem::create_symlink(target, link);

  struct Case {
    const char* name;
    DWORD disposition;
    DWORD last_error;
  };
  constexpr Case kCases[] = {
      {"open existing", OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"open always", OPEN_ALWAYS, ERROR_ACCESS_DENIED},
      {"create always", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"truncate", TRUNCATE_EXISTING, ERROR_ACCESS_DENIED},
      {"create new", CREATE_NEW, ERROR_FILE_EXISTS},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(kSentinel);
    EXPECT_EQ(OpenPrivateFile(W(link), GENERIC_WRITE, 0, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.last_error);
    EXPECT_EQ(ReadText(target), "victim");
  }
  // CreateFileW itself follows links, as Windows does.
  HandleCloser through{Open(link, GENERIC_READ, kShareAll, OPEN_EXISTING)};
  EXPECT_NE(through.handle, INVALID_HANDLE_VALUE);

  const auto fresh = root.path() / "fresh.log";
  HandleCloser made{OpenPrivateFile(W(fresh), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW)};
  ASSERT_NE(made.handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ModeOf(fresh), 0600u);
  SetLastError(kSentinel);
  EXPECT_EQ(OpenPrivateFile(W(root.path() / "absent.log"), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "absent.log"));
}

struct MoveCase {
  const char* name;
  bool target_exists;
  DWORD flags;
  bool succeeds;
  DWORD last_error;
  std::string target_after;
};

TEST(MoveFileEx, ReplacesOnlyWhenAsked) {
  const MoveCase kCases[] = {
      {"to a free name", false, 0, true, 0, "new"},
      {"onto a file", true, 0, false, ERROR_ALREADY_EXISTS, "old"},
      {"onto a file, replacing", true, MOVEFILE_REPLACE_EXISTING, true, 0, "new"},
      {"write-through", true, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, true, 0, "new"},
  };
  testing::TempMachineRoot root;
  const auto from = root.path() / "from";
  const auto to = root.path() / "to";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(to);
    WriteText(from, "new");
    if (c.target_exists) WriteText(to, "old");
    SetLastError(kSentinel);
    EXPECT_EQ(MoveFileExW(W(from).c_str(), W(to).c_str(), c.flags), c.succeeds ? TRUE : FALSE);
    if (!c.succeeds) {
      EXPECT_EQ(GetLastError(), c.last_error);
    }
    EXPECT_EQ(ReadText(to), c.target_after);
    EXPECT_EQ(std::filesystem::exists(from), !c.succeeds);
  }
}

TEST(MoveFileEx, ReportsWhatIsMissing) {
  testing::TempMachineRoot root;
  const auto from = root.path() / "from";
  WriteText(from, "x");
  struct Case {
    const char* name;
    std::filesystem::path from, to;
    DWORD flags;
    DWORD last_error;
  };
  const Case kCases[] = {
      {"missing source", root.path() / "absent", root.path() / "to", 0, ERROR_FILE_NOT_FOUND},
      {"missing source folder", root.path() / "no/absent", root.path() / "to", 0, ERROR_PATH_NOT_FOUND},
      {"missing target folder", from, root.path() / "no/to", 0, ERROR_PATH_NOT_FOUND},
      {"delayed until reboot", from, root.path() / "to", 0x4, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(kSentinel);
    EXPECT_FALSE(MoveFileExW(W(c.from).c_str(), W(c.to).c_str(), c.flags));
    EXPECT_EQ(GetLastError(), c.last_error);
  }
  EXPECT_FALSE(MoveFileExW(W(from).c_str(), nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(std::filesystem::exists(from));
}

TEST(MoveFileEx, CopiesAcrossFileSystemsOnlyWhenAllowed) {
  testing::TempMachineRoot root;
  // /dev/shm is a tmpfs on most machines; a second file system is needed here.
  char pattern[] = "/dev/shm/norvane-move-XXXXXX";
  if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
  const std::filesystem::path other(pattern);
  struct stat a {}, b {};
  ::stat(root.path().c_str(), &a);
  ::stat(other.c_str(), &b);
  if (a.st_dev == b.st_dev) {
    std::filesystem::remove_all(other);
    GTEST_SKIP() << "/dev/shm is on the machine root's file system";
  }
  const auto from = root.path() / "page.tif";
  const auto to = other / "page.tif";
  WriteText(from, std::string(200000, 'p'));
  ::chmod(from.c_str(), 0640);

  SetLastError(kSentinel);
  EXPECT_FALSE(MoveFileExW(W(from).c_str(), W(to).c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  EXPECT_TRUE(std::filesystem::exists(from));

  WriteText(to, "old");
  EXPECT_FALSE(MoveFileExW(W(from).c_str(), W(to).c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadText(to), "old");

  EXPECT_TRUE(MoveFileExW(W(from).c_str(), W(to).c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(std::filesystem::exists(from));
  EXPECT_EQ(ReadText(to), std::string(200000, 'p'));
  EXPECT_EQ(ModeOf(to), 0640u);
  // Nothing of the copy is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(other);
}

TEST(CopyFile, KeepsOrReplacesTheTarget) {
  testing::TempMachineRoot root;
  const auto from = root.path() / "from";
  const auto to = root.path() / "to";
  WriteText(from, "new");
  ::chmod(from.c_str(), 0604);
  struct timespec times[2] = {{1000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

  ASSERT_TRUE(CopyFileW(W(from).c_str(), W(to).c_str(), TRUE));
  EXPECT_EQ(ReadText(to), "new");
  EXPECT_EQ(ModeOf(to), 0604u);
  struct stat st {};
  ASSERT_EQ(::stat(to.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);

  WriteText(to, "old");
  SetLastError(kSentinel);
  EXPECT_FALSE(CopyFileW(W(from).c_str(), W(to).c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadText(to), "old");
  EXPECT_TRUE(CopyFileW(W(from).c_str(), W(to).c_str(), FALSE));
  EXPECT_EQ(ReadText(to), "new");

  EXPECT_FALSE(CopyFileW(W(root.path() / "absent").c_str(), W(to).c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFileW(W(from).c_str(), W(root.path() / "no/to").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), std::filesystem::directory_iterator()),
            2) << "no staging file is left behind";
}

struct FolderCase {
  const char* name;
  BOOL (*call)(const std::u16string&);
  const char* relative_path;
  bool succeeds;
  DWORD last_error;
};

BOOL Create(const std::u16string& path) { return CreateDirectoryW(path.c_str(), nullptr); }
BOOL Remove(const std::u16string& path) { return RemoveDirectoryW(path.c_str()); }
BOOL Delete(const std::u16string& path) { return DeleteFileW(path.c_str()); }

TEST(Folders, CreateRemoveAndDeleteAnswerAsWindowsDoes) {
  // Run in order over a root holding "file" and "full/inner".
  const FolderCase kCases[] = {
      {"create", Create, "made", true, 0},
      {"create existing", Create, "made", false, ERROR_ALREADY_EXISTS},
      {"create over a file", Create, "file", false, ERROR_ALREADY_EXISTS},
      {"create in a missing folder", Create, "no/made", false, ERROR_PATH_NOT_FOUND},
      {"remove", Remove, "made", true, 0},
      {"remove missing", Remove, "made", false, ERROR_FILE_NOT_FOUND},
      {"remove in a missing folder", Remove, "no/made", false, ERROR_PATH_NOT_FOUND},
      {"remove a full folder", Remove, "full", false, ERROR_DIR_NOT_EMPTY},
      {"remove a file", Remove, "file", false, ERROR_DIRECTORY},
      {"delete a folder", Delete, "full", false, ERROR_ACCESS_DENIED},
      {"delete a file", Delete, "file", true, 0},
      {"delete missing", Delete, "file", false, ERROR_FILE_NOT_FOUND},
      {"delete in a missing folder", Delete, "no/file", false, ERROR_PATH_NOT_FOUND},
  };
  testing::TempMachineRoot root;
  WriteText(root.path() / "file", "x");
  std::filesystem::create_directories(root.path() / "full" / "inner");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetLastError(kSentinel);
    EXPECT_EQ(c.call(W(root.path() / c.relative_path)), c.succeeds ? TRUE : FALSE);
    if (!c.succeeds) {
      EXPECT_EQ(GetLastError(), c.last_error);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "full" / "inner"));
  EXPECT_FALSE(DeleteFileW(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(GetFileAttributes, ReportsKindAndReadOnly) {
  testing::TempMachineRoot root;
  WriteText(root.path() / "file", "x");
  WriteText(root.path() / "locked", "x");
  ::chmod((root.path() / "locked").c_str(), 0444);
  std::filesystem::create_directory(root.path() / "folder");
  struct Case {
    const char* relative_path;
    DWORD attributes;
    DWORD last_error;
  };
  constexpr Case kCases[] = {
      {"file", FILE_ATTRIBUTE_NORMAL, 0},
      {"locked", FILE_ATTRIBUTE_READONLY, 0},
      {"folder", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"absent", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"no/absent", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {"file/below", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.relative_path);
    SetLastError(kSentinel);
    EXPECT_EQ(GetFileAttributesW(W(root.path() / c.relative_path).c_str()), c.attributes);
    if (c.attributes == INVALID_FILE_ATTRIBUTES) {
      EXPECT_EQ(GetLastError(), c.last_error);
    }
  }
}

constexpr FILETIME FileTimeOf(ULONGLONG value) {
  return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}
constexpr ULONGLONG ValueOf(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

struct DateCase {
  SYSTEMTIME time;  // wDayOfWeek as FileTimeToSystemTime fills it
  ULONGLONG ticks;
};

TEST(FileTime, ConvertsKnownDatesBothWays) {
  // Ticks computed independently (Python's datetime) for these dates.
  constexpr DateCase kCases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000},
      {{1900, 3, 4, 1, 0, 0, 0, 0}, 94405824000000000},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000},
      {{2038, 1, 2, 19, 3, 14, 8, 0}, 137919572480000000},
      {{2024, 12, 2, 31, 23, 59, 59, 999}, 133801631999990000},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 9223149887999990000ull},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ticks);
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
    EXPECT_EQ(ValueOf(ft), c.ticks);
    SYSTEMTIME back{};
    const FILETIME given = FileTimeOf(c.ticks);
    ASSERT_TRUE(FileTimeToSystemTime(&given, &back));
    EXPECT_EQ(std::memcmp(&back, &c.time, sizeof(SYSTEMTIME)), 0)
        << back.wYear << "-" << back.wMonth << "-" << back.wDay << " dow " << back.wDayOfWeek << " "
        << back.wHour << ":" << back.wMinute << ":" << back.wSecond << "." << back.wMilliseconds;
  }
  EXPECT_EQ(ValueOf(FileTimeFromUnix(0, 0)), 116444736000000000ull);
  EXPECT_EQ(ValueOf(FileTimeFromUnix(1, 500)), 116444736010000005ull);
  EXPECT_EQ(ValueOf(FileTimeFromUnix(-20000000000, 0)), 0u) << "before 1601";
}

TEST(FileTime, RefusesFieldsOutOfRange) {
  constexpr SYSTEMTIME kBad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0},  {2024, 0, 0, 1, 0, 0, 0, 0},
      {2024, 13, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0},   {2023, 2, 0, 29, 0, 0, 0, 0},
      {1900, 2, 0, 29, 0, 0, 0, 0},  {2024, 4, 0, 31, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0},
      {2024, 1, 0, 1, 0, 60, 0, 0},  {2024, 1, 0, 1, 0, 0, 60, 0},  {2024, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const auto& t : kBad) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                                         t.wMilliseconds}));
    FILETIME ft{};
    SetLastError(kSentinel);
    EXPECT_FALSE(SystemTimeToFileTime(&t, &ft));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  const SYSTEMTIME leap = {2000, 2, 0, 29, 0, 0, 0, 0};
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
  const FILETIME too_large = FileTimeOf(0x8000000000000000ull);
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&too_large, &st));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileTime, CompareOrdersByBothParts) {
  struct Case {
    FILETIME a, b;
    LONG result;
  };
  constexpr Case kCases[] = {
      {{5, 1}, {5, 1}, 0},
      {{6, 1}, {5, 1}, 1},
      {{0xFFFFFFFF, 0}, {0, 1}, -1},  // the high part decides first
      {{0, 2}, {0xFFFFFFFF, 1}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(ValueOf(c.a));
    EXPECT_EQ(CompareFileTime(&c.a, &c.b), c.result);
    EXPECT_EQ(CompareFileTime(&c.b, &c.a), -c.result);
  }
}

TEST(GetFileTime, ReportsTheFilesTimes) {
  testing::TempMachineRoot root;
  const auto path = root.path() / "dated";
  WriteText(path, "x");
  struct timespec times[2] = {{1600000000, 250000000}, {1700000000, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  HandleCloser file{Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING)};
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE);
  FILETIME creation{}, access{}, write{};
  ASSERT_TRUE(GetFileTime(file.handle, &creation, &access, &write));
  EXPECT_EQ(ValueOf(write), 116444736000000000ull + 1700000000ull * 10000000 + 5000000);
  EXPECT_EQ(ValueOf(access), 116444736000000000ull + 1600000000ull * 10000000 + 2500000);
  EXPECT_GT(ValueOf(creation), 116444736000000000ull + 1700000000ull * 10000000) << "made just now";
  EXPECT_TRUE(GetFileTime(file.handle, nullptr, nullptr, nullptr));
}

}  // namespace
}  // namespace platform
