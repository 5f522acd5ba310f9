// Page geometry of a PDEV: the paper row and orientation in pixels of the
// device resolution, and the sheet bitmap the pages are drawn into.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

namespace harlune {

struct PageGeometry {
  LONG dpi = 200;
  LONG r = 2;                    // dpi / 100
  bool landscape = false;
  bool rotate_flag = false;      // the paper row's rotate flag
  LONG paper_width_px = 0;       // the whole paper
  LONG paper_height_px = 0;
  LONG printable_width_px = 0;   // less the 0.18 inch margin on each side
  LONG printable_height_px = 0;
  LONG margin_px = 0;
  LONG bitmap_width_px = 0;      // the fax raster of the sheet
  LONG bitmap_height_px = 0;
  LONG raster_offset_x_px = 0;
  LONG raster_offset_y_px = 0;
  LONG row_bytes = 0;            // bitmap width rounded up to 32 bits
  LONG bitmap_bytes = 0;
};

// ComputePageGeometry fills the geometry of `paper_row` (a PaperTable row;
// a row beyond the table takes row 5, A4) at 200, 400 or 600 dpi (any other
// resolution counts as 200).
PageGeometry ComputePageGeometry(std::size_t paper_row, bool landscape, LONG dpi);

}  // namespace harlune
