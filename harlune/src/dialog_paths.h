// Where the send-dialog program is, and the queue facts its launches read.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace harlune {

// GetDialogExePath: "Dorvisk" in the folder of the queue's driver file; when
// the driver cannot be read, "Dorvisk" beside the plug-in provided it can be
// opened for reading; otherwise nothing.
std::optional<std::u16string> GetDialogExePath(HANDLE printer);

// IsEmfDespoolingActive: the queue's "EmfDespoolingSetting" is 1, on the OS
// kinds that have it (2 and 4). Any failure counts as 0.
bool IsEmfDespoolingActive(const WCHAR* printer_name);

// GetSleepValue: Vantor.ini [SLEEP] VALUE in ms, 3000 when missing.
DWORD GetSleepValue();

}  // namespace harlune
