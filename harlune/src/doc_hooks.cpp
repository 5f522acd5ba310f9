// DrvStartDoc and DrvEndDoc: the job's frame at the page-image library.
// DrvStartDoc opens the library's job (again after a ResetDC once pages
// were started); DrvEndDoc sends a partial sheet, closes the library's job
// and resets the process's job state, also for a job GDI aborts or that
// failed on its way into the spooler.
#include <algorithm>

#include "brimlet/brimlet.h"
#include "driver_hooks.h"
#include "driver_lock.h"
#include "job_cancel.h"
#include "pdev_registry.h"
#include "platform/base/last_error.h"
#include "raster/grey_patterns.h"
#include "send_page_image.h"
#include "sheet_progress.h"
#include "spool_write.h"

namespace harlune {

namespace {

constexpr std::size_t kDigestChars = 65;  // TerminateImage's 130-byte buffer

void StoreDocumentName(PDEV& pdev, const WCHAR* name) {
  const WCHAR* end = name;
  while (end - name < static_cast<std::ptrdiff_t>(kDocumentNameChars) && *end != 0) ++end;
  std::fill(std::begin(pdev.document_name), std::end(pdev.document_name), WCHAR{0});
  std::copy(name, end, pdev.document_name);
}

BOOL StartDoc(SURFOBJ* surface, LPWSTR document_name, DWORD job_id) {
  ScopedDriverLock lock;
  PDEV* pdev = ValidatePdev(surface);
  if (pdev == nullptr) return FALSE;
  DRVJOBSTATE& job = JobState();

  if (document_name != nullptr && job_id != 0) StoreDocumentName(*pdev, document_name);
  raster::BuildHalftonePatterns();
  if (job_id != 0) pdev->page.job_id = job_id;
  std::fill(std::begin(job.client_id), std::end(job.client_id), WCHAR{0});
  // Seam: the client id is filled from the job here (GetClientPCIPAddress,
  // with the send-dialog pipes).

  BOOL result = TRUE;
  // The call that follows a ResetDC reopens the job only once pages were
  // started; the library then continues its open job.
  const bool reopen_only = job_id == 0 && job.job_page_count <= 0;
  if (!reopen_only) {
    if (job.job_cancelled) {
      result = FALSE;
    } else if (!InitializeImage(pdev->document_name, &SpoolWrite, pdev->printer)) {
      result = FALSE;
    }
    // Seam: the send-dialog or job-type handshake runs here once per job
    // (RequestSendDialog / RequestJobTypeDialog, with the send-dialog
    // pipes). Until then every job prints without the dialog.
  }
  job.start_doc_done = true;
  return result;
}

// What ends with the PDEV's job; the settings and the side state that the
// settings load computed stay.
void ResetPdevJob(PDEV& pdev) {
  pdev.page.job_id = 0;
  pdev.page.page_number = 0;
  pdev.page.page_drawn = false;
  ClearSheetState(pdev);
  CompositionState& c = pdev.page.composition;
  c.back_side = false;
  c.turn_sheet = false;
  c.restore_edge = false;
  c.kept_portrait_y0 = -1;
  pdev.page.previous_sheet = {};
}

// DrvEndDoc. A document GDI ends with ED_ABORTDOC ends as any other: a
// pending sheet that is complete enough to send is sent and the hook
// answers the send's result, with ERROR_PRINT_CANCELLED as the last error.
// What becomes of the job is then the spooler's: an aborted document's job
// is not delivered, so the sheet costs an encoding and loses nothing.
//
// Beyond that, three ends never answer TRUE, since the job they end cannot
// be delivered whole:
// - a PDEV that no longer validates because GDI aborts the job (FALSE, as
//   every hook) still ends the page-image library's job and the process's
//   job state, or the next job of this process would continue this one;
// - a job whose sheet the page-image library refused was cancelled at the
//   spooler when it was refused (SendPageImage), so no fax goes out with a
//   page missing; it sends nothing more and fails;
// - a job that lost bytes on their way into the spooler (a failed
//   WritePrinter) is cancelled here and fails, rather than being delivered
//   as if it were whole.
BOOL EndDoc(SURFOBJ* surface, FLONG flags) {
  ScopedDriverLock lock;
  PDEV* pdev = ValidatePdev(surface);
  const bool valid = pdev != nullptr;
  if (pdev == nullptr) pdev = PdevOfSurface(surface);
  if (pdev == nullptr) return FALSE;
  const bool abort_doc = (flags & ED_ABORTDOC) != 0;
  if (abort_doc) SetLastError(ERROR_PRINT_CANCELLED);
  DRVJOBSTATE& job = JobState();

  BOOL result = TRUE;
  if (valid && !job.job_cancelled && !job.spool_failed && pdev->page_bitmap != nullptr && pdev->page.sheet_pending &&
      pdev->page.band_armed) {
    pdev->page.sheet_pending = false;
    result = SendPageImage(*pdev, SheetOfPdev(*pdev));
  }
  ClearSheetState(*pdev);

  WCHAR digest[kDigestChars] = {};
  const BOOL job_was_open = TerminateImage(digest);
  // Seam: "THREAD EXIT" goes to the watch thread here (SendThreadExit).

  if (job.spool_failed) CancelPdevJob(*pdev);
  const bool lost = !valid || job.spool_failed || job.job_cancelled;
  ResetPdevJob(*pdev);
  ResetJobForNextJob();
  std::fill(std::begin(digest), std::end(digest), WCHAR{0});
  (void)job_was_open;  // read by the end-of-job launch below

  if (abort_doc) SetLastError(ERROR_PRINT_CANCELLED);
  if (lost) return FALSE;
  if (pdev->page_bitmap == nullptr) return FALSE;
  // Seam: the end-of-job launch (result notice or browser login, with the
  // digest) starts here when SimpleMode is 0, with the watch-thread launches.
  return result;
}

}  // namespace

}  // namespace harlune

extern "C" BOOL WINAPI DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  try {
    return harlune::StartDoc(pso, pwszDocName, dwJobId);
  } catch (...) {
    return FALSE;
  }
}

extern "C" BOOL WINAPI DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  try {
    return harlune::EndDoc(pso, fl);
  } catch (...) {
    return FALSE;
  }
}
