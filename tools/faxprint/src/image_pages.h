// The pages of an image file: what faxprint prints. A PBM file (plain P1 or
// raw P4, several images one after another) gives a page per image, a PNG
// file (any colour type) one page.
//
// Every number read from a file is checked against what the file still
// holds and against the image limits before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/engine_objects.h"

namespace faxprint {

// The largest side of an image; the driver host takes no larger bitmap.
inline constexpr std::uint32_t kLargestImageSide = 65535;
// The most pixels one image may have (a 600 dpi A3 sheet has about 87 million).
inline constexpr std::uint64_t kLargestImagePixels = std::uint64_t{1} << 28;
// The largest image file read.
inline constexpr std::uintmax_t kLargestImageFileBytes = std::uintmax_t{1} << 30;

// The pages read from a file, or why there are none.
struct ImagePages {
  std::vector<platform::gdi::Bitmap> pages;
  std::string error;  // empty when the file was read
  bool ok() const { return error.empty(); }
};

// ReadPbmImages reads every image of a PBM file's bytes as a 1-bit bitmap
// (palette white, black: a PBM 1 is black). An error for a bad or truncated
// header, a size out of limits, missing pixels or trailing bytes that are
// not another image.
ImagePages ReadPbmImages(std::span<const std::uint8_t> bytes);

// ReadPngImage reads a PNG file's bytes as a 24-bit bitmap (blue, green, red
// bytes); transparent parts are laid on white.
ImagePages ReadPngImage(std::span<const std::uint8_t> bytes);

// IsPbmImage and IsPngImage tell an image by its first bytes: "P1" or "P4"
// a PBM file, the PNG signature a PNG file.
bool IsPbmImage(std::span<const std::uint8_t> bytes);
bool IsPngImage(std::span<const std::uint8_t> bytes);

// ReadImageBytes reads a PBM or PNG file's bytes, told apart by their first
// bytes; an error for anything else.
ImagePages ReadImageBytes(std::span<const std::uint8_t> bytes);

// ReadImageFile reads the file at `path` by its first bytes: "P1" or "P4" a
// PBM file, the PNG signature a PNG file. Errors name the file: it is not
// there, cannot be read, is not a PBM or PNG image, or is a bad one.
ImagePages ReadImageFile(const std::filesystem::path& path);

}  // namespace faxprint
