// WriteReadyFile: mkstemp beside the target (exclusive, not through a link),
// write, rename over the target.
#include "ready_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/unique_fd.h"

namespace devsim {

bool WriteReadyFile(const std::filesystem::path& path, std::uint16_t port, std::optional<std::uint16_t> http_port,
                    std::optional<std::uint16_t> https_port, std::optional<std::uint16_t> snmp_port,
                    std::string& error) {
  std::string temporary = path.string() + ".XXXXXX";
  auto fail = [&](std::string_view what) {
    error = std::string(what) + " " + path.string() + ": " + std::strerror(errno);
    return false;
  };
  platform::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return fail("cannot write");
  std::string text = std::to_string(port) + "\n";
  if (http_port) text += "http " + std::to_string(*http_port) + "\n";
  if (https_port) text += "https " + std::to_string(*https_port) + "\n";
  if (snmp_port) text += "snmp " + std::to_string(*snmp_port) + "\n";
  // A few bytes go in one write to a fresh file; a short one is a failure.
  const ssize_t n = ::write(fd.get(), text.data(), text.size());
  if (n >= 0 && static_cast<std::size_t>(n) != text.size()) errno = EIO;
  const bool written = static_cast<std::size_t>(n) == text.size() && ::fchmod(fd.get(), 0644) == 0;
  if (::close(fd.release()) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    errno = code;
    return fail("cannot write");
  }
  return true;
}

}  // namespace devsim
