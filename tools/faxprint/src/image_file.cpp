// An image file read whole (bounded) and given to the reader its first bytes name.
#include <array>
#include <cstring>

#include "file_bytes.h"
#include "image_pages.h"

namespace faxprint {

bool IsPngImage(std::span<const std::uint8_t> bytes) {
  constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= kPngSignature.size() && std::memcmp(bytes.data(), kPngSignature.data(), kPngSignature.size()) == 0;
}

bool IsPbmImage(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '1' || bytes[1] == '4');
}

ImagePages ReadImageBytes(std::span<const std::uint8_t> bytes) {
  if (IsPbmImage(bytes)) return ReadPbmImages(bytes);
  if (IsPngImage(bytes)) return ReadPngImage(bytes);
  ImagePages result;
  result.error = "not a PBM or PNG image";
  return result;
}

ImagePages ReadImageFile(const std::filesystem::path& path) {
  ImagePages result;
  auto bytes = ReadFileBytes(path, kLargestImageFileBytes, result.error);
  if (bytes) result = ReadImageBytes(*bytes);
  if (!result.ok()) result.error = path.string() + ": " + result.error;
  return result;
}

}  // namespace faxprint
