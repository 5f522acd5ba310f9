// Cancelling the spooler job of a PDEV, for a job that cannot be delivered
// whole.
#pragma once

#include "pdev.h"

namespace harlune {

// CancelPdevJob cancels the PDEV's job at the spooler (SetJobW
// JOB_CONTROL_CANCEL) and marks the process's job as cancelled, so that the
// job's later hooks fail. Cancelling twice asks the spooler once.
void CancelPdevJob(PDEV& pdev);

}  // namespace harlune
