// The six hatch brushes as 16 x 16 one-bit brush patterns (1 = white) with
// one-pixel black lines.
#pragma once

#include <array>
#include <optional>

#include "platform/base/types.h"
#include "raster/brush_pattern.h"

namespace harlune::raster {

// Hatch styles, as the graphics engine numbers them.
inline constexpr ULONG kHatchHorizontal = 0;  // HS_HORIZONTAL: the last row
inline constexpr ULONG kHatchVertical = 1;    // HS_VERTICAL: the last column
inline constexpr ULONG kHatchFDiagonal = 2;   // HS_FDIAGONAL: top left down to bottom right
inline constexpr ULONG kHatchBDiagonal = 3;   // HS_BDIAGONAL: bottom left up to top right
inline constexpr ULONG kHatchCross = 4;       // HS_CROSS: last row and last column
inline constexpr ULONG kHatchDiagCross = 5;   // HS_DIAGCROSS: both diagonals
inline constexpr ULONG kHatchStyleCount = 6;

// kHatchPatterns, indexed by style.
extern const std::array<BrushPattern16, kHatchStyleCount> kHatchPatterns;

// HatchPattern is the pattern of `style`; nothing for a style past the six.
// Hatches are drawn at their own size on every resolution (scale 1).
std::optional<BrushPattern16> HatchPattern(ULONG style);

}  // namespace harlune::raster
