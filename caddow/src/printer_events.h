#pragma once

#include "platform/base/types.h"

namespace caddow {

// The work of DrvPrinterEvent for one event.
BOOL HandlePrinterEvent(LPCWSTR printer_name, INT event);

}  // namespace caddow
