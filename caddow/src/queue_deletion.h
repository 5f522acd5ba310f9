#pragma once

#include <string>

#include "platform/base/types.h"

namespace caddow {

// Removes what the queue left behind: every user's settings file of the
// queue, the printer's registry key and the per-printer user keys. TRUE when
// every user profile was handled.
BOOL DeleteQueue(const std::u16string& printer_name);

}  // namespace caddow
