// CopyTextOut.
#include "text_output.h"

#include <cstring>

#include "platform/base/last_error.h"

namespace platform::inet {

DWORD CopyTextOut(std::string_view text, void* buffer, DWORD* length) {
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (!buffer || *length < needed) {
    *length = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memcpy(buffer, text.data(), text.size());
  static_cast<char*>(buffer)[text.size()] = '\0';
  *length = static_cast<DWORD>(text.size());
  return 0;
}

}  // namespace platform::inet
