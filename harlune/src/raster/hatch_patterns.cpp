// The hatch patterns, drawn from the rule of each style's lines.
#include "raster/hatch_patterns.h"

namespace harlune::raster {
namespace {

// Which lines a style draws.
struct HatchLines {
  bool last_row;
  bool last_column;
  bool falling_diagonal;  // (i, i): from the top left corner down to the right
  bool rising_diagonal;   // (i, 15 - i): from the bottom left corner up to the right
};
constexpr std::array<HatchLines, kHatchStyleCount> kHatchLines = {{
    {true, false, false, false},  // HS_HORIZONTAL
    {false, true, false, false},  // HS_VERTICAL
    {false, false, true, false},  // HS_FDIAGONAL
    {false, false, false, true},  // HS_BDIAGONAL
    {true, true, false, false},   // HS_CROSS
    {false, false, true, true},   // HS_DIAGCROSS
}};

constexpr BrushPattern16 DrawHatch(const HatchLines& lines) {
  BrushPattern16 pattern{};
  for (int y = 0; y < kBrushRows; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool black = (lines.last_row && y == 15) || (lines.last_column && x == 15) ||
                         (lines.falling_diagonal && x == y) || (lines.rising_diagonal && x == 15 - y);
      if (!black) pattern[2 * y + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return pattern;
}

constexpr std::array<BrushPattern16, kHatchStyleCount> DrawHatches() {
  std::array<BrushPattern16, kHatchStyleCount> patterns{};
  for (ULONG style = 0; style < kHatchStyleCount; ++style) patterns[style] = DrawHatch(kHatchLines[style]);
  return patterns;
}

}  // namespace

constinit const std::array<BrushPattern16, kHatchStyleCount> kHatchPatterns = DrawHatches();

std::optional<BrushPattern16> HatchPattern(ULONG style) {
  if (style >= kHatchStyleCount) return std::nullopt;
  return kHatchPatterns[style];
}

}  // namespace harlune::raster
