// Page geometry: the limits every tool checks and the two row layouts.
//
// A page row as the caller hands it in (and as rotation hands it out) is
// padded to a 16-bit boundary: ((width + 15) / 16) * 2 bytes. A libtiff
// scanline is padded to a byte only: (width + 7) / 8. Both are MSB first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "jaskel/jaskel.h"

namespace jaskel {

// Widths and heights go into 16-bit fields further down the pipeline; 65535
// also keeps a whole page (65535 rows of 8192 bytes) inside a 31-bit file
// offset, which is all the caller's seek callback can express.
inline constexpr LONG kMaxDimensionPx = 65535;

inline constexpr bool IsValidDimension(LONG px) { return px > 0 && px <= kMaxDimensionPx; }

struct PageGeometry {
  std::uint32_t width_px;
  std::uint32_t height_px;
  std::uint32_t dpi;
};

// The page an encoder's Init describes, or nothing when an argument is out of
// range: both dimensions and the resolution within 1..65535, and the coding
// MMR (the only one there is). `quality` is not an input of bilevel coding.
inline std::optional<PageGeometry> PageGeometryOf(LONG width, LONG height, LONG coding, LONG resolution_dpi) {
  if (!IsValidDimension(width) || !IsValidDimension(height) || !IsValidDimension(resolution_dpi)) {
    return std::nullopt;
  }
  if (coding != kJaskelCodingMmr) return std::nullopt;
  return PageGeometry{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                      static_cast<std::uint32_t>(resolution_dpi)};
}

inline constexpr std::size_t PageRowBytes(std::uint32_t width_px) {
  return ((static_cast<std::size_t>(width_px) + 15) / 16) * 2;
}

inline constexpr std::size_t ScanlineBytes(std::uint32_t width_px) {
  return (static_cast<std::size_t>(width_px) + 7) / 8;
}

// The bits of the last scanline byte that lie inside the width.
inline constexpr std::uint8_t LastByteMask(std::uint32_t width_px) {
  const unsigned used_bits = width_px % 8;
  return used_bits == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - used_bits));
}

}  // namespace jaskel
