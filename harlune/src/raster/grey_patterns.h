// The grey pattern set: one 24 x 16 pixel halftone pattern for each of the
// 128 grey levels, so that the 1-bit blits never threshold a pixel.
//
// Row r of level k holds matrix row r's columns 8 to 15 followed by its
// columns 0 to 15, one bit each (most significant first), set (white) where
// 2k is at least the column's threshold:
//
//     byte 0        byte 1        byte 2
//     m[r][8..15]   m[r][0..7]    m[r][8..15]
//
// The pattern byte for destination column x and row y is byte (x / 8) mod 3
// of row y mod 16, so along a row the three bytes repeat every 24 pixels.
#pragma once

#include <array>

#include "platform/base/types.h"
#include "raster/halftone_matrix.h"

namespace harlune::raster {

inline constexpr int kGreyLevels = 128;
inline constexpr int kGreyPatternRows = 16;
inline constexpr int kGreyPatternRowBytes = 3;

using GreyPattern = std::array<std::array<BYTE, kGreyPatternRowBytes>, kGreyPatternRows>;

// HalftoneTables are the tables every blit reads: the threshold table and the
// 128 grey patterns ([level][row][byte]).
struct HalftoneTables {
  HalftoneMatrix thresholds;
  std::array<GreyPattern, kGreyLevels> patterns;
};

// BuildHalftonePatterns gives the threshold table and the grey patterns.
// Both follow from the constant matrix alone, so they are built once at
// compile time and the call only hands them out: the rebuild the driver
// makes at each DrvStartDoc and for every pattern brush would write tables
// that blits on other threads read at the same moment, a data race for no
// change of value.
const HalftoneTables& BuildHalftonePatterns();

// GreyLevelOfColour is (3 x red + 6 x green + blue + 5) / 20, from 0 to 127.
constexpr int GreyLevelOfColour(BYTE red, BYTE green, BYTE blue) {
  return (3 * static_cast<int>(red) + 6 * static_cast<int>(green) + static_cast<int>(blue) + 5) / 20;
}
int GreyLevelOfColour(ULONG colour);

// GreyPatternByte is the pattern byte of `level` for the destination byte
// with index `byte_column` (pixels 8 x byte_column onwards) in row `row`.
// `level` is taken modulo 128 and the coordinates as their floor remainders,
// so every argument addresses the table.
BYTE GreyPatternByte(int level, LONG byte_column, LONG row);

// GreyPatternRow is row `row` (mod 16) of `level`'s pattern, for callers
// that fetch a row once and then walk its bytes.
const std::array<BYTE, kGreyPatternRowBytes>& GreyPatternRow(int level, LONG row);

}  // namespace harlune::raster
