// N-up grid, page order and cell placement of the pages of a sheet.
#include "page_layout.h"

#include <algorithm>
#include <array>

namespace harlune {

namespace {

struct NupChoiceRow {
  LONG choice;
  int pages;
};
constexpr std::array<NupChoiceRow, 4> kNupChoices{{{0, 1}, {1, 2}, {3, 4}, {5, 8}}};

struct GridRow {
  int pages;
  NupGrid portrait;
  NupGrid landscape;
};
constexpr std::array<GridRow, 4> kGrids{{
    {1, {1, 1}, {1, 1}},
    {2, {2, 1}, {1, 2}},
    {4, {2, 2}, {2, 2}},
    {8, {4, 2}, {2, 4}},
}};

constexpr std::array<PageOrder, 4> kNupOrders{PageOrder::kRows, PageOrder::kColumns,
                                               PageOrder::kRowsRightToLeft,
                                               PageOrder::kColumnsRightToLeft};

}  // namespace

int PagesPerSheet(LONG nup_choice) {
  for (const auto& row : kNupChoices) {
    if (row.choice == nup_choice) return row.pages;
  }
  return 1;
}

NupGrid GridFor(int pages_per_sheet, bool landscape_pages) {
  for (const auto& row : kGrids) {
    if (row.pages == pages_per_sheet) return landscape_pages ? row.landscape : row.portrait;
  }
  return {1, 1};
}

PageOrder PageOrderFor(LONG nup_order, bool booklet, LONG binding_position) {
  if (booklet) {
    return (binding_position == 0 || binding_position == 2) ? PageOrder::kReverse : PageOrder::kRows;
  }
  if (nup_order >= 0 && nup_order < static_cast<LONG>(kNupOrders.size())) return kNupOrders[nup_order];
  return PageOrder::kRows;
}

int CellOfPage(PageOrder order, int page_number, int pages_per_sheet, NupGrid grid) {
  if (pages_per_sheet < 1 || grid.columns < 1 || grid.rows < 1 || page_number < 1) return 0;
  const int t = (page_number - 1) % pages_per_sheet;
  const int c = grid.columns;
  const int r = grid.rows;
  switch (order) {
    case PageOrder::kRows: return t;
    case PageOrder::kColumns: return t / r + c * (t % r);
    case PageOrder::kRowsRightToLeft: return c * (t / c + 1) - (t % c) - 1;
    case PageOrder::kColumnsRightToLeft: return c * ((t % r) + 1) - t / r - 1;
    case PageOrder::kReverse: return pages_per_sheet - t - 1;
  }
  return t;
}

POINTL CellOrigin(const CellPlacement& p) {
  const LONG c = std::max(p.grid.columns, 1);
  const LONG r = std::max(p.grid.rows, 1);
  const LONG cell_width = p.sheet_width_px / c;
  const LONG cell_height = p.sheet_height_px / r;
  // Centring: what the grid leaves over, shared out per cell and halved.
  const LONG x0 = ((p.sheet_width_px - c * (p.page_width_px + 2 * p.margin_px)) / c) / 2;
  const LONG y0 = ((p.sheet_height_px - r * (p.page_height_px + 2 * p.margin_px)) / r) / 2;
  POINTL origin{x0 + cell_width * (p.cell % c), y0 + cell_height * (p.cell / c)};
  return ClipToPaper(origin, p.sheet_width_px, p.sheet_height_px);
}

POINTL ClipToPaper(POINTL point, LONG sheet_width_px, LONG sheet_height_px) {
  point.x = std::clamp<LONG>(point.x, 0, std::max<LONG>(sheet_width_px, 0));
  point.y = std::clamp<LONG>(point.y, 0, std::max<LONG>(sheet_height_px, 0));
  return point;
}

}  // namespace harlune
