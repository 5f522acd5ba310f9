// Why a job on a queue whose settings ask for the send dialog (or the
// job-type dialog) was not delivered. The rendering plug-in cancels such a
// job when the dialog is cancelled, ends without sending, or cannot be
// started; the spooler side only sees a cancelled job, so faxprint tells
// the user what the queue asked for and whether the dialog's program is
// there at all.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/base/types.h"

namespace faxprint {

// The reason for an undelivered job printed with `devmode` (empty: the
// queue's default settings) on `queue`, or nullopt when the settings ask
// for no dialog.
std::optional<std::string> ExplainUndeliveredDialogJob(const std::u16string& queue, std::span<const BYTE> devmode);

}  // namespace faxprint
