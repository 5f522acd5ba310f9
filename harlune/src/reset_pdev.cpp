// DrvResetPDEV: carries a job over to the PDEV that replaces the old one
// after ResetDC — its numbering and snapshots, a finished sheet (sent
// through a temporary engine bitmap over the old page buffer), the N-up
// sheet being drawn, and the user and job-type choices.
#include <algorithm>
#include <cstring>

#include "driver_common/printer_config.h"
#include "driver_hooks.h"
#include "driver_lock.h"
#include "pdev_registry.h"
#include "platform/gdi/engine.h"
#include "send_page_image.h"
#include "sheet_progress.h"

namespace harlune {

namespace {

void CarryJob(const PDEV& old_pdev, PDEV& new_pdev) {
  new_pdev.page.page_number = old_pdev.page.page_number;
  new_pdev.keeps_page_buffer = old_pdev.keeps_page_buffer;
  new_pdev.page.first_page = old_pdev.page.first_page;
  new_pdev.page.first_page.zoom = JobState().first_page.zoom;
  new_pdev.page.previous_sheet = old_pdev.page.previous_sheet;
  new_pdev.page.composition.back_side = old_pdev.page.composition.back_side;
  new_pdev.page.job_id = old_pdev.page.job_id;
  std::copy(std::begin(old_pdev.document_name), std::end(old_pdev.document_name), new_pdev.document_name);
}

// The old sheet is complete when its last page is drawn and GDI let it be
// handed over (the band counter).
bool OldSheetComplete(const PDEV& pdev) {
  const int n = std::max(pdev.page.composition.pages_per_sheet, 1);
  return n == 1 || (pdev.page.band_armed && pdev.page.page_number % n == 0);
}

// A partial N-up sheet that the new PDEV cannot continue (the N-up choice
// changed) goes out as it is, as DrvEndDoc sends a partial last sheet:
// otherwise its pages would be lost.
bool NewPdevContinuesSheet(const PDEV& old_pdev, const PDEV& new_pdev) {
  const CompositionState& c = old_pdev.page.composition;
  if (c.pages_per_sheet > 1 && new_pdev.devmode.Blocks.Nup == old_pdev.devmode.Blocks.Nup) return true;
  return c.booklet && new_pdev.devmode.Blocks.BookletPaper == old_pdev.devmode.Blocks.BookletPaper;
}

// Step 2: send the old sheet through a temporary engine bitmap over its
// page buffer. FALSE when the bitmap cannot be made or the send fails.
BOOL SendOldSheet(PDEV& old_pdev, bool send_partial) {
  if (!old_pdev.page.page_started || !old_pdev.page.sheet_pending || old_pdev.page_bitmap == nullptr) return TRUE;
  if (old_pdev.temp_bitmap != nullptr) return FALSE;
  const bool complete = OldSheetComplete(old_pdev);
  if (!complete && !send_partial) return TRUE;

  HBITMAP bitmap = EngCreateBitmap(old_pdev.sheet_size, old_pdev.row_bytes, BMF_1BPP, BMF_TOPDOWN, old_pdev.page_bitmap);
  SURFOBJ* surface = nullptr;
  if (bitmap != nullptr) {
    const HSURF hsurf = reinterpret_cast<HSURF>(bitmap);
    const bool associated =
        old_pdev.engine_device == nullptr || EngAssociateSurface(hsurf, old_pdev.engine_device, 0) != FALSE;
    if (associated) surface = EngLockSurface(hsurf);
    if (surface == nullptr) EngDeleteSurface(hsurf);
  }
  if (surface == nullptr) {
    old_pdev.flags |= kPdevAbortFlag;
    return FALSE;
  }
  old_pdev.temp_bitmap = bitmap;
  old_pdev.temp_surface = surface;

  old_pdev.page.sheet_pending = false;
  const BOOL result = SendPageImage(old_pdev, SheetOfSurface(*surface));
  TurnToNextSide(old_pdev);
  // The new PDEV continues from the side after this sheet.
  ClearSheetState(old_pdev);

  EngUnlockSurface(surface);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  old_pdev.temp_bitmap = nullptr;
  old_pdev.temp_surface = nullptr;
  return result;
}

// Step 3: the new PDEV takes over the N-up (or booklet) sheet being drawn.
void TakeOverSheet(PDEV& old_pdev, PDEV& new_pdev) {
  const bool buffer_fits = new_pdev.page_bitmap == nullptr ||
                           (new_pdev.page.geometry.bitmap_bytes == old_pdev.page.geometry.bitmap_bytes &&
                            new_pdev.row_bytes == old_pdev.row_bytes);
  if (!buffer_fits) return;
  if (new_pdev.page_bitmap == nullptr) {
    new_pdev.page_bitmap = old_pdev.page_bitmap;
    old_pdev.page_buffer_handed_over = true;
  } else {
    // The new PDEV has a surface already: the drawn sheet moves into it.
    std::memcpy(new_pdev.page_bitmap, old_pdev.page_bitmap,
                static_cast<std::size_t>(std::max<LONG>(old_pdev.page.geometry.bitmap_bytes, 0)));
  }
  new_pdev.page.page_number = old_pdev.page.page_number;
  new_pdev.page.page_started = old_pdev.page.page_started;
  new_pdev.page.sheet_pending = old_pdev.page.sheet_pending;
  new_pdev.page.band_armed = old_pdev.page.band_armed;
  new_pdev.page.composition.pages_per_sheet = old_pdev.page.composition.pages_per_sheet;
  new_pdev.page.composition.grid = old_pdev.page.composition.grid;
  new_pdev.page.composition.page_order = old_pdev.page.composition.page_order;
  new_pdev.keeps_page_buffer = true;
  JobState().keep_page_buffer = true;
}

void CopyDmShape(const DEVMODEW& from, DEVMODEW& to) {
  to.dmOrientation = from.dmOrientation;
  to.dmPaperSize = from.dmPaperSize;
  to.dmPaperLength = from.dmPaperLength;
  to.dmPaperWidth = from.dmPaperWidth;
}

// Step 4: a fitted or resized page keeps the old page's shape.
void TakeOverFittedPage(const PDEV& old_pdev, PDEV& new_pdev) {
  new_pdev.page.page_number = old_pdev.page.page_number;
  new_pdev.page.composition.pages_per_sheet = old_pdev.page.composition.pages_per_sheet;
  new_pdev.page.composition.booklet = old_pdev.page.composition.booklet;
  new_pdev.page.composition.grid = old_pdev.page.composition.grid;
  CopyDmShape(old_pdev.devmode.dm, new_pdev.devmode.dm);
  CopyDmShape(old_pdev.page.devmode_copy.dm, new_pdev.page.devmode_copy.dm);
}

BOOL ResetPdev(DHPDEV old_handle, DHPDEV new_handle) {
  ScopedDriverLock lock;
  PDEV* old_pdev = PdevOfHandle(old_handle);
  PDEV* new_pdev = PdevOfHandle(new_handle);
  if (old_pdev == nullptr || new_pdev == nullptr || old_pdev == new_pdev) return FALSE;

  const int n = std::max(old_pdev->page.composition.pages_per_sheet, 1);
  const bool continues = NewPdevContinuesSheet(*old_pdev, *new_pdev);
  const bool pending_before = old_pdev->page.sheet_pending;
  // The old sheet goes first, so that the numbering, side and previous
  // sheet carried over already count it.
  const BOOL result = SendOldSheet(*old_pdev, !continues);
  CarryJob(*old_pdev, *new_pdev);

  if (n > 1 || old_pdev->page.composition.booklet) {
    if (continues && old_pdev->page.sheet_pending && old_pdev->page_bitmap != nullptr) {
      TakeOverSheet(*old_pdev, *new_pdev);
    } else if (!continues) {
      new_pdev->keeps_page_buffer = false;
      JobState().keep_page_buffer = false;
    }
  } else {
    const DRVBLOCKS& old_dm = old_pdev->page.devmode_copy.Blocks;
    const bool fitted = old_dm.FitToPaper != 0 || old_dm.PaperSizeFlag == 1;
    if (!old_pdev->page.composition.booklet && fitted && pending_before) TakeOverFittedPage(*old_pdev, *new_pdev);
  }

  new_pdev->devmode.Blocks.UserInfo = old_pdev->devmode.Blocks.UserInfo;
  new_pdev->settings.Blocks.UserInfo = old_pdev->settings.Blocks.UserInfo;

  DWORD optional_function = 0;
  if (old_pdev->printer != nullptr && driver_common::GetOptionalFunction(old_pdev->printer, &optional_function) &&
      (optional_function & 1u) != 0) {
    // A job-type choice made in the dialog stays for the job.
    new_pdev->settings.Blocks.JobType = old_pdev->settings.Blocks.JobType;
    new_pdev->settings.Blocks.SubmitDocList = old_pdev->settings.Blocks.SubmitDocList;
  }
  return result;
}

}  // namespace

}  // namespace harlune

extern "C" BOOL WINAPI DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  try {
    return harlune::ResetPdev(dhpdevOld, dhpdevNew);
  } catch (...) {
    return FALSE;
  }
}
