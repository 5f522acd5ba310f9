// PNG images through libpng's simplified reader: every colour type and bit
// depth comes out as 8-bit blue, green, red, with transparency laid on white.
//
// Before the bitmap is allocated, the file's compressed data is weighed
// against the size its header declares (a 70-byte file can declare a
// gigabyte), and the bitmap against what one drawing of the print journal
// holds, so that neither fails after the job has started.
#include <png.h>

#include <optional>

#include "image_pages.h"
#include "platform/gdi/journal.h"

namespace faxprint {
namespace {

// Deflate cannot expand data more than this: a 258-byte match in a
// 1-bit code, at best.
constexpr std::uint64_t kLargestDeflateRatio = 1032;
// Room for the zlib header and the last block's codes.
constexpr std::uint64_t kDeflateSlackBytes = 64;
// A bitmap drawing's fields beside its rows (rectangle, mix, brush, image
// header) in the journal, with room to spare.
constexpr std::uint64_t kDrawingFieldsBytes = 64;

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

// The bytes of all IDAT chunks, walking the chunks as far as the file holds
// them (libpng has read the signature and IHDR already).
std::uint64_t CompressedDataBytes(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kSignatureBytes = 8;
  constexpr std::size_t kChunkFrameBytes = 12;  // length, type, CRC
  std::uint64_t total = 0;
  for (std::size_t at = kSignatureBytes; bytes.size() - at >= kChunkFrameBytes;) {
    const std::uint32_t length = BigEndian32(bytes, at);
    const bool idat = bytes[at + 4] == 'I' && bytes[at + 5] == 'D' && bytes[at + 6] == 'A' && bytes[at + 7] == 'T';
    const std::uint64_t available = bytes.size() - at - kChunkFrameBytes;
    total += idat ? std::min<std::uint64_t>(length, available) : 0;
    if (length > available) break;
    at += kChunkFrameBytes + length;
  }
  return total;
}

// The bits of one pixel as the file stores it, from IHDR's bit depth and
// colour type; nullopt when IHDR is not where it must be.
std::optional<std::uint32_t> StoredBitsPerPixel(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kBitDepthAt = 24;  // signature, IHDR's length and type, width, height
  if (bytes.size() < kBitDepthAt + 2) return std::nullopt;
  const std::uint32_t depth = bytes[kBitDepthAt];
  switch (bytes[kBitDepthAt + 1]) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return depth;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return depth * 2;
    case PNG_COLOR_TYPE_RGB: return depth * 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return depth * 4;
  }
  return std::nullopt;
}

// Why the declared image cannot be read into a bitmap, or "".
std::string RefusalBeforeAllocation(std::span<const std::uint8_t> bytes, const png_image& image) {
  const auto bits = StoredBitsPerPixel(bytes);
  if (!bits) return "the PNG image is bad: its header is not where it belongs";
  // Every stored pixel comes out of the compressed data, at most
  // kLargestDeflateRatio bytes a byte.
  const std::uint64_t stored_bytes = std::uint64_t{image.width} * image.height * *bits / 8;
  const std::uint64_t compressed = CompressedDataBytes(bytes);
  if (stored_bytes > compressed * kLargestDeflateRatio + kDeflateSlackBytes * kLargestDeflateRatio) {
    return "the PNG image is truncated: its " + std::to_string(compressed) + " bytes of image data cannot hold " +
           std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
  }
  const std::uint64_t bitmap_bytes =
      std::uint64_t{platform::gdi::Bitmap::RowBytes(BMF_24BPP, static_cast<LONG>(image.width))} * image.height;
  if (bitmap_bytes + kDrawingFieldsBytes > platform::gdi::kJournalLargestRecordBytes) {
    return "the PNG image is too large to print: its " + std::to_string(image.width) + " x " +
           std::to_string(image.height) + " pixels in colour take " + std::to_string(bitmap_bytes) +
           " bytes, more than the " + std::to_string(platform::gdi::kJournalLargestRecordBytes) +
           " bytes one drawing of a page may hold";
  }
  return "";
}

}  // namespace

ImagePages ReadPngImage(std::span<const std::uint8_t> bytes) {
  ImagePages result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    result.error = std::string("the PNG image is bad: ") + image.message;
    png_image_free(&image);
    return result;
  }
  if (image.width == 0 || image.height == 0 || image.width > kLargestImageSide || image.height > kLargestImageSide ||
      static_cast<std::uint64_t>(image.width) * image.height > kLargestImagePixels) {
    result.error = "the PNG image is too large";
    png_image_free(&image);
    return result;
  }
  result.error = RefusalBeforeAllocation(bytes, image);
  if (!result.error.empty()) {
    png_image_free(&image);
    return result;
  }
  image.format = PNG_FORMAT_BGR;
  auto bitmap = platform::gdi::Bitmap::Blank(BMF_24BPP, static_cast<LONG>(image.width),
                                             static_cast<LONG>(image.height));
  const png_color white{255, 255, 255};
  // The bitmap's rows are padded to 4 bytes: the stride says so.
  if (!png_image_finish_read(&image, &white, bitmap.bits.data(), static_cast<png_int_32>(bitmap.row_bytes()),
                             nullptr)) {
    result.error = std::string("the PNG image is bad: ") + image.message;
    png_image_free(&image);
    return result;
  }
  result.pages.push_back(std::move(bitmap));
  return result;
}

}  // namespace faxprint
