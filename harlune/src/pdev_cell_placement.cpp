// Cell placement of a PDEV's current page.
#include "pdev_cell_placement.h"

#include <algorithm>

namespace harlune {

namespace {

constexpr LONG kMarginIn100 = 18;

// During a job with more than one page a sheet, every page is scaled and
// placed as the job's first page was.
LONG PageZoom(const PDEV& pdev) {
  const CompositionState& c = pdev.page.composition;
  if (c.pages_per_sheet > 1 && JobState().job_page_count > 0) return pdev.page.first_page.zoom;
  return c.zoom;
}

int CurrentPageNumber(const PDEV& pdev) { return std::max(pdev.page.page_number, 1); }

// The scaled printable size of a page whose document geometry is `doc`.
void ScaledPage(const PageGeometry& doc, LONG zoom, LONG& width, LONG& height) {
  width = doc.printable_width_px * zoom / 1000;
  height = doc.printable_height_px * zoom / 1000;
}

// True while the job's pages change orientation: the current page differs
// from the job's first one.
bool OrientationChanged(const PDEV& pdev) {
  if (JobState().job_page_count <= 1 && !JobState().sheet_sent) return false;
  const SHORT first = pdev.page.first_page.dm_orientation;
  return first != 0 && first != pdev.devmode.dm.dmOrientation;
}

}  // namespace

CellPlacement CellPlacementOf(const PDEV& pdev) {
  const CompositionState& c = pdev.page.composition;
  const PageGeometry& sheet = pdev.page.geometry;
  CellPlacement p{};
  p.sheet_width_px = sheet.paper_width_px;
  p.sheet_height_px = sheet.paper_height_px;
  ScaledPage(pdev.page.document, PageZoom(pdev), p.page_width_px, p.page_height_px);
  p.margin_px = kMarginIn100 * (sheet.dpi / 100);
  p.grid = c.grid;
  p.cell = CellOfPage(c.page_order, CurrentPageNumber(pdev), c.pages_per_sheet, c.grid);
  return p;
}

POINTL CellOriginOf(PDEV& pdev, POINTL point) {
  const PageGeometry& sheet = pdev.page.geometry;
  if (!pdev.page.composition.computes_zoom) return ClipToPaper(point, sheet.paper_width_px, sheet.paper_height_px);

  const CellPlacement p = CellPlacementOf(pdev);
  const LONG columns = std::max(p.grid.columns, 1);
  const LONG rows = std::max(p.grid.rows, 1);
  const LONG cell_width = p.sheet_width_px / columns;
  const LONG cell_height = p.sheet_height_px / rows;
  LONG x0 = ((p.sheet_width_px - columns * (p.page_width_px + 2 * p.margin_px)) / columns) / 2;
  LONG y0 = ((p.sheet_height_px - rows * (p.page_height_px + 2 * p.margin_px)) / rows) / 2;

  if (OrientationChanged(pdev)) {
    const LONG zoom = PageZoom(pdev);
    if (pdev.devmode.dm.dmOrientation != DMORIENT_LANDSCAPE) {
      // A portrait page on a sheet laid out for landscape pages lies across
      // its cell: its width runs down the sheet. The first sheet halves the
      // offset; the job keeps it from then on.
      CompositionState& c = pdev.page.composition;
      if (c.kept_portrait_y0 < 0) {
        c.kept_portrait_y0 = std::max<LONG>((p.sheet_height_px - rows * (2 * p.margin_px + p.page_width_px)) / rows / 2, 0);
      }
      y0 = c.kept_portrait_y0;
      x0 = ((p.sheet_width_px - columns * (p.page_height_px + 2 * p.margin_px)) / columns) / 2;
    } else {
      // A landscape page takes both offsets from its own paper entry.
      const LONG own_margin = p.margin_px * zoom / 1000;
      x0 = (cell_width - 2 * p.margin_px - 2 * own_margin - p.page_width_px) / 2;
      if (x0 <= 0) x0 += own_margin;
      y0 = ((p.sheet_height_px - rows * (p.page_height_px + 2 * p.margin_px)) / rows) / 2;
    }
  }

  point.x += x0 + cell_width * (p.cell % columns);
  point.y += y0 + cell_height * (p.cell / columns);
  return ClipToPaper(point, p.sheet_width_px, p.sheet_height_px);
}

RECTL CellRectOf(PDEV& pdev, RECTL rect) {
  const POINTL top_left = CellOriginOf(pdev, POINTL{rect.left, rect.top});
  const POINTL bottom_right = CellOriginOf(pdev, POINTL{rect.right, rect.bottom});
  return RECTL{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

}  // namespace harlune
