// Brush pattern expansion, the choice of scale, and the hatch patterns.
#include <gtest/gtest.h>

#include <random>

#include "raster_reference.h"

namespace harlune::raster {
namespace {

using testing::RandomPattern;
using testing::ReferenceBrushBit;

// Reads pixel x of row y from an expanded pattern, most significant bit first: byte x / 8, bit 7 -
// x % 8. For example, x = 10 reads bit 5 of byte 1. Every caller here passes x of 0 or more.
bool ExpandedBit(const ExpandedBrushPattern& expanded, LONG x, LONG y) {
  return ((expanded.ByteAt(x / 8, y) >> (7 - x % 8)) & 1) != 0;
}

// Builds a 16 x 16 pattern of two bytes per row, high byte first, with even rows taking even_rows
// and odd rows odd_rows. For example, 0xAAAA and 0x5555 give a one-pixel checker.
BrushPattern16 PatternOfRows(WORD even_rows, WORD odd_rows) {
  BrushPattern16 pattern{};
  for (int row = 0; row < 16; ++row) {
    const WORD bits = row % 2 == 0 ? even_rows : odd_rows;
    pattern[static_cast<std::size_t>(2 * row)] = static_cast<BYTE>(bits >> 8);
    pattern[static_cast<std::size_t>(2 * row + 1)] = static_cast<BYTE>(bits & 0xFF);
  }
  return pattern;
}

// kDoubledBits must repeat each bit of a byte twice in 16 bits, and kTripledBits three times in 24
// bits, with the top bit of the byte first. For example, value 0x80 must map to 0xC000 and to
// 0xE00000.
TEST(BrushExpansionTables, RepeatEveryBitInOrder) {
  for (unsigned value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    for (int bit = 0; bit < 16; ++bit) {
      const bool expected = ((value >> (7 - bit / 2)) & 1) != 0;
      ASSERT_EQ(((kDoubledBits[value] >> (15 - bit)) & 1) != 0, expected) << bit;
    }
    for (int bit = 0; bit < 24; ++bit) {
      const bool expected = ((value >> (7 - bit / 3)) & 1) != 0;
      ASSERT_EQ(((kTripledBits[value] >> (23 - bit)) & 1) != 0, expected) << bit;
    }
    // Nothing above bit 23 of a tripled entry may be set.
    EXPECT_EQ(kTripledBits[value] >> 24, 0u);
  }
}

// Checks every expanded bit against the pixel model for scales 1 to 3. The fixed seed makes a
// failing round reproducible.
TEST(ExpandBrushPattern, EnlargesEveryPixelScaleTimesBothWays) {
  std::mt19937 random(200);
  for (int scale = 1; scale <= 3; ++scale) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << " round " << round);
      const BrushPattern16 pattern = RandomPattern(random);
      const auto expanded = ExpandBrushPattern(pattern, scale);
      // Scales 1 to 3 must always give a pattern.
      ASSERT_TRUE(expanded.has_value());
      // Two periods each way, so that the wrap is checked too.
      for (LONG y = 0; y < 32 * scale; ++y) {
        for (LONG x = 0; x < 32 * scale; ++x) {
          ASSERT_EQ(ExpandedBit(*expanded, x, y), ReferenceBrushBit(pattern, scale, x, y)) << x << "," << y;
        }
      }
    }
  }
}

// At scale 3 a pattern row becomes 48 bits, or 6 bytes. Pixel 0 covers device pixels 0 to 2, which
// gives 0xE0 in byte 0. Pixel 15 covers device pixels 45 to 47, the low three bits of byte 5,
// which gives 0x07. So the second pattern byte starts 3 bytes along.
TEST(ExpandBrushPattern, RowHoldsSecondByteScaleBytesFurther) {
  BrushPattern16 pattern{};
  pattern[0] = 0x80;  // row 0: the first pixel white
  pattern[1] = 0x01;  // and the last
  const auto expanded = ExpandBrushPattern(pattern, 3);
  ASSERT_TRUE(expanded.has_value());
  const std::array<BYTE, 6> expected = {0xE0, 0x00, 0x00, 0x00, 0x00, 0x07};
  EXPECT_EQ(expanded->rows[0], expected);
}

