// Where the logical pages of a sheet go: pages per sheet, the N-up grid, the
// page-order codes and the cell origin of a page.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/ddi_types.h"

namespace harlune {

// The grid a sheet is divided into.
struct NupGrid {
  int columns;
  int rows;
};

// Page-order codes: how a page's position on its sheet becomes a cell,
// counted row by row from the top left.
enum class PageOrder : int {
  kRows = 1,                // left to right, top to bottom
  kColumns = 2,             // down the columns, left to right
  kRowsRightToLeft = 3,     // right to left in each row
  kColumnsRightToLeft = 4,  // down the columns, right to left
  kReverse = 7,             // booklet: last position first
};

// PagesPerSheet maps the settings' N-up choice (0, 1, 3, 5) to 1, 2, 4 or 8;
// every other choice prints one page a sheet.
int PagesPerSheet(LONG nup_choice);

// GridFor gives columns x rows for `pages_per_sheet` pages of the given
// orientation: 2 and 8 pages lie side by side for portrait pages and
// stacked for landscape ones.
NupGrid GridFor(int pages_per_sheet, bool landscape_pages);

// PageOrderFor picks the order code: with booklet output the binding
// position decides (1 and 3 keep the order, 0 and 2 reverse it), else the
// N-up page order 0..3; any other N-up order keeps row order.
PageOrder PageOrderFor(LONG nup_order, bool booklet, LONG binding_position);

// CellOfPage gives the cell (row by row from the top left) of the 1-based
// page number on its sheet.
int CellOfPage(PageOrder order, int page_number, int pages_per_sheet, NupGrid grid);

// The measurements that place a scaled page into its cell, in pixels.
struct CellPlacement {
  LONG sheet_width_px;   // paper width of the sheet
  LONG sheet_height_px;  // paper height of the sheet
  LONG page_width_px;    // scaled printable width of one page (P')
  LONG page_height_px;   // scaled printable height of one page (Q')
  LONG margin_px;        // 18 x dpi / 100: the 0.18 inch margin
  NupGrid grid;
  int cell;
};

// CellOrigin is the offset of the page's origin on the sheet: the cell's
// corner plus the centring of the page in its cell.
POINTL CellOrigin(const CellPlacement& placement);

// ClipToPaper limits a point to the sheet's paper size.
POINTL ClipToPaper(POINTL point, LONG sheet_width_px, LONG sheet_height_px);

}  // namespace harlune
