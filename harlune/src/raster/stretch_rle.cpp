// Run-length decoding of RLE4 and RLE8 source lines, bounded by the data
// and by the source's size.
#include "raster/stretch_rle.h"

#include <algorithm>

namespace harlune::raster {

namespace {

constexpr BYTE kEscapeEndOfLine = 0;
constexpr BYTE kEscapeEndOfBitmap = 1;
constexpr BYTE kEscapeDelta = 2;

}  // namespace

RleLineDecoder::RleLineDecoder(std::span<const BYTE> data, int bits, LONG line_width_px, LONG line_count)
    : data_(data), bits_(bits), width_(std::max<LONG>(line_width_px, 0)), line_count_(std::max<LONG>(line_count, 0)) {}

bool RleLineDecoder::End() {
  ended_ = true;
  return false;
}

bool RleLineDecoder::NextLine(std::span<BYTE> line) {
  if (ended_ || lines_done_ >= line_count_) return End();
  const std::size_t width = std::min<std::size_t>(line.size(), static_cast<std::size_t>(width_));
  std::fill(line.begin(), line.end(), BYTE{0});

  // The lines a delta jumped over are empty; the line it lands on starts at
  // the delta's column.
  if (pending_empty_lines_ > 0) {
    --pending_empty_lines_;
    ++lines_done_;
    return true;
  }
  std::size_t column = static_cast<std::size_t>(pending_column_);
  pending_column_ = 0;

  const auto put = [&](BYTE index) {
    if (column < width) line[column] = index;
    ++column;
  };

  for (;;) {
    if (data_.size() - position_ < 2) {
      // The data ends without an end-of-bitmap code: what this line got is
      // its last line.
      ended_ = true;
      ++lines_done_;
      return column > 0;
    }
    const BYTE count = data_[position_];
    const BYTE code = data_[position_ + 1];
    position_ += 2;

    if (count != 0) {
      const std::size_t run = std::min<std::size_t>(count, column < width ? width - column : 0);
      for (std::size_t i = 0; i < run; ++i) {
        put(bits_ == 8 ? code : static_cast<BYTE>((i % 2 == 0) ? code >> 4 : code & 0x0F));
      }
      continue;
    }

    switch (code) {
      case kEscapeEndOfLine:
        ++lines_done_;
        return true;
      case kEscapeEndOfBitmap:
        return End();
      case kEscapeDelta: {
        if (data_.size() - position_ < 2) return End();
        const LONG dx = data_[position_];
        const LONG dy = data_[position_ + 1];
        position_ += 2;
        const LONG target_column = static_cast<LONG>(column) + dx;
        if (target_column > width_) return End();
        if (dy == 0) {
          column = static_cast<std::size_t>(target_column);
          continue;
        }
        if (lines_done_ + dy >= line_count_) return End();
        pending_empty_lines_ = dy - 1;
        pending_column_ = target_column;
        ++lines_done_;
        return true;
      }
      default: {
        const std::size_t indexes = code;
        std::size_t bytes = bits_ == 8 ? indexes : (indexes + 1) / 2;
        bytes += bytes % 2;
        if (data_.size() - position_ < bytes) return End();
        const std::size_t run = std::min<std::size_t>(indexes, column < width ? width - column : 0);
        for (std::size_t i = 0; i < run; ++i) {
          const BYTE byte = data_[position_ + (bits_ == 8 ? i : i / 2)];
          put(bits_ == 8 ? byte : static_cast<BYTE>((i % 2 == 0) ? byte >> 4 : byte & 0x0F));
        }
        position_ += bytes;
        continue;
      }
    }
  }
}

bool RleLineDecoder::SkipLines(LONG count, std::span<BYTE> scratch) {
  for (LONG i = 0; i < count; ++i) {
    if (!NextLine(scratch)) return false;
  }
  return true;
}

}  // namespace harlune::raster
