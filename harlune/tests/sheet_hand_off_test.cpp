// The job life cycle end to end through the hooks: which pages go on which
// sheet for 1, 2, 4 and 8 pages a sheet, page orders, blank back sides, and
// banding against whole pages; the job stream is parsed and its sheets
// decoded by the pjldump parser.
#include <gtest/gtest.h>

#include "sheet_job_fixture.h"

namespace harlune::test {
namespace {

using Sheets = std::vector<std::vector<int>>;

class SheetHandOffTest : public SheetJobTest {
 protected:
  // Prints `pages` pages through one PDEV and parses what was delivered.
  void PrintJob(PDEV* pdev, int pages) {
    ASSERT_TRUE(StartDoc(pdev, job_id_));
    for (int i = 0; i < pages; ++i) ASSERT_TRUE(PrintPage(pdev)) << "page " << i + 1;
    ASSERT_TRUE(DrvEndDoc(SurfaceOf(pdev), 0));
    ParseDelivered();
  }
};

// Six pages: a sheet goes out when its last page is drawn, and the partial
// last sheet at DrvEndDoc.
TEST_F(SheetHandOffTest, SheetsCarryTheirPagesForEveryNup) {
  struct Case {
    LONG nup_choice;
    Sheets sheets;
  };
  const Case kCases[] = {
      {0, {{1}, {2}, {3}, {4}, {5}, {6}}},
      {1, {{1, 2}, {3, 4}, {5, 6}}},
      {3, {{1, 2, 3, 4}, {5, 6}}},
      {5, {{1, 2, 3, 4, 5, 6}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nup_choice);
    NextCase();
    PDEV* pdev = MakePdev(PdevShape{.nup_choice = c.nup_choice});
    PrintJob(pdev, 6);
    EXPECT_EQ(PagesOnSheets(*pdev, 6), c.sheets);
    for (const auto& sheet : sheets_) {
      EXPECT_EQ(static_cast<LONG>(sheet.width_px), pdev->sheet_size.cx);
      EXPECT_EQ(static_cast<LONG>(sheet.height_px), pdev->sheet_size.cy);
    }
    EXPECT_EQ(JobState().job_page_count, 0);
  }
}

// 4-up page orders: the cell (row by row from the top left) of pages 1..4.
TEST_F(SheetHandOffTest, PageOrderPlacesPagesInTheirCells) {
  struct Case {
    LONG order;
    int cells[4];
  };
  constexpr Case kCases[] = {{0, {0, 1, 2, 3}}, {1, {0, 2, 1, 3}}, {2, {1, 0, 3, 2}}, {3, {1, 3, 0, 2}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.order);
    NextCase();
    PDEV* pdev = MakePdev(PdevShape{.nup_choice = 3, .nup_order = c.order});
    PrintJob(pdev, 4);
    ASSERT_EQ(sheets_.size(), 1u);
    const LONG half_w = pdev->page.geometry.paper_width_px / 2;
    const LONG half_h = pdev->page.geometry.paper_height_px / 2;
    for (const Mark& m : marks_) {
      SCOPED_TRACE(m.page);
      EXPECT_TRUE(MarkShows(sheets_[0], *pdev, m.page));
      const int cell = (m.at.y >= half_h ? 2 : 0) + (m.at.x >= half_w ? 1 : 0);
      EXPECT_EQ(cell, c.cells[m.page - 1]);
    }
  }
}

// The N-up border frames every page placed on the sheet so far, and only
// those: the partial last sheet has no frame in its empty cell.
TEST_F(SheetHandOffTest, NupBorderFramesPlacedPages) {
  PDEV* pdev = MakePdev(PdevShape{.nup_choice = 3});
  pdev->page.composition.border = true;
  pdev->page.composition.border_width_px = 1;
  PrintJob(pdev, 3);
  ASSERT_EQ(sheets_.size(), 1u);
  const LONG e = pdev->page.geometry.raster_offset_x_px;
  const LONG f = pdev->page.geometry.raster_offset_y_px;
  CellPlacement placement = CellPlacementOf(*pdev);
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    placement.cell = CellOfPage(pdev->page.composition.page_order, page, 4, pdev->page.composition.grid);
    const POINTL origin = CellOrigin(placement);
    // Just outside the middle of the page's top and right edges; inside, white.
    const auto top = static_cast<std::uint32_t>(origin.y - 1 + f);
    const auto mid_x = static_cast<std::uint32_t>(origin.x + placement.page_width_px / 2 + e);
    const auto right = static_cast<std::uint32_t>(origin.x + placement.page_width_px + e);
    const auto mid_y = static_cast<std::uint32_t>(origin.y + placement.page_height_px / 2 + f);
    EXPECT_EQ(sheets_[0].IsBlack(mid_x, top), page <= 3);
    EXPECT_EQ(sheets_[0].IsBlack(right, mid_y), page <= 3);
    EXPECT_FALSE(sheets_[0].IsBlack(mid_x, top + 2));
    EXPECT_FALSE(sheets_[0].IsBlack(right - 2, mid_y));
  }
}

// Duplex, one page a sheet, page 2 on other paper: a blank sheet goes in
// front of it unless NoBlankPaperOutMode leaves it to the device; the count
// moves either way.
TEST_F(SheetHandOffTest, PaperChangeInDuplexPutsBlankBeforeBackSide) {
  struct Case {
    LONG mode;
    std::size_t sheets;
  };
  constexpr Case kCases[] = {{0, 3}, {1, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    NextCase();
    PDEV* pdev = MakePdev(PdevShape{.duplex = true, .no_blank_paper_out_mode = c.mode});
    ASSERT_TRUE(StartDoc(pdev, job_id_));
    ASSERT_TRUE(PrintPage(pdev));
    pdev->devmode.dm.dmPaperSize = 1;  // Letter
    ASSERT_TRUE(PrintPage(pdev));
    EXPECT_EQ(pdev->page.page_number, 3);
    ASSERT_TRUE(DrvEndDoc(SurfaceOf(pdev), 0));
    ParseDelivered();
    ASSERT_EQ(sheets_.size(), c.sheets);
    EXPECT_TRUE(MarkShows(sheets_.front(), *pdev, 1));
    EXPECT_TRUE(MarkShows(sheets_.back(), *pdev, 2));
    if (c.sheets == 3) {
      EXPECT_TRUE(AllWhite(sheets_[1]));
    }
  }
}

// Cover sheet in duplex, three pages: mode 0 sends the back of the cover
// blank, mode 1 leaves it to the device, mode 2 skips the page number and
// marks the cover and the page after it.
TEST_F(SheetHandOffTest, CoverSheetBackSideByNoBlankPaperOutMode) {
  struct Case {
    LONG mode;
    std::size_t sheets;
    std::size_t blank_index;  // of the blank sheet, or sheets when none
    std::size_t page_duplex_lines;
  };
  constexpr Case kCases[] = {{0, 4, 1, 0}, {1, 3, 3, 0}, {2, 3, 3, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    NextCase();
    PDEV* pdev = MakePdev(PdevShape{.duplex = true, .cover_sheet = true, .no_blank_paper_out_mode = c.mode});
    ASSERT_TRUE(StartDoc(pdev, job_id_));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PrintPage(pdev));
    EXPECT_EQ(pdev->page.page_number, 4);
    ASSERT_TRUE(DrvEndDoc(SurfaceOf(pdev), 0));
    ParseDelivered();
    ASSERT_EQ(sheets_.size(), c.sheets);
    for (std::size_t i = 0; i < sheets_.size(); ++i) EXPECT_EQ(AllWhite(sheets_[i]), i == c.blank_index) << i;
    EXPECT_EQ(pjldump::FindSetValues(job_, "PAGEDUPLEX").size(), c.page_duplex_lines);
    // The cover comes from its own tray, the rest from the default source.
    const auto trays = pjldump::FindSetValues(job_, "INTRAY");
    ASSERT_GE(trays.size(), 2u);
    EXPECT_NE(trays[0], trays[1]);
  }
}

// A banding surface (DrvStartBanding / DrvNextBand) hands over the same
// sheets as whole pages (DrvSendPage).
TEST_F(SheetHandOffTest, BandingGivesTheSamePagesAsSendPage) {
  PDEV* pdev = MakePdev(PdevShape{.duplex = true});
  PrintJob(pdev, 3);
  const auto by_pages = sheets_;
  const auto lines_by_pages = pjldump::FindSetValues(job_, "PAPER");
  ASSERT_EQ(by_pages.size(), 3u);

  NextCase();
  marks_.clear();
  PDEV* banded = MakePdev(PdevShape{.duplex = true});
  ASSERT_TRUE(StartDoc(banded, job_id_));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(DrvStartPage(SurfaceOf(banded)));
    POINTL origin{7, 7};
    ASSERT_TRUE(DrvStartBanding(SurfaceOf(banded), &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    DrawMark(*banded);
    ASSERT_TRUE(DrvNextBand(SurfaceOf(banded), &origin));
    EXPECT_EQ(origin.x, -1);
    EXPECT_EQ(origin.y, -1);
  }
  ASSERT_TRUE(DrvEndDoc(SurfaceOf(banded), 0));
  ParseDelivered();
  EXPECT_EQ(sheets_, by_pages);
  EXPECT_EQ(pjldump::FindSetValues(job_, "PAPER"), lines_by_pages);
  EXPECT_EQ(banded->page.composition.back_side, false);
}

// A sheet whose band was never ended (the counter is not armed) is not
// handed over by DrvSendPage, and the hook says so.
TEST_F(SheetHandOffTest, SendPageWithoutArmedBandSendsNothing) {
  PDEV* pdev = MakePdev(PdevShape{});
  ASSERT_TRUE(StartDoc(pdev, job_id_));
  ASSERT_TRUE(DrvStartPage(SurfaceOf(pdev)));
  POINTL origin{};
  ASSERT_TRUE(DrvStartBanding(SurfaceOf(pdev), &origin));
  EXPECT_FALSE(DrvSendPage(SurfaceOf(pdev)));
  ASSERT_TRUE(DrvEndDoc(SurfaceOf(pdev), 0));
  const auto bytes = Delivered();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("GDILENGTH"), std::string::npos);
}

// Every hook fails for a surface whose PDEV is not one of ours.
TEST_F(SheetHandOffTest, HooksFailWithoutPdev) {
  SURFOBJ stranger{};
  PDEV bogus{};
  stranger.dhpdev = reinterpret_cast<DHPDEV>(&bogus);
  POINTL origin{};
  EXPECT_FALSE(DrvStartDoc(&stranger, doc_name_.data(), job_id_));
  EXPECT_FALSE(DrvStartPage(&stranger));
  EXPECT_FALSE(DrvSendPage(&stranger));
  EXPECT_FALSE(DrvStartBanding(&stranger, &origin));
  EXPECT_FALSE(DrvNextBand(&stranger, &origin));
  EXPECT_FALSE(DrvEndDoc(&stranger, 0));
}

}  // namespace
}  // namespace harlune::test
