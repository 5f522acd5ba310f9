// The device simulator's log and the one line of it a failure shows.
#include "device_log.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "file_bytes.h"

namespace faxprint {
namespace {

constexpr std::string_view kPrefix = "devsim: ";
// A log of one job is some lines; only a runaway one is larger.
constexpr std::uintmax_t kLargestLogBytes = std::uintmax_t{1} << 20;

// What the simulator says on every good run. A connection it announces is
// routine; one it refused is not.
bool IsRoutine(std::string_view text) {
  const auto has = [&](std::string_view part) { return text.find(part) != std::string_view::npos; };
  if (has(" listening on ")) return true;
  if (has(": a connection from ")) return !has(" refused: ");
  return text == "stopped" || (text.starts_with("job-") && text.ends_with(": ok"));
}

}  // namespace

platform::UniqueFd OpenDeviceLog(const std::filesystem::path& path, std::string& error) {
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) error = "cannot make " + path.string() + ": " + std::strerror(errno);
  return fd;
}

std::string DeviceReport(std::string_view log) {
  std::string_view report;
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    std::string_view line = log.substr(0, end);
    log = end == std::string_view::npos ? std::string_view() : log.substr(end + 1);
    if (!line.starts_with(kPrefix)) continue;
    line.remove_prefix(kPrefix.size());
    if (!line.empty() && !IsRoutine(line)) report = line;
  }
  return std::string(report);
}

std::string ReadDeviceReport(const std::filesystem::path& path) {
  std::string error;
  auto bytes = ReadFileBytes(path, kLargestLogBytes, error);
  if (!bytes) return "";
  return DeviceReport(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace faxprint
