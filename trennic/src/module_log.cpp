#include "module_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

#include "own_module.h"
#include "platform/base/code_page.h"
#include "platform/base/last_error.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"

namespace trennic {
namespace {

// A file above this size is emptied by the next LogOpen.
constexpr ULONGLONG kEmptyAboveBytes = 10485760;
// The longest message of an exception that is written.
constexpr UINT kMaxMessageChars = 1024;
// The longest header block that is written.
constexpr std::size_t kMaxHeaderBlockBytes = 1024;

struct LogState {
  std::mutex lock;
  std::u16string path;  // computed once per load
  bool has_time_base = false;
  ULONGLONG time_base_ms = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

std::atomic<bool> g_enabled{false};

std::u16string LogPath() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  if (state.path.empty()) {
    const std::u16string base = ModulePathPart(kPathFolder | kPathFileName);
    if (!base.empty()) state.path = base + u".log";
  }
  return state.path;
}

// The file exists as a regular file (not a link) that its owner may write and
// this process may write: the two access checks that switch logging on.
bool LogFileUsable(const std::u16string& path) {
  if (path.empty()) return false;
  const std::filesystem::path native = platform::ToPath(path);
  struct stat facts {};
  if (::lstat(native.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return false;
  return (facts.st_mode & S_IWUSR) != 0 && ::access(native.c_str(), W_OK) == 0;
}

// The log file opened for appending, writes of others denied; never created,
// never reached through a link.
HANDLE OpenLogFile(const std::u16string& path) {
  return platform::OpenPrivateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
}

bool StartsWithIgnoringCase(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && CStringA(line.substr(0, prefix.size())).CompareNoCase(CStringA(prefix)) == 0;
}

}  // namespace

std::u16string PathPart(std::u16string_view path, UINT flags) {
  if (flags == 0 || path.empty()) return std::u16string(path);
  const platform::PathSplit split = platform::SplitPath(path);
  const std::u16string_view stem = platform::FileNameWithoutExtension(path);
  std::u16string part;
  if ((flags & kPathFolder) && !split.folder.empty()) {
    part += split.folder;
    if (split.folder != u"/") part += u'/';
  }
  if (flags & kPathFileName) part += stem;
  if (flags & kPathExtension) part += split.file_name.substr(stem.size());
  return part;
}

std::u16string ModulePathPart(UINT flags) {
  const std::u16string path = OwnModulePath();
  return path.empty() ? std::u16string() : PathPart(path, flags);
}

BOOL LogOpen() {
  try {
    const std::u16string path = LogPath();
    const bool usable = LogFileUsable(path);
    g_enabled = usable;
    if (!usable) return FALSE;
    HANDLE file = OpenLogFile(path);
    if (file != INVALID_HANDLE_VALUE) {
      LARGE_INTEGER size{};
      if (GetFileSizeEx(file, &size) && static_cast<ULONGLONG>(size.QuadPart) > kEmptyAboveBytes) {
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
      }
      CloseHandle(file);
    }
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return FALSE;
}

bool LogIsOn() { return g_enabled; }

void LogWrite(const void* bytes, std::size_t length, int line_ends) {
  if (!LogIsOn()) return;
  try {
    const std::u16string path = LogPath();
    if (!LogFileUsable(path)) return;
    // One write for the whole line, so that lines of two threads interleave
    // whole or not at all.
    std::string line(static_cast<const char*>(bytes), bytes ? length : 0);
    for (int i = 0; i < line_ends; ++i) line += "\r\n";
    HANDLE file = OpenLogFile(path);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR) {
      WriteFile(file, line.data(), static_cast<DWORD>(std::min<std::size_t>(line.size(), 0x7FFFFFFF)), &written,
                nullptr);
    }
    CloseHandle(file);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

void LogWriteW(std::u16string_view text) {
  if (!LogIsOn()) return;
  const DWORD saved_error = GetLastError();
  try {
    // A character the code page lacks becomes its default character: the
    // line is written, only that character is lost.
    const std::optional<std::string> ansi = platform::WideToAnsi(text);
    if (ansi) LogWrite(ansi->data(), ansi->size());
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  SetLastError(saved_error);
}

CStringA LogStamp() {
  LogState& state = State();
  const ULONGLONG now = GetTickCount64();
  ULONGLONG elapsed = 0;
  {
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.has_time_base) {
      state.has_time_base = true;
      state.time_base_ms = now;
    }
    elapsed = now - state.time_base_ms;
  }
  // "%5.3f" of whole milliseconds: at least "0.000", so the width never pads.
  CStringA stamp;
  stamp.Format("[%I64u.%03u] ", elapsed / 1000, static_cast<UINT>(elapsed % 1000));
  return stamp;
}

void LogResetTimeBase() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  state.has_time_base = true;
  state.time_base_ms = GetTickCount64();
}

namespace log_internal {
void WriteText(bool stamped, std::string_view text) {
  if (!stamped) {
    LogWrite(text.data(), text.size());
    return;
  }
  CStringA line = LogStamp();
  line.Append(text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF)));
  LogWrite(line.GetString(), static_cast<std::size_t>(line.GetLength()));
}
}  // namespace log_internal

void LogBanner(const char* text) {
  if (!LogIsOn()) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  LogFormat(false, "\r\n%s ==========  %04u/%02u/%02u %02u:%02u:%02u %s ========== \r\n", LogStamp(),
            static_cast<UINT>(now.wYear), static_cast<UINT>(now.wMonth), static_cast<UINT>(now.wDay),
            static_cast<UINT>(now.wHour), static_cast<UINT>(now.wMinute), static_cast<UINT>(now.wSecond),
            text ? text : "");
}

void LogSystemError(DWORD error, int line, const char* source, const char* text) {
  if (!LogIsOn() || error == 0) return;
  LogFormat(false, "%s(%d) : System Error(%d)\r\n", source, line, static_cast<int>(error));
  if (text != nullptr) LogFormat(false, "Message: %s\r\n", text);
}

void LogProcessError(int line, const char* source, const char* message) {
  if (!LogIsOn()) return;
  LogFormat(false, "%s(%d) : Process Error\r\n", source, line);
  if (message != nullptr && *message != 0) LogFormat(false, "Message: %s\r\n", message);
}

void LogException(const CException* exception, int line, const char* source) {
  if (!LogIsOn() || exception == nullptr) return;
  int code = 0;
  if (exception->IsKindOf(RUNTIME_CLASS(CInternetException))) {
    code = static_cast<int>(static_cast<const CInternetException*>(exception)->m_dwError);
  } else if (exception->IsKindOf(RUNTIME_CLASS(CFileException))) {
    code = static_cast<int>(static_cast<const CFileException*>(exception)->m_lOsError);
  } else if (exception->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
    code = 14;
  }
  LogFormat(false, "%s(%d) : %s Error(%d)\r\n", source, line, exception->GetRuntimeClass()->m_lpszClassName, code);
  WCHAR message[kMaxMessageChars + 1] = {};
  if (exception->GetErrorMessage(message, kMaxMessageChars + 1)) {
    LogFormat(false, "Message: %s\r\n", CStringA(message));
  }
}

void LogRequestHeaders(std::string_view header_block) {
  if (!LogIsOn()) return;
  std::string kept;
  // The lines are sorted out before the block is cut, so that a cut never
  // leaves the start of an Authorization line behind.
  for (std::size_t at = 0; at < header_block.size();) {
    std::size_t end = header_block.find("\r\n", at);
    const std::size_t next = end == std::string_view::npos ? header_block.size() : end + 2;
    const std::string_view line = header_block.substr(at, next - at);
    if (!StartsWithIgnoringCase(line, "Authorization:") && !StartsWithIgnoringCase(line, "Host:")) kept += line;
    at = next;
  }
  if (kept.size() > kMaxHeaderBlockBytes) kept.resize(kMaxHeaderBlockBytes);
  if (kept.ends_with("\r\n")) kept.resize(kept.size() - 2);
  LogWrite(kept.data(), kept.size(), 1);
  LogFormat(false, "Host: ***.***.***.***\r\n");
}

namespace testing {
void ResetLogForTesting() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  state.path.clear();
  state.has_time_base = false;
  state.time_base_ms = 0;
  g_enabled = false;
}
}  // namespace testing

}  // namespace trennic
