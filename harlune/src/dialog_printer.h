// The printer the send-dialog side works with: the name the send-dialog
// program is given, and the printer opened under that name.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace harlune {

// GetDialogPrinterName: the name under which the send-dialog program and the
// authentication library know the queue. Nothing for a local queue (no
// server name); the printer name itself for a queue shared by a server named
// "\\<dotted IPv4 address>"; otherwise the queue's "PrinterName_DrvPrinterEvent"
// (the name the printer event stored), nothing when that value is missing.
std::optional<std::u16string> GetDialogPrinterName(HANDLE printer);

// OpenPrinterForDialog: opens `name` with full access and, when it has a
// dialog name, reopens it under that name (or under `name` again when that
// fails). Null when the first open fails; the caller closes the handle.
HANDLE OpenPrinterForDialog(const WCHAR* name);

}  // namespace harlune
