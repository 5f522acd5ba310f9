// Sheet boundaries and the side flip after a sheet.
#include "sheet_progress.h"

#include <algorithm>

namespace harlune {

namespace {

constexpr LONG kCoverBackLeftToDevice = 2;

int PagesPerSheetOf(const PDEV& pdev) { return std::max(pdev.page.composition.pages_per_sheet, 1); }

}  // namespace

bool PageStartsSheet(const PDEV& pdev) {
  const int n = PagesPerSheetOf(pdev);
  return n == 1 || pdev.page.composition.booklet || pdev.page.page_number % n == 1;
}

bool PageCompletesSheet(const PDEV& pdev) {
  return pdev.page.composition.booklet || pdev.page.page_number % PagesPerSheetOf(pdev) == 0;
}

bool TurnToNextSide(PDEV& pdev) {
  CompositionState& c = pdev.page.composition;
  if (c.duplex) {
    if (c.booklet) return false;
    c.back_side = !c.back_side;
  }
  const bool cover_back_skipped = !c.booklet && PagesPerSheetOf(pdev) == 1 && c.duplex &&
                                  pdev.settings.Blocks.CoverSheet != 0 &&
                                  pdev.sheet_switches.no_blank_paper_out_mode == kCoverBackLeftToDevice &&
                                  pdev.page.page_number == 1;
  if (cover_back_skipped) {
    JobState().job_page_count = 2;
    pdev.page.page_number = 2;
    c.back_side = false;
    c.reverse = false;
  }
  return true;
}

void ClearSheetState(PDEV& pdev) {
  pdev.page.page_started = false;
  pdev.page.sheet_pending = false;
  pdev.page.band_armed = false;
}

}  // namespace harlune
