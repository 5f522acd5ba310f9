// Quarter turns of a 1-bit page, a block of turned rows at a time.
//
// The unturned (source) page has `source_rows` rows of `source_width_px`
// pixels; the turned page has source_width_px rows of source_rows pixels.
// With (row, column) from the top left:
//
//     right (clockwise)          turned(r, c) = source(source_rows - 1 - c, r)
//     left (counter-clockwise)   turned(r, c) = source(c, source_width_px - 1 - r)
//
// so both are a transposition: the right turn reads the source rows bottom
// up, the left turn hands the transposed rows out bottom up. A block of
// turned rows needs only a band of source columns, from every source row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jaskel {

enum class QuarterTurn { kRight, kLeft };

struct TurnGeometry {
  std::uint32_t source_width_px;
  std::uint32_t source_rows;
};

// Source columns [first, end).
struct ColumnSpan {
  std::uint32_t first;
  std::uint32_t end;
};

// The source columns that turned rows [first_row, first_row + row_count) are made of.
ColumnSpan SourceColumnsOf(QuarterTurn turn, const TurnGeometry& geometry, std::uint32_t first_row,
                           std::uint32_t row_count);

// Bytes [first_byte, first_byte + bytes_per_row) of every source row, in the
// order the rows lie in the file.
struct SourceSlice {
  std::size_t first_byte = 0;
  std::size_t bytes_per_row = 0;
  std::vector<std::uint8_t> bytes;
};

// The byte columns of a source row that hold `columns`.
inline SourceSlice EmptySliceFor(ColumnSpan columns) {
  SourceSlice slice;
  slice.first_byte = columns.first / 8;
  slice.bytes_per_row = (columns.end - 1) / 8 + 1 - slice.first_byte;
  return slice;
}

// Writes turned rows [first_row, first_row + row_count), each
// PageRowBytes(source_rows) bytes with the bits past the width 0, from the
// slice that holds their source columns.
void WriteTurnedRows(QuarterTurn turn, const TurnGeometry& geometry, const SourceSlice& slice,
                     std::uint32_t first_row, std::uint32_t row_count, std::uint8_t* destination);

}  // namespace jaskel
