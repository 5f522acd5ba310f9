#include "rotation_source.h"

#include <algorithm>
#include <cstring>

#include "page_geometry.h"

namespace jaskel {

namespace {

// Whole rows are read in bands of about this size, so a call's memory stays
// near the slice's own size rather than the page's.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;

// A seek and a read of their own cost about as much as moving this many more
// bytes in a large read (two calls into the caller, two system calls).
constexpr std::size_t kRowReadCostBytes = 4096;

Status ReadWholeRows(const CallerFile& file, const TurnGeometry& geometry, SourceSlice& slice) {
  const std::size_t row_bytes = PageRowBytes(geometry.source_width_px);
  const std::size_t band_rows = std::max<std::size_t>(1, kBandBytes / row_bytes);
  std::vector<std::uint8_t> band(std::min<std::size_t>(band_rows, geometry.source_rows) * row_bytes);
  for (std::size_t first = 0; first < geometry.source_rows; first += band_rows) {
    const std::size_t rows = std::min<std::size_t>(band_rows, geometry.source_rows - first);
    const std::span<std::uint8_t> target(band.data(), rows * row_bytes);
    if (!file.ReadExactlyAt(first * row_bytes, target)) return ERROR_READ_FAULT;
    for (std::size_t row = 0; row < rows; ++row) {
      std::memcpy(slice.bytes.data() + (first + row) * slice.bytes_per_row,
                  band.data() + row * row_bytes + slice.first_byte, slice.bytes_per_row);
    }
  }
  return ERROR_SUCCESS;
}

Status ReadRowSlices(const CallerFile& file, const TurnGeometry& geometry, SourceSlice& slice) {
  const std::size_t row_bytes = PageRowBytes(geometry.source_width_px);
  for (std::size_t row = 0; row < geometry.source_rows; ++row) {
    const std::span<std::uint8_t> target(slice.bytes.data() + row * slice.bytes_per_row, slice.bytes_per_row);
    if (!file.ReadExactlyAt(row * row_bytes + slice.first_byte, target)) return ERROR_READ_FAULT;
  }
  return ERROR_SUCCESS;
}

}  // namespace

Status ReadSourceSlice(const CallerFile& file, const TurnGeometry& geometry, SourceSlice& slice) {
  slice.bytes.resize(static_cast<std::size_t>(geometry.source_rows) * slice.bytes_per_row);
  const bool row_by_row = slice.bytes_per_row + kRowReadCostBytes < PageRowBytes(geometry.source_width_px);
  return row_by_row ? ReadRowSlices(file, geometry, slice) : ReadWholeRows(file, geometry, slice);
}

}  // namespace jaskel
