// The scaler's row loop, shared by the per-pixel row drivers and the fast
// row path: it repeats and drops destination rows as the vertical steps say
// and moves the source on between them. `pixels` draws one destination row
// from s.x onward; the loop starts and ends the row around it.
#pragma once

#include "raster/stretch_state.h"

namespace harlune::raster {

// Moves the source on by `rows` rows; false when a run-length source ends.
inline bool AdvanceSource(StretchState& s, LONG rows) {
  if (s.rle == nullptr) {
    s.source_row += std::int64_t{rows} * s.source_stride;
    return true;
  }
  return s.rle->SkipLines(rows - 1, s.rle_line) && s.rle->NextLine(s.rle_line);
}

// Rows outside the clip end the loop before they are drawn: the setup cut
// the start, this catches the end. Answers the source rows consumed.
template <typename Pixels>
LONG RunRows(StretchState& s, Pixels&& pixels) {
  LONG consumed = 0;
  for (;;) {
    if (s.row_repeats_left > 0) {
      if (s.y < s.clip.top || s.y >= s.clip.bottom) break;
      --s.row_repeats_left;
      StretchRowStart(s);
      pixels(s);
      StretchEndRow(s);
      StretchNextDestRow(s);
      if (s.y < s.clip.top) break;
    } else {
      const LONG rows = StretchNextSourceRow(s);
      consumed += rows;
      if (consumed >= s.source_row_count) break;
      if (!AdvanceSource(s, rows)) break;
    }
  }
  return consumed;
}

}  // namespace harlune::raster
