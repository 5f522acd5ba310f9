// Cancelling a PDEV's spooler job.
#include "job_cancel.h"

#include "platform/spooler/spooler.h"

namespace harlune {

void CancelPdevJob(PDEV& pdev) {
  DRVJOBSTATE& job = JobState();
  if (job.job_cancelled) return;
  job.job_cancelled = true;
  if (pdev.printer != nullptr && pdev.page.job_id != 0) {
    SetJobW(pdev.printer, pdev.page.job_id, 0, nullptr, JOB_CONTROL_CANCEL);
  }
}

}  // namespace harlune
