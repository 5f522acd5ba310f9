// The WritePrinter failure tests can switch on
// (platform::SetWritePrinterFailureForTesting): process-wide, kept here alone.
#pragma once

#include "platform/base/types.h"

namespace platform::internal::spooler {

// ERROR_SUCCESS when a write of `bytes` may go ahead (and counts it), else
// the error the write must fail with.
DWORD CheckWriteFailure(DWORD bytes);

}  // namespace platform::internal::spooler
