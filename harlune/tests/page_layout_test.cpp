// N-up grid, page order and cell placement.
#include "page_layout.h"

#include <gtest/gtest.h>

namespace harlune {
namespace {

TEST(PageLayout, PagesPerSheetFromChoice) {
  struct Case {
    LONG choice;
    int pages;
  };
  // Odd choices 1, 3 and 5 give 2, 4 and 8 pages a sheet; even choices and a negative one give a
  // single page.
  constexpr Case kCases[] = {{0, 1}, {1, 2}, {2, 1}, {3, 4}, {4, 1}, {5, 8}, {6, 1}, {-1, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.choice);
    EXPECT_EQ(PagesPerSheet(c.choice), c.pages);
  }
}

TEST(PageLayout, GridByPagesAndOrientation) {
  struct Case {
    int pages;
    bool landscape;
    int columns;
    int rows;
  };
  // Landscape swaps columns and rows for 2 and 8 pages; 4 pages stay 2 x 2 and 1 page stays 1 x 1
  // either way.
  constexpr Case kCases[] = {{1, false, 1, 1}, {1, true, 1, 1}, {2, false, 2, 1}, {2, true, 1, 2},
                             {4, false, 2, 2}, {4, true, 2, 2}, {8, false, 4, 2}, {8, true, 2, 4}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pages << (c.landscape ? " landscape" : " portrait"));
    const NupGrid g = GridFor(c.pages, c.landscape);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
  }
}

TEST(PageLayout, OrderCodeFromSettings) {
  struct Case {
    LONG nup_order;
    bool booklet;
    LONG binding_position;
    PageOrder order;
  };
  // A booklet ignores the N-up order: binding positions 0 and 2 give kReverse, 1 and 3 give kRows.
  // Without a booklet, order 4, outside 0 to 3, falls back to kRows.
  constexpr Case kCases[] = {
      {0, false, 0, PageOrder::kRows},          {1, false, 0, PageOrder::kColumns},
      {2, false, 0, PageOrder::kRowsRightToLeft}, {3, false, 0, PageOrder::kColumnsRightToLeft},
      {4, false, 0, PageOrder::kRows},          {1, true, 0, PageOrder::kReverse},
      {1, true, 1, PageOrder::kRows},           {1, true, 2, PageOrder::kReverse},
      {1, true, 3, PageOrder::kRows},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.nup_order << " " << c.booklet << " " << c.binding_position);
    EXPECT_EQ(PageOrderFor(c.nup_order, c.booklet, c.binding_position), c.order);
  }
}

// Cells of pages 1..N of a sheet, for each order, on the grids that tell the
// orders apart.
TEST(PageLayout, CellsOfASheetByOrder) {
  struct Case {
    PageOrder order;
    int pages;
    NupGrid grid;
    int cells[8];
  };
  // Cells count along rows from the top left, cell = row * columns + column, so kColumns on a 4 x
  // 2 grid puts page 2 in cell 4, the first cell of the second row.
  const Case kCases[] = {
      {PageOrder::kRows, 4, {2, 2}, {0, 1, 2, 3}},
      {PageOrder::kColumns, 4, {2, 2}, {0, 2, 1, 3}},  // page 2 below page 1
      {PageOrder::kRowsRightToLeft, 4, {2, 2}, {1, 0, 3, 2}},
      {PageOrder::kColumnsRightToLeft, 4, {2, 2}, {1, 3, 0, 2}},
      {PageOrder::kReverse, 4, {2, 2}, {3, 2, 1, 0}},
      {PageOrder::kRows, 8, {4, 2}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {PageOrder::kColumns, 8, {4, 2}, {0, 4, 1, 5, 2, 6, 3, 7}},
      {PageOrder::kRowsRightToLeft, 8, {4, 2}, {3, 2, 1, 0, 7, 6, 5, 4}},
      {PageOrder::kColumnsRightToLeft, 8, {4, 2}, {3, 7, 2, 6, 1, 5, 0, 4}},
      {PageOrder::kColumns, 8, {2, 4}, {0, 2, 4, 6, 1, 3, 5, 7}},
      {PageOrder::kColumns, 2, {1, 2}, {0, 1}},
  };
  for (const auto& c : kCases) {
    // Page numbers start at 1, so page p is checked against cells[p - 1].
    for (int page = 1; page <= c.pages; ++page) {
      SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(c.order) << " " << c.grid.columns << "x"
                                      << c.grid.rows << " page " << page);
      EXPECT_EQ(CellOfPage(c.order, page, c.pages, c.grid), c.cells[page - 1]);
      // The next sheet starts over at the same cells.
      EXPECT_EQ(CellOfPage(c.order, page + c.pages, c.pages, c.grid), c.cells[page - 1]);
    }
  }
}

// A4 portrait at 200 dpi, 4 pages a sheet at 45 per cent: the pages are
// centred in their cells and the four origins are a cell apart.
TEST(PageLayout, CellOriginCentresPageInItsCell) {
  // Worked numbers with integer division: kPageW = 1582 * 450 / 1000 = 711 and kPageH = 2268 * 450
  // / 1000 = 1020. A cell is 827 x 1170 and a page plus two margins is 783 x 1092, so the halved
  // gaps give kX0 = 22 and kY0 = 39.
  constexpr LONG kSheetW = 2 * 827, kSheetH = 2 * 1170, kMargin = 36;
  constexpr LONG kPageW = 2 * (827 - 36) * 450 / 1000, kPageH = 2 * (1170 - 36) * 450 / 1000;
  constexpr LONG kX0 = ((kSheetW - 2 * (kPageW + 2 * kMargin)) / 2) / 2;
  constexpr LONG kY0 = ((kSheetH - 2 * (kPageH + 2 * kMargin)) / 2) / 2;
  struct Case {
    int cell;
    POINTL origin;
  };
  constexpr Case kCases[] = {{0, {kX0, kY0}},
                             {1, {kX0 + kSheetW / 2, kY0}},
                             {2, {kX0, kY0 + kSheetH / 2}},
                             {3, {kX0 + kSheetW / 2, kY0 + kSheetH / 2}}};
  // Compilation stops if the scaled page with its margins did not fit in a cell.
  static_assert(kX0 > 0 && kY0 > 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    // The arguments go sheet width and height, page width and height, margin, grid and cell.
    const POINTL p = CellOrigin({kSheetW, kSheetH, kPageW, kPageH, kMargin, {2, 2}, c.cell});
    EXPECT_EQ(p.x, c.origin.x);
    EXPECT_EQ(p.y, c.origin.y);
  }
}

TEST(PageLayout, ClipToPaperLimitsBothAxes) {
  struct Case {
    POINTL in;
    POINTL out;
  };
  // Each coordinate is clamped on its own to the closed ranges 0..width and 0..height, so a point
  // exactly on the far edge, (1654, 2340), is kept.
  constexpr Case kCases[] = {{{-5, 10}, {0, 10}}, {{2000, -1}, {1654, 0}}, {{100, 3000}, {100, 2340}},
                             {{1654, 2340}, {1654, 2340}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y);
    const POINTL p = ClipToPaper(c.in, 1654, 2340);
    EXPECT_EQ(p.x, c.out.x);
    EXPECT_EQ(p.y, c.out.y);
  }
}

}  // namespace
}  // namespace harlune
