// ShellExecuteW: finding the file, telling a program from a document, and
// starting the program detached from an argument list.
#include "platform/shell/shell_execute.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "errno_map.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/process.h"

namespace platform {
namespace {

// Any value above 32 means success; Windows' own is 42.
constexpr INT_PTR kStarted = 42;

// The last error of a failure and the result ShellExecuteW gives for it.
// Anything not listed is the result 0, "out of resources".
struct FailureResult {
  DWORD error;
  INT_PTR result;
};
constexpr FailureResult kFailureResults[] = {
    {ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
    {ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
    {ERROR_DIRECTORY, SE_ERR_PNF},  // the working folder
    {ERROR_FILENAME_EXCED_RANGE, SE_ERR_FNF},
    {ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
    {ERROR_NOT_ENOUGH_MEMORY, SE_ERR_OOM},
    {ERROR_OUTOFMEMORY, SE_ERR_OOM},
    {ERROR_SHARING_VIOLATION, SE_ERR_SHARE},  // a program file open for writing
    {ERROR_BAD_EXE_FORMAT, ERROR_BAD_FORMAT},
    {ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
};

HINSTANCE AsResult(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

// The result for the failure GetLastError() holds now.
HINSTANCE FailureFromLastError() {
  const DWORD error = GetLastError();
  for (const FailureResult& entry : kFailureResults) {
    if (entry.error == error) return AsResult(entry.result);
  }
  return AsResult(0);
}

HINSTANCE Fail(DWORD error) {
  SetLastError(error);
  return FailureFromLastError();
}

bool IsOpenVerb(LPCWSTR verb) { return !verb || EqualsIgnoreAsciiCase(WideView(verb), u"open"); }

bool EndsWithExe(std::u16string_view name) {
  return name.size() > 4 && EqualsIgnoreAsciiCase(name.substr(name.size() - 4), u".exe");
}

// The file `name` designates and its status: an absolute path as it is, a
// bare name in the driver folder, each also without a trailing ".exe".
// nullopt with the last error set.
struct FoundFile {
  std::filesystem::path path;
  struct stat status;
};
std::optional<FoundFile> FindFile(std::u16string_view name) {
  std::filesystem::path base;
  if (!name.empty() && name.front() == u'/') {
    base = ToPath(name);
  } else if (!name.empty() && name.find(u'/') == std::u16string_view::npos) {
    auto drivers = GetMachineFolder(MachineFolder::kDrivers);
    if (!drivers) return std::nullopt;
    base = *drivers / ToPath(name);
  } else {
    // Empty, or relative with a folder: it would be found from the current folder.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::vector<std::filesystem::path> spellings{base};
  if (EndsWithExe(name)) {
    const std::string& text = base.native();  // ends in the same four ASCII characters
    spellings.emplace_back(text.substr(0, text.size() - 4));
  }
  for (const std::filesystem::path& spelling : spellings) {
    FoundFile found{spelling, {}};
    if (::stat(spelling.c_str(), &found.status) == 0) return found;
    if (errno != ENOENT) {
      internal::SetLastErrorFromPathErrno(errno, spelling);
      return std::nullopt;
    }
  }
  internal::SetLastErrorFromPathErrno(ENOENT, base);
  return std::nullopt;
}

// Whether the file's first bytes are those of something execve runs: an ELF
// image or a script naming its interpreter. nullopt with the last error set
// when the file cannot be read.
std::optional<bool> HasProgramHeader(const std::filesystem::path& path) {
  // O_NONBLOCK: the file was a regular one when looked at, but may have been
  // swapped for a FIFO since, and opening that must not hang.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    internal::SetLastErrorFromPathErrno(errno, path);
    return std::nullopt;
  }
  unsigned char header[4] = {};
  ssize_t got;
  do {
    got = ::read(fd, header, sizeof(header));
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  const bool elf = got == 4 && header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F';
  const bool script = got >= 2 && header[0] == '#' && header[1] == '!';
  return elf || script;
}

// Whether the file found is a program this process may run; false with the
// last error set otherwise.
bool IsRunnableProgram(const FoundFile& file) {
  if (!S_ISREG(file.status.st_mode)) {
    SetLastError(ERROR_NO_ASSOCIATION);  // a folder or a device opens with nothing here
    return false;
  }
  const bool executable = ::access(file.path.c_str(), X_OK) == 0;
  std::optional<bool> program = HasProgramHeader(file.path);
  if (!program) {
    // A program may be run without being readable (mode 0111); nothing else may.
    if (GetLastError() == ERROR_ACCESS_DENIED && executable) return true;
    return false;
  }
  if (!*program) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return false;
  }
  if (!executable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// argv for the program: its path, then the parameters as a program's C
// runtime would split them. The parameters follow a program name on a
// Windows command line, so they are read behind a placeholder name.
std::vector<std::u16string> ProgramArguments(const std::filesystem::path& program, LPCWSTR parameters) {
  std::u16string line = u"program ";
  line += WideView(parameters);
  std::vector<std::u16string> arguments = ParseCommandLine(line);
  arguments.front() = FromPath(program);
  return arguments;
}

HINSTANCE OpenFile(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory) {
  std::optional<FoundFile> found = FindFile(WideView(file));
  if (!found) return FailureFromLastError();
  if (!IsOpenVerb(verb)) return Fail(ERROR_NO_ASSOCIATION);
  if (!IsRunnableProgram(*found)) return FailureFromLastError();

  const std::vector<std::u16string> arguments = ProgramArguments(found->path, parameters);
  ProcessOptions options;
  options.program = FromPath(found->path);
  options.detached = true;
  if (directory && *directory) options.working_folder = ToPath(directory);
  if (!StartProcess(arguments, options)) return FailureFromLastError();
  return AsResult(kStarted);
}

}  // namespace
}  // namespace platform

extern "C" {

HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                               INT) {
  return platform::internal::GuardExport(platform::AsResult(SE_ERR_OOM), [&] {
    return platform::OpenFile(lpOperation, lpFile, lpParameters, lpDirectory);
  });
}

}  // extern "C"
