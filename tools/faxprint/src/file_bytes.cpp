// A file read whole, bounded.
#include "file_bytes.h"

#include <fstream>
#include <system_error>

namespace faxprint {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t limit_bytes,
                                                       std::string& error) {
  std::error_code failure;
  auto status = std::filesystem::status(path, failure);
  if (!std::filesystem::exists(status)) {
    error = "no such file";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "not a file";
    return std::nullopt;
  }
  auto size = std::filesystem::file_size(path, failure);
  if (failure || size > limit_bytes) {
    error = failure ? "cannot be read" : "too large";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream file(path, std::ios::binary);
  if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace faxprint
