// OutputFolder: plain files written whole, never through a link.
#include "pjldump/output_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace pjldump {

bool OutputFolder::Create(std::string& error) const {
  std::error_code code;
  std::filesystem::create_directories(path_, code);
  if (code) {
    error = "cannot create " + path_.string() + ": " + code.message();
    return false;
  }
  return true;
}

bool OutputFolder::Write(std::string_view name, std::span<const std::uint8_t> bytes, std::string& error) const {
  const std::filesystem::path file = path_ / std::string(name);
  auto fail = [&](int code) {
    error = "cannot write " + file.string() + ": " + std::strerror(code);
    return false;
  };
  // A job's files are its sender's: readable by the owner alone.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(code);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(errno);
  return true;
}

std::string PageFileName(std::size_t page_number, std::string_view extension) {
  std::string number = std::to_string(page_number);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  return "page-" + number + "." + std::string(extension);
}

}  // namespace pjldump
