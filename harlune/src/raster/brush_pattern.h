// Brush patterns for the 1-bit blits: the 16 x 16 one-bit form of a hatch or
// pattern brush, and its expansion to the device resolution.
//
// A brush pattern is 16 rows of 2 bytes (1 = white, most significant bit
// first). At 400 and 600 dpi it is enlarged by A = dpi / 200: every bit of a
// row becomes A bits, and every row serves A device rows,
//
//     expanded row r:  [ expand(row[r][0]) : A bytes ][ expand(row[r][1]) : A bytes ]
//     device row y uses expanded row (y / A) mod 16,
//
// so one period of the pattern covers 16 A x 16 A device pixels.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/base/types.h"

namespace harlune::raster {

inline constexpr int kBrushRows = 16;
inline constexpr int kBrushRowBytes = 2;
inline constexpr int kMaxBrushScale = 3;

// BrushPattern16 is a brush pattern: row r is bytes 2r and 2r + 1.
using BrushPattern16 = std::array<BYTE, kBrushRows * kBrushRowBytes>;

// ExpandedBrushPattern is a brush pattern at its device scale (1, 2 or 3):
// each row holds 2 x scale bytes; bytes past that are 0 and never read.
struct ExpandedBrushPattern {
  int scale = 1;
  std::array<std::array<BYTE, kBrushRowBytes * kMaxBrushScale>, kBrushRows> rows{};

  // ByteAt is the pattern byte for destination byte `byte_column` (pixels
  // 8 x byte_column onwards) of device row `row`; both non-negative.
  BYTE ByteAt(LONG byte_column, LONG row) const {
    return rows[static_cast<std::size_t>((row / scale) % kBrushRows)]
               [static_cast<std::size_t>(byte_column % (kBrushRowBytes * scale))];
  }
};

// kDoubledBits and kTripledBits are the expansion tables for A = 2 and 3:
// entry b holds every bit of b twice (16 bits) or three times (24 bits, in
// the low three bytes), most significant first. A = 1 is the identity.
extern const std::array<WORD, 256> kDoubledBits;
extern const std::array<DWORD, 256> kTripledBits;

// ExpandBrushPattern enlarges `pattern` by `scale`; nothing for a scale
// other than 1, 2 or 3.
std::optional<ExpandedBrushPattern> ExpandBrushPattern(const BrushPattern16& pattern, int scale);

// BrushScaleOf is the expansion scale for a pattern brush at `dpi` (200, 400
// or 600; nothing for any other resolution). At 600 dpi an 8 x 8 pattern of
// alternating pixels (rows 0xAAAA and 0x5555 in turn, in either phase) keeps
// its own size: enlarged three times it would turn from a fine grey into a
// coarse check. `given_width` and `given_height` are the brush's size as the
// application gave it, before it was repeated to 16 x 16.
std::optional<int> BrushScaleOf(ULONG dpi, LONG given_width, LONG given_height, const BrushPattern16& pattern);

// IsAlternatingPixelPattern holds for the 16 x 16 form of a one-pixel
// checker: every row 0xAAAA or 0x5555, and each row unlike the one before.
bool IsAlternatingPixelPattern(const BrushPattern16& pattern);

}  // namespace harlune::raster
