// CopyTextOut: the two-call protocol of the A calls that answer text.
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace platform::inet {

// Copies `text` and a terminating zero into `buffer` of *length bytes and
// sets *length to the text's length. When the buffer is null or too small,
// *length becomes the size needed (zero included) and the result is
// ERROR_INSUFFICIENT_BUFFER; 0 otherwise. `length` must not be null.
DWORD CopyTextOut(std::string_view text, void* buffer, DWORD* length);

}  // namespace platform::inet
