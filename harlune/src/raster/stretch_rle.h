// The run-length decoder of RLE4 and RLE8 sources: one source line at a
// time into palette indexes, in the order the lines are stored.
//
// Codes (pairs of bytes): a non-zero count and a colour byte is a run (RLE8:
// one index; RLE4: two nibbles, high first, alternating); a zero and an
// escape: 0 end of line, 1 end of bitmap, 2 delta (dx, dy follow), 3..255 an
// absolute run of that many indexes padded to a 16-bit boundary.
//
// NB: every count the data gives is bounded here: a run longer than the
// rest of the line is cut to the line; a delta that leaves the line or the
// bitmap, an absolute run whose bytes are not there, or data that ends
// without an end-of-bitmap code ends the bitmap. Pixels a line does not
// give (after an early end of line, or skipped by a delta) are index 0.
#pragma once

#include <cstddef>
#include <span>

#include "platform/base/types.h"

namespace harlune::raster {

class RleLineDecoder {
 public:
  // `bits` is 4 or 8; lines are `line_width_px` pixels and there are at
  // most `line_count` of them.
  RleLineDecoder(std::span<const BYTE> data, int bits, LONG line_width_px, LONG line_count);

  // NextLine decodes the next line into `line` (its first line_width_px
  // entries). False, leaving nothing decoded, once the bitmap has ended.
  bool NextLine(std::span<BYTE> line);

  // SkipLines moves on by `count` lines; false when the bitmap ends first.
  bool SkipLines(LONG count, std::span<BYTE> scratch);

  bool ended() const { return ended_; }

 private:
  bool End();

  std::span<const BYTE> data_;
  std::size_t position_ = 0;
  int bits_;
  LONG width_;
  LONG line_count_;
  LONG lines_done_ = 0;
  LONG pending_empty_lines_ = 0;
  LONG pending_column_ = 0;
  bool ended_ = false;
};

}  // namespace harlune::raster
