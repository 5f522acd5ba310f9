#include "log_secret_mask.h"

#include <string_view>

namespace dorvisk {
namespace {

constexpr std::u16string_view kDigestKey = u"DIGEST=";
constexpr std::u16string_view kMask = u"********";

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool KeyAt(const std::u16string& text, std::size_t at) {
  if (text.size() - at < kDigestKey.size()) return false;
  for (std::size_t i = 0; i < kDigestKey.size(); ++i) {
    if (UpperAscii(text[at + i]) != kDigestKey[i]) return false;
  }
  return true;
}

// A query value's own characters: letters, digits and the few marks a hash,
// Base64 or percent-encoded text holds. '&', quotes, blanks, commas and line
// ends end it.
bool InValue(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
  return std::u16string_view(u"%+/=_.~-").find(c) != std::u16string_view::npos;
}

}  // namespace

void MaskLogSecrets(std::u16string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!KeyAt(text, at)) continue;
    const std::size_t value = at + kDigestKey.size();
    std::size_t end = value;
    while (end < text.size() && InValue(text[end])) ++end;
    text.replace(value, end - value, kMask);
    at = value + kMask.size() - 1;
  }
}

}  // namespace dorvisk
