/*
 * Keeps a log file for each day. The log is on only when a real KLOG folder sits beside the
 * executable. InitLog takes the executable's path, and InitLogAt fills the shared LogState with
 * the folder, the module name and the dated file path, then writes a start line and removes stale
 * logs. Each entry goes through WriteEntry, which adds a time and user prefix and masks digest
 * values. WriteLog then turns bare line feeds into CRLF, appends the UTF-16 text under one
 * process-wide mutex, trims an oversized file and echoes the entry to the debugger. Until InitLog
 * runs, enabled is false and entries are dropped.
 */
#include "dorvisk/program_log.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <new>
#include <vector>

#include "log_secret_mask.h"
#include "platform/base/code_page.h"
#include "platform/base/debug_output.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_find.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/module.h"
#include "platform/shell/system_info.h"

namespace dorvisk {
namespace {

constexpr DWORD kMaxPathChars = 260;
constexpr DWORD kMaxUserChars = 256;

// InitLogAt fills this, the testing hooks reset it, and every entry reads it through State().
struct LogState {
  bool enabled = false;
  std::u16string folder;       // <program folder>/KLOG
  std::u16string module_name;  // the program's file name without extension
  std::u16string file_path;    // KLOG/<module> <yyyymmdd>.LOG
};

// A function-local static, built on first use, so entries made before InitLog see the default
// disabled state.
LogState& State() {
  static LogState state;
  return state;
}

// One lock for every entry of the process: append, cut and debugger output.
std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

bool IsRealFolder(const std::u16string& path) {
  struct stat st {};
  // A file or a link named KLOG does not switch the log on: only a folder
  // that someone made on purpose does.
  return ::lstat(platform::ToPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string MakeLogPrefix() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // One character more than kMaxUserChars for the terminator. If GetUserNameW fails or gives an
  // empty name, the prefix shows "-none-".
  char16_t user[kMaxUserChars + 1] = {};
  DWORD size = kMaxUserChars + 1;
  std::u16string_view name = u"-none-";
  if (GetUserNameW(user, &size) && user[0] != u'\0') name = user;
  // Gives "yyyymmdd hh:mm:ss:mmm[user]> ", with the milliseconds zero-padded to three digits.
  return platform::FormatWide(u"%04d%02d%02d %02d:%02d:%02d:%03d[%s]> ", now.wYear, now.wMonth, now.wDay, now.wHour,
                              now.wMinute, now.wSecond, now.wMilliseconds, name);
}

std::u16string WithCrLf(std::u16string_view text) {
  std::u16string copy;
  copy.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Adds '\r' only before a bare '\n', so "a\nb\r\nc" becomes "a\r\nb\r\nc" and existing pairs
    // are not doubled.
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) copy += u'\r';
    copy += text[i];
  }
  return copy;
}

// Keeps the file's last kLogKeepBytes. The tail goes to a new file that then
// replaces the log, so a cut that fails half-way leaves the old file whole.
void CutLogFile(const LogState& state) {
  HANDLE file = platform::OpenPrivateFile(state.file_path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return;
  const DWORD size = GetFileSize(file, nullptr);
  // A size at or below kLogCutAboveBytes needs no cut. An unreadable size also leaves the file
  // alone.
  if (size == INVALID_FILE_SIZE || size <= kLogCutAboveBytes) {
    CloseHandle(file);
    return;
  }
  std::vector<BYTE> tail;
  try {
    tail.resize(kLogKeepBytes);
  } catch (const std::bad_alloc&) {
    CloseHandle(file);
    return;
  }
  DWORD read = 0;
  // Seeks to size - kLogKeepBytes and needs a full read of exactly kLogKeepBytes; a short read
  // abandons the cut.
  const bool ok = SetFilePointer(file, static_cast<LONG>(size - kLogKeepBytes), nullptr, FILE_BEGIN) !=
                      INVALID_SET_FILE_POINTER &&
                  ReadFile(file, tail.data(), kLogKeepBytes, &read, nullptr) && read == kLogKeepBytes;
  CloseHandle(file);
  if (!ok) return;
  const std::u16string cut_path = state.file_path + u".cut";
  // Removes a leftover ".cut" from an earlier failed cut so that CREATE_NEW can succeed.
  DeleteFileW(cut_path.c_str());
  HANDLE cut = platform::OpenPrivateFile(cut_path, GENERIC_WRITE, 0, CREATE_NEW);
  if (cut == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const bool written_all = WriteFile(cut, tail.data(), kLogKeepBytes, &written, nullptr) && written == kLogKeepBytes;
  CloseHandle(cut);
  // If the write was short or the rename failed, the temporary file is deleted and the log stays
  // as it was.
  if (!written_all || !MoveFileExW(cut_path.c_str(), state.file_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(cut_path.c_str());
  }
}

BOOL WriteLog(const LogState& state, std::u16string_view text) {
  // The CRLF copy is made before the lock is taken, so the conversion does not hold up other
  // threads.
  const std::u16string copy = WithCrLf(text);
  // The lock covers the append, the cut and the debugger output, so entries from different threads
  // neither interleave nor race a cut.
  std::lock_guard<std::mutex> hold(WriteLock());
  BOOL result = FALSE;
  // OPEN_ALWAYS creates the day's file on its first entry. FILE_SHARE_READ lets viewers read the
  // file while it is open.
  HANDLE file = platform::OpenPrivateFile(state.file_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
  if (file != INVALID_HANDLE_VALUE) {
    const DWORD bytes = static_cast<DWORD>(copy.size() * sizeof(char16_t));
    DWORD written = 0;
    // TRUE only when the seek to the end succeeded and every byte was written.
    result = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                     WriteFile(file, copy.data(), bytes, &written, nullptr) && written == bytes
                 ? TRUE
                 : FALSE;
    CloseHandle(file);
  }
  // Runs after every append, even a failed one, so the size check always sees the current file.
  CutLogFile(state);
  const std::u16string debugger = state.module_name + u":" + copy;
  OutputDebugStringW(debugger.c_str());
  return result;
}

// Seconds since 1970 of a file's last write; a time before 1900 counts as 0.
std::int64_t FileSeconds(const FILETIME& last_write) {
  const auto time = platform::TimePointFromFileTime(last_write);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // When localtime_r fails or the year is before 1900, the result is 0. Such a file's age then
  // counts from 1970, which makes it old enough to delete.
  if (!localtime_r(&seconds, &local) || local.tm_year < 0) return 0;
  return static_cast<std::int64_t>(seconds);
}

// Deletes this program's log files whose last write is 10 days old or older;
// a file whose name begins with the current file's name is kept. TRUE when
// one was deleted.
BOOL DeleteOldLogFiles(const LogState& state) {
  const std::u16string current(platform::FileNameWithoutExtension(state.file_path));
  const std::u16string pattern = platform::AppendPath(state.folder, state.module_name + u"*.LOG");
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               platform::CurrentClock().Now().time_since_epoch())
                               .count();
  BOOL deleted = FALSE;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::u16string_view name(found.cFileName);
    // Integer division rounds down, so a file 9.9 days old counts as 9 days.
    const std::int64_t age_days = (now - FileSeconds(found.ftLastWriteTime)) / 86400;
    if (age_days >= kLogDeleteAgeDays && !name.starts_with(current)) {
      if (DeleteFileW(platform::AppendPath(state.folder, name).c_str())) deleted = TRUE;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return deleted;
}

void InitLogAt(std::u16string_view executable_path) {
  LogState& state = State();
  // Resets to defaults, so a repeated init starts disabled with empty paths.
  state = LogState{};
  const platform::PathSplit split = platform::SplitPath(executable_path);
  state.module_name = std::u16string(platform::FileNameWithoutExtension(split.file_name));
  // A failed GetModuleFileNameW gives a zero length and an empty path; the name "Non-Name" then
  // keeps the file name from being blank.
  if (state.module_name.empty()) state.module_name = u"Non-Name";
  state.folder = platform::AppendPath(split.folder, u"KLOG");
  const bool enabled = IsRealFolder(state.folder);
  SYSTEMTIME today{};
  GetLocalTime(&today);
  state.file_path = platform::FormatWide(u"%s/%s %04d%02d%02d.LOG", state.folder, state.module_name, today.wYear,
                                         today.wMonth, today.wDay);
  // Set only after file_path is built, so the start line below goes to the dated file.
  state.enabled = enabled;
  LogPrintf(u"-------------< Start Log Write >------------\n");
  DeleteOldLogFiles(state);
}

}  // namespace

BOOL InitLog() {
  char16_t path[kMaxPathChars + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, kMaxPathChars);
  try {
    InitLogAt(std::u16string_view(path, length <= kMaxPathChars ? length : 0));
  } catch (const std::exception&) {
    // InitLog still returns TRUE; a failed setup only means nothing is logged.
    State().enabled = false;  // a log that cannot be set up stays off
  }
  return TRUE;
}

namespace log_internal {

bool LogEnabled() { return State().enabled; }

BOOL WriteEntry(std::u16string_view text) {
  const LogState& state = State();
  if (!state.enabled) return FALSE;
  try {
    std::u16string entry = MakeLogPrefix();
    entry += text;
    // Masking runs over the whole entry, prefix included, after it is assembled.
    MaskLogSecrets(entry);
    return WriteLog(state, entry);
  } catch (const std::exception&) {
    return FALSE;  // the entry is lost; the log never reports to the user
  }
}

std::u16string CutLogText(std::u16string text) {
  // Keeps kMaxLogTextChars units. If the last kept unit is a high surrogate, one fewer is kept, so
  // no half pair stays.
  if (text.size() > kMaxLogTextChars) {
    std::size_t keep = kMaxLogTextChars;
    // A high surrogate whose partner was cut goes too.
    if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
  }
  return text;
}

std::u16string AnsiName(const char* name) {
  if (name == nullptr || *name == '\0') return {};
  // A failed conversion gives an empty string, not an error.
  return platform::AnsiToWide(name).value_or(std::u16string());
}

}  // namespace log_internal

BOOL LogDump(std::u16string_view label, const void* data, int size) {
  if (!log_internal::LogEnabled()) return FALSE;
  // Only the low 32 bits of the address are printed.
  const auto address = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(data));
  if (!LogPrintf(u"%s->0x%08X(%d)\n", label, address, size)) return FALSE;
  const auto* bytes = static_cast<const BYTE*>(data);
  // A null pointer or a size of zero or less prints the header line only and still returns TRUE.
  const std::size_t count = bytes && size > 0 ? static_cast<std::size_t>(size) : 0;
  // Sixteen bytes per row. For size 20, row 0 holds 16 bytes and row 16 holds 4 bytes plus 12
  // blank slots of three spaces each, which keeps the text column aligned.
  for (std::size_t offset = 0; offset < count; offset += 16) {
    std::u16string hex, text;
    for (std::size_t i = 0; i < 16; ++i) {
      if (offset + i < count) {
        const BYTE b = bytes[offset + i];
        hex += platform::FormatWide(u"%02X ", static_cast<int>(b));
        // Bytes outside printable ASCII 32 to 126 show as a space.
        text += (b >= 32 && b <= 126) ? static_cast<char16_t>(b) : u' ';
      } else {
        hex += u"   ";
      }
    }
    // Results of the row writes are not checked; only a failed header line returns FALSE.
    LogPrintf(u"%s%s\n", hex, text);
  }
  return TRUE;
}

namespace testing {
void InitLogForExecutable(std::u16string_view executable_path) { InitLogAt(executable_path); }
// Leaves the log disabled until it is initialised again.
void ResetLogForTesting() { State() = LogState{}; }
std::u16string LogFilePath() { return State().file_path; }
}  // namespace testing

}  // namespace dorvisk
