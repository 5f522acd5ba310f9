// Page geometry from the paper table.
#include "page_geometry.h"

#include "caddow/settings_records.h"

namespace harlune {

namespace {
constexpr std::size_t kA4Row = 5;
constexpr LONG kMarginIn100 = 18;  // 0.18 inch on each side
}  // namespace

PageGeometry ComputePageGeometry(std::size_t paper_row, bool landscape, LONG dpi) {
  if (paper_row >= kPaperCount) paper_row = kA4Row;
  if (dpi != 200 && dpi != 400 && dpi != 600) dpi = 200;
  const PAPERTABLEROW& row = PaperTable[paper_row];
  const PAPERSIZEENTRY& e = landscape ? row.Landscape : row.Portrait;
  PageGeometry g;
  g.dpi = dpi;
  g.r = dpi / 100;
  g.landscape = landscape;
  g.rotate_flag = e.Rotated != 0;
  g.paper_width_px = g.r * e.WidthIn100;
  g.paper_height_px = g.r * e.LengthIn100;
  g.printable_width_px = g.r * (e.WidthIn100 - 2 * kMarginIn100);
  g.printable_height_px = g.r * (e.LengthIn100 - 2 * kMarginIn100);
  g.margin_px = g.r * kMarginIn100;
  g.bitmap_width_px = g.r * e.ImageWidthIn100;
  g.bitmap_height_px = g.r * e.ImageLengthIn100;
  g.raster_offset_x_px = g.r * e.OffsetX;
  g.raster_offset_y_px = g.r * e.OffsetY;
  g.row_bytes = (g.bitmap_width_px + 31) / 32 * 4;
  g.bitmap_bytes = g.row_bytes * g.bitmap_height_px;
  return g;
}

}  // namespace harlune
