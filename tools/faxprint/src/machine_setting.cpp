#include "machine_setting.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/base/machine_root.h"

namespace faxprint {
namespace {

constexpr std::string_view kSection = "Machine";

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The section a header line opens, or nothing for another line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trimmed(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trimmed(line.substr(1, close - 1));
}

std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trimmed(line.substr(0, equals));
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return lines;
}

// Puts `setting` in place of the key's line of the section, or adds it.
void PlaceSetting(std::vector<std::string>& lines, std::string_view key, const std::string& setting) {
  auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    auto section = SectionOf(line);
    return section && SameName(*section, kSection);
  });
  if (header == lines.end()) {
    lines.push_back("[" + std::string(kSection) + "]");
    lines.push_back(setting);
    return;
  }
  for (auto line = header + 1; line != lines.end() && !SectionOf(*line); ++line) {
    auto found = KeyOf(*line);
    if (found && SameName(*found, key)) {
      *line = setting;
      return;
    }
  }
  lines.insert(header + 1, setting);
}

}  // namespace

bool SetMachineSetting(std::string_view key, std::string_view value, std::string& error) {
  const std::filesystem::path file = platform::MachineRoot() / "machine.ini";
  std::vector<std::string> lines = ReadLines(file);
  PlaceSetting(lines, key, std::string(key) + "=" + std::string(value));

  std::string text;
  for (const std::string& line : lines) text += line + "\n";

  // The temporary name is made here and nowhere else: opened exclusively and
  // without following a link that someone put in its place.
  const std::filesystem::path temporary = file.string() + "." + std::to_string(::getpid()) + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (written != text.size() || !closed) {
    error = "cannot write " + temporary.string();
    ::unlink(temporary.c_str());
    return false;
  }
  std::error_code failed;
  std::filesystem::rename(temporary, file, failed);
  if (failed) {
    error = "cannot replace " + file.string() + ": " + failed.message();
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace faxprint
