// DrvStartBanding and DrvNextBand: a banding surface has one band per page,
// so the sheet is handed over when GDI asks for the band after it.
#include "driver_hooks.h"
#include "driver_lock.h"
#include "pdev_registry.h"
#include "send_page_image.h"
#include "sheet_progress.h"

namespace harlune {

namespace {

constexpr POINTL kNoMoreBands{-1, -1};

// Takes no lock: it only disarms the band counter of its own PDEV.
BOOL StartBanding(SURFOBJ* surface, POINTL* origin) {
  PDEV* pdev = ValidatePdev(surface);
  if (pdev == nullptr) return FALSE;
  pdev->page.band_armed = false;
  if (origin != nullptr) *origin = POINTL{0, 0};
  return TRUE;
}

BOOL NextBand(SURFOBJ* surface, POINTL* origin) {
  ScopedDriverLock lock;
  PDEV* pdev = ValidatePdev(surface);
  if (pdev == nullptr) return FALSE;
  pdev->page.band_armed = true;
  // Whatever follows, this page has no band after this one: GDI must not
  // come back for the same band.
  if (origin != nullptr) *origin = kNoMoreBands;
  if (JobState().job_cancelled) return FALSE;
  // NB: an N-up sheet is never banded (its PDEV computes the zoom), but a
  // half-drawn sheet must not go out as a whole one either way.
  if (pdev->page_bitmap == nullptr || !pdev->page.sheet_pending || !PageCompletesSheet(*pdev)) return TRUE;

  pdev->page.sheet_pending = false;
  const BOOL result = SendPageImage(*pdev, SheetOfPdev(*pdev));
  TurnToNextSide(*pdev);
  JobState().sheet_sent = true;
  ClearSheetState(*pdev);
  return result;
}

}  // namespace

}  // namespace harlune

extern "C" BOOL WINAPI DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  try {
    return harlune::StartBanding(pso, pptl);
  } catch (...) {
    return FALSE;
  }
}

extern "C" BOOL WINAPI DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
  try {
    return harlune::NextBand(pso, pptl);
  } catch (...) {
    return FALSE;
  }
}
