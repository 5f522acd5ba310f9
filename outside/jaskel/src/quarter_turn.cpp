#include "quarter_turn.h"

#include <algorithm>
#include <cstring>

#include "bit_transpose.h"
#include "page_geometry.h"

namespace jaskel {

ColumnSpan SourceColumnsOf(QuarterTurn turn, const TurnGeometry& geometry, std::uint32_t first_row,
                           std::uint32_t row_count) {
  if (turn == QuarterTurn::kRight) return {first_row, first_row + row_count};
  return {geometry.source_width_px - first_row - row_count, geometry.source_width_px - first_row};
}

// WriteTurnedRows walks the source in 8 x 8 bit blocks: 8 source rows (one
// output byte column, turned columns 8g .. 8g+7) by one slice byte (8 source
// columns, 8 turned rows). Each block is transposed once and its 8 bytes go
// to their turned rows. Source rows past the last one are read as 0, which
// makes the padding bits of the turned rows 0; source columns outside the
// span (the slice is byte-aligned, the span is not) are skipped.
void WriteTurnedRows(QuarterTurn turn, const TurnGeometry& geometry, const SourceSlice& slice,
                     std::uint32_t first_row, std::uint32_t row_count, std::uint8_t* destination) {
  const std::size_t turned_row_bytes = PageRowBytes(geometry.source_rows);
  std::memset(destination, 0, static_cast<std::size_t>(row_count) * turned_row_bytes);
  const ColumnSpan columns = SourceColumnsOf(turn, geometry, first_row, row_count);
  const bool right = turn == QuarterTurn::kRight;
  const std::uint32_t groups = (geometry.source_rows + 7) / 8;

  for (std::uint32_t group = 0; group < groups; ++group) {
    // The source rows that become turned columns 8 * group + i.
    const std::uint8_t* rows[8] = {};
    for (std::uint32_t i = 0; i < 8; ++i) {
      const std::uint32_t turned_column = group * 8 + i;
      if (turned_column >= geometry.source_rows) break;
      const std::uint32_t source_row = right ? geometry.source_rows - 1 - turned_column : turned_column;
      rows[i] = slice.bytes.data() + static_cast<std::size_t>(source_row) * slice.bytes_per_row;
    }

    for (std::size_t k = 0; k < slice.bytes_per_row; ++k) {
      std::uint64_t block = 0;
      for (const std::uint8_t* row : rows) block = (block << 8) | (row != nullptr ? row[k] : 0);
      block = TransposeBitBlock(block);

      // Row j of the transposed block is source column base + j.
      const auto base = static_cast<std::uint32_t>((slice.first_byte + k) * 8);
      const std::uint32_t j_begin = columns.first > base ? columns.first - base : 0;
      const std::uint32_t j_end = std::min<std::uint32_t>(8, columns.end - base);
      for (std::uint32_t j = j_begin; j < j_end; ++j) {
        const std::uint32_t source_column = base + j;
        const std::uint32_t turned_row = right ? source_column : geometry.source_width_px - 1 - source_column;
        destination[static_cast<std::size_t>(turned_row - first_row) * turned_row_bytes + group] =
            static_cast<std::uint8_t>(block >> (56 - 8 * j));
      }
    }
  }
}

}  // namespace jaskel