// Any scale outside 1 to 3, including 0 and negatives, gives an empty optional.
TEST(ExpandBrushPattern, RefusesScalesOtherThanOneToThree) {
  for (int scale : {-1, 0, 4, 6}) {
    SCOPED_TRACE(scale);
    EXPECT_FALSE(ExpandBrushPattern(BrushPattern16{}, scale).has_value());
  }
}

// The expected results are: scale 1 at 200 dpi, 2 at 400 and 3 at 600. The exception is an 8 x 8
// brush that is an exact one-pixel checker, in either phase, which stays at 1 at 600 dpi. Other
// resolutions, 300 and 0 among them, give no scale at all.
TEST(BrushScaleOf, ResolutionOverTwoHundredExceptTheFineCheckerAt600) {
  const BrushPattern16 checker = PatternOfRows(0xAAAA, 0x5555);
  const BrushPattern16 checker_other_phase = PatternOfRows(0x5555, 0xAAAA);
  const BrushPattern16 stripes = PatternOfRows(0xAAAA, 0xAAAA);
  BrushPattern16 almost_checker = checker;
  // Changes the last byte of row 15 from 0x55 to 0x54, clearing a single pixel, so the 8 x 8
  // pattern no longer counts as a checker.
  almost_checker[31] = 0x54;
  struct Case {
    const char* name;
    ULONG dpi;
    LONG width;
    LONG height;
    const BrushPattern16* pattern;
    std::optional<int> scale;
  };
  const Case kCases[] = {
      {"checker 200", 200, 8, 8, &checker, 1},
      {"checker 400", 400, 8, 8, &checker, 2},
      {"checker 600", 600, 8, 8, &checker, 1},
      {"checker other phase 600", 600, 8, 8, &checker_other_phase, 1},
      {"16 x 16 checker 600", 600, 16, 16, &checker, 3},
      {"8 x 16 checker 600", 600, 8, 16, &checker, 3},
      {"stripes 600", 600, 8, 8, &stripes, 3},
      {"one pixel off 600", 600, 8, 8, &almost_checker, 3},
      {"300 dpi", 300, 8, 8, &checker, std::nullopt},
      {"0 dpi", 0, 8, 8, &checker, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BrushScaleOf(c.dpi, c.width, c.height, *c.pattern), c.scale);
  }
}

// In a hatch pattern a 1 bit is white, and each style draws black lines one pixel wide on the 16 x
// 16 tile: at row 15, at column 15, or along the diagonals.
TEST(HatchPatterns, OnePixelBlackLinesOfEachStyle) {
  struct Case {
    ULONG style;
    const char* name;
    bool (*black)(int x, int y);
  };
  const Case kCases[] = {
      {kHatchHorizontal, "HS_HORIZONTAL", [](int, int y) { return y == 15; }},
      {kHatchVertical, "HS_VERTICAL", [](int x, int) { return x == 15; }},
      {kHatchFDiagonal, "HS_FDIAGONAL", [](int x, int y) { return x == y; }},
      {kHatchBDiagonal, "HS_BDIAGONAL", [](int x, int y) { return x + y == 15; }},
      {kHatchCross, "HS_CROSS", [](int x, int y) { return x == 15 || y == 15; }},
      {kHatchDiagCross, "HS_DIAGCROSS", [](int x, int y) { return x == y || x + y == 15; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto pattern = HatchPattern(c.style);
    ASSERT_TRUE(pattern.has_value());
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool white = ReferenceBrushBit(*pattern, 1, x, y);
        ASSERT_EQ(white, !c.black(x, y)) << x << "," << y;
      }
    }
  }
  // The falling diagonal starts in the top left corner, the rising one in
  // the bottom left.
  EXPECT_EQ((*HatchPattern(kHatchFDiagonal))[0], 0x7F);
  // Byte 30 is the first byte of row 15, where x + y == 15 puts the black pixel at x = 0. That
  // leaves 0x7F.
  EXPECT_EQ((*HatchPattern(kHatchBDiagonal))[30], 0x7F);
}

// Style values 6, 7 and 255 must all yield no pattern.
TEST(HatchPatterns, NoStyleBeyondTheSix) {
  for (ULONG style : {6u, 7u, 255u}) {
    SCOPED_TRACE(style);
    EXPECT_FALSE(HatchPattern(style).has_value());
  }
}

}  // namespace
}  // namespace harlune::raster
