// Reading the encoders' output back: TIFF pages through libtiff, raw MMR by
// wrapping it in a TIFF built here by hand, and the EOFB check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bilevel_page.h"

namespace jaskel::testing {

// One decoded TIFF page and the tags that describe it.
struct TiffPage {
  BilevelPage pixels{1, 1};
  std::uint16_t compression = 0;
  std::uint16_t photometric = 0;
  std::uint16_t fill_order = 0;
  std::uint16_t bits_per_sample = 0;
  std::uint16_t samples_per_pixel = 0;
  std::uint16_t resolution_unit = 0;
  std::uint32_t rows_per_strip = 0;
  std::uint32_t strips = 0;
  float x_resolution = 0;
  float y_resolution = 0;
};

// Every page of the TIFF file, decoded by libtiff into the page convention
// (black stays black, whatever the photometric interpretation). Nothing when
// libtiff cannot open or decode it; `error` then says where it stopped.
std::optional<std::vector<TiffPage>> ReadTiffPages(const std::filesystem::path& path, std::string* error = nullptr);

// A classic little-endian TIFF around raw T.6 data: one strip of `coded`,
// G4, MinIsWhite, no other tags. Written by hand, not by libtiff.
std::vector<std::uint8_t> WrapMmrInTiff(const std::vector<std::uint8_t>& coded, std::uint32_t width_px,
                                        std::uint32_t height_px);

// True when the data ends with EOFB (000000000001 000000000001) and fewer
// than 8 zero fill bits; checked bit by bit.
bool EndsWithEofb(const std::vector<std::uint8_t>& coded);

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace jaskel::testing
