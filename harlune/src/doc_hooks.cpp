// DrvStartDoc and DrvEndDoc: the job's frame at the page-image library.
// DrvStartDoc opens the library's job (again after a ResetDC once pages
// were started); DrvEndDoc sends a partial sheet, closes the library's job
// and resets the process's job state, also for a job GDI aborts or that
// failed on its way into the spooler.
#include <algorithm>

#include "brimlet/brimlet.h"
#include "client_id.h"
#include "driver_common/printer_config.h"
#include "end_of_job_launch.h"
#include "platform/base/memory.h"
#include "platform/spooler/spooler.h"
#include "send_dialog_requests.h"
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

// The job ends before it started: its library job is closed and the job
// cancelled at the spooler, so nothing half-made is delivered.
BOOL CancelAtStart(PDEV& pdev, DRVJOBSTATE& job) {
  WCHAR digest[kDigestChars] = {};
  TerminateImage(digest);
  SecureZeroMemory(digest, sizeof digest);
  SendThreadExit(job.client_id);
  job.watch_thread_to_end = false;
  SetJobW(pdev.printer, pdev.page.job_id, 0, nullptr, JOB_CONTROL_CANCEL);
  job.job_cancelled = true;  // the job's later hooks fail
  return FALSE;
}

// The send dialog (Simple Mode) or the job-type dialog (JobType 4), once
// a job.
BOOL SendDialogHandshake(PDEV& pdev, DRVJOBSTATE& job) {
  if (job.handshake_done) return TRUE;
  DRVBLOCKS& b = pdev.settings.Blocks;
  int code = kDialogDone;
  if (b.SimpleMode == 1) {
    const BOOL done = RequestSendDialog(job.client_id, &code);
    job.watch_thread_to_end = code != kDialogNoWatchThread;
    if (done) {
      job.handshake_done = true;
      return TRUE;
    }
    // No watch thread for a job of another machine, or "SIMPLE NG": the
    // job prints without the dialog.
    if ((code == kDialogNoWatchThread && !ClientIdIsThisMachine(job.client_id)) || code == kDialogNoSimpleOk) {
      b.SimpleMode = 0;
      return TRUE;
    }
    return CancelAtStart(pdev, job);
  }
  if (b.JobType != 4) return TRUE;
  JobTypeChoice choice{b.JobType, b.SubmitDocList};
  if (RequestJobTypeDialog(job.client_id, choice, &code)) {
    b.JobType = choice.job_type;
    b.SubmitDocList = choice.submit_doc_list;
    job.handshake_done = true;
    SendThreadExit(job.client_id);
    return TRUE;
  }
  if (code == kDialogNoWatchThread) {
    SendThreadExit(job.client_id);
    return TRUE;
  }
  return CancelAtStart(pdev, job);
}

BOOL StartDoc(SURFOBJ* surface, LPWSTR document_name, DWORD job_id) {
  ScopedDriverLock lock;
  PDEV* pdev = ValidatePdev(surface);
  if (pdev == nullptr) return FALSE;
  DRVJOBSTATE& job = JobState();

  if (document_name != nullptr && job_id != 0) StoreDocumentName(*pdev, document_name);
  raster::BuildHalftonePatterns();
  if (job_id != 0) pdev->page.job_id = job_id;
  if (job_id != 0) GetClientPCIPAddress(*pdev);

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
    if (result) result = SendDialogHandshake(*pdev, job);
  }
  job.start_doc_done = true;
  return result;
}

// The end-of-job launch of a job that printed without the send dialog.
void LaunchAfterJob(const PDEV& pdev, bool job_was_open, const WCHAR* digest) {
  if (pdev.settings.Blocks.SimpleMode != 0) return;
  DWORD optional_function = 0;
  driver_common::GetOptionalFunction(pdev.printer, &optional_function);
  const LONG job_type = pdev.settings.Blocks.JobType;
  if ((optional_function & 1) != 0) {
    if (job_type == 1 || job_type == 2) {
      LaunchResultNotice(pdev);
    } else {
      LaunchBrowserLogin(pdev, digest);
    }
  } else if (job_was_open) {
    LaunchBrowserLogin(pdev, digest);
  }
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
  if (job.watch_thread_to_end) SendThreadExit(job.client_id);

  if (job.spool_failed) CancelPdevJob(*pdev);
  const bool lost = !valid || job.spool_failed || job.job_cancelled;
  ResetPdevJob(*pdev);
  ResetJobForNextJob();

  if (!lost && pdev->page_bitmap != nullptr) LaunchAfterJob(*pdev, job_was_open != FALSE, digest);
  SecureZeroMemory(digest, sizeof digest);
  // Set last, so that the launch's own calls do not hide it.
  if (abort_doc) SetLastError(ERROR_PRINT_CANCELLED);
  if (lost || pdev->page_bitmap == nullptr) return FALSE;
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
