// An image file read whole (bounded) and given to the reader its first bytes name.
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "image_pages.h"

namespace faxprint {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool IsPbm(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '1' || bytes[1] == '4');
}

}  // namespace

ImagePages ReadImageFile(const std::filesystem::path& path) {
  ImagePages result;
  const std::string name = path.string();
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    result.error = name + ": no such file";
    return result;
  }
  if (!std::filesystem::is_regular_file(status)) {
    result.error = name + ": not a file";
    return result;
  }
  auto size = std::filesystem::file_size(path, error);
  if (error || size > kLargestImageFileBytes) {
    result.error = name + (error ? ": cannot be read" : ": too large");
    return result;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream file(path, std::ios::binary);
  if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    result.error = name + ": cannot be read";
    return result;
  }
  if (IsPbm(bytes)) {
    result = ReadPbmImages(bytes);
  } else if (StartsWith(bytes, kPngSignature)) {
    result = ReadPngImage(bytes);
  } else {
    result.error = "not a PBM or PNG image";
  }
  if (!result.ok()) result.error = name + ": " + result.error;
  return result;
}

}  // namespace faxprint
