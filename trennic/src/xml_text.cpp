#include "xml_text.h"

#include <algorithm>
#include <cstdint>

namespace trennic {

int TagIndexFromName(const char* name, const char* const* table) {
  if (name == nullptr || table == nullptr) return -1;
  const CStringA wanted(name);
  for (int i = 0; table[i] != nullptr; ++i) {
    if (wanted.CompareNoCase(table[i]) == 0) return i;
  }
  return -1;
}

CStringA FormatDecimal(int value) {
  CStringA text;
  text.Format("%d", value);
  return text;
}

CStringA FormatHex(DWORD value, DWORD flags) {
  const int digits = std::max(static_cast<int>(flags & kHexDigitsMask), 1);
  CStringA text;
  if (flags & kHexPrefixZero) text += '0';
  if (flags & kHexPrefixX) text += 'x';
  text.AppendFormat("%0*X", digits, value);
  return text;
}

BOOL ParseNodeInt(const char* text, int& value) {
  if (text == nullptr) return FALSE;
  const char* at = text;
  const bool negative = *at == '-';
  if (*at == '+' || *at == '-') ++at;
  if (*at == 0) return FALSE;
  // Unsigned accumulation that stops as soon as the value leaves the range
  // of an int: a long run of digits can neither overflow nor wrap around.
  constexpr std::uint64_t kLimit = 2147483648u;  // the magnitude of INT_MIN
  std::uint64_t magnitude = 0;
  for (; *at != 0; ++at) {
    if (*at < '0' || *at > '9') return FALSE;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*at - '0');
    if (magnitude > kLimit) return FALSE;
  }
  if (!negative && magnitude == kLimit) return FALSE;
  value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
  return TRUE;
}

BOOL ParseNodeHex(const char* text, DWORD& value) {
  if (text == nullptr) return FALSE;
  DWORD result = 0;
  int digits = 0;
  for (const char* at = text; *at != 0; ++at) {
    const char c = *at;
    DWORD digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<DWORD>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<DWORD>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<DWORD>(c - 'A' + 10);
    } else if (c == 'x') {
      result = 0;
      digits = 0;
      continue;
    } else {
      return FALSE;
    }
    result = result << 4 | digit;
    ++digits;
  }
  if (digits == 0) return FALSE;
  value = result;
  return TRUE;
}

}  // namespace trennic
