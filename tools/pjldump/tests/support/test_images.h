// Page images for the tests, made and read back with libtiff's and libpng's
// own file interfaces, independent of the library's memory I/O.
#pragma once

#include <tiff.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pjldump/page_image.h"

namespace pjldump::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// A page whose pattern changes under every flip, turn and inversion, with
// black pixels in the last column so that the bits past a row's width matter.
Bitmap MakePattern(std::uint32_t width_px, std::uint32_t height_px, unsigned seed);

// A CCITT G4 TIFF file of the pages, one strip each, written by libtiff.
// PHOTOMETRIC_MINISBLACK stores the rows inverted, as that reading needs.
Bytes WriteG4Tiff(const std::vector<Bitmap>& pages, std::uint16_t photometric = PHOTOMETRIC_MINISWHITE,
                  std::uint32_t resolution_dpi = 200);
// An uncompressed 8-bit greyscale TIFF: a page that is not bilevel.
Bytes WriteGreyTiff(std::uint32_t width_px, std::uint32_t height_px);
// The raw T.6 data of a page: the strip of a one-strip G4 TIFF libtiff wrote.
Bytes MakeMmr(const Bitmap& page);

// A TIFF file's pages and its first page's X resolution, read by libtiff
// from the file; nullopt when libtiff cannot read it.
struct TiffFile {
  std::vector<Bitmap> pages;
  std::optional<float> x_resolution;
};
std::optional<TiffFile> ReadTiffFile(const std::filesystem::path& path);

// A PNG file read by libpng's simplified reader as 8-bit grey (dark = black).
std::optional<Bitmap> ReadPng(const Bytes& png);

}  // namespace pjldump::testing
