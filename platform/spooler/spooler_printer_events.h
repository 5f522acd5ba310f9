// Printer events, as the spooler fires them: the driver's configuration
// file is loaded, its DrvPrinterEvent called, and the file unloaded again.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace platform::internal::spooler {

// Calls DrvPrinterEvent(printer_name, event, PRINTER_EVENT_FLAG_NO_UI, 0)
// of the library at `config_file` (a full path). A file that does not load,
// or has no such entry, is no error: nothing is called. The thread's last
// error is left as it was.
void FirePrinterEvent(std::u16string_view config_file, std::u16string_view printer_name, INT event);

}  // namespace platform::internal::spooler
