// The desktop's default application for a MIME type: xdg-mime names a
// desktop entry, whose Exec line names the program.
//
//   xdg-mime query default text/html   ->  "firefox.desktop\n"
//   <data dir>/applications/firefox.desktop
//     [Desktop Entry]
//     Exec=/usr/lib/firefox/firefox %u  ->  "/usr/lib/firefox/firefox"
//
// NB: desktop entry ids with a '-' may also stand for a file in a subfolder
// ("kde-foo.desktop" for kde/foo.desktop); only the plain file is looked for.
#include "shell_association_xdg.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/base/unicode.h"
#include "platform/base/unique_fd.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"

namespace platform::internal {
namespace {

struct MimeMapping {
  std::u16string_view extension;
  std::u16string_view mime_type;
};
constexpr MimeMapping kMimeTypes[] = {
    {u".html", u"text/html"},   {u".htm", u"text/html"},          {u".xhtml", u"application/xhtml+xml"},
    {u".txt", u"text/plain"},   {u".pdf", u"application/pdf"},    {u".xml", u"application/xml"},
    {u".png", u"image/png"},    {u".jpg", u"image/jpeg"},         {u".jpeg", u"image/jpeg"},
    {u".tif", u"image/tiff"},   {u".tiff", u"image/tiff"},        {u".gif", u"image/gif"},
};

// More than any answer of xdg-mime or any desktop entry: the rest is not read.
constexpr std::size_t kMaxQueryOutput = 4096;
constexpr std::uintmax_t kMaxDesktopFileBytes = 1 << 20;

// The string escapes of a desktop entry value (\s \n \t \r \\), undone.
std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += next; break;
    }
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A desktop entry id as xdg-mime answers it: a plain file name, so that the
// answer cannot lead out of the applications folders.
bool IsDesktopFileId(std::string_view id) {
  return id.size() > 8 && id.ends_with(".desktop") && id.find('/') == std::string_view::npos && id.front() != '.';
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Absolute folders of a colon-separated list; relative entries are skipped.
std::vector<std::string> AbsoluteFolders(std::string_view list) {
  std::vector<std::string> folders;
  while (!list.empty()) {
    std::size_t colon = list.find(':');
    std::string_view folder = list.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return folders;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The applications folders, in the order the desktop looks in them.
std::vector<std::filesystem::path> ApplicationFolders() {
  std::vector<std::filesystem::path> folders;
  std::string data_home = Environment("XDG_DATA_HOME");
  if (data_home.empty() || data_home.front() != '/') {
    std::string home = Environment("HOME");
    data_home = (!home.empty() && home.front() == '/') ? home + "/.local/share" : "";
  }
  if (!data_home.empty()) folders.push_back(std::filesystem::path(data_home) / "applications");
  std::string data_dirs = Environment("XDG_DATA_DIRS");
  if (data_dirs.empty()) data_dirs = "/usr/local/share/:/usr/share/";
  for (const std::string& folder : AbsoluteFolders(data_dirs)) {
    folders.push_back(std::filesystem::path(folder) / "applications");
  }
  return folders;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxDesktopFileBytes) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A bare program name as PATH finds it; the name itself when it is not found.
std::string OnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  for (const std::string& folder : AbsoluteFolders(Environment("PATH"))) {
    std::string candidate = folder + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return program;
}

// Runs `xdg-mime query default <type>` and returns what it printed, when it
// ended well within the time-out. A query that takes longer is killed.
std::optional<std::string> QueryDefaultDesktopEntry(std::u16string_view mime_type, DWORD timeout_ms) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  const std::u16string arguments[] = {u"xdg-mime", u"query", u"default", std::u16string(mime_type)};
  ProcessOptions options;
  options.standard_output = write_end.get();
  auto started = StartProcess(arguments, options);
  write_end.Reset();  // the child's copy is the only writer left: its end is our end of file
  if (!started) return std::nullopt;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto remaining_ms = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  };
  std::string output;
  bool ended = false;
  for (;;) {
    pollfd ready{read_end.get(), POLLIN, 0};
    int polled = ::poll(&ready, 1, remaining_ms());
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;  // time-out
    char chunk[512];
    ssize_t got = ::read(read_end.get(), chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
      break;
    }
    if (output.size() < kMaxQueryOutput) output.append(chunk, static_cast<std::size_t>(got));
  }
  DWORD exit_code = 1;
  bool exited = ended && WaitForSingleObject(started->process, static_cast<DWORD>(remaining_ms())) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(started->process, &exit_code);
  if (!exited) TerminateProcess(started->process, 1);
  CloseHandle(started->process);
  if (!exited || exit_code != 0) return std::nullopt;
  return output;
}

}  // namespace

std::optional<std::u16string_view> MimeTypeOfExtension(std::u16string_view dotted_extension) {
  for (const MimeMapping& mapping : kMimeTypes) {
    if (EqualsIgnoreAsciiCase(mapping.extension, dotted_extension)) return mapping.mime_type;
  }
  return std::nullopt;
}

std::optional<std::string> ExecProgram(std::string_view exec) {
  std::string value = UnescapeValue(exec);
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  std::string program;
  bool quoted = false;
  for (; i < value.size(); ++i) {
    char c = value[i];
    if (!quoted && IsBlank(c)) break;
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted && c == '\\' && i + 1 < value.size()) {
      program += value[++i];  // \" \` \$ \\ inside quotes
    } else if (c == '%' && i + 1 < value.size()) {
      if (value[++i] == '%') program += '%';  // any other field code is dropped
    } else {
      program += c;
    }
  }
  if (program.empty()) return std::nullopt;
  return program;
}

std::optional<std::string> DesktopEntryExec(std::string_view file_text) {
  bool in_entry = false;
  while (!file_text.empty()) {
    std::size_t end = file_text.find('\n');
    std::string_view line = Trim(file_text.substr(0, end));
    file_text = end == std::string_view::npos ? std::string_view() : file_text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    std::size_t eq = line.find('=');
    if (!in_entry || eq == std::string_view::npos || Trim(line.substr(0, eq)) != "Exec") continue;
    return std::string(Trim(line.substr(eq + 1)));
  }
  return std::nullopt;
}

std::optional<std::u16string> DefaultApplicationExecutable(std::u16string_view mime_type, DWORD timeout_ms) {
  auto output = QueryDefaultDesktopEntry(mime_type, timeout_ms);
  if (!output) return std::nullopt;
  std::string_view id = Trim(std::string_view(*output).substr(0, output->find('\n')));
  if (!IsDesktopFileId(id)) return std::nullopt;
  for (const std::filesystem::path& folder : ApplicationFolders()) {
    auto text = ReadSmallFile(folder / id);
    if (!text) continue;
    auto exec = DesktopEntryExec(*text);
    auto program = exec ? ExecProgram(*exec) : std::nullopt;
    if (!program) return std::nullopt;  // the entry the desktop uses names no program
    return Utf8ToUtf16(OnPath(*program));
  }
  return std::nullopt;
}

}  // namespace platform::internal
