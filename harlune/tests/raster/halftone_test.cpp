// The halftone matrix against the driver's table, the thresholds, the grey of
// a colour and the grey pattern set.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "raster_reference.h"

namespace harlune::raster {
namespace {

using testing::ReferenceGreyBit;

// Checks five of the sixteen rows value by value. The row sums below cover all of them.
TEST(HalftoneMatrix, RowsAreTheDriversTable) {
  struct Case {
    int row;
    std::array<BYTE, 16> values;
  };
  constexpr Case kCases[] = {
      {0, {144, 206, 78, 14, 46, 190, 169, 217, 157, 197, 69, 5, 37, 181, 166, 214}},
      {3, {16, 80, 224, 254, 98, 50, 114, 141, 29, 93, 237, 245, 104, 56, 120, 128}},
      {7, {115, 138, 26, 90, 234, 242, 111, 63, 127, 135, 23, 87, 231, 248, 99, 51}},
      {11, {108, 60, 124, 132, 20, 84, 228, 254, 97, 49, 113, 139, 27, 91, 235, 243}},
      {15, {230, 252, 110, 62, 126, 137, 25, 89, 233, 241, 101, 53, 117, 134, 22, 86}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(kHalftoneMatrix[static_cast<std::size_t>(c.row)], c.values);
  }
}

TEST(HalftoneMatrix, RowSumsAreTheDriversTable) {
  // The sums of the table's sixteen rows: a changed value in any row shows.
  constexpr int kRowSums[16] = {2090, 2018, 2065, 1989, 2045, 1992, 2075, 2020,
                                2091, 2022, 2076, 2004, 2062, 2000, 2072, 2018};
  for (int row = 0; row < 16; ++row) {
    SCOPED_TRACE(row);
    int sum = 0;
    // Summed as int, so sixteen byte values cannot overflow.
    for (BYTE value : kHalftoneMatrix[static_cast<std::size_t>(row)]) sum += value;
    EXPECT_EQ(sum, kRowSums[row]);
  }
}

// Values 0 to 253 once each, plus 254 twice, make 256 entries, which fills the 16 x 16 matrix.
TEST(HalftoneMatrix, HoldsEveryValueOnceExcept254TwiceAnd255Never) {
  std::array<int, 256> seen{};
  for (const auto& row : kHalftoneMatrix) {
    for (BYTE value : row) ++seen[value];
  }
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    const int expected = value == 254 ? 2 : (value == 255 ? 0 : 1);
    EXPECT_EQ(seen[static_cast<std::size_t>(value)], expected);
  }
}

// ThresholdOf is 255 - m clamped to 1 through 254. So m = 0 gives 254 rather than 255, and m = 255
// gives 1 rather than 0. The matrix never holds 255, so in the table only m = 0 needs the clamp.
// GetThresholdTable and the thresholds of BuildHalftonePatterns must agree cell by cell.
TEST(ThresholdTable, IsTwoFiftyFiveLessTheMatrixWithinOneTo254) {
  struct Case {
    BYTE matrix_value;
    BYTE threshold;
  };
  constexpr Case kCases[] = {{0, 254}, {1, 254}, {2, 253}, {128, 127}, {253, 2}, {254, 1}, {255, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(int{c.matrix_value});
    EXPECT_EQ(ThresholdOf(c.matrix_value), c.threshold);
  }
  const HalftoneMatrix& table = GetThresholdTable();
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      SCOPED_TRACE(::testing::Message() << row << "," << column);
      const int m = kHalftoneMatrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const BYTE t = table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      EXPECT_EQ(t, m == 0 ? 254 : 255 - m);
      EXPECT_EQ(BuildHalftonePatterns().thresholds[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], t);
    }
  }
}

// The colour holds red in its low byte. The grey is (3 red + 6 green + blue) / 10, on 0 to 255.
// The level is the same sum plus 5, divided by 20, on 0 to 127. For white that is 2550 / 10 = 255
// and 2555 / 20 = 127.
TEST(GreyOfColour, WeighsRedGreenBlueThreeSixOne) {
  struct Case {
    ULONG colour;
    int grey;
    int level;
  };
  constexpr Case kCases[] = {
      {kBlack, 0, 0},
      {kWhite, 255, 127},
      {MakeColour(255, 0, 0), 76, 38},   // 765 / 10; (765 + 5) / 20
      {MakeColour(0, 255, 0), 153, 76},  // 1530 / 10; 1535 / 20
      {MakeColour(0, 0, 255), 25, 13},   // 255 / 10; 260 / 20
      {MakeColour(128, 128, 128), 128, 64},
      {MakeColour(1, 1, 1), 1, 0},
      {MakeColour(2, 2, 1), 1, 1},  // 19 / 10; (19 + 5) / 20
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.colour);
    EXPECT_EQ(GreyOfColour(c.colour), c.grey);
    EXPECT_EQ(GreyLevelOfColour(c.colour), c.level);
  }
}

