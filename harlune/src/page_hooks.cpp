// DrvStartPage and DrvSendPage: page numbering over PDEV resets, the
// first-page snapshot, the page's paper source, and the hand-off of a
// sheet once its last page is drawn.
#include <algorithm>
#include <cstring>

#include "driver_common/code_maps.h"
#include "driver_hooks.h"
#include "driver_lock.h"
#include "pdev_registry.h"
#include "send_page_image.h"
#include "sheet_progress.h"

namespace harlune {

namespace {

// The job page count carries the numbering over ResetDC: a PDEV that came
// in the middle of a job continues where the job is.
void CountPage(PDEV& pdev) {
  DRVJOBSTATE& job = JobState();
  pdev.page.page_number += 1;
  job.job_page_count += 1;
  if (pdev.page.page_number != job.job_page_count) pdev.page.page_number = job.job_page_count;
}

void SnapshotFirstPage(PDEV& pdev) {
  FirstPageSnapshot& first = pdev.page.first_page;
  first.landscape = pdev.page.document.landscape;
  first.rotate_flag = pdev.page.document.rotate_flag;
  first.dm_paper_size = pdev.devmode.dm.dmPaperSize;
  first.dm_orientation = pdev.devmode.dm.dmOrientation;
  first.output_paper_code = pdev.page.output_paper_code;
  first.zoom = pdev.page.composition.zoom;
  first.document_paper_code = pdev.page.document_paper_code;
  JobState().first_page = first;
}

// The cover sheet comes from its own source; every other page from the
// DEVMODE's default source.
LONG PaperSourceOfPage(const PDEV& pdev) {
  const DRVBLOCKS& b = pdev.settings.Blocks;
  if (pdev.page.page_number == 1 && b.CoverSheet != 0) return b.CoverSheetSource;
  return driver_common::CodeToIndex(driver_common::kCodeKindSource, pdev.devmode.dm.dmDefaultSource);
}

void ClearSheetToWhite(PDEV& pdev) {
  const std::size_t bytes = static_cast<std::size_t>(std::max<LONG>(pdev.page.geometry.bitmap_bytes, 0));
  std::memset(pdev.page_bitmap, 0xFF, bytes);
  if (pdev.stroke_mask != nullptr) std::memset(pdev.stroke_mask, 0xFF, bytes);
}

BOOL StartPage(SURFOBJ* surface) {
  ScopedDriverLock lock;
  DRVJOBSTATE& job = JobState();
  job.sheet_sent = false;
  job.start_doc_done = false;
  PDEV* pdev = ValidatePdev(surface);
  if (pdev == nullptr || job.job_cancelled || pdev->page_bitmap == nullptr) return FALSE;

  CountPage(*pdev);
  if (pdev->page.page_number == 1) SnapshotFirstPage(*pdev);
  pdev->page.paper_source_tray = PaperSourceOfPage(*pdev);
  if (PageStartsSheet(*pdev)) {
    // The other pages of an N-up sheet are drawn over the same bitmap.
    ClearSheetToWhite(*pdev);
    pdev->page.page_started = true;
    pdev->page.sheet_pending = true;
    pdev->page.band_armed = true;
  }
  return TRUE;
}

BOOL SendPage(SURFOBJ* surface) {
  ScopedDriverLock lock;
  PDEV* pdev = ValidatePdev(surface);
  if (pdev == nullptr) return FALSE;
  JobState().sheet_sent = true;
  if (JobState().job_cancelled || pdev->page_bitmap == nullptr) return FALSE;
  if (!PageCompletesSheet(*pdev)) return TRUE;  // the sheet waits for its next page

  BOOL result = TRUE;
  if (pdev->page.sheet_pending) {
    if (pdev->page.band_armed) {
      pdev->page.sheet_pending = false;
      result = SendPageImage(*pdev, SheetOfPdev(*pdev));
    } else {
      result = FALSE;
    }
  }
  ClearSheetState(*pdev);
  TurnToNextSide(*pdev);
  return result;
}

}  // namespace

}  // namespace harlune

extern "C" BOOL WINAPI DrvStartPage(SURFOBJ* pso) {
  try {
    return harlune::StartPage(pso);
  } catch (...) {
    return FALSE;
  }
}

extern "C" BOOL WINAPI DrvSendPage(SURFOBJ* pso) {
  try {
    return harlune::SendPage(pso);
  } catch (...) {
    return FALSE;
  }
}
