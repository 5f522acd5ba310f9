// The grey pattern set, made from the halftone matrix at compile time.
#include "raster/grey_patterns.h"

#include "raster/raster_types.h"

namespace harlune::raster {
namespace {

// The matrix column of each of the 24 bits of a pattern row.
constexpr int PatternColumnOf(int bit) { return bit < 8 ? bit + 8 : bit - 8; }

constexpr HalftoneTables MakeHalftoneTables() {
  HalftoneTables tables{};
  tables.thresholds = MakeThresholdTable();
  for (int level = 0; level < kGreyLevels; ++level) {
    for (int row = 0; row < kGreyPatternRows; ++row) {
      for (int bit = 0; bit < 8 * kGreyPatternRowBytes; ++bit) {
        if (2 * level >= tables.thresholds[row][PatternColumnOf(bit)]) {
          tables.patterns[level][row][bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8));
        }
      }
    }
  }
  return tables;
}

constexpr HalftoneTables kHalftoneTables = MakeHalftoneTables();

constexpr LONG FloorRemainder(LONG value, LONG divisor) {
  const LONG r = value % divisor;
  return r < 0 ? r + divisor : r;
}

}  // namespace

const HalftoneTables& BuildHalftonePatterns() { return kHalftoneTables; }

int GreyLevelOfColour(ULONG colour) { return GreyLevelOfColour(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

const std::array<BYTE, kGreyPatternRowBytes>& GreyPatternRow(int level, LONG row) {
  return kHalftoneTables.patterns[static_cast<unsigned>(level) % kGreyLevels][FloorRemainder(row, kGreyPatternRows)];
}

BYTE GreyPatternByte(int level, LONG byte_column, LONG row) {
  return GreyPatternRow(level, row)[FloorRemainder(byte_column, kGreyPatternRowBytes)];
}

}  // namespace harlune::raster
