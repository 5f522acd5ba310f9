#include "transfer_sizes.h"

#include <climits>

namespace trennic {

DWORD ChunkSizeFor(ULONGLONG length) {
  if (length == 0) return kUnknownLengthChunkBytes;
  return length <= kLargestChunkBytes ? static_cast<DWORD>(length) : kLargestChunkBytes;
}

std::optional<int> ParseContentLength(std::string_view value) {
  std::size_t at = 0;
  bool negative = false;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
  if (at == value.size()) return std::nullopt;
  long long number = 0;
  for (; at < value.size(); ++at) {
    const char c = value[at];
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
    // Past INT_MAX the value is refused whatever follows, so it never wraps.
    if (number > INT_MAX) return std::nullopt;
  }
  if (negative && number != 0) return std::nullopt;
  return static_cast<int>(number);
}

}  // namespace trennic
