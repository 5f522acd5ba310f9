// The decorated text of one string record.
#pragma once

#include "lrc_file_layout.h"

namespace lrc_internal {

// FormatLrcText's work on a record already read: a new zero-filled block of
// text size plus 18 bytes (LocalAlloc), or null with ERROR_OUTOFMEMORY.
WCHAR* FormatRecord(const Record& record);

}  // namespace lrc_internal
