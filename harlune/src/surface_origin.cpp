// The surface-origin move of the path hooks.
#include "surface_origin.h"

#include <cstdint>

#include "pdev_cell_placement.h"

namespace harlune {

PVOID MoveSurfaceOriginIntoCell(PDEV& pdev, SURFOBJ& surface) {
  PVOID found = surface.pvScan0;
  pdev.surface_origin_offset = 0;
  const PageGeometry& g = pdev.page.geometry;
  if (pdev.page_bitmap == nullptr || g.row_bytes <= 0 || g.bitmap_bytes <= 0) return found;

  const POINTL origin = CellOriginOf(pdev, POINTL{0, 0});
  const std::int64_t offset =
      static_cast<std::int64_t>(origin.y) * g.row_bytes + (static_cast<std::int64_t>(origin.x) + 4) / 8;
  // NB: the page buffer is twice the bitmap size, so a whole surface drawn
  // from an origin inside the first bitmap stays inside the buffer.
  if (offset < 0 || offset > g.bitmap_bytes) return found;
  pdev.surface_origin_offset = static_cast<std::ptrdiff_t>(offset);
  surface.pvScan0 = pdev.page_bitmap + offset;
  return found;
}

}  // namespace harlune
