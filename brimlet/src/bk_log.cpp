#include "bk_log.h"

#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "own_module.h"
#include "platform/base/code_page.h"
#include "platform/base/debug_output.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_find.h"
#include "platform/kernel/file_io.h"
#include "platform/shell/system_info.h"

namespace brimlet {
namespace {

// Above 200 MiB a file is cut to its last 160 MiB.
constexpr DWORD kTrimAboveBytes = 209715200;  // 0xC800000
constexpr DWORD kKeepBytes = 167772160;       // 0xA000000
// Files this many days old or older are deleted when logging switches on.
constexpr int kDeleteAgeDays = 10;
constexpr std::size_t kMaxLineChars = 2048;
constexpr std::size_t kMaxUserChars = 30;

struct LogState {
  bool enabled = false;
  std::u16string folder;       // <library folder>/KLOG
  std::u16string module_name;  // the library's file name without extension
  std::u16string file_path;    // the dated file of this program
  DWORD trim_above = kTrimAboveBytes;
  DWORD keep = kKeepBytes;
};

LogState& State() {
  static LogState state;
  return state;
}

bool IsRealFolder(const std::u16string& path) {
  struct stat st {};
  // A link named KLOG does not switch logging on: the log goes only where an engineer made the folder.
  return ::lstat(platform::ToPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct LocalDate {
  int year, month, day;
};

std::tm LocalTm(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Days between two local dates, each taken at midnight, rounded to the nearest day.
int DaysBetween(std::chrono::system_clock::time_point older, std::chrono::system_clock::time_point newer) {
  auto midnight = [](std::chrono::system_clock::time_point time) {
    std::tm tm = LocalTm(time);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  };
  return static_cast<int>(std::lround(std::difftime(midnight(newer), midnight(older)) / 86400.0));
}

std::u16string UserName() {
  WCHAR name[257] = {};
  DWORD size = 257;
  if (!GetUserNameW(name, &size)) return u"----------";
  std::u16string_view user(name);
  return std::u16string(user.substr(0, kMaxUserChars));
}

// The files of this module older than nine days go when logging switches on;
// today's file of this program is never one of them.
void DeleteOldFiles(const LogState& state) {
  const std::u16string pattern = platform::AppendPath(state.folder, state.module_name + u"*.LOG");
  const std::u16string current_name(platform::SplitPath(state.file_path).file_name);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const auto now = platform::CurrentClock().Now();
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::u16string_view name(found.cFileName);
    if (name.starts_with(current_name)) continue;
    if (DaysBetween(platform::TimePointFromFileTime(found.ftLastWriteTime), now) >= kDeleteAgeDays) {
      DeleteFileW(platform::AppendPath(state.folder, name).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Cuts the file to its last `keep` bytes. The tail goes to a new file that
// then replaces the log, so a trim that fails leaves the file as it is.
void TrimLogFile(const LogState& state, DWORD size) {
  std::vector<BYTE> tail;
  try {
    tail.resize(state.keep);
  } catch (const std::bad_alloc&) {
    return;
  }
  HANDLE file = platform::OpenPrivateFile(state.file_path, GENERIC_READ, 0, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD read = 0;
  bool ok = SetFilePointer(file, static_cast<LONG>(size - state.keep), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
            ReadFile(file, tail.data(), state.keep, &read, nullptr) && read == state.keep;
  CloseHandle(file);
  if (!ok) return;
  const std::u16string cut_path = state.file_path + u".cut";
  DeleteFileW(cut_path.c_str());
  HANDLE cut = platform::OpenPrivateFile(cut_path, GENERIC_WRITE, 0, CREATE_NEW);
  if (cut == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ok = WriteFile(cut, tail.data(), state.keep, &written, nullptr) && written == state.keep;
  CloseHandle(cut);
  if (!ok || !MoveFileExW(cut_path.c_str(), state.file_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(cut_path.c_str());
  }
}

void AppendLine(LogState& state, std::u16string_view line) {
  HANDLE file = platform::OpenPrivateFile(state.file_path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return;  // the line is lost, silently
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_END);
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(char16_t)), &written, nullptr);
  DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  if (size != INVALID_FILE_SIZE && size > state.trim_above) TrimLogFile(state, size);
  std::u16string debugger = state.module_name + u":" + std::u16string(line);
  OutputDebugStringW(debugger.c_str());
}

std::u16string FormatLine(std::u16string_view message) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::u16string line = platform::FormatWide(u"%04d%02d%02d %02d:%02d:%02d:%03d[", now.wYear, now.wMonth, now.wDay,
                                             now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  line += UserName();
  line += u"] - ";
  line += message;
  // A closing line feed becomes CR LF; a line longer than the limit is cut
  // before its line end, which it keeps.
  const bool line_feed = !line.empty() && line.back() == u'\n';
  if (line_feed) {
    line.pop_back();
    if (!line.empty() && line.back() == u'\r') line.pop_back();
  }
  const std::size_t room = line_feed ? kMaxLineChars - 2 : kMaxLineChars;
  if (line.size() > room) line.resize(room);
  if (line_feed) line += u"\r\n";
  return line;
}

bool SwitchOn(LogState& state) {
  const std::u16string module_path = OwnModulePath();
  state.module_name = std::u16string(platform::FileNameWithoutExtension(module_path));
  if (state.module_name.empty()) {
    state.module_name = u"Non-Name";
    return false;
  }
  std::u16string folder = platform::AppendPath(platform::SplitPath(module_path).folder, u"KLOG");
  if (!IsRealFolder(folder)) return false;

  const std::u16string program = ProgramPath();
  SYSTEMTIME today{};
  GetLocalTime(&today);
  state.folder = folder;
  state.file_path = platform::FormatWide(u"%s/%s Call %s %04d%02d%02d.LOG", folder, state.module_name,
                                         platform::FileNameWithoutExtension(program), today.wYear, today.wMonth,
                                         today.wDay);
  state.enabled = true;
  AppendLine(state, FormatLine(platform::FormatWide(u"Start LogOut - Call Module=%s\n", program)));
  DeleteOldFiles(state);
  return true;
}

}  // namespace

bool LogIsOn() {
  LogState& state = State();
  if (state.enabled) return true;
  try {
    return SwitchOn(state);
  } catch (const std::exception&) {
    return false;
  }
}

void WriteLogMessage(std::u16string_view message) {
  LogState& state = State();
  if (!state.enabled) return;
  try {
    AppendLine(state, FormatLine(message));
  } catch (const std::exception&) {
    // A line that cannot be written is lost; the caller never learns of it.
  }
}

void WriteAnsiLogMessage(std::string_view message) {
  WriteLogMessage(platform::AnsiToWide(message).value_or(std::u16string()));
}

void BkLogHexDump(const char* label, const void* data, std::size_t count) {
  if (!LogIsOn()) return;
  BkLogA("%s(%d)\n", label ? label : "", static_cast<int>(count));
  const auto* bytes = static_cast<const BYTE*>(data);
  for (std::size_t offset = 0; bytes && offset < count; offset += 16) {
    std::string hex, text;
    for (std::size_t i = 0; i < 16; ++i) {
      if (offset + i < count) {
        BYTE b = bytes[offset + i];
        hex += platform::FormatAnsi("%02X ", static_cast<int>(b));
        text += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : ' ';
      } else {
        hex += "   ";
      }
    }
    BkLogA("%s%s\n", hex, text);
  }
}

namespace testing {
void ResetLogForTesting() { State() = LogState{}; }
void SetLogLimitsForTesting(DWORD trim_above, DWORD keep) {
  State().trim_above = trim_above;
  State().keep = keep;
}
}  // namespace testing

}  // namespace brimlet