// A grey of 0 to 255 is compared directly with the threshold at column x, row y, taken modulo 16.
// It is white when it reaches the threshold. Here -22 and 25 reduce to column 6, row 9, in the
// same way that -6 and -9 do.
TEST(IsWhiteAt, ComparesTheGreyWithTheThresholdAtTheMatrixPosition) {
  struct Case {
    int grey;
    LONG x;
    LONG y;
    bool white;
  };
  // Matrix (0, 0) is 144: threshold 111. Matrix row 2 column 0 is 0 and row
  // 12 column 9 is 1: threshold 254 both. Row 4 column 5 is 2: 253. Row 9
  // column 6 is 143: 112. Negative coordinates count from 0 outwards.
  constexpr Case kCases[] = {
      {110, 0, 0, false}, {111, 0, 0, true},  {111, 16, 32, true}, {110, 32, -16, false},
      {253, 0, 2, false}, {254, 0, 2, true},  {253, 9, 12, false}, {254, 25, 28, true},
      {0, 5, 4, false},   {252, 5, 4, false}, {253, 5, 4, true},   {255, 5, 4, true},
      {111, 6, 9, false}, {112, 6, 9, true},  {112, -6, -9, true}, {111, -22, 25, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.grey << " at " << c.x << "," << c.y);
    EXPECT_EQ(IsWhiteAt(c.grey, c.x, c.y), c.white);
  }
}

// Each level has 16 rows of 3 bytes, so 24 pixels across are checked. Bytes 0 and 2 map to matrix
// columns 8 to 15, and byte 1 to columns 0 to 7.
TEST(GreyPatterns, EachBitIsTheLevelAgainstItsMatrixColumn) {
  const HalftoneTables& tables = BuildHalftonePatterns();
  for (int level = 0; level < kGreyLevels; ++level) {
    for (int row = 0; row < 16; ++row) {
      for (int x = 0; x < 24; ++x) {
        const bool bit = ((tables.patterns[static_cast<std::size_t>(level)][static_cast<std::size_t>(row)]
                                          [static_cast<std::size_t>(x / 8)] >>
                           (7 - x % 8)) &
                          1) != 0;
        ASSERT_EQ(bit, ReferenceGreyBit(level, x, row)) << "level " << level << " row " << row << " x " << x;
      }
    }
  }
}

TEST(GreyPatterns, WhiteCountPerTileFollowsTheMatrix) {
  // Bytes 0 and 1 of the sixteen rows show each matrix value once, so a
  // level's 16 x 16 tile has as many white pixels as the matrix has values
  // m with max(1, min(254, 255 - m)) <= 2k; the count only grows with k, and
  // a pixel once white stays white.
  int previous_count = -1;
  for (int level = 0; level < kGreyLevels; ++level) {
    SCOPED_TRACE(level);
    int expected = 0;
    for (const auto& row : kHalftoneMatrix) {
      for (BYTE m : row) {
        // The same clamp as ThresholdOf, written out. The pattern bit compares 2 * level with it.
        const int t = 255 - m < 1 ? 1 : (255 - m > 254 ? 254 : 255 - m);
        if (t <= 2 * level) ++expected;
      }
    }
    int count = 0;
    for (LONG y = 0; y < 16; ++y) {
      for (LONG column = 0; column < 2; ++column) {
        const BYTE byte = GreyPatternByte(level, column, y);
        // A GCC and Clang builtin that counts the set bits.
        count += __builtin_popcount(byte);
        if (level > 0) {
          const BYTE below = GreyPatternByte(level - 1, column, y);
          // No bit that is white at the level below may be black at this level.
          EXPECT_EQ(below & ~byte, 0) << "row " << y;
        }
      }
    }
    EXPECT_EQ(count, expected);
    EXPECT_GE(count, previous_count);
    previous_count = count;
  }
  // At level 127, 254 meets every threshold, so all 256 pixels are white.
  EXPECT_EQ(previous_count, 256);
}

TEST(GreyPatterns, ExtremesAndTheThirdByte) {
  for (LONG y = 0; y < 16; ++y) {
    SCOPED_TRACE(y);
    for (LONG column = 0; column < 3; ++column) {
      EXPECT_EQ(GreyPatternByte(0, column, y), 0x00);    // level 0: every threshold is at least 1
      EXPECT_EQ(GreyPatternByte(127, column, y), 0xFF);  // level 127: 254 meets every threshold
    }
    for (int level = 0; level < kGreyLevels; ++level) {
      // Bytes 0 and 2 both show matrix columns 8 to 15.
      ASSERT_EQ(GreyPatternByte(level, 0, y), GreyPatternByte(level, 2, y)) << level;
    }
  }
}

// Byte columns wrap modulo 3 and rows modulo 16, with negative values wrapping from the end. For
// example, -1, -1 matches column 2, row 15, and 301, 47 matches 1, 15.
TEST(GreyPatterns, ByteColumnAndRowWrap) {
  struct Case {
    LONG column;
    LONG row;
    LONG same_column;
    LONG same_row;
  };
  constexpr Case kCases[] = {{3, 16, 0, 0}, {5, 17, 2, 1}, {301, 47, 1, 15}, {-1, -1, 2, 15}, {-3, -16, 0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.column << "," << c.row);
    for (int level : {1, 37, 64, 100}) {
      EXPECT_EQ(GreyPatternByte(level, c.column, c.row), GreyPatternByte(level, c.same_column, c.same_row));
    }
  }
}

}  // namespace
}  // namespace harlune::raster
