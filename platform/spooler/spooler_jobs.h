// Jobs while they are written: what ClosePrinter needs of them.
#pragma once

#include "spooler_handles.h"

namespace platform::internal::spooler {

// Drops the handle's open job, its row and its spool file, without
// delivering it. The caller holds handle.lock.
void AbandonJob(PrinterHandle& handle);

}  // namespace platform::internal::spooler
